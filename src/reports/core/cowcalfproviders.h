#pragma once

#include "reports/core/reportdata.h"

#include <QSqlDatabase>

// Data providers of the cow/calf reports: the rows of CowCalfData laid out
// as report rows, in the report's order, as they are read. Weights in pounds,
// dates as stored, days as whole numbers; a figure that is not known is Null.
namespace CowCalfProviders {

using Report::Cursor;
using Report::Parameters;

// Each location's active cows with their latest calf.
std::unique_ptr<Cursor> cowsByLocation(const Parameters& p, QSqlDatabase db, QString* error);
// The same cows with empty columns to write in at the chute.
std::unique_ptr<Cursor> fieldSheet(const Parameters& p, QSqlDatabase db, QString* error);
// Active cows ranked by their calves' average weaning ratio.
std::unique_ptr<Cursor> cowPerformance(const Parameters& p, QSqlDatabase db, QString* error);
// Weaned calves by weaning year and sex class, with "not adjusted" reasons.
std::unique_ptr<Cursor> weanedCalves(const Parameters& p, QSqlDatabase db, QString* error);
// Calving seasons: counts, birth weights, start, span and the 21-day distribution.
std::unique_ptr<Cursor> calvingSeasons(const Parameters& p, QSqlDatabase db, QString* error);
// Heifers and heifer calves ranked as keep candidates.
std::unique_ptr<Cursor> heiferReplacements(const Parameters& p, QSqlDatabase db, QString* error);

} // namespace CowCalfProviders
