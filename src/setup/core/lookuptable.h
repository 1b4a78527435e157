#pragma once

#include <QString>
#include <QVariant>

// One of the three short lists that animals and events refer to, with the
// parameter table and saved query that tell whether a row is still in use.
struct LookupTable {
    QString listSql; // id, name, description (and the extra field); in name order
    QString table;   // where rows are written
    QString idField;
    QString nameField;
    QString descField;
    QString parameterTable; // one-row table the in-use query reads
    QString parameterField;
    QString inUseQuery; // saved query: the rows that refer to the id
    QString inUseField;
    // A third field some lists keep (the event types' withdrawal days); empty for none.
    QString extraField = {};
};

namespace LookupTables {
const LookupTable& pasture();
const LookupTable& breed();
const LookupTable& eventType();
} // namespace LookupTables

enum class InUse { No, Yes, Failed };

// Writes the id into the parameter table, then runs the saved query: any
// referring row, of any animal or event status, means "in use".
InUse checkInUse(const LookupTable& table, const QVariant& id, QString* error = nullptr);
