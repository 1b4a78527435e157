#pragma once

#include "db/lookuplist.h"
#include "lookuptable.h"

#include <QList>
#include <QString>

namespace Lookups {

// Every list in name order, case-insensitively, then by id.
LookupList list(const LookupTable& table);
LookupList locations();
LookupList breeds();
// Breeds and animal types in the order they were entered.
LookupList breedsInEntryOrder();
LookupList types();

// Adds a row; *id gets its counter. False and *error when refused.
bool add(const LookupTable& table, const QString& name, const QString& description,
         qint64* id = nullptr, QString* error = nullptr);
// Rewrites a row's name and description; fails when the row is gone.
bool change(const LookupTable& table, qint64 id, const QString& name, const QString& description,
            QString* error = nullptr);
// Deletes a row (the caller asked checkInUse first).
bool remove(const LookupTable& table, qint64 id, QString* error = nullptr);

} // namespace Lookups
