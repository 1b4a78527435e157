#pragma once

#include "eventrows.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// Weaning a group of calves: each gets the weaning date, the average weaning
// weight and the type it grows into. No event rows are written.
namespace Weaning {

// The calf types a window offers, by Type id.
constexpr int HeiferCalf = 5;
constexpr int BullCalf = 8;
constexpr int SteerCalf = 9;

// The type a weaned calf becomes: 5 -> 3, 8 -> 2, 9 -> 4; any other id stays.
int weanedType(int calfType);

// Puts the location into PastureLookup, then reads the calves of that type
// there that have neither a sale date nor a date of death, by tag: "Tag",
// "Type", "Breed", "Description", "Color", "AnimalID" per row.
QList<QVariantList> calvesAtLocation(qint64 pastureId, int calfType, QString* error,
                                     QSqlDatabase db = QSqlDatabase());

// The weight typed in the weight box: a plain decimal number ("450", "452.5").
// Empty text or anything else gives nothing, and *error says why.
std::optional<double> weight(const QString& text, QString* error = nullptr);

struct Order {
    QList<qint64> calves; // in the order the list shows them
    QDate date;
    double weight = 0;
};

// Writes WeaningDate, WeaningWeight and the grown type of each calf, all of
// them in one transaction or none. Refuses a calf no longer in the herd.
EventRows::Outcome wean(const Order& order, QSqlDatabase db = QSqlDatabase());

} // namespace Weaning
