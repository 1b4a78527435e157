/*
 * Checks the herd summary, which counts active animals by location and type and ends with a
 * separator and a total row. Each case describes a herd as a list of Animal, buildHerd writes it
 * to a test database, and HerdSummary::count with listRows turns that into rows of text. The same
 * database is also counted by streamedSummary, a plain loop that serves as a second opinion. The
 * fixed cases compare both with rows written by hand; the large mixed herd compares the two with
 * each other.
 */
#include "app/core/herdsummary.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

namespace {

struct Animal {
    QString location; // "North#2" is a second location named North
    QString type;
    int status; // 0 active, 1 sold, 2 died
};

using Rows = QVector<QStringList>;

QStringList row(const QString& name, int cows, int bulls, int heifers, int steers, int calves,
                int ai)
{
    // The seventh column is the sum of the five kinds before it. The ai count stands apart behind
    // an empty column and is not in the sum: row("North", 2, 1, 1, 1, 3, 2) gives a total of 8,
    // then the blank, then 2.
    return {name,
            QString::number(cows),
            QString::number(bulls),
            QString::number(heifers),
            QString::number(steers),
            QString::number(calves),
            QString::number(cows + bulls + heifers + steers + calves),
            QString(),
            QString::number(ai)};
}

// Must have the same nine columns as row(), with the blank in the same place, or the comparison of
// whole rows fails.
QStringList separator()
{
    const QString l = QStringLiteral("----------");
    return {l, l, l, l, l, l, l, QString(), l};
}

// Builds the herd: locations by name, types by name (unknown names become
// extra Type rows).
void buildHerd(TestHerd& herd, const QVector<Animal>& animals)
{
    QHash<QString, qint64> locations;
    herd.db().transaction(); // one write to disk, not one per animal
    const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
    for (const Animal& a : animals) {
        // The hash key keeps the "#2" while the stored name loses it, so "North" and "North#2"
        // become two Pasture rows that are both named North.
        if (!locations.contains(a.location))
            locations.insert(a.location,
                             herd.addPasture(a.location.section(QLatin1Char('#'), 0, 0)));
        QVariant typeId =
            herd.scalar(QStringLiteral("SELECT TypeId FROM Type WHERE TypeDesc = ?"), {a.type});
        if (!typeId.isValid()) {
            QSqlQuery q(herd.db());
            q.prepare(QStringLiteral("INSERT INTO Type (TypeId, TypeDesc) VALUES ((SELECT "
                                     "MAX(TypeId) + 1 FROM Type), ?) RETURNING TypeId"));
            q.addBindValue(a.type);
            // RETURNING hands the new id back as a result row, so next() has to succeed before
            // value(0) can be read. QVERIFY leaves with a bare return, which is why this helper
            // returns void.
            QVERIFY(q.exec() && q.next());
            typeId = q.value(0);
        }
        herd.addAnimal(QStringLiteral("T"), typeId.toInt(), breed, locations.value(a.location),
                       a.status);
    }
    QVERIFY(herd.db().commit());
}

// The counting as the list always did it: one pass over the animals in
// location and type order, a new group whenever the location name changes.
Rows streamedSummary(QSqlDatabase db)
{
    QSqlQuery q(db);
    // The grouping below relies on this order. NOCASE puts "North" and "north" side by side, and
    // the second, exact key then keeps the rows of each together, with "North" first. Without it
    // the two could alternate and one name would open several groups. The inner joins yield
    // nothing for a location without an active animal, so such a location gets no row.
    q.exec(QStringLiteral(
        "SELECT Pasture.PastureName, Type.TypeDesc FROM Type INNER JOIN (Pasture INNER JOIN "
        "AnimalHeader "
        "ON Pasture.PastureId = AnimalHeader.PastureId) ON Type.TypeId = AnimalHeader.TypeCode "
        "WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 "
        "ORDER BY Pasture.PastureName COLLATE NOCASE, Pasture.PastureName, Type.TypeDesc"));
    Rows rows;
    qint64 herd[6] = {};
    // The query is kept one row ahead: the inner loop stops on the first animal of the next
    // location, and the outer loop starts its new group from that same row.
    bool more = q.next();
    while (more) {
        const QString location = q.value(0).toString();
        qint64 c[6] = {};
        while (more && q.value(0).toString() == location) {
            const QString t = q.value(1).toString();
            // The comparison is exact, so "cow" or "Cow " raises no counter. The animal has still
            // opened a group, and its location appears even if all its counts are 0.
            if (t == "Cow")
                ++c[0];
            else if (t == "Bull")
                ++c[1];
            else if (t == "Heifer")
                ++c[2];
            else if (t == "Steer")
                ++c[3];
            else if (t == "Heifer Calf" || t == "Bull Calf" || t == "Steer Calf")
                ++c[4];
            else if (t == "Leased Bull" || t == "AI Bull")
                ++c[5];
            more = q.next();
        }
        for (int i = 0; i < 6; ++i)
            herd[i] += c[i];
        rows << row(location, c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    // A herd without active animals gives an empty list, with no separator and no row of zeros for
    // the total.
    if (rows.isEmpty())
        return rows;
    rows << separator()
         << row(QStringLiteral("Total Cattle"), herd[0], herd[1], herd[2], herd[3], herd[4],
                herd[5]);
    return rows;
}

} // namespace

// Lets a list of Animal be a test data column. The macro has to stand at global scope, outside the
// unnamed namespace. Rows needs no such line, being a container of a type Qt already knows.
Q_DECLARE_METATYPE(QVector<Animal>)

class TestHerdSummary : public QObject {
    Q_OBJECT
private slots:
    void summary_data()
    {
        QTest::addColumn<QVector<Animal>>("animals");
        QTest::addColumn<Rows>("expected");

        QTest::newRow("no animal") << QVector<Animal>{} << Rows{};
        QTest::newRow("only sold and dead")
            << QVector<Animal>{{"North", "Cow", 1}, {"North", "Bull", 2}} << Rows{};

        // Of the twelve animals the sold cow and the dead steer drop out. The three kinds of calf
        // share one column, giving 3, and the leased and the AI bull make the 2 at the end.
        QTest::newRow("every column, AI/Leased outside the total")
            << QVector<Animal>{{"North", "Cow", 0},         {"North", "Cow", 0},
                               {"North", "Bull", 0},        {"North", "Heifer", 0},
                               {"North", "Steer", 0},       {"North", "Heifer Calf", 0},
                               {"North", "Bull Calf", 0},   {"North", "Steer Calf", 0},
                               {"North", "Leased Bull", 0}, {"North", "AI Bull", 0},
                               {"North", "Cow", 1},         {"North", "Steer", 2}}
            << Rows{row("North", 2, 1, 1, 1, 3, 2), separator(),
                    row("Total Cattle", 2, 1, 1, 1, 3, 2)};

        // Barn holds only a cow with status 2, so it must not appear at all, not even as a row of
        // zeros.
        QTest::newRow("locations in name order, inactive locations left out")
            << QVector<Animal>{{"west", "Cow", 0},
                               {"East", "Bull", 0},
                               {"Barn", "Cow", 2},
                               {"middle", "Heifer", 0}}
            << Rows{row("East", 0, 1, 0, 0, 0, 0), row("middle", 0, 0, 1, 0, 0, 0),
                    row("west", 1, 0, 0, 0, 0, 0), separator(),
                    row("Total Cattle", 1, 1, 1, 0, 0, 0)};

        // Grouping goes by name and not by PastureId: one cow from each of the two locations makes
        // the 2.
        QTest::newRow("two locations of one name form one row")
            << QVector<Animal>{{"North", "Cow", 0}, {"North#2", "Cow", 0}, {"North#2", "Steer", 0}}
            << Rows{row("North", 2, 0, 0, 1, 0, 0), separator(),
                    row("Total Cattle", 2, 0, 0, 1, 0, 0)};

        // Trap has three active animals and none that counts, yet keeps its row of zeros. In Pens
        // only the "Cow" counts, as "bull calf" is in the wrong case.
        QTest::newRow("unlisted, wrong case and trailing-space types count nowhere")
            << QVector<Animal>{{"Trap", "Feeder", 0},
                               {"Trap", "cow", 0},
                               {"Trap", "Cow ", 0},
                               {"Pens", "Cow", 0},
                               {"Pens", "bull calf", 0}}
            << Rows{row("Pens", 1, 0, 0, 0, 0, 0), row("Trap", 0, 0, 0, 0, 0, 0), separator(),
                    row("Total Cattle", 1, 0, 0, 0, 0, 0)};

        // The opposite of the case above with two Norths: names are merged only when they are
        // equal letter for letter.
        QTest::newRow("names differing in case stay two rows")
            << QVector<Animal>{{"north", "Bull", 0}, {"North", "Cow", 0}, {"North", "Cow", 0}}
            << Rows{row("North", 2, 0, 0, 0, 0, 0), row("north", 0, 1, 0, 0, 0, 0), separator(),
                    row("Total Cattle", 2, 1, 0, 0, 0, 0)};

        QTest::newRow("apostrophe in a name")
            << QVector<Animal>{{"O'Neil's Trap", "AI Bull", 0}}
            << Rows{row("O'Neil's Trap", 0, 0, 0, 0, 0, 1), separator(),
                    row("Total Cattle", 0, 0, 0, 0, 0, 1)};
    }

    void summary()
    {
        QFETCH(QVector<Animal>, animals);
        QFETCH(Rows, expected);
        TestHerd herd;
        buildHerd(herd, animals);
        const HerdSummary::Result result = HerdSummary::count(herd.db());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(HerdSummary::listRows(result), expected);
        // Holding the loop to the handwritten rows as well is what lets the mixed herd test use it
        // as its measure.
        QCOMPARE(streamedSummary(herd.db()), expected);
    }

    // A mixed herd: the engine's grouping gives what one pass over the
    // animals gives, row for row.
    void matchesOnePassOverTheAnimals()
    {
        TestHerd herd;
        const QStringList names = {"North", "north", "South", "O'Neil",
                                   "Creek", "creek", "Barn",  ""};
        const QStringList types = {"Cow",         "Bull",      "Heifer",     "Steer",
                                   "Heifer Calf", "Bull Calf", "Steer Calf", "Leased Bull",
                                   "AI Bull",     "Feeder",    "cow",        "Cow "};
        // The fixed seed gives the same herd on each run, so a failure can be repeated.
        QRandomGenerator rng(42);
        QVector<Animal> animals;
        for (int i = 0; i < 600; ++i) {
            QString location = names[rng.bounded(int(names.size()))];
            if (rng.bounded(4) == 0)
                location += QStringLiteral("#2");
            // Of the values 0 to 4 only 2 leaves a remainder of 2, so about one animal in five is
            // marked sold and the rest are active.
            animals.append({location, types[rng.bounded(int(types.size()))],
                            int(rng.bounded(5)) % 3 == 2 ? 1 : 0});
        }
        buildHerd(herd, animals);
        const HerdSummary::Result result = HerdSummary::count(herd.db());
        QVERIFY(result.ok);
        const Rows expected = streamedSummary(herd.db());
        // Guards against two short lists agreeing by chance. Separator and total take two rows, so
        // at least four locations must have been counted.
        QVERIFY(expected.size() > 5);
        QCOMPARE(HerdSummary::listRows(result), expected);
    }
};

QTEST_GUILESS_MAIN(TestHerdSummary)
#include "tst_herdsummary.moc"
