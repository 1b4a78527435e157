// The general reports on the sample herd: the first page and the whole report
// written to a PDF, each beside the sqlite3 shell running the report's
// statements on the same file (see support/reportbench.h). Export Ranchly
// Data is also timed as its CSV export, the form it is mostly used in.
#include "benchsupport.h"
#include "reportbench.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

// Start and End span eleven calendar years and serve the AllYears cases; YearStart and YearEnd
// take in 2025 alone. Both ends are whole days passed on as dateFrom and dateTo.
const QDate Start(2016, 1, 1);
const QDate End(2026, 12, 31);
const QDate YearStart(2025, 1, 1);
const QDate YearEnd(2025, 12, 31);

// Builds the report data anew in each iteration and writes section after section into one sink.
// The definition is loaded once outside the clock, so parsing the .rpt file is not part of the
// time.
void exportCsv(benchmark::State& state)
{
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/Export.rpt"));
    if (!loaded.ok) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    Report::Connection connection;
    Report::Parameters params;
    params.today = BenchToday;
    QElapsedTimer t;
    qint64 ns = 0;
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        // The reset comes before the base reading; otherwise an earlier, higher peak would hide
        // what this iteration adds.
        resetPeakMemory();
        const double before = peakMemoryMB();
        const double cpuBefore = processCpuSeconds();
        t.start();
        Report::Data data(loaded.definition, connection.db(), params);
        // With the null device as sink, making the CSV text and the write calls count, but no disk
        // does.
        QFile sink(QStringLiteral("/dev/null"));
        sink.open(QIODevice::WriteOnly);
        QString error;
        for (int s = 0; s < loaded.definition.sections.size(); ++s)
            if (!ReportCsv::writeSection(data, s, &sink, {}, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        ns += t.nsecsElapsed();
        cpu += processCpuSeconds() - cpuBefore;
        peak = qMax(peak, peakMemoryMB() - before);
    }
    QString sql;
    for (const Report::Section& s : loaded.definition.sections)
        sql += s.sql + QStringLiteral(";\n");
    const double n = double(state.iterations());
    // Total nanoseconds become seconds per iteration: 3,000,000,000 ns over one iteration is 3 s.
    // The shell runs the joined statements twice, after the loop, and its own figure is per
    // repetition.
    reportAgainstShell(state, ns / 1e9 / n, sqliteShellTimes(benchDatabasePath(), sql, 2), cpu / n);
    state.counters["peak_growth_MB"] = peak;
}

} // namespace

int main(int argc, char** argv)
{
    // The two dates are the report's range; {} leaves a null date. InWithdrawal uses the same day
    // for both, a range of one day.
    const QVector<ReportCase> cases = {
        {"FarmSummary", "Herd Summary.rpt", {}, {}},
        {"PastureDetail", "Herd Detail.rpt", {}, {}},
        {"HerdHealth", "HerdHealth.rpt", {}, {}},
        {"EventsByPasture_OneYear", "AnimalEventReport.rpt", YearStart, YearEnd},
        {"EventsByPasture_AllYears", "AnimalEventReport.rpt", Start, End},
        {"FarmFinancial_OneYear", "Financial.rpt", YearStart, YearEnd},
        {"FarmFinancial_AllYears", "Financial.rpt", Start, End},
        {"CalfHistory_AllYears", "calfhist.rpt", Start, End},
        {"Sold_AllYears", "Sold.rpt", Start, End},
        {"Died_AllYears", "Died.rpt", Start, End},
        {"AnimalDetail", "animalid.rpt", {}, {}},
        {"EventByType_OneYear", "Events.rpt", YearStart, YearEnd},
        {"EventByType_AllYears", "Events.rpt", Start, End},
        {"Export", "Export.rpt", {}, {}},
        {"InWithdrawal", "Withdrawal.rpt", QDate(2026, 12, 1), QDate(2026, 12, 1)},
        {"YearEndHeadCount", "Head Count.rpt", YearStart, YearEnd},
        {"HerdCheck", "Herd Check.rpt", {}, {}},
    };
    // This call also creates the application and opens the database, so it comes before anything
    // runs. On false the process ends with 1 and no benchmark has started.
    if (!registerReportBenchmarks(cases))
        return 1;
    // The biggest report: 81,106 pages on the sample herd.
    registerJumpBackBenchmark({"Export", "Export.rpt", {}, {}});
    benchmark::RegisterBenchmark("BM_Csv/Export", exportCsv)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
