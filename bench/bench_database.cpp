// Opening the sample herd and the parameter-table round trip, against the sqlite3 shell.
#include "benchsupport.h"

#include "db/database.h"
#include "db/statements.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

// What opening checks and sets, as the shell would run it.
const char* const OpenSql =
    "PRAGMA application_id; PRAGMA user_version; SELECT type, name FROM sqlite_master; "
    "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";

void BM_OpenSampleHerd(benchmark::State& state)
{
    ensureApplication();
    const QString path = benchDatabasePath();
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        timer.start();
        const Database::Result r = Database::openFile(path);
        nanos += timer.nsecsElapsed();
        if (!r.ok)
            state.SkipWithError(qPrintable(r.message));
        Database::close();
    }
    // Each shell repetition opens the file afresh (the schema is read by the first
    // statement after it); an open is shorter than the shell's timer can show.
    const QString open = QStringLiteral(".open \"%1\"\n").arg(path) + QString::fromLatin1(OpenSql);
    reportAgainstShell(state, nanos / 1e9 / state.iterations(),
                       sqliteShellWallSeconds(path, open, 20));
}
BENCHMARK(BM_OpenSampleHerd)->Unit(benchmark::kMillisecond)->Iterations(20);

// Write a location into PastureLookup, commit, read its animals through the view.
void BM_ParameterRoundTrip(benchmark::State& state)
{
    ensureApplication();
    const QString folder = benchScratchCopy();
    if (!Database::open(folder).ok) {
        state.SkipWithError("cannot open");
        return;
    }
    QElapsedTimer timer;
    qint64 nanos = 0;
    int pasture = 1;
    qint64 rows = 0;
    for (auto _ : state) {
        pasture = pasture % 40 + 1;
        timer.start();
        QString error;
        if (!writeParameter(QStringLiteral("PastureLookup"), QStringLiteral("PastureLookup"),
                            pasture, &error))
            state.SkipWithError(qPrintable(error));
        readRows(QStringLiteral("SELECT * FROM QueryPasturelookup"), {},
                 [&rows](const QVariantList&) { ++rows; });
        nanos += timer.nsecsElapsed();
    }
    const QString path = Database::pathFor(folder);
    Database::close();
    // The same work per round: a changed value written and committed, then the view read.
    QString rounds;
    for (int i = 0; i < 10; ++i)
        rounds +=
            QStringLiteral(
                "UPDATE PastureLookup SET PastureLookup = %1; SELECT * FROM QueryPasturelookup;\n")
                .arg(i % 40 + 1);
    const double shell = sqliteShellSeconds(path, rounds, 1) / 10;
    state.counters["rows_read"] = double(rows) / state.iterations();
    reportAgainstShell(state, nanos / 1e9 / state.iterations(), shell);
}
BENCHMARK(BM_ParameterRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
