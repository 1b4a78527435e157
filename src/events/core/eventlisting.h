#pragma once

#include "db/readconnection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The event listings of the Edit Events window: every event row whose
// animal, the animal's type and breed, and whose event type exist (the
// listing's inner joins), in event type id order, then by date.
//
// Listings can hold every event of a large herd (millions of rows), so they
// are read on a connection of their own and kept column by column: a row
// costs about 26 bytes, and what rows share (the animal's tag, type and
// breed; the event's name) is held once.
namespace EventListing {

struct Request {
    bool dateRange = false; // false: all dates
    QDate from, to;         // both days included
    bool oneEvent = false;  // false: all event types
    QString eventName;      // the event type's name, as chosen
};

inline constexpr qint32 NoDate = INT32_MIN;

struct Rows {
    // One entry per listed row, in the listing's order.
    std::vector<qint64> eventId;
    std::vector<quint32> animal;    // index into the animal columns below
    std::vector<quint16> eventType; // index into eventTypeNames
    std::vector<qint32> day;        // Julian day, NoDate for none
    std::vector<qint64> costUnits;  // Money units; an empty cost lists as 0

    // One entry per animal that the rows may name.
    std::vector<qint64> animalId;
    QStringList tag;                  // "" for a Null tag
    std::vector<quint16> animalType;  // index into typeNames
    std::vector<quint16> animalBreed; // index into breedNames

    QStringList eventTypeNames, typeNames, breedNames;

    int size() const { return int(eventId.size()); }
};

// Reads a listing through a reader of the herd (ReadConnection::Api::Engine),
// so it may run on any thread. progress(rowsRead) is called now and then; a
// set cancel flag stops the read, the engine's statements at once (false,
// empty error). False with the engine's words in *error when the read fails.
//
// A whole listing is known only after every event was read. When head is
// given, it first receives the listing's first rows (up to a screenful or
// two, read in a fraction of a second) so they can be shown meanwhile; it is
// not called when none were found quickly.
bool read(const ReadConnection& reader, const Request& request, Rows* out, QString* error,
          const std::function<void(int)>& progress = {}, const std::atomic<bool>* cancel = nullptr,
          const std::function<void(Rows&&)>& head = {});

} // namespace EventListing
