/*
 * Copies a herd database out to a backup, puts a new file in its place, and brings an earlier copy
 * back. Each of these works on a complete file under another name in the same folder, syncs it and
 * then renames it, so the final name does not point at a half-written file. backup() copies
 * through SQLite's online backup while the herd may be in use; putInPlace() and putBack() hold a
 * Claim on the herd until they return. putInPlace() leaves the replaced herd under a dated name,
 * which latestKeptCopy() finds and putBack() can restore.
 */
#include "databasefiles.h"

#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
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

// Going through char8_t tells the path that the bytes are UTF-8; as plain char, Windows would read
// them in the local code page.
std::filesystem::path fsPath(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), utf8.size()));
}

// A file that is not there is no error, so this can run at any stage of a failure.
void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// An empty host name, or this machine's own, is shown as "this computer".
QString openInRanchly(const QString& path, QLockFile& lock)
{
    qint64 pid = 0;
    QString host, app;
    lock.getLockInfo(&pid, &host, &app);
    return QStringLiteral("The herd %1 is open in Ranchly (process %2 on %3). Close it there, "
                          "then try again.")
        .arg(native(path))
        .arg(pid)
        .arg(host.isEmpty() || host == QSysInfo::machineHostName() ? QStringLiteral("this computer")
                                                                   : host);
}

// The herd held for its replacement: its lock file (no Ranchly has it open)
// and a lock on the file itself (no other program uses it), both until the
// claim goes.
class Claim {
public:
    enum class Hold {
        LockFileOnly, // a file that cannot be opened, whose journal is not to be played
        NoWriter,     // nobody else writes to it
        NoOneElse,    // nobody else reads or writes it
    };
    // Takes the lock file first, then a lock on the database through SQLite; each failure leaves
    // ok() false and a message in error(). Pass lockFile as false when this program already holds
    // the lock file, or it would be refused by its own lock.
    Claim(const QString& path, bool lockFile, Hold hold) : m_lock(path + QStringLiteral(".lock"))
    {
        // With a stale time of 0 the lock file does not lapse by age, however long the change
        // takes.
        m_lock.setStaleLockTime(0);
        if (lockFile && !Database::tryLockHerd(m_lock)) {
            // LockFailedError means somebody holds the lock; other errors mean that the lock file
            // could not be made.
            m_error = m_lock.error() == QLockFile::LockFailedError
                          ? openInRanchly(path, m_lock)
                          : QStringLiteral("The herd %1 cannot be locked for the change: its "
                                           "folder cannot be written to.")
                                .arg(native(path));
            return;
        }
        // Returns before SQLite is involved: without a file there is nothing to lock, and for
        // LockFileOnly a transaction would roll the leftover journal into the file.
        if (!QFileInfo::exists(path) || hold == Hold::LockFileOnly) {
            m_ok = true;
            return;
        }
        const bool exclusive = hold == Hold::NoOneElse;
        // A failed open falls through to success, since a file SQLite cannot open may still be
        // replaced.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, Database::busyTimeout());
            // IMMEDIATE shuts out other writers and lets readers go on; EXCLUSIVE shuts out
            // readers too when the herd uses a rollback journal. The mask below strips extended
            // codes to the primary one: 517, a form of busy, & 0xff is 5, SQLITE_BUSY.
            const int rc = sqlite3_exec(m_db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE",
                                        nullptr, nullptr, nullptr);
            // Only another program's lock stops it: a damaged herd is replaced all the same.
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
                m_error = QStringLiteral("The herd %1 is in use by another program (%2). Close "
                                         "that program, then try again.")
                              .arg(native(path), QString::fromUtf8(sqlite3_errmsg(m_db)));
                return;
            }
        }
        m_ok = true;
    }
    // The transaction wrote nothing, so the rollback merely frees the lock. The database is let go
    // before the lock file, so the next holder of the lock file does not run into this
    // transaction.
    ~Claim()
    {
        if (m_db) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
        }
        if (m_lock.isLocked())
            m_lock.unlock();
    }
    // A copy would close the same database handle twice.
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QLockFile m_lock;
    // Stays null when no database was opened; otherwise it carries the open transaction that is
    // the lock.
    sqlite3* m_db = nullptr;
    bool m_ok = false;
    QString m_error;
};

// Pages per step of the online backup: large enough to run at the engine's
// speed, small enough for the progress bar to move on a big herd.
constexpr int PagesPerStep = 1024;

} // namespace

// For 1566000 bytes, (1566000 + 5220) / 10440 is 150 hundredths, shown as "1.5 mb"; 52200 bytes
// give 5 hundredths, "0.05 mb". A negative size counts as 0.
QString sizeText(qint64 bytes)
{
    // bytes / 1044 * 0.001 megabytes, in hundredths, rounded half up.
    const qint64 hundredths = (qMax<qint64>(bytes, 0) + 5220) / 10440;
    const qint64 whole = hundredths / 100;
    const int fraction = int(hundredths % 100);
    QString text = QString::number(whole);
    // The two-digit padding keeps 5 hundredths from reading as .5; a fraction ending in 0 is cut
    // to one digit by the other branch.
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

// Deletes what temporaryNameBeside() names for the same path and tag, with their journals and lock
// files: herd.db.part-2-journal goes, herd.db.part-x stays. The name and tag are escaped so that a
// dot matches only a dot.
void removeLeftovers(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.%2-[0-9]+(-journal|\\.lock)?$")
            .arg(QRegularExpression::escape(info.fileName()), QRegularExpression::escape(tag)));
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

// Opened for writing although nothing is written, because the commit call on Windows needs a
// writable handle.
bool syncFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// On Unix a rename survives a power loss only once its folder is synced as well. Callers here
// ignore the result, as the rename has already taken effect.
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

// An existing target is replaced in the same step, without a moment when the name is missing. The
// error text is set only on failure, and the pointer may be null. Both paths must be on one file
// system.
bool replaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// An older backup under the chosen name stays whole until the final rename, so a failed or
// cancelled run does not cost the user that one.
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
    // Canonical paths see through links and differing spellings. The target must exist first,
    // because a missing file has an empty canonical path.
    if (targetInfo.exists() &&
        targetInfo.canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath()) {
        out.error = QStringLiteral("The backup cannot be written over the herd database itself.");
        return out;
    }

    // What a backup stopped midway left beside this name goes first.
    removeLeftovers(targetInfo.absoluteFilePath(), QStringLiteral("part"));
    const QString temp = temporaryNameBeside(targetInfo.absoluteFilePath(), QStringLiteral("part"));
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    // The one way out after a failure from here on: closes whichever handles are still set and
    // deletes the temporary file. Handles closed elsewhere must be set to null first, or they
    // would be closed again. Messages built from a handle are made before the call, while it is
    // still open.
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
    // Waits up to five seconds when another connection has the herd locked.
    sqlite3_busy_timeout(from, 5000);
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &to,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("The file %1 cannot be written: %2.")
                        .arg(native(target), QString::fromUtf8(sqlite3_errmsg(to))));
    // The copy is synced once, as a whole, before it takes the chosen name.
    sqlite3_exec(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);

    // SQLite records a failure to start the copy on the target connection, hence the message is
    // taken from there.
    sqlite3_backup* job = sqlite3_backup_init(to, "main", from, "main");
    if (!job)
        return fail(QStringLiteral("The file %1 cannot be written: %2.")
                        .arg(native(target), QString::fromUtf8(sqlite3_errmsg(to))));
    int rc = SQLITE_OK;
    bool cancelled = false;
    // A herd of 3000 pages takes three steps, reported as 1024, 2048 and 3000. Progress is asked
    // after a busy step too, so the user can end a wait for a lock. The herd is free between
    // steps, and if another connection changes it SQLite starts the copy over, so the count can
    // fall back.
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
    // Must come before the handles are closed; SQLite refuses to close a connection with an
    // unfinished backup.
    sqlite3_backup_finish(job);
    if (cancelled) {
        // Called for its cleanup; the flag is set afterwards so that callers can tell a cancel
        // from an error.
        fail(QStringLiteral("The backup was cancelled."));
        out.cancelled = true;
        return out;
    }
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errstr(rc));
        return fail(
            QStringLiteral("The copy could not be written to %1: %2.").arg(native(target), why));
    }
    // The result counts here, unlike for the source, because this is the file that was written.
    const int closed = sqlite3_close(to);
    to = nullptr;
    sqlite3_close(from);
    from = nullptr;
    // Synced before the rename; otherwise a power loss could leave the chosen name on a file whose
    // contents never reached the disk.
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

// A journal with content holds what SQLite needs to undo an unfinished change. Were the herd
// replaced beside it, that journal could be played into the new file. An empty journal holds
// nothing to undo and does not count.
Outcome checkReplaceable(const QString& databasePath)
{
    Outcome out;
    const QFileInfo journal(databasePath + QStringLiteral("-journal"));
    if (journal.exists() && journal.size() > 0) {
        out.error = QStringLiteral("The herd database %1 is in the middle of a change (its journal "
                                   "%2 is present). Start Ranchly again so that it can finish or "
                                   "undo that change, then restore.")
                        .arg(native(databasePath), native(journal.filePath()));
        return out;
    }
    out.ok = true;
    return out;
}

// An answer for this moment only, since the claim is released on return. With openHere the lock
// file is left out, as this program holds it already.
Outcome checkNotInUse(const QString& databasePath, bool openHere)
{
    Outcome out = checkReplaceable(databasePath);
    if (!out.ok)
        return out;
    // This program's own connection holds no lock while it waits for the
    // user; one of its readers may, so only a writer elsewhere counts here.
    // putInPlace() asks the whole question once the herd is closed.
    const Claim claim(databasePath, !openHere, Claim::Hold::NoWriter);
    out.ok = claim.ok();
    out.error = claim.error();
    return out;
}

// Takes over newFile: it either becomes the herd or is deleted, on failure too. The journal is
// checked before the claim, whose transaction could otherwise make SQLite act on it.
Outcome putInPlace(const QString& newFile, const QString& databasePath, const QDateTime& now)
{
    Outcome out = checkReplaceable(databasePath);
    if (!out.ok) {
        removeWithJournal(newFile);
        return out;
    }
    // Held until the new file has its name: nobody else opens, reads or
    // writes the herd in between.
    const Claim claim(databasePath, true, Claim::Hold::NoOneElse);
    if (!claim.ok()) {
        removeWithJournal(newFile);
        out.ok = false;
        out.error = claim.error() + QStringLiteral(" Nothing was replaced.");
        return out;
    }
    // The check above left this true; it must not stay so through the failures below.
    out.ok = false;
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (QFileInfo::exists(databasePath)) {
        // The year comes first so that names sort by time, which latestKeptCopy() depends on. A
        // second copy within the same second gets -2.
        const QString base = databasePath + QStringLiteral(".before-restore-") +
                             now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QString kept = base;
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = QStringLiteral("%1-%2").arg(base).arg(n);
        QFile current(databasePath);
        // The old herd must be safely on disk under its new name before its own name is given
        // away.
        if (!current.copy(kept) || !syncFile(kept)) {
            QFile::remove(kept);
            removeWithJournal(newFile);
            out.error = QStringLiteral("The current database could not be kept as %1 (%2), so "
                                       "nothing was replaced.")
                            .arg(native(kept), current.errorString());
            return out;
        }
        out.keptCopy = kept;
    }
    QString why;
    // A failed sync leaves the reason empty, and the message then goes without the brackets.
    if (!syncFile(newFile) || !replaceFile(newFile, databasePath, &why)) {
        removeWithJournal(newFile);
        // The herd is still in place, so the extra copy is dropped and its name is not reported.
        if (!out.keptCopy.isEmpty())
            QFile::remove(out.keptCopy);
        out.keptCopy.clear();
        out.error = QStringLiteral("The database %1 could not be replaced%2; it is as it was.")
                        .arg(native(databasePath),
                             why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return out;
    }
    syncFolder(folder);
    out.ok = true;
    return out;
}

// Returns an empty string when no copy has been kept.
QString latestKeptCopy(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    QStringList kept = info.absoluteDir().entryList(
        {info.fileName() + QStringLiteral(".before-restore-*")}, QDir::Files, QDir::Name);
    // A journal's name sorts right after its copy's, so it would be picked as the latest if it
    // stayed in the list.
    kept.erase(
        std::remove_if(kept.begin(), kept.end(),
                       [](const QString& n) { return n.endsWith(QLatin1String("-journal")); }),
        kept.end());
    // The names carry the time of the restore, so the last one is the newest.
    return kept.isEmpty() ? QString() : info.absoluteDir().filePath(kept.last());
}

// Copies the kept file instead of moving it, so it is still there afterwards. On success keptCopy
// in the outcome is the set-aside name, not the copy that was restored.
Outcome putBack(const QString& keptCopy, const QString& databasePath, const QDateTime& now)
{
    Outcome out;
    // The file in place cannot be opened; its journal (if any) belongs to it
    // and goes aside with it, never into the copy put back.
    const Claim claim(databasePath, true, Claim::Hold::LockFileOnly);
    if (!claim.ok()) {
        out.error = claim.error() + QStringLiteral(" Nothing was put back.");
        return out;
    }
    // The copy is made in full before anything is moved, so an unreadable one leaves the herd as
    // it was.
    const QString temp = temporaryNameBeside(databasePath, QStringLiteral("new"));
    QFile kept(keptCopy);
    if (!kept.copy(temp) || !syncFile(temp)) {
        removeWithJournal(temp);
        out.error = QStringLiteral("The copy %1 could not be read (%2); nothing was put back.")
                        .arg(native(keptCopy), kept.errorString());
        return out;
    }
    const QString base = databasePath + QStringLiteral(".not-opened-") +
                         now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1-%2").arg(base).arg(n);
    // SQLite finds a journal by the database's name plus "-journal", so both must be renamed alike
    // to stay a pair.
    const QString journal = databasePath + QStringLiteral("-journal");
    QString why;
    // The journal has not moved yet, so a failure here needs no undoing.
    if (QFileInfo::exists(databasePath) && !replaceFile(databasePath, aside, &why)) {
        removeWithJournal(temp);
        out.error = QStringLiteral("The file %1 could not be set aside (%2); nothing was put back.")
                        .arg(native(databasePath), why);
        return out;
    }
    if (QFileInfo::exists(journal))
        replaceFile(journal, aside + QStringLiteral("-journal"), nullptr);
    // By now the old file and its journal are aside; on failure both are renamed back. Those
    // renames take no error pointer, so the message keeps the reason of the first failure.
    if (!replaceFile(temp, databasePath, &why)) {
        replaceFile(aside, databasePath, nullptr);
        replaceFile(aside + QStringLiteral("-journal"), journal, nullptr);
        removeWithJournal(temp);
        out.error = QStringLiteral("The copy could not be put in place as %1 (%2); the file there "
                                   "is as it was.")
                        .arg(native(databasePath), why);
        return out;
    }
    syncFolder(QFileInfo(databasePath).absolutePath());
    out.ok = true;
    out.keptCopy = aside;
    return out;
}

} // namespace DatabaseFiles
