/*
 * Drives the backup window as a user would: by clicks, queued file names and queued answers, then
 * by reading labels, messages and files on disk. Program puts a real main window around the dialog
 * where a test needs the home screen; the simpler tests build the dialog alone. File names and
 * answers have to be queued before the click that asks for them, because the services hand them
 * out during that click. What was asked or shown is taken afterwards and compared word for word.
 */
#include "app/frmRanchly.h"
#include "app/mdimain.h"
#include "db/database.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/frmBackup.h"
#include "testsupport.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

QString labelText(QWidget* w, const char* name)
{
    return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The main window with the home screen in it, as the program shows them.
struct Program {
    mdimain main;
    Program()
    {
        main.showHome(new frmRanchly);
        main.show();
    }
    bool homeOpen() const { return !main.mdiArea()->subWindowList().isEmpty(); }
    // Opens the backup window from the File menu; `drive` works it.
    int openBackup(const std::function<void(QDialog*)>& drive)
    {
        // The lambda holds `drive` by reference, so it is good only until openBackup returns;
        // trigger() below has run the whole dialog by then. It uses show() in place of exec(), so
        // no nested event loop stands between the clicks and the checks in `drive`.
        WindowOpener::setRunner([&](QDialog* dlg) {
            dlg->show();
            drive(dlg);
            return dlg->result();
        });
        QAction* action = main.findChild<QAction*>(QStringLiteral("mnuBackup"));
        // QVERIFY leaves its function with a bare return, which an int function cannot compile;
        // the lambda gives it a void one. A failure is still recorded, but openBackup goes on.
        [&] { QVERIFY(action->isEnabled()); }();
        action->trigger();
        return 0;
    }
};

const QString SaveError = QStringLiteral("Saving Error");

} // namespace

class tst_frmBackup : public QObject {
    Q_OBJECT
private slots:
    void showsTheSizeAndTheChosenFile()
    {
        TestHerd herd;
        frmBackup w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Backup Database"));
        // The expected text is made from the file on disk with sizeText itself, so this checks
        // which file is measured, not how a size is worded.
        QCOMPARE(labelText(&w, "lblDBSize"),
                 DatabaseFiles::sizeText(QFileInfo(herd.databasePath()).size()));
        QCOMPARE(labelText(&w, "lblBackupFile"), QString());
        QCOMPARE(w.findChild<QPushButton*>("cmdBrowse")->text(), QStringLiteral("Browse  ..."));

        FileDialogService::queueFileName(QStringLiteral("/backups/herd 1.mdb"));
        click(&w, "cmdBrowse");
        QCOMPARE(labelText(&w, "lblBackupFile"),
                 QDir::toNativeSeparators(QStringLiteral("/backups/herd 1.mdb")));
        const auto asked = FileDialogService::takeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].save);
        QCOMPARE(asked[0].folder, QString());
        QCOMPARE(asked[0].filter, QStringLiteral("RY 6.0 Database File (*.mdb)"));

        // Cancel in the dialog changes nothing.
        FileDialogService::queueFileName(QString());
        click(&w, "cmdBrowse");
        QCOMPARE(labelText(&w, "lblBackupFile"),
                 QDir::toNativeSeparators(QStringLiteral("/backups/herd 1.mdb")));
    }

    void saveFailuresKeepEverythingOpen_data()
    {
        QTest::addColumn<QString>("target"); // %1 a temporary folder
        QTest::addColumn<QString>("reason");
        // An empty target means that Browse is never clicked, so Save meets a window where no file
        // was chosen.
        QTest::newRow("nothing chosen") << ""
                                        << "No file was chosen for the backup.";
        QTest::newRow("no such folder") << "%1/gone/herd.mdb"
                                        << "The folder %1/gone does not exist.";
    }
    void saveFailuresKeepEverythingOpen()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TestHerd herd;
        QTemporaryDir out;
        const QString folder = QDir::toNativeSeparators(out.path());
        Program program;
        program.openBackup([&](QDialog* w) {
            if (!target.isEmpty()) {
                FileDialogService::queueFileName(target.arg(out.path()));
                click(w, "cmdBrowse");
            }
            click(w, "cmdSave");
            QVERIFY(w->isVisible());
            // The refused save left the dialog open, so the test closes it itself before the
            // runner reads its result.
            w->done(QDialog::Rejected);
        });
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        // replace() suits both rows: the first reason has no %1, and arg() would warn about that.
        // The folder goes in with native separators, as the message shows it.
        QCOMPARE(shown[0].text,
                 QStringLiteral("Error in saving File\n\n") + reason.replace("%1", folder));
        QCOMPARE(shown[0].title, SaveError);
        QVERIFY(program.homeOpen());
        QVERIFY(Database::isOpen());
        // Folders are listed too, so neither a half-written backup nor a newly made "gone" folder
        // would slip through.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void saveCopiesTheHerdAndClosesTheHomeScreen()
    {
        TestHerd herd;
        const qint64 pasture = herd.addPasture(QStringLiteral("North"));
        herd.addAnimal(QStringLiteral("A1"), 1, herd.addBreed(QStringLiteral("Angus")), pasture);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("herd backup.mdb"));
        // A target that exists already is overwritten without a question.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last week's backup");
        old.close();

        Program program;
        // Starts at a value that is neither Accepted nor Rejected, so a menu action that opens no
        // dialog cannot pass as a finished backup.
        int result = -1;
        program.openBackup([&](QDialog* w) {
            // The blanks around the name must be dropped: the backup has to land on `target`
            // itself, and the last check finds that one name in the folder.
            FileDialogService::queueFileName(QStringLiteral("  ") + target + QStringLiteral(" "));
            click(w, "cmdBrowse");
            click(w, "cmdSave");
            result = w->result();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("Saved Backup -- You must re-start Ranchly to continue using."));
        QCOMPARE(shown[0].title, QStringLiteral("Saved Backup.  "));
        // The home screen may go only once events are handled, so this polls with the event loop
        // running instead of checking once.
        QTRY_VERIFY(!program.homeOpen());

        QVERIFY(Database::inspect(target).ok);
        // A connection name of its own keeps the default connection out of this. The query and
        // both handles must be let go before removeDatabase, or Qt warns that the connection is
        // still in use.
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "copy");
        copy.setDatabaseName(target);
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec("SELECT Tag FROM AnimalHeader") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("A1"));
        QVERIFY(!q.next());
        q = QSqlQuery();
        copy.close();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase("copy");
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"herd backup.mdb"});
    }

    void cancelAsksFirst()
    {
        TestHerd herd;
        frmBackup w;
        w.show();
        MessageService::queueAnswer(QMessageBox::No);
        click(&w, "cmdCancel");
        QVERIFY(w.isVisible());
        MessageService::queueAnswer(QMessageBox::Yes);
        // Escape has to take the same way as the Cancel button: the same question, and the window
        // closes only on Yes.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 2);
        for (const auto& s : shown) {
            QCOMPARE(s.text, QStringLiteral("You did not complete the backup. Are you sure you "
                                            "want to exit without backing up your database?"));
            QCOMPARE(s.title, QStringLiteral("Backup Database"));
            QCOMPARE(s.buttons, QMessageBox::Yes | QMessageBox::No);
        }
    }
};

QTEST_MAIN(tst_frmBackup)
#include "tst_frmBackup.moc"
