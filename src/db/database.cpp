#include "database.h"
#include "appcontext.h"
#include "backgroundtask.h"
#include "collation.h"
#include "dberror.h"
#include "schema.h"
#include "seat.h"
#include "serverherd.h"
#include "servernotices.h"
#include "sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

#include <atomic>
#include <memory>

const char* const Database::ConnectionName = "ranchly";

namespace {

// Every connection of the program knows the lists' one order of text, from
// the first herd opened on.
[[maybe_unused]] const bool g_collation = Collation::registerForEveryConnection();
// And the seat's name, which the triggers of a herd file record on the rows changed.

QString g_currentPath;
QString g_serverName; // the open server herd, as messages name it
// Read by workers as they open their readers, so guarded like the path.
QString g_serverConnection;
QString g_serverPassword;
// On a server herd: the other seats' changes reach this seat's notifier. A
// child of that notifier, so it never outlives it, even at the program's end.
QPointer<ServerNotices> g_notices;
QMutex g_currentPathMutex; // workers read it when they open their readers
bool g_walWanted = true;
bool g_wal = false; // the open herd uses the log
std::atomic<int> g_busyTimeout{5000};
// Held while the herd is open, so that a second copy of the program keeps off it.
std::unique_ptr<QLockFile> g_lock;

Database::Result succeeded()
{
    Database::Result r;
    r.ok = true;
    return r;
}

Database::Result failure(const QString& message,
                         Database::Problem problem = Database::Problem::Other)
{
    Database::Result r;
    r.message = message;
    r.problem = problem;
    return r;
}

QString busyOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeout.load());
}

// Another connection holds the file.
bool isBusy(const QSqlError& e)
{
    return DbError::fileProblem(e) == DbError::FileProblem::Locked;
}

Database::Result inUse(const QString& path, const QSqlError& e)
{
    return failure(QStringLiteral("The herd file %1 is in use by another program (%2).\n\n"
                                  "Close that program, then choose Retry; or choose Quit.")
                       .arg(QDir::toNativeSeparators(path), DbError::engineWords(e)),
                   Database::Problem::Locked);
}

QString notRanchly(const QString& path, const QString& why)
{
    return QStringLiteral(
               "The file %1 is not a Ranchly database: %2.\n\nNothing was written to it.")
        .arg(QDir::toNativeSeparators(path), why);
}

quint32 bigEndian(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Runs fn on a throw-away connection that cannot write to the file.
template <typename Fn> Database::Result withReadOnly(const QString& path, Fn fn)
{
    const QString name =
        QStringLiteral("ranchly-inspect-") + QUuid::createUuid().toString(QUuid::Id128);
    Database::Result result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;") + busyOption());
        if (!db.open())
            result = failure(notRanchly(path, QStringLiteral("it cannot be opened (%1)")
                                                  .arg(DbError::engineWords(db.lastError()))));
        else
            result = fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

bool isRanchlyHeader(const QByteArray& header)
{
    return header.size() >= 100 && header.startsWith(QByteArray("SQLite format 3\0", 16)) &&
           bigEndian(header, 68, 4) == quint32(Database::ApplicationId);
}

// A program stopped in the middle of a write leaves SQLite's rollback journal
// (or its log) beside the file; the first connection that may write rolls the
// journal back (or indexes the log, leaving out what was never committed). A
// read-only check would fail on such a file, so a herd file with a journal or
// log is opened for writing once before it is checked.
Database::Result recoverJournal(const QString& path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")) &&
        !QFileInfo::exists(path + QStringLiteral("-wal")))
        return succeeded();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !isRanchlyHeader(file.read(100)))
        return succeeded(); // not ours: the check says why, and nothing is written
    file.close();

    const QString name =
        QStringLiteral("ranchly-recover-") + QUuid::createUuid().toString(QUuid::Id128);
    Database::Result result = succeeded();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(busyOption());
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                const QSqlError e = q.lastError();
                if (isBusy(e))
                    result = inUse(path, e);
                else if (DbError::fileProblem(e) == DbError::FileProblem::ReadOnly)
                    result = failure(
                        QStringLiteral(
                            "The herd file %1 holds a change that was cut off when a program "
                            "stopped, and it cannot be put right because the file cannot be "
                            "written to (%2).\n\nMake the file and its folder writable, then "
                            "start Ranchly again. Nothing was written to it.")
                            .arg(QDir::toNativeSeparators(path), DbError::engineWords(e)));
                // Anything else: the check that follows reports it.
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Empty when the file can be written, else why not.
QString whyReadOnly(const QString& path)
{
    const QFileInfo file(path);
    const QStorageInfo storage(file.absolutePath());
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("the disk it is on is read-only");
    if (!file.isWritable())
        return QStringLiteral("the file is read-only");
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral("its folder cannot be written to");
    return {};
}

// One herd, one running program. A lock left by a program that is no longer
// running is taken over.
Database::Result takeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (Database::tryLockHerd(*lock)) {
        g_lock = std::move(lock);
        return succeeded();
    }
    if (lock->error() != QLockFile::LockFailedError)
        return succeeded(); // no lock can be made here (a read-only folder): nothing can be saved
    qint64 pid = 0;
    QString host, app;
    lock->getLockInfo(&pid, &host, &app);
    return failure(QStringLiteral("The herd %1 is open in another copy of Ranchly (process %2 on "
                                  "%3).\n\nUse that copy, or close it and start Ranchly again.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(pid)
                       .arg(host.isEmpty() ? QStringLiteral("this computer") : host),
                   Database::Problem::OpenElsewhere);
}

// Brings an older file up to this program's version, all steps or none.
Database::Result migrate(QSqlDatabase& db, const QString& path)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return failure(
            QStringLiteral("The database %1 cannot be read: %2.")
                .arg(QDir::toNativeSeparators(path), DbError::engineWords(q.lastError())));
    const int version = q.value(0).toInt();
    q.finish();
    if (version >= Database::SchemaVersion)
        return succeeded();
    bool ok = db.transaction();
    for (int step = version + 1; ok && step <= Database::SchemaVersion; ++step) {
        const QStringList statements = Schema::upgradeStatements(step, Dialect::Engine::SQLite);
        for (int i = 0; ok && i < statements.size(); ++i)
            ok = q.exec(statements[i]);
    }
    if (ok)
        ok = q.exec(QStringLiteral("PRAGMA user_version=%1").arg(Database::SchemaVersion));
    if (ok && db.commit())
        return succeeded();
    const QString why = q.lastError().isValid() ? DbError::engineWords(q.lastError())
                                                : DbError::engineWords(db.lastError());
    db.rollback();
    return failure(QStringLiteral("The database %1 cannot be brought up to this version of "
                                  "Ranchly: %2.\n\nNothing in it was changed.")
                       .arg(QDir::toNativeSeparators(path), why));
}

} // namespace

bool Database::tryLockHerd(QLockFile& lock)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    // An empty or garbled lock file (a power cut while it was written) names no
    // running program. Removing it is refused while a live owner still holds it.
    qint64 pid = 0;
    QString host, app;
    const bool namesProgram = lock.getLockInfo(&pid, &host, &app) && pid > 0;
    return !namesProgram && lock.removeStaleLockFile() && lock.tryLock(0);
}

Database::Result Database::upgradeFile(const QString& path)
{
    const QString name =
        QStringLiteral("ranchly-upgrade-") + QUuid::createUuid().toString(QUuid::Id128);
    Result result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(busyOption());
        if (!db.open())
            result = failure(
                QStringLiteral("The database %1 cannot be opened: %2.")
                    .arg(QDir::toNativeSeparators(path), DbError::engineWords(db.lastError())));
        else
            result = migrate(db, path);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

void Database::setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

int Database::busyTimeout()
{
    return g_busyTimeout.load();
}

QString Database::pathFor(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("databases/Ranchly.mdb"));
}

Database::Result Database::inspect(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The file %1 cannot be read: %2.")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    const qint64 size = file.size();
    const QByteArray header = file.read(100);
    file.close();

    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return failure(
            notRanchly(path, QStringLiteral("it is not a database file of this program")));

    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return failure(
            notRanchly(path, QStringLiteral("the file is damaged (its header is not valid)")));
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pageCount = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    if (size % pageSize != 0 || (validFor == changeCounter && qint64(pageCount) * pageSize > size))
        return failure(notRanchly(path, QStringLiteral("the file is damaged (it is cut short)")));

    return withReadOnly(path, [&](QSqlDatabase& db) -> Result {
        QSqlQuery q(db);
        auto unreadable = [&] {
            const QSqlError e = q.lastError();
            if (isBusy(e))
                return inUse(path, e);
            // A journal beside the file must be played back before it can be
            // read, which a look that writes nothing cannot do: no damage.
            const QString journal = path + QStringLiteral("-journal");
            if (DbError::fileProblem(e) == DbError::FileProblem::ReadOnly &&
                QFileInfo::exists(journal))
                return failure(
                    QStringLiteral("The file %1 cannot be used as it is: a change to it "
                                   "was cut off, and its journal %2 is still beside "
                                   "it.\n\nNothing was written to it.")
                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(journal)));
            return failure(notRanchly(
                path, QStringLiteral("the file is damaged (%1)").arg(DbError::engineWords(e))));
        };
        if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
            return unreadable();
        const int appId = q.value(0).toInt();
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return unreadable();
        const int version = q.value(0).toInt();
        if (appId != ApplicationId)
            return failure(notRanchly(path, QStringLiteral("it is a database of another program")));
        if (version > SchemaVersion)
            return failure(
                QStringLiteral("The file %1 was written by a newer version of Ranchly "
                               "(database version %2; this program reads up to version %3).\n\n"
                               "Nothing was written to it.")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(version)
                    .arg(SchemaVersion));
        if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master")))
            return unreadable();
        QSet<QString> names;
        while (q.next())
            names.insert(q.value(1).toString().toLower());
        QStringList missing;
        for (const QString& t : Schema::requiredTables() + Schema::requiredViews())
            if (!names.contains(t.toLower()))
                missing << t;
        if (!missing.isEmpty())
            return failure(notRanchly(path, QStringLiteral("the file is damaged (missing %1)")
                                                .arg(missing.join(QStringLiteral(", ")))));
        return succeeded();
    });
}

Database::Result Database::create(const QString& path)
{
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    const QString name =
        QStringLiteral("ranchly-create-") + QUuid::createUuid().toString(QUuid::Id128);
    Result result = succeeded();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            result = failure(
                QStringLiteral("The database %1 cannot be created: %2.")
                    .arg(QDir::toNativeSeparators(path), DbError::engineWords(db.lastError())));
        } else {
            QSqlQuery q(db);
            QStringList statements;
            statements << QStringLiteral("PRAGMA journal_mode=DELETE")
                       << QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId)
                       << QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion);
            db.transaction();
            statements += Schema::createStatements();
            for (const QString& sql : statements) {
                if (!q.exec(sql)) {
                    result = failure(QStringLiteral("The database %1 cannot be created: %2.")
                                         .arg(QDir::toNativeSeparators(path),
                                              DbError::engineWords(q.lastError())));
                    break;
                }
            }
            if (result.ok && !db.commit())
                result = failure(
                    QStringLiteral("The database %1 cannot be created: %2.")
                        .arg(QDir::toNativeSeparators(path), DbError::engineWords(db.lastError())));
            if (!result.ok)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (result.ok && !QFile::rename(temp, path))
        result =
            failure(QStringLiteral(
                        "The database %1 cannot be created: the new file cannot be put in place.")
                        .arg(QDir::toNativeSeparators(path)));
    if (!result.ok)
        QFile::remove(temp);
    return result;
}

Database::Result Database::open(const QString& dataFolder)
{
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("databases"));
    if (!QDir().mkpath(folder))
        return failure(
            QStringLiteral("The folder %1 cannot be created, so the herd database has no place.")
                .arg(QDir::toNativeSeparators(folder)));
    return openFile(pathFor(dataFolder));
}

Database::Result Database::openFile(const QString& path)
{
    close();
    const bool exists = QFileInfo::exists(path);
    if (!exists) {
        const QFileInfo dir(QFileInfo(path).absolutePath());
        if (!dir.isDir() || !dir.isWritable())
            return failure(
                QStringLiteral(
                    "The folder %1 cannot be written to, so the herd database cannot be created.")
                    .arg(QDir::toNativeSeparators(dir.absoluteFilePath())));
    }
    Result locked = takeLock(path);
    if (!locked.ok)
        return locked;
    // Before anything opens the file, which would play a journal or log into it.
    const SideFiles::Outcome setAside = SideFiles::setAsideForeign(path);
    if (!setAside.ok) {
        close();
        return failure(setAside.error);
    }
    if (!exists) {
        Result created = create(path);
        if (!created.ok) {
            close();
            return created;
        }
    }
    Result checked = recoverJournal(path);
    if (checked.ok)
        checked = inspect(path);
    if (!checked.ok) {
        close();
        return checked;
    }

    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ConnectionName));
    db.setDatabaseName(path);
    db.setConnectOptions(busyOption());
    if (!db.open()) {
        const QString err = DbError::engineWords(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
        close();
        return failure(QStringLiteral("The database %1 cannot be opened: %2.")
                           .arg(QDir::toNativeSeparators(path), err));
    }
    // An older file is brought up first, in the journal mode it has: a refused
    // upgrade then leaves the file as it was, byte for byte.
    const Result migrated = migrate(db, path);
    if (!migrated.ok) {
        db = QSqlDatabase();
        close();
        return migrated;
    }
    // The connection's settings, each read back: a refused one is not ignored.
    // A file that cannot be written keeps the journal mode it has.
    const QString why = whyReadOnly(path);
    bool wal =
        why.isEmpty() && g_walWanted &&
        Database::isLocalFileSystem(QStorageInfo(QFileInfo(path).absolutePath()).fileSystemType());
    QString refused;
    {
        QSqlQuery q(db);
        // Another program that has the file open with the rollback journal
        // keeps it there for this run.
        if (wal) {
            wal = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next() &&
                  q.value(0).toString() == QLatin1String("wal");
            q.finish();
        }
        g_wal = wal; // from here on, closing puts the file back to one plain file
        struct Setting {
            const char* set;
            const char* read;
            const char* expected;
        };
        QList<Setting> settings;
        if (!wal && why.isEmpty())
            settings.append({"PRAGMA journal_mode=DELETE", "PRAGMA journal_mode", "delete"});
        settings.append({"PRAGMA synchronous=FULL", "PRAGMA synchronous", "2"});
        settings.append({"PRAGMA foreign_keys=OFF", "PRAGMA foreign_keys", "0"});
        for (const Setting& s : std::as_const(settings)) {
            if (!q.exec(QLatin1String(s.set))) {
                refused = QStringLiteral("%1 (%2)").arg(QLatin1String(s.set),
                                                        q.lastError().databaseText());
                break;
            }
            q.finish();
            if (!q.exec(QLatin1String(s.read)) || !q.next() ||
                q.value(0).toString().compare(QLatin1String(s.expected), Qt::CaseInsensitive) !=
                    0) {
                refused = QStringLiteral("%1 (%2)").arg(
                    QLatin1String(s.set),
                    q.lastError().isValid() ? q.lastError().databaseText() : q.value(0).toString());
                break;
            }
            q.finish();
        }
    }
    if (!refused.isEmpty()) {
        db = QSqlDatabase();
        close();
        return failure(
            QStringLiteral("The database %1 cannot be opened: the setting %2 was refused.")
                .arg(QDir::toNativeSeparators(path), refused));
    }
    {
        const QMutexLocker lock(&g_currentPathMutex);
        g_currentPath = path;
    }
    Result opened = succeeded();
    if (!setAside.setAside.isEmpty())
        opened.notice = SideFiles::setAsideText(path, setAside.setAside);
    if (!why.isEmpty()) {
        opened.readOnly = true;
        opened.readOnlyMessage =
            QStringLiteral("The herd file %1 cannot be written to: %2.\n\nYou can look at the "
                           "herd, but changes cannot be saved. To change it, make the file "
                           "writable and start Ranchly again.")
                .arg(QDir::toNativeSeparators(path), why);
    }
    return opened;
}

Database::Result Database::openServer(const QString& connection, const QString& password)
{
    close();
    const QString name = ServerHerd::displayName(connection);
    QString error;
    auto refuse = [&](const QString& why) {
        close();
        return failure(why);
    };
    if (!ServerHerd::addConnection(connection, QLatin1String(ConnectionName), &error, password))
        return refuse(QStringLiteral("The server herd %1 cannot be opened: %2.").arg(name, error));
    QSqlDatabase db = Database::connection();
    if (!db.open())
        return refuse(QStringLiteral("The server herd %1 cannot be reached: %2.")
                          .arg(name, DbError::engineWords(db.lastError())));
    // Before anything is written: the rows this seat changes name it.
    if (!Seat::applyTo(db, Seat::name(), &error) || !ServerHerd::prepareSeat(db, &error))
        return refuse(QStringLiteral("The server herd %1 cannot be opened: %2.").arg(name, error));
    switch (ServerHerd::inspect(db, &error)) {
    case ServerHerd::Content::Herd:
        break;
    case ServerHerd::Content::Empty:
        if (!db.transaction() || !ServerHerd::create(db, &error) || !db.commit()) {
            db.rollback();
            return refuse(
                QStringLiteral("A new herd cannot be created on %1: %2.")
                    .arg(name, error.isEmpty() ? DbError::engineWords(db.lastError()) : error));
        }
        break;
    case ServerHerd::Content::NewerHerd:
        return refuse(QStringLiteral("The herd on %1 was written by a newer Ranchly; nothing "
                                     "was written to it.")
                          .arg(name));
    case ServerHerd::Content::OlderHerd:
        // All steps or none; another seat bringing it up meanwhile is waited for.
        error.clear();
        if (!db.transaction() || !ServerHerd::upgrade(db, &error) || !db.commit()) {
            const QString why = error.isEmpty() ? DbError::engineWords(db.lastError()) : error;
            db.rollback();
            return refuse(QStringLiteral("The herd on %1 cannot be brought up to this version of "
                                         "Ranchly: %2.\n\nNothing in it was changed.")
                              .arg(name, why));
        }
        break;
    case ServerHerd::Content::Other:
        return refuse(
            QStringLiteral("The database %1 holds no Ranchly herd%2; nothing was "
                           "written to it.")
                .arg(name, error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
    }
    if (!ServerHerd::provideSeatRows(db, &error))
        return refuse(QStringLiteral("The server herd %1 cannot be opened: %2.").arg(name, error));
    g_serverName = name;
    {
        const QMutexLocker lock(&g_currentPathMutex);
        g_serverConnection = connection;
        g_serverPassword = password;
    }
    HerdNotifier& notifier = AppContext::instance().notifier();
    g_notices = new ServerNotices(db, &notifier, &notifier);
    return succeeded();
}

QString Database::serverName()
{
    return isOpen() ? g_serverName : QString();
}

bool Database::isServer()
{
    return !serverName().isEmpty();
}

QSqlDatabase Database::connection()
{
    return QSqlDatabase::database(QLatin1String(ConnectionName), false);
}

bool Database::isOpen()
{
    return connection().isOpen();
}

QString Database::currentPath()
{
    const QMutexLocker lock(&g_currentPathMutex);
    return g_currentPath;
}

bool Database::usesWriteAheadLog()
{
    return isOpen() && g_wal;
}

bool Database::isLocalFileSystem(const QByteArray& fileSystemType)
{
    static const QList<QByteArray> network = {
        "nfs",         "nfs4",      "cifs",       "smb3",  "smbfs",          "9p",
        "afs",         "ceph",      "gfs2",       "ocfs2", "glusterfs",      "lustre",
        "ncpfs",       "davfs",     "fuse.sshfs", "sshfs", "fuse.glusterfs", "fuse.davfs2",
        "fuse.rclone", "fuse.s3fs", "fuse.cephfs"};
    return !network.contains(fileSystemType.toLower());
}

void Database::setWriteAheadLogWanted(bool wanted)
{
    g_walWanted = wanted;
}

void Database::checkpoint()
{
    if (!usesWriteAheadLog())
        return;
    QSqlQuery q(connection());
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

ReadConnection Database::openReader(ReadConnection::Api api)
{
    QString server, password;
    {
        const QMutexLocker lock(&g_currentPathMutex);
        server = g_serverConnection;
        password = g_serverPassword;
    }
    if (!server.isEmpty())
        return ReadConnection::openServer(server, password);
    const QString path = currentPath();
    if (path.isEmpty())
        return ReadConnection();
    return ReadConnection::open(path, api, g_busyTimeout.load());
}

ReadConnection Database::openServerWriter()
{
    QString server, password;
    {
        const QMutexLocker lock(&g_currentPathMutex);
        server = g_serverConnection;
        password = g_serverPassword;
    }
    if (server.isEmpty())
        return ReadConnection();
    return ReadConnection::openServer(server, password, true);
}

void Database::close()
{
    // Nothing may read the herd while it is let go (and perhaps replaced).
    BackgroundTask::stopAll();
    delete g_notices.data();
    if (QSqlDatabase::contains(QLatin1String(ConnectionName))) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(ConnectionName), false);
            // At rest the herd is one plain file again: what the log holds goes
            // into it. Where another program still reads, the log stays and
            // the engine finishes this later; nothing waits for it.
            if (db.isOpen() && g_wal) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA busy_timeout=0"));
                q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
    }
    g_lock.reset();
    g_wal = false;
    g_serverName.clear();
    const QMutexLocker lock(&g_currentPathMutex);
    g_currentPath.clear();
    g_serverConnection.clear();
    g_serverPassword.clear();
}

bool Database::quickCheck(QSqlDatabase db, QString* problems)
{
    if (!db.isOpen()) {
        *problems = DbError::engineWords(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList found;
    if (q.exec(QStringLiteral("PRAGMA quick_check"))) {
        while (q.next())
            found << q.value(0).toString();
    }
    if (q.lastError().isValid())
        found << DbError::engineWords(q.lastError());
    const bool sound = found == QStringList{QStringLiteral("ok")};
    if (!sound)
        *problems = found.join(QLatin1Char('\n'));
    return sound;
}
