/*
 * Runs the batch moves of cattle against a test herd and reads the tables back: listing a
 * location's active animals, relocating them, and taking them out as sold or died. The rule
 * checked throughout is all or nothing: a batch either stores each animal given or leaves the rows
 * as they were, reporting 0 stored and, where one animal was at fault, its id. Failures are forced
 * by a refusal on a single row, which has to be lifted before a later batch can succeed. Each test
 * builds its own herd.
 */
#include "testsupport.h"

#include "lists/core/cattlemoves.h"

#include "db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace CattleMoves;

namespace {

// Every column of an animal's row, to see what a batch left alone.
QVariantList animalRow(qint64 id)
{
    // An unknown id or a failed query gives an empty list, and two empty lists compare equal, so
    // use this only with an animal that exists.
    QSqlQuery q(Database::connection());
    QVariantList row;
    q.prepare(QStringLiteral("SELECT * FROM AnimalHeader WHERE AnimalId = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

// Refuses any write to the given animal, as a failing disk or a broken row would.
void failWritesTo(TestHerd&, qint64 animalId)
{
    // The condition limits the refusal to one animal, so the animals before it in a batch are
    // written first and there is something to roll back. The name and the event must be given
    // again to allowWrites to lift it. The herd argument is not used.
    refuseWrites(QStringLiteral("ForcedFailure"), QStringLiteral("BEFORE UPDATE ON AnimalHeader"),
                 QStringLiteral("OLD.AnimalId = %1").arg(animalId), QStringLiteral("disk full"));
}

} // namespace

class TestCattleMoves : public QObject {
    Q_OBJECT

private slots:
    void listsActiveAnimalsOfOneLocation();
    void relocateWritesLookupInOrderAndOnlyPasture();
    void relocateToSameLocationAndLargeIds();
    void relocateFailureLeavesNothingChanged();
    void relocateRefusesMissingDestinationOrAnimal();
    void sellWritesPriceDateAndFlag();
    void diedLeavesSaleFieldsAlone();
    void removeFailureLeavesNothingChanged();
};

void TestCattleMoves::listsActiveAnimalsOfOneLocation()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 south = herd.addPasture(QStringLiteral("South"));
    const qint64 angus = herd.addBreed(QStringLiteral("Angus"));
    // Starts with a small letter, as does the tag b7 below, to go with the sorting that ignores
    // case.
    const qint64 hereford = herd.addBreed(QStringLiteral("hereford"));
    const qint64 b =
        herd.addAnimal(QStringLiteral("b7"), 1, angus, north, 0, QStringLiteral("black"));
    const qint64 a = herd.addAnimal(QStringLiteral("A9"), 1, angus, north);
    const qint64 h = herd.addAnimal(QStringLiteral("1"), 1, hereford, north);
    const qint64 bull = herd.addAnimal(QStringLiteral("2"), 2, angus, north);
    // These three must not be listed: one is sold, one is dead and one is active but in another
    // location.
    herd.addAnimal(QStringLiteral("sold"), 1, angus, north, 1);
    herd.addAnimal(QStringLiteral("dead"), 1, angus, north, 2);
    herd.addAnimal(QStringLiteral("away"), 1, angus, south);

    QString error;
    const QVector<QStringList> rows = activeInLocation(north, &error);
    QVERIFY(error.isEmpty());
    // Type, then breed, then tag, case ignored; Null fields give empty texts.
    QCOMPARE(rows.size(), 4);
    // The bull comes first although its type code 2 is above the cow's 1: the order goes by the
    // type's name. The id is the last text of each row.
    QCOMPARE(rows[0], (QStringList{"2", "Bull", "Angus", "", "", QString::number(bull)}));
    QCOMPARE(rows[1], (QStringList{"A9", "Cow", "Angus", "", "", QString::number(a)}));
    QCOMPARE(rows[2], (QStringList{"b7", "Cow", "Angus", "black", "", QString::number(b)}));
    // Tag 1 would come before A9 if the tag counted ahead of the breed.
    QCOMPARE(rows[3], (QStringList{"1", "Cow", "hereford", "", "", QString::number(h)}));
    // A location that does not exist gives an empty list, and the error argument may be left out.
    QVERIFY(activeInLocation(9999).isEmpty());
}

void TestCattleMoves::relocateWritesLookupInOrderAndOnlyPasture()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 south = herd.addPasture(QStringLiteral("South"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    QList<qint64> ids;
    // Tags are out of step with ids on purpose: ids[0] carries tag 3, ids[1] tag 1 and ids[2] tag
    // 2.
    for (const char* tag : {"3", "1", "2", "4"})
        ids << herd.addAnimal(QString::fromLatin1(tag), 1, breed, north);
    // Fills fields that a new animal may leave empty, so that a relocation touching them would
    // show in the counts below.
    exec(
        QStringLiteral("UPDATE AnimalHeader SET DOB = '2024-03-01', SellPrice = 5, Color = 'red'"));
    exec(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate) VALUES "
                        "(%1, 1, '2025-01-01')")
             .arg(ids[0]));
    // The order of the writes is seen through a log the file's engine keeps
    // (on a server the parameter table is a view of the seat's row).
    const bool logged = !testsOnServer();
    if (logged) {
        // The lookup table is overwritten for each animal and at the end shows only the last, so a
        // trigger copies each value as it is written. The trigger is made after the herd is
        // filled, just ahead of the batch it watches.
        exec(QStringLiteral("CREATE TEMP TABLE LookupLog (AnimalID INTEGER)"));
        exec(QStringLiteral("CREATE TEMP TRIGGER LogLookup AFTER UPDATE ON AnimalLookup "
                            "BEGIN INSERT INTO LookupLog VALUES (NEW.AnimalID); END"));
    }
    // The fourth animal is not in the batch, and its whole row must stay the same.
    QVariantList before = animalRow(ids[3]);

    // Neither in id order nor in tag order (the tags run 2, 3, 1), so a batch that sorted its
    // animals would fail the check of the log.
    const QList<qint64> moved{ids[2], ids[0], ids[1]};
    const Outcome out = relocate(moved, south);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.stored, 3);

    if (logged) {
        QSqlQuery log(herd.db());
        // Rows of the log get rising rowids, so this reads them in the order they were written.
        QVERIFY(log.exec(QStringLiteral("SELECT AnimalID FROM LookupLog ORDER BY rowid")));
        QList<qint64> written;
        while (log.next())
            written << log.value(0).toLongLong();
        QCOMPARE(written, moved);
    }

    QCOMPARE(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE PastureId = ?"),
                         {south})
                 .toInt(),
             3);
    QCOMPARE(animalRow(ids[3]), before);
    // Nothing but the location changed: same tag, flags, dates, price, colour, events.
    QCOMPARE(
        herd.scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE DOB = '2024-03-01' "
                                   "AND SellPrice = 5 AND Color = 'red' AND SoldCheckbox = 0 "
                                   "AND DiedCheckBox = 0"))
            .toInt(),
        4);
    QCOMPARE(
        herd.scalar(QStringLiteral("SELECT Tag FROM AnimalHeader WHERE AnimalId = ?"), {ids[0]})
            .toString(),
        QStringLiteral("3"));
    QCOMPARE(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM EventTable")).toInt(), 1);
    QCOMPARE(activeInLocation(north).size(), 1);
}

void TestCattleMoves::relocateToSameLocationAndLargeIds()
{
    TestHerd herd;
    // Ids far beyond 16 and 32 bits.
    const qint64 big = Q_INT64_C(6000000000);
    exec(
        QStringLiteral("INSERT INTO Pasture (PastureId, PastureName) VALUES (%1, 'Far')").arg(big));
    exec(QStringLiteral("INSERT INTO Pasture (PastureId, PastureName) VALUES (40000, 'Mid')"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    const qint64 a = herd.addAnimal(QStringLiteral("1"), 1, breed, 40000);
    // Written directly, because the animal needs a chosen id, here one that also does not fit in
    // 32 bits.
    exec(QStringLiteral("INSERT INTO AnimalHeader (AnimalId, Tag, TypeCode, Breed, PastureId) "
                        "VALUES (5000000001, '2', 1, %1, 40000)")
             .arg(breed));

    Outcome out = relocate({a, Q_INT64_C(5000000001)}, big);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(activeInLocation(big).size(), 2);
    // Tag 2 sorts second, and position 5 is the id as text, which must come through with all its
    // digits.
    QCOMPARE(activeInLocation(big).at(1).at(5), QStringLiteral("5000000001"));

    // Moving an animal to where it already stands is a success, not an error.
    out = relocate({a}, big);
    QVERIFY(out.ok);
    QCOMPARE(
        herd.scalar(QStringLiteral("SELECT PastureId FROM AnimalHeader WHERE AnimalId = ?"), {a})
            .toLongLong(),
        big);
}

void TestCattleMoves::relocateFailureLeavesNothingChanged()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 south = herd.addPasture(QStringLiteral("South"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    QList<qint64> ids;
    for (int i = 1; i <= 5; ++i)
        ids << herd.addAnimal(QString::number(i), 1, breed, north);
    // A known value in the lookup table. The batch writes there too, so finding 77 again shows
    // that those writes were rolled back with the rest.
    exec(QStringLiteral("UPDATE AnimalLookup SET AnimalID = 77"));
    // The third of five: two animals have gone through by the time the batch fails.
    failWritesTo(herd, ids[2]);

    const Outcome out = relocate(ids, south);
    QVERIFY(!out.ok);
    // Counts what is kept after the rollback, not what was written before the failure.
    QCOMPARE(out.stored, 0);
    QCOMPARE(out.failedAnimal, ids[2]);
    QVERIFY(out.error.contains(QStringLiteral("disk full")));
    QCOMPARE(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE PastureId = ?"),
                         {north})
                 .toInt(),
             5);
    QCOMPARE(herd.scalar(QStringLiteral("SELECT AnimalID FROM AnimalLookup")).toInt(), 77);

    // The connection is usable again afterwards.
    allowWrites(QStringLiteral("ForcedFailure"), QStringLiteral("BEFORE UPDATE ON AnimalHeader"));
    // The same batch now goes through, which it could not if the failed one had left its
    // transaction open.
    QVERIFY(relocate(ids, south).ok);
    QCOMPARE(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE PastureId = ?"),
                         {south})
                 .toInt(),
             5);
}

void TestCattleMoves::relocateRefusesMissingDestinationOrAnimal()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 south = herd.addPasture(QStringLiteral("South"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    const qint64 a = herd.addAnimal(QStringLiteral("1"), 1, breed, north);

    // No pasture has this id. The move is refused with a message instead of leaving the animal in
    // a location that does not exist.
    Outcome out = relocate({a}, 999);
    QVERIFY(!out.ok);
    QVERIFY(!out.error.isEmpty());

    // The good animal comes first, so the check that it is still in North covers the undoing of a
    // batch that had begun well.
    out = relocate({a, 4242}, south);
    QVERIFY(!out.ok);
    QCOMPARE(out.failedAnimal, 4242);
    QCOMPARE(
        herd.scalar(QStringLiteral("SELECT PastureId FROM AnimalHeader WHERE AnimalId = ?"), {a})
            .toLongLong(),
        north);

    // Relocating relies on the lookup table having its row to update; without one the batch fails
    // and the error names the table.
    exec(QStringLiteral("DELETE FROM AnimalLookup"));
    out = relocate({a}, south);
    QVERIFY(!out.ok);
    QVERIFY(out.error.contains(QStringLiteral("AnimalLookup")));
}

void TestCattleMoves::sellWritesPriceDateAndFlag()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    QList<qint64> ids;
    for (int i = 1; i <= 4; ++i)
        ids << herd.addAnimal(QString::number(i), 1, breed, north);
    // A date of death set beforehand, to show that a sale does not clear or change it.
    exec(QStringLiteral("UPDATE AnimalHeader SET DateDied = '2020-01-01'"));
    const QVariantList untouched = animalRow(ids[3]);

    const Outcome out =
        remove(ids.mid(0, 3), {Removal::Sold, Money::fromDollars(450), QDate(2026, 10, 5)});
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.stored, 3);
    // Money is stored as a whole number of ten-thousandths of a dollar: 450 dollars become 450 x
    // 10000 = 4500000. The pasture is part of the condition because a sold animal keeps its last
    // location.
    QCOMPARE(
        herd.scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM AnimalHeader WHERE SellPrice = 4500000 "
                        "AND SoldDate = '2026-10-05' AND SoldCheckbox = 1 AND DiedCheckBox = 0 "
                        "AND DateDied = '2020-01-01' AND PastureId = ?"),
                    {north})
            .toInt(),
        3);
    QCOMPARE(animalRow(ids[3]), untouched);
    // Only the flag takes the three off the active list, since their location is unchanged.
    QCOMPARE(activeInLocation(north).size(), 1);

    // No price means 0, stored as a number.
    QVERIFY(remove({ids[3]}, {Removal::Sold, Money(), QDate(2026, 10, 6)}).ok);
    // Type and value are joined into one text so that both are checked at once: a Null price would
    // give Null, and a price stored as text would name another type. The two engines name their
    // integer types differently.
    QCOMPARE(herd.scalar(testsOnServer()
                             ? QStringLiteral("SELECT pg_typeof(SellPrice)::text || SellPrice FROM "
                                              "AnimalHeader WHERE AnimalId = ?")
                             : QStringLiteral("SELECT typeof(SellPrice) || SellPrice FROM "
                                              "AnimalHeader WHERE AnimalId = ?"),
                         {ids[3]})
                 .toString(),
             testsOnServer() ? QStringLiteral("bigint0") : QStringLiteral("integer0"));
}

void TestCattleMoves::diedLeavesSaleFieldsAlone()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    const qint64 a = herd.addAnimal(QStringLiteral("1"), 1, breed, north);
    const qint64 b = herd.addAnimal(QStringLiteral("2"), 1, breed, north);
    // Sale values from before, different from the ones handed to remove below.
    exec(QStringLiteral("UPDATE AnimalHeader SET SellPrice = 123, SoldDate = '2019-02-03'"));

    // The price of 450 is passed along but must be ignored for a death: SellPrice stays 123 and
    // only the date of death and its flag are written.
    QVERIFY(remove({b, a}, {Removal::Died, Money::fromDollars(450), QDate(2026, 1, 31)}).ok);
    QCOMPARE(herd.scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM AnimalHeader WHERE DateDied = '2026-01-31' "
                             "AND DiedCheckBox = 1 AND SoldCheckbox = 0 AND SellPrice = 123 "
                             "AND SoldDate = '2019-02-03' AND PastureId = ?"),
                         {north})
                 .toInt(),
             2);
}

void TestCattleMoves::removeFailureLeavesNothingChanged()
{
    TestHerd herd;
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    QList<qint64> ids;
    for (int i = 1; i <= 4; ++i)
        ids << herd.addAnimal(QString::number(i), 1, breed, north);

    failWritesTo(herd, ids[2]);
    // One refusal serves both kinds, since each of them updates the animal's row. Both must stop
    // at the third animal and store nothing.
    for (Removal kind : {Removal::Sold, Removal::Died}) {
        const Outcome out = remove(ids, {kind, Money::fromDollars(1), QDate(2026, 1, 1)});
        QVERIFY(!out.ok);
        QCOMPARE(out.failedAnimal, ids[2]);
        QCOMPARE(out.stored, 0);
    }
    allowWrites(QStringLiteral("ForcedFailure"), QStringLiteral("BEFORE UPDATE ON AnimalHeader"));
    // With the refusal lifted, the only cause of failure left is the unknown id. It comes second,
    // after an animal that could be written.
    const Outcome missing = remove({ids[0], 4242}, {Removal::Died, Money(), QDate(2026, 1, 1)});
    QVERIFY(!missing.ok);
    QCOMPARE(missing.failedAnimal, 4242);
    // Checked once for the three failed batches together: the herd starts with these fields Null,
    // so any leftover of a sale or a death would bring the count below 4.
    QCOMPARE(
        herd
            .scalar(QStringLiteral(
                "SELECT COUNT(*) FROM AnimalHeader WHERE SoldCheckbox = 0 AND DiedCheckBox = 0 "
                "AND SellPrice IS NULL AND SoldDate IS NULL AND DateDied IS NULL"))
            .toInt(),
        4);
}

QTEST_GUILESS_MAIN(TestCattleMoves)
#include "tst_cattlemoves.moc"
