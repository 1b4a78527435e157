#pragma once

#include "animalgrid.h"
#include "db/backgroundtask.h"

#include <QObject>
#include <memory>

// Reads the animal grid's rows in the background, so the window stays
// responsive; the rows arrive by signal. Starting again cancels a read under
// way, whose rows are then never delivered.
class AnimalGridReader : public QObject {
    Q_OBJECT
public:
    explicit AnimalGridReader(QObject* parent = nullptr);

    // Reads the status's animals of the herd in use.
    void start(AnimalGrid::Status status);
    bool isReading() const { return m_task.isRunning(); }
    // Cancels a read under way; nothing of it is delivered.
    void stop() { m_task.cancel(); }

signals:
    void progress(qint64 rowsRead);
    // rows is empty and error says why when the read failed.
    void finished(std::shared_ptr<const AnimalGrid::Rows> rows, QString error);

private:
    BackgroundTask m_task;
};
