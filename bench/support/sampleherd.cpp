/*
 * Finds the shared sample database once its lock is gone, hands out a private copy for runs that
 * write, and times the sqlite3 shell on a database file. copyInto goes through waitForFile, so it
 * waits for the same lock; failures come back as an empty path or -1.
 */
#include "sampleherd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace SampleHerd {

QString waitForFile()
{
    const QString dir = qEnvironmentVariableIsSet("RANCHLY_SAMPLE_DIR")
        ? qEnvironmentVariable("RANCHLY_SAMPLE_DIR")
        : QStringLiteral("/work/sample-250k");
    // cleanPath drops a trailing slash, so "/data/herd/" gives "/data/herd.lock", beside the
    // folder.
    const QString lock = QDir::cleanPath(dir) + QStringLiteral(".lock");
    for (int waited = 0; QFileInfo::exists(lock); ++waited) {
        if (waited % 30 == 0)
            std::fprintf(stderr, "waiting for %s to vanish\n", qPrintable(lock));
        QThread::sleep(2);
    }
    const QString file = dir + QStringLiteral("/databases/Ranchly.mdb");
    return QFileInfo::exists(file) ? file : QString();
}

QString copyInto(const QTemporaryDir& dir)
{
    const QString source = waitForFile();
    if (source.isEmpty())
        return {};
    QDir(dir.path()).mkpath(QStringLiteral("databases"));
    const QString target = dir.path() + QStringLiteral("/databases/Ranchly.mdb");
    // QFile::copy refuses to overwrite an existing target.
    QFile::remove(target);
    return QFile::copy(source, target) ? target : QString();
}

double sqlite3Seconds(const QString& databaseFile, const QByteArray& script)
{
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    // With -bail the shell stops at the first failing statement and exits non-zero, which becomes
    // -1 below.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), databaseFile});
    if (!shell.waitForStarted())
        return -1;
    shell.write(script);
    shell.closeWriteChannel();
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace SampleHerd
