#pragma once

#include "db/lookuplist.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// What Work Cattle and Wean Cattle read: the choices of their drop-downs and
// the animals of a location. A failed read leaves *error set (never an empty
// list standing in for an error); the lists are short reads by index.
namespace HerdWork {

// Locations by name.
LookupList locations(QSqlDatabase db = QSqlDatabase());
// Event types by name.
LookupList eventTypes(QSqlDatabase db = QSqlDatabase());

// Puts the location into the PastureLookup parameter row, then reads the
// saved query QueryAllCattleByPastureLookup: the location's active animals by
// tag, each row "Tag", "Type", "Breed", "Description", "Color", "AnimalID".
QList<QVariantList> cattleAtLocation(qint64 pastureId, QString* error,
                                     QSqlDatabase db = QSqlDatabase());

} // namespace HerdWork
