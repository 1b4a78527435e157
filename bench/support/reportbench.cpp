/*
 * Times reports loaded from .rpt files: drawing the first page, writing the whole PDF, and jumping
 * back from the last page. registerReportBenchmarks creates the application, fixes the day and
 * opens the database, so it must succeed before the registered benchmarks run. Registration only
 * stores a copy of each case; the library later calls run or jumpBack, and both have prepare load
 * the report. run then hands the same definition and parameters to shellTimes for the comparison
 * with the sqlite3 shell, which jumpBack does not make.
 */
#include "reportbench.h"

#include "benchsupport.h"
#include "db/database.h"
#include "db/dates.h"
#include "reports/core/cowcalfdata.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "reports/reportpainter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The statements each provider runs.
QStringList providerSql(const QString& provider)
{
    using namespace CowCalfData;
    // Built on the first call and kept. A provider that is not listed gives an empty list, so its
    // section adds nothing to the shell's script.
    static const QHash<QString, QStringList> sql = {
        {"cowsByLocation", {Sql::cowsWithLatestCalf()}},
        {"fieldSheet", {Sql::cowsWithLatestCalf()}},
        {"cowPerformance",
         {Sql::damAgeTable(), Sql::weanedCalves(), Sql::calvings(), Sql::activeCows()}},
        {"weanedCalves", {Sql::damAgeTable(), Sql::weanedCalves()}},
        {"calvingSeasons", {Sql::seasonCalves()}},
        {"heiferReplacements", {Sql::heifers(), Sql::damAgeTable(), Sql::weanedCalves()}},
        {"animalRecord", {QStringLiteral("SELECT * FROM AnimalHeader WHERE AnimalId = :animalid")}},
    };
    return sql.value(provider);
}

// The animal with the most events, for the animal detail report.
QVariant busiestAnimal(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT EventSubject FROM EventTable GROUP BY EventSubject "
                              "ORDER BY COUNT(*) DESC LIMIT 1")) &&
        q.next())
        return q.value(0);
    // A failed query and a herd without events both end here, with a null value that shellTimes
    // writes as NULL.
    return QVariant();
}

// A section's own SQL is used when it has any, otherwise the statements of its provider. The
// parameters go into the setup text, which the shell runs before its timer is on.
ShellTimes shellTimes(const Report::Definition& def, const Report::Parameters& p)
{
    QString sql;
    for (const Report::Section& s : def.sections) {
        const QStringList statements =
            s.sql.isEmpty() ? providerSql(s.provider) : QStringList{s.sql};
        for (const QString& st : statements)
            sql += st + QStringLiteral(";\n");
    }
    QString setup;
    for (const QString& name : Report::knownParameters()) {
        const QVariant v = p.value(name);
        // Text needs two layers of quotes: the double ones hold the shell's argument together, the
        // single ones make it an SQL string. A text value abc for x becomes .parameter set :x
        // "'abc'", while a number is written bare.
        setup += v.typeId() == QMetaType::QString
                     ? QStringLiteral(".parameter set :%1 \"'%2'\"\n").arg(name, v.toString())
                     : QStringLiteral(".parameter set :%1 %2\n")
                           .arg(name, v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    return sqliteShellTimes(benchDatabasePath(), sql, 2, setup);
}

// A report file made ready to lay out on the sample herd, as the case asks.
struct Prepared {
    Report::Definition def;
    ReportPaint::Geometry g;
    Report::PageSize size;
    Report::Parameters params;
    ReportPaint::Heading heading;
};

// On false the benchmark is already marked with the error, and the caller only has to return. The
// steps build on each other: the page size needs the geometry, and the heading needs the finished
// parameters.
bool prepare(benchmark::State& state, const ReportCase& c, Report::Connection& connection,
             Prepared* p)
{
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + QString::fromLatin1(c.file));
    if (!loaded.ok) {
        state.SkipWithError(qPrintable(loaded.error));
        return false;
    }
    // Copied because loaded ends with this function, while the report data is built from the
    // definition later.
    p->def = loaded.definition;
    p->g = ReportPaint::geometryFor(p->def);
    p->size = ReportPaint::pageSizeFor(p->def, p->g);
    p->params.dateFrom = c.from;
    p->params.dateTo = c.to;
    p->params.today = BenchToday;
    p->params.animalId = busiestAnimal(connection.db());
    p->heading = ReportPaint::headingFor(p->def, p->params, Report::farmHeading(connection.db()));
    return true;
}

// One page laid out and drawn as the preview shows it, at 100 %.
bool showPage(benchmark::State& state, Report::Pages& pages, int k, const Prepared& p)
{
    QVector<Report::Line> lines;
    if (!pages.page(k, &lines)) {
        state.SkipWithError(qPrintable(pages.error()));
        return false;
    }
    // Converts from 72 to 96 units per inch: a page of 612 by 792 becomes an image of 816 by 1056
    // pixels.
    const QSize px(qRound(p.g.page.width() * 96 / 72), qRound(p.g.page.height() * 96 / 72));
    QImage image(px, QImage::Format_RGB32);
    QPainter painter(&image);
    // k counts from 0, but the page number handed to the painter counts from 1.
    ReportPaint::paintPage(painter, QRectF(QPointF(0, 0), QSizeF(px)), p.g, p.heading, p.def, lines,
                           k + 1, pages.pageCount());
    return true;
}

// Serves both the first-page and the whole-report benchmark. Loading the definition and making the
// heading happen before the loop and are not timed; fetching, layout and drawing or writing are.
void run(benchmark::State& state, const ReportCase& c, bool firstPageOnly)
{
    Report::Connection connection;
    Prepared prepared;
    if (!prepare(state, c, connection, &prepared))
        return;
    const Report::Definition& def = prepared.def;
    const ReportPaint::Geometry& g = prepared.g;
    const Report::PageSize& size = prepared.size;
    const Report::Parameters& params = prepared.params;
    const ReportPaint::Heading& heading = prepared.heading;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    QElapsedTimer t;
    qint64 ns = 0;
    double cpu = 0;
    int pages = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const double before = peakMemoryMB();
        const double cpuBefore = processCpuSeconds();
        t.start();
        // Data and layout are new in each iteration, so no pages laid out by the previous one can
        // be reused.
        Report::Data data(def, connection.db(), params);
        Report::Pages layout(data, size);
        QString error;
        if (firstPageOnly) {
            if (!showPage(state, layout, 0, prepared))
                return;
        } else {
            if (!ReportPaint::writePdf(pdf, layout, g, heading, def, {}, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            pages = layout.pageCount();
        }
        ns += t.nsecsElapsed();
        cpu += processCpuSeconds() - cpuBefore;
        peak = qMax(peak, peakMemoryMB() - before);
    }
    const double n = double(state.iterations());
    // The shell runs the report's full statements in both modes, so the first-page ratio sets one
    // page against the complete queries.
    reportAgainstShell(state, ns / 1e9 / n, shellTimes(def, params), cpu / n);
    state.counters["peak_growth_MB"] = peak;
    // Only the whole report leaves a PDF and a page count to show; the size is that of the last
    // iteration's file.
    if (!firstPageOnly) {
        state.counters["pages"] = pages;
        state.counters["pdf_MB"] = QFileInfo(pdf).size() / 1048576.0;
    }
}

// Every page laid out once (not timed); then, standing at the last page, the
// jump back to the first and to the middle one, each laid out and drawn.
void jumpBack(benchmark::State& state, const ReportCase& c)
{
    Report::Connection connection;
    Prepared p;
    if (!prepare(state, c, connection, &p))
        return;
    Report::Data data(p.def, connection.db(), p.params);
    Report::Pages pages(data, p.size);
    if (!pages.layOutAll()) {
        state.SkipWithError(qPrintable(pages.error()));
        return;
    }
    // Page indexes count from 0: with 81 pages, last is 80 and the middle target is 40. A report
    // of one page has 0 for all of them.
    const int last = pages.pageCount() - 1;
    QElapsedTimer t;
    double worst = 0;
    for (auto _ : state) {
        double both = 0; // an iteration is the two jumps
        for (int target : {0, last / 2}) {
            // Goes back to the last page before the clock starts, so the second jump also begins
            // at the end and not at the first page.
            if (!showPage(state, pages, last, p))
                return;
            t.start();
            if (!showPage(state, pages, target, p))
                return;
            const double ms = t.nsecsElapsed() / 1e6;
            worst = qMax(worst, ms);
            both += ms;
        }
        // The library expects seconds. Jumps of 30 and 50 ms give an iteration of 0.08 s, while
        // worst_jump_ms keeps the slowest single jump, here 50.
        state.SetIterationTime(both / 1000);
    }
    state.counters["pages"] = pages.pageCount();
    state.counters["worst_jump_ms"] = worst;
}

} // namespace

void registerJumpBackBenchmark(const ReportCase& c)
{
    // The lambda holds its own copy of the case, because it runs long after this call and the
    // argument may be a temporary.
    benchmark::RegisterBenchmark((QByteArray("BM_JumpBack/") + c.name).constData(),
                                 [c](benchmark::State& s) { jumpBack(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
}

bool registerReportBenchmarks(const QVector<ReportCase>& cases)
{
    ensureApplication(true);
    // Set before any report is prepared, so that code asking Clock for the day gets the same fixed
    // day that prepare puts in the parameters.
    Clock::setToday(BenchToday);
    const Database::Result opened = Database::openFile(benchDatabasePath());
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return false;
    }
    // Each case becomes two benchmarks that differ only in the last argument of run. The first
    // page is repeated three times; the whole report runs once.
    for (const ReportCase& c : cases) {
        benchmark::RegisterBenchmark((QByteArray("BM_FirstPage/") + c.name).constData(),
                                     [c](benchmark::State& s) { run(s, c, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark((QByteArray("BM_Whole/") + c.name).constData(),
                                     [c](benchmark::State& s) { run(s, c, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}
