#pragma once

#include "reportdata.h"

#include <QSqlDatabase>
#include <functional>

// Data providers: reports whose rows are computed in C++ rather than by one
// statement. A report file names one with "provider": "<name>" in a section.
//
// To add one: write a function of the Provider form (it fills table->fields
// and table->rows, or returns false with *error), and add one line to the
// registry in reportproviders.cpp. That table is the only place providers
// are registered.
namespace ReportProviders {

using Provider = std::function<bool(const Report::Parameters& parameters, QSqlDatabase db,
                                    Report::Table* table, QString* error)>;

// Null when no provider has that name (names match exactly).
Provider find(const QString& name);
QStringList names();

// The animal of AnimalIDLookup as "Field", "Value" rows: its whole record
// with names in place of ids. No rows when no animal has that id.
bool animalRecord(const Report::Parameters& parameters, QSqlDatabase db, Report::Table* table,
                  QString* error);

} // namespace ReportProviders
