#pragma once

#include <QObject>
#include <QSqlDatabase>

class HerdNotifier;

// Several seats on one server herd: what one seat's notifier says (the herd
// or the farm changed) goes to the server as a notice, and every other
// seat's notifier says it again, so each home screen follows the others.
// Notices of this seat's own connection are not said twice.
class ServerNotices : public QObject {
    Q_OBJECT
public:
    ServerNotices(QSqlDatabase db, HerdNotifier* notifier, QObject* parent = nullptr);
    ~ServerNotices() override;

    // Whether the connection listens (false with a driver that has no notices).
    bool isListening() const { return m_listening; }

    static const char* const HerdChannel;
    static const char* const FarmChannel;

private:
    void send(const char* channel);
    void received(const QString& channel, int source);

    QSqlDatabase m_db;
    HerdNotifier* m_notifier;
    bool m_listening = false;
    bool m_relaying = false; // saying another seat's notice: not sent back
};
