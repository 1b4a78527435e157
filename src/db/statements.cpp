#include "statements.h"

#include "database.h"
#include "dberror.h"
#include "dialect.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace {

QSqlDatabase orProgram(QSqlDatabase db)
{
    return db.isValid() ? db : Database::connection();
}

// A name the schema wrote unquoted, quoted as the engine folded it: SQLite
// keeps the case, a server folds to lower case.
QString quoted(const QString& identifier, const QSqlDatabase& db)
{
    QString s =
        Dialect::engineOf(db) == Dialect::Engine::PostgreSQL ? identifier.toLower() : identifier;
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool readRows(const QString& sql, const QVariantList& binds, const RowSink& sink, QString* error,
              const QStringList& fields, QSqlDatabase db)
{
    QSqlQuery q(orProgram(db));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return fail(error, DbError::engineWords(q.lastError()));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return fail(error, DbError::engineWords(q.lastError()));
    const QSqlRecord record = q.record();
    QList<int> source;
    if (fields.isEmpty()) {
        for (int c = 0; c < record.count(); ++c)
            source << c;
    } else {
        for (const QString& f : fields)
            source << record.indexOf(f);
    }
    QVariantList values;
    values.resize(source.size());
    while (q.next()) {
        for (int c = 0; c < source.size(); ++c)
            values[c] = source[c] >= 0 ? q.value(source[c]) : QVariant();
        sink(values);
    }
    // A read that stops on a damaged page ends like the last row: ask.
    if (q.lastError().isValid())
        return fail(error, DbError::engineWords(q.lastError()));
    return true;
}

RowReader rowReader(const QString& sql, const QVariantList& binds, const QStringList& fields)
{
    return [sql, binds, fields](const RowSink& sink, QString* error) {
        return readRows(sql, binds, sink, error, fields);
    };
}

bool execSql(const QString& sql, const QVariantList& bindValues, QString* error, QSqlDatabase db)
{
    QSqlQuery q(orProgram(db));
    // Without values it runs as it is: a server prepares only reads and writes
    // of rows, never a change of the schema.
    if (bindValues.isEmpty())
        return q.exec(sql) || fail(error, DbError::engineWords(q.lastError()));
    if (!q.prepare(sql))
        return fail(error, DbError::engineWords(q.lastError()));
    for (const QVariant& v : bindValues)
        q.addBindValue(v);
    if (!q.exec())
        return fail(error, DbError::engineWords(q.lastError()));
    return true;
}

bool writeParameter(const QString& table, const QString& field, const QVariant& value,
                    QString* error, QSqlDatabase db)
{
    db = orProgram(db);
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(quoted(table, db), quoted(field, db))))
        return fail(error, DbError::engineWords(q.lastError()));
    q.addBindValue(value);
    if (!q.exec())
        return fail(error, DbError::engineWords(q.lastError()));
    if (q.numRowsAffected() == 0)
        return fail(error, QStringLiteral("The parameter table %1 has no row.").arg(table));
    return true;
}

void waitBeforeRetry(int attempt)
{
    // Spread out, so that two seats that met do not meet again at once.
    QThread::msleep(quint64(attempt) * 20 + quint64(QRandomGenerator::global()->bounded(20)));
}
