// The herd summary on a large herd: MooSumm (count and fill the list) and
// the counting statement alone, beside the sqlite3 shell running the same
// statement on the same file.
//
//   RANCHLY_SAMPLE=<data dir> bench_summary    (default /work/sample-250k)
#include "app/core/herdsummary.h"
#include "app/frmRanchly.h"
#include "db/appcontext.h"
#include "db/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

frmRanchly* g_home = nullptr;

// Runs the statement `runs` times in one sqlite3 process and returns the
// median of the shell's own timer, so process start-up is not counted.
double shellSeconds(const QString& file, const QString& sql, int runs)
{
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    for (int i = 0; i < runs; ++i)
        script += sql + QStringLiteral(";\n");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file});
    if (!shell.waitForStarted())
        return -1;
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    static const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    std::vector<double> times;
    for (auto it = timer.globalMatch(out); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble());
    if (times.empty())
        return -1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The shell runs right after each benchmark, so both see the same machine load.
void report(benchmark::State& state, double programSeconds)
{
    const double shell = shellSeconds(Database::currentPath(), HerdSummary::countingSql(), 15);
    state.counters["program_ms"] = programSeconds * 1000;
    state.counters["sqlite3_ms"] = shell * 1000;
    state.counters["ratio"] = shell > 0 ? programSeconds / shell : 0;
}

void BM_MooSumm(benchmark::State& state)
{
    QElapsedTimer t;
    qint64 ns = 0;
    for (auto _ : state) {
        t.start();
        g_home->MooSumm();
        ns += t.nsecsElapsed();
    }
    benchmark::DoNotOptimize(g_home->summaryList()->topLevelItemCount());
    report(state, ns / 1e9 / state.iterations());
}
BENCHMARK(BM_MooSumm)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_CountingSql(benchmark::State& state)
{
    QElapsedTimer t;
    qint64 ns = 0;
    for (auto _ : state) {
        t.start();
        const HerdSummary::Result r = HerdSummary::count(Database::connection());
        ns += t.nsecsElapsed();
        benchmark::DoNotOptimize(r.locations.size());
    }
    report(state, ns / 1e9 / state.iterations());
}
BENCHMARK(BM_CountingSql)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray dir = qgetenv("RANCHLY_SAMPLE");
    const QString dataDir = dir.isEmpty() ? QStringLiteral("/work/sample-250k") : QString::fromLocal8Bit(dir);
    AppContext::instance().setDataFolder(dataDir);
    const Database::Result opened = Database::open(dataDir);
    if (!opened.ok) {
        std::fprintf(stderr, "bench_summary: %s\n", qPrintable(opened.message));
        return 1;
    }
    frmRanchly home; // loads the summary once: the file is in the cache from here on
    g_home = &home;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
