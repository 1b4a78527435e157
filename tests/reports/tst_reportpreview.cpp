// The preview window and the launcher: pages and their count, PDF and CSV
// saved from the window, reports that cannot run, and the ways in (home
// screen items and the File menu).
#include "app/mdimain.h"
#include "app/navigation.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "db/statements.h"
#include "reports/frmdate.h"
#include "reports/reportlauncher.h"
#include "reports/reportpreview.h"
#include "testsupport.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// A report file of the program folder given.
void writeReport(const QString& folder, const QString& name, const QByteArray& json)
{
    // A failing QVERIFY returns from this helper only. The calling test runs on, but is already
    // marked as failed.
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Reports")));
    QFile f(QDir(folder).filePath(QStringLiteral("Reports/") + name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
}

// Watches for the preview's progress box: notes its text when it shows, then
// presses its Cancel.
class ProgressWatch : public QObject {
public:
    // Polls every 20 ms from a timer. The code under test blocks the test function while it waits,
    // so only something driven by the event loop can see the box and press its button.
    ProgressWatch()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(w);
                // The object name tells the preview's box from other progress dialogs, and a
                // hidden one is passed over so that its text is not noted again.
                if (box && box->isVisible() &&
                    box->objectName() == QLatin1String(ReportPreview::ProgressName)) {
                    texts << box->labelText();
                    if (auto* cancel = box->findChild<QPushButton*>())
                        cancel->click();
                }
            }
        });
        m_timer.start();
    }
    // One entry for each time the box was found showing, in order. The tests expect exactly one
    // for each wait they cancel.
    QStringList texts;

private:
    QTimer m_timer;
};

// Returns -1 when pdfinfo does not start, does not finish in time or prints no "Pages:" line, a
// value no real page count can equal.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(60000))
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    // Reached when no line began with "Pages:", for instance because the file is not a readable
    // PDF.
    return -1;
}

} // namespace

// No dialog is run for the user here. WindowOpener hands each one to a runner, which notes the
// previews and lets the current test act on them through m_drive, all inside the call that opened
// the window.
class tst_reportpreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesPdfAndCsv();
    void reportsThatCannotRun_data();
    void reportsThatCannotRun();
    void longFirstPageCanBeCancelled();
    void savingShowsProgressAtOnce();
    void waysIn();

private:
    std::unique_ptr<TestHerd> m_herd;
    // Used only to count the previews that were opened; the pointers are not followed afterwards.
    QList<ReportPreview*> m_previews;
    // What the current test does with a preview in the user's place. When it is empty the preview
    // is just noted.
    std::function<void(ReportPreview*)> m_drive;
};

// Runs before each test and each data row. The program folder is set again because some tests
// point it at a temporary folder that is gone when they end.
void tst_reportpreview::init()
{
    m_herd = std::make_unique<TestHerd>();
    AppContext::instance().setProgramFolder(QStringLiteral(RANCHLY_SOURCE_DIR));
    Clock::setToday(QDate(2026, 6, 15));
    m_previews.clear();
    // The last test's function captured that test's local variables by reference, so it must not
    // be called again.
    m_drive = {};
    // Stands in for showing the dialog: the test's function runs on it and the opener gets
    // Accepted back, without waiting for a user.
    WindowOpener::setRunner([this](QDialog* d) {
        if (auto* preview = qobject_cast<ReportPreview*>(d)) {
            m_previews << preview;
            if (m_drive)
                m_drive(preview);
        }
        return int(QDialog::Accepted);
    });
}

void tst_reportpreview::cleanup()
{
    m_herd.reset();
}

// Takes one preview through paging, outline, find, zoom and saving, then checks the files once the
// launcher has returned.
void tst_reportpreview::pagesPdfAndCsv()
{
    const qint64 b = m_herd->addBreed(QStringLiteral("Angus"));
    const qint64 north = m_herd->addPasture(QStringLiteral("North"));
    const qint64 south = m_herd->addPasture(QStringLiteral("South"));
    // Numbers are padded to three digits, so 7 becomes T007 and tags sort as their numbers do.
    // T000 to T099 stand in North and T100 to T149 in South. T007 alone has a description that a
    // spreadsheet would take for a formula.
    for (int i = 0; i < 150; ++i)
        m_herd->addAnimal(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), 1, b,
                          i < 100 ? north : south, 0,
                          i == 7 ? QStringLiteral("=HYPERLINK(1)") : QStringLiteral("cow, black"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("detail.pdf"));
    const QString csv = out.filePath(QStringLiteral("detail.csv"));
    int pages = 0;
    // Runs inside ReportLauncher::run below. A failing check leaves only this function; pages then
    // keeps what it had, and the test goes on after the launcher returns.
    m_drive = [&](ReportPreview* p) {
        QCOMPARE(p->windowTitle(), QStringLiteral("Pasture Detail Report"));
        p->show();
        // The number of pages is settled only when the count has finished, and the texts below all
        // contain it.
        p->waitForCount();
        pages = p->pageCount();
        QCOMPARE(p->findChild<QLabel*>(QStringLiteral("lblPage"))->text(),
                 QStringLiteral("Page 1 of %1").arg(pages));
        // The outline lists each location with its page; a click or a find goes there.
        auto* outline = p->findChild<QListView*>(QStringLiteral("lstOutline"));
        QVERIFY(outline->isVisible());
        QAbstractItemModelTester tester(outline->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList entries;
        for (int r = 0; r < outline->model()->rowCount(); ++r)
            entries << outline->model()->index(r, 0).data().toString().trimmed();
        QCOMPARE(entries, (QStringList{QStringLiteral("North"), QStringLiteral("South")}));
        // South starts on page 3: North's 100 rows are more than two pages of 49 lines can hold,
        // 98, so the group ends on the third page. This name hides the pasture's id of the same
        // name outside.
        const QModelIndex south = outline->model()->index(1, 0);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                          outline->visualRect(south).center());
        QCOMPARE(p->pageText(), QStringLiteral("Page 3 of %1").arg(pages));
        auto* find = p->findChild<QLineEdit*>(QStringLiteral("txtFind"));
        // Three letters in lower case find "North", so neither the case nor the whole name is
        // needed. The window stands on page 3, so reaching page 1 proves the jump.
        QTest::keyClicks(find, QStringLiteral("nor"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(p->pageText(), QStringLiteral("Page 1 of %1").arg(pages));
        find->clear();
        // T149 is the tag of a row, not an entry of the outline, so the search finds nothing and
        // the page stays. Taking the message here also keeps it out of the count of messages at
        // the end.
        QTest::keyClicks(find, QStringLiteral("T149"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(MessageService::takeShown().value(0).text,
                 QStringLiteral("Nothing in the outline of this report holds \"T149\"."));
        QCOMPARE(p->pageText(), QStringLiteral("Page 1 of %1").arg(pages));
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
        QCOMPARE(p->pageText(), QStringLiteral("Page 2 of %1").arg(pages));
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdLast")), Qt::LeftButton);
        // A single arg call fills both places, so this reads "Page 4 of 4" when there are four
        // pages.
        QCOMPARE(p->pageText(), QStringLiteral("Page %1 of %1").arg(pages));
        // Home and End go to the first and the last page, as the buttons do.
        QTest::keyClick(p, Qt::Key_Home);
        QCOMPARE(p->pageText(), QStringLiteral("Page 1 of %1").arg(pages));
        QTest::keyClick(p, Qt::Key_End);
        QCOMPARE(p->pageText(), QStringLiteral("Page %1 of %1").arg(pages));
        QVERIFY(!p->findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
        p->setZoom(1.5);
        QCOMPARE(p->zoom(), 1.5);

        // The answer has to be queued before the click, because the file dialog is asked for
        // during it.
        FileDialogService::queueFileName(pdf);
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdSavePdf")), Qt::LeftButton);
        // Given without an extension; the file is expected at detail.csv, so the export has to add
        // the ending itself.
        FileDialogService::queueFileName(out.filePath(QStringLiteral("detail")));
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdExportCsv")),
                          Qt::LeftButton);
        // Cancel in the file dialog writes nothing.
        FileDialogService::queueFileName(QString());
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdExportCsv")),
                          Qt::LeftButton);
    };
    // Backslashes and lower case on purpose: the folder is REPORTS and the file Herd Detail.rpt,
    // and the launcher has to find it all the same.
    QVERIFY(ReportLauncher::run(QStringLiteral("\\reports\\herd detail.rpt"),
                                QStringLiteral("Pasture Detail Report")));
    QCOMPARE(m_previews.size(), 1);
    // 150 rows with two group headers and footers: more than three pages of 49 lines.
    QCOMPARE(pages, 4);
    QCOMPARE(pdfPages(pdf), pages);

    // Only the finished CSV export leaves a message. Saving the PDF and cancelling the file dialog
    // leave none, and the one from the search was taken earlier.
    const auto shown = MessageService::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             QStringLiteral("The rows were saved to:\n%1").arg(QDir::toNativeSeparators(csv)));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Split at the line feed alone, so the carriage return stays on each line and the comparisons
    // below prove the CR LF endings.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 152); // heading, 150 rows, and the empty rest after the last CR LF
    // The location each row is grouped under leads the row.
    QCOMPARE(lines[0], QByteArray("Location,Tag,Type,Breed,Description,Color,Age (years)\r"));
    // The comma inside the description forces the quotes. Color and age are empty but keep their
    // places, hence the two commas at the end.
    QCOMPARE(lines[1], QByteArray("North,T000,Cow,Angus,\"cow, black\",,\r"));
    // Row T007 is at index 8 because the heading takes index 0. The apostrophe in front makes a
    // spreadsheet read the value as text, not as a formula.
    QCOMPARE(lines[8], QByteArray("North,T007,Cow,Angus,'=HYPERLINK(1),,\r"));
    QCOMPARE(lines[150], QByteArray("South,T149,Cow,Angus,\"cow, black\",,\r"));
    // The ending must be added once only, not on top of a name that already has it.
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("detail.csv.csv"))));
}

void tst_reportpreview::reportsThatCannotRun_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "The report file Mine.rpt was not found in %1.";
    // The content is ten characters long, so column 11 is the place just past its end, where the
    // parser ran out of text.
    QTest::newRow("broken") << QByteArray("{\"title\": ")
                            << "The report file Mine.rpt is broken: unterminated object at line "
                               "1, column 11.";
    QTest::newRow("query fails")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "SELECT Tag FROM Nowhere",
                      "columns": [{"field": "Tag"}]}]})")
        << "The report file Mine.rpt could not be run: no such table: Nowhere Unable to execute "
           "statement";
}

// Whatever the reason a report cannot run, the launcher returns false, shows one critical message
// and opens no window.
void tst_reportpreview::reportsThatCannotRun()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir program;
    // The folder is made in the "missing" case too, so there only the file itself is lacking.
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Reports")));
    AppContext::instance().setProgramFolder(program.path());
    if (!content.isEmpty()) {
        QFile f(program.filePath(QStringLiteral("Reports/Mine.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QSignalSpy reloads(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
    QVERIFY(!ReportLauncher::run(QStringLiteral("\\REPORTS\\Mine.rpt"), QStringLiteral("Mine")));
    const auto shown = MessageService::takeShown();
    QCOMPARE(shown.size(), 1);
    QString expected = message;
    // Only the "missing" message names the folder. Calling arg on a text without a place for it
    // would print a warning.
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(QDir(program.path()).absoluteFilePath(QStringLiteral("Reports")));
    // Only the start is compared, because what follows the database's own error is wording added
    // by the SQL driver.
    if (QTest::currentDataTag() == QByteArray("query fails"))
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("The report file Mine.rpt could not be "
                                                         "run: no such table: Nowhere")),
                 qPrintable(shown[0].text));
    else
        QCOMPARE(shown[0].text, expected);
    QCOMPARE(shown[0].title, QStringLiteral("Ranchly - Mine"));
    QCOMPARE(shown[0].icon, MessageService::Critical);
    QVERIFY(m_previews.isEmpty());
    // The herd is announced as changed once for the launch, even though no report came of it.
    QCOMPARE(reloads.count(), 1);
    // A wait cursor left set by the failed run would stay over the whole application.
    QVERIFY(!QApplication::overrideCursor());
}

void tst_reportpreview::longFirstPageCanBeCancelled()
{
    // Twenty million numbers sorted before the first row comes: the window
    // waits with a progress box, and Cancel stops the statement itself (a
    // statement left running would hold the test up far past its time).
    QTemporaryDir program;
    // ORDER BY makes the database produce and sort all the numbers before it can hand over the
    // first row, so the first page cannot be ready early.
    writeReport(
        program.path(), QStringLiteral("Slow.rpt"),
        R"({"title": "Slow", "sections": [{"sql": "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000000) SELECT i AS Tag FROM n ORDER BY i DESC",
                    "columns": [{"heading": "Tag", "field": "Tag"}]}]})");
    AppContext::instance().setProgramFolder(program.path());
    // Has to exist before the launcher is called, since that call does not return until the wait
    // is over.
    ProgressWatch watch;
    // Cancelling the first page counts as not having run: the result is false and no preview
    // reaches the runner.
    QVERIFY(!ReportLauncher::run(QStringLiteral("\\REPORTS\\Slow.rpt"), QStringLiteral("Slow")));
    QCOMPARE(watch.texts, QStringList{"Laying out the first page..."});
    QVERIFY(m_previews.isEmpty());
    QVERIFY(MessageService::takeShown().isEmpty()); // cancelled: nothing to tell
    QVERIFY(!QApplication::overrideCursor());
}

void tst_reportpreview::savingShowsProgressAtOnce()
{
    // Three million rows: the first page is there at once, the count takes a while.
    QTemporaryDir program;
    // Without ORDER BY the rows come as they are made. The first page fills at once, while the
    // count still has to go through all three million.
    writeReport(
        program.path(), QStringLiteral("Long.rpt"),
        R"({"title": "Long", "sections": [{"sql": "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) SELECT i AS Tag FROM n",
                    "columns": [{"heading": "Tag", "field": "Tag"}]}]})");
    AppContext::instance().setProgramFolder(program.path());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    m_drive = [&](ReportPreview* p) {
        p->show();
        // The test depends on this: had the count already ended, neither button would have
        // anything to wait for.
        QVERIFY(!p->countFinished());
        // The first row is at index 1 of the page, since another line comes before it.
        QCOMPARE(p->pageLines(0).value(1).cells, QStringList{"1"});
        {
            // Save as PDF: the progress of the count shows at once, with Cancel.
            ProgressWatch watch;
            FileDialogService::queueFileName(pdf);
            QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdSavePdf")),
                              Qt::LeftButton);
            // The watch lives only in this block, so its timer is gone before the next one starts
            // and the two sets of texts cannot mix.
            QCOMPARE(watch.texts.size(), 1);
            QVERIFY2(watch.texts[0].startsWith(QStringLiteral("Counting the pages: ")),
                     qPrintable(watch.texts[0]));
        }
        // Cancelling during the count must not leave a file behind, not even an empty one.
        QVERIFY(!QFileInfo::exists(pdf));
        {
            // So does the last page; the window stays on the page it showed.
            ProgressWatch watch;
            QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmdLast")),
                              Qt::LeftButton);
            QCOMPARE(watch.texts.size(), 1);
            // Pages are numbered from 0 here, so this is the first page, the one shown before the
            // click.
            QCOMPARE(p->currentPage(), 0);
        }
        // Cancel gave up the waiting, not the count itself: the window still says that it is
        // counting.
        QVERIFY(p->pageText().endsWith(QStringLiteral("(counting)")));
    };
    // The report itself opened, so the result is true although both waits in the window were
    // cancelled.
    QVERIFY(ReportLauncher::run(QStringLiteral("\\REPORTS\\Long.rpt"), QStringLiteral("Long")));
    QCOMPARE(m_previews.size(), 1);
    QVERIFY(MessageService::takeShown().isEmpty());
}

// Opens the reports by way of the home screen's keys and the menu, noting window titles or the
// dialog's selector instead of looking into the reports.
void tst_reportpreview::waysIn()
{
    QStringList titles;
    m_drive = [&](ReportPreview* p) { titles << p->windowTitle(); };
    QSignalSpy reloads(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
    // The report items of the home screen.
    for (const char* key :
         {"PastureOverview", "HerdDetail", "bqa", "CowCalf", "CowPerformance", "WeaningReport",
          "CalfStats", "Field", "heifer", "HerdCheck", "HerdCheckSetup"}) {
        // An unknown key would give an empty function; the check stops the test with the key's
        // name before it is called.
        auto action = Navigation::actionFor(QString::fromLatin1(key));
        QVERIFY2(action, key);
        action(nullptr);
    }
    // Titles stand in the order of the keys. HerdDetail and CowCalf open windows of the same
    // title, as do HerdCheck and HerdCheckSetup, so eleven keys give nine different titles.
    QCOMPARE(titles,
             (QStringList{"Farm Summary Report", "Pasture Detail Report", "Herd Health",
                          "Pasture Detail Report", "Cow Performance Report", "Calf Weaning Report",
                          "Calf Statistics Report", "Cow Calf Field Report",
                          "Heifer Replacement Report", "Herd Check", "Herd Check"}));
    // One notice for each of the eleven reports opened.
    QCOMPARE(reloads.count(), 11);

    // A dialog item sets the selector before the dialog opens.
    int selectorSeen = -1;
    // Reads the selector at the moment the dialog would open, so a value set any later would not
    // be seen. Rejected then ends the item as if the user had cancelled.
    WindowOpener::setRunner([&](QDialog* d) {
        if (qobject_cast<frmdate*>(d))
            selectorSeen = static_cast<frmdate*>(d)->selector();
        return int(QDialog::Rejected);
    });
    Navigation::actionFor(QStringLiteral("FarmFinancial"))(nullptr);
    QCOMPARE(selectorSeen, 2);
    Navigation::actionFor(QStringLiteral("CalfHistory"))(nullptr);
    QCOMPARE(selectorSeen, 3);
    Navigation::actionFor(QStringLiteral("Withdrawal"))(nullptr);
    QCOMPARE(selectorSeen, 8);
    Navigation::actionFor(QStringLiteral("HeadCount"))(nullptr);
    QCOMPARE(selectorSeen, 9);

    // File > Export Data.
    titles.clear();
    // This runner takes the place of the one from init, so m_drive is not called and the title is
    // noted once.
    WindowOpener::setRunner([&](QDialog* d) {
        if (qobject_cast<ReportPreview*>(d))
            titles << d->windowTitle();
        return int(QDialog::Accepted);
    });
    mdimain main;
    QAction* exportData = main.findChild<QAction*>(QStringLiteral("mnuExport"));
    QVERIFY(exportData->isEnabled());
    exportData->trigger();
    const auto shown = MessageService::takeShown();
    // The message is looked up only when there is one, as shown[0] on an empty list would be out
    // of range.
    QVERIFY2(shown.isEmpty(), shown.isEmpty() ? "" : qPrintable(shown[0].text));
    QCOMPARE(titles, QStringList{"Export Ranchly Data"});
}

QTEST_MAIN(tst_reportpreview)
#include "tst_reportpreview.moc"
