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
// journal beside it says another program is in the middle of a write.
Outcome checkReplaceable(const QString& databasePath);

// Whether the herd can be replaced now, asked before anything is closed: no
// change cut off (checkReplaceable), not open in a running Ranchly (unless
// openHere: it is this program's own, which lets go before the replacement),
// and no other program writing to it. Nothing is kept held.
Outcome checkNotInUse(const QString& databasePath, bool openHere);

// Puts newFile (a complete database beside databasePath) in place of the
// database, holding the herd meanwhile: its lock file (no Ranchly opens it)
// and an exclusive lock on it (no other program reads or writes it); refused
// when either is held elsewhere. The current file is first copied to
// "<database>.before-restore-<yyyy-MM-dd_HH-mm-ss>", then newFile is synced
// and renamed over it in one step. A failure at any point leaves the old
// database whole; newFile is removed either way.
Outcome putInPlace(const QString& newFile, const QString& databasePath,
                   const QDateTime& now = QDateTime::currentDateTime());

// The copy of the herd that the latest restore replaced
// ("<database>.before-restore-<time>"), or "" when there is none.
QString latestKeptCopy(const QString& databasePath);

// Puts such a kept copy back in place of a herd file that cannot be opened.
// The file there (with any journal of its own) is set aside as
// "<database>.not-opened-<time>" (keptCopy in the outcome), never deleted.
Outcome putBack(const QString& keptCopy, const QString& databasePath,
                const QDateTime& now = QDateTime::currentDateTime());

// A free name beside path for a file being built ("<path>.<tag>-<n>").
QString temporaryNameBeside(const QString& path, const QString& tag);
// Removes what a run stopped midway left of such files ("<path>.<tag>-<n>" with
// their journal and lock). Only for a caller that holds what those files were
// built for (the herd's lock, or the chosen backup name), so no run still writes them.
void removeLeftovers(const QString& path, const QString& tag);

// Flushes a file (or a folder's entries) to the disk.
bool syncFile(const QString& path);
bool syncFolder(const QString& folder);

// Renames from over to, replacing to in one step.
bool replaceFile(const QString& from, const QString& to, QString* error);

} // namespace DatabaseFiles
