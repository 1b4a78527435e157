#include "reportlayoutrun.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QThread>
#include <sqlite3.h>

namespace Report {

struct LayoutRun::State {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    QMutex mutex;
    sqlite3* handle = nullptr; // the thread's connection while it is open
};

LayoutRun::LayoutRun(const Definition& definition, const Parameters& parameters,
                     const PageSize& size, const QString& databasePath)
    : m_def(definition), m_params(parameters), m_size(size), m_path(databasePath),
      m_spool(std::make_shared<Spool>()), m_state(std::make_shared<State>())
{}

LayoutRun::~LayoutRun()
{
    cancel();
    wait();
}

void LayoutRun::start()
{
    if (m_thread)
        return;
    auto state = m_state;
    auto spool = m_spool;
    const Definition def = m_def;
    const Parameters params = m_params;
    const PageSize size = m_size;
    const QString path = m_path;
    m_thread = QThread::create([state, spool, def, params, size, path] {
        if (!spool->isOpen()) {
            spool->fail(spool->error());
        } else {
            Connection connection(path);
            if (!connection.isOpen()) {
                spool->fail(connection.error());
            } else {
                sqlite3* handle = engineHandle(connection.db());
                // Every few thousand steps the engine asks: a cancel ends the statement.
                if (handle)
                    sqlite3_progress_handler(
                        handle, 4000,
                        [](void* s) { return static_cast<State*>(s)->cancel.load() ? 1 : 0; },
                        state.get());
                {
                    QMutexLocker lock(&state->mutex);
                    state->handle = handle;
                }
                if (!state->cancel.load()) {
                    Data data(def, connection.db(), params);
                    Pages pages(data, size, spool);
                    pages.layOutAll([&](int) { return !state->cancel.load(); });
                }
                QMutexLocker lock(&state->mutex);
                if (handle)
                    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
                state->handle = nullptr;
            }
        }
        state->done = true;
    });
    m_thread->start();
}

void LayoutRun::cancel()
{
    m_state->cancel = true;
    QMutexLocker lock(&m_state->mutex);
    if (m_state->handle)
        sqlite3_interrupt(m_state->handle);
}

bool LayoutRun::cancelled() const
{
    return m_state->cancel.load();
}

bool LayoutRun::done() const
{
    return m_state->done.load();
}

void LayoutRun::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace Report
