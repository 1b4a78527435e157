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
    return QVariant();
}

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
        setup += v.typeId() == QMetaType::QString
                     ? QStringLiteral(".parameter set :%1 \"'%2'\"\n").arg(name, v.toString())
                     : QStringLiteral(".parameter set :%1 %2\n")
                           .arg(name, v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    return sqliteShellTimes(benchDatabasePath(), sql, 2, setup);
}

void run(benchmark::State& state, const ReportCase& c, bool firstPageOnly)
{
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + QString::fromLatin1(c.file));
    if (!loaded.ok) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    const Report::Definition& def = loaded.definition;
    const ReportPaint::Geometry g = ReportPaint::geometryFor(def);
    const Report::PageSize size = ReportPaint::pageSizeFor(def, g);
    Report::Connection connection;
    Report::Parameters params;
    params.dateFrom = c.from;
    params.dateTo = c.to;
    params.today = BenchToday;
    params.animalId = busiestAnimal(connection.db());
    const ReportPaint::Heading heading =
        ReportPaint::headingFor(def, params, Report::farmHeading(connection.db()));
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
        Report::Data data(def, connection.db(), params);
        Report::Pages layout(data, size);
        QString error;
        if (firstPageOnly) {
            QVector<Report::Line> lines;
            if (!layout.page(0, &lines)) {
                state.SkipWithError(qPrintable(layout.error()));
                return;
            }
            // Drawn as the preview shows it, at 100 %.
            const QSize px(qRound(g.page.width() * 96 / 72), qRound(g.page.height() * 96 / 72));
            QImage image(px, QImage::Format_RGB32);
            QPainter painter(&image);
            ReportPaint::paintPage(painter, QRectF(QPointF(0, 0), QSizeF(px)), g, heading, def,
                                   lines, 1, 0);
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
    reportAgainstShell(state, ns / 1e9 / n, shellTimes(def, params), cpu / n);
    state.counters["peak_growth_MB"] = peak;
    if (!firstPageOnly) {
        state.counters["pages"] = pages;
        state.counters["pdf_MB"] = QFileInfo(pdf).size() / 1048576.0;
    }
}

} // namespace

bool registerReportBenchmarks(const QVector<ReportCase>& cases)
{
    ensureApplication(true);
    Clock::setToday(BenchToday);
    const Database::Result opened = Database::openFile(benchDatabasePath());
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return false;
    }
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
