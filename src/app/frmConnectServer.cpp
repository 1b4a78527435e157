/*
 * Lets the user describe a server herd or go back to the herd file, and turns the answer into one
 * string for the caller. The constructor splits the current or remembered connection into fields
 * with HerdPlace::fieldsOf, and connectServer joins them again with connectionOf. No connection is
 * opened here: the dialog only records the choice in m_chosen and closes.
 */
#include "frmConnectServer.h"

#include "db/database.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

frmConnectServer::frmConnectServer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConnectServer"));
    setWindowTitle(QStringLiteral("Connect to Server"));

    auto* intro = new QLabel(
        QStringLiteral("Keep the herd on a PostgreSQL server, so that several computers of the "
                       "ranch office work on the same herd. Ranchly never stores a password: "
                       "it is asked for when the server wants one, unless your ~/.pgpass "
                       "holds it."),
        this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);

    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("txtHost"));
    m_host->setPlaceholderText(QStringLiteral("this computer"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("txtPort"));
    // Port 0, the minimum, shows the special text instead of a number and is passed on as 0 when
    // the user leaves it.
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(QStringLiteral("usual (5432)"));
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("txtDatabase"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_user->setPlaceholderText(QStringLiteral("your user name"));
    m_requireTls = new QCheckBox(QStringLiteral("Require an encrypted connection"), this);
    m_requireTls->setObjectName(QStringLiteral("chkRequireTls"));
    m_requireTls->setToolTip(
        QStringLiteral("Without it the connection is encrypted whenever the server offers it."));

    // The server in use fills the fields; when the herd is a file, the server remembered from
    // before does, so going back to it needs no retyping.
    const QString current =
        Database::isServer() ? HerdPlace::chosenServer() : HerdPlace::rememberedServer();
    const HerdPlace::ServerFields f = HerdPlace::fieldsOf(current);
    m_host->setText(f.host);
    m_port->setValue(f.port);
    m_database->setText(f.database);
    m_user->setText(f.user);
    m_requireTls->setChecked(f.requireTls);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Server:"), m_host);
    form->addRow(QStringLiteral("&Port:"), m_port);
    form->addRow(QStringLiteral("&Database:"), m_database);
    form->addRow(QStringLiteral("&User:"), m_user);
    form->addRow(QString(), m_requireTls);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* connectButton =
        buttons->addButton(QStringLiteral("&Connect"), QDialogButtonBox::AcceptRole);
    connectButton->setObjectName(QStringLiteral("cmdConnect"));
    connectButton->setDefault(true);
    QPushButton* fileButton =
        buttons->addButton(QStringLiteral("Use &Herd File"), QDialogButtonBox::ResetRole);
    fileButton->setObjectName(QStringLiteral("cmdHerdFile"));
    // Going back to the file makes sense only while a server is in use or one is still remembered.
    fileButton->setEnabled(Database::isServer() || !HerdPlace::rememberedServer().isEmpty());
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(connectButton, &QPushButton::clicked, this, &frmConnectServer::connectServer);
    // An empty string with an accepted dialog means the herd file. m_chosen is also empty after
    // Cancel, so the caller must check the dialog's result before reading chosen().
    connect(fileButton, &QPushButton::clicked, this, [this] {
        m_chosen.clear();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The casts give the braced list one element type; without them the loop could not deduce it
    // from the mixed pointers.
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port),
                       static_cast<QWidget*>(m_database), static_cast<QWidget*>(m_user)})
        FocusColour::install(w);
    EnterChain::chain({m_host, m_port, m_database, m_user, connectButton});
    setMinimumWidth(460);
}

// Checks the input, then stores the connection string before accepting, so that chosen() is
// already set when the caller's exec() or accepted handler goes on.
void frmConnectServer::connectServer()
{
    // The database is the one field that must be filled; spaces alone count as empty. Host and
    // user may stay blank, as their placeholders say. Returning without accept() keeps the dialog
    // open with everything typed.
    if (m_database->text().trimmed().isEmpty()) {
        MessageService::inform(QStringLiteral("Enter the database that holds (or is to hold) the "
                                              "herd."),
                               windowTitle(), MessageService::Warning, this);
        m_database->setFocus();
        return;
    }
    HerdPlace::ServerFields f;
    f.host = m_host->text().trimmed();
    f.port = m_port->value();
    f.database = m_database->text().trimmed();
    f.user = m_user->text().trimmed();
    f.requireTls = m_requireTls->isChecked();
    m_chosen = HerdPlace::connectionOf(f);
    accept();
}
