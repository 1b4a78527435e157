#include "backgroundcheck.h"

#include "database.h"

#include <QThread>

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent) {}

BackgroundCheck::~BackgroundCheck()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool BackgroundCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void BackgroundCheck::start(const QString& filePath)
{
    if (isRunning())
        return;
    if (m_thread) {
        delete m_thread;
        m_thread = nullptr;
    }
    m_thread = QThread::create([this, filePath] {
        QString problems;
        const bool sound = Database::quickCheck(filePath, &problems);
        // Handed back to this object's thread; dropped if it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, filePath, problems, sound] {
                if (!sound)
                    emit damaged(filePath, problems);
                emit finished(sound);
            },
            Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowestPriority);
}
