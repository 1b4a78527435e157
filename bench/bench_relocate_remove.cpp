// Relocating and removing 5,000 ticked animals on the large sample herd, beside
// the sqlite3 shell running the same statements in one transaction.
#include "sampleherd.h"

#include "db/database.h"
#include "lists/core/cattlemoves.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Ticked = 5000;

struct Herd {
    QTemporaryDir dir;
    QString file;
    QList<qint64> ids; // the ticked animals, in list order
    qint64 from = 0;   // the location with the most active animals
    qint64 to = 0;     // another location
    bool ok = false;
};

Herd& herd()
{
    static Herd h;
    static bool loaded = false;
    if (loaded)
        return h;
    loaded = true;
    h.file = SampleHerd::copyInto(h.dir);
    if (h.file.isEmpty() || !Database::openFile(h.file).ok)
        return h;
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("SELECT PastureId FROM AnimalHeader WHERE SoldCheckbox = 0 AND DiedCheckBox = 0 "
                          "GROUP BY PastureId ORDER BY COUNT(*) DESC"));
    QList<qint64> pastures;
    while (q.next())
        pastures << q.value(0).toLongLong();
    if (pastures.size() < 2)
        return h;
    h.from = pastures[0];
    h.to = pastures[1];
    // The biggest locations' active animals, as their lists show them.
    for (qint64 p : pastures) {
        for (const QStringList& row : CattleMoves::activeInLocation(p)) {
            if (h.ids.size() == Ticked)
                break;
            h.ids << row.at(5).toLongLong();
        }
    }
    h.ok = h.ids.size() == Ticked;
    return h;
}

QByteArray inOneTransaction(const QByteArray& statements)
{
    return ".output /dev/null\nPRAGMA synchronous = FULL;\nBEGIN;\n" + statements + "COMMIT;\n";
}

void report(benchmark::State& state, double programSeconds, double shellSeconds)
{
    const double program = programSeconds / double(state.iterations());
    const double shell = shellSeconds / double(state.iterations());
    state.counters["program_s"] = program;
    state.counters["sqlite3_s"] = shell;
    state.counters["ratio"] = shell > 0 ? program / shell : 0;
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
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        // The shell moves them back (or on) with the same statements.
        const qint64 shellTarget = there ? h.to : h.from;
        QByteArray sql;
        for (qint64 id : h.ids)
            sql += "UPDATE AnimalLookup SET AnimalID = " + QByteArray::number(id)
                + ";\nSELECT AnimalId FROM QueryAniimalHeader;\n"
                  "UPDATE QueryAniimalHeader SET PastureId = " + QByteArray::number(shellTarget)
                + " WHERE AnimalId = " + QByteArray::number(id) + ";\n";
        state.PauseTiming();
        const double sh = SampleHerd::sqlite3Seconds(h.file, inOneTransaction(sql));
        state.ResumeTiming();
        if (sh < 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        shell += sh;
    }
    report(state, program, shell);
}

void BM_Sell5000(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    QByteArray idList;
    for (qint64 id : h.ids)
        idList += (idList.isEmpty() ? "" : ",") + QByteArray::number(id);
    const QByteArray reset = inOneTransaction("UPDATE AnimalHeader SET SoldCheckbox = 0, SellPrice = NULL, "
                                              "SoldDate = NULL WHERE AnimalId IN (" + idList + ");\n");
    double program = 0, shell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SampleHerd::sqlite3Seconds(h.file, reset);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const CattleMoves::Outcome out = CattleMoves::remove(
            h.ids, {CattleMoves::Removal::Sold, Money::fromDollars(450), QDate(2026, 10, 5)});
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
        if (!out.ok) {
            state.SkipWithError(qPrintable(out.error));
            return;
        }
        QByteArray sql;
        for (qint64 id : h.ids)
            sql += "UPDATE AnimalHeader SET SellPrice = 4500000, SoldDate = '2026-10-05', SoldCheckbox = 1 "
                   "WHERE AnimalId = " + QByteArray::number(id) + ";\n";
        state.PauseTiming();
        SampleHerd::sqlite3Seconds(h.file, reset);
        const double sh = SampleHerd::sqlite3Seconds(h.file, inOneTransaction(sql));
        state.ResumeTiming();
        if (sh < 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        shell += sh;
    }
    SampleHerd::sqlite3Seconds(h.file, reset);
    report(state, program, shell);
}

void BM_ListLocation(benchmark::State& state)
{
    Herd& h = herd();
    if (!h.ok) {
        state.SkipWithError("no sample herd");
        return;
    }
    const QByteArray sql = "SELECT AnimalHeader.Tag, Type.TypeDesc, Breed.BreedName, AnimalHeader.Description, "
        "AnimalHeader.Color, AnimalHeader.AnimalId FROM Breed INNER JOIN ((Type INNER JOIN AnimalHeader ON "
        "Type.TypeId = AnimalHeader.TypeCode) INNER JOIN Pasture ON AnimalHeader.PastureId = Pasture.PastureId) "
        "ON Breed.BreedId = AnimalHeader.Breed WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 "
        "AND AnimalHeader.PastureId = " + QByteArray::number(h.from) + " ORDER BY Pasture.PastureDesc COLLATE NOCASE, "
        "Type.TypeDesc COLLATE NOCASE, Breed.BreedName COLLATE NOCASE, AnimalHeader.Tag COLLATE NOCASE, "
        "AnimalHeader.AnimalId;\n";
    double program = 0, shell = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = CattleMoves::activeInLocation(h.from).size();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
        state.PauseTiming();
        shell += SampleHerd::sqlite3Seconds(h.file, ".output /dev/null\n" + sql);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    report(state, program, shell);
}

} // namespace

BENCHMARK(BM_Relocate5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Sell5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListLocation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    return 0;
}
