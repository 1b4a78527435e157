/*
 * Sends one statement over the libpq connection behind Qt's driver and walks the answer a row at a
 * time. The constructor sends, next() replaces the result held in m_row with the following one,
 * and the column readers look at that row alone. The end of the rows, a failure and the destructor
 * all go through drain(), because libpq takes no new command until PQgetResult has returned null.
 * Values arrive as text, and the column's type oid decides how value() converts them.
 */
#include "serverrows.h"

#include <QSqlDriver>
#include <QVariant>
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
    // A result without a message of its own falls back to what the connection last reported.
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
    // The variant stores the pointer itself, so constData() is a pointer to a pointer. The
    // connection stays the driver's and is not closed here.
    m_conn = *static_cast<pg_conn* const*>(h.constData());
    std::vector<const char*> values;
    values.reserve(size_t(parameters.size()));
    // A null array becomes a null pointer, which libpq sends as Null; an empty one goes as an
    // empty text.
    for (const QByteArray& p : parameters)
        values.push_back(p.isNull() ? nullptr : p.constData());
    // Single-row mode can only be chosen right after sending, before the first PQgetResult. The
    // last 0 asks for results as text, which the readers below parse.
    if (!PQsendQueryParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0) ||
        !PQsetSingleRowMode(m_conn)) {
        m_error = serverWords(m_conn);
        drain();
    }
}

ServerRows::~ServerRows()
{
    if (m_row)
        PQclear(m_row);
    drain();
}

void ServerRows::drain()
{
    if (!m_conn)
        return;
    while (PGresult* r = PQgetResult(m_conn))
        PQclear(r);
    m_done = true;
}

bool ServerRows::next()
{
    if (m_done || !m_conn)
        return false;
    // Views handed out by bytes() point into this result and end with it; text() makes a copy.
    if (m_row) {
        PQclear(m_row);
        m_row = nullptr;
    }
    PGresult* r = PQgetResult(m_conn);
    if (!r) {
        m_done = true;
        return false;
    }
    const ExecStatusType status = PQresultStatus(r);
    if (m_names.isEmpty() && (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK))
        for (int i = 0; i < PQnfields(r); ++i)
            m_names << QString::fromUtf8(PQfname(r, i));
    switch (status) {
    case PGRES_SINGLE_TUPLE:
        m_row = r;
        return true;
    // After the last single row libpq gives one more result, without rows, that carries the final
    // status.
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        PQclear(r);
        drain();
        return false;
    default:
        // The words are read out of r, so this comes before PQclear.
        m_error = resultWords(r, m_conn);
        PQclear(r);
        drain();
        return false;
    }
}

int ServerRows::columns() const
{
    return m_row ? PQnfields(m_row) : 0;
}

QString ServerRows::columnName(int column) const
{
    return m_row ? QString::fromUtf8(PQfname(m_row, column)) : QString();
}

bool ServerRows::isNull(int column) const
{
    // True without a current row too, so readers that ask this first never reach PQgetvalue with a
    // null result.
    return !m_row || PQgetisnull(m_row, 0, column);
}

QByteArrayView ServerRows::bytes(int column) const
{
    if (isNull(column))
        return {};
    return QByteArrayView(PQgetvalue(m_row, 0, column), PQgetlength(m_row, 0, column));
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
    // A Bool's text is t or f, which would not parse as a number.
    if (PQftype(m_row, column) == Bool)
        return *PQgetvalue(m_row, 0, column) == 't' ? 1 : 0;
    return bytes(column).toLongLong();
}

double ServerRows::toDouble(int column) const
{
    return isNull(column) ? 0.0 : bytes(column).toDouble();
}

ServerRows::Kind ServerRows::kind(int column) const
{
    if (!m_row)
        return Kind::Text;
    switch (PQftype(m_row, column)) {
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

QVariant ServerRows::value(int column) const
{
    if (isNull(column))
        return QVariant();
    switch (kind(column)) {
    case Kind::Whole:
        return QVariant(toInt64(column));
    case Kind::Decimal:
        return QVariant(toDouble(column));
    case Kind::Text:
        break;
    }
    return QVariant(text(column));
}
