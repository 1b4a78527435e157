// Reports on the sample herd: time to the first page, time to lay out the
// whole report (every page, every total), and the peak memory of the whole
// run, beside the sqlite3 shell running the report's statements on the same
// file. Export Ranchly Data is timed as its CSV export.
#include "benchsupport.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "reports/reportpainter.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

struct Case {
    const char* name;
    const char* file;
    QDate from;
    QDate to;
    bool csv = false;
};

const QDate Today(2026, 12, 13);

QString reportPath(const char* file)
{
    return QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + QString::fromLatin1(file);
}

// Peak resident memory since the last reset, in MB (Linux).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

Report::Parameters parametersFor(const Case& c)
{
    Report::Parameters p;
    p.dateFrom = c.from;
    p.dateTo = c.to;
    p.today = Today;
    return p;
}

double shellSeconds(const Report::Definition& def, const Report::Parameters& p)
{
    QString sql;
    for (const Report::Section& s : def.sections)
        if (!s.sql.isEmpty())
            sql += s.sql + QStringLiteral(";\n");
    QString setup;
    for (const QString& name : Report::knownParameters())
        setup +=
            QStringLiteral(".parameter set :%1 \"'%2'\"\n").arg(name, p.value(name).toString());
    return sqliteShellSeconds(benchDatabasePath(), sql, 2, setup);
}

void run(benchmark::State& state, const Case& c, bool firstPageOnly)
{
    const Report::Loaded loaded = Report::load(reportPath(c.file));
    if (!loaded.ok) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    const Report::Parameters params = parametersFor(c);
    const ReportPaint::Geometry g = ReportPaint::geometryFor(loaded.definition);
    Report::Connection connection;
    QElapsedTimer t;
    qint64 ns = 0;
    int pages = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = peakMB();
        t.start();
        Report::Data data(loaded.definition, connection.db(), params);
        if (c.csv && !firstPageOnly) {
            QFile sink(QStringLiteral("/dev/null"));
            sink.open(QIODevice::WriteOnly);
            QString error;
            for (int s = 0; s < loaded.definition.sections.size(); ++s)
                if (!ReportCsv::writeSection(data, s, &sink, {}, &error)) {
                    state.SkipWithError(qPrintable(error));
                    return;
                }
        } else {
            Report::Pages layout(data, g.linesPerPage(), ReportPaint::ChartLines);
            QVector<Report::Line> lines;
            const bool ok = firstPageOnly ? layout.page(0, &lines) : layout.layOutAll();
            if (!ok) {
                state.SkipWithError(qPrintable(layout.error()));
                return;
            }
            pages = layout.pageCount();
        }
        ns += t.nsecsElapsed();
        peak = qMax(peak, peakMB() - before);
    }
    reportAgainstShell(state, ns / 1e9 / double(state.iterations()),
                       shellSeconds(loaded.definition, params));
    if (!firstPageOnly) {
        state.counters["pages"] = pages;
        state.counters["peak_growth_MB"] = peak;
    }
}

const Case Cases[] = {
    {"FarmSummary", "Herd Summary.rpt", {}, {}},
    {"FarmFinancial_OneYear", "Financial.rpt", QDate(2025, 1, 1), QDate(2025, 12, 31)},
    {"FarmFinancial_AllYears", "Financial.rpt", QDate(2016, 1, 1), QDate(2026, 12, 31)},
    {"EventByType_OneYear", "Events.rpt", QDate(2025, 1, 1), QDate(2025, 12, 31)},
    {"EventByType_AllYears", "Events.rpt", QDate(2016, 1, 1), QDate(2026, 12, 31)},
    {"PastureDetail", "Herd Detail.rpt", {}, {}},
    {"HerdHealth", "HerdHealth.rpt", {}, {}},
    {"InWithdrawal", "Withdrawal.rpt", QDate(2026, 12, 1), QDate(2026, 12, 1)},
    {"YearEndHeadCount", "Head Count.rpt", QDate(2025, 1, 1), QDate(2025, 12, 31)},
    {"HerdCheck", "Herd Check.rpt", {}, {}},
    {"ExportCsv", "Export.rpt", {}, {}, true},
};

} // namespace

int main(int argc, char** argv)
{
    ensureApplication(true);
    Clock::setToday(Today);
    // Reports read the herd in use.
    const Database::Result opened = Database::openFile(benchDatabasePath());
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return 1;
    }
    for (const Case& c : Cases) {
        if (!c.csv)
            benchmark::RegisterBenchmark((QByteArray("BM_FirstPage/") + c.name).constData(),
                                         [c](benchmark::State& s) { run(s, c, true); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        benchmark::RegisterBenchmark((QByteArray("BM_Whole/") + c.name).constData(),
                                     [c](benchmark::State& s) { run(s, c, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
