/*
 * Turns the bytes of a delimited text file into a Table of headings and rows. readFile() loads the
 * bytes and hands them to parse(), which decodes them, settles the delimiter, runs split() over
 * the whole text and then takes the first row off as headings. split() is also what
 * guessDelimiter() runs on a sample, once for each candidate. The Table keeps its cells in flat
 * buffers of offsets, so a row is built by addCell() calls and must be closed with endRow() or
 * dropped with discardRow() before its cells are read.
 */
#include "csvreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace CsvReader {

namespace {

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); 0 keeps the byte's own code.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One byte gives one character and no byte is refused, which is why decode() can fall back on this
// when the others do not fit.
QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // Plain char may be signed, and a negative value would break the range test and the index
        // below.
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x80 takes entry 0 and becomes U+20AC; byte 0x81 finds 0 there and stays U+0081.
        const char16_t high = b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : 0;
        *out++ = QChar(high ? high : char16_t(b));
    }
    return text;
}

// Enough means the row limit was reached, which cannot happen to parse() because it passes a limit
// of 0.
enum class Status { Done, OpenQuote, Cancelled, Enough };

// Filled in only when split() returns OpenQuote: the line where the unclosed cell began, for the
// message.
struct ParseState {
    qint64 openQuoteLine = 0;
};

// Splits text into rows of cells. Blank rows (every cell empty) are left out.
// Stops after maxRows rows when maxRows > 0.
Status split(QStringView text, QChar delimiter, Table& out, qsizetype maxRows,
             const std::atomic<bool>* cancel, const Progress& progress, ParseState* state)
{
    const QChar* p = text.data();
    const QChar* const end = p + text.size();
    const char16_t delim = delimiter.unicode();
    qint64 line = 1;
    QString quoted; // a quoted cell being unescaped
    while (p < end) {
        // One row.
        const qint64 rowLine = line;
        // Set by a single character, a space included. A row of bare delimiters or of empty quotes
        // leaves it false and is dropped.
        bool anyText = false;
        bool rowDone = false;
        // One pass reads one cell. A delimiter at the very end of the text still leads to another
        // pass, so "a,b," yields three cells, the last one empty.
        while (!rowDone) {
            if (p < end && p->unicode() == u'"') {
                // Quoted cell: doubled quotes are one quote; line breaks belong to the cell.
                const qint64 startLine = line;
                quoted.clear();
                ++p;
                bool closed = false;
                while (p < end) {
                    const char16_t c = p->unicode();
                    if (c == u'"') {
                        // A doubled quote is tested before a closing one, so "a""b" in quotes
                        // reads as a"b instead of ending at the second quote.
                        if (p + 1 < end && p[1].unicode() == u'"') {
                            quoted.append(QLatin1Char('"'));
                            p += 2;
                            continue;
                        }
                        ++p;
                        closed = true;
                        break;
                    }
                    // A CRLF pair is counted at its LF and a lone CR at itself, so each break
                    // inside the cell adds one line.
                    if (c == u'\n' || (c == u'\r' && !(p + 1 < end && p[1].unicode() == u'\n')))
                        ++line;
                    quoted.append(*p);
                    ++p;
                }
                // The unfinished row is taken back so that the table holds whole rows only.
                // guessDelimiter() relies on this when its sample is cut inside a quoted cell.
                if (!closed) {
                    state->openQuoteLine = startLine;
                    out.discardRow();
                    return Status::OpenQuote;
                }
                // Text after the closing quote, up to the delimiter, is kept as it stands.
                const QChar* rest = p;
                while (p < end && p->unicode() != delim && p->unicode() != u'\n' &&
                       p->unicode() != u'\r')
                    ++p;
                // A cell written as "ab"c therefore becomes abc.
                quoted.append(QStringView(rest, p));
                anyText = anyText || !quoted.isEmpty();
                out.addCell(quoted);
            } else {
                const QChar* start = p;
                while (p < end && p->unicode() != delim && p->unicode() != u'\n' &&
                       p->unicode() != u'\r')
                    ++p;
                anyText = anyText || p != start;
                out.addCell(QStringView(start, p));
            }
            if (p < end && p->unicode() == delim) {
                ++p;
                continue;
            }
            // End of the line (or of the text).
            if (p < end && p->unicode() == u'\r')
                ++p;
            // After a CR this takes the LF of the same break; otherwise CRLF would count as two
            // lines.
            if (p < end && p->unicode() == u'\n')
                ++p;
            ++line;
            rowDone = true;
        }
        // The line counter has already moved on, so a dropped blank row does not shift the line
        // numbers of later rows.
        if (anyText)
            out.endRow(rowLine);
        else
            out.discardRow();
        if (maxRows > 0 && out.rowCount() >= maxRows)
            return Status::Enough;
        // Looks at cancel and progress once every 4096 kept rows, and after each blank row while
        // none is kept. Progress counts characters of decoded text, not bytes.
        if ((out.rowCount() & 0xfff) == 0) {
            if (cancel && cancel->load())
                return Status::Cancelled;
            if (progress)
                progress(p - text.data(), text.size());
        }
    }
    return Status::Done;
}

QString shown(const QString& name)
{
    return QDir::toNativeSeparators(name);
}

} // namespace

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 with byte order mark");
    case Encoding::Utf16:
        return QStringLiteral("UTF-16");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return {};
}

QString delimiterName(QChar delimiter)
{
    if (delimiter == QLatin1Char(';'))
        return QStringLiteral("Semicolon");
    if (delimiter == QLatin1Char('\t'))
        return QStringLiteral("Tab");
    return QStringLiteral("Comma");
}

// A row ends where the next one starts, the last row at the end of the cells: starts {0, 3} with
// five cells give 3 and 2. Cells of a row not yet closed would be counted into the last one. The
// row index is not checked.
int Table::cellCount(qsizetype row) const
{
    const size_t r = size_t(row);
    const size_t next = r + 1 < m_rowStart.size() ? size_t(m_rowStart[r + 1]) : m_cellEnd.size();
    return int(next - size_t(m_rowStart[r]));
}

// The view points into the table's own buffer, so it must not outlive a change to the table. With
// ends {2, 2, 5}, cell 1 is empty and cell 2 covers characters 2 to 5.
QStringView Table::cell(qsizetype row, int column) const
{
    if (column < 0 || column >= cellCount(row))
        return {};
    const size_t i = size_t(m_rowStart[size_t(row)]) + size_t(column);
    const qsizetype begin = i == 0 ? 0 : m_cellEnd[i - 1];
    return QStringView(m_text).mid(begin, m_cellEnd[i] - begin);
}

// Stores only the end; the start is the end of the cell before it, across row borders too, so
// cells must arrive in file order.
void Table::addCell(QStringView text)
{
    m_text.append(text);
    m_cellEnd.push_back(m_text.size());
}

// m_pendingStart is the index of the first cell since the last closed row; it moves to the current
// cell count for the next one.
void Table::endRow(qint64 line)
{
    m_rowStart.push_back(m_pendingStart);
    m_line.push_back(line);
    m_pendingStart = qsizetype(m_cellEnd.size());
}

// Cuts the first row out of every buffer and shifts the remaining offsets. Headings Tag and Breed
// are 2 cells and 8 characters, so a cell end of 12 becomes 4 and a row start of 2 becomes 0. Line
// numbers are not shifted, so messages still point at the file's own lines. A second call would
// swallow a row of data.
void Table::takeHeadings()
{
    headings.clear();
    if (m_rowStart.empty())
        return;
    const int n = cellCount(0);
    // Copied to strings here because the views die with the removal below.
    for (int c = 0; c < n; ++c)
        headings << cell(0, c).trimmed().toString();
    const qsizetype chars = n == 0 ? 0 : m_cellEnd[size_t(n) - 1];
    m_text.remove(0, chars);
    m_cellEnd.erase(m_cellEnd.begin(), m_cellEnd.begin() + n);
    for (qsizetype& e : m_cellEnd)
        e -= chars;
    m_rowStart.erase(m_rowStart.begin());
    for (qsizetype& s : m_rowStart)
        s -= n;
    m_line.erase(m_line.begin());
    // Keeps the pending start level with the shortened cell list.
    m_pendingStart -= n;
}

// Drops the cells added since the last endRow() together with their text; closed rows stay
// untouched.
void Table::discardRow()
{
    const size_t keep = size_t(m_pendingStart);
    m_text.truncate(keep == 0 ? 0 : m_cellEnd[keep - 1]);
    m_cellEnd.resize(keep);
}

// Byte order marks are tested first, then strict UTF-8, then Windows-1252, which accepts anything
// and so must come last. The encoding pointer is written without a null check.
QString decode(const QByteArray& bytes, Encoding* encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *encoding = Encoding::Utf8Bom;
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *encoding = Encoding::Utf16;
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    // Stateless makes a sequence cut off at the end count as an error, so a file ending in the
    // single byte 0xE9 goes on to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return text;
    }
    *encoding = Encoding::Windows1252;
    return fromWindows1252(bytes);
}

// For the lines "Tag;Weight" and "A1;12,5" the comma finds one field in the first row and is
// skipped, while the semicolon finds two in both rows and wins.
QChar guessDelimiter(QStringView text)
{
    // The first lines are enough; a quote left open by the cut does no harm.
    const QStringView sample = text.left(64 * 1024);
    QChar best = QLatin1Char(',');
    int bestSame = 0;
    int bestFields = 1;
    for (const QChar candidate : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        Table t;
        ParseState state;
        // The status is ignored on purpose: whatever whole rows were read are enough to compare.
        split(sample, candidate, t, 50, nullptr, {}, &state);
        if (t.rowCount() == 0)
            continue;
        const int fields = t.cellCount(0);
        if (fields < 2)
            continue;
        int same = 0;
        for (qsizetype r = 0; r < t.rowCount(); ++r)
            same += t.cellCount(r) == fields ? 1 : 0;
        // More rows agreeing with the first row wins, then more fields; on a full tie the earlier
        // candidate stays.
        if (same > bestSame || (same == bestSame && fields > bestFields)) {
            best = candidate;
            bestSame = same;
            bestFields = fields;
        }
    }
    // Still a comma when no candidate splits the first row, as in a file of one column.
    return best;
}

// On failure the table may hold rows already read, so callers must go by ok.
Result parse(const QByteArray& bytes, const QString& name, QChar delimiter,
             const std::atomic<bool>* cancel, const Progress& progress)
{
    Result result;
    const QString text = decode(bytes, &result.table.encoding);
    result.table.delimiter = delimiter.isNull() ? guessDelimiter(text) : delimiter;

    Table& table = result.table;
    ParseState state;
    const Status status = split(text, table.delimiter, table, 0, cancel, progress, &state);
    if (status == Status::Cancelled) {
        result.error = QStringLiteral("Reading %1 was cancelled.").arg(shown(name));
        return result;
    }
    if (status == Status::OpenQuote) {
        result.error = QStringLiteral("The file %1 cannot be read: the quoted value that starts "
                                      "on line %2 is never closed.")
                           .arg(shown(name))
                           .arg(state.openQuoteLine);
        return result;
    }
    // Blank rows were left out, so a file of empty lines or bare delimiters ends here too.
    if (table.rowCount() == 0) {
        result.error = QStringLiteral("The file %1 is empty.").arg(shown(name));
        return result;
    }
    // The first row names the columns; it is no row of data.
    table.takeHeadings();
    if (table.rowCount() == 0) {
        result.error =
            QStringLiteral("The file %1 holds only a line of headings, no rows to bring in.")
                .arg(shown(name));
        return result;
    }
    result.ok = true;
    // split() reports only at intervals, so this brings the progress to its end.
    if (progress)
        progress(text.size(), text.size());
    return result;
}

Result readFile(const QString& path, QChar delimiter, const std::atomic<bool>* cancel,
                const Progress& progress)
{
    // Only a plain file: reading a pipe or a device could wait for ever.
    const QFileInfo info(path);
    // A missing file is let through so that open() below supplies the system's reason.
    if (info.exists() && !info.isFile()) {
        Result r;
        r.error =
            QStringLiteral("The file %1 cannot be read: it is not a plain file.").arg(shown(path));
        return r;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result r;
        r.error =
            QStringLiteral("The file %1 cannot be read: %2.").arg(shown(path), file.errorString());
        return r;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure; without this test a cut-off file would pass
    // as complete.
    if (file.error() != QFile::NoError) {
        Result r;
        r.error =
            QStringLiteral("The file %1 cannot be read: %2.").arg(shown(path), file.errorString());
        return r;
    }
    return parse(bytes, path, delimiter, cancel, progress);
}

} // namespace CsvReader
