#include "statements.h"

#include "database.h"
#include "dberror.h"
#include "dialect.h"
#include "serverrows.h"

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

// The statement with its ? marks numbered as a server takes them ($1, $2, ...),
// leaving quoted texts and names alone.
QByteArray numberedMarks(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// A value as a server reads a parameter's text; false for a kind not taken here.
bool parameterText(const QVariant& v, QByteArray* text)
{
    if (v.isNull()) {
        *text = QByteArray();
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *text = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::Double:
        *text = QByteArray::number(v.toDouble(), 'g', 17);
        return true;
    case QMetaType::QString:
        *text = v.toString().toUtf8();
        return true;
    default:
        return false;
    }
}

// readRows on a server herd: the rows in batches through a cursor, each value
// taken from the server's text once (Qt SQL's driver costs more per value).
// False in *taken when the values bound are of a kind it leaves to Qt SQL.
bool readServerRows(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                    const RowSink& sink, QString* error, const QStringList& fields, bool* taken)
{
    QList<QByteArray> parameters;
    for (const QVariant& v : binds) {
        QByteArray text;
        if (!parameterText(v, &text)) {
            *taken = false;
            return false;
        }
        parameters << text;
    }
    *taken = true;
    ServerRows rows(db, numberedMarks(sql), parameters);
    if (!rows.ok())
        return fail(error, rows.error());
    // The column names come with the first row.
    QList<int> source;
    QVariantList values;
    while (rows.next()) {
        if (source.isEmpty()) {
            const QStringList names = rows.names();
            if (fields.isEmpty()) {
                for (int c = 0; c < names.size(); ++c)
                    source << c;
            } else {
                for (const QString& f : fields)
                    source << int(names.indexOf(f.toLower()));
            }
            values.resize(source.size());
        }
        for (int c = 0; c < source.size(); ++c)
            values[c] = source[c] >= 0 ? rows.value(source[c]) : QVariant();
        sink(values);
    }
    if (!rows.error().isEmpty())
        return fail(error, rows.error());
    return true;
}

} // namespace

bool readRows(const QString& sql, const QVariantList& binds, const RowSink& sink, QString* error,
              const QStringList& fields, QSqlDatabase db)
{
    db = orProgram(db);
    if (Dialect::engineOf(db) == Dialect::Engine::PostgreSQL) {
        bool taken = false;
        const bool read = readServerRows(db, sql, binds, sink, error, fields, &taken);
        if (taken)
            return read;
    }
    QSqlQuery q(db);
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
