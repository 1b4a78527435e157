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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTextBrowser>
#include <QtTest>

namespace {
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
                 (QStringList{"Backup Database", "Restore Database", "Export Data", "-", "&Exit"}));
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
        main.findChild<QAction*>("mnuAbout")->trigger();
        QWidget* about = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmAbout" && w->isVisible())
                about = w;
        QVERIFY(about);
        QVERIFY(!about->isModal());
        about->close();
    }

    void f1ShowsTheHelpPages()
    {
        TestHerd herd;
        // The herd's folder has databases/ in it, so it is a portable program folder: the
        // help pages are read from beside the program.
        const QString pages = herd.dataFolder() + "/help";
        QVERIFY(QDir().mkpath(pages));
        const QDir shipped(RANCHLY_SOURCE_DIR "/help");
        for (const QString& page : shipped.entryList({"*.html"}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(page), pages + "/" + page));
        AppContext::instance().setProgramFolder(herd.dataFolder());
        mdimain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::keyClick(&main, Qt::Key_F1);
        HelpWindow* help = nullptr;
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
        Database::close();
        mdimain* main = startProgram(0);
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QPointer<frmRanchly> home = main->findChild<frmRanchly*>();
        QVERIFY(home);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
        QVERIFY(main->mdiArea()->subWindowList().first()->isMaximized());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!(w->objectName() == "frmSplash" && w->isVisible()));
        QVERIFY(!QApplication::overrideCursor());
        main->findChild<QAction*>("mnuExit")->trigger();
        QTRY_VERIFY(!home);
        QVERIFY(Database::isOpen());
        Q_UNUSED(folder);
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
        QCOMPARE(fileBytes(herd.databasePath()), QByteArray("not a herd"));
    }
};

QTEST_MAIN(tst_mdimain)
#include "tst_mdimain.moc"
