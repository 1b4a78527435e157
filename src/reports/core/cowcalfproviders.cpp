#include "cowcalfproviders.h"

#include "db/dates.h"
#include "reports/core/cowcalfdata.h"

using namespace CowCalfData;

namespace CowCalfProviders {

namespace {

QVariant value(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant value(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant date(const QDate& d)
{
    return DateForm::toStored(d);
}

QVariant text(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

bool cows(QSqlDatabase db, const QDate& today, Table* table, bool sheet, QString* error)
{
    QList<CowWithCalf> rows;
    if (!cowsWithLatestCalf(db, &rows, error))
        return false;
    table->fields = {"Location", "CowTag",   "CowAge",      "Description", "CalfTag",
                     "CalfSex",  "CalfBorn", "BirthWeight", "Sire"};
    if (sheet)
        table->fields << "NewCalf"
                      << "Weight"
                      << "Notes";
    table->rows.clear();
    table->rows.reserve(rows.size());
    for (const CowWithCalf& r : rows) {
        QVariantList row = {r.location,
                            r.cowTag,
                            value(HerdScience::ageInYears(r.cowBirth, today)),
                            text(r.cowDescription),
                            text(r.calfTag),
                            text(HerdScience::sexName(r.calfSex)),
                            date(r.calfBirth),
                            value(r.calfBirthWeight),
                            text(r.sireTag)};
        if (sheet)
            row << QString() << QString() << QString();
        table->rows.append(row);
    }
    return true;
}

} // namespace

bool cowsByLocation(const Parameters& p, QSqlDatabase db, Table* table, QString* error)
{
    return cows(db, p.today, table, false, error);
}

bool fieldSheet(const Parameters& p, QSqlDatabase db, Table* table, QString* error)
{
    return cows(db, p.today, table, true, error);
}

bool cowPerformance(const Parameters& p, QSqlDatabase db, Table* table, QString* error)
{
    QList<CowPerformance> rows;
    int season = 0;
    if (!CowCalfData::cowPerformance(db, p.today, &rows, &season, error))
        return false;
    table->fields = {"Rank",   "CowTag",      "Location",      "Age",
                     "Calves", "Interval",    "WeaningWeight", "Adjusted205",
                     "Ratio",  "RatedCalves", "LastCalving",   "Marks"};
    table->rows.clear();
    table->rows.reserve(rows.size());
    int rank = 0;
    for (const CowPerformance& c : rows) {
        QStringList marks;
        if (c.openThisSeason)
            marks << QStringLiteral("Open %1").arg(season);
        if (c.longInterval)
            marks << QStringLiteral("Interval over %1 days").arg(HerdScience::LongCalvingInterval);
        table->rows.append({c.averageRatio ? QVariant(++rank) : QVariant(), c.cowTag,
                            text(c.location), value(c.age), c.calvesBorn, value(c.averageInterval),
                            value(c.averageWeaningWeight), value(c.averageAdjusted205),
                            value(c.averageRatio), c.ratedCalves, date(c.lastCalving),
                            text(marks.join(QStringLiteral("; ")))});
    }
    return true;
}

bool weanedCalves(const Parameters&, QSqlDatabase db, Table* table, QString* error)
{
    QList<WeanedCalf> rows;
    if (!CowCalfData::weanedCalves(db, &rows, error))
        return false;
    table->fields = {"Contemporaries", "Tag",         "Weaned", "Weight",    "Age",
                     "DamAge",         "Adjusted205", "Ratio",  "DailyGain", "Note"};
    table->rows.clear();
    table->rows.reserve(rows.size());
    for (const WeanedCalf& w : rows) {
        const QString group = (w.weaningYear ? QString::number(w.weaningYear)
                                             : QStringLiteral("Weaning date unknown")) +
                              QLatin1Char(' ') + HerdScience::sexClassName(w.calf.sex);
        table->rows.append(
            {group, w.calf.tag, date(w.calf.weaningDate), value(w.calf.weaningWeight),
             value(w.weaning.ageDays), value(w.weaning.damAge), value(w.weaning.adjusted205),
             value(w.ratio), value(w.weaning.dailyGain),
             w.weaning.adjusted205
                 ? QVariant()
                 : QVariant(QStringLiteral("Not adjusted: ") + w.weaning.notAdjustedReason)});
    }
    return true;
}

bool calvingSeasons(const Parameters&, QSqlDatabase db, Table* table, QString* error)
{
    QList<SeasonStats> seasons;
    if (!CowCalfData::calvingSeasons(db, &seasons, error))
        return false;
    table->fields = {"Season",      "Calves",        "Bulls",         "Steers",      "Heifers",
                     "BirthWeight", "LightestBirth", "HeaviestBirth", "SeasonStart", "Span",
                     "Period1",     "Period2",       "Period3",       "Period4",     "Percent1",
                     "Percent2",    "Percent3",      "Percent4"};
    table->rows.clear();
    for (const SeasonStats& s : seasons) {
        const HerdScience::CalvingSeason& d = s.distribution;
        QVariantList row = {QString::number(s.year),
                            s.calves,
                            s.bulls,
                            s.steers,
                            s.heifers,
                            value(s.birthWeightMean),
                            value(s.birthWeightMin),
                            value(s.birthWeightMax),
                            date(d.start),
                            d.spanDays};
        for (int i = 0; i < 4; ++i)
            row << d.periodCounts[i];
        for (int i = 0; i < 4; ++i)
            row << d.periodPercent(i);
        table->rows.append(row);
    }
    return true;
}

bool heiferReplacements(const Parameters&, QSqlDatabase db, Table* table, QString* error)
{
    QList<HeiferCandidate> rows;
    if (!heiferCandidates(db, &rows, error))
        return false;
    table->fields = {"Rank",        "Tag",   "Type",        "Location", "Born",      "Dam",
                     "Adjusted205", "Ratio", "Adjusted365", "DamRatio", "DamCalves", "Note"};
    table->rows.clear();
    table->rows.reserve(rows.size());
    int rank = 0;
    for (const HeiferCandidate& h : rows) {
        table->rows.append(
            {++rank, h.tag, h.typeDesc, text(h.location), date(h.birth), text(h.damTag),
             value(h.adjusted205), value(h.ratio), value(h.adjusted365), value(h.damAverageRatio),
             h.damRatedCalves,
             !h.weaned ? QVariant(QStringLiteral("Not weaned yet"))
             : h.notAdjustedReason.isEmpty()
                 ? QVariant()
                 : QVariant(QStringLiteral("Not adjusted: ") + h.notAdjustedReason)});
    }
    return true;
}

} // namespace CowCalfProviders
