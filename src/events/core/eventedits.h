#pragma once

#include "db/money.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Changing and deleting recorded events in bulk (Edit Events). Each pass is
// one transaction: all of its rows change, or none.
namespace EventEdits {

struct EventType {
    qint64 id = 0;
    QString name;
};
// The event types in the table's own order. False with the engine's words
// when the read fails.
bool eventTypes(QList<EventType>* out, QString* error, QSqlDatabase db = QSqlDatabase());

// The fields a Save writes; an empty optional leaves the stored value.
struct Changes {
    std::optional<qint64> eventType;
    std::optional<QDate> date;
    std::optional<Money> cost;
    // Written only when not empty after trimming: an empty explanation keeps
    // the stored one.
    std::optional<QString> explanation;

    bool any() const { return eventType || date || cost || explanation; }
};

struct Outcome {
    bool ok = true;
    int done = 0;          // rows changed or deleted
    QList<qint64> missing; // rows no longer stored, in the order given; skipped
    QString error;         // why the pass was rolled back
};

// Changes every listed event that is still stored.
Outcome change(const QList<qint64>& eventIds, const Changes& changes,
               QSqlDatabase db = QSqlDatabase());

// The listed events that are still stored.
QSet<qint64> stillStored(const QList<qint64>& eventIds, QString* error,
                         QSqlDatabase db = QSqlDatabase());

// Deletes the listed events.
Outcome remove(const QList<qint64>& eventIds, QSqlDatabase db = QSqlDatabase());

} // namespace EventEdits
