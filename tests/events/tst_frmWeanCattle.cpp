/*
 * Drives the weaning window through its own widgets against a small test herd, then checks the
 * stored rows, the messages shown and the state of the buttons. A Herd is built before the Window,
 * so the window opens on known animals and a fixed today. Pressing Apply raises message boxes that
 * a StandingAnswer or a queued answer replies to, and MessageService::takeShown hands over what
 * was shown since it was last called. Rows, messages and button states are compared as short
 * joined texts, so one failed comparison shows the whole state.
 */
#include "datetyping.h"
#include "listdriving.h"
#include "testsupport.h"

#include "app/frmRanchly.h"
#include "app/navigation.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "events/frmWeanCattle.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datepicker.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>
#include <tuple>

namespace {

// At North: heifer calves H1, H2, H3; a heifer calf with a sale date and one
// with a date of death (flags still 0); one with the sold flag but no date;
// steer calf S1, bull calf B1. At South: heifer calf H9.
struct Herd {
    TestHerd db;
    qint64 north = 0, south = 0;
    // Tag to AnimalId, filled from what addAnimal returns, so tests can name a calf by its tag.
    QHash<QString, qint64> id;
    Herd()
    {
        // Today must be fixed before a window opens, because the date box starts on it and tests
        // expect 2024-06-03 to be stored when no date is set.
        Clock::setToday(QDate(2024, 6, 3));
        north = db.addPasture(QStringLiteral("North"));
        south = db.addPasture(QStringLiteral("South"));
        const qint64 breed = db.addBreed(QStringLiteral("Angus"));
        // Fields are tag, type code, location and status flag. H2 goes in before H1 so that a list
        // in order of insertion would not pass for one in order of tag.
        const std::tuple<const char*, int, qint64, int> calves[] = {
            {"H2", 5, north, 0},    {"H1", 5, north, 0},    {"H3", 5, north, 0},
            {"Hsold", 5, north, 0}, {"Hdead", 5, north, 0}, {"Hflag", 5, north, 1},
            {"S1", 9, north, 0},    {"B1", 8, north, 0},    {"H9", 5, south, 0}};
        for (const auto& [tag, type, pasture, status] : calves)
            id[tag] = db.addAnimal(QString::fromLatin1(tag), type, breed, pasture, status);
        // The dates are written straight into the table because the flag has to stay 0: only then
        // does the test show that the date by itself hides the calf.
        exec(QStringLiteral("UPDATE AnimalHeader SET SoldDate = '2024-01-02' WHERE Tag = 'Hsold'"));
        exec(QStringLiteral("UPDATE AnimalHeader SET DateDied = '2024-01-02' WHERE Tag = 'Hdead'"));
    }
    // "type|date|weight" of one calf.
    QString calf(const QString& tag) const
    {
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("SELECT TypeCode, WeaningDate, WeaningWeight FROM AnimalHeader "
                                 "WHERE AnimalId = ?"));
        // An unknown tag looks up id 0, which matches no row here, and the result is "missing"
        // rather than an empty triple.
        q.addBindValue(id.value(tag));
        if (!q.exec() || !q.next())
            return QStringLiteral("missing");
        // Unset columns turn into empty text, so a heifer calf not yet weaned reads "5||".
        return q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    }
};

// The window under test with its controls looked up by object name. The window member has to stay
// first, since the initialisers after it search its children in declaration order.
struct Window {
    frmWeanCattle w;
    QComboBox* location = w.findChild<QComboBox*>(QStringLiteral("dcPasture"));
    // The three calf type buttons share one object name, so they are fetched as a list and told
    // apart by caption.
    QList<QRadioButton*> calfType = w.findChildren<QRadioButton*>(QStringLiteral("optCalf"));
    CheckedCattleList* list = w.findChild<CheckedCattleList*>(QStringLiteral("ListView1"));
    QPushButton* selectAll = w.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"));
    DatePicker* date = w.findChild<DatePicker*>(QStringLiteral("dtDate"));
    QLineEdit* weight = w.findChild<QLineEdit*>(QStringLiteral("txtWeaningWeight"));
    QPushButton* apply = w.findChild<QPushButton*>(QStringLiteral("cmdMoveMoo"));
    QPushButton* cancel = w.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    QPushButton* close = w.findChild<QPushButton*>(QStringLiteral("cmdClose"));

    Window()
    {
        w.show();
        // Clicks and visibility checks need a window that is really on screen. A timeout only
        // warns, and the test then goes on.
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("window not exposed");
    }
    void chooseLocation(const QString& name)
    {
        const int i = location->findText(name);
        // A failed check returns from this helper only. The calling test is marked as failed but
        // runs on with the location unchanged.
        QVERIFY2(i >= 0, qPrintable(name));
        location->setCurrentIndex(i);
    }
    // Finds a calf type by its caption, and gives null when no button bears it.
    QRadioButton* option(const QString& caption) const
    {
        for (QRadioButton* b : calfType)
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    // The row is the position on screen after any sorting, not the order of loading. Clicking a
    // ticked row again clears it.
    void tick(int row) { clickTick(list, row); }
    QStringList tags() const { return columnTexts(list, 0); }
    // Apply enabled, Cancel visible, Close visible, with '-' for off: "--C" before any tick, "ac-"
    // while calves are ticked, "a-C" once an apply has ended.
    QString buttons() const
    {
        return QString(apply->isEnabled() ? "a" : "-") + (cancel->isVisible() ? "c" : "-") +
               (close->isVisible() ? "C" : "-");
    }
    void pressApply() { QTest::mouseClick(apply, Qt::LeftButton); }
};

// Written as titledTexts joins a message: title, colon, text.
const QString Question =
    QStringLiteral("Ranchly - Wean Calves: Are you sure you want to wean these calves?");
const QString Complete = QStringLiteral("Ranchly - Weaning Complete: Weaning Complete");

} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data supplies the rows for
// the slot of the same name. Every test makes its own Herd, so none relies on what another one
// stored.
class TestWeanCattle : public QObject {
    Q_OBJECT

private slots:
    void opensWithHeiferCalfChosen();
    void weansExactlyTheTickedCalves();
    void eachCalfTypeGrowsIntoItsType();
    void noAndNothingTicked();
    void refusedWeightAndFailedBatchStoreNothing();
    void navigationOpensTheWindow();
    void typedDatesAreStoredAsTyped_data();
    void typedDatesAreStoredAsTyped();
    void homeScreenFollowsWeaning();
};

// Weaned calves count as what they grew into on the home screen at once.
void TestWeanCattle::homeScreenFollowsWeaning()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // Opened before the weaning and never told to refresh by the test, so the new counts have to
    // reach it by themselves.
    frmRanchly home;
    auto calvesAt = [&home](const QString& location) {
        const auto* list = home.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == location)
                return list->topLevelItem(i)->text(5) + "/" + list->topLevelItem(i)->text(3);
        return QStringLiteral("none");
    };
    // Eight calves were added at North and 7 are counted here, while the weaning list hides two of
    // them by date. The two screens therefore do not pick animals by the same rule.
    QCOMPARE(calvesAt("North"), QStringLiteral("7/0")); // calves / heifers
    Window win;
    win.chooseLocation(QStringLiteral("North"));
    win.tick(0);
    win.tick(1);
    win.weight->setText(QStringLiteral("450"));
    win.pressApply();
    QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
    // H1 and H2 moved from one count to the other: 7 - 2 = 5 calves and 0 + 2 = 2 heifers.
    QCOMPARE(calvesAt("North"), QStringLiteral("5/2"));
}

// A date typed as shown is stored as typed; anything else is refused before
// the question, and no calf is weaned.
void TestWeanCattle::typedDatesAreStoredAsTyped_data()
{
    DateTyping::addRows({"dtDate"});
}

void TestWeanCattle::typedDatesAreStoredAsTyped()
{
    QFETCH(QString, typed);
    // An invalid expected date marks a row whose typed text must be refused.
    QFETCH(QDate, expected);
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.chooseLocation(QStringLiteral("North"));
    win.tick(0); // H1
    win.weight->setText(QStringLiteral("450"));
    // Typed last, with location, tick and weight already in order, so that the date is the only
    // thing that can stop the apply.
    DateTyping::type(win.date, typed);
    win.pressApply();
    if (expected.isValid()) {
        QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
        QCOMPARE(herd.calf("H1"), "3|" + expected.toString(Qt::ISODate) + "|450");
        return;
    }
    // A single message, without the question, shows that the date is checked before the user is
    // asked.
    QCOMPARE(titledTexts(MessageService::takeShown()),
             QStringList{QStringLiteral("Ranchly - Wean Calves: ") +
                         DateTyping::refusal("Weaning Date", typed)});
    QCOMPARE(herd.calf("H1"), QStringLiteral("5||"));
}

void TestWeanCattle::opensWithHeiferCalfChosen()
{
    Herd herd;
    Window win;
    QVERIFY(win.w.windowTitle().isEmpty());
    QCOMPARE(win.w.findChild<QLabel*>(QStringLiteral("lblHeading"))->text(),
             QStringLiteral("Wean Cattle"));
    QCOMPARE(
        win.w.findChild<QLabel*>(QStringLiteral("lblInstruction"))->text(),
        QStringLiteral("Place a check in the box next to the animals that are being \"weaned\"."));
    QCOMPARE(win.calfType.size(), 3);
    QVERIFY(win.option(QStringLiteral("Heifer Calf"))->isChecked());
    // The index property carries the type code that the calves are stored with, here 9 and 8, as
    // in the Herd.
    QCOMPARE(win.option(QStringLiteral("Steer Calf"))->property("index").toInt(), 9);
    QCOMPARE(win.option(QStringLiteral("Bull Calf"))->property("index").toInt(), 8);
    QCOMPARE(win.weight->text(), QStringLiteral("0"));
    QCOMPARE(win.date->date(), QDate(2024, 6, 3));
    QCOMPARE(win.date->text(), DateForm::display(win.date->date()));
    QCOMPARE(win.buttons(), QStringLiteral("--C"));
    // A calf type is already chosen, but nothing is listed until a location is.
    QCOMPARE(win.list->rowCount(), 0);
    QStringList headings;
    for (int c = 0; c < win.list->model()->columnCount(); ++c)
        headings << win.list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"Tag", "Type", "Breed", "Description", "Color", "AnimalID",
                                    "Weaning Weight"}));

    // Calves told by their dates: a sale or death date hides one, a flag alone does not.
    win.chooseLocation(QStringLiteral("North"));
    // H9 is missing because it stands at South, S1 and B1 because they are other calf types.
    QCOMPARE(win.tags(), (QStringList{"H1", "H2", "H3", "Hflag"}));
    QCOMPARE(win.list->text(0, 6), QString());
    QVERIFY(MessageService::takeShown().isEmpty());
}

void TestWeanCattle::weansExactlyTheTickedCalves()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.chooseLocation(QStringLiteral("North"));
    win.list->clickHeading(0); // Hflag, H3, H2, H1
    // Rows 1 and 3 are now H3 and H1. Had the ticks followed the order before sorting, H2 and
    // Hflag would have been weaned instead.
    win.tick(1);
    win.tick(3);
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    // Differs from today, so the stored date proves that the box was read.
    win.date->setDate(QDate(2024, 5, 1));
    win.weight->setText(QStringLiteral("450"));
    win.pressApply();
    QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
    QCOMPARE(herd.calf("H3"), QStringLiteral("3|2024-05-01|450"));
    QCOMPARE(herd.calf("H1"), QStringLiteral("3|2024-05-01|450"));
    QCOMPARE(herd.calf("H2"), QStringLiteral("5||"));
    QCOMPARE(herd.calf("Hflag"), QStringLiteral("5||"));
    QCOMPARE(herd.calf("H9"), QStringLiteral("5||"));

    // The weaned calves leave the list; date, weight and calf type stay.
    QCOMPARE(win.tags(), (QStringList{"Hflag", "H2"}));
    QVERIFY(win.list->tickedRows().isEmpty());
    // Apply stays enabled after a batch, while Cancel gives way to Close.
    QCOMPARE(win.buttons(), QStringLiteral("a-C"));
    QCOMPARE(win.weight->text(), QStringLiteral("450"));
    QCOMPARE(win.date->date(), QDate(2024, 5, 1));
    QVERIFY(win.option(QStringLiteral("Heifer Calf"))->isChecked());
}

void TestWeanCattle::eachCalfTypeGrowsIntoItsType()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.chooseLocation(QStringLiteral("North"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));

    // Another calf type reloads the list and clears the ticks; the buttons stay.
    QTest::mouseClick(win.option(QStringLiteral("Steer Calf")), Qt::LeftButton);
    QCOMPARE(win.tags(), QStringList{"S1"});
    QVERIFY(win.list->tickedRows().isEmpty());
    QCOMPARE(win.selectAll->text(), QStringLiteral("Select All Animals"));
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    win.tick(0);
    win.pressApply(); // the starting weight 0 is stored as 0
    QTest::mouseClick(win.option(QStringLiteral("Bull Calf")), Qt::LeftButton);
    QCOMPARE(win.tags(), QStringList{"B1"});
    win.tick(0);
    win.weight->setText(QStringLiteral("512.5"));
    win.pressApply();
    // Nothing was taken after the first apply, so the messages of both arrive together, in order.
    QCOMPARE(titledTexts(MessageService::takeShown()),
             (QStringList{Question, Complete, Question, Complete}));
    // Type 9 grows into 4 and type 8 into 2. Both get today's date, as the date box was left
    // alone.
    QCOMPARE(herd.calf("S1"), QStringLiteral("4|2024-06-03|0"));
    QCOMPARE(herd.calf("B1"), QStringLiteral("2|2024-06-03|512.5"));
    QCOMPARE(win.list->rowCount(), 0);
}

void TestWeanCattle::noAndNothingTicked()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.chooseLocation(QStringLiteral("North"));
    win.tick(0);
    // A queued answer goes before the standing Yes and counts once, so the next press is answered
    // Yes again.
    MessageService::queueAnswer(QMessageBox::No);
    win.pressApply();
    QCOMPARE(titledTexts(MessageService::takeShown()), QStringList{Question});
    QCOMPARE(win.list->tickedRows(), QList<int>{0});
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    QCOMPARE(herd.calf("H1"), QStringLiteral("5||"));

    win.tick(0); // cleared: Apply stays enabled
    win.pressApply();
    const QList<MessageService::Shown> shown = MessageService::takeShown();
    // The question comes first even with nothing ticked; the hint follows only after Yes.
    QCOMPARE(titledTexts(shown), (QStringList{Question, "Ranchly: Pick Calve(s) First"}));
    QCOMPARE(shown[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(win.buttons(), QStringLiteral("a-C"));

    QTest::mouseClick(win.apply, Qt::LeftButton);
    // Discards the messages of this extra press, which only brings the window back to the state
    // after an apply.
    MessageService::takeShown();
    win.tick(1);
    QTest::mouseClick(win.cancel, Qt::LeftButton);
    QCOMPARE(win.buttons(), QStringLiteral("--C"));
    QVERIFY(win.list->tickedRows().isEmpty());
    // Counts over the whole table, so a calf weaned by mistake at another location would show too.
    QCOMPARE(herd.db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE "
                                        "WeaningDate IS NOT NULL"))
                 .toInt(),
             0);
}

void TestWeanCattle::refusedWeightAndFailedBatchStoreNothing()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.chooseLocation(QStringLiteral("North"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    const QString failed = QStringLiteral("Ranchly: Weaning did not save, try again\n\n");
    struct Case {
        QString weight;
        QString message;
    };
    // The question precedes each of these messages: unlike the date, the weight is checked only
    // after Yes.
    const QList<Case> cases = {
        {"", "No weaning weight was entered. Nothing was saved."},
        {"4.5.0", "The weight \"4.5.0\" is not a number. Nothing was saved."},
        {"450 lb", "The weight \"450 lb\" is not a number. Nothing was saved."},
        {"-5", "The weight \"-5\" is below zero. Nothing was saved."},
    };
    for (const Case& c : cases) {
        win.weight->setText(c.weight);
        win.pressApply();
        QCOMPARE(titledTexts(MessageService::takeShown()),
                 (QStringList{Question, failed + c.message}));
        // The ticks survive a refusal, so each case can press Apply again without choosing the
        // calves anew.
        QCOMPARE(win.list->tickedRows().size(), 4);
        QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    }

    // The third calf cannot be stored: none is.
    exec(QStringLiteral("CREATE TRIGGER ForcedFailure BEFORE UPDATE ON AnimalHeader "
                        "WHEN OLD.AnimalId = %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
             .arg(herd.id["H3"]));
    win.weight->setText(QStringLiteral("450"));
    win.pressApply();
    QCOMPARE(titledTexts(MessageService::takeShown()),
             (QStringList{Question, failed + QStringLiteral("The calf with tag \"H3\" (AnimalID "
                                                            "%1) could not be stored: disk full. "
                                                            "Nothing was saved.")
                                                 .arg(herd.id["H3"])}));
    for (const char* tag : {"H1", "H2", "H3", "Hflag"})
        QCOMPARE(herd.calf(QString::fromLatin1(tag)), QStringLiteral("5||"));
    QCOMPARE(win.tags(), (QStringList{"H1", "H2", "H3", "Hflag"}));
    QCOMPARE(win.list->tickedRows().size(), 4);
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));

    exec(QStringLiteral("DROP TRIGGER ForcedFailure"));
    // Nothing is chosen or typed again: the ticks and the weight kept from the failed try are
    // enough.
    win.pressApply();
    QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
    QCOMPARE(herd.calf("Hflag"), QStringLiteral("3|2024-06-03|450"));
}

void TestWeanCattle::navigationOpensTheWindow()
{
    Herd herd;
    QString opened;
    // Takes the place of running the dialog: it notes the object name and returns at once, where a
    // modal dialog would wait for a user.
    WindowOpener::setRunner([&](QDialog* d) {
        opened = d->objectName();
        return 0;
    });
    Navigation::actionFor(QStringLiteral("Wean"))(nullptr);
    QCOMPARE(opened, QStringLiteral("frmWeanCattle"));
}

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWeanCattle)
#include "tst_frmWeanCattle.moc"
