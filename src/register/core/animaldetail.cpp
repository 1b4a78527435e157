/*
 * Reads, updates, looks up and deletes single animal rows, and turns the texts of an edit window
 * into typed column values. A load hands back a Record together with the row's version;
 * buildWrites converts the window's Edits into an ordered list of column and value pairs, and save
 * makes one UPDATE of that list which matches only the version loaded. When the UPDATE matches no
 * row, changedSince reads the row again to tell a deleted animal from a changed one. Results
 * travel as an Outcome, with the reason in an optional error text.
 */
#include "animaldetail.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/money.h"
#include "db/seat.h"
#include "db/statements.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace AnimalDetail {

namespace {

// The inner joins drop an animal whose type, breed or pasture row is gone, so load then reports
// Missing although the AnimalHeader row itself exists.
const char* const LoadSql =
    "SELECT AnimalHeader.AnimalId, AnimalHeader.Tag, AnimalHeader.TypeCode, Type.TypeDesc, "
    "Pasture.PastureName, AnimalHeader.Breed, Breed.BreedName, AnimalHeader.DOB, "
    "AnimalHeader.SireId, AnimalHeader.DamId, AnimalHeader.Color, AnimalHeader.DateAcquired, "
    "AnimalHeader.PurchasePrice, AnimalHeader.GenealogyCode, AnimalHeader.Description, "
    "AnimalHeader.Grade, AnimalHeader.DateDied, AnimalHeader.SoldDate, AnimalHeader.SellPrice, "
    "AnimalHeader.BirthWeight, AnimalHeader.WeaningWeight, AnimalHeader.YearlingWeight, "
    "AnimalHeader.WeaningDate, AnimalHeader.YearlingWtDate, AnimalHeader.CurrentWeight, "
    "AnimalHeader.SoldCheckbox, AnimalHeader.DiedCheckBox, AnimalHeader.User1, AnimalHeader.User2, "
    "AnimalHeader.RowVersion "
    "FROM Breed INNER JOIN (Type INNER JOIN (AnimalHeader INNER JOIN Pasture "
    "ON AnimalHeader.PastureId = Pasture.PastureId) ON Type.TypeId = AnimalHeader.TypeCode) "
    "ON Breed.BreedId = AnimalHeader.Breed "
    "WHERE AnimalHeader.AnimalId = ?";

void setError(QString* error, const QString& text)
{
    // Callers may pass no error pointer; they still get the outcome, just without its text.
    if (error)
        *error = text;
}

// The engine's own words, without the driver's.
QVariant nullIfEmpty(const QString& text)
{
    // The text is not trimmed: one made of blanks is stored as typed, and only a truly empty one
    // becomes Null.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// A Null that still carries the Double type, for a weight whose box was emptied.
QVariant nullReal()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// A weight as the number boxes show it ("1,234" or "1234.5").
std::optional<double> parseWeight(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Appends at most one write. For an empty text emptyMeansUnchanged decides: true leaves the column
// out, so the stored weight stays, and false writes Null. A text that does not parse appends
// nothing and fails with the label and the raw text in the message.
bool addWeight(QList<FieldWrite>* writes, const QString& field, const QString& text,
               const QString& label, bool emptyMeansUnchanged, QString* error)
{
    if (text.trimmed().isEmpty()) {
        if (!emptyMeansUnchanged)
            writes->append({field, nullReal()});
        return true;
    }
    const auto v = parseWeight(text);
    if (!v) {
        setError(error, QStringLiteral("The %1 \"%2\" is not a number.").arg(label, text));
        return false;
    }
    writes->append({field, *v});
    return true;
}

bool parseMoney(const QString& text, const QString& label, Money* out, QString* error)
{
    // Money::parse gives the reason that ends the message. On failure *out keeps the value the
    // caller put there.
    QString why;
    const auto m = Money::parse(text.trimmed(), &why);
    if (!m) {
        // Worded as Add Cattle words it.
        setError(error, QStringLiteral("The %1 must be a number: %2.").arg(label, why));
        return false;
    }
    *out = *m;
    return true;
}

// A picker whose text is not a date stores nothing, and says so: keeping the
// stored date would pass for a save of what was typed.
bool addDate(QList<FieldWrite>* writes, const QString& field, const DateEntry& entry,
             const QString& caption, QString* error)
{
    if (entry.pickerShown && !entry.picked.isValid()) {
        setError(error, QStringLiteral("The %1 is not a date.").arg(caption));
        return false;
    }
    // No value here means the picker is hidden and the box still holds text: the column is left
    // out, its stored date stays, and that counts as success.
    if (const auto v = dateToStore(entry))
        writes->append({field, *v});
    return true;
}

// The id label's rule: empty is none, an id above 0 is that parent, anything
// else leaves the stored parent.
void addParent(QList<FieldWrite>* writes, const QString& field, const QString& label)
{
    const QString t = label.trimmed();
    if (t.isEmpty()) {
        // A typed Null, so that an emptied label removes the stored parent.
        writes->append({field, QVariant(QMetaType(QMetaType::LongLong))});
        return;
    }
    bool ok = false;
    // "12" is written as 12. "0" converts but is not above 0, and "abc" does not convert; both add
    // no write, so the UPDATE never names the column.
    const qint64 id = t.toLongLong(&ok);
    if (ok && id > 0)
        writes->append({field, id});
}

// A default-constructed QSqlDatabase is not valid, so a caller that leaves the db argument out
// gets the program's connection.
QSqlDatabase orProgram(QSqlDatabase db)
{
    return db.isValid() ? db : Database::connection();
}

// Why a save over a version found no row: the animal is gone, or changed since.
Outcome changedSince(qint64 animalId, QString* error, QSqlDatabase db)
{
    // This is a second statement after the UPDATE, so it describes the row as it stands now. It
    // uses the same connection as the save, since the animal has to be looked for in the same
    // database.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ChangedOn, ChangedAt FROM AnimalHeader WHERE AnimalId = ?"));
    q.addBindValue(animalId);
    if (!q.exec()) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    if (!q.next()) {
        // next() returns false both when there is no row and when the read broke off; only
        // lastError tells the two apart.
        if (q.lastError().isValid()) {
            setError(error, DbError::engineWords(q));
            return Outcome::Failed;
        }
        return Outcome::Missing;
    }
    const QString seat = q.value(0).toString();
    const QString at = q.value(1).toString();
    // A stored "2024-05-03T14:07:09" is shown as "2024-05-03 14:07". Text that is not an ISO time
    // gives an invalid value, and the message then shows it as stored, or "an unknown time" when
    // it is empty.
    const QDateTime when = QDateTime::fromString(at, Qt::ISODate);
    // Both texts go through one arg call, which fills the places in a single pass, so a seat name
    // that itself contains "%2" is not filled in again.
    setError(error, QStringLiteral("This animal was changed on %1 at %2 since you opened it. It "
                                   "is shown again as it is stored now; make your changes again.")
                        .arg(!seat.isEmpty() ? seat
                             // A file's unnamed changes are this computer's, its one seat.
                             : Dialect::engineOf(db) == Dialect::Engine::SQLite
                                 ? Seat::name()
                                 : QStringLiteral("another seat"),
                             when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                             : at.isEmpty() ? QStringLiteral("an unknown time")
                                            : at));
    return Outcome::Changed;
}

} // namespace

// Fills *out only on Done, from a local Record copied at the end; with the other outcomes the
// caller's record keeps what it held.
Outcome load(qint64 animalId, Record* out, QString* error, QSqlDatabase db)
{
    QSqlQuery q(orProgram(db));
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromLatin1(LoadSql))) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    q.addBindValue(animalId);
    if (!q.exec()) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    if (!q.next()) {
        // A read that stops on a lock or a damaged page is not a missing animal.
        if (q.lastError().isValid()) {
            setError(error, DbError::engineWords(q));
            return Outcome::Failed;
        }
        return Outcome::Missing;
    }
    const QSqlRecord r = q.record();
    // Columns are found by name, so their order in LoadSql is free. A name that is not in the
    // result gives index -1 and an invalid value, not an error, so names here and in the SQL must
    // change together.
    auto v = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
    Record rec;
    rec.animalId = v("AnimalId").toLongLong();
    rec.typeCode = v("TypeCode").toLongLong();
    rec.breed = v("Breed").toLongLong();
    rec.typeDesc = v("TypeDesc").toString();
    rec.breedName = v("BreedName").toString();
    rec.pastureName = v("PastureName").toString();
    // These stay QVariants so that a stored Null remains distinct from an empty text or a 0.
    rec.tag = v("Tag");
    rec.dob = v("DOB");
    rec.sireId = v("SireId");
    rec.damId = v("DamId");
    rec.color = v("Color");
    rec.dateAcquired = v("DateAcquired");
    rec.purchasePrice = v("PurchasePrice");
    rec.genealogyCode = v("GenealogyCode");
    rec.description = v("Description");
    rec.grade = v("Grade");
    rec.dateDied = v("DateDied");
    rec.soldDate = v("SoldDate");
    rec.sellPrice = v("SellPrice");
    rec.birthWeight = v("BirthWeight");
    rec.weaningWeight = v("WeaningWeight");
    rec.yearlingWeight = v("YearlingWeight");
    rec.weaningDate = v("WeaningDate");
    rec.user1 = v("User1");
    rec.user2 = v("User2");
    // Only a stored 1 counts as set; other values, Null included, read as false.
    rec.sold = v("SoldCheckbox").toInt() == 1;
    rec.died = v("DiedCheckBox").toInt() == 1;
    // The version has to come from the same read as the values shown, because save compares it
    // with the stored one to notice changes made in between.
    rec.rowVersion = v("RowVersion").toLongLong();
    *out = rec;
    return Outcome::Done;
}

// The optional says whether to write at all, the QVariant inside it what to write: ISO text such
// as "2024-03-05", or Null. A shown picker without a valid date also gives nothing, so addDate has
// to reject that case before it calls this.
std::optional<QVariant> dateToStore(const DateEntry& entry)
{
    if (entry.pickerShown && entry.picked.isValid())
        return QVariant(entry.picked.toString(Qt::ISODate));
    if (!entry.pickerShown && entry.boxText.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return std::nullopt;
}

// Gathers the writes in a local list and hands them over at the end, so a false return leaves
// *writes as it was. The checks stop at the first entry that fails, which gives one message at a
// time. The list order matters to save, which builds the SET list and binds the values from it in
// step.
bool buildWrites(const Edits& e, QList<FieldWrite>* writes, QString* error)
{
    QList<FieldWrite> w;
    w.append({QStringLiteral("TypeCode"), e.typeId});
    w.append({QStringLiteral("Breed"), e.breedId});
    w.append({QStringLiteral("Tag"), nullIfEmpty(e.tag)});
    if (!addDate(&w, QStringLiteral("WeaningDate"), e.weaningDate, QStringLiteral("Weaning Date"),
                 error) ||
        !addDate(&w, QStringLiteral("DateAcquired"), e.purchaseDate,
                 QStringLiteral("Purchase Date"), error) ||
        !addDate(&w, QStringLiteral("DOB"), e.dob, QStringLiteral("Date of Birth"), error))
        return false;
    // An emptied birth weight keeps the stored one, while emptied weaning and yearling weights are
    // cleared to Null.
    if (!addWeight(&w, QStringLiteral("BirthWeight"), e.birthWeight, QStringLiteral("Birth Weight"),
                   true, error) ||
        !addWeight(&w, QStringLiteral("WeaningWeight"), e.weaningWeight,
                   QStringLiteral("Weaning Weight"), false, error) ||
        !addWeight(&w, QStringLiteral("YearlingWeight"), e.yearlingWeight,
                   QStringLiteral("Yearling Weight"), false, error))
        return false;
    w.append({QStringLiteral("Grade"), nullIfEmpty(e.grade)});
    // An empty price skips the parsing, and the default Money is what gets stored; the column is
    // written either way.
    Money price;
    if (!e.purchasePrice.trimmed().isEmpty() &&
        !parseMoney(e.purchasePrice, QStringLiteral("Purchase Price"), &price, error))
        return false;
    w.append({QStringLiteral("PurchasePrice"), price.toStored()});
    w.append({QStringLiteral("Description"), nullIfEmpty(e.description)});
    w.append({QStringLiteral("Color"), nullIfEmpty(e.color)});
    w.append({QStringLiteral("User1"), nullIfEmpty(e.user1)});
    w.append({QStringLiteral("User2"), nullIfEmpty(e.user2)});
    // The eid entry lives in the GenealogyCode column, as it does in AnimalRegister::add.
    w.append({QStringLiteral("GenealogyCode"), nullIfEmpty(e.eid)});

    // Sold, Died and ReturnToActive each write both flags, so a save that changes the status
    // cannot leave an animal both sold and dead. None writes neither flag and keeps the stored
    // status.
    switch (e.status) {
    case Status::ReturnToActive:
        // The dates and price stay as a record of what was undone.
        w.append({QStringLiteral("SoldCheckbox"), 0});
        w.append({QStringLiteral("DiedCheckBox"), 0});
        break;
    case Status::Sold:
        w.append({QStringLiteral("SoldCheckbox"), 1});
        w.append({QStringLiteral("DiedCheckBox"), 0});
        // Unlike the purchase price, an empty sell price is left out, so an earlier one stays
        // stored.
        if (!e.sellPrice.trimmed().isEmpty()) {
            Money sell;
            if (!parseMoney(e.sellPrice, QStringLiteral("Sell Price"), &sell, error))
                return false;
            w.append({QStringLiteral("SellPrice"), sell.toStored()});
        }
        if (!addDate(&w, QStringLiteral("SoldDate"), e.soldDate, QStringLiteral("Sell Date"),
                     error))
            return false;
        break;
    case Status::Died:
        w.append({QStringLiteral("DiedCheckBox"), 1});
        w.append({QStringLiteral("SoldCheckbox"), 0});
        // The date died has no CLR: only a picked date changes it.
        if (e.dateDied.pickerShown && !e.dateDied.picked.isValid()) {
            setError(error, QStringLiteral("The Date Died is not a date."));
            return false;
        }
        // addDate would turn an empty box into Null. Here a hidden picker adds no write, so a date
        // already stored survives.
        if (e.dateDied.pickerShown)
            w.append({QStringLiteral("DateDied"), e.dateDied.picked.toString(Qt::ISODate)});
        break;
    case Status::None:
        break;
    }
    addParent(&w, QStringLiteral("SireId"), e.sireId);
    addParent(&w, QStringLiteral("DamId"), e.damId);
    *writes = w;
    return true;
}

// Entries are converted first, so input that cannot be read returns before any SQL runs. For a
// record read at version 7, the UPDATE asks for RowVersion = 7 and stores 8, and the record then
// holds 8, ready for the next save. The record's other fields are not refreshed from the edits.
Outcome save(Record* record, const Edits& edits, QString* error, QSqlDatabase db)
{
    db = orProgram(db);
    QList<FieldWrite> writes;
    if (!buildWrites(edits, &writes, error))
        return Outcome::Failed;
    QStringList sets;
    // The column names are the fixed ones from buildWrites and go into the SQL text; the values
    // are bound as parameters.
    for (const FieldWrite& f : writes)
        sets << f.field + QStringLiteral(" = ?");
    // A server's session knows its seat and time zone (Seat::applyTo); a file is this computer's.
    const bool server = Dialect::engineOf(db) == Dialect::Engine::PostgreSQL;
    sets << QStringLiteral("RowVersion = RowVersion + 1");
    // On PostgreSQL the server supplies seat and time itself. The true argument makes an undefined
    // setting yield Null instead of an error, and NULLIF does the same for an empty one. Only the
    // other branch adds two placeholders.
    if (server)
        sets << QStringLiteral("ChangedOn = NULLIF(current_setting('ranchly.seat_name', true), "
                               "''), ChangedAt = to_char(localtimestamp, "
                               "'YYYY-MM-DD\"T\"HH24:MI:SS')");
    else
        sets << QStringLiteral("ChangedOn = ?, ChangedAt = ?");
    // One statement: the row is stored whole or not at all, and only over the
    // version that was shown, which it raises by one with this seat's name
    // (the herd's trigger then leaves it so).
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("UPDATE AnimalHeader SET %1 WHERE AnimalId = ? AND RowVersion = ?")
                .arg(sets.join(QStringLiteral(", "))))) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    // Binding is by position and has to follow the question marks: the writes in list order, then
    // seat and time, then the id and the version of the WHERE clause.
    for (const FieldWrite& f : writes)
        q.addBindValue(f.value);
    // The same flag as for the SET list decides this; binding these two where there are no
    // placeholders for them would shift the id and the version.
    if (!server) {
        q.addBindValue(Seat::name());
        q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
    }
    q.addBindValue(record->animalId);
    q.addBindValue(record->rowVersion);
    if (!q.exec()) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    // An UPDATE that matches no row is not an error to the engine, so the count is what shows that
    // the id or the version no longer fits.
    if (q.numRowsAffected() > 0) {
        ++record->rowVersion;
        return Outcome::Done;
    }
    return changedSince(record->animalId, error, db);
}

// Asks for a constant, since only the row's presence matters. There are no joins, so an animal
// that load calls Missing because its breed, type or pasture row is gone is still Done here.
Outcome find(qint64 animalId, QString* error)
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM AnimalHeader WHERE AnimalId = ?"))) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    q.addBindValue(animalId);
    if (!q.exec()) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    if (q.next())
        return Outcome::Done;
    if (q.lastError().isValid()) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    return Outcome::Missing;
}

// A failed read also gives false; a caller that must tell it from a missing animal needs find.
bool exists(qint64 animalId)
{
    return find(animalId) == Outcome::Done;
}

// Takes no version, unlike save: the row goes even when it was changed since it was read.
Outcome remove(qint64 animalId, QString* error)
{
    QSqlQuery q(Database::connection());
    if (!q.prepare(QStringLiteral("DELETE FROM AnimalHeader WHERE AnimalId = ?"))) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    q.addBindValue(animalId);
    if (!q.exec()) {
        setError(error, DbError::engineWords(q));
        return Outcome::Failed;
    }
    return q.numRowsAffected() == 0 ? Outcome::Missing : Outcome::Done;
}

ParentLabels parentLabels(const QVariant& parentId)
{
    ParentLabels labels;
    bool ok = false;
    // Goes through text, so an id held as a number and one held as a string read alike.
    const qint64 id = parentId.toString().trimmed().toLongLong(&ok);
    if (parentId.isNull() || !ok || id <= 0)
        return labels;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT Tag, Description FROM AnimalHeader WHERE AnimalId = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        labels.error = DbError::engineWords(q.lastError());
        return labels;
    }
    if (!q.next()) {
        if (q.lastError().isValid())
            labels.error = DbError::engineWords(q.lastError());
        else
            labels.tag = QString::number(id);
        return labels;
    }
    const QString tag = q.value(0).toString();
    bool numeric = false;
    // A numeric tag shows only when above 0: "12" stays "12", while "0" leaves the tag label
    // empty. The description is filled in either case.
    const double n = tag.trimmed().toDouble(&numeric);
    if (numeric) {
        if (n > 0)
            labels.tag = tag;
    } else {
        labels.tag = tag; // a tag that is not a number is shown as stored
    }
    labels.description = q.value(1).toString();
    return labels;
}

} // namespace AnimalDetail
