#pragma once

#include <QStringList>

// The statements that build an empty herd database.
namespace Schema {
QStringList createStatements();
QStringList animalHeaderColumns();
QStringList requiredTables();
QStringList requiredViews();

// The age-of-dam adjustments for weaning weights, with their default rows.
// Part of a new file; added to an older one by the step to version 2.
QStringList damAgeTableStatements();
} // namespace Schema
