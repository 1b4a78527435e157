#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// An animal's weighings, as Cattle Detail shows them.
namespace Weighings {

struct Entry {
    QDate date;
    double weight = 0;
    QString source;
    // Pounds a day since the weighing before it; none for the first, or for
    // two weighings of one day.
    std::optional<double> dailyGain;
};

// The animal's last `count` weighings, latest first, each with its gain
// since the one before (which may lie further back than those shown).
// False and *error (the engine's words) when they cannot be read.
bool latest(qint64 animalId, int count, QList<Entry>* out, QString* error = nullptr);

// The gain a day between two weighings; none when they fall on one day.
std::optional<double> dailyGain(const QDate& fromDate, double fromWeight, const QDate& toDate,
                                double toWeight);

} // namespace Weighings
