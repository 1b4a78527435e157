/*
 * Opens a herd for one worker, either as a SQLite file or as a PostgreSQL session, and closes it
 * when the object goes. open() and openServer() fill a heap-held Impl and return it even on
 * failure, with the error text set and open left false. Statements on a file are stopped by a
 * progress callback that polls a flag and a clock, or by an interrupt; those on a server by a
 * cancel request and a statement timeout. The remaining methods test for a missing Impl, so a
 * default-made or moved-from object acts as closed.
 */
#include "readconnection.h"

#include "dberror.h"
#include "serverherd.h"
#include "serverrows.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>

// SQLite is handed this object's address as callback data. It lives on the heap, so moving the
// ReadConnection leaves that address valid.
struct ReadConnection::Impl {
    QString path;
    QString connectionName; // Api::Sql
    sqlite3* engine = nullptr;
    bool ownsEngine = false; // Api::Engine: closed here
    bool open = false;
    QString error;
    // Borrowed: the flag must outlive the connection or be taken away with stopWhen(nullptr).
    const std::atomic<bool>* stop = nullptr;
    QElapsedTimer clock;
    qint64 limit = -1;
    std::function<void()> beforeClose;
    PGcancel* serverCancel = nullptr; // a server herd's: asks the server to stop a statement
    int serverSocket = -1;

    // SQLite calls this while a statement runs; a nonzero return ends the statement with
    // SQLITE_INTERRUPT.
    static int progress(void* self)
    {
        const auto* d = static_cast<const Impl*>(self);
        if (d->stop && d->stop->load(std::memory_order_relaxed))
            return 1;
        return d->limit >= 0 && d->clock.elapsed() > d->limit;
    }
    void watch()
    {
        if (!engine)
            return;
        // With neither a flag nor a limit the handler is removed, so statements don't pay for the
        // polling.
        if (stop || limit >= 0)
            sqlite3_progress_handler(engine, 1000, &Impl::progress, this);
        else
            sqlite3_progress_handler(engine, 0, nullptr, nullptr);
    }

    ~Impl()
    {
        // The hook runs first, while the engine and the cancel object still exist, so its owner
        // can drop an interrupter that points at them.
        if (beforeClose)
            beforeClose();
        if (serverCancel)
            PQfreeCancel(serverCancel);
        if (engine)
            sqlite3_progress_handler(engine, 0, nullptr, nullptr);
        if (ownsEngine) {
            // Also releases the handle a failed open can leave behind; ownsEngine is set before
            // the open for that reason.
            sqlite3_close_v2(engine);
        } else if (!connectionName.isEmpty()) {
            {
                // The inner scope ends this copy before removeDatabase(), which expects no
                // QSqlDatabase object to be using the connection any more.
                QSqlDatabase db = QSqlDatabase::database(connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(connectionName);
        }
    }
};

ReadConnection::ReadConnection() = default;
ReadConnection::~ReadConnection() = default;
ReadConnection::ReadConnection(ReadConnection&&) noexcept = default;
// Assigning over an open connection destroys its Impl, which runs its hook and closes it.
ReadConnection& ReadConnection::operator=(ReadConnection&&) noexcept = default;

ReadConnection ReadConnection::open(const QString& filePath, Api api, int busyTimeoutMs)
{
    ReadConnection c;
    c.d = std::make_unique<Impl>();
    Impl& d = *c.d;
    d.path = filePath;
    if (api == Api::Engine) {
        d.ownsEngine = true;
        const QByteArray file = filePath.toUtf8();
        // NOMUTEX drops the connection's own lock, so two threads must not use this handle at the
        // same time.
        const int rc = sqlite3_open_v2(file.constData(), &d.engine,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            d.error = d.engine ? QString::fromUtf8(sqlite3_errmsg(d.engine))
                               : QString::fromUtf8(sqlite3_errstr(rc));
            return c;
        }
        sqlite3_extended_result_codes(d.engine, 1);
        sqlite3_busy_timeout(d.engine, busyTimeoutMs);
        d.open = true;
        return c;
    }
    // Qt keeps connection names in one process-wide list, so each reader needs a name of its own.
    d.connectionName =
        QStringLiteral("ranchly-reader-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d.connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        d.error = DbError::engineWords(db.lastError());
        return c;
    }
    const QVariant h = db.driver()->handle();
    // The type name is checked before the cast. The handle still belongs to Qt's driver, so
    // ownsEngine stays false.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        d.engine = *static_cast<sqlite3* const*>(h.constData());
    d.open = true;
    return c;
}

ReadConnection ReadConnection::openServer(const QString& connection, const QString& password,
                                          bool writable)
{
    ReadConnection c;
    c.d = std::make_unique<Impl>();
    Impl& d = *c.d;
    d.connectionName =
        QStringLiteral("ranchly-reader-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!ServerHerd::addConnection(connection, d.connectionName, &d.error, password))
        return c;
    QSqlDatabase db = QSqlDatabase::database(d.connectionName, false);
    if (!db.open()) {
        d.error = DbError::engineWords(db.lastError());
        return c;
    }
    QSqlQuery q(db);
    // A reader never writes, whatever SQL a report file holds.
    if ((!writable &&
         !q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) ||
        !ServerHerd::prepareSeat(db, &d.error)) {
        // If the read-only statement failed, prepareSeat() was never run and the error is still
        // empty, so the query's own words are used.
        if (d.error.isEmpty())
            d.error = DbError::engineWords(q.lastError());
        return c;
    }
    const QVariant h = db.driver()->handle();
    if (ServerRows::isServerHandle(h)) {
        PGconn* conn = *static_cast<PGconn* const*>(h.constData());
        d.serverCancel = PQgetCancel(conn);
        d.serverSocket = PQsocket(conn);
    }
    d.open = true;
    return c;
}

bool ReadConnection::isServer() const
{
    // Known by the cancel object, so a server session that failed to open answers false.
    return d && d->serverCancel;
}

std::function<void()> ReadConnection::interrupter() const
{
    if (!isOpen())
        return {};
    if (d->serverCancel) {
        // The function holds the raw pointer and socket, not this object: it must not be called
        // after the close, when the pointer is freed and the socket number may be reused.
        PGcancel* cancel = d->serverCancel;
        const int socket = d->serverSocket;
        // The server stops the statement running now; the session is then cut
        // off, so that no later statement of the cancelled run starts either.
        return [cancel, socket] {
            char why[256];
            PQcancel(cancel, why, int(sizeof why));
            // shutdown() ends the traffic but leaves the descriptor for libpq to close.
            if (socket >= 0)
                ::shutdown(socket, SHUT_RDWR);
        };
    }
    sqlite3* engine = d->engine;
    if (!engine)
        return {};
    return [engine] { sqlite3_interrupt(engine); };
}

bool ReadConnection::isOpen() const
{
    return d && d->open;
}

QString ReadConnection::error() const
{
    return d ? d->error : QStringLiteral("no herd file is open");
}

QString ReadConnection::filePath() const
{
    return d ? d->path : QString();
}

QSqlDatabase ReadConnection::db() const
{
    if (!d || d->connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(d->connectionName, false);
}

sqlite3* ReadConnection::handle() const
{
    return d && d->open ? d->engine : nullptr;
}

void ReadConnection::stopWhen(const std::atomic<bool>* flag) const
{
    if (!d)
        return;
    d->stop = flag;
    d->watch();
}

void ReadConnection::setTimeLimit(qint64 milliseconds) const
{
    if (!d)
        return;
    d->limit = milliseconds;
    if (d->serverCancel) {
        QSqlQuery q(db());
        // The server times each statement separately. A negative limit is sent as 0, which
        // PostgreSQL takes as no timeout.
        q.exec(QStringLiteral("SET statement_timeout = %1").arg(qMax<qint64>(milliseconds, 0)));
        return;
    }
    // On a file one clock, restarted by each call, covers all the statements that follow: with a
    // limit of 5000, two that take 3000 each end with the second stopped.
    if (milliseconds >= 0)
        d->clock.start();
    d->watch();
}

void ReadConnection::setBeforeClose(std::function<void()> hook)
{
    // Replaces any earlier hook.
    if (d)
        d->beforeClose = std::move(hook);
}
