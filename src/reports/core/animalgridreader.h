#pragma once

#include "animalgrid.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

// Reads the animal grid's rows on a thread of its own, so the window stays
// responsive; the rows arrive by signal. Starting again stops a read under way.
class AnimalGridReader : public QObject {
    Q_OBJECT
public:
    explicit AnimalGridReader(QObject* parent = nullptr);
    ~AnimalGridReader() override;

    void start(const QString& dbPath, AnimalGrid::Status status);
    bool isReading() const { return m_thread != nullptr; }
    // Stops a read under way and waits for its thread.
    void stop();

signals:
    void progress(qint64 rowsRead);
    // rows is empty and error says why when the read failed.
    void finished(std::shared_ptr<const AnimalGrid::Rows> rows, QString error);

private:
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_serial = 0;
};
