/*
 * Presents the cow/calf figures as cursors that give a report its rows as lists of cells. Cow
 * lists, weaned calves and seasons are pulled from their streams as the rows are asked for, while
 * the two rankings are computed in full first and then handed out from a list. State shared by the
 * row functions lives in the closures, which outlast the function that built them. Each row's
 * cells must stand in the same order as the field names given with them. A null cursor means the
 * data could not be read, with the reason in *error.
 */
#include "cowcalfproviders.h"

#include "db/dates.h"
#include "reports/core/cowcalfdata.h"

using namespace CowCalfData;

namespace CowCalfProviders {

namespace {

// A missing figure becomes a null QVariant, so it stays distinct from a real 0.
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

// Empty text is passed on as null, in line with the missing figures.
QVariant text(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The cells follow the field list in cows(); a change to one needs the same change in the other.
QVariantList cowRow(const CowWithCalf& r, const QDate& today, bool sheet)
{
    QVariantList row = {r.location,
                        r.cowTag,
                        value(HerdScience::ageInYears(r.cowBirth, today)),
                        text(r.cowDescription),
                        text(r.calfTag),
                        text(HerdScience::sexName(r.calfSex)),
                        date(r.calfBirth),
                        value(r.calfBirthWeight),
                        text(r.sireTag)};
    // The sheet's three extra columns, NewCalf, Weight and Notes, have no data behind them and are
    // passed as blank text.
    if (sheet)
        row << QString() << QString() << QString();
    return row;
}

// Serves both the location list and the field sheet. The stream is held by shared pointer because
// the row function goes on using it after this function has returned.
std::unique_ptr<Cursor> cows(QSqlDatabase db, const QDate& today, bool sheet, QString* error)
{
    auto stream = std::make_shared<CowStream>();
    if (!stream->start(db, error))
        return nullptr;
    QStringList fields = {"Location", "CowTag",   "CowAge",      "Description", "CalfTag",
                          "CalfSex",  "CalfBorn", "BirthWeight", "Sire"};
    if (sheet)
        fields << "NewCalf"
               << "Weight"
               << "Notes";
    return std::make_unique<Report::GeneratedRows>(
        fields, [stream, today, sheet](QVariantList* row, QString* why) {
            CowWithCalf r;
            // The stream's false and its error text are passed straight on, so the end and a
            // failure remain distinguishable.
            if (!stream->next(&r, why))
                return false;
            *row = cowRow(r, today, sheet);
            return true;
        });
}

// Rows of a list computed before the first (a ranking needs every figure).
template <typename T>
std::unique_ptr<Cursor> listRows(const QStringList& fields, QList<T> items,
                                 std::function<QVariantList(const T&)> make)
{
    // The closure holds a pointer to the list, so copying the closure does not copy the rows.
    auto shared = std::make_shared<QList<T>>(std::move(items));
    // Copied into the closure and advanced there, which is why the lambda is mutable. Each row is
    // made once, in list order; the rank counters of the callers depend on that.
    qsizetype at = 0;
    return std::make_unique<Report::GeneratedRows>(
        fields, [shared, at, make](QVariantList* row, QString*) mutable {
            if (at >= shared->size())
                return false;
            *row = make((*shared)[at++]);
            return true;
        });
}

} // namespace

std::unique_ptr<Cursor> cowsByLocation(const Parameters& p, QSqlDatabase db, QString* error)
{
    return cows(db, p.today, false, error);
}

std::unique_ptr<Cursor> fieldSheet(const Parameters& p, QSqlDatabase db, QString* error)
{
    return cows(db, p.today, true, error);
}

std::unique_ptr<Cursor> cowPerformance(const Parameters& p, QSqlDatabase db, QString* error)
{
    QList<CowPerformance> rows;
    int season = 0;
    if (!CowCalfData::cowPerformance(db, p.today, &rows, &season, error))
        return nullptr;
    // The counter lives on inside the row function and grows as rows are made, so the rows have to
    // arrive in ranked order.
    int rank = 0;
    return listRows<CowPerformance>(
        {"Rank", "CowTag", "Location", "Age", "Calves", "Interval", "WeaningWeight", "Adjusted205",
         "Ratio", "RatedCalves", "LastCalving", "Marks"},
        std::move(rows), [rank, season](const CowPerformance& c) mutable {
            QStringList marks;
            // The flag is set only when a latest season exists, so season is never 0 in this text.
            if (c.openThisSeason)
                marks << QStringLiteral("Open %1").arg(season);
            if (c.longInterval)
                marks << QStringLiteral("Interval over %1 days")
                             .arg(HerdScience::LongCalvingInterval);
            // Only cows with a ratio take a number. They are sorted first, so the ranks run 1, 2,
            // 3 without gaps and the cows below them have an empty rank.
            return QVariantList{c.averageRatio ? QVariant(++rank) : QVariant(),
                                c.cowTag,
                                text(c.location),
                                value(c.age),
                                c.calvesBorn,
                                value(c.averageInterval),
                                value(c.averageWeaningWeight),
                                value(c.averageAdjusted205),
                                value(c.averageRatio),
                                c.ratedCalves,
                                date(c.lastCalving),
                                text(marks.join(QStringLiteral("; ")))};
        });
}

std::unique_ptr<Cursor> weanedCalves(const Parameters&, QSqlDatabase db, QString* error)
{
    // One contemporary group is held at a time: its mean makes the ratios.
    struct State {
        WeanedGroups groups;
        QList<WeanedCalf> group;
        qsizetype at = 0;
    };
    // Shared so that the query, the current group and the position in it last as long as the row
    // function.
    auto state = std::make_shared<State>();
    if (!state->groups.start(db, error))
        return nullptr;
    return std::make_unique<Report::GeneratedRows>(
        QStringList{"Contemporaries", "Tag", "Weaned", "Weight", "Age", "DamAge", "Adjusted205",
                    "Ratio", "DailyGain", "Note"},
        [state](QVariantList* row, QString* why) {
            // At the start at and the group's size are both 0, so the first call fetches a group.
            // With three calves, the fourth call finds at == 3 and fetches the next. A successful
            // next() never returns an empty group, so the index below is valid.
            if (state->at >= state->group.size()) {
                state->at = 0;
                if (!state->groups.next(&state->group, why))
                    return false;
            }
            const WeanedCalf& w = state->group[state->at++];
            // Year and sex class together name the contemporary group. All calves of a group get
            // the same text, and year 0 is spelled out as an unknown date.
            const QString group = (w.weaningYear ? QString::number(w.weaningYear)
                                                 : QStringLiteral("Weaning date unknown")) +
                                  QLatin1Char(' ') + HerdScience::sexClassName(w.calf.sex);
            *row = {group,
                    w.calf.tag,
                    date(w.calf.weaningDate),
                    value(w.calf.weaningWeight),
                    value(w.weaning.ageDays),
                    value(w.weaning.damAge),
                    value(w.weaning.adjusted205),
                    value(w.ratio),
                    value(w.weaning.dailyGain),
                    w.weaning.adjusted205
                        ? QVariant()
                        : QVariant(QStringLiteral("Not adjusted: ") + w.weaning.notAdjustedReason)};
            return true;
        });
}

std::unique_ptr<Cursor> calvingSeasons(const Parameters&, QSqlDatabase db, QString* error)
{
    auto stream = std::make_shared<SeasonStream>();
    if (!stream->start(db, error))
        return nullptr;
    return std::make_unique<Report::GeneratedRows>(
        QStringList{"Season", "Calves", "Bulls", "Steers", "Heifers", "BirthWeight",
                    "LightestBirth", "HeaviestBirth", "SeasonStart", "Span", "Period1", "Period2",
                    "Period3", "Period4", "Percent1", "Percent2", "Percent3", "Percent4"},
        [stream](QVariantList* row, QString* why) {
            SeasonStats s;
            if (!stream->next(&s, why))
                return false;
            // Calves of unknown sex count in Calves but have no column of their own, so bulls,
            // steers and heifers may add up to less than the total.
            const HerdScience::CalvingSeason& d = s.distribution;
            *row = {QString::number(s.year),
                    s.calves,
                    s.bulls,
                    s.steers,
                    s.heifers,
                    value(s.birthWeightMean),
                    value(s.birthWeightMin),
                    value(s.birthWeightMax),
                    date(d.start),
                    d.spanDays};
            // All four counts go in before the four percentages, matching the order Period1 to
            // Period4, Percent1 to Percent4.
            for (int i = 0; i < 4; ++i)
                *row << d.periodCounts[i];
            for (int i = 0; i < 4; ++i)
                *row << d.periodPercent(i);
            return true;
        });
}

std::unique_ptr<Cursor> heiferReplacements(const Parameters&, QSqlDatabase db, QString* error)
{
    QList<HeiferCandidate> rows;
    if (!heiferCandidates(db, &rows, error))
        return nullptr;
    // Unlike in the cow ranking, every heifer gets a number, including those without any figures,
    // who come last.
    int rank = 0;
    return listRows<HeiferCandidate>(
        {"Rank", "Tag", "Type", "Location", "Born", "Dam", "Adjusted205", "Ratio", "Adjusted365",
         "DamRatio", "DamCalves", "Note"},
        std::move(rows), [rank](const HeiferCandidate& h) mutable {
            // The note covers three cases: a heifer not yet weaned says so, a weaned one with no
            // reason recorded gets no note, and otherwise the reason is shown. Weaned is tested
            // first because an unweaned heifer's reason is empty too.
            return QVariantList{
                ++rank,
                h.tag,
                h.typeDesc,
                text(h.location),
                date(h.birth),
                text(h.damTag),
                value(h.adjusted205),
                value(h.ratio),
                value(h.adjusted365),
                value(h.damAverageRatio),
                h.damRatedCalves,
                !h.weaned ? QVariant(QStringLiteral("Not weaned yet"))
                : h.notAdjustedReason.isEmpty()
                    ? QVariant()
                    : QVariant(QStringLiteral("Not adjusted: ") + h.notAdjustedReason)};
        });
}

} // namespace CowCalfProviders
