#pragma once

#include "reports/core/reportdata.h"

#include <QSqlDatabase>

// Data providers of the cow/calf reports: the rows of CowCalfData laid out
// as report tables. Weights in pounds, dates as stored, days as whole numbers;
// a figure that is not known is Null.
namespace CowCalfProviders {

using Report::Parameters;
using Report::Table;

// Each location's active cows with their latest calf.
bool cowsByLocation(const Parameters& p, QSqlDatabase db, Table* table, QString* error);
// The same cows with empty columns to write in at the chute.
bool fieldSheet(const Parameters& p, QSqlDatabase db, Table* table, QString* error);
// Active cows ranked by their calves' average weaning ratio.
bool cowPerformance(const Parameters& p, QSqlDatabase db, Table* table, QString* error);
// Weaned calves by weaning year and sex class, with "not adjusted" reasons.
bool weanedCalves(const Parameters& p, QSqlDatabase db, Table* table, QString* error);
// Calving seasons: counts, birth weights, start, span and the 21-day distribution.
bool calvingSeasons(const Parameters& p, QSqlDatabase db, Table* table, QString* error);
// Heifers and heifer calves ranked as keep candidates.
bool heiferReplacements(const Parameters& p, QSqlDatabase db, Table* table, QString* error);

} // namespace CowCalfProviders
