#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What the report engine asks of a report file's statement, checked when the
// file is loaded: one SELECT statement (WITH ... SELECT included) that gives
// all of its rows. The engine reads the rows once, in the statement's order,
// and pages them itself; a statement that writes, a second statement, or a
// LIMIT or OFFSET of its own would make the printed report something else
// than what the file shows.
namespace Report {

struct StatementFault {
    int offset = -1; // where in the statement the fault begins; -1 when there is none
    QString reason;
    bool found() const { return offset >= 0; }
};

StatementFault checkStatement(const QString& sql);

// The line of the file on which each line of each section's "sql" stands:
// one list per section in file order (empty for a section without "sql").
// A statement written as one string has all of its lines on the string's line.
QVector<QVector<int>> statementLines(const QByteArray& json);

} // namespace Report
