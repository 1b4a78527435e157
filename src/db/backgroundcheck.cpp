#include "backgroundcheck.h"

#include "database.h"
#include "dberror.h"

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent), m_task(this) {}

bool BackgroundCheck::isRunning() const
{
    return m_task.isRunning();
}

void BackgroundCheck::start()
{
    // A server looks after its own pages; the look is the herd file's.
    if (isRunning() || Database::isServer())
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
            // A file another program holds could not be looked through: that
            // is no damage, and the windows say so when they meet the lock.
            if (!out.sound && DbError::fileProblemOf(out.problems) == DbError::FileProblem::None)
                emit damaged(out.path, out.problems);
            emit finished(out.sound);
        },
        QThread::LowestPriority);
}

void BackgroundCheck::finish()
{
    m_task.finishNow();
}
