#pragma once

#include <QString>

// Where report files are: REPORTS/ beside the program (or under the installed
// share folder), found without regard to case, so "\REPORTS\animalid.rpt" and
// "\reports\animalid.rpt" name the same file.
namespace ReportFiles {

// Resolves a relative report path ("\REPORTS\Herd Summary.rpt" or
// "REPORTS/Herd Summary.rpt") against a base folder, matching every part
// without regard to case. Gives the path with the stored spelling when it
// exists, else the path as asked (so the caller's message names it).
QString resolve(const QString& baseFolder, const QString& relativePath);

// The folders searched, in order: the program folder, then the installed
// share folder (../share/ranchly). Returns the first resolution that exists.
QString find(const QString& programFolder, const QString& relativePath);

} // namespace ReportFiles
