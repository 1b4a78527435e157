/*
 * Reads CSV cells as numbers or money under a given decimal mark, and works out which mark a file
 * uses by trying both. Both readers go through one strict parser that reduces a cell to plain
 * digits with a point, or to an empty text when anything in it does not fit. Counting the cells
 * each mark can read, then comparing the counts, gives the guess. The remaining functions build
 * the problem list as CSV, normalise text for comparing and word counts.
 */
#include "importvalues.h"

#include "csvreader.h"
#include "reports/core/csvwriter.h"

#include <QLocale>

namespace ImportValues {

namespace {

// ASCII digits only: QChar::isDigit() also accepts those of other scripts, which would end up in
// the plain text.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number as plain "1234.5" text, or "" when it does not read.
QString plain(QStringView text, DecimalMark mark, bool currency)
{
    text = text.trimmed();
    // One leading $ is dropped, for money only. No sign is accepted, so "-5" does not read.
    if (currency && text.startsWith(QLatin1Char('$')))
        text = text.mid(1).trimmed();
    const QChar decimal = mark == DecimalMark::Point ? QLatin1Char('.') : QLatin1Char(',');
    const QChar group = mark == DecimalMark::Point ? QLatin1Char(',') : QLatin1Char('.');
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    int groupDigits = -1; // digits since the last group mark; -1 before the first
    int intDigits = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            out.append(c);
            ++intDigits;
            // A fourth digit after a group mark refuses the cell, as in "1,2345" with Point.
            if (groupDigits >= 0 && ++groupDigits > 3)
                return {};
        } else if (c == group ||
                   (mark == DecimalMark::Comma &&
                    (c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char(' ')))) {
            // Thousands: groups of three after the first.
            if (intDigits == 0 || (groupDigits >= 0 && groupDigits != 3) ||
                (groupDigits < 0 && intDigits > 3))
                return {};
            // With Point, "1,234.5" restarts the count here, reaches 3 at the 4, and leaves the
            // loop at the point to give "1234.5".
            groupDigits = 0;
        } else {
            break;
        }
    }
    // The last group must be full too: "12,34" with Point stops at 2 and is refused.
    if (groupDigits >= 0 && groupDigits != 3)
        return {};
    if (i < text.size() && text[i] == decimal) {
        ++i;
        out.append(QLatin1Char('.'));
        int fraction = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++fraction)
            out.append(text[i]);
        // A lone mark is refused, while ".5" and "5." both pass.
        if (fraction == 0 && intDigits == 0)
            return {};
    }
    // Anything left over refuses the whole cell, such as "12 kg" or a second decimal mark.
    if (i != text.size() || (intDigits == 0 && out.size() <= 1))
        return {};
    return out;
}

} // namespace

QString decimalMarkName(DecimalMark mark)
{
    return mark == DecimalMark::Point ? QStringLiteral("Point (1,234.5)")
                                      : QStringLiteral("Comma (1.234,5)");
}

DecimalMark guessDecimalMark(const CsvReader::Table& table, const QList<int>& numberColumns)
{
    MarkCount count;
    for (const int c : numberColumns)
        count += countMarks(table, c);
    return chooseMark(count, table.delimiter);
}

// Each cell is tried with both marks and may count for both. "12.50" cannot count for Comma, where
// the point is a group mark followed by only two digits.
MarkCount countMarks(const CsvReader::Table& table, int column)
{
    MarkCount count;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        const QStringView v = table.cell(r, column);
        if (v.trimmed().isEmpty())
            continue;
        count.point += readMoney(v, DecimalMark::Point) ? 1 : 0;
        count.comma += readMoney(v, DecimalMark::Comma) ? 1 : 0;
    }
    return count;
}

// Equal counts include 0 to 0, so a file with no readable numbers is decided by its delimiter
// alone.
DecimalMark chooseMark(const MarkCount& count, QChar delimiter)
{
    // The mark that reads more of the cells; where both read all, a file split
    // by semicolons is taken to come from a place that writes decimal commas.
    if (count.point != count.comma)
        return count.point > count.comma ? DecimalMark::Point : DecimalMark::Comma;
    return delimiter == QLatin1Char(';') ? DecimalMark::Comma : DecimalMark::Point;
}

std::optional<double> readNumber(QStringView text, DecimalMark mark)
{
    const QString p = plain(text, mark, false);
    if (p.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = p.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<Money> readMoney(QStringView text, DecimalMark mark)
{
    const QString p = plain(text, mark, true);
    if (p.isEmpty())
        return std::nullopt;
    // The amount is passed on as text and not through a double, so no binary rounding enters here.
    return Money::parse(p);
}

// A problem whose line is 0 or less gets an empty Line field.
QByteArray problemsCsv(const QList<Problem>& problems)
{
    QByteArray out = Csv::row({QStringLiteral("Line"), QStringLiteral("Column"),
                               QStringLiteral("Value"), QStringLiteral("Problem")});
    for (const Problem& p : problems)
        out +=
            Csv::row({p.line > 0 ? QString::number(p.line) : QString(), p.column, p.value, p.text});
    return out;
}

// "Tag No." and "tag_no" both give "tagno". A heading of punctuation alone gives an empty key.
QString headingKey(QStringView heading)
{
    QString key;
    for (const QChar c : heading)
        if (c.isLetterOrNumber())
            key.append(c.toLower());
    return key;
}

// Only the outer spaces go; inner ones and punctuation still count, so " Red Angus " becomes "red
// angus".
QString fold(QStringView text)
{
    return text.trimmed().toString().toCaseFolded();
}

// Only exactly 1 takes the singular; 0 takes the plural. The words are read as Latin-1, and the
// number is written in the default locale's style.
QString counted(qsizetype n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(qint64(n)),
                                       QLatin1String(n == 1 ? one : many));
}

QString countedHas(qsizetype n)
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(qint64(n)),
                                       n == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

} // namespace ImportValues
