/*
 * Passes change signals between the local HerdNotifier and the other seats through PostgreSQL's
 * NOTIFY. Local signals go out through send(); notices from other connections come in through
 * received(), which emits them on the same notifier. Without driver support or a successful
 * subscription, nothing is sent.
 */
#include "servernotices.h"
#include "herdnotifier.h"

#include <QSqlDriver>
#include <QSqlQuery>

// Kept in lower case: NOTIFY folds an unquoted name, and received() compares the exact text.
const char* const ServerNotices::HerdChannel = "ranchly_herd";
const char* const ServerNotices::FarmChannel = "ranchly_farm";

ServerNotices::ServerNotices(QSqlDatabase db, HerdNotifier* notifier, QObject* parent)
    : QObject(parent), m_db(db), m_notifier(notifier)
{
    QSqlDriver* driver = m_db.driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return;
    m_listening = driver->subscribeToNotification(QLatin1String(HerdChannel)) &&
                  driver->subscribeToNotification(QLatin1String(FarmChannel));
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource source, const QVariant&) {
                received(name, int(source));
            });
    // Both herd signals share one channel, so other seats cannot tell them apart.
    connect(m_notifier, &HerdNotifier::herdChanged, this, [this] { send(HerdChannel); });
    connect(m_notifier, &HerdNotifier::herdSavedHere, this, [this] { send(HerdChannel); });
    connect(m_notifier, &HerdNotifier::farmChanged, this, [this] { send(FarmChannel); });
}

ServerNotices::~ServerNotices()
{
    if (!m_listening || !m_db.isOpen())
        return;
    m_db.driver()->unsubscribeFromNotification(QLatin1String(HerdChannel));
    m_db.driver()->unsubscribeFromNotification(QLatin1String(FarmChannel));
}

void ServerNotices::send(const char* channel)
{
    if (m_relaying || !m_listening)
        return;
    // Delivered when the change's transaction has committed; a failed notice
    // costs the other seats an immediate refresh, never data.
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("NOTIFY %1").arg(QLatin1String(channel)));
}

void ServerNotices::received(const QString& channel, int source)
{
    if (source == int(QSqlDriver::SelfSource))
        return;
    // Directly connected slots run inside emit, so send() sees this flag and stays quiet. Without
    // it, two seats would answer each other's notices endlessly.
    m_relaying = true;
    if (channel == QLatin1String(HerdChannel)) {
        emit m_notifier->herdChanged();
        emit m_notifier->herdChangedElsewhere();
    } else if (channel == QLatin1String(FarmChannel))
        emit m_notifier->farmChanged();
    m_relaying = false;
}
