#include "cowcalfdata.h"

#include "db/dates.h"
#include "db/dberror.h"

#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

using namespace HerdScience;

namespace CowCalfData {

namespace {

// A weight as stored; empty, unreadable or zero means "not weighed".
std::optional<double> weight(const QVariant& v)
{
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

bool run(QSqlQuery& q, const QString& sql, QString* error)
{
    q.setForwardOnly(true);
    if (q.exec(sql))
        return true;
    if (error)
        *error = DbError::engineWords(q.lastError());
    return false;
}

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

QString weanedCalves()
{
    return QStringLiteral(
        "SELECT c.AnimalId, c.Tag, c.TypeCode, t.TypeDesc, c.DOB, c.BirthWeight, "
        "c.WeaningDate, c.WeaningWeight, c.YearlingWtDate, c.YearlingWeight, c.DamId, "
        "d.DOB, c.SireId "
        "FROM AnimalHeader c LEFT JOIN Type t ON t.TypeId = c.TypeCode "
        "LEFT JOIN AnimalHeader d ON d.AnimalId = c.DamId "
        "WHERE c.WeaningDate IS NOT NULL OR c.WeaningWeight IS NOT NULL");
}

QString calvings()
{
    return QStringLiteral("SELECT DamId, DOB FROM AnimalHeader WHERE DamId IS NOT NULL");
}

QString activeCows()
{
    return QStringLiteral("SELECT a.AnimalId, a.Tag, a.DOB, p.PastureName ") +
           QLatin1String(ActiveCows) + QStringLiteral("ORDER BY a.Tag COLLATE NOCASE, a.AnimalId");
}

QString seasonCalves()
{
    return QStringLiteral("SELECT c.DOB, c.TypeCode, t.TypeDesc, c.BirthWeight, d.DOB "
                          "FROM AnimalHeader c LEFT JOIN Type t ON t.TypeId = c.TypeCode "
                          "LEFT JOIN AnimalHeader d ON d.AnimalId = c.DamId "
                          "WHERE c.DOB IS NOT NULL AND c.DateAcquired IS NULL");
}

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

bool cowsWithLatestCalf(const QSqlDatabase& db, QList<CowWithCalf>* rows, QString* error)
{
    QSqlQuery q(db);
    const QString sql = Sql::cowsWithLatestCalf();
    if (!run(q, sql, error))
        return false;
    rows->clear();
    while (q.next()) {
        CowWithCalf r;
        r.location = q.value(0).toString();
        r.cowId = q.value(1).toLongLong();
        r.cowTag = q.value(2).toString();
        r.cowBirth = storedDate(q.value(3));
        r.cowDescription = q.value(4).toString();
        r.calfId = q.value(5).toLongLong();
        r.calfTag = q.value(6).toString();
        r.calfType = q.value(7).toString();
        r.calfSex = sexClassOf(q.value(11).toInt(), r.calfType);
        r.calfBirth = storedDate(q.value(8));
        r.calfBirthWeight = weight(q.value(9));
        r.sireTag = q.value(10).toString();
        rows->append(r);
    }
    return true;
}

bool weanedCalves(const QSqlDatabase& db, QList<WeanedCalf>* rows, QString* error)
{
    DamAgeTable table;
    if (!loadDamAgeTable(db, &table, error))
        return false;
    QSqlQuery q(db);
    if (!run(q, Sql::weanedCalves(), error))
        return false;
    QList<WeanedCalf> calves;
    while (q.next()) {
        WeanedCalf w;
        Calf& c = w.calf;
        c.animalId = q.value(0).toLongLong();
        c.tag = q.value(1).toString();
        w.typeDesc = q.value(3).toString();
        c.sex = sexClassOf(q.value(2).toInt(), w.typeDesc);
        c.birth = storedDate(q.value(4));
        c.birthWeight = weight(q.value(5));
        c.weaningDate = storedDate(q.value(6));
        c.weaningWeight = weight(q.value(7));
        c.yearlingDate = storedDate(q.value(8));
        c.yearlingWeight = weight(q.value(9));
        c.damId = q.value(10).toLongLong();
        c.damBirth = storedDate(q.value(11));
        c.sireId = q.value(12).toLongLong();
        w.weaningYear = c.weaningDate.isValid() ? c.weaningDate.year() : 0;
        w.weaning = adjust205(c, table);
        w.adjusted365 = adjust365(c, w.weaning.adjusted205);
        calves.append(std::move(w));
    }
    QList<Contemporaries> groups;
    QList<std::optional<double>> adjusted;
    groups.reserve(calves.size());
    adjusted.reserve(calves.size());
    for (const WeanedCalf& w : calves) {
        groups.append({w.calf.sex, w.weaningYear});
        adjusted.append(w.weaning.adjusted205);
    }
    const QList<std::optional<double>> ratios = weaningRatios(groups, adjusted);
    for (qsizetype i = 0; i < calves.size(); ++i)
        calves[i].ratio = ratios[i];
    std::sort(calves.begin(), calves.end(), [](const WeanedCalf& a, const WeanedCalf& b) {
        if (a.weaningYear != b.weaningYear)
            return a.weaningYear > b.weaningYear;
        if (a.calf.sex != b.calf.sex)
            return a.calf.sex < b.calf.sex;
        const int byTag = a.calf.tag.compare(b.calf.tag, Qt::CaseInsensitive);
        if (byTag != 0)
            return byTag < 0;
        return a.calf.animalId < b.calf.animalId;
    });
    *rows = std::move(calves);
    return true;
}

QList<WeaningGroup> weaningGroups(const QList<WeanedCalf>& calves)
{
    QList<WeaningGroup> groups;
    Mean weightMean, ageMean, adjMean, gainMean;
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
            close();
            groups.append({w.weaningYear, w.calf.sex, 0, 0, {}, {}, {}, {}});
        }
        WeaningGroup& g = groups.last();
        ++g.calves;
        if (w.weaning.adjusted205)
            ++g.adjusted;
        weightMean.add(w.calf.weaningWeight);
        if (w.weaning.ageDays)
            ageMean.add(double(*w.weaning.ageDays));
        adjMean.add(w.weaning.adjusted205);
        gainMean.add(w.weaning.dailyGain);
    }
    close();
    return groups;
}

bool cowPerformance(const QSqlDatabase& db, const QDate& today, QList<CowPerformance>* rows,
                    int* season, QString* error)
{
    QList<WeanedCalf> weaned;
    if (!weanedCalves(db, &weaned, error))
        return false;
    struct Progeny {
        Mean weight, adjusted, ratio;
    };
    QHash<qint64, Progeny> byDam;
    for (const WeanedCalf& w : weaned) {
        if (w.calf.damId == 0)
            continue;
        Progeny& p = byDam[w.calf.damId];
        p.weight.add(w.calf.weaningWeight);
        p.adjusted.add(w.weaning.adjusted205);
        p.ratio.add(w.ratio);
    }

    QSqlQuery q(db);
    // Every calf's dam and birth date: the calvings of each cow.
    if (!run(q, Sql::calvings(), error))
        return false;
    QHash<qint64, QList<QDate>> calvings;
    int latestSeason = 0;
    while (q.next()) {
        const QDate born = storedDate(q.value(1));
        calvings[q.value(0).toLongLong()].append(born);
        if (born.isValid() && born.year() <= today.year())
            latestSeason = std::max(latestSeason, born.year());
    }
    if (season)
        *season = latestSeason;

    if (!run(q, Sql::activeCows(), error))
        return false;
    QList<CowPerformance> cows;
    while (q.next()) {
        CowPerformance c;
        c.cowId = q.value(0).toLongLong();
        c.cowTag = q.value(1).toString();
        c.age = ageInYears(storedDate(q.value(2)), today);
        c.location = q.value(3).toString();
        QList<QDate> dates = calvings.value(c.cowId);
        c.calvesBorn = int(dates.size());
        dates.removeAll(QDate());
        std::sort(dates.begin(), dates.end());
        c.averageInterval = averageCalvingInterval(dates);
        if (!dates.isEmpty())
            c.lastCalving = dates.last();
        for (qsizetype i = 1; i < dates.size(); ++i)
            if (dates[i - 1].daysTo(dates[i]) > LongCalvingInterval)
                c.longInterval = true;
        c.openThisSeason = latestSeason != 0 &&
                           std::none_of(dates.begin(), dates.end(),
                                        [&](const QDate& d) { return d.year() == latestSeason; });
        const auto p = byDam.constFind(c.cowId);
        if (p != byDam.constEnd()) {
            c.averageWeaningWeight = p->weight.value();
            c.averageAdjusted205 = p->adjusted.value();
            c.averageRatio = p->ratio.value();
            c.ratedCalves = p->ratio.count;
        }
        cows.append(c);
    }
    std::stable_sort(cows.begin(), cows.end(),
                     [](const CowPerformance& a, const CowPerformance& b) {
                         if (a.averageRatio.has_value() != b.averageRatio.has_value())
                             return a.averageRatio.has_value();
                         return a.averageRatio && *a.averageRatio > *b.averageRatio;
                     });
    *rows = std::move(cows);
    return true;
}

bool calvingSeasons(const QSqlDatabase& db, QList<SeasonStats>* seasons, QString* error)
{
    QSqlQuery q(db);
    if (!run(q, Sql::seasonCalves(), error))
        return false;
    struct Season {
        SeasonStats stats;
        Mean birthWeight;
        QList<Birth> births;
    };
    QMap<int, Season> byYear;
    while (q.next()) {
        const QDate born = storedDate(q.value(0));
        if (!born.isValid())
            continue;
        Season& s = byYear[born.year()];
        SeasonStats& st = s.stats;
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
            s.birthWeight.add(bw);
            st.birthWeightMin = st.birthWeightMin ? std::min(*st.birthWeightMin, *bw) : *bw;
            st.birthWeightMax = st.birthWeightMax ? std::max(*st.birthWeightMax, *bw) : *bw;
        }
        s.births.append({born, damAgeAtCalving(storedDate(q.value(4)), born)});
    }
    seasons->clear();
    for (auto it = byYear.begin(); it != byYear.end(); ++it) {
        Season& s = it.value();
        SeasonStats& st = s.stats;
        st.year = it.key();
        st.weighed = s.birthWeight.count;
        st.birthWeightMean = s.birthWeight.value();
        st.distribution = calvingSeason(st.year, s.births);
        seasons->prepend(st);
    }
    return true;
}

bool heiferCandidates(const QSqlDatabase& db, QList<HeiferCandidate>* rows, QString* error)
{
    QList<WeanedCalf> weaned;
    if (!weanedCalves(db, &weaned, error))
        return false;
    QHash<qint64, const WeanedCalf*> byId;
    QHash<qint64, Mean> damRatios;
    for (const WeanedCalf& w : weaned) {
        byId.insert(w.calf.animalId, &w);
        if (w.calf.damId != 0)
            damRatios[w.calf.damId].add(w.ratio);
    }
    QSqlQuery q(db);
    if (!run(q, Sql::heifers(), error))
        return false;
    QList<HeiferCandidate> heifers;
    while (q.next()) {
        HeiferCandidate h;
        h.animalId = q.value(0).toLongLong();
        h.tag = q.value(1).toString();
        h.typeDesc = q.value(2).toString();
        h.location = q.value(3).toString();
        h.birth = storedDate(q.value(4));
        const qint64 damId = q.value(5).toLongLong();
        h.damTag = q.value(6).toString();
        if (const WeanedCalf* w = byId.value(h.animalId)) {
            h.weaned = true;
            h.adjusted205 = w->weaning.adjusted205;
            h.ratio = w->ratio;
            h.adjusted365 = w->adjusted365;
            h.notAdjustedReason = w->weaning.notAdjustedReason;
        }
        const auto dam = damRatios.constFind(damId);
        if (damId != 0 && dam != damRatios.constEnd()) {
            h.damAverageRatio = dam->value();
            h.damRatedCalves = dam->count;
        }
        heifers.append(h);
    }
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
