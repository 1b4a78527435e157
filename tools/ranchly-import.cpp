// ranchly-import <old.mdb> <data folder>
// Brings a herd database of the older Windows program into a new Ranchly
// database at <data folder>/databases/Ranchly.mdb. A database already there
// is kept beside it as Ranchly.mdb.before-restore-<date and time>.
//
// Exit codes: 0 brought in; 1 wrong arguments; 2 the old file was refused
// (not a herd database, Jet 3, damaged or cut short, a pipe); 3 the new
// database could not be written or put in place (also while a Ranchly or
// another program holds the herd).
#include "db/database.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/legacyimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <cstdio>

namespace {

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        print(stderr, QStringLiteral("usage: ranchly-import <old.mdb> <data folder>"));
        return 1;
    }
    const QString oldFile = args[1];
    const QString dataFolder = args[2];

    const LegacyImport::Check check = LegacyImport::checkFile(oldFile);
    if (!check.ok) {
        print(stderr, check.error);
        return 2;
    }
    const QString database = Database::pathFor(dataFolder);
    const QString folder = QFileInfo(database).absolutePath();
    QLockFile lock(database + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // Folders made for the new herd go again when nothing is brought in.
    QStringList made;
    for (QString f = folder; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath())
        made << f;
    auto giveUp = [&](const QString& why, int code) {
        print(stderr, why);
        if (lock.isLocked())
            lock.unlock();
        for (const QString& f : std::as_const(made))
            QDir().rmdir(f); // only when empty
        return code;
    };
    if (!QDir().mkpath(folder))
        return giveUp(QStringLiteral("The folder %1 cannot be created.")
                          .arg(QDir::toNativeSeparators(folder)),
                      3);
    // Not under a running Ranchly: the herd's lock is held while the new
    // herd is built, so what an earlier run left beside it can go.
    if (!Database::tryLockHerd(lock)) {
        qint64 pid = 0;
        QString host, appName;
        lock.getLockInfo(&pid, &host, &appName);
        return giveUp(QStringLiteral("The herd %1 is open in Ranchly (process %2); nothing was "
                                     "brought in. Close it there, then try again.")
                          .arg(QDir::toNativeSeparators(database))
                          .arg(pid),
                      3);
    }
    DatabaseFiles::removeLeftovers(database, QStringLiteral("new"));

    int lastPercent = -1;
    auto progress = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent / 10 != lastPercent / 10) {
            std::fprintf(stderr, "%d%%\n", percent);
            lastPercent = percent;
        }
        return true;
    };
    const QString temp = DatabaseFiles::temporaryNameBeside(database, QStringLiteral("new"));
    const LegacyImport::Outcome imported = LegacyImport::build(oldFile, temp, progress);
    if (!imported.ok)
        return giveUp(imported.error,
                      imported.failure == LegacyImport::Outcome::Failure::OldFile ? 2 : 3);
    // Put in place under the herd's lock (taken again there) and an exclusive
    // lock on the file: refused while a Ranchly or another program holds the herd.
    lock.unlock();
    const DatabaseFiles::Outcome placed = DatabaseFiles::putInPlace(temp, database);
    if (!placed.ok)
        return giveUp(placed.error, 3);
    print(stdout, QStringLiteral("Brought in %1 into %2:")
                      .arg(QDir::toNativeSeparators(oldFile), QDir::toNativeSeparators(database)));
    print(stdout, LegacyImport::summary(imported));
    if (!placed.keptCopy.isEmpty())
        print(stdout, QStringLiteral("The database it replaced was kept as %1.")
                          .arg(QDir::toNativeSeparators(placed.keptCopy)));
    return 0;
}
