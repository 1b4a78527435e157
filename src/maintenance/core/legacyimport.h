#pragma once

#include "databasefiles.h"

#include <QList>
#include <QString>
#include <QStringList>

// Bringing in a herd kept by the older Windows program in a Jet 4 (Access
// 2000) database. Every table and row is kept as stored: ids are never
// renumbered, Null stays Null and an empty text stays empty, money keeps its
// four decimals, dates become ISO text.
namespace LegacyImport {

// Whether the file begins like a Jet or Access database of any version.
bool looksLikeAccessFile(const QString& path);

struct Check {
    bool ok = false;
    bool cancelled = false; // progress returned false; error is empty then
    QString error;          // names the file and the reason
};

// A Jet 4 file that holds the herd tables, every row of them readable (a
// file cut short is refused here)? progress counts the rows read against
// the rows the tables say they hold; returning false stops the look.
Check checkFile(const QString& path, const DatabaseFiles::Progress& progress = {});

struct TableRows {
    QString table;
    qint64 rows = 0;
};

struct Outcome {
    enum class Failure { None, OldFile, Writing, Cancelled };
    bool ok = false;
    bool cancelled = false;
    Failure failure = Failure::None; // whose fault a failure was
    QString error;                   // names the file and the reason
    QList<TableRows> rows;           // rows brought in, per table, in import order
    QStringList leftOut;             // "Table.Column" of the old file that have no place here
    QStringList notInOld;            // "Table.Column" of ours that the old file lacks (left empty)
    qint64 totalRows = 0;
};

// Reads the whole old file into a new, complete herd database at newDatabase
// (which must not exist). The old file is refused whole when any table gives
// fewer rows than it says it holds, or a value does not fit its field; on any
// failure or cancel newDatabase does not exist afterwards.
Outcome build(const QString& mdbPath, const QString& newDatabase,
              const DatabaseFiles::Progress& progress = {});

// The summary the user reads: rows per table, and columns left out or empty.
QString summary(const Outcome& outcome);

} // namespace LegacyImport
