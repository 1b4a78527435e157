/*
 * Turns database errors into the engine's words, sorts out those that concern the whole herd file,
 * and builds the messages for the user. A FileProblem comes from a numeric result code or, where
 * only words were handed on, from finding SQLite's own error text in them. Taking the words of a
 * QSqlError also notes for the current thread whether the failure was retryable. A batch therefore
 * calls forgetLastFailure first, lets its steps take their words, and asks lastWasRetryable
 * afterwards.
 */
#include "dberror.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

namespace DbError {

namespace {

QString errstr(int code)
{
    return QString::fromUtf8(sqlite3_errstr(code));
}

} // namespace

namespace {
// One flag for each thread, so batches on different threads do not overwrite each other's answer.
thread_local bool t_lastRetryable = false;
}

bool isRetryable(const QSqlError& error)
{
    // SQLSTATE serialization_failure and deadlock_detected.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

bool lastWasRetryable()
{
    return t_lastRetryable;
}

void forgetLastFailure()
{
    t_lastRetryable = false;
}

// Each call overwrites the retry flag, so a later ordinary failure hides an earlier deadlock. The
// overload for a query ends up here too; the one for a sqlite3 handle leaves the flag alone.
QString engineWords(const QSqlError& error)
{
    t_lastRetryable = isRetryable(error);
    QString words = error.databaseText().trimmed();
    // A server's text comes as "ERROR:  <words>\n<detail>(<SQLSTATE>)": the
    // words and their detail only, on one line.
    const QString code = error.nativeErrorCode();
    if (!code.isEmpty() && words.endsWith(QLatin1Char('(') + code + QLatin1Char(')'))) {
        static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
        // The code and its two brackets: "(40001)" is 5 + 2 characters.
        words.chop(code.size() + 2);
        words.remove(severity);
        // Where in a server function it was raised is for developers, not the user.
        if (const qsizetype context = words.indexOf(QLatin1String("\nCONTEXT:")); context >= 0)
            words.truncate(context);
        // Comes after the cut above, which finds the context by its line break; this turns line
        // breaks into spaces.
        words = words.simplified();
    }
    return words.isEmpty() ? error.text().trimmed() : words;
}

QString engineWords(const QSqlQuery& query)
{
    return engineWords(query.lastError());
}

QString engineWords(sqlite3* handle)
{
    // SQLite leaves the handle null when it has no memory to create one, hence the out-of-memory
    // text.
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : errstr(SQLITE_NOMEM);
}

FileProblem fileProblemOfCode(int resultCode)
{
    // Extended codes keep the primary code in their low eight bits: 517 (a busy snapshot) gives 5,
    // SQLITE_BUSY, and so Locked.
    switch (resultCode & 0xff) { // the primary code
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FileProblem::Locked;
    case SQLITE_READONLY:
        return FileProblem::ReadOnly;
    case SQLITE_FULL:
        return FileProblem::Full;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: // the journal or the file cannot be opened
        return FileProblem::DiskError;
    default:
        return FileProblem::None;
    }
}

FileProblem fileProblem(const QSqlError& error)
{
    bool ok = false;
    // The SQLite driver gives the engine's (extended) result code.
    const int code = error.nativeErrorCode().toInt(&ok);
    // Where the code is not a number, the words decide; taking them sets the retry flag as well.
    return ok ? fileProblemOfCode(code) : fileProblemOf(engineWords(error));
}

FileProblem fileProblemOf(const QString& words)
{
    // Compares with the texts of the SQLite library in use, so no wording is repeated here. The
    // words may have more text around them, but the match regards case.
    for (const int code :
         {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_READONLY, SQLITE_FULL, SQLITE_IOERR, SQLITE_CANTOPEN})
        if (words.contains(errstr(code)))
            return fileProblemOfCode(code);
    return FileProblem::None;
}

QString fileProblemCause(FileProblem problem, const QString& words)
{
    switch (problem) {
    case FileProblem::None:
        break;
    case FileProblem::Locked:
        return QStringLiteral("The herd file is in use by another program (%1).").arg(words);
    case FileProblem::ReadOnly:
        return QStringLiteral("The herd file is read-only (%1).").arg(words);
    case FileProblem::Full:
        return QStringLiteral("The disk that holds the herd file is full (%1).").arg(words);
    case FileProblem::DiskError:
        return QStringLiteral("The herd file could not be written (%1).").arg(words);
    }
    return {};
}

QString fileProblemText(FileProblem problem, const QString& words)
{
    const QString cause = fileProblemCause(problem, words);
    switch (problem) {
    case FileProblem::None:
        break;
    case FileProblem::Locked:
        return cause + QStringLiteral(" Close that program and try again.");
    case FileProblem::ReadOnly:
        // Drops the cause's full stop so that the sentence can run on; the cause must keep ending
        // in one.
        return cause.chopped(1) + QStringLiteral(", so changes cannot be saved.");
    case FileProblem::Full:
        return cause + QStringLiteral(" Make room on it and try again.");
    case FileProblem::DiskError:
        return cause + QStringLiteral(" Check that the disk and the herd's folder can be written "
                                      "to, or restore the herd from a backup.");
    }
    return {};
}

QString readFailedText(const QString& words)
{
    const QString w = words.trimmed();
    switch (fileProblemOf(w)) {
    case FileProblem::Locked:
    case FileProblem::Full:
        return fileProblemText(fileProblemOf(w), w);
    // Has its own text because fileProblemText speaks of writing, and this was a read.
    case FileProblem::DiskError:
        return QStringLiteral("The herd file could not be read (%1). Check the disk, or restore "
                              "the herd from a backup.")
            .arg(w);
    case FileProblem::ReadOnly:
    case FileProblem::None:
        break;
    }
    return QStringLiteral("The herd file could not be read: %1\n\nCheck the disk and the file, "
                          "or restore the herd from a backup.")
        .arg(w);
}

// Give whatFailed without a full stop, as one is added for a file problem. "Not saved" with
// "database is locked" gives "Not saved.", a blank line, then the cause and the advice.
QString failedText(const QString& whatFailed, const QString& words)
{
    const FileProblem problem = fileProblemOf(words);
    if (problem == FileProblem::None)
        return QStringLiteral("%1: %2").arg(whatFailed, words);
    return QStringLiteral("%1.\n\n%2").arg(whatFailed, fileProblemText(problem, words));
}

} // namespace DbError
