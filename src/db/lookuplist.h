#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One row of a short list: locations, breeds, event types, animal types.
struct LookupRow {
    qint64 id = 0;
    QString name;
    QString description;
    QVariant extra; // the table's extra field, when it has one (Null: empty)
};

// A read of such a list, as the drop-downs and editors take it. When !ok
// the rows are not the list: the read failed (error holds the engine's
// words) and the caller says so.
struct LookupList {
    bool ok = true;
    QString error;
    QList<LookupRow> rows;
};
