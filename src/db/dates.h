#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The two date forms of the program: "MM/dd/yyyy" on screen, ISO text in storage.
namespace DateForm {
inline const QString DisplayFormat = QStringLiteral("MM/dd/yyyy");

QString display(const QDate& date);               // "" for an invalid date
QDate fromDisplay(const QString& text);           // invalid when not "MM/dd/yyyy"
QVariant toStored(const QDate& date);             // Null for an invalid date
QDate fromStored(const QVariant& value);          // invalid for Null or bad text
QString displayFromStored(const QVariant& value); // "" for Null
} // namespace DateForm

// "Today" for the whole program; tests set it to make defaults and periods fixed.
class Clock {
public:
    static QDate today();
    static void setToday(const QDate& date); // an invalid date goes back to the system clock
};
