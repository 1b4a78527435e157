/*
 * Finds report files on file systems that tell upper from lower case, by walking the asked path
 * one part at a time and taking the stored spelling of each part. The program folder is tried
 * before the installed share folder. A path comes back even when nothing was found, so the caller
 * has to test that it exists.
 */
#include "reportfiles.h"

#include <QDir>
#include <QFileInfo>

namespace ReportFiles {

QString resolve(const QString& baseFolder, const QString& relativePath)
{
    QString rel = relativePath;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QDir::cleanPath(baseFolder);
    bool found = true;
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) {
            // A report path never leaves the program's folders.
            found = false;
            break;
        }
        // The exact spelling is tried first, so it wins over an entry that differs in case, and
        // the folder is listed only when it fails.
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        QString match;
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        if (match.isEmpty()) {
            found = false;
            break;
        }
        current += QLatin1Char('/') + match;
    }
    if (found)
        return current;
    // Dropping the dot parts keeps even a failed path under the base folder: "../x.rpt" gives
    // base/x.rpt.
    QStringList asked;
    for (const QString& part : parts)
        if (part != QLatin1String("..") && part != QLatin1String("."))
            asked << part;
    return QDir::cleanPath(baseFolder) + QLatin1Char('/') + asked.join(QLatin1Char('/'));
}

QString find(const QString& programFolder, const QString& relativePath)
{
    const QString beside = resolve(programFolder, relativePath);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        resolve(QDir(programFolder).filePath(QStringLiteral("../share/ranchly")), relativePath);
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

} // namespace ReportFiles
