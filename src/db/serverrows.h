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

// Rows of one statement on a server herd, one at a time as the server sends
// them (libpq's single-row mode), so a listing of millions of rows shows its
// first rows at once and never holds the whole result. Parameters are $1, $2,
// ... given as text (Null for a null QByteArray). Works on the connection of a
// ReadConnection or the program's own; nothing else may use that connection
// until the rows are read or this goes.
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
    // The value as its kind gives it: a whole number, a decimal or a text; an
    // invalid QVariant for Null.
    QVariant value(int column) const;

private:
    void drain();

    pg_conn* m_conn = nullptr;
    pg_result* m_row = nullptr;
    bool m_done = false;
    QString m_error;
    QStringList m_names;
};
