#include "herdwork.h"

#include "db/database.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace HerdWork {

namespace {

QString reason(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

Choices choices(const QString& sql, QString* error, QSqlDatabase db)
{
    Choices out;
    QSqlQuery q(db.isValid() ? db : Database::connection());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *error = reason(q);
        return out;
    }
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

} // namespace

Choices locations(QString* error, QSqlDatabase db)
{
    return choices(
        QStringLiteral("SELECT Pasture.PastureId, Pasture.PastureName FROM Pasture "
                       "ORDER BY Pasture.PastureName COLLATE NAMEORDER, Pasture.PastureId"),
        error, db);
}

Choices eventTypes(QString* error, QSqlDatabase db)
{
    return choices(QStringLiteral("SELECT EventTypeTable.EventTypeID, EventTypeTable.EventType "
                                  "FROM EventTypeTable ORDER BY EventTypeTable.EventType COLLATE "
                                  "NAMEORDER, EventTypeTable.EventTypeID"),
                   error, db);
}

QList<QVariantList> cattleAtLocation(qint64 pastureId, QString* error, QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    QList<QVariantList> rows;
    if (!writeParameter(QStringLiteral("PastureLookup"), QStringLiteral("PastureLookup"), pastureId,
                        error, db))
        return rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Tag, TypeDesc, BreedName, Description, Color, animalid "
                               "FROM QueryAllCattleByPastureLookup"))) {
        *error = reason(q);
        return rows;
    }
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return rows;
}

} // namespace HerdWork
