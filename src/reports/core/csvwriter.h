#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;
class QSaveFile;

// The one way the program writes comma-separated text: reports, the animal
// grid and Export Data all go through here.
//
// Form: RFC 4180 in UTF-8. A field with a comma, a quote or a line break is
// quoted and its quotes doubled; lines end in CR LF.
//
// The formula rule: a spreadsheet runs a cell that begins with =, +, -, @, a
// tab or a carriage return as a formula. A text cell that begins so gets an
// apostrophe in front (the spreadsheet shows the text as typed), unless the
// whole value is a plain number ("-12", "+3.5", "-1234.50"), which stays as
// it is so that it keeps counting as a number. A tag "-12" is written "-12"
// by every writer; "-x" and "=1+1" are written "'-x" and "'=1+1".
namespace Csv {

// True for text the rule guards.
bool looksLikeFormula(QByteArrayView utf8);

// The text with an apostrophe in front when the rule guards it.
QString guardFormula(const QString& text);

// One field, quoted where needed (no guard).
QString quoteField(const QString& field);

// Appends one UTF-8 field to a line being built; `guard` for text cells
// (numbers and dates as written by the program are never guarded).
void appendField(QByteArray& line, QByteArrayView utf8, bool guard);

// One whole line (fields joined by commas, ending in CR LF); `guard` for text cells.
QByteArray row(const QStringList& fields, bool guard = true);

// Writes all of bytes to out, or says why not in *error with the system's
// words ("No space left on device" for a full disk): a short write is tried
// again, which is where the system tells why.
bool writeAll(QIODevice* out, QByteArrayView bytes, QString* error);

// Commits a file written whole; a failure says why in *error.
bool commit(QSaveFile* file, QString* error);

} // namespace Csv
