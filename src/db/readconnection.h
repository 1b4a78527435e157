#pragma once

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;

// A read-only connection of its own to the herd (a file, or a server herd),
// for the one thread that opened it (a worker). Get one from Database::openReader() or, inside a
// background task, TaskRun::openReader(), which also lets a cancel stop its
// statements at once. Closed when it goes.
class ReadConnection {
public:
    // Sql: a Qt SQL connection (db()), for the core functions that take one.
    // Engine: the engine's own interface only (handle()), without Qt's or the
    // engine's per-call locking, for reads of millions of rows.
    enum class Api { Sql, Engine };

    ReadConnection();
    ~ReadConnection();
    ReadConnection(ReadConnection&&) noexcept;
    ReadConnection& operator=(ReadConnection&&) noexcept;

    bool isOpen() const;
    // The engine's words when the connection could not be opened.
    QString error() const;
    QString filePath() const;

    // Api::Sql only: the connection for QSqlQuery.
    QSqlDatabase db() const;
    // Either kind: the engine's handle (reads through sqlite3_*, interrupts).
    // nullptr on a server herd, which is read through db() only.
    sqlite3* handle() const;
    // Whether this reads a herd on a server.
    bool isServer() const;

    // Stops the statement running now; callable from any thread while the
    // connection is open (TaskRun's cancel uses it).
    std::function<void()> interrupter() const;

    // While the flag is set, every statement on this connection stops within
    // a thousand engine steps with SQLITE_INTERRUPT. nullptr: none.
    void stopWhen(const std::atomic<bool>* flag) const;
    // Statements also stop once this many milliseconds have passed from now;
    // a negative value takes the limit away again.
    void setTimeLimit(qint64 milliseconds) const;

    // Called just before the connection closes (TaskRun uses it to stop
    // interrupting a handle that is about to go).
    void setBeforeClose(std::function<void()> hook);

    // Opens one; use Database::openReader() rather than this.
    static ReadConnection open(const QString& filePath, Api api, int busyTimeoutMs);
    // The same on a server herd (always through Qt SQL, whatever the Api asked).
    // writable: a worker's own session that may write (a restore into the server herd).
    static ReadConnection openServer(const QString& connection, const QString& password,
                                     bool writable = false);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
