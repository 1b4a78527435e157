#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

struct pg_conn;
struct pg_result;

// Rows of one statement (a SELECT) on a server herd, read through a cursor in
// batches that grow from a few hundred rows, so a listing of millions of rows
// shows its first rows at once and never holds the whole result, without the
// cost of a result per row. Parameters are $1, $2, ... given as text (Null for
// a null QByteArray). Works on the connection of a ReadConnection or the
// program's own, inside the caller's transaction or one of its own; nothing
// else may use that connection until the rows are read or this goes.
class ServerRows {
public:
    ServerRows(const QSqlDatabase& db, const QByteArray& sql,
               const QList<QByteArray>& parameters = {});
    ~ServerRows();
    ServerRows(const ServerRows&) = delete;
    ServerRows& operator=(const ServerRows&) = delete;

    // Whether a driver's handle is a server connection's (libpq's).
    static bool isServerHandle(const QVariant& handle);

    // False with error() when the statement could not be sent.
    bool ok() const { return m_error.isEmpty(); }
    // The next row; false at the end, or on a failure (error() then says it).
    bool next();
    QString error() const { return m_error; }

    int columns() const;
    QString columnName(int column) const;
    // The statement's column names, known from the first row or from the end
    // of a result without rows.
    QStringList names() const { return m_names; }
    bool isNull(int column) const;
    QByteArrayView bytes(int column) const;
    QString text(int column) const;
    qint64 toInt64(int column) const; // 0 for Null
    double toDouble(int column) const;
    // Whether the column holds whole numbers, decimals or something else (text).
    enum class Kind { Whole, Decimal, Text };
    Kind kind(int column) const;

private:
    bool fetch();
    void finish();
    bool run(const char* sql);

    pg_conn* m_conn = nullptr;
    pg_result* m_batch = nullptr;
    int m_at = -1;       // the current row of m_batch
    int m_asked = 0;     // rows the last fetch asked for
    bool m_last = false; // the last fetch gave fewer: no more to come
    bool m_done = false;
    bool m_ownTransaction = false;
    QByteArray m_cursor;
    QString m_error;
    QStringList m_names;
};
