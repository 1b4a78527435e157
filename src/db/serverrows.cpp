#include "serverrows.h"

#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <libpq-fe.h>
#include <vector>

namespace {

// Type oids of the server's built-in types (pg_type.h), stable across versions.
constexpr Oid Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Numeric = 1700,
              Bool = 16;

QString serverWords(pg_conn* conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).simplified();
}

// A failed result's words as the program tells a server's error: the message
// and its detail, without the severity and the place in the statement.
QString resultWords(const PGresult* r, pg_conn* conn)
{
    QString words = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
        words += QLatin1Char(' ') + QString::fromUtf8(detail);
    words = words.simplified();
    return words.isEmpty() ? serverWords(conn) : words;
}

} // namespace

bool ServerRows::isServerHandle(const QVariant& handle)
{
    // Qt's driver names the handle by libpq's struct, not its typedef.
    return handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 ||
                                qstrcmp(handle.typeName(), "PGconn*") == 0);
}

ServerRows::ServerRows(const QSqlDatabase& db, const QByteArray& sql,
                       const QList<QByteArray>& parameters)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!isServerHandle(h)) {
        m_error = QStringLiteral("the connection is not to a server herd");
        return;
    }
    m_conn = *static_cast<pg_conn* const*>(h.constData());
    // A cursor lives in a transaction: the caller's, or one of this read's own.
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        if (!run("BEGIN"))
            return;
        m_ownTransaction = true;
    }
    static std::atomic<quint64> count{0};
    m_cursor = "ranchly_rows_" + QByteArray::number(++count);
    std::vector<const char*> values;
    values.reserve(size_t(parameters.size()));
    for (const QByteArray& p : parameters)
        values.push_back(p.isNull() ? nullptr : p.constData());
    const QByteArray declare = "DECLARE " + m_cursor + " NO SCROLL CURSOR FOR " + sql;
    PGresult* r = PQexecParams(m_conn, declare.constData(), int(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    const bool declared = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!declared)
        m_error = resultWords(r, m_conn);
    PQclear(r);
    if (!declared) {
        m_cursor.clear();
        finish();
        return;
    }
    // The column names are known before the first row.
    if (fetch())
        for (int i = 0; i < PQnfields(m_batch); ++i)
            m_names << QString::fromUtf8(PQfname(m_batch, i));
}

ServerRows::~ServerRows()
{
    finish();
}

bool ServerRows::run(const char* sql)
{
    PGresult* r = PQexec(m_conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok && m_error.isEmpty())
        m_error = resultWords(r, m_conn);
    PQclear(r);
    return ok;
}

bool ServerRows::fetch()
{
    if (m_batch) {
        PQclear(m_batch);
        m_batch = nullptr;
    }
    m_at = -1;
    // A few hundred rows first, for the first screen; then more at a time.
    m_asked = m_asked == 0 ? 256 : std::min(m_asked * 4, 16384);
    const QByteArray sql = "FETCH FORWARD " + QByteArray::number(m_asked) + " FROM " + m_cursor;
    PGresult* r = PQexec(m_conn, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        m_error = resultWords(r, m_conn);
        PQclear(r);
        finish();
        return false;
    }
    m_batch = r;
    m_last = PQntuples(r) < m_asked;
    return true;
}

void ServerRows::finish()
{
    if (!m_conn || m_done)
        return;
    m_done = true;
    if (m_batch) {
        PQclear(m_batch);
        m_batch = nullptr;
    }
    m_at = -1;
    const bool failed = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    if (!m_cursor.isEmpty() && !failed)
        run(QByteArray("CLOSE " + m_cursor).constData());
    if (m_ownTransaction)
        run(failed ? "ROLLBACK" : "COMMIT");
}

bool ServerRows::next()
{
    if (m_done || !m_conn || !m_batch)
        return false;
    if (++m_at < PQntuples(m_batch))
        return true;
    if (m_last || !fetch()) {
        finish();
        return false;
    }
    m_at = 0;
    if (PQntuples(m_batch) > 0)
        return true;
    finish();
    return false;
}

int ServerRows::columns() const
{
    return m_batch ? PQnfields(m_batch) : 0;
}

QString ServerRows::columnName(int column) const
{
    return m_batch ? QString::fromUtf8(PQfname(m_batch, column)) : QString();
}

bool ServerRows::isNull(int column) const
{
    return !m_batch || m_at < 0 || PQgetisnull(m_batch, m_at, column);
}

QByteArrayView ServerRows::bytes(int column) const
{
    if (isNull(column))
        return {};
    return QByteArrayView(PQgetvalue(m_batch, m_at, column), PQgetlength(m_batch, m_at, column));
}

QString ServerRows::text(int column) const
{
    if (isNull(column))
        return QString();
    return QString::fromUtf8(bytes(column));
}

qint64 ServerRows::toInt64(int column) const
{
    if (isNull(column))
        return 0;
    if (PQftype(m_batch, column) == Bool)
        return *PQgetvalue(m_batch, m_at, column) == 't' ? 1 : 0;
    return bytes(column).toLongLong();
}

double ServerRows::toDouble(int column) const
{
    return isNull(column) ? 0.0 : bytes(column).toDouble();
}

ServerRows::Kind ServerRows::kind(int column) const
{
    if (!m_batch)
        return Kind::Text;
    switch (PQftype(m_batch, column)) {
    case Int8:
    case Int2:
    case Int4:
    case Bool:
        return Kind::Whole;
    case Float4:
    case Float8:
    case Numeric:
        return Kind::Decimal;
    default:
        return Kind::Text;
    }
}
