#include "seat.h"
#include "dberror.h"
#include "dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimeZone>

#include <sqlite3.h>

namespace Seat {

namespace {

void sqliteSeat(sqlite3_context* context, int, sqlite3_value**)
{
    // Asked once per changed row: the name is read once per run.
    static const QByteArray utf8 = name().toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

int addToConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    // Innocuous: the triggers of a herd file may call it wherever the
    // engine trusts its schema less.
    sqlite3_create_function_v2(db, SqlFunction, 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                               sqliteSeat, nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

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

bool registerForEveryConnection()
{
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(addToConnection)) == SQLITE_OK;
}

} // namespace Seat
