#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <functional>
#include <vector>

// Reading comma-separated files as spreadsheets and scale indicators write
// them (RFC 4180): fields split by a comma, a semicolon or a tab (found from
// the file), quoted fields with doubled quotes and line breaks inside, lines
// ending in CRLF or LF. Text is UTF-8 with or without a byte order mark,
// UTF-16 with one, or else Windows-1252. A file is data only: nothing in it is
// evaluated, and no name in it is opened.
namespace CsvReader {

enum class Encoding { Utf8, Utf8Bom, Utf16, Windows1252 };
QString encodingName(Encoding encoding);
QString delimiterName(QChar delimiter); // "Comma", "Semicolon", "Tab"

// The cells of a file, the first line as headings. Cells are kept in one
// buffer, so a file of a million cells costs little more than its text.
class Table {
public:
    QStringList headings;
    QChar delimiter = QLatin1Char(',');
    Encoding encoding = Encoding::Utf8;

    qsizetype rowCount() const { return qsizetype(m_rowStart.size()); }
    // Cells in the row (a short row has fewer than there are headings).
    int cellCount(qsizetype row) const;
    // An empty view past the row's last cell.
    QStringView cell(qsizetype row, int column) const;
    // The line of the file where the row starts, the headings being line 1.
    qint64 line(qsizetype row) const { return m_line[size_t(row)]; }

    // Building (the reader): cells of a row, then endRow().
    void addCell(QStringView text);
    void endRow(qint64 line);
    void discardRow();
    // Makes the first row the headings (trimmed).
    void takeHeadings();

private:
    QString m_text;
    std::vector<qsizetype> m_cellEnd;  // end of each cell in m_text
    std::vector<qsizetype> m_rowStart; // first cell of each row in m_cellEnd
    std::vector<qint64> m_line;
    qsizetype m_pendingStart = 0;
};

struct Result {
    bool ok = false;
    QString error; // why the file cannot be read; names the file where one was given
    Table table;
};

using Progress = std::function<void(qint64 done, qint64 total)>;

// Reads a whole file. Empty files, files of headings only and a quote left
// open are refused with the reason. The delimiter is found from the file
// unless one is given.
Result readFile(const QString& path, QChar delimiter = QChar(),
                const std::atomic<bool>* cancel = nullptr, const Progress& progress = {});
// The same for bytes in memory; `name` is what messages call the file.
Result parse(const QByteArray& bytes, const QString& name, QChar delimiter = QChar(),
             const std::atomic<bool>* cancel = nullptr, const Progress& progress = {});

// The text of the bytes and the encoding it was read in.
QString decode(const QByteArray& bytes, Encoding* encoding);
// Comma, semicolon or tab: the one that splits the first lines into the same
// number of fields, more than one.
QChar guessDelimiter(QStringView text);

} // namespace CsvReader
