// The withdrawal, head count and herd check reports on small herds whose every
// line was worked out by hand.
#include "db/dates.h"
#include "db/statements.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "testsupport.h"

#include <QtTest>

using Report::Line;

namespace {

qint64 dollars(double d)
{
    return qRound64(d * 10000);
}

// One printed line as text: kind, text and cells.
QString show(const Line& l)
{
    switch (l.kind) {
    case Line::SectionTitle:
        return QStringLiteral("== ") + l.text;
    case Line::GroupHeader:
        return QStringLiteral("# ") + l.text;
    case Line::Detail:
        return l.cells.join(QLatin1Char('|'));
    case Line::GroupFooter:
    case Line::GrandTotal: {
        QStringList filled;
        for (const QString& c : l.cells)
            if (!c.isEmpty())
                filled << c;
        return ((l.kind == Line::GrandTotal ? QStringLiteral("TOTAL ") : QStringLiteral("SUB ")) +
                l.text + QLatin1Char(' ') + filled.join(QLatin1Char('|')))
            .trimmed();
    }
    case Line::Message:
        return QStringLiteral("! ") + l.text;
    default:
        return QString();
    }
}

// Every printed line of a report file on the herd in use, or the error.
QStringList run(const QString& file)
{
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + file);
    if (!loaded.ok)
        return {loaded.error};
    Report::Connection c;
    Report::Parameters params;
    QString error;
    if (!Report::readParameters(c.db(), &params, &error))
        return {error};
    Report::Data data(loaded.definition, c.db(), params);
    Report::Pages pages(data, 60, 10);
    QStringList out;
    for (int k = 0; !pages.finished() || k < pages.pageCount(); ++k) {
        QVector<Line> lines;
        if (!pages.page(k, &lines))
            return {pages.error()};
        for (const Line& l : lines)
            if (l.kind != Line::Blank && l.kind != Line::ColumnHeads)
                out << show(l);
    }
    return out;
}

void compare(const QStringList& got, const QStringList& expected)
{
    if (got != expected)
        qWarning().noquote() << got.join(QLatin1Char('\n'));
    QCOMPARE(got, expected);
}

struct Herd {
    TestHerd db;
    qint64 north = 0, south = 0, angus = 0;
    Herd()
    {
        north = db.addPasture(QStringLiteral("North"));
        south = db.addPasture(QStringLiteral("South"));
        angus = db.addBreed(QStringLiteral("Angus"));
    }
    // An animal with the given fields set (name = value, values bound).
    qint64 animal(const QString& tag, int type, const QVariantMap& fields = {}, int status = 0,
                  qint64 pasture = 0)
    {
        const qint64 id = db.addAnimal(tag, type, angus, pasture ? pasture : north, status);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            exec(QStringLiteral("UPDATE AnimalHeader SET %1 = ? WHERE AnimalId = ?").arg(it.key()),
                 {it.value(), id});
        return id;
    }
    qint64 eventType(const QString& name, const QVariant& days)
    {
        const qint64 id = db.addEventType(name);
        exec(QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = ? WHERE EventTypeID = ?"),
             {days, id});
        return id;
    }
    void event(qint64 animal, qint64 type, const QString& date)
    {
        exec(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate, "
                            "EventCost, DescriptionEvent) VALUES (?, ?, ?, 10000, 'note')"),
             {animal, type, date});
    }
    void dates(const QDate& from, const QDate& to)
    {
        QString error;
        QVERIFY2(Report::writeDateRange(from, to, db.db(), &error), qPrintable(error));
    }
};

} // namespace

class TestHerdRecords : public QObject {
    Q_OBJECT

private slots:
    void animalsInWithdrawal();
    void herdHealthShowsEachClearDate();
    void headCountOfAYear();
    void headCountOfAnEmptyHerd();
    void herdCheckEveryRule();
    void herdCheckOfACleanHerd();
};

// Vaccinate holds 21 days, Deworm 49, Weigh none. On 05/10/2026: the cow is held
// by the Deworm of 04/20 (clear 06/08; the Vaccinate of 05/01 clears sooner, the
// Deworm of 06/01 is not given yet), the steer by its Vaccinate (clear 05/26),
// the calf by nothing; the animal sold on 05/10 is still listed, the one sold
// on 05/09 and the one that died before are not; the heifer's Vaccinate of
// 04/19 cleared on 05/10 itself.
void TestHerdRecords::animalsInWithdrawal()
{
    Herd h;
    Clock::setToday(QDate(2026, 6, 15));
    const qint64 vacc = h.eventType(QStringLiteral("Vaccinate"), 21);
    const qint64 worm = h.eventType(QStringLiteral("Deworm"), 49);
    const qint64 weigh = h.eventType(QStringLiteral("Weigh"), QVariant());
    const qint64 cow = h.animal(QStringLiteral("C7"), 1);
    h.event(cow, worm, QStringLiteral("2026-04-20"));
    h.event(cow, vacc, QStringLiteral("2026-05-01"));
    h.event(cow, worm, QStringLiteral("2026-06-01"));
    const qint64 steer = h.animal(QStringLiteral("s2"), 4, {}, 0, h.south);
    h.event(steer, vacc, QStringLiteral("2026-05-05"));
    const qint64 calf = h.animal(QStringLiteral("K1"), 8);
    h.event(calf, weigh, QStringLiteral("2026-05-09"));
    const qint64 heifer = h.animal(QStringLiteral("H4"), 3);
    h.event(heifer, vacc, QStringLiteral("2026-04-19"));
    const qint64 soldToday = h.animal(QStringLiteral("X1"), 4, {{"SoldDate", "2026-05-10"}}, 1);
    h.event(soldToday, vacc, QStringLiteral("2026-05-02"));
    const qint64 soldBefore = h.animal(QStringLiteral("X2"), 4, {{"SoldDate", "2026-05-09"}}, 1);
    h.event(soldBefore, vacc, QStringLiteral("2026-05-02"));
    const qint64 died = h.animal(QStringLiteral("X3"), 1, {{"DateDied", "2026-05-03"}}, 2);
    h.event(died, vacc, QStringLiteral("2026-05-02"));
    h.dates(QDate(2026, 5, 10), QDate(2026, 5, 10));

    compare(run(QStringLiteral("Withdrawal.rpt")),
            {
                QStringLiteral("# North"),
                QStringLiteral("C7|%1|Cow|Deworm|04/20/2026|06/08/2026|29|Active").arg(cow),
                QStringLiteral("X1|%1|Steer|Vaccinate|05/02/2026|05/23/2026|13|Sold 05/10/2026")
                    .arg(soldToday),
                QStringLiteral("SUB 2 in withdrawal at North"),
                QStringLiteral("# South"),
                QStringLiteral("s2|%1|Steer|Vaccinate|05/05/2026|05/26/2026|16|Active").arg(steer),
                QStringLiteral("SUB 1 in withdrawal at South"),
                QStringLiteral("TOTAL 3 in withdrawal on 05/10/2026"),
            });

    h.dates(QDate(2026, 7, 20), QDate(2026, 7, 20));
    compare(run(QStringLiteral("Withdrawal.rpt")),
            {QStringLiteral("! No animal is in its meat withdrawal time on 07/20/2026.")});
}

void TestHerdRecords::herdHealthShowsEachClearDate()
{
    Herd h;
    Clock::setToday(QDate(2026, 6, 15));
    const qint64 vacc = h.eventType(QStringLiteral("Vaccinate"), 21);
    const qint64 pour = h.eventType(QStringLiteral("Pour-On"), 0);
    const qint64 weigh = h.eventType(QStringLiteral("Weigh"), QVariant());
    const qint64 cow = h.animal(QStringLiteral("C7"), 1);
    h.event(cow, vacc, QStringLiteral("2026-05-01"));
    h.event(cow, pour, QStringLiteral("2026-05-02"));
    h.event(cow, weigh, QStringLiteral("2026-05-03"));
    const QStringList got = run(QStringLiteral("HerdHealth.rpt"));
    const QStringList byAnimal = got.mid(got.indexOf(QStringLiteral("== By animal")) + 2, 3);
    compare(byAnimal, {
                          QStringLiteral("05/01/2026|Vaccinate|note|05/22/2026|$1.00"),
                          QStringLiteral("05/02/2026|Pour-On|note|05/02/2026|$1.00"),
                          QStringLiteral("05/03/2026|Weigh|note||$1.00"),
                      });
}

// The year 2025, animal by animal (start, born, bought, died, sold, end):
//   A1 cow born 2018, on hand             F  1 . . . . 1
//   A2 cow bought 03/10 for 1,200.505     F  . . 1 . . 1   $1,200.51
//   A3 heifer calf born 04/02             F  . 1 . . . 1
//   A4 steer calf born 04/10, sold 10/20  M  . 1 . . 1 .   $950.00
//   A5 bull bought 2020, died 07/04       M  1 . . 1 . .
//   A6 feeder bought 2024, sold 02/15     ?  1 . . . 1 .   $1,000.25
//   A7 steer bought 06/01 for 700, sold in 2026
//                                         M  . . 1 . . 1   $700.00
//   A8 cow sold 12/31/2024                F  nothing
//   A9 cow sold 01/01 for 1,100           F  1 . . . 1 .   $1,100.00
//   A10 bull calf born 12/31              M  . 1 . . . 1
//   A11 heifer bought 01/01/2026          F  nothing
// and the records to mend:
//   F1 steer with no dates                M  nothing: cannot be counted
//   F2 steer calf sold 11/01 for 400.004, born 02/01/2026
//                                         M  . . . . 1 .   $400.00 (end short by 1)
//   F3 cow sold 05/05 for 900.005 and died 04/04
//                                         F  1 . . 1 1 .   $900.01 (end short by 1)
//   F4 bull born 2019, sold with no date  M  nothing (gone before the year, or in it?)
//   F5 heifer born 2023, marks empty      F  1 . . . . 1
void TestHerdRecords::headCountOfAYear()
{
    Herd h;
    const qint64 a1 = h.animal(QStringLiteral("A1"), 1, {{"DOB", "2018-04-01"}});
    h.animal(QStringLiteral("A2"), 1,
             {{"DOB", "2019-01-01"}, {"DateAcquired", "2025-03-10"}, {"PurchasePrice", 12005050}});
    h.animal(QStringLiteral("A3"), 5, {{"DOB", "2025-04-02"}});
    h.animal(QStringLiteral("A4"), 9,
             {{"DOB", "2025-04-10"}, {"SoldDate", "2025-10-20"}, {"SellPrice", dollars(950)}}, 1);
    h.animal(QStringLiteral("A5"), 2, {{"DateAcquired", "2020-05-01"}, {"DateDied", "2025-07-04"}},
             2);
    h.animal(QStringLiteral("A6"), 6,
             {{"DateAcquired", "2024-11-01"},
              {"PurchasePrice", dollars(800)},
              {"SoldDate", "2025-02-15"},
              {"SellPrice", dollars(1000.25)}},
             1);
    h.animal(QStringLiteral("A7"), 4,
             {{"DateAcquired", "2025-06-01"},
              {"PurchasePrice", dollars(700)},
              {"SoldDate", "2026-01-10"},
              {"SellPrice", dollars(999)}},
             1);
    h.animal(QStringLiteral("A8"), 1,
             {{"DOB", "2016-03-03"}, {"SoldDate", "2024-12-31"}, {"SellPrice", dollars(5)}}, 1);
    h.animal(QStringLiteral("A9"), 1,
             {{"DOB", "2017-03-03"}, {"SoldDate", "2025-01-01"}, {"SellPrice", dollars(1100)}}, 1);
    h.animal(QStringLiteral("A10"), 8, {{"DOB", "2025-12-31"}});
    h.animal(QStringLiteral("A11"), 3, {{"DateAcquired", "2026-01-01"}});
    const qint64 f1 = h.animal(QStringLiteral("F1"), 4);
    const qint64 f2 =
        h.animal(QStringLiteral("F2"), 9,
                 {{"DOB", "2026-02-01"}, {"SoldDate", "2025-11-01"}, {"SellPrice", 4000040}}, 1);
    const qint64 f3 = h.animal(QStringLiteral("F3"), 1,
                               {{"DOB", "2015-05-05"},
                                {"SoldDate", "2025-05-05"},
                                {"SellPrice", 9000050},
                                {"DateDied", "2025-04-04"},
                                {"DiedCheckBox", 1}},
                               1);
    const qint64 f4 = h.animal(QStringLiteral("F4"), 2, {{"DOB", "2019-02-02"}}, 1);
    const qint64 f5 = h.animal(QStringLiteral("f5"), 3,
                               {{"DOB", "2023-03-03"},
                                {"SoldCheckbox", QVariant(QMetaType(QMetaType::Int))},
                                {"DiedCheckBox", QVariant(QMetaType(QMetaType::Int))}});
    Q_UNUSED(a1);
    h.dates(QDate(2025, 1, 1), QDate(2025, 12, 31));

    compare(
        run(QStringLiteral("Head Count.rpt")),
        {
            QStringLiteral("== Head count"),
            QStringLiteral("On hand at the start of 01/01/2025|4|1|1|6|"),
            QStringLiteral("Add: born on the ranch|1|2|0|3|"),
            QStringLiteral("Add: bought|1|1|0|2|$1,900.51"),
            QStringLiteral("Less: died|1|1|0|2|"),
            QStringLiteral("Less: sold|2|2|1|5|$4,350.26"),
            QStringLiteral("Expected on hand at the end|3|1|0|4|"),
            QStringLiteral("On hand at the end of 12/31/2025|4|2|0|6|"),
            QStringLiteral("Check: expected less on hand (0 when the count adds up)|-1|-1|0|-2|"),
            QStringLiteral("== Died and sold by type"),
            QStringLiteral("Bull|1|0|$0.00"),
            QStringLiteral("Cow|1|2|$2,000.01"),
            QStringLiteral("Feeder|0|1|$1,000.25"),
            QStringLiteral("Steer Calf|0|2|$1,350.00"),
            QStringLiteral("TOTAL All types 2|5|$4,350.26"),
            QStringLiteral("== Records that do not add up"),
            QStringLiteral("F1|%1|Steer|No date of birth or purchase, so it cannot be "
                           "counted|no line")
                .arg(f1),
            QStringLiteral("F2|%1|Steer Calf|Sold 11/01/2025 before it was born 02/01/2026|sold")
                .arg(f2),
            QStringLiteral("F3|%1|Cow|Both sold (05/05/2025) and died (04/04/2025)|start, died, "
                           "sold")
                .arg(f3),
            QStringLiteral("F4|%1|Bull|Sold with no sale date|no line").arg(f4),
            QStringLiteral("f5|%1|Heifer|Its sold and died marks are empty; counted as on "
                           "hand|start, end")
                .arg(f5),
            QStringLiteral("TOTAL Records to mend: 5"),
        });

    // With the records mended, the count adds up and nothing is listed.
    exec(QStringLiteral("DELETE FROM AnimalHeader WHERE lower(Tag) LIKE 'f%'"));
    const QStringList mended = run(QStringLiteral("Head Count.rpt"));
    QCOMPARE(mended.value(8), QStringLiteral("Check: expected less on hand (0 when the count adds "
                                             "up)|0|0|0|0|"));
    QCOMPARE(mended.value(6), QStringLiteral("Expected on hand at the end|3|2|0|5|"));
    QCOMPARE(mended.value(7), QStringLiteral("On hand at the end of 12/31/2025|3|2|0|5|"));
    QCOMPARE(mended.last(), QStringLiteral("! Every animal's record adds up."));
}

void TestHerdRecords::headCountOfAnEmptyHerd()
{
    Herd h;
    h.dates(QDate(2025, 1, 1), QDate(2025, 12, 31));
    compare(run(QStringLiteral("Head Count.rpt")),
            {
                QStringLiteral("== Head count"),
                QStringLiteral("On hand at the start of 01/01/2025|0|0|0|0|"),
                QStringLiteral("Add: born on the ranch|0|0|0|0|"),
                QStringLiteral("Add: bought|0|0|0|0|$0.00"),
                QStringLiteral("Less: died|0|0|0|0|"),
                QStringLiteral("Less: sold|0|0|0|0|$0.00"),
                QStringLiteral("Expected on hand at the end|0|0|0|0|"),
                QStringLiteral("On hand at the end of 12/31/2025|0|0|0|0|"),
                QStringLiteral("Check: expected less on hand (0 when the count adds up)|0|0|0|0|"),
                QStringLiteral("== Died and sold by type"),
                QStringLiteral("! No animal died or was sold from 01/01/2025 to 12/31/2025."),
                QStringLiteral("== Records that do not add up"),
                QStringLiteral("! Every animal's record adds up."),
            });
}

// One animal that breaks each rule, and beside it one that keeps it (today is
// 06/15/2026).
void TestHerdRecords::herdCheckEveryRule()
{
    Herd h;
    Clock::setToday(QDate(2026, 6, 15));
    const qint64 weigh = h.eventType(QStringLiteral("Weigh"), QVariant());
    // Parents: an old cow, a young heifer, a bull with no birth date.
    const qint64 cow = h.animal(QStringLiteral("M1"), 1, {{"DOB", "2018-03-01"}});
    const qint64 young = h.animal(QStringLiteral("M2"), 3, {{"DOB", "2024-06-01"}});
    const qint64 bull = h.animal(QStringLiteral("M3"), 2);
    // Sold or died before birth; sold after birth is fine.
    const qint64 soldEarly =
        h.animal(QStringLiteral("R1a"), 4, {{"DOB", "2025-03-01"}, {"SoldDate", "2025-01-01"}}, 1);
    const qint64 diedEarly =
        h.animal(QStringLiteral("R1b"), 4, {{"DOB", "2024-06-01"}, {"DateDied", "2024-05-01"}}, 2);
    const qint64 soldLater =
        h.animal(QStringLiteral("R1c"), 4, {{"DOB", "2024-03-01"}, {"SoldDate", "2025-06-01"}}, 1);
    // Both sold and died.
    const qint64 both =
        h.animal(QStringLiteral("R2"), 1, {{"SoldDate", "2025-02-02"}, {"DiedCheckBox", 1}}, 1);
    // A dam that is a bull; a dam that is a cow is fine.
    const qint64 bullDam = h.animal(QStringLiteral("R3"), 8, {{"DamId", bull}});
    h.animal(QStringLiteral("R3ok"), 8, {{"DamId", cow}, {"DOB", "2025-03-01"}});
    // A dam 273 days old at the birth; one of exactly 365 days is fine.
    const qint64 youngDam =
        h.animal(QStringLiteral("R4"), 5, {{"DamId", young}, {"DOB", "2025-03-01"}});
    h.animal(QStringLiteral("R4ok"), 5, {{"DamId", young}, {"DOB", "2025-06-01"}});
    // A sire and a dam that are not in the herd; a sire that is.
    const qint64 noSire = h.animal(QStringLiteral("R5a"), 9, {{"SireId", 9999}});
    const qint64 noDam = h.animal(QStringLiteral("R5b"), 9, {{"DamId", 8888}});
    h.animal(QStringLiteral("R5ok"), 9, {{"SireId", bull}, {"DamId", 0}});
    // Two events before birth, one after; one after death; one before a sale.
    const qint64 eventsEarly = h.animal(QStringLiteral("R6"), 9, {{"DOB", "2025-05-01"}});
    h.event(eventsEarly, weigh, QStringLiteral("2025-04-15"));
    h.event(eventsEarly, weigh, QStringLiteral("2025-04-01"));
    h.event(eventsEarly, weigh, QStringLiteral("2025-05-01"));
    const qint64 eventsLate = h.animal(QStringLiteral("R7"), 1, {{"DateDied", "2025-08-01"}}, 2);
    h.event(eventsLate, weigh, QStringLiteral("2025-09-01"));
    h.event(soldLater, weigh, QStringLiteral("2025-05-31"));
    // Weaned lighter than born; heavier is fine.
    const qint64 light =
        h.animal(QStringLiteral("R8"), 4, {{"BirthWeight", 90}, {"WeaningWeight", 80.5}});
    h.animal(QStringLiteral("R8ok"), 4, {{"BirthWeight", 70}, {"WeaningWeight", 300}});
    // One tag on two active animals (case apart); a sold animal may share it.
    const qint64 tagA = h.animal(QStringLiteral("T9"), 4);
    const qint64 tagB = h.animal(QStringLiteral("t9"), 4, {}, 0, h.south);
    h.animal(QStringLiteral("T9"), 4, {{"SoldDate", "2025-01-01"}}, 1);
    // Dates after today: a birth, a weaning and an event; today itself is fine.
    const qint64 future =
        h.animal(QStringLiteral("R10a"), 5, {{"DOB", "2027-01-01"}, {"WeaningDate", "2026-12-01"}});
    const qint64 futureEvent = h.animal(QStringLiteral("R10b"), 5, {{"DOB", "2026-06-15"}});
    h.event(futureEvent, weigh, QStringLiteral("2026-07-01"));
    h.event(futureEvent, weigh, QStringLiteral("2026-06-15"));

    const auto line = [](qint64 id, const QString& tag, const QString& what) {
        return QStringLiteral("%1|%2|%3").arg(tag).arg(id).arg(what);
    };
    compare(
        run(QStringLiteral("Herd Check.rpt")),
        {
            QStringLiteral("# Sold or died before it was born"),
            line(soldEarly, "R1a", "Sold 01/01/2025, born 03/01/2025"),
            line(diedEarly, "R1b", "Died 05/01/2024, born 06/01/2024"),
            QStringLiteral("SUB Sold or died before it was born: 2"),
            QStringLiteral("# Both sold and died"),
            line(both, "R2", "Sold 02/02/2025 and died with no date"),
            QStringLiteral("SUB Both sold and died: 1"),
            QStringLiteral("# Dam is a male animal"),
            line(bullDam, "R3", QStringLiteral("Dam M3 (Id %1) is a Bull").arg(bull)),
            QStringLiteral("SUB Dam is a male animal: 1"),
            QStringLiteral("# Dam less than a year old at the calf's birth"),
            line(youngDam, "R4",
                 QStringLiteral("Born 03/01/2025 to dam M2 (Id %1), born 06/01/2024: 273 "
                                "days old at the birth")
                     .arg(young)),
            QStringLiteral("SUB Dam less than a year old at the calf's birth: 1"),
            QStringLiteral("# Sire or dam not in the herd"),
            line(noSire, "R5a", "Sire Id 9999 is not in the herd"),
            line(noDam, "R5b", "Dam Id 8888 is not in the herd"),
            QStringLiteral("SUB Sire or dam not in the herd: 2"),
            QStringLiteral("# Events dated before the animal's birth"),
            line(eventsEarly, "R6",
                 "2 events before its birth on 05/01/2025, the first on 04/01/2025"),
            QStringLiteral("SUB Events dated before the animal's birth: 1"),
            QStringLiteral("# Events dated after the animal's death or sale"),
            line(eventsLate, "R7", "1 event after its death on 08/01/2025, the last on 09/01/2025"),
            QStringLiteral("SUB Events dated after the animal's death or sale: 1"),
            QStringLiteral("# Weaning weight below birth weight"),
            line(light, "R8", "Weaned at 80.5 lb, born at 90 lb"),
            QStringLiteral("SUB Weaning weight below birth weight: 1"),
            QStringLiteral("# Active animals sharing a tag"),
            line(tagA, "T9", QStringLiteral("Tag also on Id %1").arg(tagB)),
            line(tagB, "t9", QStringLiteral("Tag also on Id %1").arg(tagA)),
            QStringLiteral("SUB Active animals sharing a tag: 2"),
            QStringLiteral("# Dates in the future"),
            line(future, "R10a", "born 01/01/2027, weaned 12/01/2026"),
            line(futureEvent, "R10b", "1 event dated after today, the last on 07/01/2026"),
            QStringLiteral("SUB Dates in the future: 2"),
            QStringLiteral("TOTAL Records that cannot be true: 14"),
        });
}

void TestHerdRecords::herdCheckOfACleanHerd()
{
    Herd h;
    Clock::setToday(QDate(2026, 6, 15));
    const qint64 cow = h.animal(QStringLiteral("C1"), 1, {{"DOB", "2018-03-01"}});
    h.animal(QStringLiteral("K1"), 5, {{"DOB", "2026-03-01"}, {"DamId", cow}});
    compare(run(QStringLiteral("Herd Check.rpt")),
            {QStringLiteral("! Every record can be true: the herd check found nothing to mend.")});
}

QTEST_GUILESS_MAIN(TestHerdRecords)
#include "tst_herdrecords.moc"
