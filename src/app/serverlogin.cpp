/*
 * Tries the server without a password first, and asks for one only when the failure message says a
 * password is wanted. Each answer leads to another try, until the server opens, a different error
 * comes back or the question is cancelled. An answer function, when set, stands in for the dialog.
 */
#include "serverlogin.h"

#include "db/herdplace.h"
#include "db/serverherd.h"

#include <QInputDialog>
#include <QLineEdit>

namespace ServerLogin {

namespace {

std::function<std::optional<QString>(const QString&)>& passwordAnswer()
{
    static std::function<std::optional<QString>(const QString&)> answer;
    return answer;
}

std::optional<QString> askPassword(const QString& question, QWidget* parent)
{
    if (passwordAnswer())
        return passwordAnswer()(question);
    bool ok = false;
    const QString password = QInputDialog::getText(parent, QStringLiteral("Ranchly - Server"),
                                                   question, QLineEdit::Password, QString(), &ok);
    // An empty password confirmed with OK is still an answer and gets tried; only Cancel gives
    // nullopt.
    if (!ok)
        return std::nullopt;
    return password;
}

} // namespace

void setPasswordAnswer(std::function<std::optional<QString>(const QString&)> answer)
{
    passwordAnswer() = std::move(answer);
}

Database::Result open(const QString& connection, QWidget* parent)
{
    Database::Result opened = Database::openServer(connection);
    const HerdPlace::ServerFields fields = HerdPlace::fieldsOf(connection);
    const QString asks =
        QStringLiteral("The server %1 asks for the password of %2.\n\nPassword:")
            .arg(fields.host.isEmpty() ? QStringLiteral("on this computer") : fields.host,
                 fields.user.isEmpty() ? QStringLiteral("your user") : fields.user);
    QString question = asks;
    while (!opened.ok && ServerHerd::wantsPassword(opened.message)) {
        const std::optional<QString> password = askPassword(question, parent);
        // After a Cancel the caller gets the latest failure, with its message.
        if (!password)
            return opened;
        opened = Database::openServer(connection, *password);
        // Built from asks, not from question, so the prefix does not pile up over several wrong
        // tries.
        question = QStringLiteral("That password was not taken. ") + asks;
    }
    return opened;
}

} // namespace ServerLogin
