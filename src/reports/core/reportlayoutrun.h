#pragma once

#include "db/backgroundtask.h"
#include "reportpages.h"

#include <QString>
#include <atomic>
#include <memory>

// Lays a report out on the background task, on a read connection of its own:
// its rows and page starts go into a spool from which the window reads each
// page as soon as it is ready. Cancel stops it at once, a statement under way
// included; the destructor cancels and waits.
namespace Report {

class LayoutRun {
public:
    LayoutRun(const Definition& definition, const Parameters& parameters, const PageSize& size);
    ~LayoutRun() = default; // the task cancels and waits for its thread
    LayoutRun(const LayoutRun&) = delete;
    LayoutRun& operator=(const LayoutRun&) = delete;

    void start();
    void cancel();
    // True once the job has ended (laid out, failed or cancelled).
    bool done() const;

    std::shared_ptr<Spool> spool() const { return m_spool; }
    // Pages ready to read, and whether that is all of them.
    int readablePages() const { return m_spool->readablePages(); }
    bool finished() const { return m_spool->finished(); }
    // Why the layout stopped, in the engine's words ("" when it did not fail).
    QString error() const { return m_spool->failure(); }
    bool cancelled() const { return m_cancelled; }

private:
    Definition m_def;
    Parameters m_params;
    PageSize m_size;
    std::shared_ptr<Spool> m_spool;
    std::shared_ptr<std::atomic<bool>> m_ended;
    bool m_started = false;
    bool m_cancelled = false;
    BackgroundTask m_task;
};

} // namespace Report
