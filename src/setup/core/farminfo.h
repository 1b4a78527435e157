#pragma once

#include <QString>
#include <QStringList>

// The ranch's contact information: the first row of Farm_Information.
namespace FarmInfo {

// The stored fields, in the order the Farm information window shows them.
const QStringList& fields();

struct Record {
    qint64 rowId = 0;   // 0 while the table has no row
    QStringList values; // one per fields(); a Null field reads as ""
    QString value(const QString& field) const { return values.value(fields().indexOf(field)); }
};

// Reads the first row; an empty table gives a record without a row.
// False and *error (the engine's words) when the read fails.
bool load(Record* out, QString* error = nullptr);

// Writes the values into the record's row, or makes the row when the record
// has none (record->rowId then names it). Fails when the row is gone.
bool save(Record* record, const QStringList& values, QString* error = nullptr);

} // namespace FarmInfo
