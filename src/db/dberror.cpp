#include "dberror.h"

namespace DbError {

FileProblem fileProblem(const QSqlError& error)
{
    bool ok = false;
    // The SQLite driver gives the engine's result code; the low byte is the primary code.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return FileProblem::None;
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return FileProblem::Locked;
    case 8: // SQLITE_READONLY
        return FileProblem::ReadOnly;
    case 13: // SQLITE_FULL
        return FileProblem::Full;
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN (the journal cannot be made)
        return FileProblem::DiskError;
    default:
        return FileProblem::None;
    }
}

QString engineWords(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString fileProblemText(FileProblem problem, const QString& words)
{
    switch (problem) {
    case FileProblem::None:
        break;
    case FileProblem::Locked:
        return QStringLiteral(
                   "The herd file is in use by another program (%1). Close that program and try "
                   "again.")
            .arg(words);
    case FileProblem::ReadOnly:
        return QStringLiteral("The herd file is read-only (%1), so changes cannot be saved.")
            .arg(words);
    case FileProblem::Full:
        return QStringLiteral(
                   "The disk that holds the herd file is full (%1). Make room on it and try again.")
            .arg(words);
    case FileProblem::DiskError:
        return QStringLiteral("The herd file could not be written (%1). Check that the disk and "
                              "the herd's folder can be written to, or restore the herd from a "
                              "backup.")
            .arg(words);
    }
    return {};
}

} // namespace DbError
