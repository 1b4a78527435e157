/*
 * Reads amounts from typed text or stored integers, calculates with them and writes them back out
 * as text, working in whole ten-thousandths of a dollar throughout. Reading collects the digits
 * first and applies the sign last; writing takes the magnitude, formats it unsigned through one
 * shared routine, then adds the sign. Both directions and the rounding to cents send halves away
 * from zero. plus, minus and times return nothing on overflow. The one state kept between calls is
 * a per-thread cache of parsed patterns.
 */
#include "money.h"

#include <limits>

#include <QHash>
#include <QStringList>
#include <QVector>
#include <cstdlib>

namespace {

// Divides with rounding half away from zero.
qint64 divRound(qint64 value, qint64 divisor)
{
    // Division truncates toward zero and the remainder keeps the sign of value, so a half moves q
    // one step further out: -250 by 100 gives q -2 and r -50, and the result is -3.
    const qint64 q = value / divisor;
    const qint64 r = value % divisor;
    if (std::llabs(r) * 2 >= divisor)
        return value < 0 ? q - 1 : q + 1;
    return q;
}

QString groupDigits(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Counts the digits left, this one included: "1234567" gets commas at i = 1 and i = 4,
        // giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int decimals = 0;
    int minIntegerDigits = 0;
};

// "($#,##0.00)" gives prefix "($", grouping on, one minimum integer digit, two decimals and suffix
// ")". Before the point a # reserves no digit; after it, # and 0 both count as a decimal.
Section parseSection(const QString& s)
{
    Section sec;
    int i = 0;
    const int n = s.size();
    auto isNumberChar = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    while (i < n && s[i] != QLatin1Char('#') && s[i] != QLatin1Char('0'))
        sec.prefix += s[i++];
    bool afterPoint = false;
    while (i < n && isNumberChar(s[i])) {
        const QChar c = s[i++];
        if (c == QLatin1Char(','))
            sec.grouping = true;
        else if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (afterPoint)
            ++sec.decimals;
        else if (c == QLatin1Char('0'))
            ++sec.minIntegerDigits;
    }
    sec.suffix = s.mid(i);
    return sec;
}

// The size of an amount without its sign; the smallest amount has no positive twin.
quint64 magnitude(qint64 units)
{
    return units < 0 ? 0 - quint64(units) : quint64(units);
}

QString formatAbs(quint64 absUnits, const Section& sec)
{
    static const quint64 pow10[] = {1, 10, 100, 1000, 10000};
    // Keeps both table lookups in range, since units hold four decimals at most.
    const int decimals = qBound(0, sec.decimals, 4);
    const quint64 divisor = pow10[4 - decimals];
    quint64 scaled = absUnits / divisor;
    // Rounding comes before the split so that a carry reaches the dollars: 19999 units at two
    // decimals scale to 199, round to 200 and show as 2.00.
    if ((absUnits % divisor) * 2 >= divisor)
        ++scaled; // half away from zero
    const quint64 intPart = scaled / pow10[decimals];
    const quint64 fracPart = scaled % pow10[decimals];
    // A zero integer part starts empty, so only the pattern's 0 places bring a zero back: 5000
    // units show as .50 under "#.00" and 0.50 under "0.00".
    QString digits = intPart == 0 ? QString() : QString::number(intPart);
    while (digits.size() < sec.minIntegerDigits)
        digits.prepend(QLatin1Char('0'));
    QString out = sec.grouping ? groupDigits(digits) : digits;
    if (decimals > 0)
        out +=
            QLatin1Char('.') + QString::number(fracPart).rightJustified(decimals, QLatin1Char('0'));
    return sec.prefix + out + sec.suffix;
}

} // namespace

std::optional<Money> Money::parse(const QString& text, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Money> {
        // *error is written on failure only; after a success it keeps what it held before.
        if (error)
            *error = why;
        return std::nullopt;
    };
    QString t = text.trimmed();
    if (t.isEmpty())
        return fail(QStringLiteral("no amount was entered"));

    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    // The minus may stand on either side of the dollar sign, so "-$3" and "$-3" both read as minus
    // three.
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    }

    QString intDigits;
    QString fracDigits;
    bool seenPoint = false;
    for (const QChar c : t) {
        // isDigit() alone also accepts the digits of other scripts.
        if (c.isDigit() && c.unicode() < 128) {
            (seenPoint ? fracDigits : intDigits) += c;
        } else if (c == QLatin1Char('.')) {
            if (seenPoint)
                return fail(QStringLiteral("\"%1\" has more than one decimal point").arg(text));
            seenPoint = true;
        } else if (c == QLatin1Char(',') && !seenPoint) {
            // Commas are dropped without checking their places, so "1,2,3" reads as 123; one after
            // the point is refused.
            continue;
        } else {
            return fail(QStringLiteral("\"%1\" is not an amount").arg(text));
        }
    }
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return fail(QStringLiteral("\"%1\" is not an amount").arg(text));
    // Leading zeros go first so that they don't count toward the size limit. Thirteen digits times
    // UnitsPerDollar stay below 10^17, well inside qint64.
    while (intDigits.size() > 1 && intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    if (intDigits.size() > 13)
        return fail(QStringLiteral("\"%1\" is too large an amount").arg(text));

    qint64 units = intDigits.isEmpty() ? 0 : intDigits.toLongLong() * UnitsPerDollar;
    // Padding turns the decimals into units: ".5" becomes "5000". "1.23456" keeps "2345", and its
    // fifth digit, 6, lifts the total to 12346.
    const QString frac = fracDigits.left(4).leftJustified(4, QLatin1Char('0'));
    units += frac.toLongLong();
    if (fracDigits.size() > 4 && fracDigits[4] >= QLatin1Char('5'))
        units += 1; // half away from zero, applied to the magnitude
    return Money(negative ? -units : units);
}

std::optional<Money> Money::fromStored(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 units = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Money(units);
}

Money Money::roundedToCents() const
{
    return Money(divRound(m_units, 100) * 100);
}

Money Money::dividedBy(qint64 n) const
{
    // A share of a cent's ten-thousandth of a part rounds to nothing.
    if (n == 0 || n > std::numeric_limits<qint64>::max() / 100 ||
        n < std::numeric_limits<qint64>::min() / 100)
        return Money();
    // Dividing once by 100 * n rounds only once. 10.00 in three parts is 100000 / 300, or 333
    // cents each, so the shares need not add up to the whole.
    const qint64 cents = divRound(m_units, 100 * n);
    return Money(cents * 100);
}

std::optional<Money> Money::plus(Money o) const
{
    qint64 units = 0;
    if (__builtin_add_overflow(m_units, o.m_units, &units))
        return std::nullopt;
    return Money(units);
}

std::optional<Money> Money::minus(Money o) const
{
    qint64 units = 0;
    if (__builtin_sub_overflow(m_units, o.m_units, &units))
        return std::nullopt;
    return Money(units);
}

std::optional<Money> Money::times(qint64 n) const
{
    qint64 units = 0;
    if (__builtin_mul_overflow(m_units, n, &units))
        return std::nullopt;
    return Money(units);
}

std::optional<Money> Money::negated() const
{
    // Fails for the smallest amount alone, whose positive twin doesn't fit.
    return Money().minus(*this);
}

QString Money::format(const QString& pattern) const
{
    // A report formats every amount of a column with one pattern: it is read once.
    thread_local QHash<QString, QVector<Section>> known;
    auto found = known.constFind(pattern);
    if (found == known.constEnd()) {
        // Bounds the cache; the clear comes before the insert, so found never points into emptied
        // storage.
        if (known.size() > 64)
            known.clear();
        QVector<Section> parsed;
        for (const QString& part : pattern.split(QLatin1Char(';')))
            parsed << parseSection(part);
        found = known.insert(pattern, parsed);
    }
    const QVector<Section> sections = *found;
    const quint64 absUnits = magnitude(m_units);
    if (m_units < 0 && sections.size() > 1)
        return formatAbs(absUnits, sections[1]);
    // split() yields at least one part even for an empty pattern, so the first section exists.
    const Section& sec = sections[0];
    QString out = formatAbs(absUnits, sec);
    // A single-section pattern shows a negative amount with a leading minus,
    // unless it rounds to zero at the shown precision.
    if (m_units < 0 && out != formatAbs(0, sec))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString Money::toPlainString(int decimals) const
{
    Section sec;
    sec.decimals = decimals;
    // Puts a zero before the point, so half a dollar reads 0.50.
    sec.minIntegerDigits = 1;
    QString out = formatAbs(magnitude(m_units), sec);
    if (m_units < 0 && out != formatAbs(0, sec))
        out.prepend(QLatin1Char('-'));
    return out;
}
