/*
 * Loads the rows of a table, view or SELECT into memory and writes changes back one row at a time.
 * refresh() runs the source and fills the cells, field names and name index; moving then only
 * shifts m_current over those cells. setValue() gathers changes in m_pending, where value()
 * already sees them, until commit() turns them into one INSERT or UPDATE. Moving to another row
 * drops what is pending, so a change must be committed first. The free functions at the end serve
 * callers that need no record set of their own.
 */
#include "datasource.h"
#include "database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Decides whether refresh() looks the source up by name or runs it as SQL text. One word of ASCII
// letters, digits and underscores is a name; "SELECT * FROM x" has spaces and is run as it stands.
bool isPlainName(const QString& source)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(source.trimmed()).hasMatch();
}

// Doubles any quote inside the name, so a"b becomes "a""b" and cannot end the identifier early.
// Table and field names cannot be bound to "?", so they go into the SQL text through here.
QString quoted(const QString& identifier)
{
    QString s = identifier;
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

DataSource::DataSource(QSqlDatabase db) : m_db(db) {}

// Looked up at each call, so a source made without a connection follows the program-wide one even
// if that is opened later.
QSqlDatabase DataSource::connection() const
{
    return m_db.isValid() ? m_db : Database::connection();
}

void DataSource::setRecordSource(const QString& source, const QVariantList& bindValues)
{
    m_source = source;
    m_binds = bindValues;
}

// For a query the key has the same name in the table and in the record set. Only refresh() on a
// plain table makes the two differ: rowid in the table, __rowid in the record set.
void DataSource::setUpdateTarget(const QString& table, const QString& keyField)
{
    m_table = table;
    m_key = keyField;
    m_keyColumn = keyField;
}

bool DataSource::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool DataSource::refresh()
{
    // Everything is emptied before the query runs, so a failed refresh leaves no rows and no
    // current row rather than stale ones.
    m_error.clear();
    m_adding = false;
    m_pending.clear();
    m_rows.reset(0);
    m_fields.clear();
    m_index.clear();
    m_current = -1;

    QSqlDatabase db = connection();
    QString sql = m_source;
    if (isPlainName(m_source)) {
        QSqlQuery kind(db);
        kind.prepare(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE lower(name) = lower(?) "
                           "AND type IN ('table', 'view')"));
        kind.addBindValue(m_source.trimmed());
        if (!kind.exec() || !kind.next())
            return fail(QStringLiteral("There is no table or query named %1.").arg(m_source));
        // The lookup ignores case; from here on the name is used as the schema spells it.
        const QString name = kind.value(1).toString();
        if (kind.value(0).toString() == QLatin1String("table")) {
            // SELECT * leaves the hidden rowid out, so it is fetched under an alias. The alias
            // keeps it apart from the table's own columns.
            sql = QStringLiteral("SELECT rowid AS __rowid, * FROM %1").arg(quoted(name));
            // A table that is its own target is always keyed by rowid, even if setUpdateTarget()
            // named another key. A target that names a different table is left alone.
            if (m_table.isEmpty() || m_table.compare(name, Qt::CaseInsensitive) == 0) {
                m_table = name;
                m_key = QStringLiteral("rowid");
                m_keyColumn = QStringLiteral("__rowid");
            }
        } else {
            sql = QStringLiteral("SELECT * FROM %1").arg(quoted(name));
            // No key is set here: unless setUpdateTarget() named one, a view takes new rows, but
            // changing or deleting a row fails for want of a key.
            if (m_table.isEmpty())
                m_table = name; // writable views carry an INSTEAD OF trigger
        }
    }

    QSqlQuery q(db);
    // The rows are copied out in one pass, so the driver need not cache them for going back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return fail(q.lastError().text());
    for (const QVariant& v : m_binds)
        q.addBindValue(v);
    if (!q.exec())
        return fail(q.lastError().text());
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i) {
        m_fields << rec.fieldName(i);
        const QString lower = rec.fieldName(i).toLower();
        // When a join returns two columns of one name, the first one answers to it; the later one
        // keeps its place in m_fields and in the cells.
        if (!m_index.contains(lower))
            m_index.insert(lower, i);
    }
    // The width must be set before cells are appended, because the row count is cells divided by
    // columns: 12 cells at 3 columns are 4 rows.
    m_rows.reset(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            m_rows.appendCell(q.value(i));
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    return true;
}

void DataSource::moveFirst()
{
    m_pending.clear();
    m_current = m_rows.isEmpty() ? -1 : 0;
}

void DataSource::moveNext()
{
    m_pending.clear();
    // Stops one past the last row: with 3 rows m_current goes 0, 1, 2, 3, and 3 is the end. In an
    // empty record set it stays -1.
    if (m_current >= 0 && m_current < m_rows.size())
        ++m_current;
}

bool DataSource::moveTo(int row)
{
    // Pending values go even when the row is out of range and the current row stays.
    m_pending.clear();
    if (row < 0 || row >= m_rows.size())
        return false;
    m_current = row;
    return true;
}

// Searches the loaded cells from the top without a query, and does not look at pending values.
// When nothing matches, the current row and its pending values stay as they were.
bool DataSource::locate(const QString& field, const QVariant& value)
{
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r][col] == value) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

int DataSource::fieldIndex(const QString& field) const
{
    return m_index.value(field.toLower(), -1);
}

QVariant DataSource::value(const QString& field) const
{
    const int col = fieldIndex(field);
    if (col < 0)
        return {};
    // A pending value hides the stored one. The new row is asked before isEof(), since a row can
    // be added to an empty record set.
    if (m_pending.contains(col))
        return m_pending.value(col);
    if (m_adding)
        return m_newRow.value(col);
    if (isEof())
        return {};
    return m_rows[m_current][col];
}

// Reads the loaded cells only: values pending on the current row do not show here until they are
// committed.
QVariant DataSource::valueAt(int row, const QString& field) const
{
    const int col = fieldIndex(field);
    if (col < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row][col];
}

bool DataSource::setValue(const QString& field, const QVariant& value)
{
    if (!m_adding && isEof())
        return fail(QStringLiteral("There is no current row to write %1 into.").arg(field));
    int col = fieldIndex(field);
    if (col < 0) {
        // A field of the target table that the record set does not show.
        if (m_table.isEmpty())
            return fail(QStringLiteral("There is no field named %1.").arg(field));
        // Field list, index, stored rows and new row must widen together, as one column number is
        // used for all of them: with 5 fields the new one becomes column 5. Existing rows hold an
        // invalid value there. The name is not checked here; a wrong one comes back as an error
        // from commit().
        m_fields << field;
        col = int(m_fields.size()) - 1;
        m_index.insert(field.toLower(), col);
        m_rows.addColumn();
        m_newRow.resize(m_fields.size());
    }
    m_pending.insert(col, value);
    return true;
}

// m_current is not moved, so cancelEdit() returns to the row that was current before. The new row
// joins m_rows only when commit() has stored it.
void DataSource::addNew()
{
    m_pending.clear();
    m_adding = true;
    m_newRow = QVector<QVariant>(m_fields.size());
}

void DataSource::cancelEdit()
{
    m_pending.clear();
    m_adding = false;
}

bool DataSource::commit()
{
    m_error.clear();
    if (m_table.isEmpty())
        return fail(QStringLiteral("This record set cannot be written to."));
    if (!m_adding && isEof())
        return fail(QStringLiteral("There is no current row to store."));
    // An unchanged existing row needs no statement, but a new row without values is still stored,
    // with the table's defaults.
    if (m_pending.isEmpty() && !m_adding)
        return true;

    QSqlQuery q(connection());
    QStringList names;
    QVariantList values;
    // Names and values are collected in the same pass, so each "?" meets its own value whatever
    // order the hash yields.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // The key finds the row and is not written; __rowid is not even a column of the table.
        if (m_fields[it.key()] == m_keyColumn)
            continue;
        names << quoted(m_fields[it.key()]);
        values << it.value();
    }

    if (m_adding) {
        // An empty column list is not valid SQL, hence DEFAULT VALUES. Two fields give INSERT INTO
        // "t" ("a", "b") VALUES (?, ?).
        const QString sql =
            names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(m_table), names.join(QStringLiteral(", ")),
                                       QStringList(names.size(), QStringLiteral("?"))
                                           .join(QStringLiteral(", ")));
        if (!q.prepare(sql))
            return fail(q.lastError().text());
        for (const QVariant& v : values)
            q.addBindValue(v);
        // On failure the new row and its pending values are kept, so they can be corrected and
        // committed again.
        if (!q.exec())
            return fail(q.lastError().text());
        m_lastInsertId = q.lastInsertId();
        QVector<QVariant> row = m_newRow;
        row.resize(m_fields.size());
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            row[it.key()] = it.value();
        const int keyCol = fieldIndex(m_keyColumn);
        if (keyCol >= 0)
            row[keyCol] = m_lastInsertId;
        // Read back what the engine filled in (the counter, defaults).
        QSqlQuery back(connection());
        back.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(m_table)));
        back.addBindValue(m_lastInsertId);
        // If the row cannot be read back, it keeps the values that were set. Columns the record
        // set does not show are passed over.
        if (back.exec() && back.next()) {
            const QSqlRecord rec = back.record();
            for (int i = 0; i < rec.count(); ++i) {
                const int col = fieldIndex(rec.fieldName(i));
                if (col >= 0 && col != keyCol)
                    row[col] = back.value(i);
            }
        }
        // The row goes to the end whatever order the source asks for; the next refresh() puts it
        // in its place.
        m_rows.append(row);
        m_current = int(m_rows.size()) - 1;
        m_adding = false;
        m_pending.clear();
        return true;
    }

    const int keyCol = fieldIndex(m_keyColumn);
    if (keyCol < 0)
        return fail(QStringLiteral("This record set has no key to store the row by."));
    if (names.isEmpty()) {
        m_pending.clear();
        return true;
    }
    QStringList sets;
    for (const QString& n : names)
        sets << n + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(quoted(m_table), sets.join(QStringLiteral(", ")),
                                 m_key == QLatin1String("rowid") ? m_key : quoted(m_key));
    if (!q.prepare(sql))
        return fail(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(v);
    // The key is bound last because its "?" stands in the WHERE, after those of the SET list.
    q.addBindValue(m_rows[m_current][keyCol]);
    if (!q.exec())
        return fail(q.lastError().text());
    if (q.numRowsAffected() == 0) {
        // A write through a view's trigger counts no rows: ask whether the row is there.
        QSqlQuery there(connection());
        there.prepare(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                .arg(quoted(m_table), m_key == QLatin1String("rowid") ? m_key : quoted(m_key)));
        there.addBindValue(m_rows[m_current][keyCol]);
        if (!there.exec() || !there.next() || there.value(0).toLongLong() == 0)
            return fail(QStringLiteral("The row is no longer in the database."));
    }
    // The loaded row changes only once the database has taken the update, so after a failure it
    // still shows the old values beneath the pending ones.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_rows[m_current][it.key()] = it.value();
    m_pending.clear();
    return true;
}

bool DataSource::remove()
{
    m_error.clear();
    if (m_table.isEmpty() || isEof())
        return fail(QStringLiteral("There is no row to delete."));
    const int keyCol = fieldIndex(m_keyColumn);
    if (keyCol < 0)
        return fail(QStringLiteral("This record set has no key to delete the row by."));
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(quoted(m_table), m_key == QLatin1String("rowid") ? m_key : quoted(m_key)));
    q.addBindValue(m_rows[m_current][keyCol]);
    if (!q.exec())
        return fail(q.lastError().text());
    m_rows.removeAt(m_current);
    m_pending.clear();
    // The next row has moved up into the same index and becomes current. After deleting the last
    // of 4 rows m_current goes from 3 to 2; after deleting the only row it becomes -1.
    if (m_current >= m_rows.size())
        m_current = int(m_rows.size()) - 1;
    return true;
}

// refresh() makes the first row current, so that is the row written; nothing is inserted when the
// table is empty.
bool writeParameter(const QString& table, const QString& field, const QVariant& value,
                    QString* error, QSqlDatabase db)
{
    DataSource source(db);
    source.setRecordSource(table);
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!source.refresh())
        return fail(source.lastError());
    if (source.isEof())
        return fail(QStringLiteral("The parameter table %1 has no row.").arg(table));
    if (!source.setValue(field, value) || !source.commit())
        return fail(source.lastError());
    if (!source.refresh())
        return fail(source.lastError());
    return true;
}

bool execSql(const QString& sql, const QVariantList& bindValues, QString* error, QSqlDatabase db)
{
    QSqlQuery q(db.isValid() ? db : Database::connection());
    // The values are bound and the statement run only if prepare() succeeded, so lastError()
    // belongs to the step that failed.
    if (!q.prepare(sql) || [&] {
            for (const QVariant& v : bindValues)
                q.addBindValue(v);
            return !q.exec();
        }()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}
