#include "dialect.h"

#include <QRegularExpression>
#include <QSqlDatabase>

namespace Dialect {

Engine engineOf(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

QStringList engineStatements(Engine engine)
{
    if (engine == Engine::SQLite)
        return {};
    // ICU's rules, as the program's own order and SQLite's NOCASE compare:
    // without regard to case (level 2), and for the names digits as numbers.
    return {QStringLiteral("CREATE COLLATION NameOrder (provider = icu, locale = "
                           "'en-US-u-kn-true-ks-level2', deterministic = false)"),
            QStringLiteral("CREATE COLLATION NoCase (provider = icu, locale = "
                           "'und-u-ks-level2', deterministic = false)"),
            // As SQLite's date(): a text that is no day gives Null, not an error.
            QStringLiteral("CREATE FUNCTION AddDays(day TEXT, days BIGINT) RETURNS TEXT LANGUAGE "
                           "plpgsql IMMUTABLE AS $$ BEGIN RETURN to_char(CAST(substr(day, 1, 10) "
                           "AS DATE) + CAST(days AS INT), 'YYYY-MM-DD'); EXCEPTION WHEN "
                           "others THEN RETURN NULL; END $$"),
            // SQLite's functions that report files use, with SQLite's answers
            // (Null for a text that is no day), so a report file runs on both.
            QStringLiteral("CREATE FUNCTION ifnull(value anycompatible, otherwise anycompatible) "
                           "RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$ SELECT "
                           "coalesce(value, otherwise) $$"),
            QStringLiteral("CREATE FUNCTION julianday(day TEXT) RETURNS DOUBLE PRECISION "
                           "LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN RETURN CAST(to_char(CAST("
                           "day AS DATE), 'J') AS DOUBLE PRECISION) - 0.5; EXCEPTION WHEN "
                           "others THEN RETURN NULL; END $$"),
            QStringLiteral("CREATE FUNCTION date(day TEXT) RETURNS TEXT LANGUAGE plpgsql "
                           "IMMUTABLE AS $$ BEGIN RETURN to_char(CAST(day AS DATE), 'YYYY-MM-DD'); "
                           "EXCEPTION WHEN others THEN RETURN NULL; END $$"),
            // printf's %g only (six significant digits, no trailing zeros): what report files use.
            QStringLiteral("CREATE FUNCTION printf(form TEXT, value DOUBLE PRECISION) RETURNS "
                           "TEXT LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN IF form <> '%g' THEN "
                           "RAISE EXCEPTION 'printf takes only %%g on a server herd'; END IF; IF "
                           "value IS NULL THEN RETURN NULL; END IF; IF value = 0 THEN RETURN '0'; "
                           "END IF; RETURN CAST(trim_scale(round(CAST(value AS NUMERIC), 5 - "
                           "CAST(floor(log(abs(CAST(value AS NUMERIC)))) AS INT))) AS TEXT); "
                           "END $$"),
            QStringLiteral("CREATE FUNCTION group_concat_step(joined TEXT, value TEXT, separator "
                           "TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN "
                           "value IS NULL THEN joined WHEN joined IS NULL THEN value ELSE joined "
                           "|| separator || value END $$"),
            QStringLiteral("CREATE AGGREGATE group_concat(TEXT, TEXT) (SFUNC = "
                           "group_concat_step, STYPE = TEXT)"),
            QStringLiteral("CREATE FUNCTION date(day TEXT, modifier TEXT) RETURNS TEXT LANGUAGE "
                           "plpgsql IMMUTABLE AS $$ BEGIN RETURN to_char(CAST(day AS DATE) + "
                           "CAST(modifier AS INTERVAL), 'YYYY-MM-DD'); EXCEPTION WHEN others "
                           "THEN RETURN NULL; END $$"),
            QStringLiteral("CREATE FUNCTION strftime(form TEXT, day TEXT) RETURNS TEXT LANGUAGE "
                           "plpgsql IMMUTABLE AS $$ BEGIN RETURN to_char(CAST(day AS DATE), "
                           "replace(replace(replace(form, '%Y', 'YYYY'), '%m', 'MM'), '%d', "
                           "'DD')); EXCEPTION WHEN others THEN RETURN NULL; END $$")};
}

QString statementFor(const QString& sql, Engine engine)
{
    if (engine == Engine::SQLite)
        return sql;
    // SQLite's order-keeping CROSS JOIN ... ON is a plain join to the server.
    static const QRegularExpression crossJoinOn(
        QStringLiteral("\\bCROSS\\s+JOIN(\\s+\\w+(?:\\s+(?:AS\\s+)?(?!ON\\b)\\w+)?\\s+ON\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    s.replace(crossJoinOn, QStringLiteral("JOIN\\1"));
    return s;
}

QString schemaStatement(const QString& sqliteStatement, Engine engine)
{
    if (engine == Engine::SQLite)
        return sqliteStatement;
    static const QRegularExpression identity(
        QStringLiteral("\\bINTEGER PRIMARY KEY AUTOINCREMENT\\b"));
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    QString s = sqliteStatement;
    s.replace(identity, QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    s.replace(integer, QStringLiteral("BIGINT"));
    s.replace(real, QStringLiteral("DOUBLE PRECISION"));
    // Texts compare and sort by their bytes, as SQLite's BINARY does, whatever
    // the server database's own locale: a plain ORDER BY gives the file's order.
    static const QRegularExpression table(QStringLiteral("^\\s*(CREATE|ALTER) TABLE\\b"));
    static const QRegularExpression text(QStringLiteral("\\bTEXT\\b"));
    if (table.match(s).hasMatch())
        s.replace(text, QStringLiteral("TEXT COLLATE \"C\""));
    // A table without a key of its own is addressed and ordered by SQLite's
    // rowid; the server gives it a column of that name.
    static const QRegularExpression keyless(
        QStringLiteral("^CREATE TABLE (\\w+) \\((?!.*PRIMARY KEY)"),
        QRegularExpression::DotMatchesEverythingOption);
    if (keyless.match(s).hasMatch()) // last, so that INSERTs by position stay as they are
        s.insert(s.lastIndexOf(QLatin1Char(')')),
                 QStringLiteral(", rowid BIGINT GENERATED ALWAYS AS IDENTITY"));
    return s;
}

QString addDays(const QString& day, const QString& days, Engine engine)
{
    return engine == Engine::SQLite
               ? QStringLiteral("date(%1, '+' || %2 || ' days')").arg(day, days)
               : QStringLiteral("AddDays(%1, %2)").arg(day, days);
}

QString orderedJoin(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN");
}

} // namespace Dialect
