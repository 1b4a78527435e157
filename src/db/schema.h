#pragma once

#include "dialect.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The statements that build an empty herd database.
namespace Schema {
QStringList createStatements(Dialect::Engine engine = Dialect::Engine::SQLite);
// AnimalHeader's columns of the animal's own fields (the row version follows them).
QStringList animalHeaderColumns();
QStringList requiredTables();
QStringList requiredViews();

// The age-of-dam adjustments for weaning weights, with their default rows.
// Part of a new file; added to an older one by the step to version 2.
QStringList damAgeTableStatements();

// The meat withdrawal of each event type, in days. Part of a new file; added
// to an older one by the step to version 3.
QStringList withdrawalStatements();

// The weighings of each animal (from a scale file or typed), with the
// triggers that keep AnimalHeader.CurrentWeight at the latest one. Part of a
// new file; added to an older one by the step to version 4.
QStringList weighingStatements(Dialect::Engine engine = Dialect::Engine::SQLite);

// The row version of each animal and which seat changed it last, when:
// AnimalHeader's columns after the animal's own fields.
QStringList rowVersionColumns();
// The trigger that keeps them, for the engine. Part of a new herd; added to
// an older one, with the columns, by the step to version 5.
QStringList rowVersionStatements(Dialect::Engine engine = Dialect::Engine::SQLite);

// The statements that take a herd of version `version` - 1 to `version`, as
// the engine takes them; run in one transaction with the other steps.
QStringList upgradeStatements(int version, Dialect::Engine engine);

// On a server the one-row parameter tables keep a row per seat in the table
// <name>_Seats, shown through a view of the table's own name.
inline constexpr char SeatTableSuffix[] = "_Seats";
// Gives the seat of the connection its parameter rows where it has none yet.
QStringList seatRowStatements();

// Every table of a herd of this version, as the schema names them.
QStringList tableNames();
// The tables whose key is numbered by the engine, each as {table, key column}:
// a file keeps the highest number given (sqlite_sequence), a server a sequence.
QList<QPair<QString, QString>> numberedKeys();
// A table's key column (numbered or not); "" for a table without one.
QString keyColumn(const QString& table);

// "Table.Column" of the columns that only this program keeps: no herd file of
// the older Windows program has them, so an import leaves them empty unasked.
QStringList ranchlyOnlyColumns();
} // namespace Schema
