/*
 * Builds a small database of animals, event types and ten events for tests of listing and editing.
 * The constructor fills the tables in a fixed order, which matters because the listing sorts by
 * event type id, and keeps the ids that tests compare against. addEvent adds further rows in the
 * same form, and stored reads one row back as text, so a test can compare it before and after an
 * edit.
 */
#pragma once

#include "testsupport.h"

#include "db/dates.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A small herd whose listings are known: four events that list, and four
// that the listing's joins leave out (missing breed, type, event type or
// animal). Today is 12/13/2026, so the opening range is 01/01/2026 to
// 12/18/2026.
struct EventHerd {
    TestHerd db;
    qint64 vaccinate = 0, worm = 0, shot = 0;
    qint64 a1 = 0, a2 = 0;
    // ev9 and ev10 satisfy the joins too but fall outside the opening range, one by a single day,
    // the other for having no date.
    qint64 ev1 = 0, ev2 = 0, ev3 = 0, ev4 = 0, ev9 = 0, ev10 = 0;

    EventHerd()
    {
        // The day stays fixed after the herd is gone, until setToday is called again.
        Clock::setToday(QDate(2026, 12, 13));
        const qint64 pasture = db.addPasture(QStringLiteral("North"));
        const qint64 angus = db.addBreed(QStringLiteral("Angus"));
        const qint64 hereford = db.addBreed(QStringLiteral("Hereford"));
        vaccinate = db.addEventType(QStringLiteral("Vaccinate"));
        worm = db.addEventType(QStringLiteral("Worm"));
        // The apostrophe would break a query that pasted the name into its text.
        shot = db.addEventType(QStringLiteral("O'Neil's Shot"));
        // The tags 10 and 9 sort one way as text and the other way as numbers.
        a1 = db.addAnimal(QStringLiteral("10"), 1, angus, pasture);
        a2 = db.addAnimal(QStringLiteral("9"), 3, hereford, pasture, 1); // sold: still listed
        const qint64 noBreed = db.addAnimal(QStringLiteral("x"), 1, 999, pasture);
        const qint64 noType = db.addAnimal(QStringLiteral("y"), 99, angus, pasture);
        ev1 = addEvent(a1, worm, "2026-03-01", 125000);
        ev2 = addEvent(a1, vaccinate, "2026-05-01", {});
        // ev3 and ev4 lie exactly on the first and last day of the range.
        ev3 = addEvent(a2, vaccinate, "2026-01-01", 12345000);
        ev4 = addEvent(a2, shot, "2026-12-18", 10000);
        addEvent(noBreed, vaccinate, "2026-02-02", 1);
        addEvent(noType, vaccinate, "2026-02-02", 1);
        addEvent(a1, 99, "2026-02-02", 1);
        addEvent(777, vaccinate, "2026-02-02", 1);
        ev9 = addEvent(a2, worm, "2025-12-31", 0);
        ev10 = addEvent(a1, vaccinate, {}, 0);
    }

    qint64 addEvent(qint64 animal, qint64 type, const QVariant& date, const QVariant& costUnits,
                    const QString& explanation = QStringLiteral("first"))
    {
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate, "
                                 "EventCost, DescriptionEvent) VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(animal);
        q.addBindValue(type);
        // {} arrives as an invalid QVariant and is bound as a typed null, so the field is stored
        // as NULL, not as 0 or an empty text.
        q.addBindValue(date.isValid() ? date : QVariant(QMetaType::fromType<QString>()));
        q.addBindValue(costUnits.isValid() ? costUnits : QVariant(QMetaType::fromType<qint64>()));
        q.addBindValue(explanation);
        if (!q.exec())
            qFatal("event insert failed: %s", qPrintable(q.lastError().text()));
        return q.lastInsertId().toLongLong();
    }

    // The stored fields of one event, as "type|date|cost units|explanation".
    QString stored(qint64 eventId) const
    {
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("SELECT EventType, EventDate, EventCost, DescriptionEvent FROM "
                                 "EventTable WHERE EventId = ?"));
        q.addBindValue(eventId);
        if (!q.exec() || !q.next())
            return QStringLiteral("gone");
        // The four texts go into a single arg call, so a % sign in the explanation is not taken
        // for a place marker.
        return QStringLiteral("%1|%2|%3|%4")
            .arg(q.value(0).toString(), q.value(1).toString(),
                 q.value(2).isNull() ? QStringLiteral("null") : q.value(2).toString(),
                 q.value(3).toString());
    }
};
