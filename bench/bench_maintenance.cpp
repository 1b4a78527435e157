// Backup, the check of a restore candidate and the legacy import, against the sqlite3 shell.
#include "benchsupport.h"

#include "db/database.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/legacyimport.h"
#include "maintenance/core/restorecandidate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Wall time of one sqlite3 shell run, less the time the shell takes to start and open the file.
double shellRunSeconds(const QStringList& args)
{
    // Times the whole process from start to exit. The -1 removes the default 30-second limit,
    // which would cut a long run short.
    auto run = [](const QStringList& a) {
        QElapsedTimer t;
        t.start();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), a);
        shell.waitForFinished(-1);
        return t.nsecsElapsed() / 1e9;
    };
    // The first argument must be the database file, since the start-up run opens the same file
    // with a trivial query.
    const double startUp = run({args.first(), QStringLiteral("SELECT 1")});
    return run(args) - startUp;
}

void BM_BackupSampleHerd(benchmark::State& state)
{
    ensureApplication();
    const QString source = benchDatabasePath();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("backup.mdb"));
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        // Removed before the timer starts, so each pass writes a new file and the deletion is not
        // counted.
        QFile::remove(target);
        timer.start();
        const DatabaseFiles::Outcome done = DatabaseFiles::backup(source, target);
        nanos += timer.nsecsElapsed();
        if (!done.ok)
            state.SkipWithError(qPrintable(done.error));
    }
    double shell = 0;
    const QString shellTarget = dir.filePath(QStringLiteral("shell.mdb"));
    // The shell makes as many backups as the program did, so both averages rest on the same number
    // of runs.
    for (int i = 0; i < int(state.iterations()); ++i) {
        QFile::remove(shellTarget);
        // The quotes keep a target path with spaces together as one argument of the .backup
        // command.
        shell += shellRunSeconds({source, QStringLiteral(".backup '%1'").arg(shellTarget)});
    }
    // Decimal megabytes: 25,000,000 bytes shows as 25.
    state.counters["MB"] = QFile(source).size() / 1e6;
    reportAgainstShell(state, nanos / 1e9 / state.iterations(), shell / state.iterations());
}
BENCHMARK(BM_BackupSampleHerd)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the check reads: the header checks of opening, then the engine's integrity check.
void BM_CheckRestoreCandidate(benchmark::State& state)
{
    ensureApplication();
    const QString path = benchDatabasePath();
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        timer.start();
        const RestoreCandidate::Verdict v = RestoreCandidate::check(path);
        nanos += timer.nsecsElapsed();
        // The sample herd is a sound backup, so any other verdict means the check itself went
        // wrong and its time says nothing.
        if (v.kind != RestoreCandidate::Kind::Backup)
            state.SkipWithError(qPrintable(v.reason));
    }
    const double shell = sqliteShellSeconds(
        path,
        QStringLiteral("PRAGMA application_id; PRAGMA user_version; SELECT type, name FROM "
                       "sqlite_master; PRAGMA integrity_check(1);"),
        int(state.iterations()));
    reportAgainstShell(state, nanos / 1e9 / state.iterations(), shell);
}
BENCHMARK(BM_CheckRestoreCandidate)->Unit(benchmark::kMillisecond)->Iterations(1);

// The legacy herd of the tests: rows per second, whole import (new file included).
void BM_LegacyImport(benchmark::State& state)
{
    ensureApplication();
    // The macro has to be a string literal, because the compiler joins it to the rest of the path.
    const QString file = QStringLiteral(RANCHLY_FIXTURE_DIR "/legacy/legacy-small.mdb");
    QTemporaryDir dir;
    QElapsedTimer timer;
    qint64 nanos = 0;
    qint64 rows = 0;
    int n = 0;
    for (auto _ : state) {
        // The counter gives each pass a name of its own, so an import never meets the file of an
        // earlier one.
        const QString target = dir.filePath(QStringLiteral("herd-%1.mdb").arg(++n));
        timer.start();
        const LegacyImport::Outcome out = LegacyImport::build(file, target);
        nanos += timer.nsecsElapsed();
        if (!out.ok)
            state.SkipWithError(qPrintable(out.error));
        // Rows add up over the passes, as the nanoseconds do, so dividing one total by the other
        // gives the overall rate.
        rows += out.totalRows;
        QFile::remove(target);
    }
    // The empty database every import starts from, timed on its own.
    qint64 createNanos = 0;
    // Creating the empty file is averaged over five runs, each under its own name and deleted
    // outside the timer.
    for (int i = 0; i < 5; ++i) {
        const QString empty = dir.filePath(QStringLiteral("empty-%1.mdb").arg(i));
        timer.start();
        Database::create(empty);
        createNanos += timer.nsecsElapsed();
        QFile::remove(empty);
    }
    const double importMs = nanos / 1e6 / state.iterations();
    const double createMs = createNanos / 1e6 / 5;
    state.counters["ms_per_import"] = importMs;
    state.counters["create_ms"] = createMs;
    state.counters["rows_per_s"] = rows / (nanos / 1e9);
    // The rate without the cost of creating the file. With 500 rows, 30 ms per import and 10 ms
    // per creation it is 500 / 0.020, or 25,000 rows per second, against about 16,667 for the
    // whole import. When the import is not slower than the creation the counter is 0, which avoids
    // dividing by zero or a negative time.
    state.counters["rows_per_s_reading"] =
        importMs > createMs ? (rows / double(state.iterations())) / ((importMs - createMs) / 1e3)
                            : 0;
}
BENCHMARK(BM_LegacyImport)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
