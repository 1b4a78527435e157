#include "backgroundtask.h"

#include "database.h"

#include <QMutex>
#include <QPointer>
#include <sqlite3.h>

struct TaskRun::State {
    BackgroundTask* owner = nullptr;
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    QThread* thread = nullptr;
    BackgroundTask::Deliver deliver; // owner's thread only
    std::shared_ptr<void> result;    // written by the job's thread before it ends

    QMutex mutex; // guards engines: a handle is never interrupted after it closed
    QList<sqlite3*> engines;

    void cancel()
    {
        cancelled.store(true);
        const QMutexLocker lock(&mutex);
        for (sqlite3* engine : std::as_const(engines))
            sqlite3_interrupt(engine);
    }
};

bool TaskRun::isCancelled() const
{
    return m_state->cancelled.load(std::memory_order_relaxed);
}

const std::atomic<bool>* TaskRun::cancelFlag() const
{
    return &m_state->cancelled;
}

void TaskRun::setProgress(qint64 done, qint64 total)
{
    m_state->total.store(total, std::memory_order_relaxed);
    m_state->done.store(done, std::memory_order_relaxed);
}

ReadConnection TaskRun::openReader(ReadConnection::Api api)
{
    ReadConnection reader = Database::openReader(api);
    sqlite3* engine = reader.handle();
    if (!engine)
        return reader;
    // The progress handler catches a cancel between statements, which
    // sqlite3_interrupt alone may miss.
    reader.stopWhen(&m_state->cancelled);
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->engines.append(engine);
    }
    std::weak_ptr<State> weak = m_state;
    reader.setBeforeClose([weak, engine] {
        if (const auto state = weak.lock()) {
            const QMutexLocker lock(&state->mutex);
            state->engines.removeOne(engine);
        }
    });
    return reader;
}

void TaskRun::post(std::function<void()> fn)
{
    if (isCancelled())
        return;
    BackgroundTask* owner = m_state->owner;
    std::weak_ptr<State> weak = m_state;
    QMetaObject::invokeMethod(
        owner,
        [owner, weak, fn = std::move(fn)] {
            const auto state = weak.lock();
            if (state && owner->m_current == state && !state->cancelled.load())
                fn();
        },
        Qt::QueuedConnection);
}

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    cancel();
    for (const auto& state : std::as_const(m_running)) {
        state->cancel();
        state->thread->wait();
        delete state->thread;
        state->thread = nullptr;
    }
}

void BackgroundTask::startRun(Work work, Deliver deliver, QThread::Priority priority)
{
    cancel();
    auto state = std::make_shared<TaskRun::State>();
    state->owner = this;
    state->deliver = std::move(deliver);
    // The job's thread holds the state too, so a run outlives its cancel.
    state->thread = QThread::create([this, state, work = std::move(work)]() mutable {
        {
            TaskRun run(state);
            state->result = work(run);
        }
        QMetaObject::invokeMethod(
            this, [this, state] { collect(state); }, Qt::QueuedConnection);
    });
    m_running.append(state);
    m_current = state;
    state->thread->start(priority);
}

void BackgroundTask::collect(const std::shared_ptr<TaskRun::State>& state)
{
    if (!m_running.removeOne(state))
        return; // collected already (finishNow)
    state->thread->wait();
    delete state->thread;
    state->thread = nullptr;
    if (m_current != state)
        return; // cancelled or replaced: the result is dropped
    m_current.reset();
    Deliver deliver = std::move(state->deliver);
    std::shared_ptr<void> result = std::move(state->result);
    QPointer<BackgroundTask> self(this);
    deliver(std::move(result));
    if (self)
        emit delivered();
}

void BackgroundTask::cancel()
{
    if (!m_current)
        return;
    m_current->cancel();
    m_current.reset();
}

bool BackgroundTask::isRunning() const
{
    return m_current != nullptr;
}

qint64 BackgroundTask::progress(qint64* total) const
{
    if (total)
        *total = m_current ? m_current->total.load() : 0;
    return m_current ? m_current->done.load() : 0;
}

bool BackgroundTask::finishNow()
{
    if (!m_current)
        return false;
    const std::shared_ptr<TaskRun::State> state = m_current;
    state->thread->wait();
    collect(state);
    return true;
}
