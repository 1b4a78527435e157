/*
 * Builds the larger herd that report tests compare against. It starts from the cow-calf herd, adds
 * animals, sales and events with awkward names and amounts, then stores the report's date range
 * and animal and fixes today's date. The ids returned by tag tie the steps together: sales and
 * events find their animals through them, so every animal must be in the hash before those loops
 * run. Any failed statement aborts the test program.
 */
#include "referenceherd.h"

#include "cowcalfherd.h"
#include "db/dates.h"
#include "reports/core/reportdata.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ReferenceHerd {

namespace {

// Ten-thousandths of a dollar, as stored.
qint64 units(const char* dollars)
{
    // Works on the digits rather than a double, so no binary rounding creeps in. "12.345" gives 12
    // and "3450", hence 123450; "10" has no point and gives 100000; "0.005" gives 50. Digits past
    // the fourth are cut off, not rounded.
    const QString text = QString::fromLatin1(dollars);
    const int point = int(text.indexOf(QLatin1Char('.')));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    fraction = (fraction + QStringLiteral("0000")).left(4);
    return whole.toLongLong() * 10000 + fraction.toLongLong();
}

void run(TestHerd& herd, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(herd.db());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        qFatal("reference herd: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void set(TestHerd& herd, qint64 id, const char* field, const QVariant& value)
{
    // A column name cannot be bound as a parameter, so it is put into the text; the value and the
    // id are bound.
    run(herd, QStringLiteral("UPDATE AnimalHeader SET %1 = ? WHERE AnimalId = ?").arg(field),
        {value, id});
}

struct Event {
    // Must be a tag in the hash of ids, as an unknown one would silently give the id 0. The same
    // holds for the type and the names added in build.
    const char* tag;
    const char* type;
    const char* date;
    const char* cost; // nullptr: no cost recorded
    const char* note;
};

// Costs of 12.345 print as $12.35 each and 3.3333 as $3.33, so totals rounded
// once would differ from the sum of the printed lines.
const Event Events[] = {
    {"C1", "Vaccinate", "2025-01-01", "12.345", "spring shots"},
    {"C3", "Vaccinate", "2025-01-01", "12.345", "spring shots"},
    {"E1", "Vaccinate", "2025-02-03", "12.345", "on arrival"},
    {"C2", "Worming", "2025-02-01", "3.3333", "pour-on"},
    {"C5", "Worming", "2025-02-01", "3.3333", "pour-on"},
    {"C6", "Worming", "2025-02-01", "3.3333", "pour-on"},
    {"B1", "Vaccinate", "2025-09-27", "8.125", "at weaning, \"blackleg\""},
    {"B3", "Vaccinate", "2025-09-27", "8.125", "at weaning, \"blackleg\""},
    {"H1", "Pregnancy check", "2025-11-30", "0.005", "=open?"},
    {"S9", "Worming", "2025-06-01", nullptr, "no charge"},
    {"X1", "Vaccinate", "2025-03-15", "10", "before sale"},
    {"E2", "Worming", "2024-12-15", "4.50", "last year"},
    {"C3", "Worming", "2024-06-01", "4.50", "last year"},
    {"C3", "Pregnancy check", "2025-12-01", "25", "after the range"},
};

} // namespace

QHash<QString, qint64> build(TestHerd& herd)
{
    // Must come first: it creates the South pasture looked up below and the animals that are sold
    // and treated later.
    QHash<QString, qint64> ids = addCowCalfHerd(herd);
    run(herd, QStringLiteral("UPDATE Farm_Information SET Farm_Name = ?, City = ?, State = ?"),
        {QStringLiteral("Bar K Ranch"), QStringLiteral("Cody"), QStringLiteral("WY")});
    const qint64 hereford = herd.addBreed(QStringLiteral("Hereford"));
    const qint64 emile = herd.addPasture(QStringLiteral("\u00c9mile's Trap"));
    const qint64 west = herd.addPasture(QStringLiteral("West, Upper"));
    // addCowCalfHerd returns animal ids only, so the pasture has to be found by name.
    const qint64 south = herd.scalar(QStringLiteral("SELECT PastureId FROM Pasture WHERE "
                                                    "PastureName = 'South'"))
                             .toLongLong();
    QHash<QString, qint64> types;
    // No entry in Events uses Branding, which leaves one type without any events.
    for (const char* t : {"Vaccinate", "Worming", "Pregnancy check", "Branding"})
        types.insert(QString::fromLatin1(t), herd.addEventType(QString::fromLatin1(t)));
    // Meat withdrawal of the two treatments, in days; the others carry none.
    run(herd, QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = 21 WHERE EventType = ?"),
        {QStringLiteral("Vaccinate")});
    // With 49 days, the worming of S9 on 2025-06-01 counts until 2025-07-20.
    run(herd, QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = 49 WHERE EventType = ?"),
        {QStringLiteral("Worming")});

    // A bought cow and a steer in the accented location, a bought bull in the
    // location with a comma, and two dead cows.
    const qint64 e1 = herd.addAnimal(QStringLiteral("E1"), 1, hereford, emile, 0,
                                     QStringLiteral("Red, white face"));
    set(herd, e1, "DOB", QStringLiteral("2017-04-04"));
    set(herd, e1, "DateAcquired", QStringLiteral("2025-02-03"));
    set(herd, e1, "PurchasePrice", units("1234.5678"));
    set(herd, e1, "Color", QStringLiteral("Red"));
    ids.insert(QStringLiteral("E1"), e1);
    const qint64 e2 =
        herd.addAnimal(QStringLiteral("E2"), 4, hereford, emile, 0, QStringLiteral("=cross"));
    set(herd, e2, "DOB", QStringLiteral("2024-04-20"));
    set(herd, e2, "CurrentWeight", 912.5);
    ids.insert(QStringLiteral("E2"), e2);
    const qint64 s8 = herd.addAnimal(QStringLiteral("S8"), 2, hereford, west, 0);
    set(herd, s8, "DOB", QStringLiteral("2021-05-05"));
    set(herd, s8, "DateAcquired", QStringLiteral("2025-06-01"));
    set(herd, s8, "PurchasePrice", units("2500"));
    ids.insert(QStringLiteral("S8"), s8);
    const qint64 d1 = herd.addAnimal(QStringLiteral("D1"), 1, hereford, south, 2);
    set(herd, d1, "DOB", QStringLiteral("2014-03-03"));
    set(herd, d1, "DateDied", QStringLiteral("2025-02-14"));
    set(herd, d1, "DateAcquired", QStringLiteral("2020-05-05"));
    set(herd, d1, "PurchasePrice", units("800.0049"));
    ids.insert(QStringLiteral("D1"), d1);
    // Has no birth date, purchase date or price, so those columns are left as addAnimal sets them.
    const qint64 d2 = herd.addAnimal(QStringLiteral("D2"), 1, hereford, emile, 2);
    set(herd, d2, "DateDied", QStringLiteral("2025-12-01"));
    ids.insert(QStringLiteral("D2"), d2);

    // Sales: three in the range, one before it.
    const struct {
        const char* tag;
        const char* date;
        const char* price;
    } sales[] = {{"X1", "2025-10-15", "1050.125"},
                 {"H3", "2025-10-20", "799.995"},
                 {"X2", "2025-11-30", "987.6543"},
                 {"C7", "2024-12-31", "650"}};
    for (const auto& s : sales) {
        // These four animals come from the cow-calf herd, already with status 1 (sold), so only
        // the date and the price are missing.
        const qint64 id = ids.value(QString::fromLatin1(s.tag));
        set(herd, id, "SoldDate", QString::fromLatin1(s.date));
        set(herd, id, "SellPrice", units(s.price));
    }

    // An event without a cost is stored as NULL, which keeps "not recorded" apart from a cost of
    // zero.
    for (const Event& e : Events)
        run(herd,
            QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate, EventCost, "
                           "DescriptionEvent) VALUES (?, ?, ?, ?, ?)"),
            {ids.value(QString::fromLatin1(e.tag)), types.value(QString::fromLatin1(e.type)),
             QString::fromLatin1(e.date),
             e.cost ? QVariant(units(e.cost)) : QVariant(QMetaType(QMetaType::LongLong)),
             QString::fromLatin1(e.note)});

    // The second write runs only if the first succeeds, so the message belongs to the one that
    // failed.
    QString error;
    if (!Report::writeDateRange(From, To, herd.db(), &error) ||
        !Report::writeAnimal(ids.value(Animal), herd.db(), &error))
        qFatal("reference herd: %s", qPrintable(error));
    // This sets the program's clock, not something in the herd, so code that asks the clock for
    // today after build gets this date.
    Clock::setToday(Today);
    return ids;
}

} // namespace ReferenceHerd
