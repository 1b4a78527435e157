#include "restorecandidate.h"

#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace RestoreCandidate {

namespace {

const QString Unchanged = QStringLiteral("\n\nYour herd database was not changed.");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString integrityProblem(const QString& path)
{
    sqlite3* db = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return problem;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const QString first =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (first != QLatin1String("ok"))
                problem = first;
        } else {
            problem = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return problem;
}

Verdict check(const QString& pathText)
{
    const QString path = pathText.trimmed();
    const QFileInfo info(path);
    auto refused = [](const QString& why) { return Verdict{Kind::Refused, why + Unchanged}; };
    if (!info.exists())
        return refused(QStringLiteral("The file %1 does not exist.").arg(native(path)));
    if (info.isDir())
        return refused(QStringLiteral("%1 is a folder, not a backup file.").arg(native(path)));

    if (LegacyImport::looksLikeAccessFile(path)) {
        const LegacyImport::Check legacy = LegacyImport::checkFile(path);
        if (!legacy.ok)
            return refused(legacy.error);
        return {Kind::Legacy, {}};
    }

    const Database::Result inspected = Database::inspect(path);
    if (!inspected.ok)
        return refused(inspected.message);
    const QString problem = integrityProblem(path);
    if (!problem.isEmpty())
        return refused(QStringLiteral("The file %1 is damaged: %2.").arg(native(path), problem));
    return {Kind::Backup, {}};
}

Prepared prepare(const QString& pathText, Kind kind, const QString& databasePath,
                 const DatabaseFiles::Progress& progress)
{
    const QString path = pathText.trimmed();
    Prepared out;
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        out.error = QStringLiteral("The folder %1 cannot be created.").arg(native(folder));
        return out;
    }
    const QString temp = DatabaseFiles::temporaryNameBeside(databasePath, QStringLiteral("new"));
    if (kind == Kind::Backup) {
        const DatabaseFiles::Outcome copied = DatabaseFiles::backup(path, temp, progress);
        out.ok = copied.ok;
        out.cancelled = copied.cancelled;
        out.error = copied.error;
    } else if (kind == Kind::Legacy) {
        out.imported = LegacyImport::build(path, temp, progress);
        out.ok = out.imported.ok;
        out.cancelled = out.imported.cancelled;
        out.error = out.imported.error;
    } else {
        out.error = QStringLiteral("The file %1 cannot be restored.").arg(native(path));
    }
    if (out.ok) {
        // The new file must open as a herd database before it may replace one.
        const Database::Result inspected = Database::inspect(temp);
        if (!inspected.ok) {
            out.ok = false;
            out.error = inspected.message;
        }
    }
    if (!out.ok) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return out;
    }
    out.newFile = temp;
    return out;
}

} // namespace RestoreCandidate
