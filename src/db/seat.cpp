#include "seat.h"
#include "dberror.h"
#include "dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimeZone>

namespace Seat {

namespace {

bool setting(QSqlQuery& q, const char* name, const QString& value)
{
    q.prepare(QStringLiteral("SELECT set_config(?, ?, false)"));
    q.addBindValue(QString::fromLatin1(name));
    q.addBindValue(value);
    const bool ok = q.exec();
    q.finish();
    return ok;
}

} // namespace

QString name()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("this computer") : host;
}

bool applyTo(QSqlDatabase db, const QString& seatName, QString* error)
{
    if (Dialect::engineOf(db) != Dialect::Engine::PostgreSQL)
        return true;
    QSqlQuery q(db);
    if (!setting(q, "ranchly.seat_name", seatName)) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    // The server tells the time of its own zone unless told the seat's. A
    // zone the server does not know by name is given as this moment's offset.
    if (!setting(q, "TimeZone", QString::fromUtf8(QTimeZone::systemTimeZoneId()))) {
        const int seconds = QDateTime::currentDateTime().offsetFromUtc();
        const int minutes = qAbs(seconds) / 60;
        // POSIX counts west of Greenwich as positive.
        const QString zone = QStringLiteral("<%1%2%3>%4%5:%6")
                                 .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                 .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds < 0 ? QLatin1Char('+') : QLatin1Char('-'))
                                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        if (!setting(q, "TimeZone", zone)) {
            if (error)
                *error = DbError::engineWords(q.lastError());
            return false;
        }
    }
    return true;
}

} // namespace Seat
