/*
 * Inserts one animal into AnimalHeader and hands back the id the database gave it. Column names
 * and values are gathered in two parallel lists, which then supply the column list, the question
 * marks and the bound values of a single INSERT.
 */
#include "animalregister.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace AnimalRegister {

bool add(const NewAnimal& a, qint64* animalId, QString* error)
{
    // Only the fields given are written, so the rest keep the table's defaults.
    QStringList names;
    QVariantList values;
    // Adds to both lists at once, which keeps each name in step with its value.
    auto put = [&](const char* field, const QVariant& value) {
        names << QString::fromLatin1(field);
        values << value;
    };
    put("Breed", a.breed);
    put("TypeCode", a.typeCode);
    put("PastureId", a.pastureId);
    put("Tag", a.tag);
    if (a.birthWeight)
        put("BirthWeight", *a.birthWeight);
    if (a.dob)
        put("DOB", DateForm::toStored(*a.dob));
    if (a.dateAcquired)
        put("DateAcquired", DateForm::toStored(*a.dateAcquired));
    if (a.purchasePrice)
        put("PurchasePrice", a.purchasePrice->toStored());
    // These columns are named even when the text is empty, so a table default does not apply to
    // them.
    put("Color", a.color);
    put("Grade", a.grade);
    put("Description", a.description);
    put("User1", a.user1);
    put("User2", a.user2);
    put("GenealogyCode", a.eid);
    if (a.sireId > 0)
        put("SireId", a.sireId);
    if (a.damId > 0)
        put("DamId", a.damId);

    QSqlQuery q(Database::connection());
    const QString marks = QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    if (!q.prepare(QStringLiteral("INSERT INTO AnimalHeader (%1) VALUES (%2) RETURNING AnimalId")
                       .arg(names.join(QStringLiteral(", ")), marks))) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    // RETURNING makes the INSERT yield a row with the new id, so getting no row counts as a
    // failure too.
    if (!q.exec() || !q.next()) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    if (animalId)
        *animalId = q.value(0).toLongLong();
    return true;
}

} // namespace AnimalRegister
