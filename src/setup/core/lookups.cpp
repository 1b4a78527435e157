/*
 * Reads the lookup lists and adds, changes and deletes their rows. Table and column names come
 * from a LookupTable and are put into the SQL text, while the values are bound. Every list passes
 * through read, which turns columns into rows by position; the writing functions return false with
 * the engine's words when a statement fails.
 */
#include "lookups.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Lookups {

namespace {

// The query must give id, name and description in that order; a fourth column becomes the extra
// value. With three columns v.value(3) is an invalid QVariant, which counts as null.
LookupList read(const QString& sql)
{
    LookupList out;
    out.ok = readRows(
        sql, {},
        [&out](const QVariantList& v) {
            out.rows.append({v.value(0).toLongLong(), v.value(1).toString(), v.value(2).toString(),
                             v.value(3)});
        },
        &out.error);
    // Rows may have arrived before the failure, so they are dropped: a failed list is an empty
    // one.
    if (!out.ok)
        out.rows.clear();
    return out;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

LookupList list(const LookupTable& table)
{
    return read(table.listSql);
}

LookupList locations()
{
    return list(LookupTables::pasture());
}

LookupList breeds()
{
    return list(LookupTables::breed());
}

LookupList breedsInEntryOrder()
{
    return read(QStringLiteral("SELECT BreedId, BreedName, BreedDesc FROM Breed ORDER BY BreedId"));
}

// The NULL stands in the description's place, so these rows have the same shape as the others and
// an empty description.
LookupList types()
{
    return read(QStringLiteral("SELECT TypeId, TypeDesc, NULL FROM Type ORDER BY TypeId"));
}

// The extra column is named only when the table has one; otherwise the extra argument is ignored.
// The id comes back through RETURNING, so next() must succeed as well as exec().
bool add(const LookupTable& table, const QString& name, const QString& description, qint64* id,
         QString* error, const QVariant& extra)
{
    QSqlQuery q(Database::connection());
    const bool withExtra = !table.extraField.isEmpty();
    if (!q.prepare(withExtra
                       ? QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?) RETURNING %5")
                             .arg(table.table, table.nameField, table.descField, table.extraField,
                                  table.idField)
                       : QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?) RETURNING %4")
                             .arg(table.table, table.nameField, table.descField, table.idField)))
        return fail(error, DbError::engineWords(q.lastError()));
    q.addBindValue(name);
    q.addBindValue(description);
    if (withExtra)
        q.addBindValue(extra);
    if (!q.exec() || !q.next())
        return fail(error, DbError::engineWords(q.lastError()));
    if (id)
        *id = q.value(0).toLongLong();
    return true;
}

// The bind order follows the marks: name, description, the extra value if there is one, then the
// id for the WHERE.
bool change(const LookupTable& table, qint64 id, const QString& name, const QString& description,
            QString* error, const QVariant& extra)
{
    QSqlQuery q(Database::connection());
    const bool withExtra = !table.extraField.isEmpty();
    if (!q.prepare(withExtra
                       ? QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                             .arg(table.table, table.nameField, table.descField, table.extraField,
                                  table.idField)
                       : QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                             .arg(table.table, table.nameField, table.descField, table.idField)))
        return fail(error, DbError::engineWords(q.lastError()));
    q.addBindValue(name);
    q.addBindValue(description);
    if (withExtra)
        q.addBindValue(extra);
    q.addBindValue(id);
    if (!q.exec())
        return fail(error, DbError::engineWords(q.lastError()));
    // An UPDATE that matches no row is no error to the engine, so the count of affected rows has
    // to tell that the row is gone.
    if (q.numRowsAffected() == 0)
        return fail(error, QStringLiteral("The row is no longer in the database."));
    return true;
}

// Affected rows are not counted here: an id that matches no row also gives true.
bool remove(const LookupTable& table, qint64 id, QString* error)
{
    QSqlQuery q(Database::connection());
    if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.table, table.idField)))
        return fail(error, DbError::engineWords(q.lastError()));
    q.addBindValue(id);
    if (!q.exec())
        return fail(error, DbError::engineWords(q.lastError()));
    return true;
}

} // namespace Lookups
