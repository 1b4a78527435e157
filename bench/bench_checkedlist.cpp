// Filling and sorting the checked cattle list, against the sqlite3 shell
// running the same SQL on the same file.
//
// Always on a herd of 10,000 animals (written to a temporary folder by the
// sample tool); with RANCHLY_BENCH_DATA set, also on that sample herd
// (250,000 animals and 2,500,000 events).
#include "benchsupport.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/statements.h"
#include "widgets/checkedcattlelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Registers its benchmarks at run time, because the herds' folders are known only once the program
// has started. Each benchmark first makes its herd the open database, then times CheckedCattleList
// filling itself or answering a heading click, and finally hands its mean to report for the
// comparison. The open herd's path is shared through g_file, so benchmarks on the same herd reuse
// one connection and the shell reads that same file. Registration must come before the run, and
// the temporary herd must outlive it.
const QString AnimalSql =
    QStringLiteral("SELECT AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName, "
                   "AnimalHeader.Description, AnimalHeader.Color, "
                   "AnimalHeader.DOB, AnimalHeader.AnimalId "
                   "FROM AnimalHeader INNER JOIN Type ON Type.TypeId = AnimalHeader.TypeCode "
                   "INNER JOIN Breed ON Breed.BreedId = AnimalHeader.Breed "
                   "INNER JOIN Pasture ON Pasture.PastureId = AnimalHeader.PastureId");
// Starts with a space so that it can follow either the bare selection or one ending in a WHERE
// clause.
const QString AnimalOrder = QStringLiteral(
    " ORDER BY Pasture.PastureDesc, Type.TypeDesc, Breed.BreedName, AnimalHeader.Tag");

const QString EventSql = QStringLiteral(
    "SELECT EventTable.EventId, EventTable.EventSubject, AnimalHeader.Tag, Type.TypeDesc, "
    "Breed.BreedName, "
    "EventTypeTable.EventType, EventTable.EventDate, EventTable.EventCost "
    "FROM EventTable INNER JOIN AnimalHeader ON AnimalHeader.AnimalId = EventTable.EventSubject "
    "INNER JOIN Type ON Type.TypeId = AnimalHeader.TypeCode "
    "INNER JOIN Breed ON Breed.BreedId = AnimalHeader.Breed "
    "INNER JOIN EventTypeTable ON EventTypeTable.EventTypeID = EventTable.EventType");

// In the order of AnimalSql's select list. The sort benchmarks pass positions in this list: 0 is
// Tag, 3 Description, 5 DOB. Moving a column means changing those numbers too.
QList<ListColumn> animalColumns()
{
    return {{"Tag"},     {"Type"}, {"Breed"}, {"Description"}, {"Color"}, {"DOB", ListColumn::Date},
            {"AnimalID"}};
}

// Matches EventSql's select list position by position; the sort by date relies on Event Date being
// at 6.
QList<ListColumn> eventColumns()
{
    return {{"Event ID"},
            {"Animal ID"},
            {"Tag #"},
            {"Type"},
            {"Breed"},
            {"Event"},
            {"Event Date", ListColumn::Date},
            {"Cost", ListColumn::Amount, 0, QStringLiteral("$ ##0.00")}};
}

QString g_file; // database file of the herd being measured

// Resident memory of this process in MB, from /proc/self/statm.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages, taken here as 4096 bytes each: 25,600 pages give 100
    // MB. A file with fewer fields gives 0, as does one that cannot be opened.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Takes the program's mean in milliseconds and passes it on in seconds. The SQL constants carry no
// semicolon, so the one that ends the shell's statement is added here.
void report(benchmark::State& state, double programMs, const QString& shellSql, int rows)
{
    state.counters["rows"] = rows;
    reportAgainstShell(state, programMs / 1000.0,
                       sqliteShellSeconds(g_file, shellSql + QLatin1Char(';'), 3));
}

// The list is built once outside the timing, while making the row reader is timed together with
// the fill. The mean comes from the summed nanoseconds: 3 runs totalling 3.6e9 ns give 1200 ms.
void fillBench(benchmark::State& state, const QList<ListColumn>& columns, const QString& sql)
{
    CheckedCattleList list(QStringLiteral("ListView1"));
    list.setColumns(columns);
    QElapsedTimer timer;
    qint64 ns = 0;
    int runs = 0;
    int rows = 0;
    for (auto _ : state) {
        timer.start();
        rows = list.fill(rowReader(sql));
        ns += timer.nsecsElapsed();
        ++runs;
    }
    report(state, ns / 1e6 / runs, sql, rows);
}

// The shell runs the same selection ordered by the clicked column.
void sortBench(benchmark::State& state, const QList<ListColumn>& columns, const QString& sql,
               int column, const QString& shellSql)
{
    CheckedCattleList list(QStringLiteral("ListView1"));
    list.setColumns(columns);
    // Filled once and untimed, so the clicks below measure sorting alone.
    const int rows = list.fill(rowReader(sql));
    // Sorting keeps nothing beyond a few bytes a row: the memory after the
    // sorts is the memory before them.
    const double before = residentMb();
    QElapsedTimer timer;
    qint64 ns = 0;
    int runs = 0;
    for (auto _ : state) {
        timer.start();
        list.clickHeading(column); // each click a full sort, the direction flipping
        ns += timer.nsecsElapsed();
        ++runs;
    }
    state.counters["RSS before MB"] = before;
    state.counters["RSS after MB"] = residentMb();
    // The program's mean mixes both directions, since each click flips the order, while the
    // shell's statement sorts one way only. With 3 iterations, two clicks go one way and one the
    // other.
    report(state, ns / 1e6 / runs, shellSql, rows);
}

bool openHerd(const QString& dataFolder)
{
    // A herd that is already open is kept, so only the first of several benchmarks in a row on it
    // pays for opening; that cost falls outside the timers.
    if (g_file == Database::pathFor(dataFolder))
        return true;
    Database::close();
    const Database::Result r = Database::open(dataFolder);
    if (!r.ok) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(dataFolder), qPrintable(r.message));
        return false;
    }
    // Set only after a successful open, because report gives this path to the shell.
    g_file = Database::pathFor(dataFolder);
    return true;
}

// Each benchmark opens its herd first, so herds of several sizes run in one go.
template <typename Fn>
void add(const QString& label, const QString& folder, Fn fn, int iterations = 0)
{
    // The folder and function are captured by value: the benchmark runs long after this call and
    // registerHerd have returned.
    auto* b = benchmark::RegisterBenchmark(label.toStdString().c_str(),
                                           [folder, fn](benchmark::State& s) {
                                               // SkipWithError only marks the benchmark as failed
                                               // and does not leave the function, so the return is
                                               // needed to keep fn from running without its herd.
                                               if (!openHerd(folder)) {
                                                   s.SkipWithError("cannot open the herd");
                                                   return;
                                               }
                                               fn(s);
                                           });
    b->Unit(benchmark::kMillisecond);
    // With 0 the library picks the count itself, and may call the benchmark several times with
    // growing counts, repeating the untimed fill and the shell run each time.
    if (iterations > 0)
        b->Iterations(iterations);
}

// The label becomes the name's prefix, as in "10k/fill animals", which the library's filter option
// can select. Without events a herd gets three benchmarks, with them seven.
void registerHerd(const QString& label, const QString& folder, bool events)
{
    const int few = events ? 3 : 0; // the sample herd: a few runs are plenty
    add(
        label + "/fill animals", folder,
        [](benchmark::State& s) { fillBench(s, animalColumns(), AnimalSql + AnimalOrder); }, few);
    add(
        label + "/sort by tag", folder,
        [](benchmark::State& s) {
            sortBench(s, animalColumns(), AnimalSql + AnimalOrder, 0,
                      AnimalSql + " ORDER BY AnimalHeader.Tag COLLATE NOCASE DESC");
        },
        few);
    add(
        label + "/sort by DOB", folder,
        [](benchmark::State& s) {
            // Column 5 is DOB. The shell's order has no NOCASE here, unlike the text columns.
            sortBench(s, animalColumns(), AnimalSql + AnimalOrder, 5,
                      AnimalSql + " ORDER BY AnimalHeader.DOB DESC");
        },
        few);
    if (!events)
        return;
    add(
        label + "/sort sold by tag", folder,
        [](benchmark::State& s) {
            // The condition is joined on before either order, as SQL requires, so the list and the
            // shell work on the same subset of animals.
            const QString sold = AnimalSql + " WHERE AnimalHeader.SoldCheckbox = 1";
            sortBench(s, animalColumns(), sold + AnimalOrder, 0,
                      sold + " ORDER BY AnimalHeader.Tag COLLATE NOCASE DESC");
        },
        few);
    add(
        label + "/sort sold by description", folder,
        [](benchmark::State& s) {
            const QString sold = AnimalSql + " WHERE AnimalHeader.SoldCheckbox = 1";
            sortBench(s, animalColumns(), sold + AnimalOrder, 3,
                      sold + " ORDER BY AnimalHeader.Description COLLATE NOCASE DESC");
        },
        few);
    add(
        label + "/fill events", folder,
        [](benchmark::State& s) { fillBench(s, eventColumns(), EventSql); }, 2);
    add(
        label + "/sort events by date", folder,
        [](benchmark::State& s) {
            // Two iterations give one sort in each direction. EventSql has no order of its own, so
            // the fill takes the events as the query returns them.
            sortBench(s, eventColumns(), EventSql, 6,
                      EventSql + " ORDER BY EventTable.EventDate DESC");
        },
        2);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come first: the list is a widget and applicationDirPath below needs an application
    // object.
    ensureApplication(true);
    benchmark::Initialize(&argc, argv);

    // A herd of 10,000 animals, written by the sample tool beside the program.
    QTemporaryDir dir;
    const QString tool =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../ranchly-sample"));
    // Waits for the tool to finish. A tool that cannot start or crashes gives a negative result,
    // so the test for non-zero catches those as well as its own error codes.
    if (QProcess::execute(tool, {dir.path(), QStringLiteral("10000"), QStringLiteral("0")}) != 0) {
        std::fprintf(stderr, "could not run %s\n", qPrintable(tool));
        return 1;
    }
    registerHerd(QStringLiteral("10k"), dir.path(), false);
    if (qEnvironmentVariableIsSet("RANCHLY_BENCH_DATA"))
        registerHerd(QStringLiteral("sample"), benchDataFolder(), true);
    benchmark::RunSpecifiedBenchmarks();
    // Closes the last herd while dir still exists; its folder is deleted when main returns, and
    // the 10k database may be the one still open.
    Database::close();
    benchmark::Shutdown();
    return 0;
}
