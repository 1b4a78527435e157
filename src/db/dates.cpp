/*
 * Converts dates between QDate, the stored ISO text and the form shown on screen, and reads what a
 * person types. Stored text goes through one parser, which yields a Julian day number for bulk
 * reads or for making a QDate. Typed text is matched against three patterns, completed to a full
 * year and checked for range. An invalid QDate stands for Null or unreadable text in both
 * directions. Today's date, which settles two-digit years, comes from a shared fixed date or else
 * the system clock.
 */
#include "dates.h"

#include <cstdio>

#include <QRegularExpression>

namespace {
// Starts out invalid, which Clock::today takes as "use the system clock".
QDate g_fixedToday;

// Years a date box takes; anything outside is a slip of the keyboard.
constexpr int FirstYear = 1900;
constexpr int LastYear = 2199;

// With today in 2024, latest is 2043: "43" gives 2043, while "44" first gives 2044, is past latest
// and becomes 1944. Four digits are taken as they stand, so "0204" is year 204, which checked then
// refuses.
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

// The Null still carries the string type, and fromStored reads it back as an invalid date.
QVariant toStored(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString));
}

QByteArray storedUtf8(const QDate& date)
{
    // What toStored writes, without a QString for each of many rows.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    // Ten characters and the closing zero: the year check above keeps %04d to four digits.
    char iso[11];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QByteArray(iso, 10);
}

namespace {

// Stored dates are "YYYY-MM-DD"; a time part written by other tools is passed
// by. One parser for bytes and for text, so both read dates alike.
char16_t unit(char c)
{
    // Through uchar, so that a byte above 127 does not turn negative where char is signed.
    return char16_t(uchar(c));
}
char16_t unit(QChar c)
{
    return c.unicode();
}

template <typename Text> std::optional<qint64> parseDay(const Text& text)
{
    auto at = [&text](qsizetype i) { return unit(text[i]); };
    // The length is tested first, as the indexes up to 9 below rely on it.
    if (text.size() < 10 || at(4) != u'-' || at(7) != u'-')
        return std::nullopt;
    auto digits = [&at](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = at(i);
            // The -1 fails the lower bounds on year, month and day below, so a stray letter needs
            // no check of its own.
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return std::nullopt;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return std::nullopt;
    // The proleptic Gregorian day number, as QDate counts.
    const int a = (14 - m) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

} // namespace

std::optional<qint64> dayFromStored(QByteArrayView text)
{
    return parseDay(text);
}

QByteArray displayUtf8FromStored(QByteArrayView text)
{
    if (!dayFromStored(text))
        return {};
    // "YYYY-MM-DD" -> "MM/dd/yyyy" without a QDate round trip.
    QByteArray out(10, '/');
    out[0] = text[5];
    out[1] = text[6];
    out[3] = text[8];
    out[4] = text[9];
    for (int i = 0; i < 4; ++i)
        out[6 + i] = text[i];
    return out;
}

QDate fromStored(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString();
    const std::optional<qint64> day = parseDay(QStringView(text));
    return day ? QDate::fromJulianDay(*day) : QDate();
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
    // Both values go in by one arg call, so a "%1" or "%2" that the user typed is shown as typed
    // and not filled in.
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
