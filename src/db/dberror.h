#pragma once

#include <QSqlError>
#include <QString>

class QSqlQuery;
struct sqlite3;

// The one home of the engine's failures: its words, and the failures of the
// whole herd file (locked, read-only, full, a failing disk), told as such
// rather than blamed on the row that happened to be read or written when
// they struck, and never as damage.
namespace DbError {

enum class FileProblem { None, Locked, ReadOnly, Full, DiskError };

// The engine's own words, without the driver's ("Unable to fetch row").
QString engineWords(const QSqlError& error);
// The words of a query's last failure.
QString engineWords(const QSqlQuery& query);
// The same for a handle used through the engine's own interface.
QString engineWords(sqlite3* handle);

// A failure that the same batch, run again, may well not meet: on a server,
// a serialization failure or a deadlock between two seats' transactions.
bool isRetryable(const QSqlError& error);
// Whether the last failure whose words were taken on this thread (through
// engineWords) was such a one: a batch's steps hand on only the words.
bool lastWasRetryable();
// Forgets it, before a batch begins.
void forgetLastFailure();

// The whole-file problem behind a failure, from its result code.
FileProblem fileProblem(const QSqlError& error);
FileProblem fileProblemOfCode(int resultCode);
// The same from the engine's words alone, where only they were handed on (a
// core function's error text): the engine says each of these its own way.
FileProblem fileProblemOf(const QString& words);

// What happened to the whole file, in one sentence without advice ("The herd
// file is in use by another program (database is locked)."), for messages
// that already say what to do; "" for FileProblem::None.
QString fileProblemCause(FileProblem problem, const QString& engineWords);

// What the user is told when a change could not be stored because of the
// whole file, with what to do; "" for FileProblem::None.
QString fileProblemText(FileProblem problem, const QString& engineWords);

// What the user is told when a read of the herd failed: a lock as a lock
// ("in use by another program ... try again"), a failing disk as such, and
// anything else as a file that may be damaged.
QString readFailedText(const QString& engineWords);

// What the user is told when a change failed: "<whatFailed>: <words>", or
// for a whole-file problem "<whatFailed>." and what to do about the file.
QString failedText(const QString& whatFailed, const QString& engineWords);

} // namespace DbError
