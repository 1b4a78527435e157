/*
 * Runs the sample-herd tool as a process of its own and judges it from outside, by its exit code,
 * its error output and the database file it leaves. Each test works in a temporary folder, and
 * Database::pathFor() tells where in it the herd belongs. Data rows use the placeholders DIR and
 * PATH, because the folder is known only once the test runs.
 */
#include "db/database.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

class tst_ranchlysample : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString errors;
    };
    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(RANCHLY_SAMPLE_TOOL), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    // Gives -1 when the file cannot be opened or has no animal table, so a missing herd is told
    // apart from an empty one.
    static int animalsIn(const QString& path)
    {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sample");
            db.setDatabaseName(path);
            // Read-only, because SQLite would otherwise create an empty database where the file is
            // missing.
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            QSqlQuery q(db);
            if (db.open() && q.exec("SELECT count(*) FROM AnimalHeader") && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("sample");
        return n;
    }

private slots:
    // What is already at the herd's place is kept unless --replace says otherwise.
    void writesOnlyWhereItMay_data()
    {
        // Exit code 0 stands for a herd written, 1 for a refusal that leaves the file alone, and 2
        // for arguments that cannot be used.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errors");
        QTest::newRow("new folder") << QStringList{"DIR", "5", "0"} << false << 0 << "";
        QTest::newRow("file there") << QStringList{"DIR", "5", "0"} << true << 1
                                    << "ranchly-sample: PATH already exists; nothing was changed. "
                                       "Give --replace to write a sample herd in its place.\n";
        QTest::newRow("replace") << QStringList{"--replace", "DIR", "5", "0"} << true << 0 << "";
        QTest::newRow("empty folder")
            << QStringList{"", "5", "0"} << false << 2
            << "ranchly-sample: the data folder is empty; name the folder that is to hold "
               "databases/Ranchly.mdb\n";
    }
    void writesOnlyWhereItMay()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, fileThere);
        QFETCH(int, exitCode);
        QFETCH(QString, errors);
        QTemporaryDir dir;
        const QString path = Database::pathFor(dir.path());
        const QByteArray notes("another program's notes\n");
        if (fileThere) {
            QVERIFY(QDir().mkpath(dir.filePath("databases")));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(notes);
        }
        // The anchors let only an argument that is exactly DIR be replaced; --replace and the
        // empty folder name pass through unchanged.
        args.replaceInStrings(QRegularExpression("^DIR$"), dir.path());
        const Run r = run(args);
        // The messages are compared before the exit code, so a failing run shows the tool's own
        // words.
        QCOMPARE(r.errors, QString(errors).replace("PATH", QDir::toNativeSeparators(path)));
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(animalsIn(path), 5);
        else if (fileThere)
            QCOMPARE(fileBytes(path), notes);
        // An empty folder name would turn the herd's path into a relative one; this makes sure
        // nothing was written into the current directory.
        QVERIFY(!QFile::exists(QDir::current().filePath("databases")));
    }

    // A run stopped midway (killed, or a full disk) leaves the herd under its
    // name as it was, or no herd at all: never a half-written one. The next
    // run removes what it left.
    void aKilledRunLeavesTheHerdAsItWas_data()
    {
        QTest::addColumn<bool>("herdThere");
        QTest::newRow("new herd") << false;
        QTest::newRow("--replace") << true;
    }
    void aKilledRunLeavesTheHerdAsItWas()
    {
        QFETCH(bool, herdThere);
        QTemporaryDir dir;
        const QString path = Database::pathFor(dir.path());
        QByteArray before;
        if (herdThere) {
            QCOMPARE(run({dir.path(), "7", "0"}).exitCode, 0);
            before = fileBytes(path);
        }
        QProcess p;
        // The counts are large so that the tool is still writing when it is killed.
        p.start(QStringLiteral(RANCHLY_SAMPLE_TOOL),
                {"--replace", dir.path(), "400000", "4000000"});
        QVERIFY(p.waitForStarted());
        // Killed while it writes: its file of its own has begun to grow.
        const QDir databases(dir.filePath("databases"));
        QTRY_VERIFY_WITH_TIMEOUT(!databases.entryList({"Ranchly.mdb.sample-*"}).isEmpty(), 60000);
        // Waits a little longer, so that the kill falls within the writing and not just at the
        // file's creation.
        QTest::qWait(300);
        p.kill();
        p.waitForFinished();
        if (herdThere)
            QCOMPARE(fileBytes(path), before);
        else
            QVERIFY(!QFileInfo::exists(path));
        // The leftover proves that the kill came midway. Had the run finished first, the checks
        // above would say nothing about a broken one.
        QVERIFY(!databases.entryList({"Ranchly.mdb.sample-*"}).isEmpty());

        // The next run writes a whole herd and takes the leftovers away.
        const Run again = run({"--replace", dir.path(), "9", "0"});
        QCOMPARE(again.errors, QString());
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(animalsIn(path), 9);
        QCOMPARE(databases.entryList({"Ranchly.mdb.*"}), QStringList{});
    }

    // A working cow-calf herd at any time of the year: about a fifth sold,
    // about one in twenty dead, calves on the ground (unweaned, active) and
    // the calves of the current season born within the last months.
    void looksLikeAWorkingHerd_data()
    {
        QTest::addColumn<QString>("today");
        for (const char* day :
             {"2026-01-15", "2026-04-10", "2026-06-30", "2026-09-20", "2026-10-20", "2026-12-14"})
            QTest::newRow(day) << QString::fromLatin1(day);
    }
    void looksLikeAWorkingHerd()
    {
        QFETCH(QString, today);
        QTemporaryDir dir;
        const Run r = run({"--today=" + today, dir.path(), "4000", "0"});
        QCOMPARE(r.errors, QString());
        QCOMPARE(r.exitCode, 0);
        const QDate day = QDate::fromString(today, Qt::ISODate);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shares");
        db.setDatabaseName(Database::pathFor(dir.path()));
        QVERIFY(db.open());
        // In SQLite a condition counts as 1 or 0, so its sum is the number of matching animals:
        // 900 of 4000 gives 100.0 * 900 / 4000 = 22.5. A failing query gives -1, which is below
        // every lower bound tested further down.
        auto share = [&db](const QString& where) {
            QSqlQuery q(db);
            q.exec("SELECT 100.0 * SUM(" + where + ") / COUNT(*) FROM AnimalHeader");
            return q.next() ? q.value(0).toDouble() : -1.0;
        };
        const double sold = share("SoldCheckbox = 1");
        const double dead = share("DiedCheckBox = 1");
        const double calves =
            share("SoldCheckbox = 0 AND DiedCheckBox = 0 AND TypeCode IN (5, 8, 9) AND "
                  "WeaningDate IS NULL");
        QSqlQuery q(db);
        // Bought animals carry a DateAcquired and are left out, since their birth says nothing
        // about this herd's calving season. The dates are ISO text, so the greatest text is also
        // the latest day.
        q.exec("SELECT MAX(DOB) FROM AnimalHeader WHERE TypeCode IN (5, 8, 9) "
               "AND DateAcquired IS NULL");
        const QDate latest =
            q.next() ? QDate::fromString(q.value(0).toString(), Qt::ISODate) : QDate();
        // Nothing happens after the day it is written for.
        q.prepare("SELECT COUNT(*) FROM AnimalHeader WHERE DOB > ? OR SoldDate > ? OR "
                  "DateDied > ? OR DateAcquired > ? OR WeaningDate > ?");
        // The same day goes to all five placeholders. A date that is NULL compares as neither true
        // nor false and so does not count as a future one.
        for (int i = 0; i < 5; ++i)
            q.addBindValue(today);
        const int future = q.exec() && q.next() ? q.value(0).toInt() : -1;
        // The query and the handle let go of the connection before it is removed. The checks wait
        // until after that, because a failing QVERIFY returns at once and would leave the
        // connection registered for the next data row.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("shares");
        const QString shares = QStringLiteral("sold %1 %, dead %2 %, unweaned calves %3 %")
                                   .arg(sold)
                                   .arg(dead)
                                   .arg(calves);
        // Of 4000 animals the bounds allow 640 to 1040 sold and 120 to 260 dead, and ask for at
        // least 320 unweaned calves.
        QVERIFY2(sold >= 16 && sold <= 26, qPrintable(shares));
        QVERIFY2(dead >= 3 && dead <= 6.5, qPrintable(shares));
        QVERIFY2(calves >= 8, qPrintable(shares));
        // A latest birth after the given day would make the difference negative and pass here; the
        // count of future dates catches that case.
        QVERIFY2(latest.isValid() && latest.daysTo(day) < 120, qPrintable(latest.toString()));
        QCOMPARE(future, 0);
    }

    // A herd that the program has open is never replaced.
    void keepsAHerdThatIsOpen()
    {
        // TestHerd keeps the herd open for the whole test, which is the state the tool has to
        // notice.
        TestHerd herd;
        herd.addPasture("North");
        const QByteArray before = fileBytes(herd.databasePath());
        const Run r = run({"--replace", herd.dataFolder(), "5", "0"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errors, QStringLiteral("ranchly-sample: %1 is open in Ranchly; nothing was "
                                          "changed. Close the program first.\n")
                               .arg(QDir::toNativeSeparators(herd.databasePath())));
        QCOMPARE(fileBytes(herd.databasePath()), before);
    }
};

QTEST_GUILESS_MAIN(tst_ranchlysample)
#include "tst_ranchlysample.moc"
