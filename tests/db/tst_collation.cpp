// One order of text in every list and box: accented names among their base
// letters, case left aside, runs of digits as numbers.
#include "testsupport.h"

#include "app/core/herdsummary.h"
#include "db/collation.h"
#include "db/database.h"
#include "events/core/herdwork.h"
#include "events/core/weaning.h"
#include "lists/core/cattlemoves.h"
#include "lists/core/editviewlistings.h"
#include "register/core/parentcandidates.h"
#include "register/frmAddBorn.h"
#include "reports/core/animalgrid.h"
#include "setup/core/lookups.h"
#include "widgets/core/listorder.h"

#include <QComboBox>
#include <QtTest>
#include <algorithm>
#include <numeric>

namespace {

// Each of these lists is both the data put into the herd and the order expected back. Plain byte
// order would fail them: it puts North 10 before North 9, east pasture after West Trap, and Áspen
// last.
const QStringList Locations = {QStringLiteral("Áspen"),        QStringLiteral("east pasture"),
                               QStringLiteral("Émile's Trap"), QStringLiteral("North 9"),
                               QStringLiteral("North 10"),     QStringLiteral("West Trap"),
                               QStringLiteral("Zoë Lot")};
const QStringList Breeds = {QStringLiteral("Ángel"), QStringLiteral("Angus"),
                            QStringLiteral("Ébène"), QStringLiteral("Hereford"),
                            QStringLiteral("Zebu")};
const QStringList EventTypes = {QStringLiteral("deworm"), QStringLiteral("Écornage"),
                                QStringLiteral("Vaccinate")};
// 9 before 10 needs digits read as a number, and Éa before eb needs the accent to count less than
// the next letter.
const QStringList Tags = {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("Éa"),
                          QStringLiteral("eb")};

// Stored in an order that is none of the expected ones.
QStringList shuffled(QStringList l)
{
    // The result is the same on each call, which lets callers match two shuffled copies by index.
    // The five breeds become Ébène, Hereford, Zebu, Angus, Ángel.
    std::reverse(l.begin(), l.end());
    // With two entries the swap would undo the reversal, and an empty list has no first entry to
    // swap.
    if (l.size() > 2)
        std::swap(l[0], l[l.size() / 2]);
    return l;
}

QStringList texts(const QList<std::pair<qint64, QString>>& choices)
{
    QStringList out;
    for (const auto& c : choices)
        out << c.second;
    return out;
}

QStringList names(const LookupList& list)
{
    QStringList out;
    for (const LookupRow& r : list.rows)
        out << r.name;
    return out;
}

// Collects one field of each row in the order the reader hands them over. A failed read adds its
// error as an extra entry, so the caller's comparison fails and shows the reason.
QStringList column(const RowReader& reader, int index)
{
    QStringList out;
    QString error;
    if (!reader([&](const QVariantList& row) { out << row.value(index).toString(); }, &error))
        out << QStringLiteral("read failed: ") + error;
    return out;
}

} // namespace

class TestCollation : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with order() by the _data suffix and runs order() once for each row.
    void order_data();
    void order();
    void everyListAndBox();
};

void TestCollation::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("accent among its letter") << "Émile's Trap"
                                             << "West Trap" << -1;
    // The accent decides only when the letters are otherwise equal, so Zoe and Zoë still have a
    // fixed order.
    QTest::newRow("accent after the plain letter") << "Zoe"
                                                   << "Zoë" << -1;
    QTest::newRow("case left aside") << "apple"
                                     << "Banana" << -1;
    QTest::newRow("digits as numbers") << "North 9"
                                       << "North 10" << -1;
    QTest::newRow("digits before letters") << "10"
                                           << "a" << -1;
    QTest::newRow("empty first") << ""
                                 << "0" << -1;
    // Case is the last tie-break: names that differ in nothing else never compare as 0.
    QTest::newRow("case only: fixed order") << "North"
                                            << "north" << -1;
    QTest::newRow("equal") << "Émile"
                           << "Émile" << 0;
}

void TestCollation::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(Collation::compare(a, b), expected);
    // Swapping the arguments must flip the sign. The exact values -1, 0 and 1 are compared, so a
    // result such as -5 would fail.
    QCOMPARE(Collation::compare(b, a), -expected);
    // The UTF-8 overload has to agree with the QString one.
    QCOMPARE(Collation::compare(QByteArrayView(a.toUtf8()), QByteArrayView(b.toUtf8())), expected);
}

// The boxes, the herd summary, the editors, the lists' first fill and a
// heading click all give the same order.
void TestCollation::everyListAndBox()
{
    TestHerd herd;
    QList<qint64> pastures, breeds;
    // All locations share one description, so it cannot help to order them.
    for (const QString& name : shuffled(Locations))
        pastures << herd.addPasture(name, QStringLiteral("same"));
    for (const QString& name : shuffled(Breeds))
        breeds << herd.addBreed(name);
    for (const QString& name : shuffled(EventTypes))
        herd.addEventType(name);
    // One cow in every location; in the first location one steer of every
    // breed; calves and bulls tagged every way.
    for (qint64 p : pastures)
        herd.addAnimal(QStringLiteral("C"), 1, breeds.first(), p);
    // This is the first location stored, North 9, not the first in sorted order.
    const qint64 here = pastures.first();
    // Must repeat the order in which the breeds were added, because the loop pairs name i with id
    // i.
    const QStringList breedsStored = shuffled(Breeds);
    for (int i = 0; i < breeds.size(); ++i)
        herd.addAnimal(breedsStored[i], 4, breeds[i], here);
    for (const QString& tag : shuffled(Tags)) {
        herd.addAnimal(tag, Weaning::HeiferCalf, breeds.first(), here);
        herd.addAnimal(tag, 2, breeds.first(), here);
    }

    QCOMPARE(names(Lookups::locations()), Locations);
    QCOMPARE(names(Lookups::breeds()), Breeds);
    QCOMPARE(names(Lookups::list(LookupTables::eventType())), EventTypes);
    QString error;
    QCOMPARE(texts(HerdWork::locations(&error)), Locations);
    QCOMPARE(texts(HerdWork::eventTypes(&error)), EventTypes);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const HerdSummary::Result summary = HerdSummary::count(herd.db());
    QVERIFY2(summary.ok, qPrintable(summary.error));
    QStringList summaryNames;
    for (const auto& row : summary.locations)
        summaryNames << row.location;
    QCOMPARE(summaryNames, Locations);

    // The location lists order by type, then breed, then tag.
    QStringList steers;
    // Only the steers differ in breed; the cows, calves and bulls all have the first stored one,
    // Ébène. Rows of other types are therefore skipped and the rest keep their order.
    for (const QStringList& row : CattleMoves::activeInLocation(here, &error))
        if (row.value(1) == QLatin1String("Steer"))
            steers << row.value(2);
    QCOMPARE(steers, Breeds);
    QStringList editView;
    QList<EditViewListings::Row> rows;
    QVERIFY(EditViewListings::fetch(EditViewListings::Kind::Active, here, &rows, &error));
    for (const EditViewListings::Row& row : rows)
        if (row.value(1) == QLatin1String("Steer"))
            editView << row.value(2);
    QCOMPARE(editView, Breeds);
    QStringList calves;
    for (const QVariantList& row : Weaning::calvesAtLocation(here, Weaning::HeiferCalf, &error))
        calves << row.value(0).toString();
    // The bulls here carry the same tags, so a list that let them in would show each tag twice.
    QCOMPARE(calves, Tags);
    QCOMPARE(column(ParentCandidates::sires(false), 0), Tags);

    // Animal Inquiry's heading click and a checked list's heading click.
    AnimalGrid::Rows grid;
    const ReadConnection reader = Database::openReader();
    QVERIFY2(AnimalGrid::load(reader, AnimalGrid::Status::Active, &grid, &error),
             qPrintable(error));
    std::vector<qsizetype> order(size_t(grid.size()));
    std::iota(order.begin(), order.end(), 0);
    const int location = AnimalGrid::Location;
    // Sorts row numbers, not rows, by the rank of each location's code. Animals in the same
    // location compare equal and keep the order they were loaded in.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return grid.rank(location, grid.code(a, location)) <
               grid.rank(location, grid.code(b, location));
    });
    // The grid has a row per animal, so the 14 rows of North 9 shrink to one name. Only neighbours
    // are merged: a location split by the sort would appear twice and fail. A location without an
    // animal would be missing, hence the cow in each.
    QStringList gridNames;
    for (qsizetype r : order)
        if (gridNames.isEmpty() || gridNames.last() != grid.cell(r, location))
            gridNames << grid.cell(r, location);
    QCOMPARE(gridNames, Locations);
    QList<QByteArray> utf8;
    for (const QString& name : shuffled(Locations))
        utf8 << name.toUtf8();
    const std::vector<quint32> ranks =
        ListOrder::collatedRanks(size_t(utf8.size()), [&](size_t i) { return utf8[qsizetype(i)]; });
    // Turns ranks back into an order by putting each name in the slot its rank gives. North 9 is
    // stored first and has rank 3, so it lands in slot 3. This needs distinct names, since two
    // with one rank would leave a slot empty.
    QStringList byRank(Locations.size());
    for (qsizetype i = 0; i < utf8.size(); ++i)
        byRank[ranks[size_t(i)]] = QString::fromUtf8(utf8[i]);
    QCOMPARE(byRank, Locations);

    // A box as the user sees it.
    frmAddBorn add;
    // The form is built after the herd is filled and is never shown, so its box must have its
    // entries once the constructor returns.
    auto* box = add.findChild<QComboBox*>(QStringLiteral("dcPasture"));
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, Locations);
}

// The form is a widget and needs an application object with a GUI, so the guiless main will not do
// here.
QTEST_MAIN(TestCollation)
#include "tst_collation.moc"
