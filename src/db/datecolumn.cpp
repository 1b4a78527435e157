/*
 * Reads dates from text cells and works out in which order a column writes day, month and year.
 * split() cuts a cell into three numbers without deciding which is which, and fromParts() then
 * tries them in one form. read() does both for a known form, while guess() counts the cells each
 * form can read and takes the best.
 */
#include "datecolumn.h"

#include <array>

namespace DateColumn {

namespace {

// The digit counts are kept because the numbers alone do not tell "24" from "0024", which differ
// as years.
struct Parts {
    std::array<int, 3> value{};
    std::array<int, 3> digits{};
    QChar separator;
};

// ASCII digits only, since split() gets the number by subtracting '0'.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "h:mm", "h:mm:ss", "h:mm:ss.fff", with " AM"/"PM" or not.
bool isTimeOfDay(QStringView t)
{
    t = t.trimmed();
    if (t.endsWith(QLatin1String("AM"), Qt::CaseInsensitive) ||
        t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive))
        t = t.chopped(2).trimmed();
    if (t.isEmpty())
        return false;
    int colons = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char(':'))
            ++colons;
        else if (!isDigit(c) && c != QLatin1Char('.'))
            return false;
    }
    // Only the shape is checked, so "99:99" passes; the time is thrown away anyway.
    return colons >= 1 && colons <= 2;
}

// Three runs of digits split by one kind of separator: / . or -.
bool split(QStringView text, Parts* parts)
{
    text = text.trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space >= 0) {
        // What follows the first space must be a time: "12/31/2024 0:00" goes on as "12/31/2024",
        // while "12/31/2024 x" is refused.
        if (!isTimeOfDay(text.mid(space + 1)))
            return false;
        text = text.left(space);
    }
    int part = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            // At most four digits a part, which also keeps the number from overflowing.
            if (parts->digits[part] >= 4)
                return false;
            parts->value[part] = parts->value[part] * 10 + (c.unicode() - '0');
            ++parts->digits[part];
        } else if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-')) {
            // Refuses an empty part, as in "1//2024", and a third separator.
            if (parts->digits[part] == 0 || part == 2)
                return false;
            if (part == 0)
                parts->separator = c;
            else if (c != parts->separator)
                return false;
            ++part;
        } else {
            return false;
        }
    }
    return part == 2 && parts->digits[2] > 0;
}

int fullYear(int value, int digits, const QDate& today)
{
    if (digits == 4)
        return value;
    // The 0 for one or three digits is turned down by the year check in fromParts().
    if (digits != 2)
        return 0;
    const int thisYear = today.isValid() ? today.year() : QDate::currentDate().year();
    // With today in 2024 the century is 2000: "24" gives 2024, while "25" gives 2025, which is
    // later than this year and becomes 1925.
    int year = thisYear / 100 * 100 + value;
    if (year > thisYear)
        year -= 100;
    return year;
}

QDate fromParts(const Parts& p, Form form, const QDate& today)
{
    int y = 0, m = 0, d = 0;
    switch (form) {
    case Form::Iso:
        // Iso needs four digits first and the other forms allow two at most, so no cell reads both
        // as Iso and as one of them.
        if (p.digits[0] != 4 || p.digits[1] > 2 || p.digits[2] > 2)
            return {};
        y = p.value[0];
        m = p.value[1];
        d = p.value[2];
        break;
    case Form::MonthDayYear:
        if (p.digits[0] > 2 || p.digits[1] > 2)
            return {};
        m = p.value[0];
        d = p.value[1];
        y = fullYear(p.value[2], p.digits[2], today);
        break;
    case Form::DayMonthYear:
        if (p.digits[0] > 2 || p.digits[1] > 2)
            return {};
        d = p.value[0];
        m = p.value[1];
        y = fullYear(p.value[2], p.digits[2], today);
        break;
    }
    if (y < 1000)
        return {};
    return QDate(y, m, d); // invalid for a month 13 or a 31st of April
}

} // namespace

QString formName(Form form)
{
    switch (form) {
    case Form::Iso:
        return QStringLiteral("Year-month-day (2024-12-31)");
    case Form::MonthDayYear:
        return QStringLiteral("Month/day/year (12/31/2024)");
    case Form::DayMonthYear:
        return QStringLiteral("Day.month.year (31.12.2024)");
    }
    return {};
}

QDate read(QStringView text, Form form, const QDate& today)
{
    Parts parts;
    if (!split(text, &parts))
        return {};
    return fromParts(parts, form, today);
}

Guess guess(qsizetype cells, const std::function<QStringView(qsizetype)>& cell, const QDate& today)
{
    constexpr std::array<Form, 3> forms = {Form::Iso, Form::MonthDayYear, Form::DayMonthYear};
    std::array<qsizetype, 3> readBy{};
    qsizetype filled = 0;
    bool dots = false;
    bool otherSeparators = false;
    for (qsizetype i = 0; i < cells; ++i) {
        const QStringView text = cell(i).trimmed();
        if (text.isEmpty())
            continue;
        ++filled;
        Parts parts;
        // A cell that does not split still counts as filled, so no form is complete and it ends up
        // in unread.
        if (!split(text, &parts))
            continue;
        (parts.separator == QLatin1Char('.') ? dots : otherSeparators) = true;
        for (size_t f = 0; f < forms.size(); ++f)
            if (fromParts(parts, forms[f], today).isValid())
                ++readBy[f];
    }
    // Where both month-first and day-first read everything, dots say day-first.
    std::array<size_t, 3> preference = {0, 1, 2};
    if (dots && !otherSeparators)
        preference = {0, 2, 1};
    Guess g;
    qsizetype best = -1;
    int complete = 0;
    for (const size_t f : preference) {
        if (readBy[f] == filled && filled > 0)
            ++complete;
        // Only a higher count replaces the choice, so on a tie the earlier form in preference
        // stays. A lone "3/4/2024" counts 0, 1, 1: month-first is taken and the guess is
        // ambiguous. "3.4.2024" gives day-first, also ambiguous. A column without filled cells
        // gives Iso with nothing unread.
        if (readBy[f] > best) {
            best = readBy[f];
            g.form = forms[f];
        }
    }
    g.unread = filled - std::max<qsizetype>(best, 0);
    g.ambiguous = complete > 1;
    return g;
}

} // namespace DateColumn
