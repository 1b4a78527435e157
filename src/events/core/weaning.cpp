/*
 * Lists the calves of a location, checks the weight typed for them and writes the weaning to their
 * AnimalHeader rows. The grown types live in one table, which serves both the single lookup and
 * the CASE of the UPDATE. The write prepares its statement once and then executes it per calf
 * inside one transaction, reporting through the same Outcome as the event batches.
 */
#include "weaning.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/statements.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace Weaning {

namespace {

// Prefers the database's own text and falls back to Qt's when there is none.
QString reason(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

struct Grown {
    int calf;
    int grown;
};
// The UPDATE in wean() has exactly three WHEN/THEN pairs, one per entry here. A new entry needs
// another pair in that SQL, or the bound values no longer fit their slots.
constexpr Grown GrownTypes[] = {{HeiferCalf, 3}, {BullCalf, 2}, {SteerCalf, 4}};

} // namespace

int weanedType(int calfType)
{
    for (const Grown& g : GrownTypes) {
        if (g.calf == calfType)
            return g.grown;
    }
    return calfType;
}

QList<QVariantList> calvesAtLocation(qint64 pastureId, int calfType, QString* error,
                                     QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    QList<QVariantList> rows;
    // The SELECT below takes the location from this parameter row, so the write must come first
    // and its failure ends the read.
    if (!writeParameter(QStringLiteral("PastureLookup"), QStringLiteral("PastureLookup"), pastureId,
                        error, db))
        return rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName, AnimalHeader.Description, "
        "AnimalHeader.Color, AnimalHeader.AnimalId "
        "FROM (AnimalHeader INNER JOIN Type ON AnimalHeader.TypeCode = Type.TypeId) "
        "INNER JOIN Breed ON AnimalHeader.Breed = Breed.BreedId "
        "WHERE AnimalHeader.PastureId = (SELECT PastureLookup.PastureLookup FROM PastureLookup) "
        "AND AnimalHeader.TypeCode = ? "
        "AND AnimalHeader.SoldDate IS NULL AND AnimalHeader.DateDied IS NULL "
        "ORDER BY AnimalHeader.Tag COLLATE NAMEORDER, AnimalHeader.AnimalId"));
    q.addBindValue(calfType);
    if (!q.exec()) {
        *error = reason(q);
        return rows;
    }
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return rows;
}

// The text is scanned character by character before it is converted. " 452.5 " is trimmed to four
// digits and one point and gives 452.5; "1e3" stops at the "e"; "-3" passes the scan and is
// refused later as below zero.
std::optional<double> weight(const QString& text, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<double> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fail(QStringLiteral("no weaning weight was entered"));
    // Digits with at most one point: no exponents, "inf" or "nan".
    int points = 0;
    // Counted so that a lone "." or "-" is refused.
    int digits = 0;
    // isDigit() also accepts the digits of other scripts; the test against 128 keeps to ASCII. A
    // sign counts only as the first character.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.'))
            ++points;
        else if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return fail(QStringLiteral("the weight \"%1\" is not a number").arg(text));
    }
    if (points > 1 || digits == 0)
        return fail(QStringLiteral("the weight \"%1\" is not a number").arg(text));
    bool ok = false;
    // The C locale keeps the point as the decimal separator whatever the user's settings. A long
    // enough run of digits can still overflow a double, which the next check catches.
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return fail(QStringLiteral("the weight \"%1\" is too large").arg(text));
    if (value < 0)
        return fail(QStringLiteral("the weight \"%1\" is below zero").arg(text));
    return value;
}

EventRows::Outcome wean(const Order& order, QSqlDatabase db)
{
    db = db.isValid() ? db : Database::connection();
    EventRows::Outcome out;
    auto fail = [&out](const QString& why, qint64 calf = 0) {
        out.ok = false;
        out.stored = 0;
        out.lastAnimal = 0;
        out.failedAnimal = calf;
        out.error = why;
        return out;
    };
    if (!order.date.isValid())
        return fail(QStringLiteral("no weaning date was chosen"));
    // Order takes any double, so NaN and infinity are refused here as well as in weight().
    if (!std::isfinite(order.weight))
        return fail(QStringLiteral("the weight is not a number"));

    // The CASE reads the type the row had before the update, so a calf changes type once: 5
    // becomes 3, while a row already at 3 falls to ELSE and stays.
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral(
            "UPDATE AnimalHeader SET WeaningDate = ?, WeaningWeight = ?, "
            "TypeCode = CASE TypeCode WHEN ? THEN ? WHEN ? THEN ? WHEN ? THEN ? ELSE TypeCode END "
            "WHERE AnimalId = ?")))
        return fail(reason(update));
    // Slots 0 and 1 take the date and weight and 2 to 7 the three type pairs, which leaves slot 8
    // for the id. Only the id is bound again per calf; the other values stay bound between
    // executions.
    int i = 0;
    update.bindValue(i++, DateForm::toStored(order.date));
    update.bindValue(i++, order.weight);
    for (const Grown& g : GrownTypes) {
        update.bindValue(i++, g.calf);
        update.bindValue(i++, g.grown);
    }
    const int idSlot = i;

    QString error;
    qint64 current = 0;
    const bool ok = inTransaction(
        db,
        [&] {
            for (const qint64 calf : order.calves) {
                current = calf;
                update.bindValue(idSlot, calf);
                if (!update.exec()) {
                    error = reason(update);
                    return false;
                }
                // An UPDATE that matches no row is not an error to the engine, so the missing calf
                // shows only in the count.
                if (update.numRowsAffected() < 1) {
                    error = QStringLiteral("the calf is no longer in the herd");
                    return false;
                }
            }
            // Past the loop no single calf is at fault, so a failing commit reports 0.
            current = 0;
            return true;
        },
        &error);
    if (!ok)
        return fail(error, current);
    out.stored = int(order.calves.size());
    out.lastAnimal = order.calves.isEmpty() ? 0 : order.calves.last();
    return out;
}

} // namespace Weaning
