/*
 * Checks the import of an old Access herd file into a new SQLite herd, both by calling
 * LegacyImport directly and by running the ranchly-import program as a child process. The fixtures
 * hold known rows, so the expected counts, sums and texts below are exact facts of those files and
 * change only with them. A good import is read back through a separate SQLite connection and then
 * through the home screen's own count. Refused, cancelled and locked-out imports are judged by
 * their message or exit code and by the state of the target folder, which must hold no new file
 * and any old herd byte for byte.
 */
#include "app/core/herdsummary.h"
#include "db/database.h"
#include "maintenance/core/legacyimport.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// RANCHLY_FIXTURE_DIR must be defined by the build as a string literal, because it is joined to
// "/legacy/" at compile time. The name is not checked, so a path to a file that does not exist can
// be made here too.
QString fixture(const QString& name)
{
    return QStringLiteral(RANCHLY_FIXTURE_DIR "/legacy/") + name;
}

// A read connection on an imported file, closed with the object.
class Imported {
public:
    // The connection name is fixed, and Qt replaces a connection when its name is added again, so
    // only one Imported may live at a time. A failed open is not reported here; it shows up in the
    // first query.
    explicit Imported(const QString& path) : m_name(QStringLiteral("imported"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Imported()
    {
        // The temporary handle dies at the end of this statement. removeDatabase() must find no
        // handle or query still using the connection, otherwise Qt warns and those queries stop
        // working.
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Looks the connection up by name on each call instead of keeping a handle as a member, which
    // would still be alive when the destructor removes the connection.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    // Gives the first column of the first row. A query that fails or finds no row gives a text
    // with its SQL instead, so a text comparison prints the query at fault, while toInt() turns
    // that text into 0.
    QVariant value(const QString& sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return QVariant(QStringLiteral("<failed: %1>").arg(sql));
        return q.value(0);
    }
    // Joins the first column of all rows with commas, in the order the query gives them, so
    // callers need ORDER BY when there is more than one row. Null becomes <null>, which keeps it
    // apart from empty text: rows 'a', '' and Null give "a,,<null>".
    QString column(const QString& sql) const
    {
        QSqlQuery q(db());
        q.exec(sql);
        QStringList out;
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out.join(QLatin1Char(','));
    }

private:
    QString m_name;
};

} // namespace

// Qt Test runs each private slot as a test of its own. No slot relies on files left by another, so
// a single one can be run alone; within a slot, the steps often build on the ones before.
class tst_legacyimport : public QObject {
    Q_OBJECT
private slots:
    // One import serves all the checks here, since they only read the result. The expected values
    // come from legacy-small.mdb and cover both ordinary rows and the odd ones that a careless
    // conversion would drop or tidy up.
    void reproducesEveryFactOfTheSmallHerd()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("herd.mdb"));
        qint64 lastDone = -1;
        qint64 lastTotal = -1;
        const LegacyImport::Outcome out =
            LegacyImport::build(fixture("legacy-small.mdb"), target, [&](qint64 d, qint64 t) {
                // The last report is kept, so the checks after the build can tell that progress
                // ended at its total. Returning true lets the import go on; false would cancel it.
                lastDone = d;
                lastTotal = t;
                return true;
            });
        QVERIFY2(out.ok, qPrintable(out.error));
        // 187 is the sum of the seven data tables, 40 + 11 + 5 + 4 + 6 + 120 + 1, and 6 stands for
        // the six lookup and report tables with one row each. Progress is therefore counted in
        // rows over all thirteen tables.
        QCOMPARE(lastTotal, 187 + 6);
        QCOMPARE(lastDone, lastTotal);
        QVERIFY(out.leftOut.isEmpty());
        QVERIFY(out.notInOld.isEmpty());
        // The whole text is compared, so the order of the tables and the singular "1 row" are
        // fixed as well.
        QCOMPARE(LegacyImport::summary(out),
                 QStringLiteral("AnimalHeader: 40 rows\nType: 11 rows\nBreed: 5 rows\n"
                                "Pasture: 4 rows\nEventTypeTable: 6 rows\nEventTable: 120 rows\n"
                                "Farm_Information: 1 row\nPastureLookup: 1 row\n"
                                "BreedLookup: 1 row\nEventLookup: 1 row\nAnimalLookup: 1 row\n"
                                "AnimalIDLookup: 1 row\nDateRangeReports: 1 row"));
        // The new file must also pass the check of the Database class, not just hold the right
        // rows.
        QVERIFY(Database::inspect(target).ok);

        Imported db(target);
        // Rows, as stored in the file.
        const QList<QPair<QString, int>> counts = {
            {"AnimalHeader", 40},  {"Type", 11},        {"Breed", 5},           {"Pasture", 4},
            {"EventTypeTable", 6}, {"EventTable", 120}, {"Farm_Information", 1}};
        // Counted again in SQL, because the summary above is only what the import says about
        // itself.
        for (const auto& [table, n] : counts)
            QCOMPARE(db.value("SELECT COUNT(*) FROM " + table).toInt(), n);
        for (const QString t : {"PastureLookup", "BreedLookup", "EventLookup", "AnimalLookup",
                                "AnimalIDLookup", "DateRangeReports"})
            QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), 1);
        QCOMPARE(db.column("SELECT TypeId || ' ' || TypeDesc FROM Type ORDER BY TypeId"),
                 QStringLiteral("1 Cow,2 Bull,3 Heifer,4 Steer,5 Heifer Calf,6 Feeder,7 Stocker,"
                                "8 Bull Calf,9 Steer Calf,10 Leased Bull,11 AI Bull"));

        // Names with apostrophes and accents; the ranch with its single spaces.
        QVERIFY(db.value("SELECT COUNT(*) FROM Pasture WHERE PastureName = 'O''Neil''s Trap' "
                         "AND PastureDesc LIKE '%''%'")
                    .toInt() == 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM Pasture WHERE PastureName = 'Río Verde'").toInt(),
                 1);
        // In SQLite, joining with Null makes the whole result Null. The expected text therefore
        // also proves that Address2 and Fax hold one space each and were neither trimmed nor
        // turned into Null.
        QCOMPARE(db.column("SELECT Farm_Name || '|' || City || '|' || State || '|' || Address2 || "
                           "'|' || Fax FROM Farm_Information"),
                 QStringLiteral("Hutchins' Lazy H Ranch|Broken Bow|NE| | "));

        // Ids as stored, a parent that no longer exists kept.
        QCOMPARE(
            db.value("SELECT group_concat(AnimalId) FROM (SELECT AnimalId FROM AnimalHeader "
                     "ORDER BY AnimalId)")
                .toString(),
            QStringLiteral("1,2,3,4,5,") + [] {
                // Builds 7 to 41, which with 1 to 5 makes the 40 animals. Number 6 is the gap: a
                // new numbering would close it and break the links between animals.
                QStringList ids;
                for (int i = 7; i <= 41; ++i)
                    ids << QString::number(i);
                return ids.join(',');
            }());
        // Animal 6 is not in the table, yet animal 8 still names it as its dam. The import must
        // neither clear such a link nor refuse the row.
        QCOMPARE(db.value("SELECT DamId FROM AnimalHeader WHERE AnimalId = 8").toInt(), 6);

        // Empty text and Null told apart; tags as typed.
        QCOMPARE(db.column("SELECT quote(Tag) FROM AnimalHeader WHERE AnimalId IN (27, 39) "
                           "ORDER BY AnimalId"),
                 QStringLiteral("'',NULL"));
        // Two animals share tag 212, so tags are not unique and both rows must arrive. Tag 0042
        // below keeps its leading zeros only if tags are handled as text, not as numbers.
        QCOMPARE(db.value("SELECT COUNT(*) FROM AnimalHeader WHERE Tag = '212'").toInt(), 2);
        QCOMPARE(db.value("SELECT COUNT(*) FROM AnimalHeader WHERE Tag = '0042'").toInt(), 1);

        // Long and special texts whole.
        const QString long16 =
            db.value("SELECT Description FROM AnimalHeader WHERE AnimalId = 16").toString();
        // The exact length would expose a text cut at some limit, and the single CR LF pair
        // counted next shows that the line break was not rewritten.
        QCOMPARE(long16.size(), 3000);
        QCOMPARE(long16.count(QStringLiteral("\r\n")), 1);
        QVERIFY(long16.contains('"') && long16.contains(',') && long16.contains('\''));
        QVERIFY(db.value("SELECT Description FROM AnimalHeader WHERE AnimalId = 9")
                    .toString()
                    .contains(QChar(0x2014)));

        // Money to four decimals, exactly.
        QCOMPARE(db.value("SELECT SellPrice FROM AnimalHeader WHERE AnimalId = 1").toLongLong(),
                 12345678LL);
        QCOMPARE(db.value("SELECT SellPrice FROM AnimalHeader WHERE AnimalId = 24").toLongLong(),
                 9650001LL);
        // COUNT(column) skips Null, so 7 animals have a purchase price and they add up to
        // 10881.5833. The sum of whole numbers prints without a decimal point; one value stored as
        // a fraction would change the text to end in ".0".
        QCOMPARE(db.column("SELECT COUNT(PurchasePrice) || ' ' || SUM(PurchasePrice) FROM "
                           "AnimalHeader"),
                 QStringLiteral("7 108815833"));
        // Animal 30 has a date of purchase but no price. quote() writes Null as the word NULL,
        // where plain joining would turn the whole row into Null.
        QCOMPARE(db.column("SELECT quote(DateAcquired IS NOT NULL) || ' ' || quote(PurchasePrice) "
                           "FROM AnimalHeader WHERE AnimalId = 30"),
                 QStringLiteral("1 NULL"));
        // IS NULL gives 1 or 0, so its sum counts the 12 events without a cost. They must stay
        // Null and not become 0, which the total of 2150.5625 alone could not show.
        QCOMPARE(db.column("SELECT SUM(EventCost IS NULL) || ' ' || SUM(EventCost) FROM "
                           "EventTable"),
                 QStringLiteral("12 21505625"));

        // Status flags, including both set and both empty.
        QCOMPARE(db.column("SELECT s || ' ' || n FROM (SELECT quote(SoldCheckbox) || '/' || "
                           "quote(DiedCheckBox) AS s, COUNT(*) AS n FROM AnimalHeader GROUP BY s) "
                           "ORDER BY s"),
                 QStringLiteral("0/0 34,0/1 2,1/0 2,1/1 1,NULL/NULL 1"));
        QCOMPARE(db.value("SELECT AnimalId FROM AnimalHeader WHERE SoldCheckbox = 1 AND "
                          "DiedCheckBox = 1")
                     .toInt(),
                 3);
        QCOMPARE(db.value("SELECT AnimalId FROM AnimalHeader WHERE SoldCheckbox IS NULL").toInt(),
                 34);

        // An event whose type is gone stays.
        QCOMPARE(db.value("SELECT EventType FROM EventTable WHERE EventId = 61").toInt(), 99);

        // A false Yes/No is 0, never Null.
        QCOMPARE(db.column("SELECT AnimalId FROM AnimalHeader WHERE Registered = 1 ORDER BY 1"),
                 QStringLiteral("1,4,9,10,22"));
        // With the 5 registered animals above this makes 40, so no row is left with Null.
        QCOMPARE(db.value("SELECT COUNT(*) FROM AnimalHeader WHERE Registered = 0").toInt(), 35);

        // Weights with fractions; dates as ISO, at midnight.
        QCOMPARE(db.value("SELECT BirthWeight FROM AnimalHeader WHERE AnimalId = 37").toDouble(),
                 79.75);
        // Gathers the seven date columns into one column d, so that the range and the format are
        // each checked in a single query.
        const QString dates =
            "SELECT DOB AS d FROM AnimalHeader UNION ALL SELECT WeaningDate FROM AnimalHeader "
            "UNION ALL SELECT YearlingWtDate FROM AnimalHeader UNION ALL SELECT DateAcquired FROM "
            "AnimalHeader UNION ALL SELECT SoldDate FROM AnimalHeader UNION ALL SELECT DateDied "
            "FROM AnimalHeader UNION ALL SELECT EventDate FROM EventTable";
        // ISO dates sort as text in calendar order, so MIN and MAX give the true first and last
        // day. Both skip Null.
        QCOMPARE(db.column("SELECT MIN(d) || ' ' || MAX(d) FROM (" + dates + ")"),
                 QStringLiteral("1998-03-02 2024-12-21"));
        // GLOB must match the whole value, so a date with a time after it, such as "1998-03-02
        // 00:00:00", would be counted here.
        QCOMPARE(db.value("SELECT COUNT(*) FROM (" + dates +
                          ") WHERE d IS NOT NULL AND d NOT GLOB "
                          "'[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'")
                     .toInt(),
                 0);

        // The home screen of the imported herd.
        const HerdSummary::Result summary = HerdSummary::count(db.db());
        QVERIFY2(summary.ok, qPrintable(summary.error));
        const QString l = QStringLiteral("----------");
        // In each pasture the first five numbers add up to the sixth, as in 1 + 0 + 2 + 0 + 3 = 6
        // for the Calving Lot; the last number is not part of that sum. The total row adds up the
        // columns, so 6 + 7 + 5 + 9 = 27.
        QCOMPARE(HerdSummary::listRows(summary),
                 (QVector<QStringList>{
                     {"Calving Lot", "1", "0", "2", "0", "3", "6", "", "2"},
                     {"North Pasture", "3", "1", "1", "0", "2", "7", "", "0"},
                     {"O'Neil's Trap", "2", "0", "1", "1", "1", "5", "", "0"},
                     {"Río Verde", "3", "1", "1", "1", "3", "9", "", "1"},
                     {l, l, l, l, l, l, l, "", l},
                     {"Total Cattle", "9", "2", "5", "2", "9", "27", "", "3"},
                 }));
    }

    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row. The column names must match the QFETCH names there.
    void refusesFilesItCannotBringInWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("cut short")
            << fixture("legacy-truncated.mdb")
            << QStringLiteral("the file is damaged or cut short (its table AnimalHeader says it "
                              "holds 40 rows, but 0 can be read)");
        QTest::newRow("Jet 3") << fixture("jet3-sample.mdb")
                               << QStringLiteral("it is an Access 97 (Jet 3) database; the herd "
                                                 "databases of the older program are Access 2000 "
                                                 "(Jet 4) files");
        QTest::newRow("not Access")
            << fixture("README.md") << QStringLiteral("it is not an Access database");
        QTest::newRow("missing") << fixture("no-such-herd.mdb")
                                 << QStringLiteral("it does not exist");
    }

    void refusesFilesItCannotBringInWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("herd.mdb"));
        const LegacyImport::Outcome out = LegacyImport::build(file, target);
        QVERIFY(!out.ok);
        QCOMPARE(out.failure, LegacyImport::Outcome::Failure::OldFile);
        QCOMPARE(out.error, QStringLiteral("The file %1 cannot be brought in: %2.")
                                .arg(QDir::toNativeSeparators(file), error));
        // Neither the target nor a half-built file beside it may remain after a refusal.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void theQuickCheckLooksAtVersionAndTables()
    {
        QVERIFY(LegacyImport::checkFile(fixture("legacy-small.mdb")).ok);
        // Its table list is whole; the check counts the rows, so it is refused
        // before anyone is asked to bring it in.
        const LegacyImport::Check cut = LegacyImport::checkFile(fixture("legacy-truncated.mdb"));
        QVERIFY(!cut.ok);
        QCOMPARE(cut.error, QStringLiteral("The file %1 cannot be brought in: the file is damaged "
                                           "or cut short (its table AnimalHeader says it holds 40 "
                                           "rows, but 0 can be read).")
                                .arg(QDir::toNativeSeparators(fixture("legacy-truncated.mdb"))));
        QVERIFY(!LegacyImport::checkFile(fixture("jet3-sample.mdb")).ok);
        QVERIFY(LegacyImport::looksLikeAccessFile(fixture("jet3-sample.mdb")));

        // The row count reports progress and stops when told to.
        qint64 told = -1;
        const LegacyImport::Check stopped =
            LegacyImport::checkFile(fixture("legacy-small.mdb"), [&](qint64 done, qint64 total) {
                // QCOMPARE leaves the function with a plain return when it fails, which would not
                // compile in a callback that returns bool. The inner lambda returns nothing, so it
                // can hold the check.
                [&] { QCOMPARE(done, 0); }();
                told = total;
                return false;
            });
        QVERIFY(!stopped.ok);
        QVERIFY(stopped.cancelled);
        // A cancelled check carries no message, unlike a cancelled build, so callers have to look
        // at the cancelled flag before they show the error.
        QCOMPARE(stopped.error, QString());
        // The total covers at least the rows of the two largest tables, 160, and is already known
        // at the first report.
        QVERIFY(told >= 40 + 120);
        QVERIFY(!LegacyImport::looksLikeAccessFile(fixture("README.md")));
    }

    void aCancelMidwayLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("herd.mdb"));
        // Stop after the first table has been written to the new file.
        qint64 doneAtStop = 0;
        const LegacyImport::Outcome out =
            LegacyImport::build(fixture("legacy-small.mdb"), target, [&](qint64 done, qint64) {
                doneAtStop = done;
                return false;
            });
        // The first report comes after the 40 rows of AnimalHeader. A later call would have
        // overwritten the value with a higher count, so 40 also shows that the import stopped at
        // once.
        QCOMPARE(doneAtStop, 40);
        QVERIFY(!out.ok);
        QVERIFY(out.cancelled);
        QCOMPARE(out.error, QStringLiteral("The import was cancelled; nothing was brought in."));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Runs the real program and checks its exit codes: 0 for a finished import, 1 for wrong usage
    // and 2 for a file that cannot be brought in. The runs share one folder and their order
    // matters, because each later one needs the state left by the one before.
    void theToolSaysHowItWent()
    {
        QTemporaryDir dir;
        auto run = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral(RANCHLY_IMPORT_TOOL), args);
            p.waitForFinished(60000);
            return std::make_tuple(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                                   QString::fromLocal8Bit(p.readAllStandardError()));
        };
        const QString database = Database::pathFor(dir.path());

        auto [usage, usageOut, usageErr] = run({});
        QCOMPARE(usage, 1);
        QCOMPARE(usageErr,
                 QStringLiteral("usage: ranchly-import <old.mdb> <data folder>\n"
                                "       ranchly-import --csv <file> <data folder> [--dry-run] "
                                "[--add-new]\n"
                                "       ranchly-import --weights <file> <data folder> "
                                "[--dry-run]\n"));

        // This must come before the first good import, while the folder is still empty; only then
        // can the test see that a refusal creates nothing.
        auto [refused, refusedOut, refusedErr] = run({fixture("legacy-truncated.mdb"), dir.path()});
        QCOMPARE(refused, 2);
        QVERIFY(refusedErr.contains(QStringLiteral("says it holds 40 rows, but 0 can be read")));
        QVERIFY(!QFile::exists(database));
        QVERIFY(!QFileInfo::exists(dir.path() + "/databases")); // no empty folder left

        auto [first, firstOut, firstErr] = run({fixture("legacy-small.mdb"), dir.path()});
        QCOMPARE(first, 0);
        QVERIFY(
            firstOut.startsWith(QStringLiteral("Brought in %1 into %2:\nAnimalHeader: 40 rows\n")
                                    .arg(QDir::toNativeSeparators(fixture("legacy-small.mdb")),
                                         QDir::toNativeSeparators(database))));
        // There was no herd to replace yet, so the program must not speak of a kept one.
        QVERIFY(!firstOut.contains(QStringLiteral("kept as")));
        // Taken before the second run, to compare with the copy which that run sets aside.
        const QByteArray firstBytes = fileBytes(database);

        // A second run keeps the database it replaces.
        auto [second, secondOut, secondErr] = run({fixture("legacy-small.mdb"), dir.path()});
        QCOMPARE(second, 0);
        const QStringList kept = QDir(dir.path() + "/databases")
                                     .entryList({"Ranchly.mdb.before-restore-*"}, QDir::Files);
        // A failed QCOMPARE leaves the test here, so kept[0] below is only read when there is
        // exactly one copy. Its full name varies, which is why it is found by a pattern.
        QCOMPARE(kept.size(), 1);
        QVERIFY(secondOut.endsWith(
            QStringLiteral("The database it replaced was kept as %1.\n")
                .arg(QDir::toNativeSeparators(dir.path() + "/databases/" + kept[0]))));
        QCOMPARE(fileBytes(dir.path() + "/databases/" + kept[0]), firstBytes);
        // The new herd and the copy, and no working file.
        QCOMPARE(QDir(dir.path() + "/databases").entryList(QDir::Files).size(), 2);

        // What a killed run left beside the herd goes with the next run.
        for (const char* left : {"Ranchly.mdb.new-1", "Ranchly.mdb.new-1-journal"}) {
            QFile f(dir.path() + "/databases/" + left);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half a herd");
        }
        auto [third, thirdOut, thirdErr] = run({fixture("legacy-small.mdb"), dir.path()});
        QCOMPARE(third, 0);
        QCOMPARE(QDir(dir.path() + "/databases").entryList({"Ranchly.mdb.new-*"}, QDir::Files),
                 QStringList());
    }

    // Never under a running Ranchly or another program's lock; a pipe is
    // refused at once, never waited on.
    void theToolKeepsOffAHerdInUse()
    {
        auto run = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral(RANCHLY_IMPORT_TOOL), args);
            // A program that hangs, for instance on the pipe below, is ended after 30 seconds so
            // that the test fails instead of waiting forever. The second wait lets the killed
            // process finish before its exit code is read.
            if (!p.waitForFinished(30000))
                p.kill();
            p.waitForFinished();
            return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()));
        };
        TestHerd herd; // open here, as in a running Ranchly
        herd.addPasture(QStringLiteral("North"));
        const QString database = herd.databasePath();
        const QByteArray before = fileBytes(database);
        auto [open, openErr] = run({fixture("legacy-small.mdb"), herd.dataFolder()});
        QCOMPARE(open, 3);
        // This test process holds the herd open, so its own process id is the one the program must
        // report.
        QCOMPARE(openErr, QStringLiteral("The herd %1 is open in Ranchly (process %2); nothing was "
                                         "brought in. Close it there, then try again.\n")
                              .arg(QDir::toNativeSeparators(database))
                              .arg(QCoreApplication::applicationPid()));
        QCOMPARE(fileBytes(database), before);

        Database::close(); // the herd is one plain file again
        // Read again after closing, because closing may itself change the file and the earlier
        // bytes would then be the wrong measure.
        const QByteArray closed = fileBytes(database);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(database);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // Takes SQLite's own lock through a plain connection, as a program that knows nothing
            // of Ranchly would. Nothing is written, so the ROLLBACK leaves the file as it was.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            auto [locked, lockedErr] = run({fixture("legacy-small.mdb"), herd.dataFolder()});
            QCOMPARE(locked, 3);
            // After the progress of building the new herd, which is then thrown away.
            QVERIFY2(lockedErr.endsWith(
                         QStringLiteral("\nThe herd %1 is in use by another program (database is "
                                        "locked). Close that program, then try again. Nothing was "
                                        "replaced.\n")
                             .arg(QDir::toNativeSeparators(database))),
                     qPrintable(lockedErr));
            QVERIFY(q.exec("ROLLBACK"));
            other.close();
        }
        // Comes after the inner block, because both the handle and the query in it must be gone
        // before the connection is removed.
        QSqlDatabase::removeDatabase("other");
        QCOMPARE(fileBytes(database), closed);
        QCOMPARE(QDir(herd.dataFolder() + "/databases").entryList({"Ranchly.mdb.*"}, QDir::Files),
                 QStringList());

        const QString pipe = herd.dataFolder() + "/herd.mdb";
        // A named pipe that nobody writes to: opening it for reading in the usual way would block.
        // mkfifo is a POSIX call, so this test needs a Unix-like system.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        auto [piped, pipedErr] = run({pipe, herd.dataFolder()});
        QCOMPARE(piped, 2);
        QCOMPARE(pipedErr,
                 QStringLiteral("The file %1 cannot be brought in: it is not a file but a "
                                "pipe or a device.\n")
                     .arg(QDir::toNativeSeparators(pipe)));
        // After all the refusals the herd must still open as usual.
        QVERIFY(Database::open(herd.dataFolder()).ok);
    }
};

// Starts a QCoreApplication without a window system, which is enough for QProcess and the SQL
// driver. The .moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_legacyimport)
#include "tst_legacyimport.moc"
