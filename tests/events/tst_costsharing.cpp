/*
 * Checks how a typed cost becomes the two display boxes and the cost stored with an event, and
 * then how a batch of events is written. The two table tests need no database: boxes gives the
 * texts to show, rowCost the amount to store or an error. The batch tests build a TestHerd, pass a
 * NewEvents to EventRows::add and read the table back through eventRows. One checks order and
 * content, the other that a refused row leaves the table empty.
 */
#include "testsupport.h"

#include "events/core/costsharing.h"
#include "events/core/eventrows.h"

#include "db/database.h"

#include <QSqlQuery>
#include <QtTest>

using namespace CostSharing;

// addColumn and QFETCH need both enums known to Qt's type system. The macro has to stand outside
// any namespace and before their first use.
Q_DECLARE_METATYPE(CostSharing::Mode)
Q_DECLARE_METATYPE(CostSharing::Boxes::Action)

namespace {

const Mode Per = Mode::PerAnimal;
const Mode Split = Mode::SplitCost;

Money cents(qint64 c)
{
    return Money::fromCents(c);
}

// Every event row as "subject|type|date|cost|comment", cost "null" when unset.
QStringList eventRows()
{
    // Reads through the program-wide connection, so it needs no herd passed in; both callers make
    // a TestHerd first. Ordering by EventId lets the caller check the order of the inserts.
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("SELECT EventSubject, EventType, EventDate, EventCost, "
                          "DescriptionEvent FROM EventTable ORDER BY EventId"));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString(),
                            q.value(4).toString()}
                    .join(QLatin1Char('|'));
    return rows;
}

} // namespace

class TestCostSharing : public QObject {
    Q_OBJECT

private slots:
    void displayBoxes_data();
    void displayBoxes();
    void rowCost_data();
    void rowCost();
    void batchWritesOneRowPerAnimalInOrder();
    void failureInTheMiddleStoresNothing();
};

void TestCostSharing::displayBoxes_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("ticked");
    // Show rows carry the texts to display; Keep and Empty rows carry empty texts and an amount of
    // 0.
    QTest::addColumn<Boxes::Action>("action");
    QTest::addColumn<QString>("perAnimal");
    QTest::addColumn<QString>("totalCost");
    // For a split this is one animal's share. For a cost per animal it is the total: 1234.50 for 2
    // animals gives 246900 cents.
    QTest::addColumn<qint64>("keptCents");

    // 100.00 / 3 is 33.33 to the cent. The total box shows the amount typed, not 3 times the
    // share, which would be 99.99.
    QTest::newRow("100 split among 3") << Split << "100" << 3 << Boxes::Show << "$  33.33"
                                       << "$ 100.00" << qint64(3333);
    // The share is 2.5 cents, so it is both shown and kept as 3.
    QTest::newRow("0.05 split among 2, half away from zero")
        << Split << "0.05" << 2 << Boxes::Show << "$  0.03"
        << "$ 0.05" << qint64(3);
    QTest::newRow("split grouped") << Split << "1000000" << 3 << Boxes::Show << "$  333,333.33"
                                   << "$ 1,000,000.00" << qint64(33333333);
    QTest::newRow("1234.5 per animal for 2") << Per << "1234.5" << 2 << Boxes::Show << " 1,234.50"
                                             << "  2,469.00" << qint64(246900);
    // For a cost per animal an empty box counts as 0 and is shown; a split with an empty box
    // leaves the boxes alone instead.
    QTest::newRow("per animal, empty box") << Per << "" << 3 << Boxes::Show << " 0.00"
                                           << "  0.00" << qint64(0);
    QTest::newRow("per animal, nothing ticked") << Per << "10" << 0 << Boxes::Show << " 10.00"
                                                << "  0.00" << qint64(0);
    // The total is 3 * 0.125 = 0.375, rounded to 0.38. Multiplying the shown 0.13 would give 0.39.
    QTest::newRow("per animal, total rounded to cents")
        << Per << "0.125" << 3 << Boxes::Show << " 0.13"
        << "  0.38" << qint64(38);
    QTest::newRow("split, empty box keeps the boxes") << Split << "" << 3 << Boxes::Keep << ""
                                                      << "" << qint64(0);
    QTest::newRow("split, zero keeps the boxes") << Split << "0" << 3 << Boxes::Keep << ""
                                                 << "" << qint64(0);
    // With no animal ticked there is nothing to divide by, so the boxes stay as they are.
    QTest::newRow("split, nothing ticked keeps the boxes")
        << Split << "100" << 0 << Boxes::Keep << ""
        << "" << qint64(0);
    QTest::newRow("two points empty the boxes") << Per << "1.2.3" << 2 << Boxes::Empty << ""
                                                << "" << qint64(0);
    // Text that is no amount is told apart from an empty box: it empties the boxes even in a
    // split.
    QTest::newRow("split of no amount empties the boxes")
        << Split << "12a" << 2 << Boxes::Empty << ""
        << "" << qint64(0);
    // 99999999999990000 units times 1000000 is about 1e23, far past the 9.2e18 that a qint64
    // holds.
    QTest::newRow("a total too large for money empties the boxes")
        << Per << "9999999999999" << 1000000 << Boxes::Empty << ""
        << "" << qint64(0);
}

void TestCostSharing::displayBoxes()
{
    QFETCH(Mode, mode);
    QFETCH(QString, cost);
    QFETCH(int, ticked);
    QFETCH(Boxes::Action, action);
    QFETCH(QString, perAnimal);
    QFETCH(QString, totalCost);
    QFETCH(qint64, keptCents);

    // The four fields are compared for Keep and Empty as well, so no text or amount can slip out
    // with those actions.
    const Boxes d = boxes(mode, cost, ticked);
    QCOMPARE(d.action, action);
    QCOMPARE(d.perAnimal, perAnimal);
    QCOMPARE(d.totalCost, totalCost);
    QCOMPARE(d.perAnimalAmount, cents(keptCents));
}

void TestCostSharing::rowCost_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("hasCost");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("error");

    // ok without a cost means that the field is left unset. A typed 0, two rows below, is a real
    // cost and is stored as such.
    QTest::newRow("empty box: no cost, per animal") << "" << Per << 3 << true << false << 0ll << "";
    QTest::newRow("empty box: no cost, split") << "" << Split << 3 << true << false << 0ll << "";
    QTest::newRow("0 typed, split: a cost of 0") << "0" << Split << 3 << true << true << 0ll << "";
    // 333300 units are 33.33: the share is rounded to the cent before it is stored.
    QTest::newRow("100 split among 3") << "100" << Split << 3 << true << true << 333300ll << "";
    QTest::newRow("0.05 split among 2") << "0.05" << Split << 2 << true << true << 300ll << "";
    // Nothing is multiplied or divided here; the count matters only for a split.
    QTest::newRow("1234.5 per animal stored as entered")
        << "1234.5" << Per << 2 << true << true << 12345000ll << "";
    QTest::newRow("10 per animal whatever the count")
        << "10" << Per << 7 << true << true << 100000ll << "";
    // Where boxes keeps its old texts, rowCost answers with a cost of 0 and no error.
    QTest::newRow("split, nothing ticked") << "100" << Split << 0 << true << true << 0ll << "";
    // A refused text has both ok and hasCost false, and an error that quotes what was typed.
    QTest::newRow("two points") << "1.2.3" << Per << 2 << false << false << 0ll
                                << "\"1.2.3\" has more than one decimal point";
    QTest::newRow("letters") << "12a" << Split << 2 << false << false << 0ll
                             << "\"12a\" is not an amount";
    QTest::newRow("too large") << "99999999999999" << Per << 1 << false << false << 0ll
                               << "\"99999999999999\" is too large an amount";
}

void TestCostSharing::rowCost()
{
    QFETCH(QString, cost);
    QFETCH(Mode, mode);
    QFETCH(int, ticked);
    QFETCH(bool, ok);
    QFETCH(bool, hasCost);
    QFETCH(qint64, units);
    QFETCH(QString, error);

    // The full name is needed: inside this class, rowCost alone means the test slot of that name.
    const RowCost r = CostSharing::rowCost(cost, mode, ticked);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.cost.has_value(), hasCost);
    // An empty cost must not be read. The check above has already made sure that a cost is there
    // when one is expected.
    if (hasCost)
        QCOMPARE(r.cost->units(), units);
    QCOMPARE(r.error, error);
}

void TestCostSharing::batchWritesOneRowPerAnimalInOrder()
{
    TestHerd herd;
    const qint64 pasture = herd.addPasture(QStringLiteral("North"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    const qint64 type = herd.addEventType(QStringLiteral("Vaccinate"));
    QList<qint64> ids;
    for (int tag = 1; tag <= 3; ++tag)
        ids << herd.addAnimal(QString::number(tag), 1, breed, pasture);

    // With a cost, in the order given (not the order of the ids).
    EventRows::NewEvents batch;
    // The list is neither ascending nor descending, so a sort by id would show in the rows below.
    batch.animals = {ids[2], ids[0], ids[1]};
    batch.eventType = type;
    batch.date = QDate(2024, 5, 1);
    batch.comment = QStringLiteral("O'Neil's shots");
    // 100 split among 3 is 333300 units, the cost expected in the first three rows.
    batch.cost = CostSharing::rowCost(QStringLiteral("100"), Split, 3).cost;
    EventRows::Outcome out = EventRows::add(batch);
    QVERIFY(out.ok);
    QCOMPARE(out.stored, 3);
    // The last animal in the order given, not the one with the highest id.
    QCOMPARE(out.lastAnimal, ids[1]);

    // Without a cost the field is not set at all; an empty comment is stored empty.
    batch.animals = {ids[0]};
    // Type and date carry over from the first batch. A null QString must still be stored as an
    // empty text, not as NULL.
    batch.comment = QString();
    batch.cost.reset();
    out = EventRows::add(batch);
    QVERIFY(out.ok);
    QCOMPARE(out.lastAnimal, ids[0]);

    const QString t = QString::number(type);
    QCOMPARE(eventRows(),
             (QStringList{QString::number(ids[2]) + "|" + t + "|2024-05-01|333300|O'Neil's shots",
                          QString::number(ids[0]) + "|" + t + "|2024-05-01|333300|O'Neil's shots",
                          QString::number(ids[1]) + "|" + t + "|2024-05-01|333300|O'Neil's shots",
                          QString::number(ids[0]) + "|" + t + "|2024-05-01|null|"}));
    // eventRows shows a NULL comment and an empty one alike, so NULL is ruled out by a query of
    // its own.
    QCOMPARE(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM EventTable WHERE "
                                        "DescriptionEvent IS NULL"))
                 .toInt(),
             0);
}

void TestCostSharing::failureInTheMiddleStoresNothing()
{
    TestHerd herd;
    const qint64 pasture = herd.addPasture(QStringLiteral("North"));
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    const qint64 type = herd.addEventType(QStringLiteral("Worm"));
    QList<qint64> ids;
    for (int tag = 1; tag <= 4; ++tag)
        ids << herd.addAnimal(QString::number(tag), 1, breed, pasture);
    // The third of the four animals is refused, so two inserts come before the failure and have to
    // be undone.
    refuseWrites(QStringLiteral("ForcedFailure"), QStringLiteral("BEFORE INSERT ON EventTable"),
                 QStringLiteral("NEW.EventSubject = %1").arg(ids[2]), QStringLiteral("disk full"));

    EventRows::NewEvents batch;
    batch.animals = ids;
    batch.eventType = type;
    batch.date = QDate(2024, 5, 1);
    batch.cost = Money::fromDollars(10);
    EventRows::Outcome out = EventRows::add(batch);
    QVERIFY(!out.ok);
    // Counts the rows that stay: 0, not the 2 that went in before the failure.
    QCOMPARE(out.stored, 0);
    QCOMPARE(out.failedAnimal, ids[2]);
    QCOMPARE(out.error, QStringLiteral("disk full"));
    QVERIFY(eventRows().isEmpty());

    // An animal gone from the herd, or an event type gone from its list: refused, nothing kept.
    struct Case {
        const char* name;
        QList<qint64> animals;
        qint64 type;
        QString error;
        // 0 when no single animal is to blame, as for the missing event type.
        qint64 failed;
    };
    // The first case puts a good animal ahead of the missing one, so that animal's event must not
    // stay either.
    const QList<Case> cases = {
        {"deleted animal", {ids[0], 999999}, type, "the animal is no longer in the herd", 999999},
        {"deleted event type",
         {ids[0]},
         type + 100,
         "the event chosen is no longer in the list of events",
         0},
    };
    // The refusal set up above is still in force but concerns only ids[2], which no case uses.
    // Date and cost carry over from the first batch.
    for (const Case& c : cases) {
        batch.animals = c.animals;
        batch.eventType = c.type;
        out = EventRows::add(batch);
        QVERIFY2(!out.ok, c.name);
        QCOMPARE(out.error, c.error);
        QCOMPARE(out.failedAnimal, c.failed);
        QVERIFY2(eventRows().isEmpty(), c.name);
    }
}

QTEST_MAIN(TestCostSharing)
#include "tst_costsharing.moc"
