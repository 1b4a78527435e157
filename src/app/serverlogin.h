#pragma once

#include "db/database.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Opening a server herd as the user would: where the server wants a password
// that libpq found nowhere (~/.pgpass, a service file), the user is asked for
// it, and asked again when it was wrong. The password stays in memory.
namespace ServerLogin {

Database::Result open(const QString& connection, QWidget* parent = nullptr);

// Test side: answers the password question instead of the user
// (std::nullopt: Cancel). Empty function: ask the user.
void setPasswordAnswer(std::function<std::optional<QString>(const QString& question)> answer);

} // namespace ServerLogin
