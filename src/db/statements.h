#pragma once

#include "dberror.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlError;

// Running statements for the core functions: rows handed over one by one,
// single writes, the one-row parameter tables, transactions. Windows and
// widgets never see a statement; they get the rows a core function reads.

// Receives the rows of a read, in order, values in column order.
using RowSink = std::function<void(const QVariantList&)>;
// A read not yet run: hands every row to the sink; false and *error (the
// engine's words) when the read fails, in which case the rows handed over so
// far are not the whole answer.
using RowReader = std::function<bool(const RowSink&, QString* error)>;

// Runs sql with values bound to "?" in order and hands each row to sink: the
// named fields in that order, or every column when none are named.
bool readRows(const QString& sql, const QVariantList& binds, const RowSink& sink,
              QString* error = nullptr, const QStringList& fields = {},
              QSqlDatabase db = QSqlDatabase());
// The same as a reader to run later, on the program's connection.
RowReader rowReader(const QString& sql, const QVariantList& binds = {},
                    const QStringList& fields = {});

// Runs one statement with bound values; false and *error on failure.
bool execSql(const QString& sql, const QVariantList& bindValues = {}, QString* error = nullptr,
             QSqlDatabase db = QSqlDatabase());

// The one way to write a parameter table: the value goes into `field` of the
// table's single row, where the stored views and reports read it. Fails when
// the table has no row.
bool writeParameter(const QString& table, const QString& field, const QVariant& value,
                    QString* error = nullptr, QSqlDatabase db = QSqlDatabase());

// Waits a little before a batch is tried again, longer each time.
void waitBeforeRetry(int attempt);

// The one way to run a batch: fn inside one transaction, all of it stored or
// none of it. fn returns false (and sets *error) to roll back; a transaction
// that cannot begin or be stored gives the engine's words in *error, so a
// lock or a full disk is told as such (DbError::fileProblemOf). On a server, a
// batch that met another seat's (a deadlock or serialization failure) is run
// again, whole, a few times before the failure is told; fn must start afresh
// each time.
template <typename Fn> bool inTransaction(QSqlDatabase db, Fn fn, QString* error = nullptr)
{
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (!db.transaction()) {
            if (error)
                *error = DbError::engineWords(db.lastError());
            return false;
        }
        bool retryable = false;
        DbError::forgetLastFailure();
        if (!fn()) {
            retryable = DbError::lastWasRetryable();
            db.rollback();
        } else if (!db.commit()) {
            if (error)
                *error = DbError::engineWords(db.lastError());
            retryable = DbError::lastWasRetryable();
            db.rollback();
        } else {
            return true;
        }
        if (!retryable || attempt == Attempts)
            return false;
        waitBeforeRetry(attempt);
    }
}
