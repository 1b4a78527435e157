#include "db/backgroundcheck.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/seat.h"
#include "db/statements.h"
#include "maintenance/core/restorecandidate.h"
#include "testsupport.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <unistd.h>

namespace {

// Runs the helper program on a herd folder and returns its two lines.
QStringList runHelper(const QString& folder, const QString& mode, bool asOtherUser = false)
{
    QProcess p;
    if (asOtherUser)
        p.setChildProcessModifier([] {
            // nobody: a user who may read the herd but not write it
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(9);
        });
    p.start(QStringLiteral(RANCHLY_HERD_HELPER), {folder, mode});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// Builds a herd of 3000 animals in folder, then a second program changes
// them all in one batch and is killed halfway.
void crashMidBatch(const QString& folder, const QString& mode)
{
    QVERIFY(Database::open(folder).ok);
    QVERIFY(execSql("INSERT INTO Pasture (PastureName) VALUES ('North')"));
    QVERIFY(execSql("INSERT INTO Breed (BreedName) VALUES ('Angus')"));
    QVERIFY(execSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "3000) INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, "
                    "Description) SELECT 'T' || i, 1, 1, 1, 'cow ' || i FROM n"));
    Database::close();
    QProcess child;
    child.start(QStringLiteral(RANCHLY_HERD_HELPER), {folder, mode});
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readAllStandardOutput(), QByteArray("midway\n"));
    child.kill();
    QVERIFY(child.waitForFinished());
}

// The herd of crashMidBatch as it was built: animals, those in their first
// place, those with their first description.
QString herdAsBuilt()
{
    QSqlQuery q(Database::connection());
    if (!q.exec("SELECT count(*), sum(PastureId = 1), sum(Description = 'cow ' || substr(Tag, "
                "2)) FROM AnimalHeader NOT INDEXED") ||
        !q.next())
        return q.lastError().text();
    return QStringLiteral("%1 %2 %3")
        .arg(q.value(0).toInt())
        .arg(q.value(1).toInt())
        .arg(q.value(2).toInt());
}

} // namespace

// The indexes the reports read their rows in order from (version 6).
const char* const ReportIndexes[] = {"EventTable_TypeDateCost", "EventTable_SubjectDate",
                                     "EventTypeTable_Name", "Pasture_Name",
                                     "AnimalHeader_PastureTag"};

class tst_database : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHasEverything()
    {
        FILE_HERD_ONLY();
        TestHerd herd;
        QVERIFY(QFile::exists(herd.databasePath()));
        QCOMPARE(herd.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
        for (const QString& t : Schema::requiredTables())
            QVERIFY2(
                herd.scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", {t})
                        .toInt() == 1,
                qPrintable(t));
        for (const QString& v : Schema::requiredViews())
            QVERIFY2(
                herd.scalar("SELECT count(*) FROM sqlite_master WHERE type='view' AND name=?", {v})
                        .toInt() == 1,
                qPrintable(v));
        // Every AnimalHeader field, Registered included, then the row version.
        QSqlQuery q(herd.db());
        QVERIFY(q.exec("PRAGMA table_info(AnimalHeader)"));
        QStringList columns;
        while (q.next())
            columns << q.value(1).toString();
        QCOMPARE(columns, Schema::animalHeaderColumns() + Schema::rowVersionColumns());
        // One row in each parameter table and in Farm_Information.
        for (const char* t : {"PastureLookup", "BreedLookup", "EventLookup", "AnimalLookup",
                              "AnimalIDLookup", "DateRangeReports", "Farm_Information"})
            QCOMPARE(herd.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt(), 1);
        // The type rows the program relies on.
        const QList<QPair<int, QString>> types = {
            {1, "Cow"},        {2, "Bull"},         {3, "Heifer"},
            {4, "Steer"},      {5, "Heifer Calf"},  {8, "Bull Calf"},
            {9, "Steer Calf"}, {10, "Leased Bull"}, {11, "AI Bull"}};
        for (const auto& [id, name] : types)
            QCOMPARE(herd.scalar("SELECT TypeDesc FROM Type WHERE TypeId = ?", {id}).toString(),
                     name);
        // A new animal is active.
        const qint64 p = herd.addPasture("North");
        const qint64 b = herd.addBreed("Angus");
        QSqlQuery ins(herd.db());
        QVERIFY(ins.exec(QStringLiteral("INSERT INTO AnimalHeader (Tag, TypeCode, Breed, "
                                        "PastureId) VALUES ('1', 1, %1, %2)")
                             .arg(b)
                             .arg(p)));
        QCOMPARE(herd.scalar("SELECT SoldCheckbox + DiedCheckBox FROM AnimalHeader").toInt(), 0);
    }

    // The saved queries answer for the value last written into their parameter table.
    void viewsFollowParameterWrites()
    {
        TestHerd herd;
        const qint64 north = herd.addPasture("North");
        const qint64 south = herd.addPasture("South");
        const qint64 angus = herd.addBreed("Angus");
        const qint64 hereford = herd.addBreed("Hereford");
        const qint64 vacc = herd.addEventType("Vaccinate");
        const qint64 cow = herd.addAnimal("10", 1, angus, north, 0);
        const qint64 soldCow = herd.addAnimal("11", 1, angus, north, 1);
        const qint64 deadHeifer = herd.addAnimal("12", 3, hereford, south, 2);
        const qint64 bull = herd.addAnimal("13", 2, hereford, south, 0);
        QVERIFY(execSql("INSERT INTO EventTable (EventSubject, EventType, EventDate) VALUES (?, ?, "
                        "'2024-01-01')",
                        {soldCow, vacc}));

        auto ids = [&](const QString& view, const QString& column) {
            QList<qint64> out;
            QSqlQuery q(herd.db());
            q.exec(QStringLiteral("SELECT %1 FROM %2").arg(column, view));
            while (q.next())
                out << q.value(0).toLongLong();
            std::sort(out.begin(), out.end());
            return out;
        };

        QString error;
        QVERIFY2(writeParameter("PastureLookup", "PastureLookup", south, &error),
                 qPrintable(error));
        QVERIFY(writeParameter("PastureLookup", "PastureLookup", north, &error));
        // In-use checks count sold and dead animals too.
        QCOMPARE(ids("QueryPasturelookup", "AnimalId"), (QList<qint64>{cow, soldCow}));
        // The work list leaves them out.
        QCOMPARE(ids("QueryAllCattleByPastureLookup", "animalid"), (QList<qint64>{cow}));
        QCOMPARE(herd.scalar("SELECT count(*) FROM PastureLookup").toInt(), 1);

        QVERIFY(writeParameter("BreedLookup", "Breednum", hereford, &error));
        QCOMPARE(ids("QueryBreedLookup", "AnimalId"), (QList<qint64>{deadHeifer, bull}));
        QVERIFY(writeParameter("EventLookup", "EventId", vacc, &error));
        QCOMPARE(herd.scalar("SELECT count(*) FROM QueryEventLookup").toInt(), 1);

        QVERIFY(writeParameter("AnimalLookup", "AnimalID", bull, &error));
        QCOMPARE(ids("QueryAniimalHeader", "AnimalId"), (QList<qint64>{bull}));
        // The view's row is writable and the write lands in AnimalHeader.
        QVERIFY(execSql("UPDATE QueryAniimalHeader SET PastureId = ?", {north}, &error));
        QCOMPARE(herd.scalar("SELECT PastureId FROM AnimalHeader WHERE AnimalId = ?", {bull})
                     .toLongLong(),
                 north);
        QCOMPARE(herd.scalar("SELECT PastureId FROM AnimalHeader WHERE AnimalId = ?", {deadHeifer})
                     .toLongLong(),
                 south);
        // ...with several columns at once, and only the written columns change.
        QVERIFY(execSql("UPDATE QueryAniimalHeader SET PastureId = ?, Color = ?", {south, "Red"},
                        &error));
        QCOMPARE(
            herd.scalar("SELECT PastureId || Color || Tag FROM AnimalHeader WHERE AnimalId = ?",
                        {bull})
                .toString(),
            QString::number(south) + "Red13");

        // Dams: cows and heifers of any status; sires: bulls.
        QCOMPARE(ids("QueryDam", "animalid"), (QList<qint64>{cow, soldCow, deadHeifer}));
        QCOMPARE(ids("QuerySire", "animalid"), (QList<qint64>{bull}));
        QCOMPARE(ids("queryallcattlebutdiedandsold", "AnimalId"), (QList<qint64>{cow, bull}));

        // A parameter table without its row cannot be written.
        QVERIFY(execSql("DELETE FROM BreedLookup"));
        QVERIFY(!writeParameter("BreedLookup", "Breednum", angus, &error));
        QCOMPARE(error, QStringLiteral("The parameter table BreedLookup has no row."));
    }

    void readRowsHandsOverNamedFieldsOrFails()
    {
        TestHerd herd;
        herd.addPasture("North", "one");
        herd.addPasture("south", "two");
        QList<QVariantList> rows;
        auto keep = [&rows](const QVariantList& row) { rows << row; };
        QString error;
        // Named fields in the order asked for, whatever the statement's order; values bound.
        QVERIFY(readRows("SELECT PastureId, PastureName, PastureDesc FROM Pasture WHERE "
                         "PastureName <> ? ORDER BY PastureName COLLATE NOCASE",
                         {"x"}, keep, &error, {"PastureDesc", "PastureName", "NoSuchField"}));
        QCOMPARE(rows,
                 (QList<QVariantList>{{"one", "North", QVariant()}, {"two", "south", QVariant()}}));
        // A failing read says why in the engine's words and hands nothing over.
        rows.clear();
        QVERIFY(!readRows("SELECT Tag FROM nowhere", {}, keep, &error));
        checkNoSuchTable(error, QStringLiteral("nowhere"));
        QVERIFY(rows.isEmpty());
    }

    // The check after start: a sound file passes; a damaged table is found,
    // and the background check reports it on its own connection.
    void quickCheckFindsDamage()
    {
        FILE_HERD_ONLY();
        TestHerd herd;
        const qint64 north = herd.addPasture("North");
        const qint64 angus = herd.addBreed("Angus");
        for (int i = 0; i < 400; ++i)
            herd.addAnimal(QString::number(i), 1, angus, north, 0, QString(60, QLatin1Char('x')));
        QString problems;
        {
            const ReadConnection reader = Database::openReader();
            QVERIFY2(Database::quickCheck(reader.db(), &problems), qPrintable(problems));
        }

        Database::close();
        damageTable(herd.databasePath(), "AnimalHeader");
        QVERIFY(Database::openFile(herd.databasePath()).ok);
        {
            const ReadConnection reader = Database::openReader();
            QVERIFY(!Database::quickCheck(reader.db(), &problems));
        }
        QVERIFY(!problems.isEmpty());

        BackgroundCheck check;
        QSignalSpy damaged(&check, &BackgroundCheck::damaged);
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        check.start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(damaged.at(0).at(0).toString(), herd.databasePath());
        QCOMPARE(damaged.at(0).at(1).toString(), problems);
    }

    void foreignOrDamagedFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("text file") << "text"
                                   << "it is not a database file of this program";
        QTest::newRow("other sqlite") << "foreign"
                                      << "it is a database of another program";
        QTest::newRow("truncated") << "truncated"
                                   << "the file is damaged (it is cut short)";
        QTest::newRow("newer") << "newer"
                               << "";
        QTest::newRow("legacy mdb") << "mdb"
                                    << "it is not a database file of this program";
    }
    void foreignOrDamagedFilesAreRefusedUntouched()
    {
        FILE_HERD_ONLY();
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("databases"));
        const QString path = Database::pathFor(dir.path());

        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Tag,Type\n1,Cow\n").repeated(20));
        } else if (kind == "mdb") {
            // The older program's file: its first page is enough to tell it by.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray page(QByteArray::fromRawData("\x00\x01\x00\x00Standard Jet DB\x00", 20));
            page.resize(4096, '\0');
            f.write(page);
        } else {
            // A real Ranchly file first, then spoil it.
            QVERIFY(Database::create(path).ok);
            if (kind == "foreign" || kind == "newer") {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "spoil");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(kind == "foreign" ? "PRAGMA application_id=0"
                                                 : "PRAGMA user_version=99"));
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase("spoil");
            } else {
                const QByteArray bytes = fileBytes(path);
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes.left(bytes.size() / 2));
            }
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = fileBytes(path);
        const QDateTime modified = QFileInfo(path).lastModified();

        const Database::Result r = Database::open(dir.path());
        QVERIFY(!r.ok);
        QVERIFY(!Database::isOpen());
        QVERIFY2(r.message.contains(QDir::toNativeSeparators(path)), qPrintable(r.message));
        if (kind == "newer")
            QCOMPARE(
                r.message,
                QStringLiteral("The file %1 was written by a newer version of Ranchly (database "
                               "version 99; this program reads up to version 6).\n\nNothing was "
                               "written to it.")
                    .arg(QDir::toNativeSeparators(path)));
        else
            QCOMPARE(r.message,
                     QStringLiteral(
                         "The file %1 is not a Ranchly database: %2.\n\nNothing was written to it.")
                         .arg(QDir::toNativeSeparators(path), why));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QVERIFY(!QFile::exists(path + "-journal"));
    }

    void unwritableFolderIsReported()
    {
        FILE_HERD_ONLY();
        QTemporaryDir dir;
        // A plain file where the databases folder should be.
        QFile blocker(dir.filePath("databases"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Database::Result r = Database::open(dir.path());
        QVERIFY(!r.ok);
        QCOMPARE(
            r.message,
            QStringLiteral("The folder %1 cannot be created, so the herd database has no place.")
                .arg(QDir::toNativeSeparators(dir.filePath("databases"))));
    }

    // A program killed in the middle of a batch leaves its log (or, in an
    // earlier version, a hot journal); the next start finds the herd as it was
    // before the batch, whole, and calls nothing damaged.
    void crashInTheMiddleOfABatchIsRolledBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("leftBeside");
        QTest::newRow("log") << "crash"
                             << "-wal";
        QTest::newRow("journal") << "crash-journal"
                                 << "-journal";
    }
    void crashInTheMiddleOfABatchIsRolledBack()
    {
        FILE_HERD_ONLY();
        QFETCH(QString, mode);
        QFETCH(QString, leftBeside);
        QTemporaryDir dir;
        const QString path = Database::pathFor(dir.path());
        crashMidBatch(dir.path(), mode);
        QVERIFY(QFileInfo(path + leftBeside).size() > 0);

        const Database::Result r = Database::open(dir.path());
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(r.message.isEmpty());
        QVERIFY(r.notice.isEmpty());
        QVERIFY(!QFile::exists(path + "-journal"));
        QCOMPARE(herdAsBuilt(), QStringLiteral("3000 3000 3000"));
        QString problems;
        {
            const ReadConnection reader = Database::openReader();
            QVERIFY2(Database::quickCheck(reader.db(), &problems), qPrintable(problems));
        }
        Database::close();
        // At rest the herd is one plain file.
        for (const char* side : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(path + side), side);
        QCOMPARE(fileBytes(path).mid(18, 2), QByteArray("\x01\x01", 2));
    }

    // A journal or log beside a file it cannot belong to (the herd moved away
    // and a fresh one made, or the herd replaced by another) is set aside and
    // told, never played into the file.
    void aJournalOrLogThatCannotBelongIsSetAside_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("log, herd moved") << "crash"
                                         << "-wal" << false;
        QTest::newRow("journal, herd moved") << "crash-journal"
                                             << "-journal" << false;
        QTest::newRow("log, herd replaced") << "crash"
                                            << "-wal" << true;
        QTest::newRow("journal, herd replaced") << "crash-journal"
                                                << "-journal" << true;
    }
    void aJournalOrLogThatCannotBelongIsSetAside()
    {
        FILE_HERD_ONLY();
        QFETCH(QString, mode);
        QFETCH(QString, side);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = Database::pathFor(dir.path());
        crashMidBatch(dir.path(), mode);
        const QByteArray left = fileBytes(path + side);
        QVERIFY(!left.isEmpty());
        QVERIFY(QFile::rename(path, dir.filePath("moved.mdb")));
        if (replaced) {
            // Another herd of 40 animals, made after the crash.
            QTemporaryDir other;
            QVERIFY(Database::open(other.path()).ok);
            QVERIFY(execSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 40) INSERT INTO AnimalHeader (Tag, TypeCode, Breed, "
                            "PastureId) SELECT 'N' || i, 1, 1, 1 FROM n"));
            Database::close();
            QVERIFY(QFile::copy(Database::pathFor(other.path()), path));
        }

        const Database::Result r = Database::open(dir.path());
        QVERIFY2(r.ok, qPrintable(r.message));
        QDir folder(QFileInfo(path).absolutePath());
        const QStringList kept =
            folder.entryList({QFileInfo(path).fileName() + side + ".set-aside-*"});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(folder.filePath(kept.first())), left);
        const QString why = replaced ? QStringLiteral("the herd file was made after it")
                                     : QStringLiteral("the herd file it was written for is not "
                                                      "there");
        QCOMPARE(r.notice,
                 QStringLiteral("The herd file %1 was opened as it was stored.\n\nBeside it was "
                                "%2 %3, which cannot belong to this file: %4. It was not played "
                                "into the herd and is kept as %5.")
                     .arg(QDir::toNativeSeparators(path),
                          side == "-wal" ? QStringLiteral("a log of changes,")
                                         : QStringLiteral("the journal of a change that was cut "
                                                          "off,"),
                          QDir::toNativeSeparators(path + side), why,
                          QDir::toNativeSeparators(folder.filePath(kept.first()))));

        // The file is whole: every index agrees with its table, and a full
        // scan finds only the herd's own animals.
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec("SELECT count(*), count(DISTINCT Tag) FROM AnimalHeader NOT INDEXED") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), replaced ? 40 : 0);
        QCOMPARE(q.value(1).toInt(), replaced ? 40 : 0);
        q.finish();
        Database::close();
        QVERIFY(!QFile::exists(path + side));
    }

    // The log is what lets a long read and a save run side by side: a save
    // while a reader holds its read open is stored at once.
    void aLongReadNeverBlocksASave()
    {
        FILE_HERD_ONLY(); // a server's readers never block a save
        TestHerd herd;
        QVERIFY(Database::usesWriteAheadLog());
        herd.addPasture("North");
        const ReadConnection listing = Database::openReader();
        QSqlQuery open(listing.db());
        QVERIFY(open.exec("BEGIN"));
        QVERIFY(open.exec("SELECT PastureName FROM Pasture") && open.next());
        Database::setBusyTimeout(100);
        QString error;
        QVERIFY2(execSql("INSERT INTO Pasture (PastureName) VALUES ('South')", {}, &error),
                 qPrintable(error));
        Database::setBusyTimeout(5000);
        // The reader goes on seeing the herd as its read began.
        QVERIFY(!open.next());
        open.finish();
        QVERIFY(open.exec("COMMIT"));
        QCOMPARE(herd.scalar("SELECT count(*) FROM Pasture").toInt(), 2);
    }

    // The log needs memory that every program on the file shares, which a
    // network share cannot give: such a herd keeps the rollback journal.
    void aNetworkShareKeepsTheRollbackJournal()
    {
        FILE_HERD_ONLY();
        for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "vfat", "zfs"})
            QVERIFY2(Database::isLocalFileSystem(local), local);
        for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p", "NFS4"})
            QVERIFY2(!Database::isLocalFileSystem(network), network);
    }

    // Another program holding the file locked is told as such, never as damage.
    void lockedFileIsInUseNotDamaged()
    {
        FILE_HERD_ONLY();
        TestHerd herd;
        const QString path = herd.databasePath();
        Database::close();
        Database::setBusyTimeout(100);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            QVERIFY(q.exec("INSERT INTO Pasture (PastureName) VALUES ('x')"));
            const Database::Result r = Database::open(herd.dataFolder());
            QVERIFY(!r.ok);
            QCOMPARE(r.problem, Database::Problem::Locked);
            QCOMPARE(r.message, QStringLiteral("The herd file %1 is in use by another program "
                                               "(database is locked).\n\nClose that program, "
                                               "then choose Retry; or choose Quit.")
                                    .arg(QDir::toNativeSeparators(path)));
            QVERIFY(q.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        const Database::Result again = Database::open(herd.dataFolder());
        Database::setBusyTimeout(5000);
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(herd.scalar("SELECT count(*) FROM Pasture").toInt(), 0);
    }

    // One herd, one running program; a lock left by a dead one is taken over
    // (the crash test above shows that).
    void secondCopyIsRefused()
    {
        FILE_HERD_ONLY();
        TestHerd herd;
        const QString path = herd.databasePath();
        const QStringList answer = runHelper(herd.dataFolder(), "open");
        QCOMPARE(answer.value(0), QStringLiteral("refused"));
        QCOMPARE(answer.value(1),
                 QStringLiteral("The herd %1 is open in another copy of Ranchly (process %2 on "
                                "%3).")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(QCoreApplication::applicationPid())
                     .arg(QSysInfo::machineHostName()));
        QCOMPARE(answer.value(3), QStringLiteral("Use that copy, or close it and start Ranchly "
                                                 "again."));
        // Closed here, the other copy may open it.
        Database::close();
        QCOMPARE(runHelper(herd.dataFolder(), "open").value(0), QStringLiteral("ok"));
        QVERIFY(Database::open(herd.dataFolder()).ok);
    }

    // A lock file that names no running program (a power cut while it was
    // written) is taken over; the herd is then locked against a second copy.
    void unreadableLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbled") << QByteArray("\x8f\x01zz\n\xff\xfe", 7);
        QTest::newRow("process 0") << QByteArray("0\n\n\n");
        QTest::newRow("no number") << QByteArray("ranchly\nranchly\nhost\n");
    }
    void unreadableLockIsTakenOver()
    {
        FILE_HERD_ONLY();
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(Database::open(dir.path()).ok);
        Database::close();
        QFile lock(Database::pathFor(dir.path()) + ".lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        const Database::Result r = Database::open(dir.path());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(runHelper(dir.path(), "open").value(0), QStringLiteral("refused"));
        Database::close();
    }

    // A file the user may not write opens with a warning that changes cannot be saved.
    void readOnlyFileIsTold()
    {
        FILE_HERD_ONLY();
        QTemporaryDir dir;
        QVERIFY(Database::open(dir.path()).ok);
        Database::close();
        const QString path = Database::pathFor(dir.path());
        const bool root = geteuid() == 0;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther);
        QFile::setPermissions(dir.filePath("databases"), QFile::ReadOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);
        const QByteArray before = fileBytes(path);
        const QStringList answer = runHelper(dir.path(), "open", root);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(dir.filePath("databases"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(answer.value(0), QStringLiteral("read-only"));
        QCOMPARE(answer.value(1), QStringLiteral("The herd file %1 cannot be written to: the file "
                                                 "is read-only.")
                                      .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(answer.value(3),
                 QStringLiteral("You can look at the herd, but changes cannot be saved. To "
                                "change it, make the file writable and start Ranchly again."));
        QCOMPARE(fileBytes(path), before);
    }

    // A version-1 file gains the age-of-dam table with its defaults (and the
    // withdrawal days) and keeps its data; a step that cannot run leaves the
    // file as it was and says why.
    void olderFileIsBroughtUp_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("clean") << false;
        QTest::newRow("name taken") << true;
    }
    void olderFileIsBroughtUp()
    {
        FILE_HERD_ONLY();
        QFETCH(bool, blocked);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("databases"));
        const QString path = Database::pathFor(dir.path());
        QVERIFY(Database::create(path).ok);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("DROP TABLE DamAgeAdjustment"));
            QVERIFY(q.exec("ALTER TABLE EventTypeTable DROP COLUMN WithdrawalDays"));
            QVERIFY(q.exec("DROP TABLE Weighing"));
            QVERIFY(q.exec("DROP TRIGGER AnimalHeader_Changed"));
            for (const char* index : ReportIndexes)
                QVERIFY(q.exec(QStringLiteral("DROP INDEX ") + index));
            for (const QString& c : Schema::rowVersionColumns())
                QVERIFY(q.exec("ALTER TABLE AnimalHeader DROP COLUMN " + c));
            if (blocked)
                QVERIFY(q.exec("CREATE VIEW DamAgeAdjustment AS SELECT 1 AS Mine"));
            QVERIFY(q.exec("INSERT INTO Pasture (PastureName) VALUES ('Old Trap')"));
            QVERIFY(q.exec("PRAGMA user_version=1"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("old");
        }

        const Database::Result r = Database::open(dir.path());
        if (blocked) {
            QVERIFY(!r.ok);
            QVERIFY(!Database::isOpen());
            QCOMPARE(
                r.message,
                QStringLiteral("The database %1 cannot be brought up to this version of "
                               "Ranchly: view DamAgeAdjustment already exists.\n\nNothing in it "
                               "was changed.")
                    .arg(QDir::toNativeSeparators(path)));
            QVERIFY(Database::inspect(path).ok); // still a readable version-1 file
        } else {
            QVERIFY2(r.ok, qPrintable(r.message));
        }
        // Read back what is stored, on a connection of our own.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA user_version") && q.next());
            QCOMPARE(q.value(0).toInt(), blocked ? 1 : Database::SchemaVersion);
            QVERIFY(q.exec("SELECT PastureName FROM Pasture") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("Old Trap"));
            QStringList rows;
            QVERIFY(q.exec(blocked ? "SELECT Mine FROM DamAgeAdjustment"
                                   : "SELECT FromAge, ToAge, MaleLb, FemaleLb FROM "
                                     "DamAgeAdjustment ORDER BY FromAge"));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
                rows << cells.join(' ');
            }
            const QStringList expected =
                blocked
                    ? QStringList{"1"}
                    : QStringList{"2 2 60 54", "3 3 40 36", "4 4 20 18", "5 10 0 0", "11 - 20 18"};
            QCOMPARE(rows, expected);
            // All steps ran, or none did.
            QCOMPARE(q.exec("SELECT WithdrawalDays FROM EventTypeTable"), !blocked);
            QCOMPARE(q.exec("SELECT RowVersion FROM AnimalHeader"), !blocked);
            QVERIFY(q.exec("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                           "('EventTable_TypeDateCost', 'EventTable_SubjectDate', "
                           "'EventTypeTable_Name', 'Pasture_Name', 'AnimalHeader_PastureTag')") &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), blocked ? 0 : 5);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
        Database::close();
    }

    // A file written by the version-2 program (tests/fixtures/schema-v2) gains
    // the withdrawal days of its event types, empty for each, and keeps every
    // row; its table then reads as a new file's does. When the step cannot
    // run, the file stays byte for byte as it was and the user is told why.
    void versionTwoFileIsBroughtUp_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("clean") << false;
        QTest::newRow("column name taken") << true;
    }
    void versionTwoFileIsBroughtUp()
    {
        FILE_HERD_ONLY();
        QFETCH(bool, blocked);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("databases"));
        const QString path = Database::pathFor(dir.path());
        QVERIFY(QFile::copy(RANCHLY_FIXTURE_DIR "/schema-v2/Ranchly.mdb", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (blocked) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("ALTER TABLE EventTypeTable ADD COLUMN WithdrawalDays TEXT"));
            q.finish();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
        const QByteArray before = fileBytes(path);

        const Database::Result r = Database::open(dir.path());
        if (blocked) {
            QVERIFY(!r.ok);
            QVERIFY(!Database::isOpen());
            QCOMPARE(r.message,
                     QStringLiteral("The database %1 cannot be brought up to this version of "
                                    "Ranchly: duplicate column name: WithdrawalDays.\n\nNothing in "
                                    "it was changed.")
                         .arg(QDir::toNativeSeparators(path)));
            QCOMPARE(fileBytes(path), before);
            QVERIFY(!QFile::exists(path + "-journal"));
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.message));
        const auto one = [](const QString& sql) {
            QSqlQuery q(Database::connection());
            return q.exec(sql) && q.next() ? q.value(0) : QVariant();
        };
        QCOMPARE(one("PRAGMA user_version").toInt(), Database::SchemaVersion);
        QCOMPARE(one("SELECT count(*) FROM AnimalHeader").toInt(), 40);
        QCOMPARE(one("SELECT count(*) FROM EventTable").toInt(), 120);
        QCOMPARE(one("SELECT count(*) FROM EventTypeTable").toInt(), 12);
        QCOMPARE(one("SELECT count(*) FROM EventTypeTable WHERE WithdrawalDays IS NULL").toInt(),
                 12);
        QCOMPARE(one("SELECT EventType FROM EventTypeTable WHERE EventTypeID = 2").toString(),
                 QStringLiteral("Deworm"));
        const QString migrated =
            one("SELECT sql FROM sqlite_master WHERE name = 'EventTypeTable'").toString();
        // A days figure below 0 is refused by the file itself.
        QVERIFY(!execSql("UPDATE EventTypeTable SET WithdrawalDays = -1 WHERE EventTypeID = 1"));
        QVERIFY(execSql("UPDATE EventTypeTable SET WithdrawalDays = 21 WHERE EventTypeID = 1"));
        Database::close();

        TestHerd fresh;
        QCOMPARE(
            fresh.scalar("SELECT sql FROM sqlite_master WHERE name = 'EventTypeTable'").toString(),
            migrated);
    }

    // Files of versions 2 and 3 gain the weighings table and the triggers
    // that keep each animal's current weight at its latest weighing, all in
    // the one transaction of the upgrade; a step that cannot run leaves the
    // file byte for byte as it was and says why.
    void weighingsComeWithVersionFour_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("version 2") << "schema-v2" << false;
        QTest::newRow("version 3") << "schema-v3" << false;
        QTest::newRow("version 3, name taken") << "schema-v3" << true;
    }
    void weighingsComeWithVersionFour()
    {
        FILE_HERD_ONLY();
        QFETCH(QString, fixture);
        QFETCH(bool, blocked);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("databases"));
        const QString path = Database::pathFor(dir.path());
        QVERIFY(
            QFile::copy(QStringLiteral(RANCHLY_FIXTURE_DIR "/%1/Ranchly.mdb").arg(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (blocked) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE Weighing (Mine TEXT)"));
            q.finish();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
        const QByteArray before = fileBytes(path);
        const Database::Result r = Database::open(dir.path());
        if (blocked) {
            QVERIFY(!r.ok);
            QCOMPARE(r.message,
                     QStringLiteral("The database %1 cannot be brought up to this version of "
                                    "Ranchly: table Weighing already exists.\n\nNothing in it "
                                    "was changed.")
                         .arg(QDir::toNativeSeparators(path)));
            QCOMPARE(fileBytes(path), before);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.message));
        const auto one = [](const QString& sql) {
            QSqlQuery q(Database::connection());
            return q.exec(sql) && q.next() ? q.value(0) : QVariant();
        };
        QCOMPARE(one("PRAGMA user_version").toInt(), Database::SchemaVersion);
        QCOMPARE(one("SELECT count(*) FROM AnimalHeader").toInt(), 40);
        QCOMPARE(
            one("SELECT count(*) FROM EventTypeTable WHERE WithdrawalDays IS NOT NULL").toInt(),
            fixture == QLatin1String("schema-v3") ? 1 : 0);
        // Weighings: the latest by date is the current weight; an older one
        // added later leaves it; a weight of 0 is refused by the file itself.
        QVERIFY(execSql("INSERT INTO Weighing (AnimalId, WeighDate, Weight, Source) VALUES "
                        "(5, '2024-06-01', 640, 'scale'), (5, '2024-03-01', 560, 'scale')"));
        QCOMPARE(one("SELECT CurrentWeight FROM AnimalHeader WHERE AnimalId = 5").toDouble(),
                 640.0);
        QVERIFY(!execSql("INSERT INTO Weighing (AnimalId, WeighDate, Weight) VALUES (5, "
                         "'2024-07-01', 0)"));
        QVERIFY(execSql("DELETE FROM Weighing WHERE WeighDate = '2024-06-01'"));
        QCOMPARE(one("SELECT CurrentWeight FROM AnimalHeader WHERE AnimalId = 5").toDouble(),
                 560.0);
        const QString migrated =
            one("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE "
                "tbl_name = 'Weighing' ORDER BY name)")
                .toString();
        Database::close();
        TestHerd fresh;
        QCOMPARE(fresh
                     .scalar("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                             "WHERE tbl_name = 'Weighing' ORDER BY name)")
                     .toString(),
                 migrated);
    }

    // Files of versions 2 to 4 gain each animal's row version (0) and the
    // trigger that raises it with the seat and time of every change, in the
    // one transaction of the upgrade, every row kept; the file is then made
    // as a new one is, so a backup of it can be restored. A step that cannot
    // run leaves the file byte for byte as it was and says why.
    void rowVersionComesWithVersionFive_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("version 2") << "schema-v2" << false;
        QTest::newRow("version 3") << "schema-v3" << false;
        QTest::newRow("version 4") << "schema-v4" << false;
        QTest::newRow("version 4, column name taken") << "schema-v4" << true;
    }
    void rowVersionComesWithVersionFive()
    {
        FILE_HERD_ONLY();
        QFETCH(QString, fixture);
        QFETCH(bool, blocked);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("databases"));
        const QString path = Database::pathFor(dir.path());
        QVERIFY(
            QFile::copy(QStringLiteral(RANCHLY_FIXTURE_DIR "/%1/Ranchly.mdb").arg(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const auto rowsOf = [](QSqlDatabase db) {
            QSqlQuery q(db);
            QStringList rows;
            q.exec("SELECT AnimalId, Tag, TypeCode, PastureId, CurrentWeight, SoldCheckbox, "
                   "DiedCheckBox FROM AnimalHeader ORDER BY AnimalId");
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 7; ++i)
                    cells << q.value(i).toString();
                rows << cells.join('|');
            }
            return rows;
        };
        QStringList before;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            before = rowsOf(db);
            if (blocked) {
                QSqlQuery q(db);
                QVERIFY(q.exec("ALTER TABLE AnimalHeader ADD COLUMN ChangedAt INTEGER"));
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
        QCOMPARE(before.size(), 40);
        const QByteArray bytes = fileBytes(path);
        const Database::Result r = Database::open(dir.path());
        if (blocked) {
            QVERIFY(!r.ok);
            QCOMPARE(r.message,
                     QStringLiteral("The database %1 cannot be brought up to this version of "
                                    "Ranchly: duplicate column name: ChangedAt.\n\nNothing in it "
                                    "was changed.")
                         .arg(QDir::toNativeSeparators(path)));
            QCOMPARE(fileBytes(path), bytes);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.message));
        const auto one = [](const QString& sql) {
            QSqlQuery q(Database::connection());
            return q.exec(sql) && q.next() ? q.value(0) : QVariant();
        };
        QCOMPARE(one("PRAGMA user_version").toInt(), Database::SchemaVersion);
        QCOMPARE(rowsOf(Database::connection()), before);
        QCOMPARE(one("SELECT count(*) FROM AnimalHeader WHERE RowVersion = 0 AND ChangedOn IS "
                     "NULL AND ChangedAt IS NULL")
                     .toInt(),
                 40);
        // The first change of an animal raises its version and says when; on
        // a file the seat is named by the detail window's save only.
        QVERIFY(execSql("UPDATE AnimalHeader SET Color = 'Roan' WHERE AnimalId = 7"));
        QCOMPARE(one("SELECT RowVersion || ' ' || IFNULL(ChangedOn, 'none') || ' ' || "
                     "(ChangedAt IS NOT NULL) FROM AnimalHeader WHERE AnimalId = 7")
                     .toString(),
                 QStringLiteral("1 none 1"));
        QCOMPARE(one("SELECT count(*) FROM AnimalHeader WHERE RowVersion > 0").toInt(), 1);
        Database::close();
        QCOMPARE(RestoreCandidate::schemaProblem(path, true), QString());
    }

    void reopeningKeepsData()
    {
        FILE_HERD_ONLY();
        QTemporaryDir dir;
        QVERIFY(Database::open(dir.path()).ok);
        QVERIFY(execSql("INSERT INTO Pasture (PastureName) VALUES ('Keep')"));
        Database::close();
        QVERIFY(Database::open(dir.path()).ok);
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec("SELECT PastureName FROM Pasture") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Keep"));
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        q.finish();
        Database::close();
        // At rest: one plain file in the rollback journal's mode.
        const QString path = Database::pathFor(dir.path());
        QCOMPARE(fileBytes(path).mid(18, 2), QByteArray("\x01\x01", 2));
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-shm"));
    }
};

QTEST_GUILESS_MAIN(tst_database)
#include "tst_database.moc"
