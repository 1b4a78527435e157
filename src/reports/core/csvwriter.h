#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Comma-separated text as RFC 4180 has it, UTF-8: a field with a comma, a
// quote or a line break is quoted and its quotes doubled; lines end in CRLF.
// Text that a spreadsheet would run as a formula is guarded.
namespace Csv {

// True for text a spreadsheet takes as a formula: it starts with =, +, -, @,
// a tab or a carriage return and is not a plain number.
bool looksLikeFormula(QByteArrayView utf8);

// The text with an apostrophe in front when it looks like a formula.
QString guardFormula(const QString& text);

// One field, quoted where needed.
QString quoteField(const QString& field);

// Appends one UTF-8 field to a line being built; `guard` for text cells.
void appendField(QByteArray& line, QByteArrayView utf8, bool guard);

// One whole line (fields joined by commas, ending in CRLF); `guard` for text cells.
QByteArray row(const QStringList& fields, bool guard = true);

} // namespace Csv
