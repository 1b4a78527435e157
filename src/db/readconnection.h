#pragma once

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;

// A read-only connection of its own to a herd file, for the one thread that
// opened it (a worker). Get one from Database::openReader() or, inside a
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
    sqlite3* handle() const;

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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
