#pragma once

#include "db/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Writing herd events: one EventTable row per animal. A batch is one
// transaction: all of its rows are stored or none.
namespace EventRows {

// One apply of a piece of work to a group of animals.
struct NewEvents {
    QList<qint64> animals; // in the order the list shows them
    qint64 eventType = 0;  // EventTypeID
    QDate date;
    QString comment;           // DescriptionEvent; may be empty
    std::optional<Money> cost; // each row's EventCost; nothing = rows without a cost
};

struct Outcome {
    bool ok = true;
    int stored = 0;          // rows written (0 when the batch was rolled back)
    qint64 lastAnimal = 0;   // the animal of the last row written, 0 when none
    qint64 failedAnimal = 0; // the animal whose row failed, 0 when none or before any
    QString error;           // why, in the engine's or our words
};

// Adds one row per animal, in the order given, with EventSubject,
// DescriptionEvent, EventCost (left out entirely without a cost), EventType
// and EventDate. Refuses an event type or an animal that is no longer there.
Outcome add(const NewEvents& events, QSqlDatabase db = QSqlDatabase());

} // namespace EventRows
