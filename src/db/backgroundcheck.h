#pragma once

#include "backgroundtask.h"

#include <QObject>
#include <QString>

// Looks through the herd file for damage after start, off the GUI thread on a
// reader of its own and at the lowest priority, so that a damaged file is
// told early instead of showing up as missing animals later.
class BackgroundCheck : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCheck(QObject* parent = nullptr);

    // Checks the herd in use.
    void start();
    bool isRunning() const;
    // Waits for a check under way to end and tells its outcome (`ranchly --check`).
    void finish();

signals:
    // Sent on the thread that started the check.
    void damaged(const QString& filePath, const QString& problems);
    void finished(bool sound);

private:
    BackgroundTask m_task;
};
