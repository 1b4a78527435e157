/*
 * Runs the whole layout of a report as one background job and leaves the result in a spool shared
 * with the window's side. start() works once per object, so a cancelled or failed run is not
 * started again.
 */
#include "reportlayoutrun.h"

#include "reportdata.h"

namespace Report {

LayoutRun::LayoutRun(const Definition& definition, const Parameters& parameters,
                     const PageSize& size)
    : m_def(definition), m_params(parameters), m_size(size), m_spool(std::make_shared<Spool>()),
      m_ended(std::make_shared<std::atomic<bool>>(false))
{}

void LayoutRun::start()
{
    if (m_started)
        return;
    m_started = true;
    // The job gets copies and shared pointers, not this object, so it reads no member while the
    // accessors are in use.
    m_task.start(
        [spool = m_spool, ended = m_ended, def = m_def, params = m_params,
         size = m_size](TaskRun& run) {
            if (!spool->isOpen()) {
                spool->fail(spool->error());
            } else {
                Connection connection(run.openReader());
                if (!connection.isOpen()) {
                    spool->fail(connection.error());
                } else if (!run.isCancelled()) {
                    Data data(def, connection.db(), params);
                    Pages pages(data, size, spool);
                    // A false from the callback ends the layout between two pages.
                    pages.layOutAll([&run](int n) {
                        run.setProgress(n);
                        return !run.isCancelled();
                    });
                }
            }
            // Comes last, after a failure or a cancel too.
            ended->store(true);
        },
        [] {});
}

void LayoutRun::cancel()
{
    m_cancelled = true;
    m_task.cancel();
}

bool LayoutRun::done() const
{
    return m_ended->load();
}

} // namespace Report
