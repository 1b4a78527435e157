#pragma once

#include <QString>

// Where this user's herd lives: the herd file in the data folder (the
// default), or a herd on a PostgreSQL server named by a libpq connection
// string. RANCHLY_SERVER, when set, names the server for this run (scripts,
// tests) and wins over the choice remembered from File > Connect to Server.
// No password is ever kept here.
namespace HerdPlace {

// The server herd to open at start; "" for the herd file.
QString chosenServer();
bool fromEnvironment();

// The server remembered for this user ("" for the herd file).
QString rememberedServer();
void remember(const QString& connection);

// The parts of a connection string as the connect window shows them.
struct ServerFields {
    QString host;
    int port = 0; // 0: the server's usual port
    QString database;
    QString user;
    bool requireTls = false;
};
ServerFields fieldsOf(const QString& connection);
QString connectionOf(const ServerFields& fields);

} // namespace HerdPlace
