/*
 * Works out until when animals are held back by a withdrawal, for a list of ids or for a whole
 * location. Both reads first fetch the longest withdrawal of any event type: without one the
 * answer is empty at once, otherwise it bounds how far back events are searched. The engine then
 * adds the days to each event's date and keeps the latest result per animal. The last two
 * functions attach these dates to rows that were read elsewhere, matching them by animal id.
 */
#include "withdrawal.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dialect.h"

namespace Withdrawal {

namespace {

// The clear date of the event row `e` of a type `t`, as ISO text.
QString clearExpr(const QSqlDatabase& db)
{
    // The SQL for adding days depends on the engine behind the connection. Any query using this
    // text must name its tables e and t.
    return Dialect::addDays(QStringLiteral("e.EventDate"), QStringLiteral("t.WithdrawalDays"),
                            Dialect::engineOf(db));
}

// Returns false so that a caller can report and leave in one statement; a null error pointer is
// allowed.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The longest withdrawal of any event type; none when no type carries one.
bool longestDays(QSqlDatabase db, std::optional<int>* days, QString* error)
{
    days->reset();
    return readRows(
        QStringLiteral("SELECT MAX(WithdrawalDays) FROM EventTypeTable"), {},
        [days](const QVariantList& row) {
            // MAX over no rows, or over Nulls only, yields a single Null row. Leaving days empty
            // then keeps "no withdrawal" apart from a withdrawal of 0 days.
            if (!row.value(0).isNull())
                *days = row.value(0).toInt();
        },
        error, {}, db);
}

// Events older than the longest withdrawal before `on` cannot hold an animal
// in withdrawal on that day: the date bound lets the engine skip them.
QVariant oldestThatCounts(const QDate& on, int longest)
{
    // With a longest withdrawal of 10 days and `on` the 20th this gives the 10th. An event of the
    // 10th clears on the 20th at the latest, which is not after `on`, so the queries can compare
    // with a strict ">".
    return DateForm::toStored(on.addDays(-longest));
}

} // namespace

QDate clearDateOf(const QDate& eventDate, std::optional<int> days)
{
    if (!days || !eventDate.isValid())
        return {};
    return eventDate.addDays(*days);
}

bool parseDays(const QString& text, std::optional<int>* days, QString* error)
{
    const QString t = text.trimmed();
    days->reset();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int n = t.toInt(&ok);
    // toInt() accepts a sign, so "+5" would pass without this check for digits.
    for (const QChar c : t)
        ok = ok && c.isDigit();
    if (!ok || n > MaxDays)
        return fail(error, QStringLiteral("The withdrawal must be a whole number of days from 0 "
                                          "to %1, or empty for none.")
                               .arg(MaxDays));
    *days = n;
    return true;
}

bool clearDate(qint64 animalId, const QDate& on, QDate* clear, QString* error, QSqlDatabase db)
{
    // Asks for a list of one; *clear is set only when the read succeeded.
    QList<Animal> found;
    if (!inWithdrawal({animalId}, on, &found, error, db))
        return false;
    *clear = found.isEmpty() ? QDate() : found.first().clearDate;
    return true;
}

bool inWithdrawal(const QList<qint64>& animalIds, const QDate& on, QList<Animal>* out,
                  QString* error, QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    out->clear();
    std::optional<int> longest;
    // An empty list is a success that needs no query; otherwise getting here means the read of the
    // longest withdrawal failed.
    if (animalIds.isEmpty() || !longestDays(db, &longest, error))
        return animalIds.isEmpty();
    if (!longest)
        return true;
    QHash<qint64, Animal> found;
    // A few hundred ids at a time stay well inside the engine's limit on bound values.
    constexpr qsizetype Chunk = 500;
    // 1200 ids are read as 500, 500 and 200. All events of an animal fall into the chunk that
    // holds its id, so the MAX per animal is complete.
    for (qsizetype at = 0; at < animalIds.size(); at += Chunk) {
        const QList<qint64> part = animalIds.mid(at, Chunk);
        QStringList marks(part.size(), QStringLiteral("?"));
        QVariantList binds;
        for (qint64 id : part)
            binds << id;
        // The order follows the marks in the SQL: the ids, the lower date bound, `on` as the upper
        // bound, and `on` again for HAVING. An event of the 1st with 10 days clears on the 11th:
        // the animal is listed on the 10th and no longer on the 11th.
        binds << oldestThatCounts(on, *longest) << DateForm::toStored(on) << DateForm::toStored(on);
        const QString sql =
            QStringLiteral("SELECT a.AnimalId, a.Tag, MAX(%1) AS ClearDate "
                           "FROM EventTable AS e "
                           "JOIN EventTypeTable AS t ON t.EventTypeID = e.EventType "
                           "JOIN AnimalHeader AS a ON a.AnimalId = e.EventSubject "
                           "WHERE e.EventSubject IN (%2) AND t.WithdrawalDays IS NOT NULL "
                           "AND e.EventDate > ? AND e.EventDate <= ? "
                           "GROUP BY a.AnimalId HAVING MAX(%1) > ?")
                .arg(clearExpr(db), marks.join(QLatin1Char(',')));
        const bool read = readRows(
            sql, binds,
            [&found](const QVariantList& row) {
                Animal a;
                a.animalId = row.value(0).toLongLong();
                a.tag = row.value(1).toString();
                a.clearDate = DateForm::fromStored(row.value(2));
                found.insert(a.animalId, a);
            },
            error, {}, db);
        if (!read)
            return false;
    }
    // The engine returns the groups in no promised order, so the caller's order is restored here.
    // An id given twice is listed twice.
    for (qint64 id : animalIds)
        if (found.contains(id))
            out->append(found.value(id));
    return true;
}

bool clearDatesAtLocation(qint64 pastureId, const QDate& on, QHash<qint64, QDate>* out,
                          QString* error, QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    out->clear();
    std::optional<int> longest;
    if (!longestDays(db, &longest, error))
        return false;
    if (!longest)
        return true;
    // Active means that neither the sold nor the died box is set. Animals not in withdrawal get no
    // entry, and a lookup with value() then yields an invalid date.
    return readRows(
        QStringLiteral("SELECT e.EventSubject, MAX(%1) AS ClearDate "
                       "FROM EventTable AS e "
                       "JOIN EventTypeTable AS t ON t.EventTypeID = e.EventType "
                       "JOIN AnimalHeader AS a ON a.AnimalId = e.EventSubject "
                       "WHERE a.PastureId = ? AND a.SoldCheckbox = 0 AND a.DiedCheckBox = 0 "
                       "AND t.WithdrawalDays IS NOT NULL "
                       "AND e.EventDate > ? AND e.EventDate <= ? "
                       "GROUP BY e.EventSubject HAVING MAX(%1) > ?")
            .arg(clearExpr(db)),
        {pastureId, oldestThatCounts(on, *longest), DateForm::toStored(on), DateForm::toStored(on)},
        [out](const QVariantList& row) {
            out->insert(row.value(0).toLongLong(), DateForm::fromStored(row.value(1)));
        },
        error, {}, db);
}

void appendClearDates(QList<QVariantList>* rows, int keyColumn,
                      const QHash<qint64, QDate>& clearDates)
{
    // Adds a column on each call, so it must run once per set of rows.
    for (QVariantList& row : *rows)
        row << DateForm::toStored(clearDates.value(row.value(keyColumn).toLongLong()));
}

RowReader withClearDates(const RowReader& rows, int keyColumn, qint64 pastureId, const QDate& on)
{
    // Nothing is read until the returned reader runs, and each run reads the dates afresh, on the
    // default connection. The arguments are captured by value because the reader outlives this
    // call.
    return [rows, keyColumn, pastureId, on](const RowSink& sink, QString* error) {
        QHash<qint64, QDate> dates;
        if (!clearDatesAtLocation(pastureId, on, &dates, error))
            return false;
        // One list is reused for all rows and overwritten by the next. The inner lambda refers to
        // it and to dates, so it must not be kept after the run.
        QVariantList marked;
        return rows(
            [&](const QVariantList& row) {
                marked = row;
                marked << DateForm::toStored(dates.value(row.value(keyColumn).toLongLong()));
                sink(marked);
            },
            error);
    };
}

} // namespace Withdrawal
