// The Edit / View listings and the Cattle Detail load on the sample herd, against the sqlite3
// shell.
#include "benchsupport.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "lists/core/editviewlistings.h"
#include "lists/frmEditViewCattle.h"
#include "register/core/animaldetail.h"
#include "widgets/checkedcattlelist.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

using EditViewListings::Kind;

// On failure the run is already marked as skipped with the database's own message, so a caller
// only has to return before it uses the connection.
bool openHerd(benchmark::State& state)
{
    ensureApplication(true);
    const Database::Result r = Database::openFile(benchDatabasePath());
    if (!r.ok)
        state.SkipWithError(qPrintable(r.message));
    return r.ok;
}

// The location with the most active animals: the longest Active listing.
qint64 busiestPasture()
{
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral(
        "SELECT PastureId FROM AnimalHeader WHERE SoldCheckbox = 0 AND DiedCheckBox = 0 "
        "GROUP BY PastureId ORDER BY count(*) DESC LIMIT 1"));
    // With no active animal in the herd the query gives no row and the id is 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The statement as the shell runs it, the bound id written in.
QString shellSql(Kind kind, qint64 pastureId)
{
    QString sql = EditViewListings::statement(kind, pastureId).sql;
    // The replace changes each question mark in the text, so a statement with two placeholders
    // gets the same id in both and the shell has nothing to bind.
    sql.replace(QLatin1Char('?'), QString::number(pastureId));
    return sql + QLatin1Char(';');
}

// The window's whole listing: columns, query, rows into the list.
void BM_EditViewListing(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    // The registered arguments 0, 1 and 2 are cast straight to Kind, so the enum's order decides
    // which listing a run times. A value that is neither Active nor Dead ends in the sold listing.
    const Kind kind = Kind(state.range(0));
    const qint64 pasture = busiestPasture();
    double nanos = 0;
    int rows = 0;
    {
        // The window is built before the timer starts, so its construction is not counted. The
        // block destroys it before Database::close() ends the connection.
        frmEditViewCattle w;
        auto* box = w.findChild<QComboBox*>(QStringLiteral("dcPasture"));
        // findData gives -1 for a location missing from the box, which leaves nothing selected.
        box->setCurrentIndex(box->findData(pasture));
        QElapsedTimer timer;
        for (auto _ : state) {
            timer.start();
            if (kind == Kind::Active)
                w.ViewActiveCattle();
            else if (kind == Kind::Dead)
                w.ViewDeadCattle();
            else
                w.ViewSoldCattle();
            // The passes add up in one total. Divided by 1e9 and the number of passes it gives
            // seconds per listing: 50,000,000 ns over 10 passes is 0.005 s.
            nanos += timer.nsecsElapsed();
            rows = w.list()->rowCount();
        }
    }
    // The path is taken while the database is still open, because the shell runs on that file
    // after the close.
    const QString path = Database::currentPath();
    Database::close();
    state.counters["rows"] = rows;
    reportAgainstShell(state, nanos / 1e9 / state.iterations(),
                       sqliteShellSeconds(path, shellSql(kind, pasture)));
}
BENCHMARK(BM_EditViewListing)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Cattle Detail's load: the animal with its names, and both parent labels.
void BM_DetailLoad(benchmark::State& state)
{
    if (!openHerd(state))
        return;
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral(
        "SELECT AnimalId FROM AnimalHeader WHERE SireId IS NOT NULL AND DamId IS NOT NULL "
        "ORDER BY AnimalId DESC LIMIT 1"));
    // When no animal has both parents recorded, the load is timed on id 1.
    const qint64 id = q.next() ? q.value(0).toLongLong() : 1;
    QElapsedTimer timer;
    double nanos = 0;
    for (auto _ : state) {
        timer.start();
        AnimalDetail::Record r;
        if (AnimalDetail::load(id, &r) != AnimalDetail::Outcome::Done)
            state.SkipWithError("animal not found");
        // Nothing else uses the labels, so DoNotOptimize keeps the compiler from dropping the
        // results.
        benchmark::DoNotOptimize(AnimalDetail::parentLabels(r.sireId));
        benchmark::DoNotOptimize(AnimalDetail::parentLabels(r.damId));
        nanos += timer.nsecsElapsed();
    }
    const QString path = Database::currentPath();
    Database::close();
    // One arg call fills all the %1 marks. The shell finds each parent through a subquery on the
    // animal's row, where the program takes the ids from the record it loaded.
    const QString sql =
        QStringLiteral(
            "SELECT * FROM Breed INNER JOIN (Type INNER JOIN (AnimalHeader INNER JOIN Pasture "
            "ON AnimalHeader.PastureId = Pasture.PastureId) ON Type.TypeId = "
            "AnimalHeader.TypeCode) "
            "ON Breed.BreedId = AnimalHeader.Breed WHERE AnimalHeader.AnimalId = %1; "
            "SELECT Tag, Description FROM AnimalHeader WHERE AnimalId = "
            "(SELECT SireId FROM AnimalHeader WHERE AnimalId = %1); "
            "SELECT Tag, Description FROM AnimalHeader WHERE AnimalId = "
            "(SELECT DamId FROM AnimalHeader WHERE AnimalId = %1);")
            .arg(id);
    reportAgainstShell(state, nanos / 1e9 / state.iterations(), sqliteShellSeconds(path, sql, 20));
}
BENCHMARK(BM_DetailLoad)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
