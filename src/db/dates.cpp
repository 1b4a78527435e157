#include "dates.h"

#include <QRegularExpression>

namespace {
QDate g_fixedToday;

// Years a date box takes; anything outside is a slip of the keyboard.
constexpr int FirstYear = 1900;
constexpr int LastYear = 2199;

int fullYear(const QString& digits, const QDate& today)
{
    const int y = digits.toInt();
    if (digits.size() != 2)
        return y;
    // The year ending in these digits from 80 years back to 19 ahead.
    const int latest = today.year() + 19;
    int year = latest - latest % 100 + y;
    if (year > latest)
        year -= 100;
    return year;
}

QDate checked(int year, int month, int day)
{
    if (year < FirstYear || year > LastYear)
        return {};
    return QDate(year, month, day); // invalid for 02/30 or month 13
}
} // namespace

namespace DateForm {

QString display(const QDate& date)
{
    return date.isValid() ? date.toString(DisplayFormat) : QString();
}

QDate fromDisplay(const QString& text)
{
    return QDate::fromString(text.trimmed(), DisplayFormat);
}

QVariant toStored(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString));
}

QDate fromStored(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Stored dates are "YYYY-MM-DD"; tolerate a time part written by other tools.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString displayFromStored(const QVariant& value)
{
    return display(fromStored(value));
}

QDate fromTyped(const QString& typed, const QDate& today)
{
    const QString text = typed.trimmed();
    // Month, day and year with one kind of separator, or the digits alone.
    static const QRegularExpression parts(
        QStringLiteral("^([0-9]{1,2})([/.-])([0-9]{1,2})\\2([0-9]{4}|[0-9]{2})$"));
    static const QRegularExpression digits(
        QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{4}|[0-9]{2})$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    QRegularExpressionMatch m = iso.match(text);
    if (m.hasMatch())
        return checked(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    m = parts.match(text);
    if (m.hasMatch())
        return checked(fullYear(m.captured(4), today), m.captured(1).toInt(),
                       m.captured(3).toInt());
    m = digits.match(text);
    if (m.hasMatch())
        return checked(fullYear(m.captured(3), today), m.captured(1).toInt(),
                       m.captured(2).toInt());
    return {};
}

QDate fromTyped(const QString& text)
{
    return fromTyped(text, Clock::today());
}

QString notADateText(const QString& caption, const QString& typed)
{
    const QString shown = typed.trimmed();
    if (shown.isEmpty())
        return QStringLiteral("Please type the %1 as MM/DD/YYYY, for example 03/15/2024.")
            .arg(caption);
    return QStringLiteral("The %1 \"%2\" is not a date. Please type it as MM/DD/YYYY, for "
                          "example 03/15/2024.")
        .arg(caption, shown);
}

} // namespace DateForm

QDate Clock::today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

void Clock::setToday(const QDate& date)
{
    g_fixedToday = date;
}
