#pragma once

#include "db/statements.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The three listings of the Edit / View Cattle window: their headings, their
// statement and the row texts, read without any widget.
namespace EditViewListings {

enum class Kind { Active, Dead, Sold };

// Column headings left to right; the key is always the seventh, "AnimalID".
QStringList headings(Kind kind);
constexpr int KeyColumn = 6;

// The listing's statement, its bound values and the fields that fill the
// columns, in heading order.
struct Statement {
    QString sql;
    QVariantList binds;
    QStringList fields;
};
Statement statement(Kind kind, qint64 pastureId);

// The listing's rows as stored values, in heading order, for a checked list.
RowReader listingRows(Kind kind, qint64 pastureId);

// Whether a column holds a date (stored ISO, shown "MM/dd/yyyy").
bool isDateColumn(Kind kind, int column);

// One list row: its texts, heading order (Null shows as "", dates as "MM/dd/yyyy").
using Row = QStringList;

// Active: the active animals of one location. Dead and Sold cover every
// location and ignore pastureId. False and *error when the query fails.
bool fetch(Kind kind, qint64 pastureId, QList<Row>* rows, QString* error = nullptr);

} // namespace EditViewListings
