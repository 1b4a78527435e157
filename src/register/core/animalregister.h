#pragma once

#include "db/money.h"

#include <QDate>
#include <QString>
#include <optional>

// Adding animals to the herd.
namespace AnimalRegister {

// A new animal as Add Cattle takes it. Unset optional values stay unstored
// (Null); a parent id of 0 means none.
struct NewAnimal {
    qint64 breed = 0;
    qint64 typeCode = 0;
    qint64 pastureId = 0;
    QString tag;
    QString eid;
    std::optional<double> birthWeight;
    std::optional<QDate> dob;
    std::optional<QDate> dateAcquired;
    std::optional<Money> purchasePrice;
    QString color, grade, description, user1, user2;
    qint64 sireId = 0;
    qint64 damId = 0;
};

// Stores one AnimalHeader row; *animalId gets its counter. False and *error
// (the engine's words) when the database refuses; nothing is stored then.
bool add(const NewAnimal& animal, qint64* animalId = nullptr, QString* error = nullptr);

} // namespace AnimalRegister
