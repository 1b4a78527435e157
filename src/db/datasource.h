#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Rows of a record set in one flat block: one allocation, not one per row.
class RowStore {
public:
    void reset(int columns)
    {
        m_columns = columns;
        m_cells.clear();
    }
    int columns() const { return m_columns; }
    qsizetype size() const { return m_columns ? m_cells.size() / m_columns : 0; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    QVariant* operator[](qsizetype row) { return m_cells.data() + row * m_columns; }
    const QVariant* operator[](qsizetype row) const
    {
        return m_cells.constData() + row * m_columns;
    }
    void append(const QVector<QVariant>& row)
    {
        for (int c = 0; c < m_columns; ++c)
            m_cells.append(row.value(c));
    }
    void reserveRows(qsizetype rows) { m_cells.reserve(rows * m_columns); }
    void appendCell(QVariant&& v) { m_cells.append(std::move(v)); }
    void removeAt(qsizetype row) { m_cells.remove(row * m_columns, m_columns); }
    void addColumn()
    {
        QVector<QVariant> wider;
        wider.reserve(size() * (m_columns + 1));
        for (qsizetype r = 0; r < size(); ++r) {
            for (int c = 0; c < m_columns; ++c)
                wider.append(m_cells[r * m_columns + c]);
            wider.append(QVariant());
        }
        ++m_columns;
        m_cells = std::move(wider);
    }

private:
    int m_columns = 0;
    QVector<QVariant> m_cells;
};

// A record source (table, saved query or SELECT) with its record set and
// current row, as the windows use them: refresh, move, read and write fields
// by case-insensitive name, add, commit and delete rows.
//
// Writes go to the source's table by its key: a table is keyed by its rowid,
// a saved query or statement by the table and key named in setUpdateTarget().
class DataSource {
public:
    explicit DataSource(QSqlDatabase db = QSqlDatabase());

    void setConnection(QSqlDatabase db) { m_db = db; }
    QSqlDatabase connection() const;

    // Takes effect at the next refresh(). Values bind to "?" in order.
    void setRecordSource(const QString& source, const QVariantList& bindValues = {});
    QString recordSource() const { return m_source; }
    void setUpdateTarget(const QString& table, const QString& keyField);

    // Runs the record source again and makes the first row current.
    bool refresh();

    bool isEof() const { return m_current < 0 || m_current >= m_rows.size(); }
    int rowCount() const { return int(m_rows.size()); }
    int position() const { return isEof() ? -1 : m_current; }
    void moveFirst();
    void moveNext();
    bool moveTo(int row);
    // Makes current the first row whose field equals value; false if none.
    bool locate(const QString& field, const QVariant& value);

    QStringList fieldNames() const { return m_fields; }
    bool hasField(const QString& field) const { return m_index.contains(field.toLower()); }
    QVariant value(const QString& field) const;
    QVariant valueAt(int row, const QString& field) const;
    bool setValue(const QString& field, const QVariant& value);

    void addNew();
    bool isNewRow() const { return m_adding; }
    // Writes the current row (new or changed) at once.
    bool commit();
    void cancelEdit();
    // Deletes the current row at once.
    bool remove();

    // The counter of the last committed new row.
    QVariant lastInsertId() const { return m_lastInsertId; }
    QString lastError() const { return m_error; }

private:
    int fieldIndex(const QString& field) const;
    bool fail(const QString& message);

    QSqlDatabase m_db;
    QString m_source;
    QVariantList m_binds;
    QString m_table;     // where writes go
    QString m_key;       // key field of m_table ("rowid" for a plain table)
    QString m_keyColumn; // column of the record set that holds the key
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    RowStore m_rows;
    int m_current = -1;
    bool m_adding = false;
    QVector<QVariant> m_newRow;
    QHash<int, QVariant> m_pending; // column -> value written, not yet committed
    QVariant m_lastInsertId;
    QString m_error;
};

// Writes one value into the single row of a parameter table: refresh the
// table, write the field, commit, refresh again. The caller then re-runs the
// query that reads it. Fails when the table's row is missing.
bool writeParameter(const QString& table, const QString& field, const QVariant& value,
                    QString* error = nullptr, QSqlDatabase db = QSqlDatabase());

// Runs one statement with bound values; false and *error on failure.
bool execSql(const QString& sql, const QVariantList& bindValues = {}, QString* error = nullptr,
             QSqlDatabase db = QSqlDatabase());

// Runs fn inside one transaction: all of it is stored or none of it.
// fn returns false (and sets *error) to roll back.
template <typename Fn> bool inTransaction(QSqlDatabase db, Fn fn, QString* error = nullptr)
{
    if (!db.transaction()) {
        if (error)
            *error = QStringLiteral("the database could not start a transaction");
        return false;
    }
    if (!fn()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        db.rollback();
        if (error)
            *error = QStringLiteral("the database could not store the changes");
        return false;
    }
    return true;
}
