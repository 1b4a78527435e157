#include "databasefiles.h"

#include "db/database.h"
#include "db/sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace DatabaseFiles {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

std::filesystem::path fsPath(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), utf8.size()));
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// Pages per step of the online backup: large enough to run at the engine's
// speed, small enough for the progress bar to move on a big herd.
constexpr int PagesPerStep = 1024;

} // namespace

QString sizeText(qint64 bytes)
{
    // bytes / 1044 * 0.001 megabytes, in hundredths, rounded half up.
    const qint64 hundredths = (qMax<qint64>(bytes, 0) + 5220) / 10440;
    const qint64 whole = hundredths / 100;
    const int fraction = int(hundredths % 100);
    QString text = QString::number(whole);
    if (fraction % 10 != 0)
        text += QStringLiteral(".%1").arg(fraction, 2, 10, QLatin1Char('0'));
    else if (fraction != 0)
        text += QStringLiteral(".%1").arg(fraction / 10);
    return text + QStringLiteral(" mb");
}

QString temporaryNameBeside(const QString& path, const QString& tag)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1.%2-%3").arg(path, tag).arg(n);
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + QStringLiteral("-journal")))
            return name;
    }
}

bool syncFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return file.flush();
#endif
}

bool syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(folder);
    return true; // the rename is durable once it returns
#endif
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

Outcome backup(const QString& sourcePath, const QString& targetText, const Progress& progress)
{
    Outcome out;
    const QString target = targetText.trimmed();
    if (target.isEmpty()) {
        out.error = QStringLiteral("No file was chosen for the backup.");
        return out;
    }
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        out.error = QStringLiteral("The folder %1 does not exist.").arg(native(folder));
        return out;
    }
    if (targetInfo.isDir()) {
        out.error = QStringLiteral("%1 is a folder.").arg(native(target));
        return out;
    }
    if (targetInfo.exists() &&
        targetInfo.canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath()) {
        out.error = QStringLiteral("The backup cannot be written over the herd database itself.");
        return out;
    }

    const QString temp = temporaryNameBeside(targetInfo.absoluteFilePath(), QStringLiteral("part"));
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    auto fail = [&](const QString& why) {
        out.ok = false;
        out.error = why;
        if (to)
            sqlite3_close(to);
        if (from)
            sqlite3_close(from);
        removeWithJournal(temp);
        return out;
    };

    if (sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &from, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return fail(QStringLiteral("The herd database %1 cannot be read: %2.")
                        .arg(native(sourcePath), QString::fromUtf8(sqlite3_errmsg(from))));
    sqlite3_busy_timeout(from, 5000);
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &to,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("The file %1 cannot be written: %2.")
                        .arg(native(target), QString::fromUtf8(sqlite3_errmsg(to))));
    // The copy is synced once, as a whole, before it takes the chosen name.
    sqlite3_exec(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);

    sqlite3_backup* job = sqlite3_backup_init(to, "main", from, "main");
    if (!job)
        return fail(QStringLiteral("The file %1 cannot be written: %2.")
                        .arg(native(target), QString::fromUtf8(sqlite3_errmsg(to))));
    int rc = SQLITE_OK;
    bool cancelled = false;
    do {
        rc = sqlite3_backup_step(job, PagesPerStep);
        const int total = sqlite3_backup_pagecount(job);
        if (progress && !progress(total - sqlite3_backup_remaining(job), total)) {
            cancelled = true;
            break;
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(job);
    if (cancelled) {
        fail(QStringLiteral("The backup was cancelled."));
        out.cancelled = true;
        return out;
    }
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errstr(rc));
        return fail(
            QStringLiteral("The copy could not be written to %1: %2.").arg(native(target), why));
    }
    // The herd's log shows in the copy's header; the copy is one plain file.
    sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const int closed = sqlite3_close(to);
    to = nullptr;
    sqlite3_close(from);
    from = nullptr;
    if (closed != SQLITE_OK || !syncFile(temp))
        return fail(QStringLiteral("The copy could not be written to %1.").arg(native(target)));
    QString why;
    if (!replaceFile(temp, targetInfo.absoluteFilePath(), &why))
        return fail(QStringLiteral("The copy could not be given the name %1: %2.")
                        .arg(native(target), why));
    syncFolder(folder);
    out.ok = true;
    return out;
}

Outcome checkReplaceable(const QString& databasePath)
{
    Outcome out;
    const QFileInfo journal(databasePath + QStringLiteral("-journal"));
    if (journal.exists() && journal.size() > 0) {
        out.error = QStringLiteral("Another program is in the middle of a change to the herd "
                                   "database %1 (its journal %2 is present). Let that program "
                                   "finish or close it, then restore again.")
                        .arg(native(databasePath), native(journal.filePath()));
        return out;
    }
    // This program's own log is emptied when it lets go of the herd; one left
    // with changes belongs to another program that has the herd open.
    if (!(Database::isOpen() && Database::currentPath() == databasePath) &&
        SideFiles::hasLiveLog(databasePath)) {
        out.error = QStringLiteral("Another program has the herd database %1 open (its log %2 "
                                   "holds changes). Close that program, then restore again.")
                        .arg(native(databasePath), native(databasePath + QStringLiteral("-wal")));
        return out;
    }
    out.ok = true;
    return out;
}

Outcome putInPlace(const QString& newFile, const QString& databasePath, const QDateTime& now)
{
    Outcome out = checkReplaceable(databasePath);
    if (!out.ok) {
        removeWithJournal(newFile);
        return out;
    }
    out.ok = false;
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (QFileInfo::exists(databasePath)) {
        const QString base = databasePath + QStringLiteral(".before-restore-") +
                             now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QString kept = base;
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = QStringLiteral("%1-%2").arg(base).arg(n);
        QFile current(databasePath);
        QString why;
        if (!current.copy(kept))
            why = current.errorString();
        else
            syncFile(kept, &why);
        if (!why.isEmpty()) {
            QFile::remove(kept);
            removeWithJournal(newFile);
            out.error = QStringLiteral("The current database could not be kept as %1 (%2), so "
                                       "nothing was replaced.")
                            .arg(native(kept), why);
            return out;
        }
        out.keptCopy = kept;
    }
    QString why;
    if (!syncFile(newFile) || !replaceFile(newFile, databasePath, &why)) {
        removeWithJournal(newFile);
        if (!out.keptCopy.isEmpty())
            QFile::remove(out.keptCopy);
        out.keptCopy.clear();
        out.error = QStringLiteral("The database %1 could not be replaced%2; it is as it was.")
                        .arg(native(databasePath),
                             why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return out;
    }
    // An empty log and index beside the name belong to the file replaced.
    SideFiles::removeEmptyLog(databasePath);
    syncFolder(folder);
    out.ok = true;
    return out;
}

} // namespace DatabaseFiles
