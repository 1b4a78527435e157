#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The cow-calf performance figures that extension services and breed
// associations teach: adjusted weaning and yearling weights, weaning ratios,
// calving distribution and intervals. Pure arithmetic on plain records; the
// age-of-dam table is read from the herd file.
namespace HerdScience {

// Sex class of a calf's contemporary group. Bull and steer calves are male.
enum class SexClass { Bull, Steer, Heifer, Unknown };

// From the animal's type: bulls (2, 8, 10, 11), steers (4, 9), heifers (3, 5)
// and cows (by the type's name); any other type has no sex class.
SexClass sexClassOf(int typeCode, const QString& typeDesc);
QString sexClassName(SexClass sex); // "Bulls", "Steers", "Heifers", "Unknown"
QString sexName(SexClass sex);      // "Bull", "Steer", "Heifer", ""
inline bool isMale(SexClass sex)
{
    return sex == SexClass::Bull || sex == SexClass::Steer;
}

// One row of the age-of-dam table: pounds added for a dam of fromAge to
// toAge years (no toAge: and older).
struct DamAgeRow {
    int fromAge = 0;
    std::optional<int> toAge;
    double maleLb = 0;
    double femaleLb = 0;
};
using DamAgeTable = QList<DamAgeRow>;

// The figures of the default table, as stored in a new herd file.
DamAgeTable defaultDamAgeTable();
// The table stored in the herd file; false with the engine's words on failure.
bool loadDamAgeTable(const QSqlDatabase& db, DamAgeTable* table, QString* error);
// The adjustment for a dam of this age, or none when the table has no row for it.
std::optional<double> damAgeAdjustment(const DamAgeTable& table, int damAge, bool male);

// The dam's age in years at her calf's birth, to the nearest year, the way
// ranchers count it: a heifer calving at 23 months is a two-year-old.
// None when either date is missing or the dam was not born before the calf.
std::optional<int> damAgeAtCalving(const QDate& damBirth, const QDate& calfBirth);

// Whole years completed on a day (a cow's age on a report).
std::optional<int> ageInYears(const QDate& born, const QDate& on);

// Calves may be weaned at 160 to 250 days for an adjusted weight.
constexpr int MinWeaningAge = 160;
constexpr int MaxWeaningAge = 250;

// What is known of one calf.
struct Calf {
    qint64 animalId = 0;
    QString tag;
    SexClass sex = SexClass::Unknown;
    QDate birth;
    std::optional<double> birthWeight;
    QDate weaningDate;
    std::optional<double> weaningWeight;
    QDate yearlingDate;
    std::optional<double> yearlingWeight;
    qint64 damId = 0; // 0: no dam recorded
    QDate damBirth;   // invalid when the dam or her birth date is unknown
    qint64 sireId = 0;
};

// The weaning figures of one calf. An unadjusted calf carries the reason and
// no made-up figure; the actual facts (age, dam's age, gain) are kept where known.
struct Weaning {
    std::optional<int> ageDays; // weaning date minus birth date
    std::optional<int> damAge;
    std::optional<double> dailyGain; // (weaning - birth weight) / age
    std::optional<double> adjusted205;
    QString notAdjustedReason; // empty when adjusted205 is set
};
Weaning adjust205(const Calf& calf, const DamAgeTable& table);

// (yearling - weaning weight) / days between the weighings * 160 + Adj205, or none.
std::optional<double> adjust365(const Calf& calf, const std::optional<double>& adjusted205);

// A calf's contemporary group: its sex class and the year it was weaned.
struct Contemporaries {
    SexClass sex = SexClass::Unknown;
    int year = 0;
    bool operator==(const Contemporaries&) const = default;
};
inline size_t qHash(const Contemporaries& g, size_t seed = 0)
{
    return ::qHash(int(g.sex) * 10000 + g.year, seed);
}

// Adj205 / mean Adj205 of the calf's group * 100, index by index; none for an
// unadjusted calf. groups[i] and adjusted[i] describe the same calf.
QList<std::optional<double>> weaningRatios(const QList<Contemporaries>& groups,
                                           const QList<std::optional<double>>& adjusted);

// Calving distribution of one season in 21-day periods.
struct CalvingSeason {
    int year = 0;
    QDate start;                  // the third calving of a mature cow (or the first calving)
    bool startFromMature = false; // false: fewer than three mature cows calved
    QDate firstCalving, lastCalving;
    int spanDays = 0;         // last minus first calving
    int periodCounts[4] = {}; // days 1-21 (and earlier), 22-42, 43-63, over 63
    int calves = 0;
    double periodPercent(int period) const
    {
        return calves ? periodCounts[period] * 100.0 / calves : 0.0;
    }
};
inline const char* const PeriodNames[4] = {"Days 1-21", "Days 22-42", "Days 43-63", "Over 63 days"};
// A dam of this age or more counts as mature for the season's start.
constexpr int MatureDamAge = 3;

struct Birth {
    QDate date;
    std::optional<int> damAge; // at calving
};
// The season of the calves given (all of one season). Days count from the
// start as day 1; calves born before the start fall in the first period.
CalvingSeason calvingSeason(int year, QList<Birth> births);

// Average of the days between a cow's successive calvings; twins born on one
// day are one calving. None for fewer than two calvings.
std::optional<double> averageCalvingInterval(QList<QDate> calvings);
// Intervals over this many days are marked on the cow performance report.
constexpr int LongCalvingInterval = 400;

} // namespace HerdScience
