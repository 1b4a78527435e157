#pragma once

#include "db/readconnection.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class QSqlQuery;

// The herd an import reads or writes: a herd file through the engine's own
// interface (a quarter of a million tags read without Qt's per-row cost), or a
// server herd through Qt SQL.
struct HerdAccess {
    sqlite3* file = nullptr;
    QSqlDatabase server;
    // The server's words for the last failed statement (shared by the statements).
    std::shared_ptr<QString> serverError = std::make_shared<QString>();

    bool isServer() const { return file == nullptr; }
    // The engine's words for the last failure.
    QString lastError() const;
    static HerdAccess of(const ReadConnection& reader);
};

// A connection of its own to the herd, for a batch written off the GUI
// thread: on a herd file the engine's interface, with the program's busy
// timeout and settings; on a server herd (an empty path) a session of its own.
// Closed (and any open transaction rolled back) when it goes.
class HerdWriter {
public:
    // databasePath: the herd file; empty for the open server herd.
    explicit HerdWriter(const QString& databasePath);
    ~HerdWriter();
    HerdWriter(const HerdWriter&) = delete;
    HerdWriter& operator=(const HerdWriter&) = delete;

    bool isOpen() const { return m_access.file != nullptr || m_server.isOpen(); }
    bool isServer() const { return m_access.isServer(); }
    const HerdAccess& access() const { return m_access; }
    // What the user reads when the last step failed: the file's trouble
    // (locked, read-only, full) told as such, else the engine's words.
    QString error() const { return m_error; }

    // Starts the batch's transaction, holding off every other writer of the
    // animals, their weighings and the short lists until it ends: nothing can
    // change between the batch's check and its write.
    bool begin();
    bool exec(const char* sql);
    bool exec(const QByteArray& sql) { return exec(sql.constData()); }
    // Takes the failure of the last statement as the error.
    bool fail();

private:
    HerdAccess m_access;
    ReadConnection m_server;
    bool m_inTransaction = false;
    QString m_error;
};

// A prepared statement (positional ? marks) that finalizes itself.
class EngineStatement {
public:
    EngineStatement(const HerdAccess& herd, const char* sql);
    ~EngineStatement();
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;
    bool ok() const { return m_stmt != nullptr || m_query != nullptr; }

    // Binds by position (from 1): Null for an invalid QVariant.
    void bindText(int i, const QString& text);
    // For a text that stays as it is until the statement has run: not copied.
    void bindKeptText(int i, const QString& text);
    // An ISO date (yyyy-MM-dd), Null for an invalid one.
    void bindDate(int i, const QDate& date);
    void bindInt(int i, qint64 value);
    void bindDouble(int i, double value);
    void bindNull(int i);
    // One step of a write; false on anything but done. Resets for the next.
    bool run();

    // The next row of a read; false at the end or on a failure (finished() tells).
    bool step();
    // Whether the read ran to its end rather than failing.
    bool finished() const { return m_finished; }
    // Ready to run again with new values.
    void reset();
    qint64 intAt(int column) const;
    QString textAt(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    std::shared_ptr<QString> m_serverError;
    bool m_started = false;
    bool m_finished = false;
};
