/*
 * Runs SQL for an import against either a herd file through the SQLite interface or a server herd
 * through Qt SQL, chosen by whether a file handle is set. A writer opens its own connection,
 * begins a locked transaction and is rolled back on destruction unless committed; statements are
 * prepared on the access it hands out. Server failures travel through one string shared by the
 * access and its statements, while SQLite keeps its own last error on the connection. Statements
 * must be destroyed before the writer, because SQLite refuses to close a connection that still has
 * them.
 */
#include "herdwriter.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

QString HerdAccess::lastError() const
{
    return file ? QString::fromUtf8(sqlite3_errmsg(file)) : *serverError;
}

// Borrows the reader's connection without taking ownership, so the reader has to outlive the
// result and anything prepared on it.
HerdAccess HerdAccess::of(const ReadConnection& reader)
{
    HerdAccess h;
    if (reader.isServer())
        h.server = reader.db();
    else
        h.file = reader.handle();
    return h;
}

HerdWriter::HerdWriter(const QString& databasePath)
{
    if (databasePath.isEmpty()) {
        m_server = Database::openServerWriter();
        if (!m_server.isOpen()) {
            m_error =
                m_server.error().isEmpty() ? QStringLiteral("No herd is open.") : m_server.error();
            return;
        }
        m_access.server = m_server.db();
        return;
    }
    sqlite3* db = nullptr;
    // There is no create flag, so a missing file is an error rather than a new empty herd. NOMUTEX
    // means the connection may be used by only one thread at a time.
    const int rc = sqlite3_open_v2(databasePath.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // a null one, as when memory runs out, is accepted by the close.
        m_error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return;
    }
    // Set before the first exec(), which picks the engine by this handle.
    m_access.file = db;
    // The settings are made before begin(), since SQLite does not change synchronous or
    // foreign_keys inside a transaction.
    sqlite3_busy_timeout(db, Database::busyTimeout());
    // A batch of many rows touches every index of the animal table: a cache
    // that holds them spares the engine re-reading pages it just wrote.
    if (!exec("PRAGMA synchronous=FULL") || !exec("PRAGMA foreign_keys=OFF") ||
        !exec("PRAGMA cache_size=-65536")) {
        // exec() has already stored the error. Clearing the handle makes isOpen() false and keeps
        // the destructor from closing it twice.
        sqlite3_close(db);
        m_access.file = nullptr;
    }
}

HerdWriter::~HerdWriter()
{
    if (sqlite3* db = m_access.file) {
        // Autocommit is off exactly while a transaction is open, so this also covers one that
        // SQLite has already rolled back by itself.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return;
    }
    if (m_server.isOpen() && m_inTransaction) {
        QSqlQuery q(m_server.db());
        q.exec(QStringLiteral("ROLLBACK"));
    }
    // Members are destroyed in reverse order, m_server before m_access, so this copy has to be
    // dropped by hand first.
    m_access.server = QSqlDatabase(); // the session closes with m_server
}

// IMMEDIATE takes the file's write lock at the start, so a busy file shows here and not halfway
// through the batch.
bool HerdWriter::begin()
{
    if (!isServer())
        return exec("BEGIN IMMEDIATE");
    // Other seats still read meanwhile; only their writes of these tables wait.
    if (!exec("BEGIN"))
        return false;
    // Set before the lock is asked for: if LOCK fails, the transaction is still open and the
    // destructor has to roll it back.
    m_inTransaction = true;
    return exec("LOCK TABLE AnimalHeader, Weighing, Breed, Pasture IN SHARE ROW EXCLUSIVE MODE");
}

bool HerdWriter::exec(const char* sql)
{
    if (isServer()) {
        QSqlQuery q(m_access.server);
        if (q.exec(QString::fromUtf8(sql))) {
            // The text is compared exactly, so callers end a transaction with plain "COMMIT" or
            // "ROLLBACK". A COMMIT that fails leaves the flag set, and the destructor then rolls
            // back.
            if (qstrcmp(sql, "COMMIT") == 0 || qstrcmp(sql, "ROLLBACK") == 0)
                m_inTransaction = false;
            return true;
        }
        *m_access.serverError = DbError::engineWords(q);
        return fail();
    }
    if (sqlite3_exec(m_access.file, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    return fail();
}

// Call it before anything else runs on the connection, as SQLite's message is overwritten by later
// calls. It returns false so that callers can return its result directly.
bool HerdWriter::fail()
{
    if (isServer()) {
        m_error = *m_access.serverError;
        return false;
    }
    const int code = sqlite3_extended_errcode(m_access.file);
    const QString words = QString::fromUtf8(sqlite3_errmsg(m_access.file));
    const QSqlError e(QString(), words, QSqlError::StatementError, QString::number(code));
    const QString told = DbError::fileProblemText(DbError::fileProblem(e), words);
    m_error = told.isEmpty() ? words : told;
    return false;
}

EngineStatement::EngineStatement(const HerdAccess& herd, const char* sql)
{
    if (herd.isServer()) {
        m_serverError = herd.serverError;
        m_query = std::make_unique<QSqlQuery>(herd.server);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(QString::fromUtf8(sql))) {
            *m_serverError = DbError::engineWords(*m_query);
            // With both pointers null, ok() is false; it must be checked before binding, because
            // the bind methods would otherwise take the SQLite path.
            m_query.reset();
        }
        return;
    }
    if (sqlite3_prepare_v2(herd.file, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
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
    // Positions count from 1 as in SQLite, while Qt counts from 0, hence the i - 1 in every bind.
    if (m_query) {
        // An empty text is stored as one, never as Null.
        m_query->bindValue(i - 1, text.isEmpty() ? QStringLiteral("") : text);
        return;
    }
    static const char16_t empty[] = u"";
    // SQLite binds Null for a null pointer, so empty text gets a real one. The length is in bytes:
    // 3 UTF-16 units give 6. TRANSIENT makes SQLite copy the text.
    sqlite3_bind_text16(m_stmt, i, text.isEmpty() ? static_cast<const void*>(empty) : text.utf16(),
                        int(text.size() * 2), SQLITE_TRANSIENT);
}

void EngineStatement::bindKeptText(int i, const QString& text)
{
    if (m_query) {
        bindText(i, text);
        return;
    }
    static const char16_t empty[] = u"";
    // STATIC makes SQLite read the caller's own buffer when the statement runs, so the string must
    // not change or go away before then.
    sqlite3_bind_text16(m_stmt, i, text.isEmpty() ? static_cast<const void*>(empty) : text.utf16(),
                        int(text.size() * 2), SQLITE_STATIC);
}

void EngineStatement::bindDate(int i, const QDate& date)
{
    const QByteArray stored = DateForm::storedUtf8(date);
    if (m_query)
        m_query->bindValue(i - 1,
                           stored.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(stored)));
    else if (stored.isEmpty())
        sqlite3_bind_null(m_stmt, i);
    else
        sqlite3_bind_text(m_stmt, i, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
}

void EngineStatement::bindInt(int i, qint64 value)
{
    if (m_query)
        m_query->bindValue(i - 1, QVariant::fromValue<qlonglong>(value));
    else
        sqlite3_bind_int64(m_stmt, i, value);
}

void EngineStatement::bindDouble(int i, double value)
{
    if (m_query)
        m_query->bindValue(i - 1, value);
    else
        sqlite3_bind_double(m_stmt, i, value);
}

void EngineStatement::bindNull(int i)
{
    if (m_query)
        m_query->bindValue(i - 1, QVariant());
    else
        sqlite3_bind_null(m_stmt, i);
}

bool EngineStatement::run()
{
    if (m_query) {
        if (m_query->exec())
            return true;
        *m_serverError = DbError::engineWords(*m_query);
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    // Resetting keeps the bound values, so a parameter not bound again repeats its last value. A
    // statement that returns a row counts as failed here, since only DONE passes.
    sqlite3_reset(m_stmt);
    return rc == SQLITE_DONE;
}

// Stop at the first false: SQLite would start the read over on another call.
bool EngineStatement::step()
{
    if (m_query) {
        if (!m_started) {
            m_started = true;
            m_finished = false;
            if (!m_query->exec()) {
                *m_serverError = DbError::engineWords(*m_query);
                return false;
            }
        }
        if (m_query->next())
            return true;
        // next() returns false both at the end and on an error; only the query's last error tells
        // them apart.
        m_finished = !m_query->lastError().isValid();
        if (!m_finished)
            *m_serverError = DbError::engineWords(*m_query);
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    m_finished = rc == SQLITE_DONE;
    return rc == SQLITE_ROW;
}

// Needed before running a read again, also one left before its last row. The statement stays
// prepared and its bound values remain.
void EngineStatement::reset()
{
    m_started = false;
    m_finished = false;
    if (m_query)
        m_query->finish();
    else
        sqlite3_reset(m_stmt);
}

// Columns count from 0, unlike bind positions. Null reads as 0.
qint64 EngineStatement::intAt(int column) const
{
    return m_query ? m_query->value(column).toLongLong() : sqlite3_column_int64(m_stmt, column);
}

QString EngineStatement::textAt(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    // The text is fetched before its byte count, so the count is that of the UTF-8 form. Null
    // becomes a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}
