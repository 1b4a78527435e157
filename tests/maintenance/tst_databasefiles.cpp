/*
 * Tests copying a live herd database to a backup, checking a candidate for restore, and swapping a
 * new file in for the old one. The backup cases fill a real SQLite herd and go through progress
 * callbacks, whose return value continues or cancels the work. The swap cases use short text files
 * instead, so the outcome is judged by names and bytes alone. Refusals are checked by their exact
 * message and by what is left on disk, so rewording a message or leaving a stray file fails a
 * test.
 */
#include "db/database.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/restorecandidate.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

// Enough animals with long descriptions for a backup of several steps.
void fillHerd(TestHerd& herd, int animals)
{
    const qint64 pasture = herd.addPasture(QStringLiteral("North"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    // One transaction around the loop spares SQLite a separate commit for each row.
    herd.db().transaction();
    for (int i = 0; i < animals; ++i)
        herd.addAnimal(QString::number(i), 1, breed, pasture, 0,
                       QString(1000, QChar('a' + i % 26)));
    herd.db().commit();
}

// Returns -1 when the file cannot be opened or has no readable AnimalHeader table, so a failure
// cannot pass for an empty herd, which gives 0.
qint64 animalsIn(const QString& path)
{
    qint64 n = -1;
    {
        // The named connection leaves the default one alone. The block ends the life of db and q
        // before removeDatabase(), which otherwise warns that the connection is still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader")) && q.next())
                n = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

// A failed QVERIFY here marks the test as failed but returns from this helper only; the caller
// runs on. The QFile destructor flushes and closes, so the bytes are on disk at return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class tst_databasefiles : public QObject {
    Q_OBJECT
private slots:
    void sizeLabel_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The unit is 1,044,000 bytes, neither 1,000,000 nor 1,048,576: 1566000 / 1044000 = 1.5.
        // At most two decimals appear, and trailing zeros are dropped.
        QTest::newRow("1,566,000") << qint64(1566000) << "1.5 mb";
        QTest::newRow("2,610,000") << qint64(2610000) << "2.5 mb";
        QTest::newRow("whole") << qint64(1044000) << "1 mb";
        QTest::newRow("two decimals") << qint64(1200000) << "1.15 mb"; // 1.1494...
        // 1049220 / 1044000 is exactly 1.005, which a double holds as slightly less. Plain
        // two-decimal formatting of that double would give 1.00, so this row pins rounding halves
        // up.
        QTest::newRow("rounds up") << qint64(1049220) << "1.01 mb";    // 1.005
        QTest::newRow("empty") << qint64(0) << "0 mb";
        QTest::newRow("sample herd") << qint64(243748864) << "233.48 mb";
    }
    void sizeLabel()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DatabaseFiles::sizeText(bytes), text);
    }

    void backupWhileAnotherConnectionWrites()
    {
        TestHerd herd;
        fillHerd(herd, 6000); // about 7 MB: several backup steps
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("copy.mdb"));
        int calls = 0;
        const DatabaseFiles::Outcome done =
            DatabaseFiles::backup(herd.databasePath(), target, [&](qint64 d, qint64 total) {
                // Halfway through the first pass the program's own connection writes.
                if (++calls == 1) {
                    // QVERIFY expands to a bare return, which does not compile in a callback
                    // returning bool, hence the inner void lambda. The check proves that pages are
                    // still to be copied when the write happens.
                    [&] { QVERIFY(d < total); }();
                    herd.addAnimal(QStringLiteral("late"), 1, 1, 1);
                }
                return true;
            });
        QVERIFY2(done.ok, qPrintable(done.error));
        QVERIFY(calls > 2);
        QVERIFY(Database::inspect(target).ok);
        QCOMPARE(RestoreCandidate::integrityProblem(target), QString());
        // 6000 animals plus the late one: a write made during the copy has to be in the backup.
        QCOMPARE(animalsIn(target), qint64(6001));
        // Listed after the copy has been opened and read, so a log or journal left by those reads
        // would show here too.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"copy.mdb"});
        // The herd's log shows in the copy's header no more: one plain file.
        QCOMPARE(fileBytes(target).mid(18, 2), QByteArray("\x01\x01", 2));
    }

    void theCheckOfACandidateReportsProgressAndStops()
    {
        TestHerd herd;
        fillHerd(herd, 3000);
        QTemporaryDir out;
        const QString candidate = out.filePath(QStringLiteral("candidate.mdb"));
        QVERIFY(DatabaseFiles::backup(herd.databasePath(), candidate).ok);
        const QByteArray before = fileBytes(candidate);

        // Through to the end: rising steps against one total, the last at the total.
        QList<qint64> done;
        QSet<qint64> totals;
        RestoreCandidate::Verdict v =
            RestoreCandidate::check(candidate, [&](qint64 d, qint64 total) {
                done << d;
                totals << total;
                return true;
            });
        QCOMPARE(v.kind, RestoreCandidate::Kind::Backup);
        QVERIFY(!v.cancelled);
        // Also guards the index done.size() - 2 below, as a failed QVERIFY leaves the test.
        QVERIFY(done.size() > 3);
        QCOMPARE(totals.size(), 1);
        QVERIFY(*totals.begin() > 0);
        QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
        // Only the final report may reach the total; the one before it must still be short of it.
        QVERIFY(done[done.size() - 2] < *totals.begin());
        QCOMPARE(done.last(), *totals.begin());

        // Stopped midway: no verdict, no reason, the file as it was.
        int calls = 0;
        // Calls 1 and 2 return true and call 3 returns false. The count staying at 3 shows that
        // the callback is not called again after it asks to stop.
        v = RestoreCandidate::check(candidate, [&](qint64, qint64) { return ++calls < 3; });
        QVERIFY(v.cancelled);
        // A cancelled check carries the same kind as a refused file, so callers must look at
        // cancelled to tell the two apart.
        QCOMPARE(v.kind, RestoreCandidate::Kind::Refused);
        QCOMPARE(v.reason, QString());
        QCOMPARE(calls, 3);
        QCOMPARE(fileBytes(candidate), before);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"candidate.mdb"});
    }

    void aFailedBackupLeavesNothingUnderTheChosenName_data()
    {
        // Rows are built before the test makes its temporary folder, so they hold relative names
        // and a %1 that the test fills in.
        QTest::addColumn<QString>("target"); // relative to a temporary folder
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("error"); // %1 the temporary folder
        QTest::newRow("no folder")
            << "missing/copy.mdb" << false << "The folder %1/missing does not exist.";
        QTest::newRow("a folder") << "sub" << false << "%1/sub is a folder.";
        QTest::newRow("nothing chosen") << "" << false << "No file was chosen for the backup.";
        QTest::newRow("cancelled over an old backup")
            << "old.mdb" << true << "The backup was cancelled.";
    }
    void aFailedBackupLeavesNothingUnderTheChosenName()
    {
        QFETCH(QString, target);
        QFETCH(bool, cancel);
        QFETCH(QString, error);
        TestHerd herd;
        fillHerd(herd, 6000);
        QTemporaryDir out;
        QDir(out.path()).mkdir(QStringLiteral("sub"));
        writeFile(out.filePath(QStringLiteral("old.mdb")), "an older backup");
        // An empty row must reach backup() as an empty path; filePath() would turn it into the
        // temporary folder itself.
        const QString path = target.isEmpty() ? QString() : out.filePath(target);
        const DatabaseFiles::Outcome done = DatabaseFiles::backup(
            herd.databasePath(), path, [&](qint64, qint64) { return !cancel; });
        QVERIFY(!done.ok);
        // ok is false for failures and cancels alike; cancelled is set only for the row whose
        // callback returns false.
        QCOMPARE(done.cancelled, cancel);
        QCOMPARE(done.error, error.replace("%1", QDir::toNativeSeparators(out.path())));
        // Just the two entries made above remain, so a partly written copy under another name
        // fails the test as well.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"old.mdb", "sub"}));
        QCOMPARE(fileBytes(out.filePath(QStringLiteral("old.mdb"))), QByteArray("an older backup"));
    }

    void backupOverTheDatabaseItselfIsRefused()
    {
        TestHerd herd;
        const QByteArray before = fileBytes(herd.databasePath());
        const DatabaseFiles::Outcome done =
            DatabaseFiles::backup(herd.databasePath(), herd.databasePath());
        QVERIFY(!done.ok);
        QCOMPARE(done.error,
                 QStringLiteral("The backup cannot be written over the herd database itself."));
        QCOMPARE(fileBytes(herd.databasePath()), before);
    }

    // The new file is moved, not copied: its own name is gone afterwards, and the old database
    // lives on under keptCopy.
    void putInPlaceKeepsTheOldDatabase()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Ranchly.mdb"));
        writeFile(db, "old herd");
        writeFile(db + ".new-1", "new herd");
        // A fixed time makes the kept name predictable; single digits are padded, so 5:06:07
        // becomes 05-06-07.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        const DatabaseFiles::Outcome done = DatabaseFiles::putInPlace(db + ".new-1", db, when);
        QVERIFY2(done.ok, qPrintable(done.error));
        QCOMPARE(done.keptCopy, db + ".before-restore-2026-03-04_05-06-07");
        QCOMPARE(fileBytes(db), QByteArray("new herd"));
        QCOMPARE(fileBytes(done.keptCopy), QByteArray("old herd"));
        QVERIFY(!QFile::exists(db + ".new-1"));

        // A second restore in the same second keeps both older files.
        writeFile(db + ".new-1", "newer herd");
        const DatabaseFiles::Outcome again = DatabaseFiles::putInPlace(db + ".new-1", db, when);
        // The first kept name is taken, so the second gets -2. It holds "new herd", the content
        // the first restore had put in place.
        QCOMPARE(again.keptCopy, db + ".before-restore-2026-03-04_05-06-07-2");
        QCOMPARE(fileBytes(again.keptCopy), QByteArray("new herd"));
        QCOMPARE(fileBytes(db), QByteArray("newer herd"));
    }

    void putInPlaceWaitsForAnUnfinishedChange()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Ranchly.mdb"));
        writeFile(db, "old herd");
        // SQLite rolls a leftover journal back into the database of that name, so a new file put
        // beside this one could be overwritten with old pages.
        writeFile(db + "-journal", "pages of a change in progress");
        writeFile(db + ".new-1", "new herd");
        const DatabaseFiles::Outcome done = DatabaseFiles::putInPlace(db + ".new-1", db);
        QVERIFY(!done.ok);
        QCOMPARE(done.error,
                 QStringLiteral("Another program is in the middle of a change to the herd "
                                "database %1 (its journal %2 is present). Let that program finish "
                                "or close it, then restore again.")
                     .arg(QDir::toNativeSeparators(db), QDir::toNativeSeparators(db + "-journal")));
        QCOMPARE(fileBytes(db), QByteArray("old herd"));
        // The refusal leaves the journal for its owner but removes the .new-1 file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"Ranchly.mdb", "Ranchly.mdb-journal"}));
    }

    // A restored herd never meets the old file's log: a log with changes
    // (another program has the herd open) refuses the replace; an empty log
    // and its index go with the file they belonged to.
    void putInPlaceNeverMixesTheNewFileWithALog()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Ranchly.mdb"));
        writeFile(db, "old herd");
        // These bytes are no valid log, so the refusal cannot depend on parsing it; having content
        // is enough.
        writeFile(db + "-wal", QByteArray(4096, 'w'));
        writeFile(db + "-shm", QByteArray(32768, 's'));
        writeFile(db + ".new-1", "new herd");
        const DatabaseFiles::Outcome refused = DatabaseFiles::putInPlace(db + ".new-1", db);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error,
                 QStringLiteral("Another program has the herd database %1 open (its log %2 holds "
                                "changes). Close that program, then restore again.")
                     .arg(QDir::toNativeSeparators(db), QDir::toNativeSeparators(db + "-wal")));
        QCOMPARE(fileBytes(db), QByteArray("old herd"));

        // Truncates the log to zero bytes, while the -shm file from the first half is still there.
        writeFile(db + "-wal", QByteArray());
        // Written afresh so that this half does not depend on what the refusal did with the file.
        writeFile(db + ".new-1", "new herd");
        const DatabaseFiles::Outcome done = DatabaseFiles::putInPlace(db + ".new-1", db);
        QVERIFY2(done.ok, qPrintable(done.error));
        QCOMPARE(fileBytes(db), QByteArray("new herd"));
        // No time was passed, so the kept name is taken from the result. Neither -wal nor -shm may
        // remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"Ranchly.mdb", QFileInfo(done.keptCopy).fileName()}));
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// source file rather than a header.
QTEST_MAIN(tst_databasefiles)
#include "tst_databasefiles.moc"
