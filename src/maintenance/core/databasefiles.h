#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// Copying the herd database out and putting a new one in its place, so that
// neither a backup nor a restore ever leaves a half-written file under a name
// the user or the program relies on.
namespace DatabaseFiles {

// Called now and then while a long job runs; returning false cancels it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error;    // why it failed, in words for the user
    QString keptCopy; // putInPlace: where the replaced database was kept ("" when none)
};

// The size label of the backup window: bytes / 1044 * 0.001 with at most two
// decimals, trailing zeros dropped ("1.5 mb" for 1,566,000 bytes).
QString sizeText(qint64 bytes);

// Writes a consistent copy of the database at sourcePath to target while
// other connections may use it (SQLite's online backup). The copy is built
// under a temporary name in the target's folder and renamed over target only
// when complete and synced; on failure the temporary file is removed and
// target is untouched.
Outcome backup(const QString& sourcePath, const QString& target, const Progress& progress = {});

// Whether a database file can be replaced now: refuses while a rollback
// journal beside it says another program is in the middle of a write, or a
// log with changes says another program has it open. Asked before anything
// is closed for a restore, and again just before the file is replaced.
Outcome checkReplaceable(const QString& databasePath);

// Puts newFile (a complete database beside databasePath) in place of the
// database: the current file is first copied to
// "<database>.before-restore-<yyyy-MM-dd_HH-mm-ss>", then newFile is synced
// and renamed over it in one step, and an empty log left beside the name is
// removed, so the new file never meets the old file's log. A failure at any
// point leaves the old database whole; newFile is removed either way.
Outcome putInPlace(const QString& newFile, const QString& databasePath,
                   const QDateTime& now = QDateTime::currentDateTime());

// A free name beside path for a file being built ("<path>.<tag>-<n>").
QString temporaryNameBeside(const QString& path, const QString& tag);

// Flushes a file (or a folder's entries) to the disk; *error says why not.
bool syncFile(const QString& path, QString* error = nullptr);
bool syncFolder(const QString& folder);

// Renames from over to, replacing to in one step.
bool replaceFile(const QString& from, const QString& to, QString* error);

} // namespace DatabaseFiles
