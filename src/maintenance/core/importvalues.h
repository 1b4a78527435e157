#pragma once

#include "db/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace CsvReader {
class Table;
}

// What the imports share: how numbers in a file read, the problems found in
// a file, and that list as a file of its own.
namespace ImportValues {

// The mark between whole and fraction in the file's numbers: 1,234.5 or 1.234,5.
enum class DecimalMark { Point, Comma };
QString decimalMarkName(DecimalMark mark);
// Comma where the file is split by semicolons and its numbers carry commas
// but no points; else point.
DecimalMark guessDecimalMark(const CsvReader::Table& table, const QList<int>& numberColumns);
// The same in two steps: the cells of one column that read with each mark
// (counted off the GUI thread), then the mark for the columns' sum.
struct MarkCount {
    qsizetype point = 0;
    qsizetype comma = 0;
    MarkCount& operator+=(const MarkCount& o)
    {
        point += o.point;
        comma += o.comma;
        return *this;
    }
};
MarkCount countMarks(const CsvReader::Table& table, int column);
DecimalMark chooseMark(const MarkCount& count, QChar delimiter);

// A weight or other plain number: digits, thousands grouped or not, a
// fraction or not; no sign, no formula. Nothing when it does not read.
std::optional<double> readNumber(QStringView text, DecimalMark mark);
// An amount as a number box takes it ("1,234.50", "$1,234.50"); no sign.
std::optional<Money> readMoney(QStringView text, DecimalMark mark);

// One problem of a row: the file's line, the column's heading, the value as
// the file holds it, and what is wrong.
struct Problem {
    qint64 line = 0;
    QString column;
    QString value;
    QString text;
    bool operator==(const Problem&) const = default;
};

// The list as comma-separated text (UTF-8, headings Line, Column, Value,
// Problem), to fix the file by.
QByteArray problemsCsv(const QList<Problem>& problems);

// A heading reduced to its letters and digits, lower case: "Tag #" -> "tag".
QString headingKey(QStringView heading);

// Folding for tags, names and EIDs: trimmed, case left aside.
QString fold(QStringView text);

// "1 row", "1,234 rows": the number as the locale writes it, the word to match.
QString counted(qsizetype n, const char* one, const char* many);
// "1 has", "3 have".
QString countedHas(qsizetype n);

} // namespace ImportValues
