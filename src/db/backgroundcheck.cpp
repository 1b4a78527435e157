#include "backgroundcheck.h"

#include "database.h"

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent), m_task(this) {}

bool BackgroundCheck::isRunning() const
{
    return m_task.isRunning();
}

void BackgroundCheck::start()
{
    if (isRunning())
        return;
    struct Outcome {
        QString path;
        bool sound = false;
        QString problems;
    };
    m_task.start(
        [](TaskRun& run) {
            Outcome out;
            const ReadConnection reader = run.openReader();
            out.path = reader.filePath();
            if (!reader.isOpen())
                out.problems = reader.error();
            else
                out.sound = Database::quickCheck(reader.db(), &out.problems);
            return out;
        },
        [this](const Outcome& out) {
            if (!out.sound)
                emit damaged(out.path, out.problems);
            emit finished(out.sound);
        },
        QThread::LowestPriority);
}

void BackgroundCheck::finish()
{
    m_task.finishNow();
}
