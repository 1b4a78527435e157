#include "benchsupport.h"

#include <cmath>

#include "db/database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// NaN survives the sums and means callers make, so a failed run is never a figure.
const ShellTimes ShellFailed{std::nan(""), std::nan("")};

ShellTimes sqliteShellTimes(const QString& dbPath, const QString& sql, int repeats,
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
        return ShellFailed;
    }
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out =
        QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    // A statement the shell refused times nothing: no figure, never a small one.
    if (shell.exitCode() != 0 || out.contains(QStringLiteral("Error")) ||
        out.contains(QStringLiteral("Parse error"))) {
        std::fprintf(stderr, "the sqlite3 shell failed: %s\n", qPrintable(out.left(500)));
        return ShellFailed;
    }
    static const QRegularExpression timer(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    ShellTimes total;
    for (auto it = timer.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        total.real += m.captured(1).toDouble();
        total.cpu += m.captured(2).toDouble() + m.captured(3).toDouble();
    }
    total.real /= repeats;
    total.cpu /= repeats;
    return total;
}

double sqliteShellSeconds(const QString& dbPath, const QString& sql, int repeats,
                          const QString& setup)
{
    return sqliteShellTimes(dbPath, sql, repeats, setup).real;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void reportAgainstShell(benchmark::State& state, double programSeconds, const ShellTimes& shell,
                        double programCpuSeconds)
{
    reportAgainstShell(state, programSeconds, shell.real);
    state.counters["program_cpu_ms"] = programCpuSeconds * 1000.0;
    state.counters["sqlite3_cpu_ms"] = shell.cpu * 1000.0;
    state.counters["cpu_ratio"] = shell.cpu > 0 ? programCpuSeconds / shell.cpu : 0.0;
}

void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMemoryMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void reportAgainstShell(benchmark::State& state, double programSeconds, double shellSeconds)
{
    if (std::isnan(shellSeconds)) {
        state.SkipWithError("the sqlite3 shell gave no time for the same statements");
        return;
    }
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
