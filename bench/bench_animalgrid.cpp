// Animal Inquiry on the sample herd ("All"), against the sqlite3 shell running the SQL each job
// needs: opening to the first rows, a keystroke in a filter cell, a heading sort, grouping, and
// both exports.
#include "benchsupport.h"

#include "db/database.h"
#include "reports/core/animalgrid.h"
#include "reports/core/animalgridmodel.h"
#include "reports/core/gridexport.h"
#include "reports/frmanimaldetailselect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdlib>

using namespace AnimalGrid;

namespace {

// The grid's statement as the shell runs it, with an optional condition and order.
QString shellSql(const QString& where = QString(), const QString& order = QString())
{
    QString sql = statement(Status::All);
    sql.replace(QStringLiteral("LIMIT ?"), where + order + QStringLiteral(" LIMIT 250001;"));
    return sql;
}

bool openHerd(benchmark::State& state)
{
    ensureApplication(true);
    const Database::Result r = Database::openFile(benchDatabasePath());
    if (!r.ok)
        state.SkipWithError(qPrintable(r.message));
    return r.ok;
}

std::shared_ptr<const Rows> readAll()
{
    auto rows = std::make_shared<Rows>();
    QString error;
    if (!load(Database::openReader(), Status::All, rows.get(), &error)) {
        // A figure taken on a failed read would pass for a measured one.
        std::fprintf(stderr, "read failed: %s\n", qPrintable(error));
        std::exit(2);
    }
    return rows;
}

double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The window from its opening to the "All" rows shown, read off the GUI thread.
void BM_GridOpenAll(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    const double before = residentMegabytes();
    double nanos = 0;
    double withGrid = 0;
    int rows = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        frmanimaldetailselect w;
        w.findChild<QRadioButton*>(QStringLiteral("Option4"))->click();
        while (w.isReading())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        nanos += timer.nsecsElapsed();
        rows = w.model()->rowCount();
        withGrid = residentMegabytes();
    }
    state.counters["rows"] = rows;
    state.counters["rss_before_mb"] = before;
    state.counters["rss_with_grid_mb"] = withGrid;
    const QString path = Database::currentPath();
    Database::close();
    reportAgainstShell(state, nanos / 1e9 / state.iterations(),
                       sqliteShellSeconds(path, shellSql(), 3));
}
BENCHMARK(BM_GridOpenAll)->Unit(benchmark::kMillisecond)->Iterations(2);

// One keystroke in a filter cell narrowing all rows; the shell filters with LIKE.
void BM_FilterKeystroke(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    const int column = int(state.range(0));
    AnimalGridModel model;
    model.setRows(readAll());
    // The first letter of the first row's value, as a user would type it.
    const QString typed = model.rows()->cell(0, column).left(1);
    QStringList filter(ColumnCount);
    filter[column] = typed;
    double nanos = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        model.setFilterTexts({});
        timer.start();
        model.setFilterTexts(filter);
        nanos += timer.nsecsElapsed();
    }
    state.counters["rows"] = model.rowCount();
    const QString field = column == Location ? QStringLiteral("Pasture.PastureName")
                                             : QStringLiteral("AnimalHeader.Tag");
    const QString path = Database::currentPath();
    Database::close();
    reportAgainstShell(
        state, nanos / 1e9 / state.iterations(),
        sqliteShellSeconds(path,
                           shellSql(QStringLiteral("WHERE %1 LIKE '%2%' ").arg(field, typed))));
}
BENCHMARK(BM_FilterKeystroke)->Arg(Location)->Arg(Tag)->Unit(benchmark::kMillisecond);

// A heading click on Tag; the shell orders by tag without case.
void BM_HeadingSort(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    AnimalGridModel model;
    model.setRows(readAll());
    double nanos = 0;
    QElapsedTimer timer;
    bool down = false;
    for (auto _ : state) {
        timer.start();
        model.sortBy(Tag, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        nanos += timer.nsecsElapsed();
        down = !down;
    }
    const QString path = Database::currentPath();
    Database::close();
    reportAgainstShell(
        state, nanos / 1e9 / state.iterations(),
        sqliteShellSeconds(
            path, shellSql({}, QStringLiteral("ORDER BY AnimalHeader.Tag COLLATE NOCASE"))));
}
BENCHMARK(BM_HeadingSort)->Unit(benchmark::kMillisecond);

// Grouping by Location, then Type; the shell orders by both.
void BM_GroupLocationType(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    AnimalGridModel model;
    model.setRows(readAll());
    double nanos = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        model.setGroupColumns({});
        timer.start();
        model.setGroupColumns({Location, Type});
        nanos += timer.nsecsElapsed();
    }
    state.counters["groups"] = model.rowCount();
    const QString path = Database::currentPath();
    Database::close();
    reportAgainstShell(
        state, nanos / 1e9 / state.iterations(),
        sqliteShellSeconds(path, shellSql({}, QStringLiteral("ORDER BY Pasture.PastureName "
                                                             "COLLATE NOCASE, Type.TypeDesc "
                                                             "COLLATE NOCASE"))));
}
BENCHMARK(BM_GroupLocationType)->Unit(benchmark::kMillisecond);

// Every row to a file; the shell writes the same query with `.mode csv`.
void BM_Export(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    const bool html = state.range(0) == 1;
    AnimalGridModel model;
    model.setRows(readAll());
    QList<int> columns;
    for (int c = 0; c < ColumnCount; ++c)
        columns << c;
    QTemporaryDir dir;
    const QString file = dir.filePath(html ? GridExport::HtmlFileName : GridExport::CsvFileName);
    double nanos = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const bool ok = html
                            ? GridExport::writeHtml(file, *model.rows(), model.shownRows(), columns)
                            : GridExport::writeCsv(file, *model.rows(), model.shownRows(), columns);
        nanos += timer.nsecsElapsed();
        if (!ok)
            state.SkipWithError("export failed");
    }
    state.counters["bytes"] = double(QFile(file).size());
    const QString path = Database::currentPath();
    Database::close();
    reportAgainstShell(state, nanos / 1e9 / state.iterations(),
                       sqliteShellSeconds(path, shellSql(), 3,
                                          QStringLiteral(".mode csv\n.headers on\n.output %1")
                                              .arg(dir.filePath(QStringLiteral("shell.csv")))));
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
