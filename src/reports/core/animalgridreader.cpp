#include "animalgridreader.h"

AnimalGridReader::AnimalGridReader(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<std::shared_ptr<const AnimalGrid::Rows>>();
}

AnimalGridReader::~AnimalGridReader()
{
    stop();
}

void AnimalGridReader::stop()
{
    if (!m_thread)
        return;
    m_cancel->store(true);
    ++m_serial; // a result already on its way is dropped
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void AnimalGridReader::start(const QString& dbPath, AnimalGrid::Status status)
{
    stop();
    const quint64 serial = ++m_serial;
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    // Results come back as queued calls on this object; stop() in the
    // destructor waits for the thread, and Qt drops calls to a dead object.
    AnimalGridReader* self = this;
    m_thread = QThread::create([=] {
        auto rows = std::make_shared<AnimalGrid::Rows>();
        QString error;
        const bool ok = AnimalGrid::load(
            dbPath, status, rows.get(), &error,
            [&](qsizetype n) {
                QMetaObject::invokeMethod(
                    self,
                    [self, serial, n] {
                        if (self->m_serial == serial)
                            emit self->progress(n);
                    },
                    Qt::QueuedConnection);
            },
            cancel.get());
        if (cancel->load())
            return;
        std::shared_ptr<const AnimalGrid::Rows> result;
        if (ok)
            result = rows;
        QMetaObject::invokeMethod(
            self,
            [self, serial, result, error] {
                if (self->m_serial != serial || !self->m_thread)
                    return;
                // The thread has ended its work; collect it before telling anyone.
                self->m_thread->wait();
                delete self->m_thread;
                self->m_thread = nullptr;
                emit self->finished(result, error);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}
