#pragma once

#include "readconnection.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// The one way the program does work off the GUI thread.
//
//     BackgroundTask m_task{this};
//     m_task.start(
//         [request](TaskRun& run) {              // on a thread of its own
//             ReadConnection reader = run.openReader();
//             return Listing::read(reader, request, run.cancelFlag());
//         },
//         [this](Listing result) { show(result); });  // back on the owner's thread
//
// - Each start() begins a new run and makes it the current one; a run that is
//   no longer current (cancelled, or replaced by a newer start) never
//   delivers: its result is dropped when its thread ends.
// - cancel() returns at once. It sets the run's flag (TaskRun::isCancelled)
//   and interrupts every statement on the connections the run opened through
//   TaskRun::openReader(), so the engine stops within a few steps, not at the
//   next batch of rows.
// - The job gets no pointer into the caller's objects: it captures what it
//   needs by value (or shared_ptr to const data) and returns its result by
//   value; done() receives it on the thread that owns the task.
// - The task's destructor cancels and waits for every thread it started, so a
//   job may capture nothing that dies before the task.
//
// A task object runs one job at a time; use one task per kind of work whose
// runs may overlap (a listing and its sort, say).
class TaskRun {
public:
    // Set once the run was cancelled or replaced; long loops poll it.
    bool isCancelled() const;
    // The same for code that takes a flag (it stays valid for the whole run).
    const std::atomic<bool>* cancelFlag() const;

    // How far the job is; the owner reads it with BackgroundTask::progress().
    // A total of 0 means not known.
    void setProgress(qint64 done, qint64 total = 0);

    // Database::openReader() for this run: a cancel also stops the statements
    // running on it at once.
    ReadConnection openReader(ReadConnection::Api api = ReadConnection::Api::Sql);

    // Runs fn on the owner's thread while the job goes on (first rows of a
    // long read, say); fn is dropped when the run is no longer current by then.
    void post(std::function<void()> fn);

    struct State;
    explicit TaskRun(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override; // cancels, then waits for every thread it started

    // Starts job(TaskRun&) on a thread of its own, after cancelling a run
    // still under way. done(result) runs on this object's thread when the job
    // returns, unless the run was cancelled or replaced meanwhile; a job that
    // returns nothing takes done().
    template <typename Job, typename Done>
    void start(Job job, Done done, QThread::Priority priority = QThread::InheritPriority)
    {
        using Result = std::invoke_result_t<Job&, TaskRun&>;
        if constexpr (std::is_void_v<Result>) {
            startRun(
                [job = std::move(job)](TaskRun& run) mutable -> std::shared_ptr<void> {
                    job(run);
                    return nullptr;
                },
                [done = std::move(done)](std::shared_ptr<void>) mutable { done(); }, priority);
        } else {
            startRun(
                [job = std::move(job)](TaskRun& run) mutable -> std::shared_ptr<void> {
                    return std::make_shared<Result>(job(run));
                },
                [done = std::move(done)](std::shared_ptr<void> result) mutable {
                    done(std::move(*static_cast<Result*>(result.get())));
                },
                priority);
        }
    }

    // Cancels the current run: its result will be dropped and its statements
    // are interrupted. Returns at once; the thread ends on its own.
    void cancel();
    // A run was started and has not delivered (nor been cancelled) yet.
    bool isRunning() const;
    // The current run's progress (TaskRun::setProgress); 0 when none.
    qint64 progress(qint64* total = nullptr) const;
    // Waits for the current run's job to return and delivers its result
    // now, before returning. False when no run is current.
    bool finishNow();

signals:
    // After a run delivered its result (done() has returned).
    void delivered();

private:
    friend class TaskRun;
    friend struct TaskRun::State;
    using Work = std::function<std::shared_ptr<void>(TaskRun&)>;
    using Deliver = std::function<void(std::shared_ptr<void>)>;
    void startRun(Work work, Deliver deliver, QThread::Priority priority);
    void collect(const std::shared_ptr<TaskRun::State>& state);

    std::shared_ptr<TaskRun::State> m_current;
    QList<std::shared_ptr<TaskRun::State>> m_running; // threads not yet collected
};
