#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// The two date forms of the program: "MM/dd/yyyy" on screen, ISO text in storage.
namespace DateForm {
inline const QString DisplayFormat = QStringLiteral("MM/dd/yyyy");

QString display(const QDate& date);               // "" for an invalid date
QDate fromDisplay(const QString& text);           // invalid when not "MM/dd/yyyy"
QVariant toStored(const QDate& date);             // Null for an invalid date
QByteArray storedUtf8(const QDate& date);         // toStored's text as bytes, "" for Null
QDate fromStored(const QVariant& value);          // invalid for Null or bad text
QString displayFromStored(const QVariant& value); // "" for Null

// The same rules for reads of many rows, straight from the stored text: the
// day (as QDate::toJulianDay counts) of "YYYY-MM-DD", whatever follows it (a
// time part written by another tool); nothing for anything else.
std::optional<qint64> dayFromStored(QByteArrayView text);
// "MM/dd/yyyy" of a stored date, "" for anything else: displayFromStored.
QByteArray displayUtf8FromStored(QByteArrayView text);
// A date as a person types it into a date box: "3/5/2024", "03/05/2024",
// "03052024", "3-5-24", "030524", or ISO "2024-03-05". Month first; a
// two-digit year is the one within 80 years before and 19 after today's.
// Invalid when the text is not a date (letters, "02/30/2024", "13/01/2024").
QDate fromTyped(const QString& text, const QDate& today);
QDate fromTyped(const QString& text);
// What a date box says about text that is not a date.
QString notADateText(const QString& caption, const QString& typed);
} // namespace DateForm

// "Today" for the whole program; tests set it to make defaults and periods fixed.
class Clock {
public:
    static QDate today();
    static void setToday(const QDate& date); // an invalid date goes back to the system clock
};
