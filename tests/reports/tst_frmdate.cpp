// The report parameters dialog: what each selector shows, the date check,
// the writes to the parameter tables and the run that follows.
#include "datetyping.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "reports/frmdate.h"
#include "reports/reportpreview.h"
#include "testsupport.h"
#include "widgets/datepicker.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Drives a live frmdate with simulated typing and clicks, then reads the outcome from the widgets,
// the messages MessageService has shown, the rows of the parameter tables and the preview titles
// in m_runs. Qt Test calls init before and cleanup after each data row, so each row has its own
// TestHerd, the same fixed day and an empty title list. The tests set AppContext's reportSelector
// before they build the dialog; that number settles which fields show, whether the date order
// matters and which report View opens.
class tst_frmdate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectorsShowTheirFields_data();
    void selectorsShowTheirFields();
    void dateOrderIsChecked_data();
    void dateOrderIsChecked();
    void secondViewSeesSecondRange();
    void oneDayForTheWithdrawalReport();
    void animalChoice();
    void findByTag();
    void cancelResetsSelector();
    void typedDates_data();
    void typedDates();

private:
    std::unique_ptr<TestHerd> m_herd;
    QStringList m_runs; // window titles of the previews opened
};

void tst_frmdate::init()
{
    m_herd = std::make_unique<TestHerd>();
    AppContext::instance().setProgramFolder(QStringLiteral(RANCHLY_SOURCE_DIR));
    // The default dates checked in selectorsShowTheirFields depend on this day: 01/01/2026 for
    // Date From, 06/15/2026 for the other two boxes.
    Clock::setToday(QDate(2026, 6, 15));
    // One test object serves the whole run, so titles left by an earlier test would otherwise be
    // counted in the next.
    m_runs.clear();
    // Stands in for running the dialog: it answers Accepted at once, so no preview waits for a
    // user. Only a ReportPreview leaves its title behind; another kind of dialog would be accepted
    // without a trace in m_runs.
    WindowOpener::setRunner([this](QDialog* d) {
        if (qobject_cast<ReportPreview*>(d))
            m_runs << d->windowTitle();
        return int(QDialog::Accepted);
    });
}

void tst_frmdate::cleanup()
{
    // Releasing the herd here matters: the assignment in init builds the new TestHerd before it
    // destroys the one still held, so two would overlap.
    m_herd.reset();
}

// A date typed as shown goes to the report as typed; anything else is refused
// and no report runs.
void tst_frmdate::typedDates_data()
{
    DateTyping::addRows({"dtpDateFrom", "dtpDateTo", "dtpOnDate"});
}

void tst_frmdate::typedDates()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    const bool from = box == "dtpDateFrom";
    const bool oneDay = box == "dtpOnDate";
    // Event by Type has no order check; the withdrawal report asks one day.
    AppContext::instance().reportSelector = oneDay ? 8 : 7;
    frmdate dlg;
    dlg.show();
    DateTyping::type(oneDay ? dlg.dtpOnDate : from ? dlg.dtpDateFrom : dlg.dtpDateTo, typed);
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    const auto shown = MessageService::takeShown();
    // An invalid QDate in the row marks a text that must be refused; a valid one is the date the
    // table must hold afterwards.
    if (!expected.isValid()) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, DateTyping::refusal(oneDay ? "day"
                                                    : from ? "Date From"
                                                           : "Date To",
                                                    typed));
        QCOMPARE(shown[0].title, QStringLiteral("Date Not Correct"));
        QVERIFY(m_runs.isEmpty());
        return;
    }
    QVERIFY(shown.isEmpty());
    QCOMPARE(m_runs, QStringList{oneDay ? "Animals in Withdrawal" : "Event by Type"});
    // Only the end that was typed is compared. For dtpOnDate that is dateto;
    // oneDayForTheWithdrawalReport checks that both ends get the day.
    QCOMPARE(m_herd
                 ->scalar(from ? "SELECT datefrom FROM DateRangeReports"
                               : "SELECT dateto FROM DateRangeReports")
                 .toString(),
             expected.toString(Qt::ISODate));
}

void tst_frmdate::selectorsShowTheirFields_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("dates");
    QTest::addColumn<bool>("animal");
    QTest::addColumn<bool>("oneDate");
    // Selector 0 means no report is chosen, the state cancelResetsSelector expects after closing:
    // no field shows, only the buttons.
    QTest::newRow("none") << 0 << false << false << false;
    for (int s : {1, 2, 3, 4, 5, 7, 9})
        QTest::newRow(qPrintable(QString::number(s))) << s << true << false << false;
    QTest::newRow("6") << 6 << false << true << false;
    QTest::newRow("8") << 8 << false << false << true;
}

void tst_frmdate::selectorsShowTheirFields()
{
    QFETCH(int, selector);
    QFETCH(bool, dates);
    QFETCH(bool, animal);
    QFETCH(bool, oneDate);
    AppContext::instance().reportSelector = selector;
    frmdate dlg;
    // Needed before the checks below, as isVisible is false for every child of a window that has
    // not been shown.
    dlg.show();
    QCOMPARE(dlg.lblOnDate->isVisible(), oneDate);
    QCOMPARE(dlg.dtpOnDate->isVisible(), oneDate);
    // Texts, buddies and default dates are checked for each selector, so they must be right even
    // on fields that are hidden.
    QCOMPARE(dlg.lblOnDate->text(), QStringLiteral("In withdrawal &on:"));
    QCOMPARE(dlg.lblOnDate->buddy(), dlg.dtpOnDate);
    QCOMPARE(dlg.dtpOnDate->date(), QDate(2026, 6, 15));
    QCOMPARE(dlg.lblDateFrom->isVisible(), dates);
    QCOMPARE(dlg.dtpDateFrom->isVisible(), dates);
    QCOMPARE(dlg.lblDateTo->isVisible(), dates);
    QCOMPARE(dlg.dtpDateTo->isVisible(), dates);
    QCOMPARE(dlg.lblAnimal->isVisible(), animal);
    QCOMPARE(dlg.cmbAnimalID->isVisible(), animal);
    QCOMPARE(dlg.lblDateFrom->text(), QStringLiteral("Date &From:"));
    QCOMPARE(dlg.lblAnimal->text(), QStringLiteral("Choose the &Animal ID"));
    QCOMPARE(dlg.dtpDateFrom->date(), QDate(2026, 1, 1));
    QCOMPARE(dlg.dtpDateTo->date(), QDate(2026, 6, 15));
    QVERIFY(dlg.cmdView->isVisible());
    QVERIFY(dlg.cmdCancel->isVisible());
    QVERIFY(!dlg.cmdClose->isVisible());
}

void tst_frmdate::dateOrderIsChecked_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("refused");
    // Left empty in the refused rows, where no preview opens and the title is not compared.
    QTest::addColumn<QString>("title");
    QTest::newRow("1 reversed") << 1 << QDate(2026, 3, 2) << QDate(2026, 3, 1) << true << "";
    QTest::newRow("5 reversed") << 5 << QDate(2026, 3, 2) << QDate(2026, 3, 1) << true << "";
    // Equal dates are a valid range of one day; the reversed rows differ by a single day, so
    // together they pin the exact edge of the check.
    QTest::newRow("2 equal") << 2 << QDate(2026, 3, 1) << QDate(2026, 3, 1) << false
                             << "Farm Financial Report";
    QTest::newRow("4 in order") << 4 << QDate(2025, 3, 1) << QDate(2026, 3, 1) << false
                                << "Sold Report";
    // Selector 7 takes a reversed range: 03/02 to 03/01 must be written as given and the report
    // opened.
    QTest::newRow("7 reversed runs")
        << 7 << QDate(2026, 3, 2) << QDate(2026, 3, 1) << false << "Event by Type";
    QTest::newRow("9 reversed") << 9 << QDate(2026, 3, 2) << QDate(2026, 3, 1) << true << "";
    QTest::newRow("9 a year") << 9 << QDate(2025, 1, 1) << QDate(2025, 12, 31) << false
                              << "Year-End Head Count";
}

void tst_frmdate::dateOrderIsChecked()
{
    QFETCH(int, selector);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, refused);
    QFETCH(QString, title);
    AppContext::instance().reportSelector = selector;
    // Has to exist before the click, since a spy records only signals sent after it is made. An
    // accepted View must announce one herd change, a refused one none.
    QSignalSpy reloads(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
    frmdate dlg;
    dlg.show();
    dlg.dtpDateFrom->setDate(from);
    dlg.dtpDateTo->setDate(to);
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    const auto shown = MessageService::takeShown();
    // Close replaces Cancel as soon as View is pressed, refused or not.
    QVERIFY(dlg.cmdClose->isVisible());
    QVERIFY(!dlg.cmdCancel->isVisible());
    QVERIFY(dlg.isVisible()); // stays open after a run
    if (refused) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("(Date To) can't be greater than (Date From)."));
        QCOMPARE(shown[0].title, QStringLiteral("Date Not Correct"));
        QCOMPARE(shown[0].icon, MessageService::Critical);
        // A null here shows that the refusal came before the write, not after it.
        QVERIFY(m_herd->scalar(QStringLiteral("SELECT datefrom FROM DateRangeReports")).isNull());
        QVERIFY(m_runs.isEmpty());
        QCOMPARE(reloads.count(), 0);
        return;
    }
    // The message argument may be evaluated even when the check passes, so the conditional keeps
    // shown[0] from being read on an empty list.
    QVERIFY2(shown.isEmpty(), shown.isEmpty() ? "" : qPrintable(shown[0].text));
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT datefrom FROM DateRangeReports")).toString(),
             from.toString(Qt::ISODate));
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT dateto FROM DateRangeReports")).toString(),
             to.toString(Qt::ISODate));
    QCOMPARE(m_runs, QStringList{title});
    QCOMPARE(reloads.count(), 1);
}

void tst_frmdate::secondViewSeesSecondRange()
{
    AppContext::instance().reportSelector = 4;
    frmdate dlg;
    dlg.show();
    // Date To keeps its default, so the first run covers 01/01/2026 to 06/15/2026, and no part of
    // it may remain after the second.
    dlg.dtpDateFrom->setDate(QDate(2026, 1, 1));
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    dlg.dtpDateFrom->setDate(QDate(2025, 2, 3));
    dlg.dtpDateTo->setDate(QDate(2025, 4, 5));
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    QCOMPARE(m_runs, (QStringList{"Sold Report", "Sold Report"}));
    QCOMPARE(
        m_herd->scalar(QStringLiteral("SELECT datefrom || ' ' || dateto FROM DateRangeReports"))
            .toString(),
        QStringLiteral("2025-02-03 2025-04-05"));
    // The second View must replace the row, not add one; with two rows the query above could still
    // return the old range.
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT COUNT(*) FROM DateRangeReports")).toInt(), 1);
}

// The withdrawal report asks for one day and keeps it as both ends of the range.
void tst_frmdate::oneDayForTheWithdrawalReport()
{
    AppContext::instance().reportSelector = 8;
    frmdate dlg;
    dlg.show();
    // A day other than today, so that a dialog ignoring the box and writing its default could not
    // pass.
    dlg.dtpOnDate->setDate(QDate(2026, 5, 10));
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    QVERIFY(MessageService::takeShown().isEmpty());
    QCOMPARE(
        m_herd->scalar(QStringLiteral("SELECT datefrom || ' ' || dateto FROM DateRangeReports"))
            .toString(),
        QStringLiteral("2026-05-10 2026-05-10"));
    QCOMPARE(m_runs, QStringList{"Animals in Withdrawal"});
}

void tst_frmdate::animalChoice()
{
    const qint64 p = m_herd->addPasture(QStringLiteral("North"));
    const qint64 b = m_herd->addBreed(QStringLiteral("Angus"));
    const qint64 a1 = m_herd->addAnimal(QStringLiteral("A1"), 1, b, p);
    const qint64 a2 = m_herd->addAnimal(QStringLiteral("A2"), 1, b, p, 1); // sold: listed too
    AppContext::instance().reportSelector = 6;
    frmdate dlg;
    dlg.show();
    // The list is read off the window's thread; what is typed meanwhile stays.
    QVERIFY(dlg.isFillingAnimals());
    QCOMPARE(dlg.lblFound->text(), QStringLiteral("Reading the animals' ids ..."));
    QTest::keyClicks(dlg.cmbAnimalID->lineEdit(), QStringLiteral("5"));
    // Polls while the event loop runs, which lets the result of the background read reach the
    // dialog.
    QTRY_VERIFY(!dlg.isFillingAnimals());
    QCOMPARE(dlg.lblFound->text(), QString());
    QCOMPARE(dlg.cmbAnimalID->currentText(), QStringLiteral("5"));
    // Removes the typed 5 so that the first View finds nothing chosen. The count of 2 below also
    // shows that typing did not add an item.
    dlg.cmbAnimalID->setEditText(QString());
    QCOMPARE(dlg.cmbAnimalID->count(), 2);
    QCOMPARE(dlg.cmbAnimalID->itemText(0), QString::number(a1));
    QCOMPARE(dlg.cmbAnimalID->itemText(1), QString::number(a2));
    QCOMPARE(dlg.cmbAnimalID->currentText(), QString());

    // Nothing chosen: no write, no run, no message; Cancel comes back.
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    QVERIFY(dlg.cmdCancel->isVisible());
    QVERIFY(!dlg.cmdClose->isVisible());
    QVERIFY(MessageService::takeShown().isEmpty());
    QVERIFY(m_runs.isEmpty());
    // toInt gives 0 for a missing row or a null as well as for a stored 0, so each of these passes
    // as no animal written.
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT animalid FROM AnimalIDLookup")).toInt(), 0);

    // Letters do not appear; an id no animal has is written as typed and run.
    dlg.cmbAnimalID->lineEdit()->setFocus();
    // The a, the hyphen and the space are dropped as they are typed, which leaves 987.
    QTest::keyClicks(dlg.cmbAnimalID->lineEdit(), QStringLiteral("9a8-7 "));
    QCOMPARE(dlg.cmbAnimalID->currentText(), QStringLiteral("987"));
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT animalid FROM AnimalIDLookup")).toInt(), 987);
    QCOMPARE(m_runs, QStringList{"Animal Detail Report"});
    QVERIFY(dlg.cmdClose->isVisible());

    // Index 1 is the sold animal a2; picking it must replace the typed 987 in the box and then in
    // the table.
    dlg.cmbAnimalID->setCurrentIndex(1);
    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT animalid FROM AnimalIDLookup")).toLongLong(),
             a2);
    // Two runs, for 987 and a2; the View with an empty box added none.
    QCOMPARE(m_runs.size(), 2);
}

// The rancher knows the tag, not the id: finding it fills the id in.
void tst_frmdate::findByTag()
{
    const qint64 p = m_herd->addPasture(QStringLiteral("North"));
    const qint64 b = m_herd->addBreed(QStringLiteral("Angus"));
    m_herd->addAnimal(QStringLiteral("A1"), 1, b, p);
    // Added before its active twin and so listed first in the message, yet the active one must be
    // chosen.
    const qint64 soldTwin = m_herd->addAnimal(QStringLiteral("212"), 1, b, p, 1);
    const qint64 twin = m_herd->addAnimal(QStringLiteral("212"), 1, b, p);
    const qint64 lone = m_herd->addAnimal(QStringLiteral("Red 7"), 1, b, p, 2);
    // The expected messages contain the type's description, so it is read from the herd's own
    // table instead of being written out here.
    const QString type = m_herd
                             ->scalar(QStringLiteral("SELECT TypeDesc FROM Type WHERE "
                                                     "TypeId = 1"))
                             .toString();
    AppContext::instance().reportSelector = 6;
    frmdate dlg;
    dlg.show();
    QVERIFY(dlg.txtFindTag->isVisible());
    QCOMPARE(dlg.lblFindTag->buddy(), dlg.txtFindTag);
    // lblFound also carries the reading notice and is emptied when the list is in, so a search
    // made earlier could lose its answer.
    QTRY_VERIFY(!dlg.isFillingAnimals());

    struct Case {
        QString typed;
        QString id;
        QString found;
    };
    // The order counts, as all cases share one dialog. The first shows that case and outer spaces
    // are ignored. The last two find nothing and must leave the twin's id from the second in
    // place; 21 also shows that part of the tag 212 is no match.
    const QList<Case> cases = {
        {QStringLiteral(" red 7 "), QString::number(lone),
         QStringLiteral("Tag Red 7 is animal %1 (%2, died).").arg(lone).arg(type)},
        {QStringLiteral("212"), QString::number(twin),
         QStringLiteral("2 animals have the tag 212: %1 (%3, sold), %2 (%3, active). Animal %2 "
                        "is chosen; type another id to view it.")
             .arg(soldTwin)
             .arg(twin)
             .arg(type)},
        {QStringLiteral("21"), QString::number(twin), QStringLiteral("No animal has the tag 21.")},
        {QString(), QString::number(twin), QStringLiteral("Type a tag to find its animal.")},
    };
    for (const Case& c : cases) {
        // keyClicks adds to what is there, so the box is emptied first; for the empty case this is
        // the whole input.
        dlg.txtFindTag->clear();
        QTest::keyClicks(dlg.txtFindTag, c.typed);
        // Return must only search. If it also pressed View, m_runs would hold more than the one
        // title expected at the end.
        QTest::keyClick(dlg.txtFindTag, Qt::Key_Return);
        QCOMPARE(dlg.lblFound->text(), c.found);
        QCOMPARE(dlg.cmbAnimalID->currentText(), c.id);
    }
    QVERIFY(MessageService::takeShown().isEmpty());

    QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
    QCOMPARE(m_herd->scalar(QStringLiteral("SELECT animalid FROM AnimalIDLookup")).toLongLong(),
             twin);
    QCOMPARE(m_runs, QStringList{"Animal Detail Report"});
}

void tst_frmdate::cancelResetsSelector()
{
    // Covers both ways out: Cancel on an untouched dialog, and Close, which takes its place once
    // View is pressed.
    for (bool afterView : {false, true}) {
        AppContext::instance().reportSelector = 3;
        frmdate dlg;
        dlg.show();
        if (afterView)
            QTest::mouseClick(dlg.cmdView, Qt::LeftButton);
        QTest::mouseClick(afterView ? dlg.cmdClose : dlg.cmdCancel, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(AppContext::instance().reportSelector, 0);
    }
    // One title from two passes: only the second pressed View, and its default dates are in order.
    QCOMPARE(m_runs, QStringList{"Calf History Report"});
}

// Creates the QApplication that widgets need. The moc include after it is required because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(tst_frmdate)
#include "tst_frmdate.moc"
