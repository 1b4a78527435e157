#pragma once

#include "db/dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// Head counts of the active animals, one row per location name.
namespace HerdSummary {

struct Counts {
    qint64 cows = 0;
    qint64 bulls = 0;
    qint64 heifers = 0;
    qint64 steers = 0;
    qint64 calves = 0;
    qint64 aiLeased = 0; // kept out of the total
    qint64 total() const { return cows + bulls + heifers + steers + calves; }
    Counts& operator+=(const Counts& o);
};

struct LocationRow {
    QString location;
    Counts counts;
};

struct Result {
    bool ok = false;
    QString error;
    QVector<LocationRow> locations; // in list order
    Counts herd;                    // sum of the location rows
};

// The counting statement: the engine groups the active animals by location
// name, counting each type by its exact (case-sensitive) name. Locations of
// one name form one row; rows come in name order, case-insensitively.
QString countingSql(Dialect::Engine engine = Dialect::Engine::SQLite);

// Runs the count on the database.
Result count(QSqlDatabase db);

// The nine column texts of the summary rows as the list shows them: one per
// location, then the ten-hyphen separator and "Total Cattle". Empty when no
// animal is active.
QVector<QStringList> listRows(const Result& result);

} // namespace HerdSummary
