#pragma once

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariantList>
#include <QVector>
#include <memory>

// The rows of a report as its data gave them, and the state at the start of
// each page, kept in two temporary files: written once, by the pass that
// reads the data, and read back by whoever lays out, paints or exports a
// page. A page is laid out again from its start without running a statement
// again, and memory stays the same however long the report grows.
//
// One thread writes (through the Pages that reads the data); any number read,
// each through its own Spool::Reader, what has been published to them.
namespace Report {

// A place in the report's outline: a section title or an outermost group.
struct OutlineEntry {
    int level = 0; // 0 section, 1 group
    QString text;
    int page = 0; // from 0
};

class Spool {
public:
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const;

    // What a section's data gave: its field names, and where its rows lie in
    // the row file (end < 0 while it is still being read).
    struct Section {
        QStringList fields;
        qint64 first = -1;
        qint64 end = -1;
        qint64 rows = 0;
    };
    bool hasSection(int section) const;
    Section section(int section) const;

    // Pages whose every line can be read back, and whether that is all of them.
    int readablePages() const;
    bool finished() const;
    // A failure of the writing side (the data could not be read), for readers.
    QString failure() const;
    // The outline entries from the `from`th on.
    QVector<OutlineEntry> outline(int from = 0) const;

    // --- The writing side: one thread. ---
    // Rows are appended in the order they are read; positions are byte offsets.
    qint64 append(const QVariantList& row); // the position after the row
    qint64 written() const { return m_written; }
    void beginSection(int section, const QStringList& fields);
    void endSection(int section);
    // Remembers the start of page `page` (a serialized walk state).
    void addPageStart(int page, const QByteArray& state);
    void addOutline(const OutlineEntry& entry);
    // Makes pages before `readable` visible to readers (flushing what they need).
    bool publish(int readable, bool finished);
    void fail(const QString& why);

    // --- A reading side: one per thread. ---
    class Reader {
    public:
        explicit Reader(std::shared_ptr<Spool> spool);
        // The row at *position; moves *position past it. False at a failure.
        bool read(qint64* position, QVariantList* row);
        QByteArray pageStart(int page);
        QString error() const { return m_error; }

    private:
        bool fill(qint64 position, qint64 need);
        std::shared_ptr<Spool> m_spool;
        QFile m_rows;
        QFile m_states;
        QByteArray m_buffer;
        qint64 m_bufferAt = 0;
        QString m_error;
    };

    // Puts every row appended so far on file, where readers can reach it.
    bool flush();
    // The extent of the row file on disk: readers read below it.
    qint64 durable() const;

private:
    friend class Reader;

    QTemporaryFile m_rowFile;
    QTemporaryFile m_stateFile;
    bool m_open = false;
    QByteArray m_pending; // rows not yet on file
    qint64 m_written = 0; // rows on file and pending
    qint64 m_stateWritten = 0;
    QByteArray m_scratch;

    mutable QMutex m_mutex; // guards what follows
    QVector<Section> m_sections;
    QVector<qint64> m_pageStarts; // offset of each page's state in the state file
    QVector<int> m_pageSizes;
    qint64 m_durable = 0;
    int m_readable = 0;
    bool m_finished = false;
    QString m_error;
    QVector<OutlineEntry> m_outline;
};

// Row encoding shared by the writer and the readers.
namespace SpoolFormat {
void appendRow(QByteArray& out, const QVariantList& row);
// Decodes the row at data[*at]; false when the bytes end before the row does.
bool readRow(const char* data, qint64 size, qint64* at, QVariantList* row);
} // namespace SpoolFormat

} // namespace Report
