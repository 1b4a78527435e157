#pragma once

#include <QString>

class QSqlDatabase;

// The few places where the two engines a herd can live on differ: SQLite for
// a herd file, PostgreSQL for a herd on a server. The schema is written once,
// for SQLite, and taken to the server through schemaStatement().
namespace Dialect {

enum class Engine { SQLite, PostgreSQL };

Engine engineOf(const QSqlDatabase& db);

// A statement of the schema as the engine takes it. On a server: whole
// numbers are 64 bits (money is kept in ten-thousandths), REAL is double
// precision, an AUTOINCREMENT key is an identity column, and a case-blind
// column (COLLATE NOCASE) is compared through lower(), byte by byte as SQLite
// orders it whatever the server's locale.
QString schemaStatement(const QString& sqliteStatement, Engine engine);

// The expression compared without regard to case, as the engine orders it.
QString caseBlind(const QString& expression, Engine engine);

} // namespace Dialect
