#pragma once

#include <QString>

class QSqlDatabase;

// A herd kept on a PostgreSQL server, reached through Qt SQL's driver. The
// server is named by a libpq connection string, a URI such as
// postgresql://rancher@office/herd or key=value pairs such as
// "host=/run/postgresql dbname=herd". Ranchly never stores a password: libpq
// finds it in ~/.pgpass or a service file.
namespace ServerHerd {

// Whether an argument names a server (a URI or key=value pairs) rather than a folder.
bool isConnectionString(const QString& text);

// Adds the Qt SQL connection `name` for the server, not yet opened; false
// with *error when the driver is missing or the string cannot be read. A
// password the user typed in (kept in memory only) goes with it.
bool addConnection(const QString& connection, const QString& name, QString* error,
                   const QString& password = QString());

// Whether the server refused a connection for want of a (right) password, so
// the user may be asked for one.
bool wantsPassword(const QString& serverWords);

// This user's seat on this computer: made once and remembered, so its
// parameter rows on a server are found again at the next start.
QString seatId();

// Marks a connection as this seat's, after it opened: what is kept per seat
// on the server (the report and query parameters) is this seat's on it.
bool prepareSeat(QSqlDatabase db, QString* error, const QString& seat = seatId());
// Gives the seat its parameter rows where it has none yet (a writing connection).
bool provideSeatRows(QSqlDatabase db, QString* error);

// A connection string from its parts (empty parts left out), quoted as libpq reads it.
QString connectionString(const QString& host, int port, const QString& database,
                         const QString& user, bool requireTls);

// How messages name the server herd: database, host and user, never a password.
QString displayName(const QString& connection);

enum class Content {
    Empty,     // no tables: a herd can be created there
    Herd,      // a Ranchly herd of this version
    OlderHerd, // a Ranchly herd of an older version
    NewerHerd, // written by a newer Ranchly
    Other      // another program's tables
};
// What the database holds; on a failed look *error holds the server's words
// and Other is returned.
Content inspect(QSqlDatabase db, QString* error);

// Creates a complete, empty herd: the same tables, indexes, views and default
// rows as a new herd file, and the version table that stands for the file's
// header. In the caller's transaction.
bool create(QSqlDatabase db, QString* error);

// Brings a herd of an older version up to this one, in the caller's
// transaction: the steps a herd file takes, as the server takes them, and
// the version row. The version row is locked first, so a seat that opens the
// herd at the same time waits and then finds nothing left to do.
bool upgrade(QSqlDatabase db, QString* error);

// The database's size on disk as the server counts it; 0 when it cannot be read.
qint64 sizeInBytes(QSqlDatabase db);

// Removes every table, view and function of a herd (in the caller's
// transaction), nothing else.
bool drop(QSqlDatabase db, QString* error);

} // namespace ServerHerd
