/*
 * Checks the lookup lists against a database that each test fills through its own TestHerd. The
 * Lookups calls take no database handle, so the herd has to exist before the first of them. The
 * tests cover the order of rows, a row's life from adding to removal, and a read that fails.
 */
#include "db/statements.h"
#include "setup/core/lookups.h"
#include "testsupport.h"

#include <QtTest>

namespace {

QStringList names(const LookupList& list)
{
    QStringList out;
    for (const LookupRow& r : list.rows)
        out << r.name;
    return out;
}

} // namespace

class TestLookups : public QObject {
    Q_OBJECT

private slots:
    // Each list in its order: names without regard to case (ties by entry),
    // or the order of entry where the windows want that.
    void listsInTheirOrder()
    {
        TestHerd herd;
        herd.addPasture("north", "2");
        herd.addPasture("Creek", "1");
        herd.addPasture("North", "3");
        herd.addBreed("Hereford");
        herd.addBreed("angus");
        // The lists are read while this array is initialised, so the rows must be added above it.
        // "north" and "North" tie without case, and "north" comes first because it was entered
        // first.
        const struct {
            const char* what;
            LookupList list;
            QStringList expected;
        } cases[] = {
            {"locations", Lookups::locations(), {"Creek", "north", "North"}},
            {"breeds", Lookups::breeds(), {"angus", "Hereford"}},
            {"breeds as entered", Lookups::breedsInEntryOrder(), {"Hereford", "angus"}},
            {"types",
             Lookups::types(),
             {"Cow", "Bull", "Heifer", "Steer", "Heifer Calf", "Feeder", "Stocker", "Bull Calf",
              "Steer Calf", "Leased Bull", "AI Bull"}},
        };
        for (const auto& c : cases) {
            QVERIFY2(c.list.ok, c.what);
            QCOMPARE(names(c.list), c.expected);
        }
        // Creek was entered second but sorts first, so its "1" shows that a description moves with
        // its name.
        QCOMPARE(Lookups::locations().rows.first().description, QStringLiteral("1"));
    }

    void addChangeRemove()
    {
        TestHerd herd;
        const LookupTable& t = LookupTables::pasture();
        qint64 id = 0;
        QString error;
        // The apostrophe would end a quoted SQL literal early if the name were pasted into the
        // statement.
        QVERIFY2(Lookups::add(t, "O'Neil's Trap", "by the creek", &id, &error), qPrintable(error));
        QVERIFY(id > 0);
        QVERIFY(Lookups::change(t, id, "Upper Trap", "", &error));
        // In SQL, joining with NULL gives NULL, so "Upper Trap|" also proves that the emptied
        // description is stored as empty text.
        QCOMPARE(herd.scalar("SELECT PastureName || '|' || PastureDesc FROM Pasture WHERE "
                             "PastureId = ?",
                             {id}),
                 QVariant("Upper Trap|"));
        QVERIFY(Lookups::remove(t, id, &error));
        QCOMPARE(herd.scalar("SELECT count(*) FROM Pasture").toInt(), 0);
        // A row gone meanwhile is reported, not silently lost.
        QVERIFY(!Lookups::change(t, id, "Again", "x", &error));
        QCOMPARE(error, QStringLiteral("The row is no longer in the database."));
    }

    // A list that cannot be read is never an empty list.
    void failedReadIsNotAnEmptyList()
    {
        TestHerd herd;
        herd.addBreed("Angus");
        // The breed still exists under the new table name; only the read by the old name fails.
        QVERIFY(execSql("ALTER TABLE Breed RENAME TO BreedGone"));
        const LookupList list = Lookups::breeds();
        QVERIFY(!list.ok);
        QVERIFY(list.rows.isEmpty());
        checkNoSuchTable(list.error, QStringLiteral("Breed"));
    }
};

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
