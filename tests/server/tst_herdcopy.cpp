/*
 * Tests the herd copy program from the outside: it is run as a separate process and judged by its
 * exit code, its output and dumps of the herd files it leaves. One small herd file is built first
 * with a sample program and then edited; the tests use it as their source, while a test or data
 * row gets a server database of its own. A herd is mostly checked by sending it to the server and
 * back into another folder, then comparing two dumps line by line. The refusals are driven by a
 * table of situations with the expected exit code and message.
 */
#include "db/database.h"
#include "db/schema.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    // -1 stands for a process that did not end normally; the exit codes expected in these tests
    // run from 0 to 3.
    int exitCode = -1;
    QString out;
    QString errors;
};

// Runs the copy program, blocking for up to five minutes (300000 ms), and gathers both output
// streams. A crash comes back as -1, so it cannot pass for a refusal.
Run copyTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(RANCHLY_COPY_TOOL), args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Runs statements on a herd file; a failure fails the test.
void onFile(const QString& path, const QStringList& statements)
{
    {
        // The connection lives in a block of its own: the handle and the query must be gone before
        // removeDatabase, which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "edit");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A failing check returns from this helper and not from its caller: the statements left
        // are not run, and the test is marked as failed.
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("edit");
}

// Writes a value with its type in front, so that values which print alike still differ: integer 1
// is i:1, real 1.0 is r:1 and text '1' is t:1. A type changed by the copy thus shows up in the
// comparison.
QString cell(const QVariant& v)
{
    // Null is written as a word of its own, while an empty text comes out as t: with nothing
    // behind it.
    if (v.isNull())
        return QStringLiteral("null");
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("i:") + v.toString();
    case QMetaType::Double:
        // Seventeen significant digits are enough to tell two different doubles apart; 0.1 reads
        // 0.10000000000000001.
        return QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 17);
    default:
        return QStringLiteral("t:") + v.toString();
    }
}

// Everything a herd file holds, one line a row: every table in row order,
// the id counters, the header's version and the schema.
QStringList dump(const QString& path)
{
    QStringList lines;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "dump");
        db.setDatabaseName(path);
        // Read-only, so taking a dump can neither create a missing file nor alter the herd being
        // checked.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            QStringList queries;
            // The table's name is selected as a first column, so a row begins with, for example,
            // t:AnimalHeader| and names its table in a failure message. One arg call fills both
            // places marked %1.
            for (const QString& t : Schema::tableNames())
                queries << QStringLiteral("SELECT '%1', * FROM %1 ORDER BY rowid").arg(t);
            // sqlite_sequence holds the highest id SQLite has given in an AUTOINCREMENT table.
            // Comparing it catches a copy that carries the rows over but would hand out a used id
            // again.
            queries << QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name")
                    << QStringLiteral("PRAGMA user_version")
                    << QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name");
            for (const QString& sql : queries) {
                // A failing query leaves a line instead of ending the dump, so a table missing
                // from one of two files shows as a difference.
                if (!q.exec(sql)) {
                    lines << QStringLiteral("failed: ") + sql;
                    continue;
                }
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << cell(q.value(i));
                    lines << cells.join(QLatin1Char('|'));
                }
            }
        } else {
            lines << QStringLiteral("cannot open ") + path;
        }
    }
    QSqlDatabase::removeDatabase("dump");
    return lines;
}

void compare(const QStringList& got, const QStringList& expected)
{
    // Stops at the first differing line, numbered from 1. Both texts go into one arg call, so a %3
    // inside a dumped value is not taken for a placeholder.
    for (int i = 0; i < qMin(got.size(), expected.size()); ++i)
        if (got[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("line %1 differs:\n  got      %2\n  expected %3")
                                 .arg(i + 1)
                                 .arg(got[i], expected[i])));
    // The shared lines are equal by now, so the line at the shorter list's length is the first
    // surplus one: with 3 lines got and 5 expected, expected[3], the fourth line, is shown.
    if (got.size() != expected.size())
        QFAIL(qPrintable(
            QStringLiteral("%1 lines, not %2; the first line beyond: %3")
                .arg(got.size())
                .arg(expected.size())
                .arg(got.size() > expected.size() ? got[expected.size()] : expected[got.size()])));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase first. The
// temporary folder holds the herds of the whole run and is removed with the object.
class tst_herdcopy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by initTestCase and not changed afterwards: the test that needs damaged text works on a
    // file copy, since later tests compare against this herd.
    QString m_source; // a data folder with a small herd holding awkward values

    QString folder(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = folder(QStringLiteral("source"));
        QProcess sample;
        sample.start(QStringLiteral(RANCHLY_SAMPLE_TOOL),
                     {m_source, QStringLiteral("300"), QStringLiteral("3000")});
        // When initTestCase fails, Qt Test skips the remaining tests, so none of them runs without
        // its source herd.
        QVERIFY(sample.waitForFinished(120000));
        QCOMPARE(sample.exitCode(), 0);
        const QString path = Database::pathFor(m_source);
        // The order of the statements counts. Animal 2 is weighed at 612.5 before its current
        // weight becomes 640.25, so a copy that worked the weight out again from the weighings
        // would bring back 612.5 and fail the comparison. The deletes follow the inserts, which
        // leaves the highest id present below the counter in sqlite_sequence.
        onFile(path,
               {// Texts the server must keep as they are, Null apart from empty.
                QStringLiteral("INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, "
                               "Description, Color, Grade, PurchasePrice, SellPrice, "
                               "BirthWeight, DOB) VALUES ('Ünïcødé “7” ''a'' \\ x', 1, 1, 1, "
                               "'line one\nline two\tand a tab', '', NULL, 999999999999, -1, "
                               "0.1, '2019-02-29x')"),
                QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate, "
                               "EventCost, DescriptionEvent) VALUES (1, 1, '2024-05-01', "
                               "123456789, '')"),
                // A weighing, then a current weight typed by hand afterwards:
                // the copy keeps the typed weight.
                QStringLiteral("INSERT INTO Weighing (AnimalId, WeighDate, Weight, Source) "
                               "VALUES (2, '2024-06-01', 612.5, 'scale.csv')"),
                QStringLiteral("UPDATE AnimalHeader SET CurrentWeight = 640.25 WHERE AnimalId "
                               "= 2"),
                // The last ids given are gone: the counters stay above them.
                QStringLiteral("DELETE FROM AnimalHeader WHERE AnimalId = (SELECT max(AnimalId) "
                               "FROM AnimalHeader)"),
                QStringLiteral("DELETE FROM EventTable WHERE EventId = (SELECT max(EventId) FROM "
                               "EventTable)"),
                QStringLiteral("UPDATE PastureLookup SET PastureLookup = 3"),
                QStringLiteral("UPDATE DateRangeReports SET datefrom = '2024-01-01'"),
                QStringLiteral("UPDATE DamAgeAdjustment SET MaleLb = 61.5 WHERE FromAge = 2"),
                QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = 21 WHERE EventTypeID "
                               "= 1"),
                QStringLiteral("UPDATE Farm_Information SET Farm_Name = 'Hat Creek', Fax = ''")});
    }

    // File, server, file: the same herd, every table and value, the id
    // counters and the schema; the herd the last copy replaced is kept.
    void fileToServerToFileKeepsEverything()
    {
        TestServerDatabase server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        // The program takes a source and a target; a folder and a connection string are accepted
        // in either place, which the copy back below relies on.
        const Run up = copyTool({m_source, server.connection()});
        QVERIFY2(up.exitCode == 0, qPrintable(up.errors));
        QVERIFY(up.out.contains(QStringLiteral("Copied the herd:")));

        const QString back = folder(QStringLiteral("back"));
        QProcess sample; // a herd already there, to be replaced and kept
        sample.start(QStringLiteral(RANCHLY_SAMPLE_TOOL),
                     {back, QStringLiteral("5"), QStringLiteral("5")});
        QVERIFY(sample.waitForFinished(60000));
        // Dumped before the copy, because afterwards another herd lies at this path.
        const QStringList before = dump(Database::pathFor(back));
        const Run down = copyTool({server.connection(), back});
        QVERIFY2(down.exitCode == 0, qPrintable(down.errors));
        // File is compared with file, so a type, a digit or a null lost on either leg shows up
        // without the server being read directly.
        compare(dump(Database::pathFor(back)), dump(Database::pathFor(m_source)));
        // The replaced herd is looked for beside the new one. One match is expected, the output
        // must give its name, and its dump must equal the one taken before the copy.
        const QStringList kept = QDir(QFileInfo(Database::pathFor(back)).absolutePath())
                                     .entryList({QStringLiteral("Ranchly.mdb.before-restore-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(down.out.contains(kept.first()));
        compare(dump(QFileInfo(Database::pathFor(back)).absolutePath() + QLatin1Char('/') +
                     kept.first()),
                before);
    }

    // The herd on the server behaves as the file does: new ids follow the
    // copied counters, a weighing sets the current weight, the one-animal
    // view writes through, and tags order case-blind.
    void serverHerdBehavesAsTheFile()
    {
        TestServerDatabase server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        QCOMPARE(copyTool({m_source, server.connection()}).exitCode, 0);
        // The id the file would give next is one above SQLite's counter, not one above the highest
        // id present, as the last animal was deleted. With a counter of 301 and a highest row of
        // 300, the server must give 302.
        qint64 fileNext = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "file");
            db.setDatabaseName(Database::pathFor(m_source));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT seq + 1 FROM sqlite_sequence WHERE name = 'AnimalHeader'"));
            QVERIFY(q.next());
            fileNext = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase("file");
        {
            QVERIFY(server.open("server"));
            QSqlDatabase db = QSqlDatabase::database("server");
            QSqlQuery q(db);
            // The insert names no id, so RETURNING reports the one drawn from the server's own
            // counter.
            QVERIFY2(q.exec("INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId) VALUES "
                            "('new', 1, 1, 1) RETURNING AnimalId"),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toLongLong(), fileNext);
            // The statement names Weighing alone; the new weight in AnimalHeader has to come from
            // the database itself.
            QVERIFY(q.exec("INSERT INTO Weighing (AnimalId, WeighDate, Weight) VALUES (3, "
                           "'2030-01-01', 700.5)"));
            QVERIFY(q.exec("SELECT CurrentWeight FROM AnimalHeader WHERE AnimalId = 3"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), 700.5);
            // The view updated next shows the animal named in AnimalLookup, so this must be set
            // first: that update has no WHERE and relies on the view to pick animal 3.
            QVERIFY(q.exec("UPDATE AnimalLookup SET AnimalID = 3"));
            QVERIFY2(q.exec("UPDATE QueryAniimalHeader SET Color = 'Red roan'"),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.exec("SELECT Color FROM AnimalHeader WHERE AnimalId = 3"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("Red roan"));
            // The underscore tells the possible orders apart, as its byte 0x5F lies between A
            // (0x41) and a (0x61). Folded to lower case the order is _, A, b; folded to upper case
            // it would be A, b, _, and by plain bytes A, _, b.
            QVERIFY(q.exec("UPDATE AnimalHeader SET Tag = 'b', TypeCode = 1 WHERE AnimalId = 4"));
            QVERIFY(q.exec("UPDATE AnimalHeader SET Tag = 'A', TypeCode = 1 WHERE AnimalId = 5"));
            QVERIFY(q.exec("UPDATE AnimalHeader SET Tag = '_', TypeCode = 1 WHERE AnimalId = 6"));
            // There is no ORDER BY here: the order under test is the one the view itself gives.
            QVERIFY(q.exec("SELECT Tag FROM QueryDam WHERE animalid IN (4, 5, 6)"));
            QStringList tags;
            while (q.next())
                tags << q.value(0).toString();
            // SQLite's case-blind order: letters folded to lower case, then bytes.
            QCOMPARE(tags, (QStringList{"_", "A", "b"}));
            db.close();
        }
        QSqlDatabase::removeDatabase("server");
    }

    // A herd file of an older version is copied as this version would open
    // it; the file itself is left as it was.
    void olderFileIsBroughtUpOnTheWay()
    {
        const QString old = folder(QStringLiteral("old"));
        QVERIFY(QDir().mkpath(old + QStringLiteral("/databases")));
        // QFile::copy creates no folders, hence the mkpath before it. Working on a copy leaves the
        // fixture untouched.
        QVERIFY(QFile::copy(QStringLiteral(RANCHLY_FIXTURE_DIR "/schema-v3/Ranchly.mdb"),
                            Database::pathFor(old)));
        const QStringList untouched = dump(Database::pathFor(old));
        TestServerDatabase server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        const Run up = copyTool({old, server.connection()});
        QVERIFY2(up.exitCode == 0, qPrintable(up.errors));
        compare(dump(Database::pathFor(old)), untouched);
        const Run down = copyTool({server.connection(), folder(QStringLiteral("old-back"))});
        QVERIFY2(down.exitCode == 0, qPrintable(down.errors));
        const QStringList back = dump(Database::pathFor(folder(QStringLiteral("old-back"))));
        QVERIFY(back.contains(QStringLiteral("i:%1").arg(Database::SchemaVersion)));
        // Counts are compared and not contents, because an upgraded row may have more columns than
        // the old one.
        QCOMPARE(back.filter(QStringLiteral("t:AnimalHeader|")).size(),
                 untouched.filter(QStringLiteral("t:AnimalHeader|")).size());
    }

    // The exit codes in the rows: 1 for wrong arguments, 2 when the source gives no usable herd, 3
    // when the target is refused or the finished copy does not match. The messages are fragments,
    // since the path or database name around them changes from run to run.
    void refusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << "no arguments" << 1 << "usage: ranchly-copy";
        QTest::newRow("no herd in the folder")
            << "empty folder" << 2 << "There is no herd database at ";
        QTest::newRow("empty server database") << "empty server" << 2 << " holds no Ranchly herd.";
        QTest::newRow("older herd on the server")
            << "older herd" << 2
            << " holds a herd of an older Ranchly; open it in Ranchly once, which brings it up "
               "to this version, then copy it.";
        QTest::newRow("server reached by nobody") << "no server" << 2 << " cannot be reached: ";
        QTest::newRow("a herd there already")
            << "herd on server" << 3
            << " holds a herd already; nothing was written. Copy with --replace to replace it.";
        QTest::newRow("another program's tables")
            << "other tables" << 3
            << " holds tables of another program; nothing was written. Choose an empty "
               "database.";
        QTest::newRow("a text the server cannot hold")
            << "bad text" << 3
            << ": the table AnimalHeader differs from its source after the copy (bytes of text "
               "in Color: ";
        QTest::newRow("target open in Ranchly")
            << "target locked" << 3 << " is open in Ranchly (process ";
    }

    // Each refusal names what went wrong, and the target keeps what it held.
    void refusals()
    {
        QFETCH(QString, situation);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestServerDatabase server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        const QString name = QStringLiteral("server");
        // The default is a copy from the source file to an empty server database; the situations
        // below replace these arguments or prepare the server first.
        QStringList args{m_source, server.connection()};
        QString keptTable; // a table that must still be on the server afterwards
        // Creating the object takes no lock yet. It is declared out here so that a lock taken in
        // the last situation is still held while the program runs.
        QLockFile lock(Database::pathFor(folder(QStringLiteral("locked"))) +
                       QStringLiteral(".lock"));
        if (situation == QLatin1String("no arguments")) {
            args = {m_source};
        } else if (situation == QLatin1String("empty folder")) {
            args = {folder(QStringLiteral("nothing")), folder(QStringLiteral("nothing-to"))};
        } else if (situation == QLatin1String("empty server")) {
            args = {server.connection(), folder(QStringLiteral("from-empty"))};
        } else if (situation == QLatin1String("older herd")) {
            QCOMPARE(copyTool({m_source, server.connection()}).exitCode, 0);
            QVERIFY(server.open(name));
            QSqlQuery q(QSqlDatabase::database(name));
            // A current herd with its version row set back to 4 is enough to be taken for an older
            // one.
            QVERIFY(q.exec("UPDATE RanchlySchema SET Version = 4"));
            args = {server.connection(), folder(QStringLiteral("from-older"))};
        } else if (situation == QLatin1String("no server")) {
            // With an absolute path as host, libpq looks for a Unix socket in that folder. The
            // folder does not exist, so connecting fails without touching the network.
            args = {QStringLiteral("host=%1 user=ranchly dbname=nosuchdb")
                        .arg(m_dir.filePath(QStringLiteral("nosocket"))),
                    folder(QStringLiteral("from-none"))};
        } else if (situation == QLatin1String("herd on server")) {
            QCOMPARE(copyTool({m_source, server.connection()}).exitCode, 0);
            // In lower case, to match the lower() in the query that lists the tables afterwards.
            keptTable = QStringLiteral("animalheader");
        } else if (situation == QLatin1String("other tables")) {
            QVERIFY(server.open(name));
            QSqlQuery q(QSqlDatabase::database(name));
            QVERIFY(q.exec("CREATE TABLE invoices (id integer)"));
            keptTable = QStringLiteral("invoices");
        } else if (situation == QLatin1String("bad text")) {
            const QString bad = folder(QStringLiteral("bad"));
            QVERIFY(QDir().mkpath(bad + QStringLiteral("/databases")));
            QVERIFY(QFile::copy(Database::pathFor(m_source), Database::pathFor(bad)));
            // Bytes that are no UTF-8 text, as a damaged import might leave.
            onFile(Database::pathFor(bad),
                   {QStringLiteral("UPDATE AnimalHeader SET Color = CAST(x'41ff42' AS TEXT) "
                                   "WHERE AnimalId = 7")});
            // The byte 0xFF cannot occur in UTF-8, so the check after the copy fails. keptTable
            // stays empty, as the server must then be left without tables.
            args = {bad, server.connection()};
        } else if (situation == QLatin1String("target locked")) {
            QVERIFY(QDir().mkpath(folder(QStringLiteral("locked/databases"))));
            // Zero keeps the lock from going stale by age. Its holder is this test's own process,
            // which is alive while the copy program runs as another.
            lock.setStaleLockTime(0);
            QVERIFY(Database::tryLockHerd(lock));
            args = {m_source, folder(QStringLiteral("locked"))};
        }
        const Run run = copyTool(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        if (situation == QLatin1String("herd on server") ||
            situation == QLatin1String("other tables") || situation == QLatin1String("bad text")) {
            // The situation with other tables has opened this connection already; the other two
            // open it now.
            if (!QSqlDatabase::contains(name))
                QVERIFY(server.open(name));
            QSqlQuery q(QSqlDatabase::database(name));
            QVERIFY(q.exec("SELECT lower(table_name) FROM information_schema.tables WHERE "
                           "table_schema = current_schema() ORDER BY 1"));
            QStringList tables;
            while (q.next())
                tables << q.value(0).toString();
            // A refused herd keeps its many tables, so one of them is looked for. Otherwise the
            // list must match exactly: invoices alone, or nothing after the bad text.
            if (situation == QLatin1String("herd on server"))
                QVERIFY(tables.contains(keptTable));
            else
                QCOMPARE(tables, keptTable.isEmpty() ? QStringList() : QStringList{keptTable});
        }
        // The refusal has to come before a herd file is created in the locked folder.
        if (situation == QLatin1String("target locked"))
            QVERIFY(!QFile::exists(Database::pathFor(folder(QStringLiteral("locked")))));
        // Connection names are shared by the whole process, so this one must be free again for the
        // next data row.
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name).close();
            QSqlDatabase::removeDatabase(name);
        }
    }

    // With --replace, a herd on the server gives way to the copy whole.
    void replaceTakesTheServerHerdsPlace()
    {
        TestServerDatabase server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        const QString small = folder(QStringLiteral("small"));
        QProcess sample;
        sample.start(QStringLiteral(RANCHLY_SAMPLE_TOOL),
                     {small, QStringLiteral("7"), QStringLiteral("9")});
        QVERIFY(sample.waitForFinished(60000));
        QCOMPARE(copyTool({m_source, server.connection()}).exitCode, 0);
        const Run replaced = copyTool({small, server.connection(), QStringLiteral("--replace")});
        QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.errors));
        const QString back = folder(QStringLiteral("small-back"));
        QCOMPARE(copyTool({server.connection(), back}).exitCode, 0);
        // The comparison is with the small herd, so a row left over from the larger one, or a
        // counter not set back, would fail it.
        compare(dump(Database::pathFor(back)), dump(Database::pathFor(small)));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_herdcopy)
#include "tst_herdcopy.moc"
