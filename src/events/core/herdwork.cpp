/*
 * Reads the id and name lists for drop-downs and the cattle of one location, on the given
 * connection or the default one. Both lists go through one helper that reports failure inside the
 * LookupList, while the cattle read reports through the error pointer.
 */
#include "herdwork.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace HerdWork {

namespace {

// Expects the id in column 0 and the name in column 1; the other two fields of each row stay
// empty.
LookupList choices(const QString& sql, QSqlDatabase db)
{
    LookupList out;
    QSqlQuery q(db.isValid() ? db : Database::connection());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        out.ok = false;
        out.error = DbError::engineWords(q);
        return out;
    }
    while (q.next())
        out.rows.append({q.value(0).toLongLong(), q.value(1).toString(), QString(), QVariant()});
    // next() returns false both at the end and on an error, so lastError() tells them apart; a
    // list cut short is dropped.
    if (q.lastError().isValid()) {
        out.ok = false;
        out.error = DbError::engineWords(q);
        out.rows.clear();
    }
    return out;
}

} // namespace

LookupList locations(QSqlDatabase db)
{
    return choices(
        QStringLiteral("SELECT Pasture.PastureId, Pasture.PastureName FROM Pasture "
                       "ORDER BY Pasture.PastureName COLLATE NAMEORDER, Pasture.PastureId"),
        db);
}

LookupList eventTypes(QSqlDatabase db)
{
    return choices(QStringLiteral("SELECT EventTypeTable.EventTypeID, EventTypeTable.EventType "
                                  "FROM EventTypeTable ORDER BY EventTypeTable.EventType COLLATE "
                                  "NAMEORDER, EventTypeTable.EventTypeID"),
                   db);
}

QList<QVariantList> cattleAtLocation(qint64 pastureId, QString* error, QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    QList<QVariantList> rows;
    // The parameter row has to be written before the saved query runs, since the SELECT itself
    // carries no location.
    if (!writeParameter(QStringLiteral("PastureLookup"), QStringLiteral("PastureLookup"), pastureId,
                        error, db))
        return rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Tag, TypeDesc, BreedName, Description, Color, animalid "
                               "FROM QueryAllCattleByPastureLookup"))) {
        *error = DbError::engineWords(q);
        return rows;
    }
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return rows;
}

} // namespace HerdWork
