#include "benchsupport.h"

#include "db/database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

QString benchDataFolder()
{
    const QString env = qEnvironmentVariable("RANCHLY_BENCH_DATA");
    if (env.isEmpty()) {
        std::fprintf(stderr,
                     "RANCHLY_BENCH_DATA is not set: run the benchmarks through `make bench`\n");
        std::exit(2);
    }
    return env;
}

QString benchDatabasePath()
{
    return Database::pathFor(benchDataFolder());
}

QString benchScratchCopy()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(dir->filePath("databases"));
    const QString target = Database::pathFor(dir->path());
    QFile::remove(target);
    if (!QFile::copy(benchDatabasePath(), target)) {
        std::fprintf(stderr, "cannot copy the sample herd\n");
        std::exit(2);
    }
    return dir->path();
}

double sqliteShellSeconds(const QString& dbPath, const QString& sql, int repeats,
                          const QString& setup)
{
    QString script = QStringLiteral(".output /dev/null\n");
    if (!setup.isEmpty())
        script += setup + QLatin1Char('\n');
    script += QStringLiteral(".timer on\n");
    // The shell lacks the program's order of text (the locale's); its own
    // case-blind order is the nearest it has, and sorts the same rows.
    QString shellSql = sql;
    shellSql.replace(QStringLiteral("COLLATE NAMEORDER"), QStringLiteral("COLLATE NOCASE"));
    for (int i = 0; i < repeats; ++i)
        script += shellSql + QLatin1Char('\n');
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    if (!shell.waitForStarted()) {
        std::fprintf(stderr, "sqlite3 shell not found\n");
        return 0;
    }
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out =
        QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    static const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    double total = 0;
    for (auto it = timer.globalMatch(out); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total / repeats;
}

void reportAgainstShell(benchmark::State& state, double programSeconds, double shellSeconds)
{
    state.counters["program_ms"] = programSeconds * 1000.0;
    state.counters["sqlite3_ms"] = shellSeconds * 1000.0;
    state.counters["ratio"] = shellSeconds > 0 ? programSeconds / shellSeconds : 0.0;
}

void ensureApplication(bool widgets)
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (widgets) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    } else {
        new QCoreApplication(argc, argv);
    }
}
