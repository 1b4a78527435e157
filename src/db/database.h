#pragma once

#include "readconnection.h"

#include <QSqlDatabase>
#include <QString>

class QLockFile;

// The herd database file: finding, checking, creating and opening it.
class Database {
public:
    static constexpr int SchemaVersion = 6;
    static constexpr int ApplicationId = 0x52414E43; // "RANC"

    // Why a file could not be opened, where the answer differs.
    enum class Problem {
        None,
        Other,        // not a herd, damaged, no place: the user is told and the program stops
        Locked,       // another program holds the file locked: it may be tried again
        OpenElsewhere // another copy of Ranchly has this herd open
    };

    struct Result {
        bool ok = false;
        QString message; // what the user is told when !ok; names the file
        Problem problem = Problem::None;
        // Opened, but changes cannot be saved; readOnlyMessage says why.
        bool readOnly = false;
        QString readOnlyMessage;
        // Opened, and the user is to hear this (a journal or log set aside).
        QString notice;
    };

    // <dataFolder>/databases/Ranchly.mdb
    static QString pathFor(const QString& dataFolder);

    // Opens the program-wide connection on <dataFolder>/databases/Ranchly.mdb,
    // creating folder and file when missing. A file that is not a Ranchly
    // database is never written to.
    static Result open(const QString& dataFolder);
    static Result openFile(const QString& filePath);

    // Opens the program-wide connection on a herd on a PostgreSQL server (a
    // libpq connection string). An empty database gets a new herd, in one
    // transaction; a database of another program, or of a newer Ranchly, is
    // refused and never written to. No lock file: several seats share a server herd.
    // A password the user typed in is kept in memory for this herd's other
    // connections, never written anywhere.
    static Result openServer(const QString& connection, const QString& password = QString());
    // How the open server herd is named ("" when a file or nothing is open).
    static QString serverName();
    // Whether the open herd is on a server.
    static bool isServer();

    // Checks a file without writing to it: a Ranchly database of this or an
    // older schema version? Used before opening and before a restore.
    static Result inspect(const QString& filePath);

    // Writes a new, complete database at filePath (which must not exist).
    static Result create(const QString& filePath);

    // Brings a file of an older version up to this one, all steps or none. For
    // a file of the caller's own (a restore being built), never the open herd.
    static Result upgradeFile(const QString& filePath);

    // One herd, one running program: takes the lock file beside a herd
    // (setStaleLockTime(0) first). A lock left by a program that is no longer
    // running, or one that names none (empty or garbled), is taken over.
    static bool tryLockHerd(QLockFile& lock);

    // How long a statement waits for another program's lock (5 s unless a test says less).
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

    // The herd is kept with the engine's write-ahead log while open, so a long
    // read never blocks a save, and as one plain file at rest (switched back
    // on close). Not where the file cannot be written, nor on a network share
    // (the log's index is shared memory of one computer): those keep the
    // rollback journal.
    static bool usesWriteAheadLog();
    // Whether a file system shares memory between the programs using a file:
    // false for network file systems, by their type as QStorageInfo names it.
    static bool isLocalFileSystem(const QByteArray& fileSystemType);
    // Tests of the rollback journal's behaviour switch the log off.
    static void setWriteAheadLogWanted(bool wanted);
    // Moves what the log holds into the file (before its size is shown or it
    // is copied); never waits for another connection.
    static void checkpoint();

    // PRAGMA quick_check on the given connection (a reader of the herd): true
    // when the file is sound; else *problems holds what the engine found (or
    // why it could not look).
    static bool quickCheck(QSqlDatabase db, QString* problems);

    static QSqlDatabase connection();
    static bool isOpen();
    // The herd file in use; "" when none is open. Safe on any thread.
    static QString currentPath();

    // The one way a worker reads the herd in use: a read-only connection of
    // its own, opened on (and only for) the calling thread. Inside a
    // BackgroundTask, TaskRun::openReader() adds cancelling to it.
    static ReadConnection openReader(ReadConnection::Api api = ReadConnection::Api::Sql);
    // A worker's own session on the open server herd that may write, as the
    // program's connection would (an invalid one on a herd file).
    static ReadConnection openServerWriter();
    static void close();

    static const char* const ConnectionName;
};
