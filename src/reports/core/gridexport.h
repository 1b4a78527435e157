#pragma once

#include "animalgrid.h"

#include <QList>
#include <QString>
#include <vector>

// The animal grid's rows written out: the given rows (row numbers of `rows`,
// in the order shown) and columns (in the order shown), with a heading line.
// A file is replaced whole or not at all.
namespace GridExport {

// The names offered first; the user may keep or change them.
inline const QString HtmlFileName = QStringLiteral("Ranchly.html");
inline const QString CsvFileName = QStringLiteral("Ranchly.csv");

// A UTF-8 HTML page with one table; every value escaped.
bool writeHtml(const QString& path, const AnimalGrid::Rows& rows,
               const std::vector<quint32>& rowNumbers, const QList<int>& columns,
               QString* error = nullptr);

// Comma-separated text (RFC 4180, UTF-8); text cells that look like a
// formula are guarded.
bool writeCsv(const QString& path, const AnimalGrid::Rows& rows,
              const std::vector<quint32>& rowNumbers, const QList<int>& columns,
              QString* error = nullptr);

// Makes the folder when it is missing.
bool ensureFolder(const QString& folder, QString* error = nullptr);

} // namespace GridExport
