/*
 * Runs each job on its own thread and brings its result back through a queued call to collect() on
 * the owner's thread. The job's thread and the task share one State per run; m_current names the
 * run that may still deliver, while m_running holds every run whose thread is not yet collected.
 * Cancelling only clears m_current and signals the job, so the thread's cleanup still goes through
 * collect() or the destructor.
 */
#include "backgroundtask.h"

#include "database.h"

#include <QHash>
#include <QMutex>
#include <QPointer>

struct TaskRun::State {
    BackgroundTask* owner = nullptr;
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    QThread* thread = nullptr;
    BackgroundTask::Deliver deliver; // owner's thread only
    std::shared_ptr<void> result;    // written by the job's thread before it ends

    QMutex mutex; // guards interrupters: a connection is never interrupted after it closed
    QHash<quint64, std::function<void()>> interrupters;
    quint64 nextReader = 0;

    void cancel()
    {
        // The flag is set before the interrupters are called, so a reader registered too late for
        // this loop still finds it through stopWhen().
        cancelled.store(true);
        const QMutexLocker lock(&mutex);
        for (const auto& interrupt : std::as_const(interrupters))
            interrupt();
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
    std::function<void()> interrupt = reader.interrupter();
    if (!interrupt)
        return reader;
    // The progress handler catches a cancel between statements, which
    // sqlite3_interrupt alone may miss.
    reader.stopWhen(&m_state->cancelled);
    quint64 id = 0;
    {
        const QMutexLocker lock(&m_state->mutex);
        id = ++m_state->nextReader;
        m_state->interrupters.insert(id, std::move(interrupt));
    }
    // A weak pointer, because the reader may outlive the run. Removal takes the same mutex as
    // cancel(), so closing waits for an interrupt under way and later cancels no longer see this
    // connection.
    std::weak_ptr<State> weak = m_state;
    reader.setBeforeClose([weak, id] {
        if (const auto state = weak.lock()) {
            const QMutexLocker lock(&state->mutex);
            state->interrupters.remove(id);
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
            // Checked again on the owner's thread: the run may have been cancelled, replaced or
            // delivered while the call was queued.
            const auto state = weak.lock();
            if (state && owner->m_current == state && !state->cancelled.load())
                fn();
        },
        Qt::QueuedConnection);
}

namespace {
// Every task alive; all of them live on the GUI thread.
QList<BackgroundTask*> g_tasks;
} // namespace

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent)
{
    g_tasks.append(this);
}

BackgroundTask::~BackgroundTask()
{
    g_tasks.removeOne(this);
    cancel();
    // cancel() reached only the current run; earlier ones that were replaced may still be running
    // and use this object, so each is waited for.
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
        // Queued after the result is stored, so collect() finds it complete.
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
    // The queued call can arrive just before the thread function has returned, and a QThread must
    // not be deleted while running.
    state->thread->wait();
    delete state->thread;
    state->thread = nullptr;
    if (m_current != state)
        return; // cancelled or replaced: the result is dropped
    // Cleared before delivery, so isRunning() is already false inside done() and done() may start
    // the next run.
    m_current.reset();
    Deliver deliver = std::move(state->deliver);
    std::shared_ptr<void> result = std::move(state->result);
    // done() may delete this task; the guard keeps the signal from being sent on a dead object.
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

void BackgroundTask::stopAll()
{
    // All runs are cancelled before any is waited for, so they wind down side by side. The threads
    // stay in m_running for collect() or the destructor to delete.
    for (BackgroundTask* task : std::as_const(g_tasks)) {
        task->cancel();
        for (const auto& state : std::as_const(task->m_running))
            state->cancel();
    }
    for (BackgroundTask* task : std::as_const(g_tasks))
        for (const auto& state : std::as_const(task->m_running))
            state->thread->wait();
}

bool BackgroundTask::finishNow()
{
    if (!m_current)
        return false;
    // A copy of its own, since collect() resets m_current while using the state. The queued
    // collect() that comes later no longer finds the run in m_running and does nothing.
    const std::shared_ptr<TaskRun::State> state = m_current;
    state->thread->wait();
    collect(state);
    return true;
}
