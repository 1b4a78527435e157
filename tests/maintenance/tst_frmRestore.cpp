/*
 * Drives a restore from the File menu to the message at its end, with real database files in
 * temporary folders. Most of the weight is on refusals: many kinds of unfit file are made or
 * picked, and the herd file must stay the same byte for byte, with the home screen and the
 * database still open. The remaining tests cover cancelling the check, restoring a good backup
 * with the replaced database kept beside it, and bringing in a herd of the older program. Answers
 * are queued before Program::restore runs, in the order the questions come.
 */
#include "app/frmRanchly.h"
#include "app/mdimain.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/restorecandidate.h"
#include "maintenance/frmRestore.h"
#include "maintenance/progressrun.h"
#include "testsupport.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

namespace {

const QString Overwrite = QStringLiteral(
    "Are you sure you want to overwrite the existing database?  This CAN NOT be Undone!!");
// Stands alone when no file was chosen; for a locked herd the reason is added after it.
const QString ErrorText =
    QStringLiteral("Error in Restoring File - Be sure that you have selected the file to restore.");
// Ends the refusals that name a reason, so the expected texts below are put together as reason
// plus this.
const QString Unchanged = QStringLiteral("\n\nYour herd database was not changed.");

QString fixture(const QString& name)
{
    // RANCHLY_FIXTURE_DIR has to be defined by the build as a string literal: it is joined to
    // "/legacy/" at compile time.
    return QStringLiteral(RANCHLY_FIXTURE_DIR "/legacy/") + name;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failure returns from this helper only; the test is marked failed but carries on with
    // whatever file there is.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs SQL on a file other than the program's database.
void execOn(const QString& path, const QStringList& statements)
{
    {
        // A named connection leaves the program's default one alone. The inner block is needed:
        // removeDatabase may run only when `db` and the query are gone, otherwise Qt warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("other");
}

// Reads the tags in the order the animals were added. A file that cannot be opened or read gives
// an empty list, so the caller's comparison is what catches it.
QStringList tagsIn(const QString& path)
{
    QStringList tags;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "tags");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Tag FROM AnimalHeader ORDER BY AnimalId"));
        while (q.next())
            tags << q.value(0).toString();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("tags");
    return tags;
}

// The main window with the home screen in it, as the program shows them.
struct Program {
    mdimain main;
    int result = -1;
    // Whether the restore window was still up after the click on Restore: true after a refusal or
    // a cancel, false once the restore went through.
    bool stillOpen = false;
    Program()
    {
        main.showHome(new frmRanchly);
        main.show();
    }
    bool homeOpen() const { return !main.mdiArea()->subWindowList().isEmpty(); }
    // Chooses the file in the restore window and clicks Restore Backup.
    void restore(const QString& file)
    {
        // Stands in for exec(): it shows the dialog, works it and hands back its result, all
        // inside trigger() below. That is why capturing `file` by reference is sound here.
        WindowOpener::setRunner([&](QDialog* dlg) {
            dlg->show();
            // A null name means that Browse is not clicked at all. The test is isNull, not
            // isEmpty, so an empty name would still go through the file dialog as a cancelled
            // choice.
            if (!file.isNull()) {
                FileDialogService::queueFileName(file);
                click(dlg, "cmdBrowse");
            }
            click(dlg, "cmdRestore");
            // Has to be read before done(), which hides the window and would make every refusal
            // look like a success.
            stillOpen = dlg->isVisible();
            if (stillOpen)
                dlg->done(QDialog::Rejected);
            return dlg->result();
        });
        QAction* action = main.findChild<QAction*>(QStringLiteral("mnuRestore"));
        [&] { QVERIFY(action->isEnabled()); }();
        action->trigger();
    }
};

} // namespace

class tst_frmRestore : public QObject {
    Q_OBJECT
private slots:
    void theWindow()
    {
        TestHerd herd;
        frmRestore w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Restore Database from Backup"));
        QCOMPARE(w.findChild<QPushButton*>("cmdRestore")->text(),
                 QStringLiteral("&Restore Backup"));
        QCOMPARE(w.findChild<QLabel*>("lblRestoreFile")->text(), QString());
        FileDialogService::queueFileName(QStringLiteral("/media/usb/herd.mdb"));
        click(&w, "cmdBrowse");
        QCOMPARE(w.findChild<QLabel*>("lblRestoreFile")->text(),
                 native(QStringLiteral("/media/usb/herd.mdb")));
        const auto asked = FileDialogService::takeAsked();
        QCOMPARE(asked.size(), 1);
        // A dialog for opening a file, where the backup window asks for one to save; the filter is
        // the same.
        QVERIFY(!asked[0].save);
        QCOMPARE(asked[0].filter, QStringLiteral("RY 6.0 Database File (*.mdb)"));

        // Answered No: nothing happens.
        MessageService::queueAnswer(QMessageBox::No);
        // The file on the stick need not exist: the question comes before the file is looked at,
        // so No ends it with this single message and no complaint about the file.
        click(&w, "cmdRestore");
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, Overwrite);
        QCOMPARE(shown[0].title, QStringLiteral("Restore Database"));
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(w.isVisible());

        // Close reloads the home screen.
        QSignalSpy herdChanged(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
        click(&w, "cmdClose");
        QVERIFY(!w.isVisible());
        QCOMPARE(herdChanged.size(), 1);
    }

    void badFilesAreRefusedAndNothingChanges_data()
    {
        // `kind` picks the branch below that makes the file and the text it must be refused with.
        // A new row needs a branch of its own there, or `expected` stays empty.
        QTest::addColumn<QString>("kind");
        QTest::newRow("nothing chosen") << "none";
        QTest::newRow("a text file") << "text";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("a cut-short backup") << "short";
        QTest::newRow("a damaged backup") << "damaged";
        QTest::newRow("a newer version") << "newer";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a missing file") << "missing";
        QTest::newRow("an Access 97 file") << "jet3";
        QTest::newRow("a cut-short legacy herd") << "legacyshort";
        QTest::newRow("a backup with the journal of a change") << "journal";
        QTest::newRow("the names of a herd, other columns") << "columns";
        QTest::newRow("a backup with a trigger of its own") << "trigger";
        QTest::newRow("a backup with a table of its own") << "table";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("the herd locked by another program") << "locked";
    }
    void badFilesAreRefusedAndNothingChanges()
    {
        QFETCH(QString, kind);
        TestHerd herd;
        const qint64 pasture = herd.addPasture(QStringLiteral("North"));
        const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
        // One transaction for the 2000 rows saves a commit for each. Their 200-character texts
        // alone come to 400,000 bytes, which gives the cut, the damage and the journal case many
        // pages to work on.
        herd.db().transaction();
        for (int i = 0; i < 2000; ++i)
            herd.addAnimal(QString::number(i), 1, breed, pasture, 0, QString(200, 'x'));
        herd.db().commit();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("candidate.mdb"));
        QString expected;
        const QString f = native(file);
        // %1 is the file and %2 the reason. Unchanged is joined on before arg() fills them in, so
        // the branches need not add it.
        const QString notRanchly = QStringLiteral("The file %1 is not a Ranchly database: %2.\n\n"
                                                  "Nothing was written to it.") +
                                   Unchanged;
        QString chosen = file;
        if (kind == "none") {
            // Null, not just empty, so that Program::restore leaves Browse alone.
            chosen = QString();
            expected = ErrorText;
        } else if (kind == "text") {
            writeFile(file, "Tag,Type\n212,Cow\n");
            expected = notRanchly.arg(f, "it is not a database file of this program");
        } else if (kind == "foreign") {
            // A sound SQLite file, so opening it works; it has to be told apart by what marks and
            // fills it.
            execOn(file, {"CREATE TABLE Orders (id INTEGER)", "INSERT INTO Orders VALUES (1)"});
            expected = notRanchly.arg(f, "it is a database of another program");
        } else if (kind == "short" || kind == "damaged" || kind == "newer") {
            QVERIFY(DatabaseFiles::backup(herd.databasePath(), file).ok);
            if (kind == "short") {
                QFile cut(file);
                // Half the file keeps its header, which still gives the full number of pages, so
                // the loss can be told from the length.
                QVERIFY(cut.resize(cut.size() / 2));
                expected = notRanchly.arg(f, "the file is damaged (it is cut short)");
            } else if (kind == "damaged") {
                QFile spoil(file);
                QVERIFY(spoil.open(QIODevice::ReadWrite));
                // Starts 8 bytes into the last 4096 and writes 4000, ending 88 bytes before the
                // end. The length stays the same, so this cannot be caught as a cut-short file;
                // the content itself has to be checked.
                spoil.seek(spoil.size() - 4096 + 8);
                spoil.write(QByteArray(4000, '\xff'));
                spoil.close();
                expected = QStringLiteral("The file %1 is damaged: ").arg(f);
            } else {
                // The rest of the backup is a good herd, so the version number is the only ground
                // for refusing it.
                execOn(file, {"PRAGMA user_version=99"});
                expected = QStringLiteral(
                               "The file %1 was written by a newer version of Ranchly (database "
                               "version 99; this program reads up to version %2).\n\nNothing "
                               "was written to it.")
                               .arg(f)
                               .arg(Database::SchemaVersion) +
                           Unchanged;
            }
        } else if (kind == "journal") {
            // A herd copied with its journal in the middle of a change.
            const QString source = dir.filePath(QStringLiteral("source.mdb"));
            QVERIFY(DatabaseFiles::backup(herd.databasePath(), source).ok);
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "crash");
                c.setDatabaseName(source);
                QVERIFY(c.open());
                QSqlQuery q(c);
                // Journal mode DELETE puts the old pages in a "-journal" file beside the database.
                // With a cache of two pages, the update of 2000 rows spills changed pages into the
                // database before any commit, so both files are in mid-change.
                for (const char* sql :
                     {"PRAGMA journal_mode=DELETE", "PRAGMA cache_size=2", "BEGIN",
                      "UPDATE AnimalHeader SET Description = 'changed ' || AnimalId"})
                    QVERIFY2(q.exec(QLatin1String(sql)), sql);
                // Both copies are taken while the transaction is open, which gives the pair a
                // crash would leave. The rollback afterwards tidies up the source only.
                QVERIFY(QFile::copy(source, file));
                QVERIFY(QFile::copy(source + "-journal", file + "-journal"));
                QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
                q.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase("crash");
            expected = QStringLiteral("The file %1 cannot be used as it is: a change to it was "
                                      "cut off, and its journal %2 is still beside it.\n\n"
                                      "Nothing was written to it.")
                           .arg(f, native(file + "-journal")) +
                       Unchanged;
        } else if (kind == "folder") {
            // The folder takes the name of the candidate file, so the name alone gives nothing
            // away.
            QVERIFY(QDir(dir.path()).mkdir("candidate.mdb"));
            expected = QStringLiteral("%1 is a folder, not a backup file.").arg(f) + Unchanged;
        } else if (kind == "missing") {
            // No file is made: `chosen` points at a name that does not exist in the temporary
            // folder.
            expected = QStringLiteral("The file %1 does not exist.").arg(f) + Unchanged;
        } else if (kind == "jet3") {
            chosen = fixture("jet3-sample.mdb");
            expected =
                QStringLiteral("The file %1 cannot be brought in: it is an Access 97 (Jet 3) "
                               "database; the herd databases of the older program are "
                               "Access 2000 (Jet 4) files.")
                    .arg(native(chosen)) +
                Unchanged;
        } else if (kind == "legacyshort") {
            // Refused before the user is asked to bring it in.
            chosen = fixture("legacy-truncated.mdb");
            expected = QStringLiteral("The file %1 cannot be brought in: the file is damaged "
                                      "or cut short (its table AnimalHeader says it holds 40 "
                                      "rows, but 0 can be read).")
                           .arg(native(chosen)) +
                       Unchanged;
        } else if (kind == "columns") {
            // The marks, the version and the names of tables and views are all as they should be,
            // so only a look at the columns can refuse this file.
            QStringList make = {
                QStringLiteral("PRAGMA application_id=%1").arg(Database::ApplicationId),
                QStringLiteral("PRAGMA user_version=%1").arg(Database::SchemaVersion)};
            for (const QString& t : Schema::requiredTables())
                make << QStringLiteral("CREATE TABLE %1 (x, y)").arg(t);
            for (const QString& v : Schema::requiredViews())
                make << QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS x").arg(v);
            execOn(file, make);
            // Three tables are named and the rest become "and more", which keeps the message short
            // when nearly everything is wrong.
            expected = QStringLiteral("The file %1 does not hold a herd as Ranchly keeps one: its "
                                      "table AnimalHeader is not made as this version makes it; "
                                      "its table AnimalIDLookup is not made as this version makes "
                                      "it; its table AnimalLookup is not made as this version "
                                      "makes it; and more.")
                           .arg(f) +
                       Unchanged;
        } else if (kind == "trigger" || kind == "table") {
            QVERIFY(DatabaseFiles::backup(herd.databasePath(), file).ok);
            // Added to an otherwise good backup. A trigger kept in a restored herd would run with
            // the program's own updates: this one would empty EventTable at the first change to an
            // animal.
            execOn(file, {kind == "trigger" ? "CREATE TRIGGER wipe AFTER UPDATE ON AnimalHeader "
                                              "BEGIN DELETE FROM EventTable; END"
                                            : "CREATE TABLE Notes (Note TEXT)"});
            expected = QStringLiteral("The file %1 does not hold a herd as Ranchly keeps one: it "
                                      "holds the %2, which is no part of a herd.")
                           .arg(f, kind == "trigger" ? "trigger wipe" : "table Notes") +
                       Unchanged;
        } else if (kind == "pipe") {
            // Opening a pipe to read normally waits until something writes to it, so it has to be
            // recognized by its kind before it is opened, or the test would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            expected = QStringLiteral("%1 is not a file but a pipe or a device, not a backup file.")
                           .arg(f) +
                       Unchanged;
        } else if (kind == "locked") {
            // The candidate is a good backup this time; what stands in the way is the current
            // herd, so the message names that file and not the chosen one.
            QVERIFY(DatabaseFiles::backup(herd.databasePath(), file).ok);
            expected = ErrorText +
                       QStringLiteral("\n\nThe herd %1 is in use by another program (database is "
                                      "locked). Close that program, then try again.")
                           .arg(native(herd.databasePath())) +
                       Unchanged;
        }

        // Everything in the log goes into the file first: a later checkpoint
        // moves no byte of it.
        QSqlQuery(herd.db()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        Program program;
        // Set up after the herd was filled and the main window built, so whatever it counts comes
        // from the restore.
        QSignalSpy herdChanged(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
        // One Yes, for the question about overwriting. The legacy files must be refused before a
        // second question, as the count of two messages below confirms.
        MessageService::queueAnswer(QMessageBox::Yes);
        std::unique_ptr<OtherProgramLock> other;
        if (kind == "locked") {
            // Shortened so that the locked case gives up soon. The setting outlives this row, so
            // 5000 is put back below for the others.
            Database::setBusyTimeout(100);
            other = std::make_unique<OtherProgramLock>(herd.databasePath());
        }
        // Taken once the other program holds the herd: taking the herd off its
        // log for that program, and back, is the test's own doing.
        const QByteArray before = fileBytes(herd.databasePath());
        // The names are compared as well as the bytes: a leftover working copy or a
        // "before-restore" file would also count as a change.
        const QStringList filesBefore =
            QDir(herd.dataFolder() + "/databases").entryList(QDir::Files);
        program.restore(chosen);
        const QByteArray after = fileBytes(herd.databasePath());
        const QStringList filesAfter =
            QDir(herd.dataFolder() + "/databases").entryList(QDir::Files);
        // Let go only after the second reading, so that both readings are taken under the same
        // lock and differ only by what the restore did.
        other.reset();
        Database::setBusyTimeout(5000);

        const auto shown = MessageService::takeShown();
        // The question and one error, nothing else.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, Overwrite);
        // The middle of this message is the detail of the damage found, which is not pinned here;
        // the start and the end are.
        if (kind == "damaged") {
            QVERIFY2(shown.last().text.startsWith(expected), qPrintable(shown.last().text));
            QVERIFY(shown.last().text.endsWith(Unchanged));
        } else {
            QCOMPARE(shown.last().text, expected);
        }
        QCOMPARE(shown.last().title, QStringLiteral("Restore Error"));
        QVERIFY(program.stillOpen);
        QVERIFY(program.homeOpen());
        QVERIFY(Database::isOpen());
        QCOMPARE(after, before);
        QCOMPARE(filesAfter, filesBefore);
        // No signal, because nothing in the herd changed and no screen needs to reload.
        QCOMPARE(herdChanged.size(), 0);
    }

    void theCheckShowsProgressWithCancel()
    {
        // The long step's dialog offers Cancel, and Cancel stops the job.
        QWidget parent;
        parent.show();
        QString cancelText;
        QTimer poll;
        // ProgressRun::run below does not return before the job ends, so the dialog can be reached
        // only from a timer that fires meanwhile. It looks every 10 ms until the dialog is
        // visible, then stops itself so that Cancel is clicked once.
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = parent.findChild<QProgressDialog*>(QStringLiteral("dlgProgress"));
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            auto* cancel = dialog->findChild<QPushButton*>();
            cancelText = cancel->text();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        poll.start(10);
        bool stopped = false;
        ProgressRun::run(&parent, QStringLiteral("Checking ..."), true,
                         [&](const DatabaseFiles::Progress& progress) {
                             // progress() returns false once the user has cancelled, and that is
                             // the loop's only way out: without the click the test would never
                             // end.
                             for (qint64 n = 1; progress(n, 0); ++n)
                                 QThread::msleep(5);
                             stopped = true;
                         });
        QVERIFY(stopped);
        QCOMPARE(cancelText, QStringLiteral("&Cancel"));

        // A restore whose check is cancelled changes nothing and says nothing more.
        TestHerd herd;
        herd.addAnimal(QStringLiteral("A1"), 1, herd.addBreed(QStringLiteral("Angus")),
                       herd.addPasture(QStringLiteral("North")));
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("monday.mdb"));
        QVERIFY(DatabaseFiles::backup(herd.databasePath(), backup).ok);
        const QByteArray before = fileBytes(herd.databasePath());
        const QStringList filesBefore =
            QDir(herd.dataFolder() + "/databases").entryList(QDir::Files);
        Program program;
        MessageService::queueAnswer(QMessageBox::Yes);
        // Makes the coming check behave as cancelled, so this part needs no timer and does not
        // depend on how long the check of a small file takes.
        ProgressRun::cancelNextRun();
        program.restore(backup);
        const auto shown = MessageService::takeShown();
        // Only the question about overwriting: a cancel is the user's own choice and brings no
        // "Restore Error".
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, Overwrite);
        QVERIFY(program.stillOpen);
        QVERIFY(program.homeOpen());
        QVERIFY(Database::isOpen());
        // Compared with the bytes read before Program was built, so neither opening the window nor
        // the cancelled check may touch the file.
        QCOMPARE(fileBytes(herd.databasePath()), before);
        QCOMPARE(QDir(herd.dataFolder() + "/databases").entryList(QDir::Files), filesBefore);
    }

    void aGoodBackupIsRestoredAndTheOldDatabaseKept()
    {
        TestHerd herd;
        const qint64 pasture = herd.addPasture(QStringLiteral("North"));
        const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
        herd.addAnimal(QStringLiteral("A1"), 1, breed, pasture);
        herd.addAnimal(QStringLiteral("A2"), 1, breed, pasture);
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("monday.mdb"));
        QVERIFY(DatabaseFiles::backup(herd.databasePath(), backup).ok);
        // Added after the backup, so B1 tells the two databases apart: it must be missing from the
        // restored one and present in the kept one.
        herd.addAnimal(QStringLiteral("B1"), 1, breed, pasture);
        const QString database = herd.databasePath();

        Program program;
        MessageService::queueAnswer(QMessageBox::Yes);
        // The blank in front of the name must be dropped, or the file would not be found.
        program.restore(QStringLiteral(" ") + backup);
        QVERIFY(!program.stillOpen);
        // No dialog may be left under the main window, neither the restore window nor one that
        // showed progress.
        QCOMPARE(program.main.findChild<QDialog*>(), nullptr);
        QTRY_VERIFY(!program.homeOpen());
        // Unlike after a refusal, the database stays closed, which is why the message asks for a
        // re-start.
        QVERIFY(!Database::isOpen());

        // entryList sorts by name, so "Ranchly.mdb" comes before the longer name that starts the
        // same way. Exactly two files also means that no working copy was left behind.
        const QStringList files = QDir(herd.dataFolder() + "/databases").entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0], QStringLiteral("Ranchly.mdb"));
        QVERIFY(files[1].startsWith(QStringLiteral("Ranchly.mdb.before-restore-")));
        const QString kept = herd.dataFolder() + "/databases/" + files[1];
        // An empty text means that no problem was found in the kept database.
        QCOMPARE(RestoreCandidate::integrityProblem(kept), QString());
        QCOMPARE(tagsIn(database), (QStringList{"A1", "A2"}));
        // Holds B1 as well, so what was added after the backup is not lost by restoring.
        QCOMPARE(tagsIn(kept), (QStringList{"A1", "A2", "B1"}));

        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text, QStringLiteral("Backup has been restored.  You must re-start "
                                               "Ranchly\n\nThe database it replaced was kept as "
                                               "%1.")
                                    .arg(native(kept)));
        QCOMPARE(shown[1].title, QStringLiteral("Restored Backup.  ."));
        // Opens the restored file as a re-start would, to show that the program accepts it and not
        // just that its tags can be read.
        QVERIFY(Database::openFile(database).ok);
    }

    void aLegacyHerdIsBroughtIn()
    {
        TestHerd herd;
        const QString database = herd.databasePath();
        Program program;
        // Two answers: the first for overwriting the database, the second for bringing in a herd
        // of the older program.
        MessageService::queueAnswer(QMessageBox::Yes);
        MessageService::queueAnswer(QMessageBox::Yes);
        program.restore(fixture("legacy-small.mdb"));
        QVERIFY(!program.stillOpen);
        QTRY_VERIFY(!program.homeOpen());

        const auto shown = MessageService::takeShown();
        // The two questions and the closing report; a backup of the present format gets by with
        // one question.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].text,
                 QStringLiteral("The file %1 is a herd database of the older Ranchly for Windows. "
                                "Bring its herd in, in place of the current herd?")
                     .arg(native(fixture("legacy-small.mdb"))));
        QCOMPARE(shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
        const QStringList files = QDir(herd.dataFolder() + "/databases").entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        // The report counts the rows brought in table by table, with "row" for one and "rows" for
        // more. The name of the kept database is taken from the folder because it is not known
        // beforehand.
        QCOMPARE(shown[2].text,
                 QStringLiteral(
                     "Backup has been restored.  You must re-start Ranchly\n\nBrought in from "
                     "%1:\nAnimalHeader: 40 rows\nType: 11 rows\nBreed: 5 rows\nPasture: 4 rows\n"
                     "EventTypeTable: 6 rows\nEventTable: 120 rows\nFarm_Information: 1 row\n"
                     "PastureLookup: 1 row\nBreedLookup: 1 row\nEventLookup: 1 row\n"
                     "AnimalLookup: 1 row\nAnimalIDLookup: 1 row\nDateRangeReports: 1 row\n\n"
                     "The database it replaced was kept as %2.")
                     .arg(native(fixture("legacy-small.mdb")),
                          native(herd.dataFolder() + "/databases/" + files[1])));
        // The test adds no animals of its own, so all 40 come from the legacy file and agree with
        // the AnimalHeader line of the report.
        QCOMPARE(tagsIn(database).size(), 40);
        QVERIFY(Database::openFile(database).ok);
    }
};

QTEST_MAIN(tst_frmRestore)
#include "tst_frmRestore.moc"
