// The herd summary on the sample herd: MooSumm (count and fill the list) and
// the counting statement alone, beside the sqlite3 shell running the same
// statement on the same file.
#include "app/core/herdsummary.h"
#include "app/frmRanchly.h"
#include "benchsupport.h"
#include "db/appcontext.h"
#include "db/database.h"

#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<frmRanchly> g_home;

// The shell runs right after each benchmark, so both see the same machine load.
void report(benchmark::State& state, double programSeconds)
{
    const double shell = sqliteShellSeconds(benchDatabasePath(),
                                            HerdSummary::countingSql() + QStringLiteral(";"), 10);
    reportAgainstShell(state, programSeconds, shell);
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
    report(state, ns / 1e9 / double(state.iterations()));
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
    report(state, ns / 1e9 / double(state.iterations()));
}
BENCHMARK(BM_CountingSql)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    ensureApplication(true);
    const QString dataDir = benchDataFolder();
    AppContext::instance().setDataFolder(dataDir);
    const Database::Result opened = Database::open(dataDir);
    if (!opened.ok) {
        std::fprintf(stderr, "bench_summary: %s\n", qPrintable(opened.message));
        return 1;
    }
    g_home =
        std::make_unique<frmRanchly>(); // loads the summary once: the file is cached from here on

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_home.reset();
    Database::close();
    return 0;
}
