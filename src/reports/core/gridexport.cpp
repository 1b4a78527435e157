/*
 * Turns chosen rows and columns of the animal grid into an HTML page or a CSV file. writeHtml and
 * writeCsv each hand a lambda to writeFile, which owns the file and a byte buffer; the lambda
 * appends text and calls flush after each row, then writeFile writes the remainder and commits.
 * The target is replaced only by that commit, so a failure before it leaves an existing file as it
 * was. ensureFolder stands apart: neither writer calls it.
 */
#include "gridexport.h"

#include "csvwriter.h"

#include <QDir>
#include <QSaveFile>

namespace GridExport {

namespace {

// Buffered bytes, 1 MiB, at which a flush between rows writes to the file.
constexpr qsizetype FlushAt = 1 << 20;

// Works byte by byte, since the bytes of a multi-byte UTF-8 character are all above 127 and match
// no case. A single pass keeps the ampersand of an inserted entity from being escaped again.
void appendEscaped(QByteArray& out, QByteArrayView utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\'':
            out.append("&#39;");
            break;
        default:
            out.append(c);
        }
    }
}

// Opens, lets `fill` write through `flush`, and commits only when all went well.
template <typename Fill> bool writeFile(const QString& path, QString* error, Fill fill)
{
    QSaveFile file(path);
    QString why;
    // why is still empty when open fails, so the file's own error is used; it is read before
    // cancelWriting.
    auto fail = [&] {
        if (error)
            *error =
                QStringLiteral("%1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(path), why.isEmpty() ? file.errorString() : why);
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    QByteArray buffer;
    // The extra 4096 bytes leave room for the row that crosses the limit, as the size is checked
    // only after a row.
    buffer.reserve(FlushAt + 4096);
    bool ok = true;
    auto flush = [&](bool always) {
        // Once a write fails, ok stays false and later calls write nothing, so the first reason is
        // kept.
        if (ok && (always || buffer.size() >= FlushAt)) {
            ok = Csv::writeAll(&file, buffer, &why);
            buffer.clear();
        }
    };
    fill(buffer, flush);
    flush(true);
    if (!ok || !Csv::commit(&file, &why))
        return fail();
    return true;
}

} // namespace

bool writeHtml(const QString& path, const AnimalGrid::Rows& rows,
               const std::vector<quint32>& rowNumbers, const QList<int>& columns, QString* error)
{
    return writeFile(path, error, [&](QByteArray& out, auto& flush) {
        out.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                   "<title>Animal Details</title>\n<style>table{border-collapse:collapse}"
                   "th,td{border:1px solid #999;padding:2px 6px;text-align:left}"
                   "th{background:#eee}</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>");
        for (int c : columns) {
            out.append("<th>");
            appendEscaped(out, AnimalGrid::column(c).heading.toUtf8());
            out.append("</th>");
        }
        out.append("</tr>\n</thead>\n<tbody>\n");
        QByteArray scratch;
        for (const quint32 r : rowNumbers) {
            out.append("<tr>");
            for (int c : columns) {
                out.append("<td>");
                appendEscaped(out, rows.cellUtf8(r, c, scratch));
                out.append("</td>");
            }
            out.append("</tr>\n");
            flush(false);
        }
        out.append("</tbody>\n</table>\n</body>\n</html>\n");
    });
}

bool writeCsv(const QString& path, const AnimalGrid::Rows& rows,
              const std::vector<quint32>& rowNumbers, const QList<int>& columns, QString* error)
{
    return writeFile(path, error, [&](QByteArray& out, auto& flush) {
        QStringList heads;
        for (int c : columns)
            heads << AnimalGrid::column(c).heading;
        out.append(Csv::row(heads));
        QByteArray scratch;
        for (const quint32 r : rowNumbers) {
            bool first = true;
            for (int c : columns) {
                if (!first)
                    out.append(',');
                first = false;
                // The guard depends on the column's kind, not on the value, so cells of other
                // kinds go out without an apostrophe.
                Csv::appendField(out, rows.cellUtf8(r, c, scratch),
                                 AnimalGrid::column(c).kind == AnimalGrid::Kind::Text);
            }
            out.append("\r\n");
            flush(false);
        }
    });
}

bool ensureFolder(const QString& folder, QString* error)
{
    // mkpath also makes missing parents and succeeds when the folder is already there.
    if (QDir().mkpath(folder))
        return true;
    if (error)
        *error = QStringLiteral("The folder %1 could not be made.")
                     .arg(QDir::toNativeSeparators(folder));
    return false;
}

} // namespace GridExport
