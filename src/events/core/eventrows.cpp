/*
 * Stores one dated event for a list of animals as one EventTable row each. The date and the event
 * type are checked first, so a batch refused on those never opens a transaction. Then one prepared
 * INSERT runs per animal, and that same statement tests that the animal exists. A failure returns
 * through one lambda that wipes the outcome, so no partial counts reach the caller.
 */
#include "eventrows.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace EventRows {

Outcome add(const NewEvents& events, QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    Outcome out;
    auto fail = [&out](const QString& why, qint64 animal = 0) {
        out.ok = false;
        out.stored = 0;
        out.lastAnimal = 0;
        out.failedAnimal = animal;
        out.error = why;
        return out;
    };
    if (!events.date.isValid())
        return fail(QStringLiteral("no date was chosen"));

    QSqlQuery type(db);
    type.prepare(QStringLiteral("SELECT 1 FROM EventTypeTable WHERE EventTypeID = ?"));
    type.addBindValue(events.eventType);
    if (!type.exec())
        return fail(DbError::engineWords(type));
    if (!type.next())
        return fail(QStringLiteral("the event chosen is no longer in the list of events"));
    type.finish();

    // The row is added only while its animal is still in the herd.
    const bool withCost = events.cost.has_value();
    QSqlQuery insert(db);
    // Without a cost the column is missing from the statement, so the table's own default applies
    // instead of an explicit Null.
    const QString sql =
        withCost ? QStringLiteral("INSERT INTO EventTable (EventSubject, DescriptionEvent, "
                                  "EventCost, EventType, EventDate) SELECT ?, ?, ?, ?, ? "
                                  "WHERE EXISTS (SELECT 1 FROM AnimalHeader WHERE AnimalId = ?)")
                 : QStringLiteral("INSERT INTO EventTable (EventSubject, DescriptionEvent, "
                                  "EventType, EventDate) SELECT ?, ?, ?, ? "
                                  "WHERE EXISTS (SELECT 1 FROM AnimalHeader WHERE AnimalId = ?)");
    if (!insert.prepare(sql))
        return fail(DbError::engineWords(insert));
    // A null QString would be bound as SQL NULL, so it is swapped for a non-null one.
    const QVariant comment = events.comment.isNull() ? QString(QLatin1String("")) : events.comment;
    const QVariant cost = withCost ? events.cost->toStored() : QVariant();
    const QVariant date = DateForm::toStored(events.date);

    QString error;
    // Names the animal being written, for the error. It goes back to 0 after the loop, so a
    // failure at the commit is not blamed on the last animal.
    qint64 current = 0;
    const bool ok = inTransaction(
        db,
        [&] {
            for (const qint64 animal : events.animals) {
                current = animal;
                // Binding is by position: the counter skips the cost slot when there is none. The
                // animal is bound twice, first as EventSubject and last for the EXISTS test.
                int i = 0;
                insert.bindValue(i++, animal);
                insert.bindValue(i++, comment);
                if (withCost)
                    insert.bindValue(i++, cost);
                insert.bindValue(i++, events.eventType);
                insert.bindValue(i++, date);
                insert.bindValue(i++, animal);
                if (!insert.exec()) {
                    error = DbError::engineWords(insert);
                    return false;
                }
                // When the WHERE finds no animal the INSERT still succeeds, with zero rows; only
                // this count shows it.
                if (insert.numRowsAffected() < 1) {
                    error = QStringLiteral("the animal is no longer in the herd");
                    return false;
                }
            }
            current = 0;
            return true;
        },
        &error);
    if (!ok)
        return fail(error, current);
    out.stored = int(events.animals.size());
    out.lastAnimal = events.animals.isEmpty() ? 0 : events.animals.last();
    return out;
}

} // namespace EventRows
