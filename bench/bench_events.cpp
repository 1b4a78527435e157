// Herd work on the large sample herd: an event with a split cost applied to
// 5,000 ticked animals and 2,000 ticked calves weaned, each beside the sqlite3
// shell running the same statements in one transaction on the same file.
#include "benchsupport.h"

#include "db/database.h"
#include "events/core/costsharing.h"
#include "events/core/eventrows.h"
#include "events/core/herdwork.h"
#include "events/core/weaning.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace {

// Both counts are exact requirements: herd() reports failure when the sample herd cannot supply
// this many animals and calves.
constexpr int Ticked = 5000;
constexpr int Calves = 2000;

// What the benchmarks below share. It is filled once by herd(), so a benchmark that changes the
// database has to put its rows back before the next pass or the next benchmark.
struct Herd {
    QString file;
    QList<qint64> animals; // ticked for the event, in list order
    qint64 biggest = 0;    // the location with the most active animals
    qint64 eventType = 0;
    QList<qint64> calves; // ticked for weaning
    // The type each calf had before weaning. Weaning overwrites TypeCode, so the reset can only be
    // written from this copy.
    QHash<qint64, int> calfType;
    bool ok = false;
};

// Gives "3,7,9" for the ids 3, 7 and 9, ready for an IN list, and an empty string for an empty
// list.
QString idList(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// Opens the database and picks the animals on the first call; later calls return the same object.
// The flag is set before the work starts, so a failed setup is not tried again and each later
// caller sees ok as false.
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
    if (pastures.isEmpty())
        return h;
    // The query sorts by number of active animals, so the first location is the biggest.
    h.biggest = pastures[0];
    QString error;
    // The biggest locations' animals, as the Work Cattle list shows them.
    for (qint64 p : pastures) {
        // The break leaves only the inner loop. The remaining locations are still listed, but the
        // full list takes no more animals from them.
        for (const QVariantList& row : HerdWork::cattleAtLocation(p, &error)) {
            if (h.animals.size() == Ticked)
                break;
            // Column 5 is the animal's id, the sixth column of the listing, as in the SELECT that
            // BM_WorkListBiggestLocation gives the shell.
            h.animals << row.at(5).toLongLong();
        }
    }
    // Any existing event type will do, so the first is taken. With none the id stays 0 and the
    // final check fails.
    const LookupList types = HerdWork::eventTypes();
    if (!types.rows.isEmpty())
        h.eventType = types.rows.first().id;
    // Unweaned calves of the three kinds, as the Wean Cattle lists show them.
    for (qint64 p : pastures) {
        for (int type : {Weaning::HeiferCalf, Weaning::SteerCalf, Weaning::BullCalf}) {
            for (const QVariantList& row : Weaning::calvesAtLocation(p, type, &error)) {
                if (h.calves.size() == Calves)
                    break;
                const qint64 id = row.at(5).toLongLong();
                QSqlQuery w(Database::connection());
                w.prepare(QStringLiteral("SELECT WeaningDate IS NULL AND WeaningWeight IS NULL "
                                         "FROM AnimalHeader WHERE AnimalId = ?"));
                w.addBindValue(id);
                // The reset in BM_Wean2000 writes NULL into both columns, so only calves that
                // start with both empty are taken; others would lose their recorded date or
                // weight.
                if (w.exec() && w.next() && w.value(0).toBool()) {
                    h.calves << id;
                    h.calfType[id] = type;
                }
            }
        }
    }
    // A listing error, a short list or a missing event type each makes the setup unusable, and the
    // benchmarks then skip instead of timing a smaller job.
    h.ok = error.isEmpty() && h.animals.size() == Ticked && h.calves.size() == Calves &&
           h.eventType != 0;
    return h;
}

// On an empty table MAX still yields one row, holding NULL, which reads as 0. Deleting the ids
// above 0 then clears just what was added.
qint64 lastEventId()
{
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("SELECT MAX(EventId) FROM EventTable"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

void BM_ApplySplitCost5000(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    // Taken before the first pass, this id separates the events that were there from those the
    // passes add, so one DELETE can remove either side's rows.
    const qint64 before = lastEventId();
    const QString removeAdded =
        QStringLiteral("DELETE FROM EventTable WHERE EventId > %1;").arg(before);
    double program = 0, shell = 0;
    qint64 shareUnits = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The split is part of the timed work: 12,345.67 over 5,000 animals is 2.469134 each
        // before any rounding to whole units.
        const CostSharing::RowCost cost = CostSharing::rowCost(
            QStringLiteral("12345.67"), CostSharing::Mode::SplitCost, h.animals.size());
        EventRows::NewEvents batch;
        batch.animals = h.animals;
        batch.eventType = h.eventType;
        batch.date = QDate(2026, 10, 5);
        batch.comment = QStringLiteral("fall shots");
        batch.cost = cost.cost;
        const EventRows::Outcome out = EventRows::add(batch);
        const double s = double(t.nsecsElapsed()) / 1e9;
        // With UseManualTime the reported time is the one set here, so the clean-up and the
        // shell's run further down stay out of it.
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        shareUnits = cost.cost->units();

        // The shell adds the same rows with the same statements, then both sets go again.
        state.PauseTiming();
        // The program's rows go first, so that the shell inserts into a table of the same size.
        QSqlQuery(Database::connection()).exec(removeAdded);
        // The type is looked up once, then each animal gets its own INSERT. The WHERE EXISTS adds
        // no row for an id that is not in AnimalHeader. The cost goes in as the program's own
        // share in units, so both sides store the same amount.
        QString sql = QStringLiteral("BEGIN;\nSELECT 1 FROM EventTypeTable WHERE EventTypeID = "
                                     "%1;\n")
                          .arg(h.eventType);
        for (qint64 id : h.animals)
            sql += QStringLiteral("INSERT INTO EventTable (EventSubject, DescriptionEvent, "
                                  "EventCost, EventType, EventDate) SELECT %1, 'fall shots', %2, "
                                  "%3, '2026-10-05' WHERE EXISTS (SELECT 1 FROM AnimalHeader "
                                  "WHERE AnimalId = %1);\n")
                       .arg(id)
                       .arg(shareUnits)
                       .arg(h.eventType);
        sql += QStringLiteral("COMMIT;");
        shell += sqliteShellSeconds(h.file, sql, 1);
        // An empty script with the DELETE beside it removes the shell's rows without adding to its
        // time.
        sqliteShellSeconds(h.file, QString(), 1, removeAdded);
        state.ResumeTiming();
    }
    // A unit is a hundredth of a cent, so 24,691 units would show as 246.91 cents.
    state.counters["share_cents"] = double(shareUnits) / 100.0;
    reportAgainstShell(state, program / double(state.iterations()),
                       shell / double(state.iterations()));
}

void BM_Wean2000(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    // Back to unweaned calves of their own kinds.
    QString reset;
    // Each kind needs its own TypeCode, so there is one UPDATE per kind, and a kind without calves
    // gets none.
    for (int type : {Weaning::HeiferCalf, Weaning::SteerCalf, Weaning::BullCalf}) {
        QList<qint64> ids;
        for (qint64 id : h.calves)
            if (h.calfType[id] == type)
                ids << id;
        if (!ids.isEmpty())
            reset += QStringLiteral("UPDATE AnimalHeader SET TypeCode = %1, WeaningDate = NULL, "
                                    "WeaningWeight = NULL WHERE AnimalId IN (%2);\n")
                         .arg(type)
                         .arg(idList(ids));
    }
    // The shell weans one calf per statement. The CASE maps the type by its current value: 5
    // becomes 3, 8 becomes 2, 9 becomes 4, and any other type stays as it is.
    QString wean = QStringLiteral("BEGIN;\n");
    for (qint64 id : h.calves)
        wean += QStringLiteral("UPDATE AnimalHeader SET WeaningDate = '2026-10-05', "
                               "WeaningWeight = 512.5, TypeCode = CASE TypeCode WHEN 5 THEN 3 "
                               "WHEN 8 THEN 2 WHEN 9 THEN 4 ELSE TypeCode END "
                               "WHERE AnimalId = %1;\n")
                    .arg(id);
    wean += QStringLiteral("COMMIT;");
    double program = 0, shell = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Date and weight match the values written into the shell's script; change them together.
        const EventRows::Outcome out = Weaning::wean({h.calves, QDate(2026, 10, 5), 512.5});
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        state.PauseTiming();
        // The program has just weaned these calves, so the reset goes along with the shell's
        // script; otherwise the shell would update animals that are weaned already.
        shell += sqliteShellSeconds(h.file, wean, 1, reset);
        sqliteShellSeconds(h.file, QString(), 1, reset); // calves again for the next round
        state.ResumeTiming();
    }
    reportAgainstShell(state, program / double(state.iterations()),
                       shell / double(state.iterations()));
}

// The list Work Cattle refills after each apply: the parameter row, then the saved query.
void BM_WorkListBiggestLocation(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    double program = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QString error;
        QElapsedTimer t;
        t.start();
        // Fetching and counting the rows are both inside the timed part; the count of the last
        // pass becomes the rows counter.
        rows = HerdWork::cattleAtLocation(h.biggest, &error).size();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
    }
    state.counters["rows"] = double(rows);
    // The order matters: the saved query takes its location from the PastureLookup row, so the
    // UPDATE has to come before the SELECT.
    const QString sql = QStringLiteral("UPDATE PastureLookup SET PastureLookup = %1;\n"
                                       "SELECT Tag, TypeDesc, BreedName, Description, Color, "
                                       "animalid FROM QueryAllCattleByPastureLookup;")
                            .arg(h.biggest);
    reportAgainstShell(state, program / double(state.iterations()),
                       sqliteShellSeconds(h.file, sql));
}

} // namespace

// The number of passes is fixed because each pass also builds and runs a long shell script outside
// the measured time.
BENCHMARK(BM_ApplySplitCost5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Wean2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_WorkListBiggestLocation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
