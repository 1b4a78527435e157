// The herd on a PostgreSQL server: the sample herd copied to a throwaway
// cluster (started here from Debian's packages, as the server tests do), and
// the jobs a rancher waits for, each beside psql running the same SQL on the
// same server in the same run (program_ms, psql_ms, ratio).
#include "benchsupport.h"

#include "app/core/herdsummary.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/statements.h"
#include "events/core/eventlisting.h"
#include "lists/core/cattlemoves.h"
#include "maintenance/core/herdcopy.h"
#include "reports/core/animalgrid.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportdefinition.h"
#include "reports/core/reportfiles.h"
#include "reports/reportpainter.h"
#include "widgets/checkedcattlelist.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Set in main before the first call of cluster(). It serves both as the script's folder argument
// and as the host in the connection strings, where a path means a Unix socket folder.
QString g_cluster;    // the cluster's folder (its socket is there)
// Shared by the copy, the program's own connection and psqlSeconds, so the program and psql work
// on the same database.
QString g_connection; // the herd's database on it

// Runs the script with an action, "start" or "stop", and waits up to 300,000 ms, which is five
// minutes. A timeout, a crash and a non-zero exit code all give false. The script's error output
// goes straight to this process's own.
bool cluster(const char* action)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"),
            {QStringLiteral(RANCHLY_SOURCE_DIR "/tests/server/pgcluster.sh"),
             QString::fromLatin1(action), g_cluster});
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Seconds per repetition that psql spends on `sql` by its own \timing (the
// server's work and the rows' transfer, not psql's start-up); output thrown
// away. `setup` runs once first, untimed. NaN when psql failed.
double psqlSeconds(const QString& sql, int repeats, const QString& setup = QString())
{
    // The setup text stands before \timing on, so its statements print no time and stay out of the
    // sum.
    QString script = setup + QStringLiteral("\n\\timing on\n");
    for (int i = 0; i < repeats; ++i)
        script += sql + QStringLiteral("\n");
    QProcess psql;
    // -X keeps a user's psqlrc from changing the session. ON_ERROR_STOP turns a refused statement
    // into a non-zero exit code, which is tested below. -o discards the query results only; the
    // Time lines still arrive on standard output, where they are collected.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-o"),
                QStringLiteral("/dev/null"), QStringLiteral("-d"), g_connection});
    if (!psql.waitForStarted())
        return std::nan("");
    psql.write(script.toUtf8());
    // psql reads its script from standard input and ends at end of file. Without this close, the
    // unlimited wait below would not return.
    psql.closeWriteChannel();
    psql.waitForFinished(-1);
    const QString out = QString::fromUtf8(psql.readAllStandardOutput());
    if (psql.exitCode() != 0) {
        std::fprintf(stderr, "psql failed: %s\n", psql.readAllStandardError().constData());
        return std::nan("");
    }
    // For long statements psql adds a readable form in brackets after the milliseconds; the
    // pattern stops at "ms" and so matches both forms.
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    double ms = 0;
    int found = 0;
    for (auto m = time.globalMatch(out); m.hasNext();) {
        ms += m.next().captured(1).toDouble();
        ++found;
    }
    // Each statement prints its own line, so the sum is divided by the repetitions and not by the
    // lines found. Two statements repeated 5 times give ten lines; if these add up to 250 ms, the
    // result is 250 / 1000 / 5 = 0.05 s. No line at all gives NaN, not a time of zero.
    return found == 0 ? std::nan("") : ms / 1000.0 / repeats;
}

// Takes seconds and shows milliseconds: 0.02 s against 0.01 s gives 20, 10 and a ratio of 2, so a
// ratio above 1 means the program took longer. A NaN from psqlSeconds marks the benchmark as
// failed.
void reportAgainstPsql(benchmark::State& state, double programSeconds, double psql)
{
    state.counters["program_ms"] = programSeconds * 1000.0;
    state.counters["psql_ms"] = psql * 1000.0;
    state.counters["ratio"] = programSeconds / psql;
    if (std::isnan(psql))
        state.SkipWithError("psql could not run the same SQL");
}

QString idList(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// Times the whole count() call on the open connection, then has psql run the PostgreSQL form of
// the counting statement ten times. psql starts after the loop, so the two don't compete for the
// server.
void BM_Server_HerdSummary(benchmark::State& state)
{
    QElapsedTimer t;
    qint64 ns = 0;
    for (auto _ : state) {
        t.start();
        const HerdSummary::Result r = HerdSummary::count(Database::connection());
        ns += t.nsecsElapsed();
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
    }
    reportAgainstPsql(state, ns / 1e9 / double(state.iterations()),
                      psqlSeconds(HerdSummary::countingSql(Dialect::Engine::PostgreSQL) + ";", 10));
}
// MinTime lets the library choose the number of iterations so that they fill about three seconds;
// the average therefore divides by state.iterations().
BENCHMARK(BM_Server_HerdSummary)->Unit(benchmark::kMillisecond)->MinTime(3);

// The checked list of the work windows filled with 10,000 animals.
void BM_Server_Fill10k(benchmark::State& state)
{
    // The program and psql get this same text. The inner joins drop an animal whose type or breed
    // has no match, so the rows counter shows what was really listed, which can be below 10,000.
    const QString sql = QStringLiteral(
        "SELECT AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName, AnimalHeader.Description, "
        "AnimalHeader.Color, AnimalHeader.DOB, AnimalHeader.AnimalId FROM AnimalHeader "
        "INNER JOIN Type ON Type.TypeId = AnimalHeader.TypeCode INNER JOIN Breed ON "
        "Breed.BreedId = AnimalHeader.Breed WHERE AnimalHeader.AnimalId <= 10000");
    // The columns follow the order of the SELECT list, seven on each side; a change to one needs
    // the same change in the other. The list is created once, so later iterations fill a list that
    // already holds rows.
    CheckedCattleList list(QStringLiteral("ListView1"));
    list.setColumns({{"Tag"},
                     {"Type"},
                     {"Breed"},
                     {"Description"},
                     {"Color"},
                     {"DOB", ListColumn::Date},
                     {"AnimalID"}});
    QElapsedTimer t;
    qint64 ns = 0;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        rows = list.fill(rowReader(sql));
        ns += t.nsecsElapsed();
    }
    state.counters["rows"] = rows;
    reportAgainstPsql(state, ns / 1e9 / double(state.iterations()), psqlSeconds(sql + ";", 5));
}
BENCHMARK(BM_Server_Fill10k)->Unit(benchmark::kMillisecond)->MinTime(2);

// 5,000 ticked animals of the biggest locations moved, in one batch.
void BM_Server_Relocate5000(benchmark::State& state)
{
    QSqlQuery q(Database::connection());
    // Locations come back with the most active animals first, so few of them are needed to gather
    // the 5,000 ids.
    q.exec(QStringLiteral("SELECT PastureId FROM AnimalHeader WHERE SoldCheckbox = 0 AND "
                          "DiedCheckBox = 0 GROUP BY PastureId ORDER BY COUNT(*) DESC"));
    QList<qint64> pastures;
    while (q.next())
        pastures << q.value(0).toLongLong();
    QList<qint64> ids;
    // Takes the id from index 5 of each row, so this depends on the column order of
    // activeInLocation. Once 5,000 ids are held, further rows are passed over.
    for (qint64 p : pastures)
        for (const QStringList& row : CattleMoves::activeInLocation(p))
            if (ids.size() < 5000)
                ids << row.at(5).toLongLong();
    // The loop indexes pastures[0] and pastures[1], so fewer than two locations must stop here, as
    // must a herd with too few active animals.
    if (ids.size() < 5000 || pastures.size() < 2) {
        state.SkipWithError("not 5,000 active animals");
        return;
    }
    double program = 0, psql = 0;
    bool there = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const CattleMoves::Outcome out =
            CattleMoves::relocate(ids, there ? pastures[0] : pastures[1]);
        const double s = double(t.nsecsElapsed()) / 1e9;
        // The benchmark is registered with UseManualTime, so this value is the time the library
        // reports. The same seconds are added to program for the comparison with psql.
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        // psql moves them back with the statements the program runs, in one transaction.
        state.PauseTiming();
        // Three statements for each of the 5,000 animals, with BEGIN and COMMIT around them, make
        // 15,002 timed statements. psqlSeconds adds up all their times, and with one repetition
        // the sum is the cost of the whole batch.
        QString sql = QStringLiteral("BEGIN;\n");
        const QString back = QString::number(there ? pastures[1] : pastures[0]);
        for (qint64 id : ids)
            sql += QStringLiteral("UPDATE AnimalLookup SET AnimalID = %1;\n"
                                  "SELECT AnimalId FROM QueryAniimalHeader;\n"
                                  "UPDATE QueryAniimalHeader SET PastureId = %2 WHERE "
                                  "AnimalId = %1;\n")
                       .arg(id)
                       .arg(back);
        sql += QStringLiteral("COMMIT;");
        psql += psqlSeconds(sql, 1);
        there = !there;
        state.ResumeTiming();
    }
    // Both totals cover the same iterations, so dividing each by the count gives the mean of one
    // batch on either side.
    reportAgainstPsql(state, program / double(state.iterations()),
                      psql / double(state.iterations()));
}
BENCHMARK(BM_Server_Relocate5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// Edit Events with every event listed: the first rows shown, and the whole listing.
void editEvents(benchmark::State& state, bool firstRows)
{
    QElapsedTimer t;
    double head = 0, whole = 0;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        // Starts at zero in every iteration and is filled by the callback while read() is still
        // working, on the same clock that later gives the whole time.
        double headAt = 0;
        EventListing::Rows listing;
        QString error;
        const ReadConnection reader = Database::openReader(ReadConnection::Api::Engine);
        if (!EventListing::read(reader, {}, &listing, &error, {}, nullptr,
                                [&](EventListing::Rows&&) { headAt = t.nsecsElapsed() / 1e9; })) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        whole += t.nsecsElapsed() / 1e9;
        head += headAt;
        rows = listing.size();
    }
    state.counters["rows"] = rows;
    const QString names = QStringLiteral("SELECT EventTypeID, EventType FROM EventTypeTable ORDER "
                                         "BY EventTypeID;\nSELECT TypeId, TypeDesc FROM Type;\n"
                                         "SELECT BreedId, BreedName FROM Breed;\n");
    // Stands for the first rows shown: up to 500 events of the lowest event type number, undated
    // ones first, then by date, with the event id settling equal dates.
    const QString first = QStringLiteral(
        "SELECT e.EventId, e.EventSubject, e.EventDate, e.EventCost, a.Tag, a.TypeCode, a.Breed "
        "FROM EventTable AS e JOIN AnimalHeader AS a ON a.AnimalId = e.EventSubject WHERE "
        "e.EventType = (SELECT min(EventTypeID) FROM EventTypeTable) ORDER BY e.EventType, "
        "e.EventDate NULLS FIRST, e.EventId LIMIT 500;\n");
    const QString rest =
        QStringLiteral("SELECT AnimalId, Tag, TypeCode, Breed FROM AnimalHeader;\n"
                       "SELECT EventId, EventSubject, EventType, EventDate, EventCost FROM "
                       "EventTable ORDER BY EventId;\n");
    const double n = double(state.iterations());
    // Each figure meets only the work it needed. The first rows are set against the lookup names
    // and the 500 events; the whole listing adds the full animal and event tables.
    if (firstRows)
        reportAgainstPsql(state, head / n, psqlSeconds(names + first, 3));
    else
        reportAgainstPsql(state, whole / n, psqlSeconds(names + first + rest, 3));
}
void BM_Server_EditEventsFirstRows(benchmark::State& state)
{
    editEvents(state, true);
}
void BM_Server_EditEventsWhole(benchmark::State& state)
{
    editEvents(state, false);
}
BENCHMARK(BM_Server_EditEventsFirstRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Server_EditEventsWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

// Farm Financial for one year, every page laid out and written to a PDF.
void BM_Server_FarmFinancialYear(benchmark::State& state)
{
    // Looks for the report from the program's folder first and falls back to the source tree when
    // that path does not exist.
    const QString path = ReportFiles::find(QCoreApplication::applicationDirPath(),
                                           QStringLiteral("REPORTS/Financial.rpt"));
    const Report::Loaded loaded = Report::load(
        QFileInfo::exists(path) ? path
                                : QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/Financial.rpt"));
    if (!loaded.ok) {
        state.SkipWithError(qPrintable(loaded.error));
        return;
    }
    const QDate from(2025, 1, 1), to(2025, 12, 31);
    QString error;
    // The range is stored in the database once, before the clock starts; each iteration then gets
    // its parameters through readParameters. The same from and to go into psql's statements below.
    if (!Report::writeDateRange(from, to, Database::connection(), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTemporaryDir out;
    QElapsedTimer t;
    qint64 ns = 0;
    int pageCount = 0;
    for (auto _ : state) {
        // The clock covers opening the connection, reading the parameters, fetching the data,
        // layout and the PDF. Only loading the definition and storing the range stay outside.
        t.start();
        Report::Connection connection;
        Report::Parameters params;
        if (!Report::readParameters(connection.db(), &params, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        Report::Data data(loaded.definition, connection.db(), params);
        const ReportPaint::Geometry g = ReportPaint::geometryFor(loaded.definition);
        Report::Pages pages(data, ReportPaint::pageSizeFor(loaded.definition, g));
        const ReportPaint::Heading heading = ReportPaint::headingFor(
            loaded.definition, params, Report::farmHeading(connection.db()));
        if (!ReportPaint::writePdf(out.filePath(QStringLiteral("f.pdf")), pages, g, heading,
                                   loaded.definition, {}, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        pageCount = pages.pageCount();
        ns += t.nsecsElapsed();
    }
    state.counters["pages"] = pageCount;
    QString sql;
    // A section without SQL gives psql nothing to run and is left out. For the others, the named
    // placeholders become quoted literals, as no values are bound here: :datefrom turns into
    // '2025-01-01'. The search ignores case, so :DateFrom is replaced too.
    for (const Report::Section& s : loaded.definition.sections) {
        if (s.sql.isEmpty())
            continue;
        QString one = Dialect::statementFor(s.sql, Dialect::Engine::PostgreSQL);
        one.replace(QStringLiteral(":datefrom"),
                    QStringLiteral("'%1'").arg(from.toString(Qt::ISODate)), Qt::CaseInsensitive);
        one.replace(QStringLiteral(":dateto"), QStringLiteral("'%1'").arg(to.toString(Qt::ISODate)),
                    Qt::CaseInsensitive);
        one.replace(QStringLiteral(":today"),
                    QStringLiteral("'%1'").arg(QDate::currentDate().toString(Qt::ISODate)),
                    Qt::CaseInsensitive);
        sql += one + QStringLiteral(";\n");
    }
    reportAgainstPsql(state, ns / 1e9 / double(state.iterations()), psqlSeconds(sql, 3));
}
BENCHMARK(BM_Server_FarmFinancialYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The herd grid opened on "All": every animal read into the grid's columns.
void BM_Server_GridOpen(benchmark::State& state)
{
    QElapsedTimer t;
    qint64 ns = 0;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        AnimalGrid::Rows grid;
        QString error;
        // The reader is opened inside the timed part, so the figure includes connecting as well as
        // reading the rows.
        if (!AnimalGrid::load(Database::openReader(), AnimalGrid::Status::All, &grid, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        ns += t.nsecsElapsed();
        rows = int(grid.size());
    }
    state.counters["rows"] = rows;
    QString sql = AnimalGrid::serverStatement(AnimalGrid::Status::All);
    // psql has no value for $1, so the limit is written in. The semicolon comes with it:
    // psqlSeconds adds only line ends, and without it the three repetitions would run together
    // into one statement.
    sql.replace(QStringLiteral("LIMIT $1"), QStringLiteral("LIMIT 250001;"));
    reportAgainstPsql(state, ns / 1e9 / double(state.iterations()), psqlSeconds(sql, 3));
}
BENCHMARK(BM_Server_GridOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The Qt application must exist before the list widget is built and before the program's
    // folder is asked for.
    ensureApplication(true);
    // The first ten hex digits of the hash make a folder name that is the same for the same data
    // folder in every run and differs between data folders. It also stays short however long the
    // data path is, which matters because the path of a Unix socket is limited to about a hundred
    // bytes.
    const QByteArray hash =
        QCryptographicHash::hash(benchDataFolder().toUtf8(), QCryptographicHash::Md5).toHex();
    g_cluster = QStringLiteral("/tmp/ranchly-bench-pg-") + QString::fromLatin1(hash.left(10));
    if (!cluster("start")) {
        std::fprintf(stderr, "bench_server: the PostgreSQL cluster cannot start\n");
        return 1;
    }
    // A new database has to be created from a connection to another one, so this string names
    // postgres, while g_connection names herd.
    const QString admin = QStringLiteral("host=%1 user=ranchly dbname=postgres").arg(g_cluster);
    g_connection = QStringLiteral("host=%1 user=ranchly dbname=herd").arg(g_cluster);
    QProcess create;
    create.start(QStringLiteral("psql"),
                 {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), admin,
                  QStringLiteral("-c"), QStringLiteral("CREATE DATABASE herd")});
    // The result is not examined: if herd already exists, the statement fails and the run goes on
    // to the copy, whose own outcome decides.
    create.waitForFinished(-1);
    std::fprintf(stderr, "bench_server: copying the sample herd to the server ...\n");
    QElapsedTimer copying;
    copying.start();
    const HerdCopy::Outcome copied = HerdCopy::copy(benchDataFolder(), g_connection);
    if (!copied.ok) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(copied.error));
        // From here on the cluster is running, so each early return stops it first; it would
        // otherwise outlive this process.
        cluster("stop");
        return 1;
    }
    std::fprintf(stderr, "bench_server: copied %lld rows in %.1f s\n",
                 static_cast<long long>(copied.totalRows), copying.elapsed() / 1000.0);
    // Opens the connection that Database::connection() hands to the benchmarks, so it has to come
    // after the copy and before they run.
    const Database::Result opened = Database::openServer(g_connection);
    if (!opened.ok) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(opened.message));
        cluster("stop");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program's connection is closed before the server is stopped, so the server doesn't go
    // down under an open session.
    Database::close();
    cluster("stop");
    return 0;
}
