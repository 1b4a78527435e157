#pragma once

#include "reportpages.h"

#include <QString>
#include <atomic>
#include <memory>

class QThread;

// Lays a report out on a thread of its own, on a read connection of its own:
// its rows and page starts go into a spool from which the window reads each
// page as soon as it is ready. Cancel stops it at once, a statement under way
// included; the destructor cancels and waits.
namespace Report {

class LayoutRun {
public:
    LayoutRun(const Definition& definition, const Parameters& parameters, const PageSize& size,
              const QString& databasePath);
    ~LayoutRun();
    LayoutRun(const LayoutRun&) = delete;
    LayoutRun& operator=(const LayoutRun&) = delete;

    void start();
    void cancel();
    // True once the thread has ended (laid out, failed or cancelled).
    bool done() const;
    void wait();

    std::shared_ptr<Spool> spool() const { return m_spool; }
    // Pages ready to read, and whether that is all of them.
    int readablePages() const { return m_spool->readablePages(); }
    bool finished() const { return m_spool->finished(); }
    // Why the layout stopped, in the engine's words ("" when it did not fail).
    QString error() const { return m_spool->failure(); }
    bool cancelled() const;

private:
    struct State;
    Definition m_def;
    Parameters m_params;
    PageSize m_size;
    QString m_path;
    std::shared_ptr<Spool> m_spool;
    std::shared_ptr<State> m_state;
    QThread* m_thread = nullptr;
};

} // namespace Report
