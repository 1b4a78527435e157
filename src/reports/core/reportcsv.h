#pragma once

#include "reportdata.h"

#include <QIODevice>
#include <QStringList>
#include <functional>

// A report's rows as comma-separated text through the one CSV writer
// (csvwriter.h): a heading line, then one line per row; text columns follow
// its formula rule.
namespace ReportCsv {

// Where the rows of a section come from: the report's data, or the rows a
// preview has already read.
using Opener = std::function<std::unique_ptr<Report::Cursor>(int section, QString* error)>;

// Writes the rows of one section: its column headings, then its rows.
// progress(rowsSoFar) returning false stops; *cancelled then says so.
bool writeSection(const Report::Definition& definition, int section, Report::Cursor& rows,
                  QIODevice* out, const std::function<bool(qint64)>& progress, QString* error,
                  bool* cancelled = nullptr, qint64* written = nullptr);
bool writeSection(Report::Data& data, int section, QIODevice* out,
                  const std::function<bool(qint64)>& progress, QString* error,
                  bool* cancelled = nullptr, qint64* rows = nullptr);

// The fields a section's rows carry before its columns: each group's field
// and the fields its heading names, outermost group first (those the data
// gives and no column shows), so the rows can be grouped again in a spreadsheet.
QStringList groupFields(const Report::Section& section, const QStringList& fields);

// The file of each section: the chosen one for the first, and beside it
// "<name> - <section title>.csv" for each further section.
QStringList fileNames(const QString& chosen, const Report::Definition& definition);

} // namespace ReportCsv

namespace ReportCsv {
// Writes every section to its file (see fileNames); each file is replaced
// only when it was written whole. *written lists the files written.
bool writeAll(const Report::Definition& definition, const Opener& open, const QString& chosen,
              const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
              QStringList* written);
bool writeAll(Report::Data& data, const QString& chosen,
              const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
              QStringList* written);
} // namespace ReportCsv
