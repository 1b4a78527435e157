/*
 * Encodes report rows into one temporary file and page states into another, and reads both back by
 * byte offset. The writer gathers rows in m_pending; flush puts them on file and then raises
 * m_durable, the limit below which a Reader may read. publish flushes before it raises the page
 * count, so a reader that sees a page can also reach its rows. The mutex guards the section, page
 * and progress fields both sides share, while file writes and reads run outside it.
 */
#include "reportspool.h"

#include <QDir>
#include <QMutexLocker>
#include <cstring>

namespace Report {

namespace SpoolFormat {

namespace {

// The byte before a field's value. Text and Other share one layout, and both come back as strings.
enum Tag : char { Null = 0, Integer = 1, Real = 2, Text = 3, Other = 4 };

template <typename T> void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Moves *at only when the whole value is there. memcpy is used because values in a row sit at
// unaligned offsets.
template <typename T> bool get(const char* data, qint64 size, qint64* at, T* value)
{
    if (*at + qint64(sizeof(T)) > size)
        return false;
    std::memcpy(value, data + *at, sizeof(T));
    *at += sizeof(T);
    return true;
}

} // namespace

// A row is a 16-bit field count, then for each field a tag byte and, unless null, a value. The row
// (7, null, "ab") takes 21 bytes: 2 for the count, 9 for the number, 1 for the null and 1 + 4 + 4
// for the text.
void appendRow(QByteArray& out, const QVariantList& row)
{
    put<quint16>(out, quint16(row.size()));
    for (const QVariant& v : row) {
        if (v.isNull()) {
            out.append(char(Null));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
            out.append(char(Integer));
            put<qint64>(out, v.toLongLong());
            break;
        case QMetaType::Double:
            out.append(char(Real));
            put<double>(out, v.toDouble());
            break;
        case QMetaType::QString: {
            const QString s = v.toString();
            out.append(char(Text));
            put<quint32>(out, quint32(s.size()));
            out.append(reinterpret_cast<const char*>(s.constData()),
                       qsizetype(s.size() * sizeof(QChar)));
            break;
        }
        default: {
            // Anything else (a blob) goes as its text.
            const QString s = v.toString();
            out.append(char(Other));
            put<quint32>(out, quint32(s.size()));
            out.append(reinterpret_cast<const char*>(s.constData()),
                       qsizetype(s.size() * sizeof(QChar)));
            break;
        }
        }
    }
}

// Works on a local position and stores it in *at once the whole row is decoded. After a false
// return the caller can retry from the same *at with more bytes, though *row may be partly filled.
bool readRow(const char* data, qint64 size, qint64* at, QVariantList* row)
{
    qint64 p = *at;
    quint16 n = 0;
    if (!get(data, size, &p, &n))
        return false;
    row->resize(n);
    for (int i = 0; i < n; ++i) {
        if (p >= size)
            return false;
        const char tag = data[p++];
        switch (tag) {
        case Null:
            (*row)[i] = QVariant();
            break;
        case Integer: {
            qint64 v = 0;
            if (!get(data, size, &p, &v))
                return false;
            (*row)[i] = QVariant(v);
            break;
        }
        case Real: {
            double v = 0;
            if (!get(data, size, &p, &v))
                return false;
            (*row)[i] = QVariant(v);
            break;
        }
        default: {
            quint32 len = 0;
            // get has moved p past the length by the time the second test runs, so that test
            // covers the characters. The length is widened before doubling to keep the product
            // from wrapping at 32 bits.
            if (!get(data, size, &p, &len) || p + qint64(len) * 2 > size)
                return false;
            (*row)[i] = QVariant(QString(reinterpret_cast<const QChar*>(data + p), len));
            p += qint64(len) * 2;
            break;
        }
        }
    }
    *at = p;
    return true;
}

} // namespace SpoolFormat

namespace {
constexpr qint64 FlushAt = 1 << 18;
constexpr qint64 ReadChunk = 1 << 16;
} // namespace

Spool::Spool()
    : m_rowFile(QDir::temp().filePath(QStringLiteral("ranchly-report-rows-XXXXXX"))),
      m_stateFile(QDir::temp().filePath(QStringLiteral("ranchly-report-pages-XXXXXX")))
{
    m_open = m_rowFile.open() && m_stateFile.open();
    if (!m_open)
        m_error = QStringLiteral("no room for the report's temporary files in %1: %2")
                      .arg(QDir::toNativeSeparators(QDir::tempPath()),
                           m_rowFile.errorString().isEmpty() ? m_stateFile.errorString()
                                                             : m_rowFile.errorString());
}

Spool::~Spool() = default;

QString Spool::error() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

bool Spool::hasSection(int section) const
{
    QMutexLocker lock(&m_mutex);
    return section < m_sections.size() && m_sections[section].first >= 0;
}

Spool::Section Spool::section(int section) const
{
    QMutexLocker lock(&m_mutex);
    return m_sections.value(section);
}

int Spool::readablePages() const
{
    QMutexLocker lock(&m_mutex);
    return m_readable;
}

bool Spool::finished() const
{
    QMutexLocker lock(&m_mutex);
    return m_finished;
}

QString Spool::failure() const
{
    return error();
}

QVector<OutlineEntry> Spool::outline(int from) const
{
    QMutexLocker lock(&m_mutex);
    return from <= 0 ? m_outline : m_outline.mid(from);
}

qint64 Spool::durable() const
{
    QMutexLocker lock(&m_mutex);
    return m_durable;
}

// The returned position counts pending bytes too, so it can lie beyond durable() until the next
// flush.
qint64 Spool::append(const QVariantList& row)
{
    const qsizetype before = m_pending.size();
    SpoolFormat::appendRow(m_pending, row);
    m_written += m_pending.size() - before;
    if (m_pending.size() >= FlushAt)
        flush();
    return m_written;
}

// m_durable rises only after the write and the file's own flush succeed, because readers open the
// file separately and cannot see bytes still in its buffer. The write comes before the lock, so
// readers are not held up by the disk.
bool Spool::flush()
{
    if (m_pending.isEmpty())
        return true;
    const bool ok = m_rowFile.write(m_pending) == m_pending.size() && m_rowFile.flush();
    m_pending.clear();
    QMutexLocker lock(&m_mutex);
    if (!ok) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the report's temporary file could not be written: %1")
                          .arg(m_rowFile.errorString());
        return false;
    }
    m_durable = m_written;
    return true;
}

void Spool::beginSection(int section, const QStringList& fields)
{
    QMutexLocker lock(&m_mutex);
    // A number past the end also makes the slots before it; these keep first at -1, which
    // hasSection reports as absent.
    if (m_sections.size() <= section)
        m_sections.resize(section + 1);
    m_sections[section].fields = fields;
    m_sections[section].first = m_written;
}

void Spool::endSection(int section)
{
    QMutexLocker lock(&m_mutex);
    if (section < m_sections.size()) {
        m_sections[section].end = m_written;
    }
}

// Pages must come in order from 0, as the index in the list is the page number. A page already
// listed is ignored.
void Spool::addPageStart(int page, const QByteArray& state)
{
    if (page < m_pageStarts.size())
        return;
    const bool ok = m_stateFile.write(state) == state.size();
    QMutexLocker lock(&m_mutex);
    if (!ok && m_error.isEmpty())
        m_error = QStringLiteral("the report's temporary file could not be written: %1")
                      .arg(m_stateFile.errorString());
    m_pageStarts.append(m_stateWritten);
    m_pageSizes.append(int(state.size()));
    m_stateWritten += state.size();
}

void Spool::addOutline(const OutlineEntry& entry)
{
    QMutexLocker lock(&m_mutex);
    m_outline.append(entry);
}

bool Spool::publish(int readable, bool finished)
{
    const bool ok = flush() && m_stateFile.flush();
    QMutexLocker lock(&m_mutex);
    // Neither value goes back: a lower page count or a later false for finished has no effect.
    m_readable = qMax(m_readable, readable);
    m_finished = m_finished || finished;
    return ok;
}

void Spool::fail(const QString& why)
{
    QMutexLocker lock(&m_mutex);
    if (m_error.isEmpty())
        m_error = why;
}

// Opens both files by name to get file positions of its own, so its seeks do not disturb the
// writer or other readers.
Spool::Reader::Reader(std::shared_ptr<Spool> spool)
    : m_spool(std::move(spool)), m_rows(m_spool->m_rowFile.fileName()),
      m_states(m_spool->m_stateFile.fileName())
{
    if (!m_rows.open(QIODevice::ReadOnly) || !m_states.open(QIODevice::ReadOnly))
        m_error = QStringLiteral("the report's temporary file could not be read: %1")
                      .arg(m_rows.errorString());
}

bool Spool::Reader::fill(qint64 position, qint64 need)
{
    const qint64 limit = m_spool->durable();
    if (position + need > limit)
        return false;
    if (position >= m_bufferAt && position + need <= m_bufferAt + m_buffer.size())
        return true;
    const qint64 length = qMin(qMax(need, ReadChunk), limit - position);
    if (!m_rows.seek(position)) {
        m_error = m_rows.errorString();
        return false;
    }
    m_buffer = m_rows.read(length);
    m_bufferAt = position;
    return m_buffer.size() >= need;
}

bool Spool::Reader::read(qint64* position, QVariantList* row)
{
    // Most rows are small: read a chunk and decode from it; a row that runs
    // past the chunk is read again with a chunk that holds it.
    qint64 need = 256;
    for (;;) {
        const qint64 limit = m_spool->durable();
        // Near the end fewer than 256 bytes may remain, so need shrinks to what is there; zero or
        // less means nothing is on file at this position yet.
        need = qMin(need, limit - *position);
        if (need <= 0 || !fill(*position, need)) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("a row of the report was read before it was written");
            return false;
        }
        qint64 at = *position - m_bufferAt;
        if (SpoolFormat::readRow(m_buffer.constData(), m_buffer.size(), &at, row)) {
            *position = m_bufferAt + at;
            return true;
        }
        // flush writes whole rows, so the durable limit falls on a row's end. If the buffer
        // reaches that far and the row still does not decode, more bytes cannot help.
        if (m_bufferAt + m_buffer.size() >= limit) {
            m_error = QStringLiteral("the report's temporary file is damaged");
            return false;
        }
        // Asks for more than twice what was tried: after a chunk of 65536 bytes starting at the
        // row, need becomes 131328. Clearing the buffer makes fill read anew.
        need = (m_bufferAt + m_buffer.size() - *position) * 2 + 256;
        m_bufferAt = -1;
        m_buffer.clear();
    }
}

QByteArray Spool::Reader::pageStart(int page)
{
    qint64 at = 0;
    int size = 0;
    {
        // The offset and size are copied under the lock and the file is read after its release. An
        // unknown page gives an empty array.
        QMutexLocker lock(&m_spool->m_mutex);
        if (page < 0 || page >= m_spool->m_pageStarts.size())
            return {};
        at = m_spool->m_pageStarts[page];
        size = m_spool->m_pageSizes[page];
    }
    if (!m_states.seek(at))
        return {};
    return m_states.read(size);
}

} // namespace Report
