/*
 * Drives the main window and the start of the program from outside. The first tests build an
 * mdimain directly and look at its menus, the About box, its first size and the help window. The
 * later ones close the herd's database, prepare the file on disk and let startProgram or
 * checkProgram open it. startProgram returns the window on success and null when it gives up.
 * Messages are read back with takeShown, and answers must be queued before the call that asks for
 * them.
 */
#include "app/frmRanchly.h"
#include "app/helpwindow.h"
#include "app/mdimain.h"
#include "app/startup.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "testsupport.h"
#include "widgets/messageservice.h"

#include <QAction>
#include <QApplication>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QtTest>

namespace {
// Separators come out as "-", so one list comparison covers the texts, their order and their
// grouping.
QStringList menuTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}
} // namespace

class tst_mdimain : public QObject {
    Q_OBJECT
private slots:
    void menus()
    {
        mdimain main;
        QCOMPARE(main.windowTitle(), QString());
        const auto menus =
            main.menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(menuTexts(main.findChild<QMenu*>("mnuFile")),
                 (QStringList{"Backup Database", "Restore Database", "Export Data", "-",
                              QStringLiteral("Connect to Server\u2026"), "-",
                              QStringLiteral("Import Animals from CSV\u2026"),
                              QStringLiteral("Import Weights\u2026"), "-", "&Exit"}));
        QCOMPARE(menuTexts(main.findChild<QMenu*>("mnuHelp")),
                 (QStringList{"&Contents.....", "-", "&About"}));
        QCOMPARE(main.findChild<QAction*>("mnuContents")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(main.findChild<QMenu*>("mnuFile")->title(), QStringLiteral("&File"));
        QCOMPARE(main.findChild<QMenu*>("mnuHelp")->title(), QStringLiteral("&Help"));
    }

    void aboutDoesNotBlock()
    {
        mdimain main;
        main.show();
        // Reaching the next line is already part of the test, since a box that ran its own modal
        // loop would hold the call here. The box is then looked for by object name among the
        // top-level windows.
        main.findChild<QAction*>("mnuAbout")->trigger();
        QWidget* about = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmAbout" && w->isVisible())
                about = w;
        QVERIFY(about);
        QVERIFY(!about->isModal());
        // A second choice brings the open box forward instead of a second one.
        main.findChild<QAction*>("mnuAbout")->trigger();
        int open = 0;
        // The comparison and the && bind tighter than +=, so each visible box adds 1 and any other
        // window 0.
        for (QWidget* w : QApplication::topLevelWidgets())
            open += w->objectName() == "frmAbout" && w->isVisible();
        QCOMPARE(open, 1);
        about->close();
        auto aboutOpen = [] {
            const QWidgetList all = QApplication::topLevelWidgets();
            return std::any_of(all.cbegin(), all.cend(), [](QWidget* w) {
                return w->objectName() == "frmAbout" && w->isVisible();
            });
        };
        // Waits with the event loop running, so closing may take effect a little later. Only
        // visible boxes are looked for, so a hidden one that still exists does not count as open.
        QTRY_VERIFY(!aboutOpen());
        // Once closed, it opens again.
        main.findChild<QAction*>("mnuAbout")->trigger();
        // A QPointer turns null if the box is deleted, so the check below cannot pass on a
        // dangling pointer.
        QPointer<QWidget> again;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmAbout" && w->isVisible())
                again = w;
        QVERIFY(again);
        again->close();
    }

    // The first size keeps to the screen's available area.
    void firstSizeFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("fits");
        // The rectangles are screens less a strip at the bottom, here 1024 - 40 = 984 high. The
        // 1366 x 738 case fails although it is wider than the 1280 that passes, so the height
        // decides there.
        QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024 - 40) << true;
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768 - 40) << false;
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768 - 30) << false;
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080 - 48) << true;
    }
    void firstSizeFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(bool, fits);
        mdimain main;
        // The added 16 and 48 stand for the window's frame, which size() leaves out. The rule is
        // tested on rectangles passed in, as the test screen can show only one outcome.
        QCOMPARE(mdimain::fitsIn(main.size() + QSize(16, 48), available), fits);
        // The test screen (800 x 600) is too small: the window opens maximised.
        main.showFirst();
        QVERIFY(main.isMaximized());
        QVERIFY(main.screen()->availableGeometry().contains(main.geometry()));
    }

    void f1ShowsTheHelpPages()
    {
        TestHerd herd;
        // The herd's folder has databases/ in it, so it is a portable program folder: the
        // help pages are read from beside the program.
        const QString pages = herd.dataFolder() + "/help";
        QVERIFY(QDir().mkpath(pages));
        const QDir shipped(RANCHLY_SOURCE_DIR "/help");
        // All pages are copied, since the herd's own folder becomes the program folder and has no
        // help of its own.
        for (const QString& page : shipped.entryList({"*.html"}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(page), pages + "/" + page));
        AppContext::instance().setProgramFolder(herd.dataFolder());
        mdimain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::keyClick(&main, Qt::Key_F1);
        HelpWindow* help = nullptr;
        // The window is looked up again until it appears. The assignment inside the check keeps
        // the pointer for the lines below, and the cast gives null if a window of that name is of
        // another class.
        QTRY_VERIFY((help = qobject_cast<HelpWindow*>([] {
                         for (QWidget* w : QApplication::topLevelWidgets())
                             if (w->objectName() == "HelpWindow" && w->isVisible())
                                 return w;
                         return static_cast<QWidget*>(nullptr);
                     }())));
        QVERIFY(!help->isModal());
        QCOMPARE(help->browser()->documentTitle(), QStringLiteral("Ranchly Help"));
        QVERIFY(MessageService::takeShown().isEmpty());
        help->close();

        // Without the pages the user is told, and nothing opens.
        QVERIFY(QDir(pages).removeRecursively());
        // The pages were deleted just before, so the call has to report failure by its return
        // value and also tell the user once, naming the folder it looked in.
        QVERIFY(!HelpWindow::showContents(&main));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("The help pages cannot be found in %1.")
                                    .arg(QDir::toNativeSeparators(herd.dataFolder() + "/help")));
        QCOMPARE(shown[0].title, QStringLiteral("Ranchly - Help"));
    }

    void startProcedureShowsHomeAfterSplash()
    {
        TestHerd herd;
        const QString folder = herd.dataFolder();
        // TestHerd leaves the database open. It is closed here so that the start has to open the
        // file itself.
        Database::close();
        mdimain* main = startProgram(0);
        QVERIFY(main);
        QVERIFY(main->isVisible());
        // This pointer becomes null when the home screen is deleted, which is what the wait after
        // mnuExit looks for.
        QPointer<frmRanchly> home = main->findChild<frmRanchly*>();
        QVERIFY(home);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
        QVERIFY(main->mdiArea()->subWindowList().first()->isMaximized());
        // The splash may still exist as an object, but it must no longer be visible once the start
        // has returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!(w->objectName() == "frmSplash" && w->isVisible()));
        QVERIFY(!QApplication::overrideCursor());
        main->findChild<QAction*>("mnuExit")->trigger();
        QTRY_VERIFY(!home);
        // Exit takes down the home screen but leaves the database open.
        QVERIFY(Database::isOpen());
        Q_UNUSED(folder);
    }

    // Another program's lock may be waited out; a second copy of Ranchly is told and stops.
    void startProcedureTellsLockedAndOpenElsewhere()
    {
        TestHerd herd;
        const QString path = QDir::toNativeSeparators(herd.databasePath());
        Database::close();
        {
            // Plays the other copy by holding the lock file beside the herd, under the name the
            // start looks for. The lock belongs to this very process, so the message must give the
            // test's own process id and host name.
            QLockFile other(herd.databasePath() + ".lock");
            QVERIFY(other.tryLock(0));
            QVERIFY(!startProgram(0));
            const auto shown = MessageService::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].title, QStringLiteral("Ranchly - Database"));
            QCOMPARE(shown[0].text,
                     QStringLiteral("The herd %1 is open in another copy of Ranchly (process %2 on "
                                    "%3).\n\nUse that copy, or close it and start Ranchly again.")
                         .arg(path)
                         .arg(QCoreApplication::applicationPid())
                         .arg(QSysInfo::machineHostName()));
        }

        Database::setBusyTimeout(50);
        {
            // The connection has a name of its own, as adding one without a name would replace the
            // default connection.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(herd.databasePath());
            QVERIFY(other.open());
            QSqlQuery q(other);
            // An exclusive transaction keeps other connections from reading as well as writing.
            // The insert makes it a real write in progress, and the ROLLBACK below takes it away
            // again.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            QVERIFY(q.exec("INSERT INTO Pasture (PastureName) VALUES ('x')"));
            // Retry tries again; Quit stops.
            MessageService::queueAnswer(QMessageBox::Retry);
            // Two answers match two messages: the first attempt fails and gets Retry, the second
            // fails and gets Close, the button behind Quit, and the start returns null.
            MessageService::queueAnswer(QMessageBox::Close);
            QVERIFY(!startProgram(0));
            const auto shown = MessageService::takeShown();
            QCOMPARE(shown.size(), 2);
            for (const auto& m : shown) {
                QCOMPARE(m.text, QStringLiteral("The herd file %1 is in use by another program "
                                                "(database is locked).\n\nClose that program, "
                                                "then choose Retry; or choose Quit.")
                                     .arg(path));
                QCOMPARE(m.buttons, QMessageBox::Retry | QMessageBox::Close);
            }
            QVERIFY(q.exec("ROLLBACK"));
            other.close();
        }
        // Stands outside the block on purpose. Qt wants the connection and query objects gone
        // before the connection is removed, and warns that it is still in use otherwise.
        QSqlDatabase::removeDatabase("other");
        Database::setBusyTimeout(5000);
        QVERIFY(!Database::isOpen());
    }

    // `ranchly --check` waits for the look through the file that follows the
    // start: a sound herd exits 0, one with a damaged index 1.
    void checkWaitsForTheLookThroughTheFile()
    {
        TestHerd herd;
        const QString pages = herd.dataFolder() + "/help";
        QVERIFY(QDir().mkpath(pages));
        QVERIFY(QFile::copy(RANCHLY_SOURCE_DIR "/help/index.html", pages + "/index.html"));
        AppContext::instance().setProgramFolder(herd.dataFolder());
        const qint64 north = herd.addPasture("North");
        const qint64 angus = herd.addBreed("Angus");
        // Four hundred different tags, each animal with a text of 60 letters, give the table and
        // its index real content for the check to go through.
        for (int i = 0; i < 400; ++i)
            herd.addAnimal(QString::number(i), 1, angus, north, 0, QString(60, QLatin1Char('x')));
        Database::close();
        // The sound herd is checked first, so the 1 further down can only come from the damage
        // done in between.
        QCOMPARE(checkProgram(), 0);
        // Closed before the file is changed, so the next check reads the damaged pages from disk
        // and not from an open connection's memory.
        Database::close();
        damageTable(herd.databasePath(), "AnimalHeader_Tag");
        QCOMPARE(checkProgram(), 1);
        Database::close();
    }

    void startProcedureRefusesAForeignFile()
    {
        TestHerd herd;
        Database::close();
        QFile f(herd.databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a herd");
        f.close();
        QVERIFY(!startProgram(0));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Ranchly - Database"));
        QVERIFY(shown[0].text.startsWith(QStringLiteral("The file %1 is not a Ranchly database")
                                             .arg(QDir::toNativeSeparators(herd.databasePath()))));
        // The refusal must leave the file alone byte for byte, because it may be something else of
        // the user's.
        QCOMPARE(fileBytes(herd.databasePath()), QByteArray("not a herd"));
    }

    // A restore that left a herd which cannot be opened: the copy the
    // restore kept of the herd before is offered back; the unreadable file
    // (and its journal) is set aside, never deleted.
    void aHerdThatCannotBeOpenedOffersTheKeptCopy_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("put back") << true;
        QTest::newRow("left as it is") << false;
    }
    void aHerdThatCannotBeOpenedOffersTheKeptCopy()
    {
        QFETCH(bool, putBack);
        TestHerd herd;
        herd.addPasture(QStringLiteral("North"));
        // Closed before the copy is made, so the file on disk is complete and no connection holds
        // it while it is overwritten.
        Database::close();
        const QString path = herd.databasePath();
        const QString kept = path + ".before-restore-2026-01-02_03-04-05";
        QVERIFY(QFile::copy(path, kept));
        const QByteArray good = fileBytes(path);
        // Both the herd file and a journal beside it are filled with text that is no database. The
        // kept copy is left intact and is the only good herd in the folder.
        for (const QString& name : {path, path + "-journal"}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("restored, but no herd");
        }
        // Queued ahead of the start, as the question is asked while startProgram is running.
        MessageService::queueAnswer(putBack ? QMessageBox::Yes : QMessageBox::No);
        mdimain* main = startProgram(0);
        const auto shown = MessageService::takeShown();
        const QString question =
            QStringLiteral("The file %1 is not a Ranchly database: it is not a database file of "
                           "this program.\n\nNothing was written to it.\n\nThe herd that a "
                           "restore replaced is kept as %2. Put it back in place of %1? The file "
                           "that cannot be opened is set aside, not deleted.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept));
        // value(0) yields an empty entry if nothing was shown, so the comparison fails cleanly
        // where an index would be out of range.
        QCOMPARE(shown.value(0).text, question);
        QCOMPARE(shown.value(0).buttons, QMessageBox::Yes | QMessageBox::No);
        if (!putBack) {
            // After No the start gives up: one message, no window, and the unreadable file still
            // in its place with its bytes unchanged.
            QVERIFY(!main);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(fileBytes(path), QByteArray("restored, but no herd"));
            return;
        }
        QVERIFY(main);
        QCOMPARE(shown.size(), 2);
        const QStringList aside =
            QDir(herd.dataFolder() + "/databases").entryList({"Ranchly.mdb.not-opened-*"});
        QCOMPARE(aside.size(), 2); // the file and its journal
        // The entries are sorted by name, so the first is the file itself and the longer name is
        // its journal. The second message has to name the file.
        const QString asidePath = herd.dataFolder() + "/databases/" + aside[0];
        QCOMPARE(shown[1].text,
                 QStringLiteral("The herd kept as %1 is back in place. The file "
                                "that could not be opened was set aside as %2.")
                     .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(asidePath)));
        QCOMPARE(fileBytes(asidePath), QByteArray("restored, but no herd"));
        // SQLite looks for a journal by the name of the database file, so one left here would be
        // taken as belonging to the herd that was put back.
        QVERIFY(!QFileInfo::exists(path + "-journal"));
        QCOMPARE(herd.scalar("SELECT PastureName FROM Pasture").toString(),
                 QStringLiteral("North"));
        // Putting the herd back has to copy the kept file, not move it.
        QCOMPARE(fileBytes(kept), good); // the kept copy stays for another time
        // The window that startProgram returned is deleted by the test, before herd goes out of
        // scope.
        delete main;
    }
};

QTEST_MAIN(tst_mdimain)
#include "tst_mdimain.moc"
