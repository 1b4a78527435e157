#include "herdwriter.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"

#include <QSqlError>
#include <sqlite3.h>

HerdWriter::HerdWriter(const QString& databasePath)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(databasePath.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, Database::busyTimeout());
    // A batch of many rows touches every index of the animal table: a cache
    // that holds them spares the engine re-reading pages it just wrote.
    if (!exec("PRAGMA synchronous=FULL") || !exec("PRAGMA foreign_keys=OFF") ||
        !exec("PRAGMA cache_size=-65536")) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

HerdWriter::~HerdWriter()
{
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

bool HerdWriter::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    return fail();
}

bool HerdWriter::fail()
{
    const int code = sqlite3_extended_errcode(m_db);
    const QString words = QString::fromUtf8(sqlite3_errmsg(m_db));
    const QSqlError e(QString(), words, QSqlError::StatementError, QString::number(code));
    const QString told = DbError::fileProblemText(DbError::fileProblem(e), words);
    m_error = told.isEmpty() ? words : told;
    return false;
}

EngineStatement::EngineStatement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

EngineStatement::~EngineStatement()
{
    sqlite3_finalize(m_stmt);
}

void EngineStatement::bindText(int i, const QString& text)
{
    // An empty text is stored as one, never as Null.
    static const char16_t empty[] = u"";
    sqlite3_bind_text16(m_stmt, i, text.isEmpty() ? static_cast<const void*>(empty) : text.utf16(),
                        int(text.size() * 2), SQLITE_TRANSIENT);
}

void EngineStatement::bindKeptText(int i, const QString& text)
{
    static const char16_t empty[] = u"";
    sqlite3_bind_text16(m_stmt, i, text.isEmpty() ? static_cast<const void*>(empty) : text.utf16(),
                        int(text.size() * 2), SQLITE_STATIC);
}

void EngineStatement::bindDate(int i, const QDate& date)
{
    const QByteArray stored = DateForm::storedUtf8(date);
    if (stored.isEmpty())
        sqlite3_bind_null(m_stmt, i);
    else
        sqlite3_bind_text(m_stmt, i, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
}

void EngineStatement::bindInt(int i, qint64 value)
{
    sqlite3_bind_int64(m_stmt, i, value);
}

void EngineStatement::bindDouble(int i, double value)
{
    sqlite3_bind_double(m_stmt, i, value);
}

void EngineStatement::bindNull(int i)
{
    sqlite3_bind_null(m_stmt, i);
}

bool EngineStatement::run()
{
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    return rc == SQLITE_DONE;
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString();
}
