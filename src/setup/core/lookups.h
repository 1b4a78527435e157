#pragma once

#include "db/lookuplist.h"
#include "lookuptable.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Lookups {

// Every list in name order, case-insensitively, then by id.
LookupList list(const LookupTable& table);
LookupList locations();
LookupList breeds();
// Breeds and animal types in the order they were entered.
LookupList breedsInEntryOrder();
LookupList types();

// Adds a row; *id gets its counter. False and *error when refused. `extra`
// goes into the table's extra field, when it has one.
bool add(const LookupTable& table, const QString& name, const QString& description,
         qint64* id = nullptr, QString* error = nullptr, const QVariant& extra = QVariant());
// Rewrites a row's name, description (and extra field); fails when the row is gone.
bool change(const LookupTable& table, qint64 id, const QString& name, const QString& description,
            QString* error = nullptr, const QVariant& extra = QVariant());
// Deletes a row (the caller asked checkInUse first).
bool remove(const LookupTable& table, qint64 id, QString* error = nullptr);

} // namespace Lookups
