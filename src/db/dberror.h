#pragma once

#include <QSqlError>
#include <QString>

// Failures of the whole herd file, told as such rather than blamed on the row
// that happened to be written when they struck.
namespace DbError {

enum class FileProblem { None, Locked, ReadOnly, Full, DiskError };

FileProblem fileProblem(const QSqlError& error);

// The engine's own words, without the driver's ("Unable to fetch row").
QString engineWords(const QSqlError& error);

// One sentence for the user; empty for FileProblem::None.
QString fileProblemText(FileProblem problem, const QString& engineWords);

} // namespace DbError
