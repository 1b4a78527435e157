// Relocating and selling 5,000 ticked animals on the large sample herd, beside
// the sqlite3 shell running the same statements in one transaction.
#include "benchsupport.h"

#include "db/database.h"
#include "lists/core/cattlemoves.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

// herd() accepts exactly this many animals; with fewer the benchmarks skip.
constexpr int Ticked = 5000;

// Shared by the benchmarks below and filled once by herd(), so the ticked animals must be active
// again when a benchmark ends.
struct Herd {
    QString file;
    QList<qint64> ids; // the ticked animals, in list order
    qint64 from = 0;   // the location with the most active animals
    qint64 to = 0;     // the next biggest
    bool ok = false;
};

// The first call opens the database and picks the animals, and later calls return the same object.
// Because the flag is set first, a failed setup stays failed with ok as false and is not repeated.
Herd& herd()
{
    static Herd h;
    static bool loaded = false;
    if (loaded)
        return h;
    loaded = true;
    ensureApplication();
    const QString folder = benchScratchCopy();
    if (!Database::open(folder).ok)
        return h;
    h.file = Database::pathFor(folder);
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral(
        "SELECT PastureId FROM AnimalHeader WHERE SoldCheckbox = 0 AND DiedCheckBox = 0 "
        "GROUP BY PastureId ORDER BY COUNT(*) DESC"));
    QList<qint64> pastures;
    while (q.next())
        pastures << q.value(0).toLongLong();
    // Relocating needs a place to leave and a place to go, so one location with active animals is
    // not enough.
    if (pastures.size() < 2)
        return h;
    h.from = pastures[0];
    h.to = pastures[1];
    // The biggest locations' active animals, as their lists show them.
    for (qint64 p : pastures) {
        // Locations come biggest first, and one that holds fewer than 5,000 animals is topped up
        // from the next. Once the list is full, the break ends each later location at its first
        // row.
        for (const QStringList& row : CattleMoves::activeInLocation(p)) {
            if (h.ids.size() == Ticked)
                break;
            // Column 5 of a listing row holds the animal's id as text.
            h.ids << row.at(5).toLongLong();
        }
    }
    h.ok = h.ids.size() == Ticked;
    return h;
}

// Each statement passed in must end with its own semicolon, since COMMIT follows directly. Without
// the transaction SQLite would commit after each statement, and the shell's time would be mostly
// commits.
QString inOneTransaction(const QString& statements)
{
    return "BEGIN;\n" + statements + "COMMIT;";
}

// Gives "3,7,9" for the ids 3, 7 and 9, as an IN list needs it.
QString idList(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

void BM_Relocate5000(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    double program = 0, shell = 0;
    bool there = false;
    for (auto _ : state) {
        const qint64 target = there ? h.from : h.to;
        QElapsedTimer t;
        t.start();
        const CattleMoves::Outcome out = CattleMoves::relocate(h.ids, target);
        const double s = double(t.nsecsElapsed()) / 1e9;
        // The benchmark reports this time, because it is registered with UseManualTime; building
        // and running the shell's script below is left out.
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        // The shell moves them back with the same statements the program runs.
        state.PauseTiming();
        const QString back = QString::number(there ? h.to : h.from);
        QString sql;
        // Three statements per animal: the id goes into the AnimalLookup row, the saved query is
        // read, and the location is then updated through that query. The first arg fills both %1
        // marks with the id, the second puts the location in %2.
        for (qint64 id : h.ids)
            sql += QStringLiteral(
                       "UPDATE AnimalLookup SET AnimalID = %1;\n"
                       "SELECT AnimalId FROM QueryAniimalHeader;\n"
                       "UPDATE QueryAniimalHeader SET PastureId = %2 WHERE AnimalId = %1;\n")
                       .arg(id)
                       .arg(back);
        shell += sqliteShellSeconds(h.file, inOneTransaction(sql), 1);
        state.ResumeTiming();
    }
    reportAgainstShell(state, program / double(state.iterations()),
                       shell / double(state.iterations()));
}

void BM_Sell5000(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    // Undoes a sale in full: the animals were picked as active, so clearing the checkbox, price
    // and date makes them active again.
    const QString reset =
        QStringLiteral("UPDATE AnimalHeader SET SoldCheckbox = 0, SellPrice = NULL, "
                       "SoldDate = NULL WHERE AnimalId IN (%1);")
            .arg(idList(h.ids));
    // Prices are stored in ten-thousandths of a dollar, so 4500000 is the 450 dollars the program
    // is given below. Price and date must stay equal on both sides.
    QString sell;
    for (qint64 id : h.ids)
        sell +=
            QStringLiteral("UPDATE AnimalHeader SET SellPrice = 4500000, SoldDate = '2026-10-05', "
                           "SoldCheckbox = 1 WHERE AnimalId = %1;\n")
                .arg(id);
    double program = 0, shell = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The whole list goes in one call, while the shell gets one UPDATE per animal inside a
        // single transaction.
        const CattleMoves::Outcome out = CattleMoves::remove(
            h.ids, {CattleMoves::Removal::Sold, Money::fromDollars(450), QDate(2026, 10, 5)});
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        state.PauseTiming();
        // The program has already sold these animals, so the reset goes along with the script and
        // the shell sells active animals as well.
        shell += sqliteShellSeconds(h.file, inOneTransaction(sell), 1, reset);
        sqliteShellSeconds(h.file, QString(), 1, reset); // active again for the next round
        state.ResumeTiming();
    }
    reportAgainstShell(state, program / double(state.iterations()),
                       shell / double(state.iterations()));
}

void BM_ListLocation(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    // The shell gets the program's own listing statement, with the location's id written in place
    // of the placeholder.
    QString sql = CattleMoves::activeInLocationSql();
    sql.replace(QLatin1Char('?'), QString::number(h.from));
    double program = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Only the size is kept, but the full list of rows is built inside the timed part.
        rows = CattleMoves::activeInLocation(h.from).size();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
    }
    state.counters["rows"] = double(rows);
    reportAgainstShell(state, program / double(state.iterations()),
                       sqliteShellSeconds(h.file, sql + ";"));
}

} // namespace

// Benchmarks run in the order they are registered, on the one shared herd. The sale resets its
// animals after each pass, so the listing that follows still finds them active.
BENCHMARK(BM_Relocate5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Sell5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListLocation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
