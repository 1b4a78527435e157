// The cow/calf reports on a cow-calf sample herd: time to the first page and
// to lay out the whole report, beside the sqlite3 shell running the
// statements the report's data needs (its providers' and its own) on the
// same file. The herd must come from ranchly-sample (spring seasons, weights).
#include "benchsupport.h"
#include "db/database.h"
#include "db/dates.h"
#include "reports/core/cowcalfdata.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "reports/reportpainter.h"

#include <QElapsedTimer>
#include <QHash>
#include <cstdio>

namespace {

const QDate Today(2026, 12, 13);

struct Case {
    const char* name;
    const char* file;
};

const Case Cases[] = {
    {"CowCalf", "CowCalf.rpt"},          {"CowPerformance", "cowperformance.rpt"},
    {"Weaning", "Weaning Report.rpt"},   {"CalvingSeason", "CalvingSeason.rpt"},
    {"FieldReport", "Field Report.rpt"}, {"HeiferReplacement", "Heifer Replacement.rpt"},
};

// The statements each provider runs.
QStringList providerSql(const QString& provider)
{
    using namespace CowCalfData;
    static const QHash<QString, QStringList> sql = {
        {"cowsByLocation", {Sql::cowsWithLatestCalf()}},
        {"fieldSheet", {Sql::cowsWithLatestCalf()}},
        {"cowPerformance",
         {Sql::damAgeTable(), Sql::weanedCalves(), Sql::calvings(), Sql::activeCows()}},
        {"weanedCalves", {Sql::damAgeTable(), Sql::weanedCalves()}},
        {"calvingSeasons", {Sql::seasonCalves()}},
        {"heiferReplacements", {Sql::damAgeTable(), Sql::weanedCalves(), Sql::heifers()}},
    };
    return sql.value(provider);
}

double shellSeconds(const Report::Definition& def, const Report::Parameters& p)
{
    QString sql;
    for (const Report::Section& s : def.sections) {
        const QStringList statements =
            s.sql.isEmpty() ? providerSql(s.provider) : QStringList{s.sql};
        for (const QString& st : statements)
            sql += st + QStringLiteral(";\n");
    }
    QString setup;
    for (const QString& name : Report::knownParameters())
        setup +=
            QStringLiteral(".parameter set :%1 \"'%2'\"\n").arg(name, p.value(name).toString());
    return sqliteShellSeconds(benchDatabasePath(), sql, 2, setup);
}

void run(benchmark::State& state, const Case& c, bool firstPageOnly)
{
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + QString::fromLatin1(c.file));
    if (!loaded.ok) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    Report::Parameters params;
    params.today = Today;
    const ReportPaint::Geometry g = ReportPaint::geometryFor(loaded.definition);
    Report::Connection connection;
    QElapsedTimer t;
    qint64 ns = 0;
    int pages = 0;
    for (auto _ : state) {
        t.start();
        Report::Data data(loaded.definition, connection.db(), params);
        Report::Pages layout(data, g.linesPerPage(), ReportPaint::ChartLines);
        QVector<Report::Line> lines;
        if (!(firstPageOnly ? layout.page(0, &lines) : layout.layOutAll())) {
            state.SkipWithError(qPrintable(layout.error()));
            return;
        }
        pages = layout.pageCount();
        ns += t.nsecsElapsed();
    }
    reportAgainstShell(state, ns / 1e9 / double(state.iterations()),
                       shellSeconds(loaded.definition, params));
    if (!firstPageOnly)
        state.counters["pages"] = pages;
}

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
