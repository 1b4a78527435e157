/*
 * Writes one change to many animals as a single transaction and reads the active animals of a
 * location. Both writers prepare their statements first, then hand runBatch a step that writes one
 * animal; the first step that returns false rolls back everything before it. Errors travel in a
 * Failure, which the step fills and failed() turns into the Outcome the caller sees. The
 * statements are prepared once and rebound for each animal.
 */
#include "cattlemoves.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace CattleMoves {

namespace {

// A default-constructed handle is invalid, so leaving out the db argument selects the program's
// own connection.
QSqlDatabase orProgram(QSqlDatabase db)
{
    return db.isValid() ? db : Database::connection();
}

// The engine's own words, without the driver's addition.
QString reason(const QSqlQuery& q)
{
    return DbError::engineWords(q.lastError());
}

// Why a statement failed, and whether the whole file was at fault.
struct Failure {
    QString words;
    DbError::FileProblem file = DbError::FileProblem::None;

    // Words and file problem come from the same error, so the message and the decision whether to
    // blame an animal agree.
    void take(const QSqlError& e)
    {
        words = DbError::engineWords(e);
        file = DbError::fileProblem(e);
    }
};

Outcome failed(const Failure& f)
{
    Outcome out;
    out.ok = false;
    out.error = f.words;
    out.fileProblem = f.file;
    return out;
}

bool prepare(QSqlQuery& q, const QString& sql, Failure* error)
{
    if (q.prepare(sql))
        return true;
    error->take(q.lastError());
    return false;
}

// Binds by position, so the list must follow the order of the "?" marks. An exec that matches no
// row still returns true; callers that need a row must check for it.
bool run(QSqlQuery& q, const QVariantList& binds, Failure* error)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (q.exec())
        return true;
    error->take(q.lastError());
    return false;
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Runs one batch in a transaction; step(id) writes one animal.
template <typename Step>
Outcome runBatch(QSqlDatabase db, const QList<qint64>& animalIds, Step step)
{
    Failure error;
    // Nothing has been written yet, so there is nothing to roll back and no animal to name.
    if (!db.transaction()) {
        error.take(db.lastError());
        return failed(error);
    }
    // With ids 5, 9, 12 and a failing step for 9, the write to 5 is undone, 12 is never tried, and
    // the outcome has failedAnimal 9 and stored 0. An empty list commits an empty transaction and
    // returns ok with 0.
    for (qint64 id : animalIds) {
        if (!step(id, &error)) {
            db.rollback();
            Outcome out = failed(error);
            // A fault of the whole file is no fault of the animal written when it struck.
            if (error.file == DbError::FileProblem::None)
                out.failedAnimal = id;
            return out;
        }
    }
    if (!db.commit()) {
        // The commit error is read before the rollback, which could replace the connection's last
        // error.
        error.take(db.lastError());
        db.rollback();
        return failed(error);
    }
    Outcome out;
    // Counts the ids given, so an id listed twice counts twice.
    out.stored = int(animalIds.size());
    return out;
}

} // namespace

// The inner joins leave out an animal whose type, breed or pasture has no matching row. AnimalId
// as the last sort key keeps animals with equal names and tags in a fixed order.
QString activeInLocationSql()
{
    return QStringLiteral(
        "SELECT AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName, AnimalHeader.Description, "
        "AnimalHeader.Color, AnimalHeader.AnimalId "
        "FROM Breed INNER JOIN ((Type INNER JOIN AnimalHeader ON Type.TypeId = "
        "AnimalHeader.TypeCode) "
        "INNER JOIN Pasture ON AnimalHeader.PastureId = Pasture.PastureId) "
        "ON Breed.BreedId = AnimalHeader.Breed "
        "WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 "
        "AND AnimalHeader.PastureId = ? "
        "ORDER BY Pasture.PastureDesc COLLATE NAMEORDER, Type.TypeDesc COLLATE NAMEORDER, "
        "Breed.BreedName COLLATE NAMEORDER, AnimalHeader.Tag COLLATE NAMEORDER, "
        "AnimalHeader.AnimalId");
}

RowReader activeInLocationRows(qint64 pastureId)
{
    return rowReader(activeInLocationSql(), {pastureId});
}

QVector<QStringList> activeInLocation(qint64 pastureId, QString* error, QSqlDatabase db)
{
    QVector<QStringList> rows;
    QSqlQuery q(orProgram(db));
    q.setForwardOnly(true);
    q.prepare(activeInLocationSql());
    q.addBindValue(pastureId);
    if (!q.exec()) {
        if (error)
            *error = reason(q);
        return rows;
    }
    // The cells follow the SELECT order; the id goes last as text.
    while (q.next())
        rows.append({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)),
                     text(q.value(4)), QString::number(q.value(5).toLongLong())});
    return rows;
}

Outcome relocate(const QList<qint64>& animalIds, qint64 pastureId, QSqlDatabase db)
{
    db = orProgram(db);
    QSqlQuery destination(db), lookup(db), row(db), move(db);
    Failure error;
    if (!prepare(destination, QStringLiteral("SELECT 1 FROM Pasture WHERE PastureId = ?"),
                 &error) ||
        !prepare(lookup, QStringLiteral("UPDATE AnimalLookup SET AnimalID = ?"), &error) ||
        !prepare(row, QStringLiteral("SELECT AnimalId FROM QueryAniimalHeader"), &error) ||
        !prepare(move,
                 QStringLiteral("UPDATE QueryAniimalHeader SET PastureId = ? WHERE AnimalId = ?"),
                 &error))
        return failed(error);
    // The destination is checked before the transaction starts, so a deleted location fails the
    // whole call with failedAnimal 0.
    if (!run(destination, {pastureId}, &error))
        return failed(error);
    if (!destination.next())
        return failed(
            {QStringLiteral("the location chosen is no longer in the list of locations")});
    // Ends the read so that this SELECT is no longer active while the batch runs.
    destination.finish();

    return runBatch(db, animalIds, [&](qint64 id, Failure* err) {
        // The parameter row first, so that the saved query reads this animal.
        if (!run(lookup, {id}, err))
            return false;
        // Without a parameter row the UPDATE succeeds but changes nothing, and the saved query
        // would not be pointed at this animal. The Failure built here keeps file at None, so
        // runBatch names the animal.
        if (lookup.numRowsAffected() < 1) {
            *err = {QStringLiteral("the parameter table AnimalLookup has no row")};
            return false;
        }
        if (!run(row, {}, err))
            return false;
        // Reading the id back proves that the saved query now yields this animal; the move alone
        // would report success even when it matched no row.
        const bool found = row.next() && row.value(0).toLongLong() == id;
        row.finish();
        if (!found) {
            *err = {QStringLiteral("the animal is no longer in the herd")};
            return false;
        }
        return run(move, {pastureId, id}, err);
    });
}

Outcome remove(const QList<qint64>& animalIds, const RemovalOrder& order, QSqlDatabase db)
{
    db = orProgram(db);
    QSqlQuery write(db);
    Failure error;
    const bool sold = order.kind == Removal::Sold;
    const QString sql =
        sold ? QStringLiteral("UPDATE AnimalHeader SET SellPrice = ?, SoldDate = ?, SoldCheckbox = "
                              "1 WHERE AnimalId = ?")
             : QStringLiteral(
                   "UPDATE AnimalHeader SET DateDied = ?, DiedCheckBox = 1 WHERE AnimalId = ?");
    if (!prepare(write, sql, &error))
        return failed(error);
    // Converted once, since every animal in the batch gets the same date and price.
    const QVariant date = DateForm::toStored(order.date);
    const QVariant price = order.price.toStored();

    return runBatch(db, animalIds, [&](qint64 id, Failure* err) {
        // The order of the values matches the statement chosen above: price, date, id for a sale;
        // date, id for a death.
        if (!run(write, sold ? QVariantList{price, date, id} : QVariantList{date, id}, err))
            return false;
        // An animal deleted since the list was filled matches no row, which counts as a failure
        // and undoes the batch.
        if (write.numRowsAffected() < 1) {
            *err = {QStringLiteral("the animal is no longer in the herd")};
            return false;
        }
        return true;
    });
}

} // namespace CattleMoves
