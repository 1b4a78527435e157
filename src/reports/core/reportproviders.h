#pragma once

#include "reportdata.h"

#include <QSqlDatabase>
#include <functional>

// Data providers: reports whose rows are computed in C++ rather than by one
// statement. A report file names one with "provider": "<name>" in a section.
//
// To add one: write a function of the Provider form that gives a cursor on
// its rows in the report's order (Report::GeneratedRows makes one from a
// function that makes the next row; rows are read once, as the report is
// laid out, so a provider streams them instead of building a table first),
// and add one line to the registry in reportproviders.cpp. That table is the
// only place providers are registered.
namespace ReportProviders {

using Provider = std::function<std::unique_ptr<Report::Cursor>(const Report::Parameters& parameters,
                                                               QSqlDatabase db, QString* error)>;

// Null when no provider has that name (names match exactly).
Provider find(const QString& name);
QStringList names();

// The animal of AnimalIDLookup as "Field", "Value" rows: its whole record
// with names in place of ids. No rows when no animal has that id.
std::unique_ptr<Report::Cursor> animalRecord(const Report::Parameters& parameters, QSqlDatabase db,
                                             QString* error);

} // namespace ReportProviders
