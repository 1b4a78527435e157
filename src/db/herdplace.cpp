/*
 * Decides which server herd to open and keeps the user's choice in the settings, where a missing
 * entry means the herd file. It also splits a libpq connection string into the connect window's
 * fields and joins them again.
 */
#include "herdplace.h"

#include "serverherd.h"

#include <QSettings>
#include <libpq-fe.h>

namespace HerdPlace {

namespace {

QSettings settings()
{
    // QSettings cannot be copied; it is built directly in the caller's variable.
    return QSettings(QStringLiteral("Ranchly"), QStringLiteral("Ranchly"));
}

const QString serverKey = QStringLiteral("server/connection");

} // namespace

QString chosenServer()
{
    if (fromEnvironment())
        return qEnvironmentVariable("RANCHLY_SERVER").trimmed();
    return rememberedServer();
}

bool fromEnvironment()
{
    // A value of blanks alone counts as unset, so the remembered server applies.
    return !qEnvironmentVariable("RANCHLY_SERVER").trimmed().isEmpty();
}

QString rememberedServer()
{
    return settings().value(serverKey).toString();
}

// An empty string goes back to the herd file. RANCHLY_SERVER, while set, still wins in
// chosenServer.
void remember(const QString& connection)
{
    QSettings s = settings();
    if (connection.isEmpty())
        s.remove(serverKey);
    else
        s.setValue(serverKey, connection);
}

ServerFields fieldsOf(const QString& connection)
{
    ServerFields f;
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &message);
    // The message is allocated by libpq when parsing fails and is ours to free; a null one is fine
    // here.
    PQfreemem(message);
    if (!options)
        return f;
    // The array ends at an entry with a null keyword. Options without a value keep the field's
    // default, and those not named below are passed over.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray key(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (key == "host")
            f.host = value;
        else if (key == "port")
            f.port = value.toInt();
        else if (key == "dbname")
            f.database = value;
        else if (key == "user")
            f.user = value;
        else if (key == "sslmode")
            f.requireTls = value != QLatin1String("disable") && value != QLatin1String("allow") &&
                           value != QLatin1String("prefer");
    }
    PQconninfoFree(options);
    return f;
}

QString connectionOf(const ServerFields& f)
{
    return ServerHerd::connectionString(f.host, f.port, f.database, f.user, f.requireTls);
}

} // namespace HerdPlace
