#include "reportcsv.h"

#include "csvwriter.h"

#include <QDir>
#include <QFileInfo>

namespace ReportCsv {

bool writeSection(Report::Data& data, int section, QIODevice* out,
                  const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
                  qint64* rows)
{
    if (cancelled)
        *cancelled = false;
    const Report::Section& s = data.definition().sections.at(section);
    auto cursor = data.open(section, 0, error);
    if (!cursor)
        return false;
    QVector<int> map;
    if (!data.mapColumns(section, cursor->fields(), &map, error))
        return false;
    QStringList headings;
    for (const Report::Column& c : s.columns)
        headings << (c.heading.isEmpty() ? c.field : c.heading);
    if (!Csv::writeAll(out, Csv::row(headings, false), error))
        return false;
    QVariantList row;
    QByteArray line;
    qint64 n = 0;
    while (cursor->next(&row)) {
        line.clear();
        for (int c = 0; c < s.columns.size(); ++c) {
            const Report::Column& col = s.columns[c];
            if (c)
                line.append(',');
            // Numbers go out as they are; only text could pass for a formula.
            Csv::appendField(line, Report::plainValue(col, row[map[c]]).toUtf8(),
                             !Report::isNumeric(col.format));
        }
        line.append("\r\n");
        if (!Csv::writeAll(out, line, error))
            return false;
        ++n;
        if (progress && n % 2000 == 0 && !progress(n)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    if (!cursor->error.isEmpty()) {
        *error = cursor->error;
        return false;
    }
    if (rows)
        *rows = n;
    return true;
}

QStringList fileNames(const QString& chosen, const Report::Definition& definition)
{
    QStringList names{chosen};
    const QFileInfo info(chosen);
    for (int i = 1; i < definition.sections.size(); ++i) {
        QString title = definition.sections[i].title;
        if (title.isEmpty())
            title = QStringLiteral("Section %1").arg(i + 1);
        for (QChar& c : title)
            if (QStringLiteral("/\\:*?\"<>|{}").contains(c))
                c = QLatin1Char('-');
        names << info.dir().filePath(
            QStringLiteral("%1 - %2.csv").arg(info.completeBaseName(), title.trimmed()));
    }
    return names;
}

} // namespace ReportCsv

#include <QSaveFile>

namespace ReportCsv {
bool writeAll(Report::Data& data, const QString& chosen,
              const std::function<bool(qint64)>& progress, QString* error, bool* cancelled,
              QStringList* written)
{
    const QStringList names = fileNames(chosen, data.definition());
    qint64 before = 0;
    for (int i = 0; i < names.size(); ++i) {
        QSaveFile file(names[i]);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("%1: %2").arg(names[i], file.errorString());
            return false;
        }
        qint64 rows = 0;
        const bool ok = writeSection(
            data, i, &file, [&](qint64 n) { return !progress || progress(before + n); }, error,
            cancelled, &rows);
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
} // namespace ReportCsv
