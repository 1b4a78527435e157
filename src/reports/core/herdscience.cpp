/*
 * Computes cow-calf figures from plain records, with no state between calls. A dam age table,
 * built in or loaded from the database, goes into adjust205, which gets the dam's age from
 * damAgeAtCalving and the pounds to add from damAgeAdjustment. Its adjusted weight is then the
 * input of adjust365 and weaningRatios, so it has to be worked out first. The calving season and
 * interval functions stand alone and work on their own copies of the lists. A figure that cannot
 * be worked out is returned as an empty optional, not as zero.
 */
#include "herdscience.h"

#include "cowcalfdata.h"
#include "db/dberror.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace HerdScience {

SexClass sexClassOf(int typeCode, const QString& typeDesc)
{
    switch (typeCode) {
    case 2:
    case 8:
    case 10:
    case 11:
        return SexClass::Bull;
    case 4:
    case 9:
        return SexClass::Steer;
    case 3:
    case 5:
        return SexClass::Heifer;
    default:
        // A weaned heifer may have become a cow since.
        return typeDesc == QLatin1String("Cow") ? SexClass::Heifer : SexClass::Unknown;
    }
}

QString sexClassName(SexClass sex)
{
    switch (sex) {
    case SexClass::Bull:
        return QStringLiteral("Bulls");
    case SexClass::Steer:
        return QStringLiteral("Steers");
    case SexClass::Heifer:
        return QStringLiteral("Heifers");
    case SexClass::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString sexName(SexClass sex)
{
    switch (sex) {
    case SexClass::Bull:
        return QStringLiteral("Bull");
    case SexClass::Steer:
        return QStringLiteral("Steer");
    case SexClass::Heifer:
        return QStringLiteral("Heifer");
    case SexClass::Unknown:
        break;
    }
    return QString();
}

// Each row gives from age, to age, pounds for males and pounds for females; the empty braces leave
// the last row open-ended. A three-year-old dam adds 40 for a male calf and 36 for a heifer, and
// ages below 2 have no row.
DamAgeTable defaultDamAgeTable()
{
    return {{2, 2, 60, 54}, {3, 3, 40, 36}, {4, 4, 20, 18}, {5, 10, 0, 0}, {11, {}, 20, 18}};
}

// On a failed query the caller's table is left as it was; otherwise its old rows are replaced,
// even by an empty result. The columns are read by position, so the query must keep the order
// from, to, male, female.
bool loadDamAgeTable(const QSqlDatabase& db, DamAgeTable* table, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(CowCalfData::Sql::damAgeTable())) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    table->clear();
    while (q.next()) {
        DamAgeRow row;
        row.fromAge = q.value(0).toInt();
        // A null upper age stays empty, which damAgeAdjustment takes as "and older".
        if (!q.isNull(1))
            row.toAge = q.value(1).toInt();
        row.maleLb = q.value(2).toDouble();
        row.femaleLb = q.value(3).toDouble();
        table->append(row);
    }
    return true;
}

// The first matching row wins, so row order matters if ranges overlap. Both ends of a range are
// included.
std::optional<double> damAgeAdjustment(const DamAgeTable& table, int damAge, bool male)
{
    for (const DamAgeRow& row : table)
        if (damAge >= row.fromAge && (!row.toAge || damAge <= *row.toAge))
            return male ? row.maleLb : row.femaleLb;
    return std::nullopt;
}

std::optional<int> damAgeAtCalving(const QDate& damBirth, const QDate& calfBirth)
{
    if (!damBirth.isValid() || !calfBirth.isValid() || damBirth >= calfBirth)
        return std::nullopt;
    // Rounds to the nearest year: 700 days is 1.92 and gives 2, 900 days is 2.46 and also gives 2.
    return int(std::lround(damBirth.daysTo(calfBirth) / 365.25));
}

std::optional<int> ageInYears(const QDate& born, const QDate& on)
{
    if (!born.isValid() || !on.isValid() || born > on)
        return std::nullopt;
    int years = on.year() - born.year();
    // The year is not complete until the birthday: the day before a fifth birthday gives 4.
    if (on.month() < born.month() || (on.month() == born.month() && on.day() < born.day()))
        --years;
    return years;
}

// Goes through all the checks instead of stopping at the first, so that the reason names
// everything that is missing. For a male calf of 80 lb at birth and 500 lb at 200 days, from a
// three-year-old dam in the default table, the gain is 2.1 a day and the result 2.1 * 205 + 80 +
// 40 = 550.5.
Weaning adjust205(const Calf& calf, const DamAgeTable& table)
{
    Weaning w;
    QStringList reasons;
    if (!calf.birth.isValid())
        reasons << QStringLiteral("no birth date");
    if (!calf.weaningDate.isValid())
        reasons << QStringLiteral("no weaning date");
    if (!calf.weaningWeight)
        reasons << QStringLiteral("no weaning weight");
    if (calf.birth.isValid() && calf.weaningDate.isValid()) {
        const int age = int(calf.birth.daysTo(calf.weaningDate));
        // ageDays stays empty here, which keeps the divisions below from meeting a zero or
        // negative age.
        if (age <= 0) {
            reasons << QStringLiteral("weaning date not after the birth date");
        } else {
            // Set even when the age is out of range, so the age and the daily gain can still be
            // shown for a calf that is not adjusted.
            w.ageDays = age;
            if (age < MinWeaningAge || age > MaxWeaningAge)
                reasons << QStringLiteral("weaned at %1 days, outside %2 to %3")
                               .arg(age)
                               .arg(MinWeaningAge)
                               .arg(MaxWeaningAge);
        }
    }
    if (!calf.birthWeight)
        reasons << QStringLiteral("no birth weight");
    else if (w.ageDays && calf.weaningWeight)
        w.dailyGain = (*calf.weaningWeight - *calf.birthWeight) / *w.ageDays;
    if (calf.sex == SexClass::Unknown)
        reasons << QStringLiteral("sex unknown");
    if (calf.damId == 0) {
        reasons << QStringLiteral("no dam recorded");
    } else if (!calf.damBirth.isValid()) {
        reasons << QStringLiteral("dam's birth date unknown");
    } else if (calf.birth.isValid()) {
        w.damAge = damAgeAtCalving(calf.damBirth, calf.birth);
        if (!w.damAge)
            reasons << QStringLiteral("dam not born before the calf");
    }
    std::optional<double> adjustment;
    if (w.damAge && calf.sex != SexClass::Unknown) {
        adjustment = damAgeAdjustment(table, *w.damAge, isMale(calf.sex));
        if (!adjustment)
            reasons
                << QStringLiteral("no age-of-dam adjustment for a dam of %1 years").arg(*w.damAge);
    }
    // Past this point both weights, ageDays and adjustment are known to be set, because each gap
    // above adds a reason. A new check must do the same before its value is used below.
    if (!reasons.isEmpty()) {
        w.notAdjustedReason = reasons.join(QStringLiteral("; "));
        return w;
    }
    w.adjusted205 = (*calf.weaningWeight - *calf.birthWeight) / *w.ageDays * 205.0 +
                    *calf.birthWeight + *adjustment;
    return w;
}

// The 160 days after weaning bring 205 up to 365. With 500 lb at weaning, 900 lb 200 days later
// and an adjusted 550.5, the result is 400 / 200 * 160 + 550.5 = 870.5.
std::optional<double> adjust365(const Calf& calf, const std::optional<double>& adjusted205)
{
    if (!adjusted205 || !calf.yearlingWeight || !calf.weaningWeight ||
        !calf.yearlingDate.isValid() || !calf.weaningDate.isValid())
        return std::nullopt;
    const qint64 days = calf.weaningDate.daysTo(calf.yearlingDate);
    if (days <= 0)
        return std::nullopt;
    return (*calf.yearlingWeight - *calf.weaningWeight) / double(days) * 160.0 + *adjusted205;
}

// The first pass sums each group and the second divides by its mean, as a mean is known only once
// the whole group is read. Adjusted weights of 500 and 550 in one group have a mean of 525 and
// give ratios of about 95.2 and 104.8. groups must be at least as long as adjusted.
QList<std::optional<double>> weaningRatios(const QList<Contemporaries>& groups,
                                           const QList<std::optional<double>>& adjusted)
{
    struct Sum {
        double total = 0;
        int count = 0;
    };
    QHash<Contemporaries, Sum> sums;
    for (qsizetype i = 0; i < adjusted.size(); ++i) {
        if (!adjusted[i])
            continue;
        Sum& s = sums[groups[i]];
        s.total += *adjusted[i];
        ++s.count;
    }
    QList<std::optional<double>> ratios;
    ratios.reserve(adjusted.size());
    for (qsizetype i = 0; i < adjusted.size(); ++i) {
        if (!adjusted[i]) {
            ratios.append(std::nullopt);
            continue;
        }
        const Sum s = sums.value(groups[i]);
        // The count is at least 1, since this calf was itself added in the first pass.
        const double mean = s.total / s.count;
        ratios.append(mean > 0 ? std::optional<double>(*adjusted[i] / mean * 100.0) : std::nullopt);
    }
    return ratios;
}

CalvingSeason calvingSeason(int year, QList<Birth> births)
{
    CalvingSeason season;
    season.year = year;
    // Births without a valid date are dropped first, so they are missing from the calf count and
    // the percentages too.
    births.erase(std::remove_if(births.begin(), births.end(),
                                [](const Birth& b) { return !b.date.isValid(); }),
                 births.end());
    if (births.isEmpty())
        return season;
    std::stable_sort(births.begin(), births.end(),
                     [](const Birth& a, const Birth& b) { return a.date < b.date; });
    season.calves = int(births.size());
    season.firstCalving = births.first().date;
    season.lastCalving = births.last().date;
    season.spanDays = int(season.firstCalving.daysTo(season.lastCalving));
    int mature = 0;
    for (const Birth& b : births) {
        // The count goes up only for a mature dam, because the tests before it stop the
        // evaluation; the list must be sorted by now for the third one to be the earliest
        // possible.
        if (b.damAge && *b.damAge >= MatureDamAge && ++mature == 3) {
            season.start = b.date;
            season.startFromMature = true;
            break;
        }
    }
    if (!season.startFromMature)
        season.start = season.firstCalving;
    for (const Birth& b : births) {
        // The start itself is day 1, so a calf born 20 days later is day 21 and in the first
        // period, and one born 21 days later is in the second. Earlier births give zero or less
        // and fall in the first.
        const qint64 day = season.start.daysTo(b.date) + 1;
        const int period = day <= 21 ? 0 : day <= 42 ? 1 : day <= 63 ? 2 : 3;
        ++season.periodCounts[period];
    }
    return season;
}

std::optional<double> averageCalvingInterval(QList<QDate> calvings)
{
    calvings.erase(std::remove_if(calvings.begin(), calvings.end(),
                                  [](const QDate& d) { return !d.isValid(); }),
                   calvings.end());
    std::sort(calvings.begin(), calvings.end());
    // unique removes only neighbours that are equal, so the dates must be sorted before it.
    calvings.erase(std::unique(calvings.begin(), calvings.end()), calvings.end());
    if (calvings.size() < 2)
        return std::nullopt;
    // The gaps between successive dates add up to last minus first, so three calvings spread over
    // 730 days average 365.
    return double(calvings.first().daysTo(calvings.last())) / double(calvings.size() - 1);
}

} // namespace HerdScience
