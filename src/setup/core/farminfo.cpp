/*
 * Reads and writes the first row of the farm table through a Record. load fills the record with
 * the rowid and the field texts, and save goes by that rowid to choose between inserting a row and
 * updating one. Both build their SQL from fields(), so the order of that list decides which value
 * lands in which column.
 */
#include "farminfo.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace FarmInfo {

namespace {
// Returns false so that a failing caller can hand over the text and leave in one statement; a null
// error is skipped.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

// The SQL, Record::values and the list given to save share this order: position 2 is Farm_Name in
// all of them.
const QStringList& fields()
{
    static const QStringList names = {QStringLiteral("Farm_Owner_FName"),
                                      QStringLiteral("Farm_Owner_LName"),
                                      QStringLiteral("Farm_Name"),
                                      QStringLiteral("Address1"),
                                      QStringLiteral("Address2"),
                                      QStringLiteral("City"),
                                      QStringLiteral("State"),
                                      QStringLiteral("Zip"),
                                      QStringLiteral("Phone"),
                                      QStringLiteral("Fax"),
                                      QStringLiteral("Email")};
    return names;
}

// Fills a local record first, so *out is untouched when the read fails.
bool load(Record* out, QString* error)
{
    Record r;
    r.values = QStringList(fields().size(), QString());
    bool first = true;
    const bool ok = readRows(
        QStringLiteral("SELECT rowid, %1 FROM Farm_Information ORDER BY rowid LIMIT 1")
            .arg(fields().join(QStringLiteral(", "))),
        {},
        [&](const QVariantList& v) {
            if (!first)
                return;
            first = false;
            r.rowId = v.value(0).toLongLong();
            // Column 0 is the rowid, so field i sits in column i + 1.
            for (int i = 0; i < fields().size(); ++i)
                r.values[i] = v.value(i + 1).toString();
        },
        error);
    if (!ok)
        return false;
    *out = r;
    return true;
}

bool save(Record* record, const QStringList& values, QString* error)
{
    QSqlQuery q(Database::connection());
    if (record->rowId == 0) {
        const QString marks = QStringList(fields().size(), QStringLiteral("?")).join(", ");
        if (!q.prepare(
                QStringLiteral("INSERT INTO Farm_Information (%1) VALUES (%2) RETURNING rowid")
                    .arg(fields().join(QStringLiteral(", ")), marks)))
            return fail(error, DbError::engineWords(q.lastError()));
    } else {
        // The join writes " = ?, " between the names and the template adds the last " = ?": A and
        // B become "A = ?, B = ?".
        if (!q.prepare(QStringLiteral("UPDATE Farm_Information SET %1 = ? WHERE rowid = ?")
                           .arg(fields().join(QStringLiteral(" = ?, ")))))
            return fail(error, DbError::engineWords(q.lastError()));
    }
    // The values are bound in field order and the rowid last, because the marks are filled by
    // position.
    for (int i = 0; i < fields().size(); ++i)
        q.addBindValue(values.value(i));
    if (record->rowId != 0)
        q.addBindValue(record->rowId);
    // An insert returns its rowid as a result row, so it also needs next() to reach that row.
    if (!q.exec() || (record->rowId == 0 && !q.next()))
        return fail(error, DbError::engineWords(q.lastError()));
    if (record->rowId == 0)
        record->rowId = q.value(0).toLongLong();
    else if (q.numRowsAffected() == 0)
        return fail(error, QStringLiteral("The row is no longer in the database."));
    record->values = values;
    return true;
}

} // namespace FarmInfo
