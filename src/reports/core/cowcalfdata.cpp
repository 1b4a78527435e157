/*
 * Reads the herd's cows, calves and heifers with fixed SQL and turns them into the rows of the
 * cow/calf reports. The stream classes each hold one open query and hand out a cow, a weaning
 * group or a birth year per call; start() must succeed before next(), which uses the query without
 * checking it. The list functions drain those streams or, for the two rankings, walk the weaning
 * groups and gather figures by dam before sorting. The SQL ordering is part of the logic: groups,
 * seasons and dams are told apart only by a change of key between neighbouring rows.
 */
#include "cowcalfdata.h"

#include "db/dates.h"
#include "db/dberror.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

using namespace HerdScience;

namespace CowCalfData {

namespace {

// A weight as stored; empty, unreadable or zero means "not weighed".
std::optional<double> weight(const QVariant& v)
{
    // A NULL column is ruled out first, then text that is not a number, then zero and below: "abc"
    // and 0 both give nullopt, 82.5 gives 82.5. Means and minimums therefore see real weights
    // only.
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double w = v.toDouble(&ok);
    return ok && w > 0 ? std::optional<double>(w) : std::nullopt;
}

QDate storedDate(const QVariant& v)
{
    return DateForm::fromStored(v);
}

// Forward-only must be set before exec to take effect. It spares the driver from caching rows
// already passed, so callers may only step ahead with next().
bool run(QSqlQuery& q, const QString& sql, QString* error)
{
    q.setForwardOnly(true);
    if (q.exec(sql))
        return true;
    if (error)
        *error = DbError::engineWords(q.lastError());
    return false;
}

// A running mean that passes over missing values: 500, empty and 600 give 1100 / 2 = 550. With
// nothing added, value() is empty rather than a division by zero, and count tells how many values
// went in.
struct Mean {
    double total = 0;
    int count = 0;
    void add(const std::optional<double>& v)
    {
        if (v) {
            total += *v;
            ++count;
        }
    }
    std::optional<double> value() const
    {
        return count ? std::optional<double>(total / count) : std::nullopt;
    }
};

// The active cows, and heifers that have calved: `AnimalHeader` rows with
// location, as a FROM/WHERE clause for the cow lists.
const char* const ActiveCows = "FROM AnimalHeader a "
                               "JOIN Type t ON t.TypeId = a.TypeCode "
                               "LEFT JOIN Pasture p ON p.PastureId = a.PastureId "
                               "WHERE a.SoldCheckbox = 0 AND a.DiedCheckBox = 0 "
                               "AND (t.TypeDesc = 'Cow' OR (a.TypeCode = 3 AND EXISTS "
                               "(SELECT 1 FROM AnimalHeader k WHERE k.DamId = a.AnimalId))) ";

} // namespace

namespace Sql {

QString damAgeTable()
{
    return QStringLiteral(
        "SELECT FromAge, ToAge, MaleLb, FemaleLb FROM DamAgeAdjustment ORDER BY FromAge");
}

// The correlated subquery picks one calf id per cow, so a cow never takes more than one row. "DOB
// IS NULL" sorts as 0 before 1, which puts dated calves ahead of undated ones; on equal dates, as
// with twins, the higher AnimalId wins. The outer query reuses the alias a and joins Pasture again
// because the inner one passes on only a.* and LatestCalf. CowStream::next reads the columns by
// position.
QString cowsWithLatestCalf()
{
    return QStringLiteral(
               "SELECT p.PastureName, a.AnimalId, a.Tag, a.DOB, a.Description, "
               "c.AnimalId, c.Tag, ct.TypeDesc, c.DOB, c.BirthWeight, s.Tag, c.TypeCode "
               "FROM (SELECT a.*, "
               "(SELECT k.AnimalId FROM AnimalHeader k WHERE k.DamId = a.AnimalId "
               "ORDER BY k.DOB IS NULL, k.DOB DESC, k.AnimalId DESC LIMIT 1) AS LatestCalf ") +
           QLatin1String(ActiveCows) +
           QStringLiteral(
               ") a LEFT JOIN AnimalHeader c ON c.AnimalId = a.LatestCalf "
               "LEFT JOIN Type ct ON ct.TypeId = c.TypeCode "
               "LEFT JOIN AnimalHeader s ON s.AnimalId = c.SireId "
               "LEFT JOIN Pasture p ON p.PastureId = a.PastureId "
               "ORDER BY p.PastureName COLLATE NOCASE, a.Tag COLLATE NOCASE, a.AnimalId");
}

// WeaningYear is taken only from a real calendar date: SQLite turns 2023-02-30 into 2023-03-02,
// which differs from the stored text, so that row gets year 0, as does a missing date. Year 0
// sorts last under DESC. WeanedGroups::read casts SexClass straight to the enum, so the numbers 0
// to 3 must agree with the enum's values, and it reads the columns by position.
QString weanedCalves()
{
    // Ordered by contemporary group (weaning year, newest first; sex class), then
    // tag: the keys are worked out here so that the groups are the engine's.
    return QStringLiteral(
        "SELECT c.AnimalId, c.Tag, c.TypeCode, t.TypeDesc, c.DOB, c.BirthWeight, "
        "c.WeaningDate, c.WeaningWeight, c.YearlingWtDate, c.YearlingWeight, c.DamId, "
        "d.DOB, c.SireId, "
        "CASE WHEN date(substr(c.WeaningDate, 1, 10)) = substr(c.WeaningDate, 1, 10) "
        "THEN CAST(substr(c.WeaningDate, 1, 4) AS INTEGER) ELSE 0 END AS WeaningYear, "
        "CASE WHEN c.TypeCode IN (2, 8, 10, 11) THEN 0 WHEN c.TypeCode IN (4, 9) THEN 1 "
        "WHEN c.TypeCode IN (3, 5) OR t.TypeDesc = 'Cow' THEN 2 ELSE 3 END AS SexClass "
        "FROM AnimalHeader c LEFT JOIN Type t ON t.TypeId = c.TypeCode "
        "LEFT JOIN AnimalHeader d ON d.AnimalId = c.DamId "
        "WHERE c.WeaningDate IS NOT NULL OR c.WeaningWeight IS NOT NULL "
        "ORDER BY WeaningYear DESC, SexClass, c.Tag COLLATE NOCASE, c.AnimalId");
}

// One row per calf, not per calving date. Sorting by DamId keeps a dam's calves together, which
// cowPerformance relies on to close one dam before the next.
QString calvings()
{
    return QStringLiteral(
        "SELECT DamId, DOB FROM AnimalHeader WHERE DamId IS NOT NULL ORDER BY DamId");
}

// The tag order matters beyond this query: cowPerformance sorts stably, so cows of equal rank keep
// it.
QString activeCows()
{
    return QStringLiteral("SELECT a.AnimalId, a.Tag, a.DOB, p.PastureName ") +
           QLatin1String(ActiveCows) + QStringLiteral("ORDER BY a.Tag COLLATE NOCASE, a.AnimalId");
}

// Sorting by the year alone is enough for SeasonStream, which needs each year's calves side by
// side; within a year the order is not fixed. Animals with an acquisition date are left out, so
// only calves born into the herd count.
QString seasonCalves()
{
    return QStringLiteral("SELECT c.DOB, c.TypeCode, t.TypeDesc, c.BirthWeight, d.DOB "
                          "FROM AnimalHeader c LEFT JOIN Type t ON t.TypeId = c.TypeCode "
                          "LEFT JOIN AnimalHeader d ON d.AnimalId = c.DamId "
                          "WHERE c.DOB IS NOT NULL AND c.DateAcquired IS NULL "
                          "ORDER BY substr(c.DOB, 1, 4) DESC");
}

// The inner join drops animals whose type is unknown, while the left joins keep heifers without a
// pasture or a dam on file.
QString heifers()
{
    return QStringLiteral(
        "SELECT a.AnimalId, a.Tag, t.TypeDesc, p.PastureName, a.DOB, a.DamId, d.Tag "
        "FROM AnimalHeader a JOIN Type t ON t.TypeId = a.TypeCode "
        "LEFT JOIN Pasture p ON p.PastureId = a.PastureId "
        "LEFT JOIN AnimalHeader d ON d.AnimalId = a.DamId "
        "WHERE a.TypeCode IN (3, 5) AND a.SoldCheckbox = 0 AND a.DiedCheckBox = 0 "
        // A heifer that has calved is in the cow herd already.
        "AND NOT EXISTS (SELECT 1 FROM AnimalHeader k WHERE k.DamId = a.AnimalId)");
}

} // namespace Sql

// Each start makes a fresh query, so a stream can be started again from the first cow.
bool CowStream::start(const QSqlDatabase& db, QString* error)
{
    m_query = std::make_unique<QSqlQuery>(db);
    return run(*m_query, Sql::cowsWithLatestCalf(), error);
}

// False means either the end or a failure, and only a failure writes *error. Callers pass in an
// empty string and test it afterwards to tell the two apart.
bool CowStream::next(CowWithCalf* r, QString* error)
{
    QSqlQuery& q = *m_query;
    if (!q.next()) {
        if (q.lastError().isValid() && error)
            *error = q.lastError().text();
        return false;
    }
    *r = CowWithCalf();
    r->location = q.value(0).toString();
    r->cowId = q.value(1).toLongLong();
    r->cowTag = q.value(2).toString();
    r->cowBirth = storedDate(q.value(3));
    r->cowDescription = q.value(4).toString();
    // A cow without a calf has NULL in the calf columns, which toLongLong() turns into 0, the mark
    // for "no calf recorded".
    r->calfId = q.value(5).toLongLong();
    r->calfTag = q.value(6).toString();
    r->calfType = q.value(7).toString();
    r->calfSex = sexClassOf(q.value(11).toInt(), r->calfType);
    r->calfBirth = storedDate(q.value(8));
    r->calfBirthWeight = weight(q.value(9));
    r->sireTag = q.value(10).toString();
    return true;
}

bool cowsWithLatestCalf(const QSqlDatabase& db, QList<CowWithCalf>* rows, QString* error)
{
    CowStream stream;
    if (!stream.start(db, error))
        return false;
    // The caller's list is cleared only once the query has started. If a later row fails, the cows
    // read so far stay in it and the function returns false.
    rows->clear();
    CowWithCalf r;
    QString why;
    while (stream.next(&r, &why))
        rows->append(r);
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

// The dam age table has to be loaded before the first row, because read() adjusts each calf as it
// comes. Clearing m_pending keeps a calf held over from an earlier run out of the new one.
bool WeanedGroups::start(const QSqlDatabase& db, QString* error)
{
    if (!loadDamAgeTable(db, &m_table, error))
        return false;
    m_query = std::make_unique<QSqlQuery>(db);
    m_pending = false;
    return run(*m_query, Sql::weanedCalves(), error);
}

// Fills one calf from the current row and works out its figures, all but the ratio, which needs
// the whole group and is set in next(). False stands for the end and for an error; next() looks at
// the query to tell which.
bool WeanedGroups::read(WeanedCalf* w, int* sexKey)
{
    QSqlQuery& q = *m_query;
    if (!q.next())
        return false;
    *w = WeanedCalf();
    Calf& c = w->calf;
    c.animalId = q.value(0).toLongLong();
    c.tag = q.value(1).toString();
    w->typeDesc = q.value(3).toString();
    *sexKey = q.value(14).toInt();
    // The bound keeps the cast within the enum: a key below 0 becomes 0 and one above Unknown
    // becomes Unknown.
    c.sex = SexClass(qBound(0, *sexKey, int(SexClass::Unknown)));
    c.birth = storedDate(q.value(4));
    c.birthWeight = weight(q.value(5));
    c.weaningDate = storedDate(q.value(6));
    c.weaningWeight = weight(q.value(7));
    c.yearlingDate = storedDate(q.value(8));
    c.yearlingWeight = weight(q.value(9));
    c.damId = q.value(10).toLongLong();
    c.damBirth = storedDate(q.value(11));
    c.sireId = q.value(12).toLongLong();
    w->weaningYear = q.value(13).toInt();
    w->weaning = adjust205(c, m_table);
    // The 365-day figure builds on the 205-day one, so it must come after adjust205.
    w->adjusted365 = adjust365(c, w->weaning.adjusted205);
    return true;
}

// Gathers calves until year or sex class changes. The row that shows the change has already been
// taken from the query, so it is kept in m_next and opens the next group. With rows 2023 bull,
// 2023 bull, 2023 steer, the first call returns two calves and holds the steer.
bool WeanedGroups::next(QList<WeanedCalf>* group, QString* error)
{
    group->clear();
    WeanedCalf w;
    int sex = 0;
    if (m_pending) {
        group->append(std::move(m_next));
        m_pending = false;
    } else if (read(&w, &sex)) {
        group->append(std::move(w));
    }
    // No held calf and no row: the query is at its end or has failed.
    if (group->isEmpty()) {
        if (m_query->lastError().isValid() && error)
            *error = m_query->lastError().text();
        return false;
    }
    const int year = group->first().weaningYear;
    const SexClass sexClass = group->first().calf.sex;
    // w may be reused after being moved from, because read() resets it before filling it.
    while (read(&w, &sex)) {
        if (w.weaningYear != year || w.calf.sex != sexClass) {
            m_next = std::move(w);
            m_pending = true;
            break;
        }
        group->append(std::move(w));
    }
    // When a calf is pending the query has just delivered a row, so there is no error to look for.
    // Otherwise the loop may have stopped on a failure, and an incomplete group is refused because
    // its mean would be wrong.
    if (!m_pending && m_query->lastError().isValid()) {
        if (error)
            *error = m_query->lastError().text();
        return false;
    }
    // Ratios against the group's mean.
    QList<Contemporaries> groups;
    // The two lists run parallel to the group, one entry per calf, even where the 205-day weight
    // is missing, so that ratios[i] belongs to calf i.
    QList<std::optional<double>> adjusted;
    groups.reserve(group->size());
    adjusted.reserve(group->size());
    for (const WeanedCalf& c : *group) {
        groups.append({c.calf.sex, c.weaningYear});
        adjusted.append(c.weaning.adjusted205);
    }
    const QList<std::optional<double>> ratios = weaningRatios(groups, adjusted);
    for (qsizetype i = 0; i < group->size(); ++i)
        (*group)[i].ratio = ratios[i];
    return true;
}

bool weanedCalves(const QSqlDatabase& db, QList<WeanedCalf>* rows, QString* error)
{
    WeanedGroups groups;
    if (!groups.start(db, error))
        return false;
    rows->clear();
    QList<WeanedCalf> group;
    QString why;
    while (groups.next(&group, &why))
        rows->append(group);
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

// Expects the calves in the order weanedCalves() gives. Only the last group is compared with, so a
// group whose calves are not adjacent would appear twice.
QList<WeaningGroup> weaningGroups(const QList<WeanedCalf>& calves)
{
    QList<WeaningGroup> groups;
    Mean weightMean, ageMean, adjMean, gainMean;
    // Writes the running means into the last group and resets them for the next. It does nothing
    // before the first group exists.
    auto close = [&] {
        if (groups.isEmpty())
            return;
        WeaningGroup& g = groups.last();
        g.meanWeight = weightMean.value();
        g.meanAge = ageMean.value();
        g.meanAdjusted205 = adjMean.value();
        g.meanDailyGain = gainMean.value();
        weightMean = ageMean = adjMean = gainMean = Mean();
    };
    for (const WeanedCalf& w : calves) {
        if (groups.isEmpty() || groups.last().year != w.weaningYear ||
            groups.last().sex != w.calf.sex) {
            // The finished group must be closed before the new one is appended, since close()
            // writes to whichever group is last.
            close();
            groups.append({w.weaningYear, w.calf.sex, 0, 0, {}, {}, {}, {}});
        }
        WeaningGroup& g = groups.last();
        ++g.calves;
        if (w.weaning.adjusted205)
            ++g.adjusted;
        // Each mean counts only the calves that have that figure, so the means of one group may
        // rest on different numbers of calves.
        weightMean.add(w.calf.weaningWeight);
        if (w.weaning.ageDays)
            ageMean.add(double(*w.weaning.ageDays));
        adjMean.add(w.weaning.adjusted205);
        gainMean.add(w.weaning.dailyGain);
    }
    // No change of key follows the last group, so it is closed here.
    close();
    return groups;
}

// Works in three passes: weaning figures summed by dam, calvings summed by dam, then the active
// cows, who pick up both by their id. *rows is replaced only when all three succeed; *season is
// already set after the second.
bool cowPerformance(const QSqlDatabase& db, const QDate& today, QList<CowPerformance>* rows,
                    int* season, QString* error)
{
    // The calves' figures, one contemporary group at a time, summed by dam.
    struct Progeny {
        Mean weight, adjusted, ratio;
    };
    QHash<qint64, Progeny> byDam;
    {
        WeanedGroups groups;
        if (!groups.start(db, error))
            return false;
        QList<WeanedCalf> group;
        QString why;
        while (groups.next(&group, &why))
            for (const WeanedCalf& w : group) {
                // A damId of 0 means no dam recorded; without this check all such calves would be
                // summed as the offspring of one cow.
                if (w.calf.damId == 0)
                    continue;
                Progeny& p = byDam[w.calf.damId];
                p.weight.add(w.calf.weaningWeight);
                p.adjusted.add(w.weaning.adjusted205);
                // An empty ratio adds nothing, so ratio.count ends up as the number of rated
                // calves and can be lower than the number weaned.
                p.ratio.add(w.ratio);
            }
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    }

    // Each dam's calvings, dam by dam: what the report says of them.
    struct Calvings {
        int born = 0;
        std::optional<double> interval;
        QDate last;
        int latestPastYear = 0; // the latest year up to today's with a calving
        bool longInterval = false;
    };
    QHash<qint64, Calvings> calvings;
    int latestSeason = 0;
    {
        QSqlQuery q(db);
        if (!run(q, Sql::calvings(), error))
            return false;
        qint64 dam = 0;
        QList<QDate> dates;
        int born = 0;
        // Sums up the dam whose rows have just ended and clears the collectors. The born == 0
        // guard makes the call before the first dam harmless.
        auto close = [&] {
            if (born == 0)
                return;
            Calvings c;
            c.born = born;
            // Undated calves still count in born but are taken out here, so that the intervals and
            // the last calving rest on known dates.
            dates.removeAll(QDate());
            std::sort(dates.begin(), dates.end());
            c.interval = averageCalvingInterval(dates);
            if (!dates.isEmpty())
                c.last = dates.last();
            // Compares each calving with the one before it. Twins born on one day are 0 days apart
            // and so never set the mark.
            for (qsizetype i = 1; i < dates.size(); ++i)
                if (dates[i - 1].daysTo(dates[i]) > LongCalvingInterval)
                    c.longInterval = true;
            // Calvings dated in a later year are ignored, so a mistyped 2092 cannot become the
            // herd's latest season and mark the other cows open.
            for (const QDate& d : dates)
                if (d.year() <= today.year())
                    c.latestPastYear = std::max(c.latestPastYear, d.year());
            latestSeason = std::max(latestSeason, c.latestPastYear);
            calvings.insert(dam, c);
            dates.clear();
            born = 0;
        };
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // The previous dam must be closed before dam takes the new id, because close() files
            // its result under dam.
            if (id != dam)
                close();
            dam = id;
            ++born;
            dates.append(storedDate(q.value(1)));
        }
        if (q.lastError().isValid()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        // The last dam has no following row to trigger close(). This comes after the error check,
        // so a broken read is never summed.
        close();
    }
    if (season)
        *season = latestSeason;

    QSqlQuery q(db);
    if (!run(q, Sql::activeCows(), error))
        return false;
    QList<CowPerformance> cows;
    while (q.next()) {
        CowPerformance c;
        c.cowId = q.value(0).toLongLong();
        c.cowTag = q.value(1).toString();
        c.age = ageInYears(storedDate(q.value(2)), today);
        c.location = q.value(3).toString();
        // A cow without calvings gets a default Calvings: none born, no interval and
        // latestPastYear 0.
        const Calvings k = calvings.value(c.cowId);
        c.calvesBorn = k.born;
        c.averageInterval = k.interval;
        c.lastCalving = k.last;
        c.longInterval = k.longInterval;
        // With latestSeason 2024, a cow whose latest year is 2023 is open, and so is one who never
        // calved (0). If the herd has no usable calving date, no cow is marked.
        c.openThisSeason = latestSeason != 0 && k.latestPastYear != latestSeason;
        const auto p = byDam.constFind(c.cowId);
        // Cows with no weaned calf are not in the hash and keep empty averages and 0 rated calves.
        if (p != byDam.constEnd()) {
            c.averageWeaningWeight = p->weight.value();
            c.averageAdjusted205 = p->adjusted.value();
            c.averageRatio = p->ratio.value();
            c.ratedCalves = p->ratio.count;
        }
        cows.append(c);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Cows with a ratio come first, highest on top. Where the ratios are equal or both missing
    // neither comes first, and the stable sort leaves them in the query's tag order.
    std::stable_sort(cows.begin(), cows.end(),
                     [](const CowPerformance& a, const CowPerformance& b) {
                         if (a.averageRatio.has_value() != b.averageRatio.has_value())
                             return a.averageRatio.has_value();
                         return a.averageRatio && *a.averageRatio > *b.averageRatio;
                     });
    *rows = std::move(cows);
    return true;
}

// m_pending is reset so that the first next() steps onto a row instead of taking the query to be
// on one.
bool SeasonStream::start(const QSqlDatabase& db, QString* error)
{
    m_query = std::make_unique<QSqlQuery>(db);
    m_pending = false;
    return run(*m_query, Sql::seasonCalves(), error);
}

bool SeasonStream::next(SeasonStats* out, QString* error)
{
    // The engine gives the calves season by season, newest first; one season
    // is gathered at a time.
    QSqlQuery& q = *m_query;
    SeasonStats st;
    Mean birthWeight;
    QList<Birth> births;
    int year = 0;
    // A pending calf is still the query's current row, so no step is taken for it; calling
    // q.next() here would skip the first calf of the season.
    auto more = [&] { return m_pending || q.next(); };
    while (more()) {
        m_pending = false;
        const QDate born = storedDate(q.value(0));
        // A DOB that is stored but cannot be read as a date belongs to no season, so the calf is
        // left out of every count.
        if (!born.isValid())
            continue;
        // For birth years 2024, 2024, 2023 the first call counts two calves and stops with the
        // query on the 2023 row, which the next call reads again.
        if (year != 0 && born.year() != year) {
            m_pending = true; // the first calf of the next season
            break;
        }
        year = born.year();
        ++st.calves;
        switch (sexClassOf(q.value(1).toInt(), q.value(2).toString())) {
        case SexClass::Bull:
            ++st.bulls;
            break;
        case SexClass::Steer:
            ++st.steers;
            break;
        case SexClass::Heifer:
            ++st.heifers;
            break;
        case SexClass::Unknown:
            ++st.unknownSex;
            break;
        }
        if (const std::optional<double> bw = weight(q.value(3))) {
            birthWeight.add(bw);
            // The first weight sets both bounds; later ones can only widen them.
            st.birthWeightMin = st.birthWeightMin ? std::min(*st.birthWeightMin, *bw) : *bw;
            st.birthWeightMax = st.birthWeightMax ? std::max(*st.birthWeightMax, *bw) : *bw;
        }
        births.append({born, damAgeAtCalving(storedDate(q.value(4)), born)});
    }
    // The year stays 0 only if no dated calf was found, which means the end or a failed read.
    if (year == 0) {
        if (q.lastError().isValid() && error)
            *error = q.lastError().text();
        return false;
    }
    st.year = year;
    st.weighed = birthWeight.count;
    st.birthWeightMean = birthWeight.value();
    st.distribution = calvingSeason(year, births);
    *out = st;
    return true;
}

bool calvingSeasons(const QSqlDatabase& db, QList<SeasonStats>* seasons, QString* error)
{
    SeasonStream stream;
    if (!stream.start(db, error))
        return false;
    seasons->clear();
    SeasonStats s;
    QString why;
    while (stream.next(&s, &why))
        seasons->append(s);
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

// Every weaned calf in the herd is read, not just the heifers' own rows, because a dam's average
// covers all her weaned calves, the candidate herself included.
bool heiferCandidates(const QSqlDatabase& db, QList<HeiferCandidate>* rows, QString* error)
{
    // The heifers first; then the calves' figures, one contemporary group at a
    // time, kept for the heifers and summed by dam.
    QSqlQuery q(db);
    if (!run(q, Sql::heifers(), error))
        return false;
    QList<HeiferCandidate> heifers;
    // Dam ids run parallel to heifers, since HeiferCandidate has no field for them. Both this list
    // and byId hold positions, so heifers must not be reordered before the dam figures are filled
    // in.
    QList<qint64> dams;
    QHash<qint64, qsizetype> byId;
    while (q.next()) {
        HeiferCandidate h;
        h.animalId = q.value(0).toLongLong();
        h.tag = q.value(1).toString();
        h.typeDesc = q.value(2).toString();
        h.location = q.value(3).toString();
        h.birth = storedDate(q.value(4));
        dams.append(q.value(5).toLongLong());
        h.damTag = q.value(6).toString();
        byId.insert(h.animalId, heifers.size());
        heifers.append(h);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QHash<qint64, Mean> damRatios;
    {
        WeanedGroups groups;
        if (!groups.start(db, error))
            return false;
        QList<WeanedCalf> group;
        QString why;
        while (groups.next(&group, &why))
            for (const WeanedCalf& w : group) {
                if (w.calf.damId != 0)
                    damRatios[w.calf.damId].add(w.ratio);
                // Only candidates are in byId; for other calves the dam's sum is all that is
                // needed. A heifer never reached here keeps weaned false.
                const auto at = byId.constFind(w.calf.animalId);
                if (at == byId.constEnd())
                    continue;
                HeiferCandidate& h = heifers[*at];
                h.weaned = true;
                h.adjusted205 = w.weaning.adjusted205;
                h.ratio = w.ratio;
                h.adjusted365 = w.adjusted365;
                h.notAdjustedReason = w.weaning.notAdjustedReason;
            }
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    }
    // This waits until all groups are read, since a dam's calves are spread over several years and
    // sexes.
    for (qsizetype i = 0; i < heifers.size(); ++i) {
        const qint64 damId = dams[i];
        const auto dam = damRatios.constFind(damId);
        if (damId != 0 && dam != damRatios.constEnd()) {
            heifers[i].damAverageRatio = dam->value();
            heifers[i].damRatedCalves = dam->count;
        }
    }
    // Compares own ratio, then the dam's average, then the tag without regard to case, then the
    // id. Heifers with ratios 104 and 98 come before one without a ratio, even if her dam averages
    // 110. The id settles every tie, so the order is the same each time although std::sort is not
    // stable.
    std::sort(heifers.begin(), heifers.end(),
              [](const HeiferCandidate& a, const HeiferCandidate& b) {
                  if (a.ratio.has_value() != b.ratio.has_value())
                      return a.ratio.has_value();
                  if (a.ratio && *a.ratio != *b.ratio)
                      return *a.ratio > *b.ratio;
                  if (a.damAverageRatio.has_value() != b.damAverageRatio.has_value())
                      return a.damAverageRatio.has_value();
                  if (a.damAverageRatio && *a.damAverageRatio != *b.damAverageRatio)
                      return *a.damAverageRatio > *b.damAverageRatio;
                  const int byTag = a.tag.compare(b.tag, Qt::CaseInsensitive);
                  return byTag != 0 ? byTag < 0 : a.animalId < b.animalId;
              });
    *rows = std::move(heifers);
    return true;
}

} // namespace CowCalfData
