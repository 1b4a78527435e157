/*
 * Reads an animal's newest weighings and works out the daily gain between neighbours.
 */
#include "weighings.h"

#include "db/dates.h"
#include "db/statements.h"

namespace Weighings {

std::optional<double> dailyGain(const QDate& fromDate, double fromWeight, const QDate& toDate,
                                double toWeight)
{
    // From 500 on 1 March to 530 on 11 March is 30 over 10 days, or 3 a day. An invalid date makes
    // daysTo return 0, so it gives no gain either.
    const qint64 days = fromDate.daysTo(toDate);
    if (days <= 0)
        return std::nullopt;
    return (toWeight - fromWeight) / double(days);
}

bool latest(qint64 animalId, int count, QList<Entry>* out, QString* error)
{
    // One more than shown, for the gain of the oldest one shown.
    QList<Entry> rows;
    const bool ok = readRows(
        QStringLiteral("SELECT WeighDate, Weight, Source FROM Weighing WHERE AnimalId = ? "
                       "ORDER BY WeighDate DESC, WeighingId DESC LIMIT ?"),
        {animalId, count + 1},
        [&](const QVariantList& v) {
            rows << Entry{DateForm::fromStored(v[0]), v[1].toDouble(), v[2].toString(), {}};
        },
        error);
    if (!ok)
        return false;
    // The list runs newest first, so i + 1 is the earlier weighing. The last row has none and
    // keeps an empty gain.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        rows[i].dailyGain =
            dailyGain(rows[i + 1].date, rows[i + 1].weight, rows[i].date, rows[i].weight);
    if (rows.size() > count)
        rows.removeLast();
    *out = rows;
    return true;
}

} // namespace Weighings
