#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <utility>

// What Work Cattle and Wean Cattle read: the choices of their drop-downs and
// the animals of a location. A failed read leaves *error set (never an empty
// list standing in for an error); the lists are short reads by index.
namespace HerdWork {

// Drop-down entries: (id, shown name), in the order shown.
using Choices = QList<std::pair<qint64, QString>>;

// Locations by name.
Choices locations(QString* error, QSqlDatabase db = QSqlDatabase());
// Event types by name.
Choices eventTypes(QString* error, QSqlDatabase db = QSqlDatabase());

// Puts the location into the PastureLookup parameter row, then reads the
// saved query QueryAllCattleByPastureLookup: the location's active animals by
// tag, each row "Tag", "Type", "Breed", "Description", "Color", "AnimalID".
QList<QVariantList> cattleAtLocation(qint64 pastureId, QString* error,
                                     QSqlDatabase db = QSqlDatabase());

} // namespace HerdWork
