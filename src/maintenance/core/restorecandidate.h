#pragma once

#include "databasefiles.h"
#include "legacyimport.h"

#include <QString>

// What a file chosen for a restore is, found out before anything is closed or
// replaced, and the new database built from it beside the current one.
namespace RestoreCandidate {

enum class Kind {
    Backup,  // a Ranchly database of this or an older version that passes its integrity check
    Legacy,  // a herd database of the older program, to be brought in
    Refused, // anything else
};

struct Verdict {
    Kind kind = Kind::Refused;
    QString reason;         // when refused: names the file and says why
    bool cancelled = false; // progress returned false (Refused, no reason)
};

// Reads the file without writing to it. The long part (the engine's check of
// every page, or reading every row of a legacy file) reports through
// progress; returning false stops it.
Verdict check(const QString& path, const DatabaseFiles::Progress& progress = {});

// SQLite's own check of every page and index, on a read-only connection.
// Empty when the file is whole, else the first problem it reports. progress
// follows the engine's steps against an estimate from the page count; when
// it returns false the check stops and *cancelled is set.
QString integrityProblem(const QString& path, const DatabaseFiles::Progress& progress = {},
                         bool* cancelled = nullptr);

// How the file's tables (their columns), indexes, views and triggers differ
// from the ones this version of Ranchly makes; empty when they do not. With
// `complete` false (a file of an older version, brought up to this one
// later) only what this version does not have counts.
QString schemaProblem(const QString& path, bool complete);

struct Prepared {
    bool ok = false;
    bool cancelled = false;
    QString error;
    QString newFile;                // the complete new database beside the current one
    LegacyImport::Outcome imported; // for a legacy file: what was brought in
};

// Builds the new database beside databasePath from a checked candidate: a
// consistent copy of a backup, or the import of a legacy file. Nothing under
// databasePath changes; DatabaseFiles::putInPlace() finishes the job.
Prepared prepare(const QString& path, Kind kind, const QString& databasePath,
                 const DatabaseFiles::Progress& progress = {});

} // namespace RestoreCandidate
