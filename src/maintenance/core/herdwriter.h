#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A connection of its own to the herd file, for a batch written off the
// GUI thread: the engine's interface, with the program's busy timeout and
// settings. Closed (and any open transaction rolled back) when it goes.
class HerdWriter {
public:
    explicit HerdWriter(const QString& databasePath);
    ~HerdWriter();
    HerdWriter(const HerdWriter&) = delete;
    HerdWriter& operator=(const HerdWriter&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    // What the user reads when the last step failed: the file's trouble
    // (locked, read-only, full) told as such, else the engine's words.
    QString error() const { return m_error; }

    bool exec(const char* sql);
    bool exec(const QByteArray& sql) { return exec(sql.constData()); }
    // Takes the failure of the last call on the handle as the error.
    bool fail();

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};

// A prepared statement that finalizes itself.
class EngineStatement {
public:
    EngineStatement(sqlite3* db, const char* sql);
    ~EngineStatement();
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;
    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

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

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// A column of the current row as text.
QString columnText(sqlite3_stmt* stmt, int column);
