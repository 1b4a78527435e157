/*
 * Turns a report's rows into comma-separated files, one for each section. writeAll takes the names
 * from fileNames, opens a cursor for each section and hands it to writeSection, which maps the
 * columns, writes the headings and then sends out row after row, so a long report is not gathered
 * in memory here. The row count of finished sections is carried forward, so progress runs on
 * across the files. A failure or a stop ends the whole run, but files committed before it stay.
 */
#include "reportcsv.h"

#include "csvwriter.h"

#include <QDir>
#include <QFileInfo>

namespace ReportCsv {

bool writeSection(const Report::Definition& definition, int section, Report::Cursor& cursor,
                  QIODevice* out, const std::function<bool(qint64)>& progress, QString* error,
                  bool* cancelled, qint64* rows)
{
    if (cancelled)
        *cancelled = false;
    const Report::Section& s = definition.sections.at(section);
    const QStringList fields = cursor.fields();
    QVector<int> map;
    // Mapped before the first byte is written, so data that lacks a column or a group field fails
    // with nothing in the output.
    if (!Report::mapColumns(s, section, fields, &map, error))
        return false;
    QStringList headings;
    QVector<int> groupAt;
    // groupFields gives the names as fields spells them, so the exact indexOf below finds them and
    // does not return -1.
    for (const QString& g : groupFields(s, fields)) {
        headings << g;
        groupAt << int(fields.indexOf(g));
    }
    for (const Report::Column& c : s.columns)
        headings << (c.heading.isEmpty() ? c.field : c.heading);
    if (!Csv::writeAll(out, Csv::row(headings, false), error))
        return false;
    QVariantList row;
    QByteArray line;
    qint64 n = 0;
    const Report::Column plain;
    while (cursor.next(&row)) {
        line.clear();
        for (int at : groupAt) {
            const QVariant& v = row[at];
            const bool number = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                                v.typeId() == QMetaType::Double;
            if (!line.isEmpty())
                line.append(',');
            Csv::appendField(line, Report::plainValue(plain, v).toUtf8(), !number);
        }
        for (int c = 0; c < s.columns.size(); ++c) {
            const Report::Column& col = s.columns[c];
            if (c || !groupAt.isEmpty())
                line.append(',');
            // Numbers go out as they are; only text could pass for a formula.
            Csv::appendField(line, Report::plainValue(col, row[map[c]]).toUtf8(),
                             !Report::isNumeric(col.format));
        }
        line.append("\r\n");
        if (!Csv::writeAll(out, line, error))
            return false;
        ++n;
        // Asked at each 2000th row, so a section of 1999 rows finishes without asking. A stop
        // leaves *error untouched; only *cancelled tells it from a failure.
        if (progress && n % 2000 == 0 && !progress(n)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    // next() returns false at the end and on a failure alike; without this check a file cut short
    // would count as complete.
    if (!cursor.error.isEmpty()) {
        *error = cursor.error;
        return false;
    }
    if (rows)
        *rows = n;
    return true;
}

bool writeSection(Report::Data& data, int section, QIODevice* out,
                  const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
                  qint64* rows)
{
    auto cursor = data.open(section, error);
    if (!cursor)
        return false;
    return writeSection(data.definition(), section, *cursor, out, progress, error, cancelled, rows);
}

// Names match in any case, but the result keeps the data's spelling and holds no name twice. With
// the group field TypeCode, the header "{Type} {Tag}" and a column that shows Tag, it is TypeCode,
// Type.
QStringList groupFields(const Report::Section& section, const QStringList& fields)
{
    QStringList out;
    auto add = [&](const QString& name) {
        for (const QString& f : fields)
            if (f.compare(name, Qt::CaseInsensitive) == 0) {
                if (!out.contains(f) && section.columnOf(f) < 0)
                    out << f;
                return;
            }
    };
    for (const Report::Group& g : section.groups) {
        add(g.field);
        // The fields the group's heading names, in their order ({Tag}, {Type} ...).
        for (qsizetype open = g.header.indexOf(QLatin1Char('{')); open >= 0;
             open = g.header.indexOf(QLatin1Char('{'), open + 1)) {
            const qsizetype close = g.header.indexOf(QLatin1Char('}'), open);
            if (close < 0)
                break;
            // A placeholder with a choice of words, such as {count:event|events}, is cut at the
            // colon and leaves count.
            add(g.header.mid(open + 1, close - open - 1).section(QLatin1Char(':'), 0, 0));
        }
    }
    return out;
}

QStringList fileNames(const QString& chosen, const Report::Definition& definition)
{
    QStringList names{chosen};
    const QFileInfo info(chosen);
    for (int i = 1; i < definition.sections.size(); ++i) {
        QString title = definition.sections[i].title;
        if (title.isEmpty())
            title = QStringLiteral("Section %1").arg(i + 1);
        // Characters that many file systems refuse become dashes, and so do the braces of
        // placeholders: "Sold/Died" beside herd.csv gives "herd - Sold-Died.csv".
        for (QChar& c : title)
            if (QStringLiteral("/\\:*?\"<>|{}").contains(c))
                c = QLatin1Char('-');
        // Both texts go in through one arg() call, so a "%2" inside the chosen name is not
        // replaced by the title.
        names << info.dir().filePath(
            QStringLiteral("%1 - %2.csv").arg(info.completeBaseName(), title.trimmed()));
    }
    return names;
}

} // namespace ReportCsv

#include <QSaveFile>

namespace ReportCsv {
bool writeAll(const Report::Definition& definition, const Opener& open, const QString& chosen,
              const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
              QStringList* written)
{
    if (cancelled)
        *cancelled = false;
    const QStringList names = fileNames(chosen, definition);
    qint64 before = 0;
    for (int i = 0; i < names.size(); ++i) {
        QSaveFile file(names[i]);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("%1: %2").arg(names[i], file.errorString());
            return false;
        }
        // When this fails, the QSaveFile goes away uncommitted and an existing file of that name
        // stays as it was.
        auto cursor = open(i, error);
        if (!cursor)
            return false;
        qint64 rows = 0;
        // The section counts its own rows from 0. Adding the earlier ones gives a running total:
        // after 5000 rows in the first file, the second one first reports 7000.
        const bool ok = writeSection(
            definition, i, *cursor, &file,
            [&](qint64 n) { return !progress || progress(before + n); }, error, cancelled, &rows);
        if (!ok) {
            file.cancelWriting();
            return false;
        }
        QString why;
        if (!Csv::commit(&file, &why)) {
            *error = QStringLiteral("%1: %2").arg(names[i], why);
            return false;
        }
        before += rows;
        if (written)
            *written << names[i];
    }
    return true;
}

bool writeAll(Report::Data& data, const QString& chosen,
              const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
              QStringList* written)
{
    return writeAll(
        data.definition(), [&data](int section, QString* why) { return data.open(section, why); },
        chosen, progress, error, cancelled, written);
}
} // namespace ReportCsv
