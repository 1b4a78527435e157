#pragma once

#include "db/dberror.h"
#include "db/money.h"
#include "db/statements.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// The batch writes of Relocate Cattle and Remove Cattle, and the list both
// windows show. Each batch is one transaction: all of it is stored or none.
namespace CattleMoves {

// The statement behind activeInLocation(), with the location id bound to "?".
QString activeInLocationSql();

// The same rows as stored values, for a checked list.
RowReader activeInLocationRows(qint64 pastureId);

// The active animals of one location, one row per animal with the texts of
// "Tag", "Type", "Breed", "Description", "Color", "AnimalID". An unknown
// location gives no rows; a failing query gives no rows and *error.
QVector<QStringList> activeInLocation(qint64 pastureId, QString* error = nullptr,
                                      QSqlDatabase db = QSqlDatabase());

struct Outcome {
    bool ok = true;
    int stored = 0;          // animals written (0 when the batch was rolled back)
    qint64 failedAnimal = 0; // the animal whose write failed, 0 when none or before any
    QString error;           // why, for the message the user sees
    // Set when the whole file failed (locked, read-only, disk full): then no animal is blamed.
    DbError::FileProblem fileProblem = DbError::FileProblem::None;
};

// Moves each animal, in the order given, to the location: its id goes into
// the AnimalLookup parameter row, then the one row of QueryAniimalHeader gets
// the new PastureId. Nothing else of the animal changes.
Outcome relocate(const QList<qint64>& animalIds, qint64 pastureId,
                 QSqlDatabase db = QSqlDatabase());

enum class Removal { Sold, Died };

struct RemovalOrder {
    Removal kind = Removal::Sold;
    Money price; // sold: the price of each animal
    QDate date;  // sold date or date of death
};

// Marks each animal sold (price, sale date, sold flag) or died (date of
// death, died flag); every other field is left as it is.
Outcome remove(const QList<qint64>& animalIds, const RemovalOrder& order,
               QSqlDatabase db = QSqlDatabase());

} // namespace CattleMoves
