#pragma once

#include <QString>

// A database of its own on the test run's PostgreSQL cluster (named by
// RANCHLY_TEST_SERVER), created empty and dropped when it goes. Server tests
// fail, never skip, when the cluster cannot be reached.
class TestServerDatabase {
public:
    TestServerDatabase();
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase&) = delete;
    TestServerDatabase& operator=(const TestServerDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The libpq connection string of this database.
    QString connection() const { return m_connection; }
    QString name() const { return m_name; }

    // Opens a Qt SQL connection `connectionName` on it (removed by the caller).
    // As the given seat (this user's own when empty), see ServerHerd::prepareSeat.
    bool open(const QString& connectionName, const QString& seat = QString()) const;

private:
    QString m_server;
    QString m_name;
    QString m_connection;
    QString m_error;
};
