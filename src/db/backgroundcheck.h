#pragma once

#include <QObject>
#include <QString>

class QThread;

// Looks through the herd file for damage after start, off the GUI thread on a
// connection of its own and at the lowest priority, so that a damaged file is
// told early instead of showing up as missing animals later.
class BackgroundCheck : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCheck(QObject* parent = nullptr);
    ~BackgroundCheck() override; // waits for a check still running

    void start(const QString& filePath);
    bool isRunning() const;

signals:
    // Sent on the thread that started the check.
    void damaged(const QString& filePath, const QString& problems);
    void finished(bool sound);

private:
    QThread* m_thread = nullptr;
};
