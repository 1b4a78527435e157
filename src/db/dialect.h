#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The few places where the two engines a herd can live on differ: SQLite for
// a herd file, PostgreSQL for a herd on a server. The schema is written once,
// for SQLite, and taken to the server through schemaStatement().
namespace Dialect {

enum class Engine { SQLite, PostgreSQL };

Engine engineOf(const QSqlDatabase& db);

// A statement of the schema as the engine takes it. On a server: whole
// numbers are 64 bits (money is kept in ten-thousandths), REAL is double
// precision, an AUTOINCREMENT key is an identity column, and a table without
// a key gets a numbered column "rowid", as SQLite gives every table.
QString schemaStatement(const QString& sqliteStatement, Engine engine);

// What SQL of the program names that the engine does not know (the
// collations NAMEORDER and NOCASE, the date arithmetic below): created with
// the schema, so that one statement runs on both engines.
QStringList engineStatements(Engine engine);

// The ISO day `days` days after the ISO day `day` (both SQL expressions), as
// ISO text; Null where `day` is not a day.
QString addDays(const QString& day, const QString& days, Engine engine);

// A statement of a report file or saved query as the engine takes it: on a
// server, SQLite's CROSS JOIN ... ON becomes a plain join.
QString statementFor(const QString& sql, Engine engine);

// An inner join written so that SQLite keeps the tables in the order given
// (its CROSS JOIN); on a server the planner orders them.
QString orderedJoin(Engine engine);

} // namespace Dialect
