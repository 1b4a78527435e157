#pragma once

#include <QStringList>

// The statements that build an empty herd database.
namespace Schema {
QStringList createStatements();
QStringList animalHeaderColumns();
QStringList requiredTables();
QStringList requiredViews();
} // namespace Schema
