#pragma once

#include "databasefiles.h"

#include <QList>
#include <QString>

class QSqlDatabase;

// Moving a whole herd between a file and a server, either way (or between
// two of a kind). Every table and value is copied as stored, ids and the
// engine's id counters included, in one transaction on the target; before it
// is committed, the target is checked against the source table by table:
// rows, empty (Null) fields per column, the sums of whole-number columns
// (money among them) and the total length of the texts.
namespace HerdCopy {

struct TableRows {
    QString table;
    qint64 rows = 0;
};

struct Outcome {
    enum class Failure { None, Source, Target, Cancelled };
    bool ok = false;
    Failure failure = Failure::None;
    QString error;         // names the herd and the reason
    QList<TableRows> rows; // rows copied, per table
    qint64 totalRows = 0;
    QString keptCopy; // a herd file that was replaced, kept beside it
};

struct Options {
    // A server database that holds a herd already is replaced (in the same
    // transaction). Without it such a target is refused.
    bool replaceServerHerd = false;
};

// A side of a copy as the user names it: a data folder (its herd is
// <folder>/databases/Ranchly.mdb) or a server's connection string.
// A herd file in the target folder is replaced (kept beside it as
// "<file>.before-restore-<time>"); a running Ranchly that has it open refuses it.
Outcome copy(const QString& from, const QString& to, const Options& options = {},
             const DatabaseFiles::Progress& progress = {});

// The rows of every table from one open herd into another of the same
// version whose tables the caller has just created, with the id counters and
// the check. Both connections are in the caller's transactions.
Outcome copyRows(QSqlDatabase from, QSqlDatabase to, const DatabaseFiles::Progress& progress = {});

// Backup of the open server herd: a herd file at target (replaced when it
// exists), read in one snapshot through a reader of the program's herd, so
// the password the user gave is used and the seat's own parameter rows go
// with it. Nothing is left under the target's name when it fails.
Outcome backupServer(const QString& target, const DatabaseFiles::Progress& progress = {});

// Restore into the open server herd: the herd of a checked, complete herd
// file (a restore's prepared file) replaces it in one transaction on the
// server. Nothing changes on the server when it fails.
Outcome restoreServer(const QString& herdFile, const DatabaseFiles::Progress& progress = {});

// What the user reads after a copy: rows per table.
QString summary(const Outcome& outcome);

} // namespace HerdCopy
