/*
 * Creates a PostgreSQL database under a random name for a test and drops it again, each through a
 * short-lived connection to the cluster. A failure on the way is kept as text instead of thrown,
 * so ok() has to be asked before connection() or open() is used.
 */
#include "testserver.h"
#include "db/serverherd.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Runs one statement on the cluster's maintenance database.
QString onServer(const QString& server, const QString& sql)
{
    const QString name = QStringLiteral("test-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        if (!ServerHerd::addConnection(server, name, &error))
            return error;
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.open())
            error = db.lastError().text();
        else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                error = q.lastError().text();
            db.close();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection being removed, so both live in
    // the block above.
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

TestServerDatabase::TestServerDatabase()
{
    m_server = qEnvironmentVariable("RANCHLY_TEST_SERVER");
    if (m_server.isEmpty()) {
        m_error = QStringLiteral("RANCHLY_TEST_SERVER is not set: run the server tests through "
                                 "CTest, which starts the test cluster");
        return;
    }
    // Id128 gives 32 hex digits without braces or hyphens, so the name needs no quoting in SQL.
    m_name = QStringLiteral("herd_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString error = onServer(m_server, QStringLiteral("CREATE DATABASE %1").arg(m_name));
    if (!error.isEmpty()) {
        m_error = QStringLiteral("the test cluster cannot be reached: ") + error;
        return;
    }
    m_connection = m_server;
    // The server string has to hold the text dbname=postgres, which is exchanged for the new name.
    m_connection.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + m_name);
}

TestServerDatabase::~TestServerDatabase()
{
    if (ok())
        onServer(m_server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

bool TestServerDatabase::open(const QString& connectionName, const QString& seat) const
{
    QString error;
    return ServerHerd::addConnection(m_connection, connectionName, &error) &&
           QSqlDatabase::database(connectionName, true).isOpen() &&
           ServerHerd::prepareSeat(QSqlDatabase::database(connectionName, false), &error,
                                   seat.isEmpty() ? ServerHerd::seatId() : seat);
}
