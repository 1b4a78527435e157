#include "dates.h"

namespace {
QDate g_fixedToday;
}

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

} // namespace DateForm

QDate Clock::today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

void Clock::setToday(const QDate& date)
{
    g_fixedToday = date;
}
