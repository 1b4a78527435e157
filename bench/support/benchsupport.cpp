/*
 * Finds the sample herd, times the sqlite3 shell on SQL text and puts that time beside a
 * benchmark's own. sqliteShellRun feeds one shell a script; sqliteShellTimes switches the timer on
 * and adds up the printed times, turning to sqliteShellWallSeconds when the elapsed times add up
 * to zero. Failure travels as NaN through these functions until reportAgainstShell marks the
 * benchmark as an error. For memory growth, resetPeakMemory must run before the peakMemoryMB
 * reading taken as the base.
 */
#include "benchsupport.h"

#include <cmath>

#include "db/database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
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

// One folder serves the whole process, and each call puts a fresh copy in the same place. Changes
// made to the previous copy are lost, so a caller must be done with it before asking again.
QString benchScratchCopy()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(dir->filePath("databases"));
    const QString target = Database::pathFor(dir->path());
    // QFile::copy does not overwrite, so a copy left by an earlier call has to go first.
    QFile::remove(target);
    if (!QFile::copy(benchDatabasePath(), target)) {
        std::fprintf(stderr, "cannot copy the sample herd\n");
        std::exit(2);
    }
    return dir->path();
}

// NaN survives the sums and means callers make, so a failed run is never a figure.
const ShellTimes ShellFailed{std::nan(""), std::nan("")};

ShellRun sqliteShellRun(const QString& dbPath, const QString& script)
{
    // seconds starts as NaN, and each early return below leaves it so; only a run that passes the
    // checks gets a time.
    ShellRun run;
    QElapsedTimer t;
    t.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    if (!shell.waitForStarted()) {
        std::fprintf(stderr, "sqlite3 shell not found\n");
        return run;
    }
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double seconds = t.nsecsElapsed() / 1e9;
    // Both streams go into one string, which holds the timer lines and any error text. Callers
    // that time statements send rows to /dev/null, so data containing "Error" isn't taken for a
    // failure.
    run.output = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    // A statement the shell refused times nothing: no figure, never a small one.
    if (shell.exitCode() != 0 || run.output.contains(QStringLiteral("Error")) ||
        run.output.contains(QStringLiteral("Parse error"))) {
        std::fprintf(stderr, "the sqlite3 shell failed: %s\n", qPrintable(run.output.left(500)));
        return run;
    }
    run.seconds = seconds;
    return run;
}

double sqliteShellWallSeconds(const QString& dbPath, const QString& sql, int repeats,
                              const QString& setup)
{
    QString head = QStringLiteral(".output /dev/null\n");
    if (!setup.isEmpty())
        head += setup + QLatin1Char('\n');
    QString script = head;
    for (int i = 0; i < repeats; ++i)
        script += sql + QLatin1Char('\n');
    // Starting from infinity, the first trial always sets both minima. The smallest idle and busy
    // times are the ones least disturbed by other load. With idle 0.010 s, busy 0.060 s and 5
    // repetitions, the result is 0.010 s.
    double idle = std::numeric_limits<double>::infinity();
    double busy = idle;
    for (int trial = 0; trial < 3; ++trial) {
        const double i = sqliteShellRun(dbPath, head + QStringLiteral("SELECT 1;\n")).seconds;
        const double b = sqliteShellRun(dbPath, script).seconds;
        if (std::isnan(i) || std::isnan(b))
            return std::nan("");
        idle = std::min(idle, i);
        busy = std::min(busy, b);
    }
    // Noise can make the idle shell the slower one; the result is then 0, which reportAgainstShell
    // refuses.
    return std::max(0.0, busy - idle) / repeats;
}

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
    const ShellRun run = sqliteShellRun(dbPath, script);
    if (std::isnan(run.seconds))
        return ShellFailed;
    const QString& out = run.output;
    static const QRegularExpression timer(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    // Adds up the lines of all statements, then divides by the repetitions: three statements run
    // twice print six lines, and half their sum is the time of one pass.
    ShellTimes total;
    int lines = 0;
    for (auto it = timer.globalMatch(out); it.hasNext(); ++lines) {
        const auto m = it.next();
        total.real += m.captured(1).toDouble();
        total.cpu += m.captured(2).toDouble() + m.captured(3).toDouble();
    }
    // No timer line is no figure, never a time of nothing.
    if (lines == 0) {
        std::fprintf(stderr, "the sqlite3 shell printed no time\n");
        return ShellFailed;
    }
    total.real /= repeats;
    total.cpu /= repeats;
    // The timer shows whole milliseconds: statements shorter than that are
    // timed by the clock around the whole shell, less an idle shell.
    if (total.real == 0)
        total.real = sqliteShellWallSeconds(dbPath, shellSql, repeats, setup);
    // The fallback replaces only the elapsed time; cpu keeps what the timer printed, possibly 0.
    return total;
}

double sqliteShellSeconds(const QString& dbPath, const QString& sql, int repeats,
                          const QString& setup)
{
    return sqliteShellTimes(dbPath, sql, repeats, setup).real;
}

// Meaningful as the difference of two calls. With several threads at work it can grow faster than
// the clock on the wall.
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
    // A shell time of 0 gives a ratio of 0, which here means that there is no comparison.
    state.counters["cpu_ratio"] = shell.cpu > 0 ? programCpuSeconds / shell.cpu : 0.0;
}

// Writing 5 makes Linux set the peak back to the memory now in use. If the file can't be opened,
// the old peak stays.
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
    // NaN needs its own test, because NaN <= 0 is false and would pass the next one.
    if (std::isnan(shellSeconds)) {
        state.SkipWithError("the sqlite3 shell gave no time for the same statements");
        return;
    }
    // A shell time of nothing would make any program time look fast.
    if (shellSeconds <= 0) {
        state.SkipWithError("the sqlite3 shell's time for the same statements read as nothing");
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
    // Qt keeps referring to argc and argv as long as the application lives, so they are static.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (widgets) {
        // Has to be set before QApplication is constructed, which is when Qt chooses its platform
        // plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    } else {
        new QCoreApplication(argc, argv);
    }
}
