/*
 * Runs AnimalGrid::load as a BackgroundTask on a connection opened for that run, posting row
 * counts as progress and handing the rows or the error text to finished.
 */
#include "animalgridreader.h"

AnimalGridReader::AnimalGridReader(QObject* parent) : QObject(parent), m_task(this)
{
    // Queued signal connections can carry only registered types.
    qRegisterMetaType<std::shared_ptr<const AnimalGrid::Rows>>();
}

void AnimalGridReader::start(AnimalGrid::Status status)
{
    struct Read {
        std::shared_ptr<const AnimalGrid::Rows> rows;
        QString error;
    };
    m_task.start(
        [this, status](TaskRun& run) {
            auto rows = std::make_shared<AnimalGrid::Rows>();
            Read out;
            const ReadConnection reader = run.openReader();
            const bool ok = AnimalGrid::load(
                reader, status, rows.get(), &out.error,
                [&](qsizetype n) { run.post([this, n] { emit progress(n); }); }, run.cancelFlag());
            // After a failed load rows stays null, so a partial result is not delivered.
            if (ok)
                out.rows = std::move(rows);
            return out;
        },
        [this](Read read) { emit finished(std::move(read.rows), read.error); });
}
