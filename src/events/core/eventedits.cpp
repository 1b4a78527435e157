#include "eventedits.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace EventEdits {

namespace {

QSqlDatabase connectionOr(QSqlDatabase db)
{
    return db.isValid() ? db : Database::connection();
}

// Runs one pass inside one transaction: all of its rows change, or none.
template <typename Fn> Outcome inOneTransaction(QSqlDatabase db, Fn fn)
{
    Outcome out;
    if (!inTransaction(
            db,
            [&] {
                out = Outcome(); // a pass run again starts afresh
                return fn(out);
            },
            &out.error)) {
        out.ok = false;
        out.done = 0;
        out.missing.clear();
    }
    return out;
}

// Ids are bound in chunks: one statement per id would be slow for thousands of rows.
constexpr int Chunk = 500;

QString marks(int count)
{
    QString m;
    m.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        m += i ? QStringLiteral(",?") : QStringLiteral("?");
    return m;
}

} // namespace

// Runs one statement per chunk of ids (bound after `leading`); each statement
// returns the ids it touched, so one pass finds the rows no longer stored,
// reported in the order given.
template <typename MakeSql>
static bool eachChunk(QSqlDatabase db, const QList<qint64>& ids, Outcome* out, MakeSql makeSql,
                      const QVariantList& leading = {})
{
    QSet<qint64> touched;
    touched.reserve(ids.size());
    // Rows are taken in the order of their ids, whatever order the pass lists
    // them in: two seats' passes over the same rows then wait for each other
    // rather than deadlock.
    QList<qint64> ordered = ids;
    std::sort(ordered.begin(), ordered.end());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (qsizetype start = 0; start < ordered.size(); start += Chunk) {
        const int count = int(std::min<qsizetype>(Chunk, ordered.size() - start));
        if (!q.prepare(makeSql(marks(count)) + QStringLiteral(" RETURNING EventId"))) {
            out->error = DbError::engineWords(q.lastError());
            return false;
        }
        int at = 0;
        for (const QVariant& v : leading)
            q.bindValue(at++, v);
        for (int i = 0; i < count; ++i)
            q.bindValue(at++, ordered[start + i]);
        if (!q.exec()) {
            out->error = DbError::engineWords(q.lastError());
            return false;
        }
        while (q.next())
            touched.insert(q.value(0).toLongLong());
        if (q.lastError().isValid()) {
            out->error = DbError::engineWords(q.lastError());
            return false;
        }
    }
    q.finish();
    out->done = int(touched.size());
    for (qint64 id : ids) {
        if (!touched.contains(id))
            out->missing << id;
    }
    return true;
}

bool eventTypes(QList<EventType>* out, QString* error, QSqlDatabase db)
{
    out->clear();
    QSqlQuery q(connectionOr(db));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT EventTypeID, EventType FROM EventTypeTable ORDER BY EventTypeID"))) {
        *error = DbError::engineWords(q.lastError());
        return false;
    }
    while (q.next())
        out->append({q.value(0).toLongLong(), q.value(1).toString()});
    return true;
}

Outcome change(const QList<qint64>& eventIds, const Changes& changes, QSqlDatabase db)
{
    db = connectionOr(db);
    QStringList sets;
    QVariantList values;
    // The fields in the order the rows have always been written.
    if (changes.eventType) {
        sets << QStringLiteral("EventType = ?");
        values << *changes.eventType;
    }
    const QString explanation = changes.explanation.value_or(QString()).trimmed();
    if (changes.explanation && !explanation.isEmpty()) {
        sets << QStringLiteral("DescriptionEvent = ?");
        values << explanation;
    }
    if (changes.cost) {
        sets << QStringLiteral("EventCost = ?");
        values << changes.cost->toStored();
    }
    if (changes.date) {
        sets << QStringLiteral("EventDate = ?");
        values << DateForm::toStored(*changes.date);
    }
    const QString assignments =
        sets.isEmpty() ? QStringLiteral("EventId = EventId") : sets.join(QStringLiteral(", "));
    return inOneTransaction(db, [&](Outcome& out) {
        return eachChunk(
            db, eventIds, &out,
            [&](const QString& marks) {
                return QStringLiteral("UPDATE EventTable SET %1 WHERE EventId IN (%2)")
                    .arg(assignments, marks);
            },
            values);
    });
}

QSet<qint64> stillStored(const QList<qint64>& eventIds, QString* error, QSqlDatabase db)
{
    db = connectionOr(db);
    QSet<qint64> found;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (qsizetype start = 0; start < eventIds.size(); start += Chunk) {
        const qsizetype count = std::min<qsizetype>(Chunk, eventIds.size() - start);
        if (!q.prepare(QStringLiteral("SELECT EventId FROM EventTable WHERE EventId IN (%1)")
                           .arg(marks(int(count))))) {
            *error = DbError::engineWords(q.lastError());
            return {};
        }
        for (qsizetype i = 0; i < count; ++i)
            q.bindValue(int(i), eventIds[start + i]);
        if (!q.exec()) {
            *error = DbError::engineWords(q.lastError());
            return {};
        }
        while (q.next())
            found.insert(q.value(0).toLongLong());
    }
    error->clear();
    return found;
}

Outcome remove(const QList<qint64>& eventIds, QSqlDatabase db)
{
    db = connectionOr(db);
    return inOneTransaction(db, [&](Outcome& out) {
        return eachChunk(db, eventIds, &out, [](const QString& marks) {
            return QStringLiteral("DELETE FROM EventTable WHERE EventId IN (%1)").arg(marks);
        });
    });
}

} // namespace EventEdits
