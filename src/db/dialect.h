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

// The collations that SQL of the program names (COLLATE NAMEORDER, COLLATE
// NOCASE), where the engine does not know them: created with the schema, so
// one statement runs on both engines.
QStringList collationStatements(Engine engine);

} // namespace Dialect
