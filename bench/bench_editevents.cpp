// Edit Events on the large sample herd: listing every event, sorting it,
// one type over one year, and changing and deleting 10,000 ticked events,
// each beside the sqlite3 shell running the SQL the job needs.
#include "benchsupport.h"

#include "db/backgroundtask.h"
#include "db/database.h"
#include "events/core/eventedits.h"
#include "events/core/eventlisting.h"
#include "events/eventlistmodel.h"
#include "events/frmEditEvents.h"

#include <QApplication>
#include <cstdlib>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <unistd.h>

namespace {

// The listing as the window's four statements have always written it.
const QString ListingSql = QStringLiteral(
    "SELECT EventTable.EventId, AnimalHeader.AnimalId, Type.TypeDesc, Breed.BreedName, "
    "EventTypeTable.EventType , EventTable.EventCost, EventTable.EventDate, AnimalHeader.Tag, "
    "AnimalHeader.SoldCheckBox, AnimalHeader.DiedCheckBox FROM Type INNER JOIN (Breed INNER JOIN "
    "(AnimalHeader INNER JOIN (EventTypeTable INNER JOIN EventTable ON "
    "EventTypeTable.EventTypeID = EventTable.EventType) ON AnimalHeader.AnimalId = "
    "EventTable.EventSubject) ON (Breed.BreedId = AnimalHeader.Breed)) ON Type.TypeId = "
    "AnimalHeader.TypeCode");

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Listing {
    std::shared_ptr<EventListing::Rows> rows;
    double seconds = 0;
    double firstRowsSeconds = 0; // until the first rows could be shown
    int firstRows = 0;
    double rssBefore = 0, rssAfter = 0;
};

Listing& allEvents()
{
    static Listing l;
    if (l.rows)
        return l;
    ensureApplication();
    if (!Database::isOpen())
        Database::openFile(benchDatabasePath());
    l.rssBefore = residentMegabytes();
    l.rows = std::make_shared<EventListing::Rows>();
    QString error;
    QElapsedTimer t;
    t.start();
    auto head = [&t](EventListing::Rows&& first) {
        l.firstRowsSeconds = double(t.nsecsElapsed()) / 1e9;
        l.firstRows = first.size();
    };
    if (!EventListing::read(Database::openReader(ReadConnection::Api::Engine), {}, l.rows.get(),
                            &error, {}, nullptr, head)) {
        // A figure taken on a failed listing would pass for a measured one.
        std::fprintf(stderr, "listing failed: %s\n", qPrintable(error));
        std::exit(2);
    }
    l.seconds = double(t.nsecsElapsed()) / 1e9;
    l.rssAfter = residentMegabytes();
    return l;
}

// The window as a rancher opens it: until its first rows show, and until the
// whole listing is known, with the memory it then holds.
void BM_OpenWindow(benchmark::State& state)
{
    ensureApplication(true);
    const Database::Result r = Database::openFile(benchDatabasePath());
    if (!r.ok) {
        state.SkipWithError(qPrintable(r.message));
        return;
    }
    const double before = residentMegabytes();
    double firstRows = 0, whole = 0, rss = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        frmEditEvents w;
        w.show();
        while (w.isBusy() && w.listModel()->rowCount() == 0)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        QApplication::processEvents(); // the rows painted
        firstRows = double(t.nsecsElapsed()) / 1e9;
        while (w.isBusy())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        whole = double(t.nsecsElapsed()) / 1e9;
        rss = residentMegabytes();
        state.SetIterationTime(whole);
    }
    state.counters["first_rows_s"] = firstRows;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_open_MB"] = rss;
    reportAgainstShell(
        state, whole,
        sqliteShellSeconds(benchDatabasePath(),
                           ListingSql + " ORDER BY EventTable.EventType, EventTable.EventDate;",
                           1));
    Database::close();
}

void BM_ListAllEvents(benchmark::State& state)
{
    double program = 0;
    Listing& l = allEvents();
    for (auto _ : state) {
        state.SetIterationTime(l.seconds);
        program += l.seconds;
    }
    state.counters["rows"] = double(l.rows->size());
    state.counters["first_rows"] = l.firstRows;
    state.counters["first_rows_s"] = l.firstRowsSeconds;
    state.counters["rss_before_MB"] = l.rssBefore;
    state.counters["rss_after_MB"] = l.rssAfter;
    reportAgainstShell(
        state, program / double(state.iterations()),
        sqliteShellSeconds(benchDatabasePath(),
                           ListingSql + " ORDER BY EventTable.EventType, EventTable.EventDate;",
                           1));
}

void sortBy(benchmark::State& state, int column, const QString& orderBy)
{
    Listing& l = allEvents();
    double program = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::vector<quint32> order =
            EventListModel::sortedOrder(*l.rows, column, Qt::DescendingOrder);
        benchmark::DoNotOptimize(order.data());
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
    }
    state.counters["rss_MB"] = residentMegabytes();
    reportAgainstShell(
        state, program / double(state.iterations()),
        sqliteShellSeconds(benchDatabasePath(), ListingSql + " ORDER BY " + orderBy + ";", 1));
}

void BM_SortByEventDate(benchmark::State& state)
{
    sortBy(state, EventListModel::EventDate, QStringLiteral("EventTable.EventDate DESC"));
}

void BM_SortByTag(benchmark::State& state)
{
    sortBy(state, EventListModel::Tag, QStringLiteral("AnimalHeader.Tag COLLATE NOCASE DESC"));
}

void BM_OneTypeOneYear(benchmark::State& state)
{
    ensureApplication();
    EventListing::Request request;
    request.dateRange = true;
    request.from = QDate(2024, 1, 1);
    request.to = QDate(2024, 12, 31);
    request.oneEvent = true;
    request.eventName = allEvents().rows->eventTypeNames.value(0);
    double program = 0;
    int rows = 0;
    for (auto _ : state) {
        EventListing::Rows listing;
        QString error;
        QElapsedTimer t;
        t.start();
        EventListing::read(Database::openReader(ReadConnection::Api::Engine), request, &listing,
                           &error);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        program += s;
        rows = listing.size();
    }
    state.counters["rows"] = rows;
    QString name = request.eventName;
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    reportAgainstShell(state, program / double(state.iterations()),
                       sqliteShellSeconds(benchDatabasePath(),
                                          ListingSql + " WHERE EventTypeTable.EventType = '" +
                                              name +
                                              "' AND EventTable.EventDate BETWEEN '2024-01-01' AND "
                                              "'2024-12-31' ORDER BY EventTable.EventType, "
                                              "EventTable.EventDate;",
                                          3));
}

// 10,000 events spread over the file, on a private copy.
struct Scratch {
    QString file;
    QList<qint64> ids;
};

Scratch& scratch()
{
    static Scratch s;
    if (!s.file.isEmpty())
        return s;
    ensureApplication();
    const QString folder = benchScratchCopy();
    // The fresh copy's pages reach the disk now, not in the first timed commit.
    ::sync();
    Database::close();
    if (!Database::open(folder).ok)
        return s;
    s.file = Database::pathFor(folder);
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("SELECT EventId FROM EventTable WHERE EventId % 97 = 0 LIMIT 30000"));
    while (q.next())
        s.ids << q.value(0).toLongLong();
    return s;
}

QString idList(const QList<qint64>& ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

void BM_SplitCost10000(benchmark::State& state)
{
    Scratch& s = scratch();
    const QList<qint64> ids = s.ids.mid(0, 10000);
    EventEdits::Changes changes;
    changes.cost = Money::parse(QStringLiteral("9000"))->dividedBy(ids.size());
    // Both sides start with their rows' pages read once, as after a listing.
    QString warm;
    EventEdits::stillStored(ids, &warm);
    double program = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const EventEdits::Outcome out = EventEdits::change(ids, changes);
        const double sec = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(sec);
        program += sec;
        if (!out.ok)
            state.SkipWithError(qPrintable(out.error));
    }
    // One statement (its own transaction): the shell's timer shows whole
    // milliseconds per statement, so 10,000 small ones would each read as 0.
    // Its value differs from the program's ($0.90 is 9000 units), or SQLite
    // would find nothing to write.
    reportAgainstShell(
        state, program / double(state.iterations()),
        sqliteShellSeconds(
            s.file,
            QStringLiteral("UPDATE EventTable SET EventCost = 9001 WHERE EventId IN "
                           "(%1);")
                .arg(idList(ids)),
            1,
            QStringLiteral("SELECT count(EventCost) FROM EventTable WHERE EventId IN (%1);")
                .arg(idList(ids))));
}

void BM_Delete10000(benchmark::State& state)
{
    Scratch& s = scratch();
    const QList<qint64> mine = s.ids.mid(10000, 10000);
    const QList<qint64> shells = s.ids.mid(20000, 10000);
    // Both sides start with their rows' pages read once, as after a listing.
    QString warm;
    EventEdits::stillStored(mine, &warm);
    double program = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const EventEdits::Outcome out = EventEdits::remove(mine);
        const double sec = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(sec);
        program += sec;
        if (!out.ok)
            state.SkipWithError(qPrintable(out.error));
    }
    state.counters["ids"] = double(mine.size());
    reportAgainstShell(
        state, program / double(state.iterations()),
        sqliteShellSeconds(
            s.file,
            QStringLiteral("DELETE FROM EventTable WHERE EventId IN (%1);").arg(idList(shells)), 1,
            QStringLiteral("SELECT count(EventCost) FROM EventTable WHERE EventId IN (%1);")
                .arg(idList(shells))));
}

// A save of 100 ticked events while the whole listing is still read on its
// own thread, as when a rancher ticks the first rows and saves: the time the
// GUI thread spends in the save, beside the shell's time for the same UPDATE
// on an idle file. Arg 1: with the write-ahead log, as the program runs;
// arg 0: with the rollback journal, for comparison (the save then waits for
// the read, up to the busy timeout).
void BM_SaveWhileListing(benchmark::State& state)
{
    const bool wal = state.range(0) == 1;
    Scratch& s = scratch();
    Database::close();
    Database::setWriteAheadLogWanted(wal);
    const Database::Result opened = Database::openFile(s.file);
    Database::setWriteAheadLogWanted(true);
    if (!opened.ok || Database::usesWriteAheadLog() != wal) {
        state.SkipWithError(opened.ok ? "the journal mode was not taken"
                                      : qPrintable(opened.message));
        return;
    }
    const QList<qint64> ids = s.ids.mid(0, 100);
    EventEdits::Changes changes;
    double program = 0;
    int saved = 0, alongside = 0;
    qint64 cost = 1234;
    for (auto _ : state) {
        changes.cost = Money::fromUnits(++cost);
        auto reading = std::make_shared<std::atomic<bool>>(false);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        BackgroundTask listing;
        listing.start(
            [reading, ended](TaskRun& run) {
                const ReadConnection reader = run.openReader(ReadConnection::Api::Engine);
                EventListing::Rows rows;
                QString error;
                EventListing::read(reader, {}, &rows, &error, {}, run.cancelFlag(),
                                   [reading](EventListing::Rows&&) { reading->store(true); });
                ended->store(true);
            },
            [] {});
        while (!reading->load() && listing.isRunning())
            QThread::yieldCurrentThread();
        QElapsedTimer t;
        t.start();
        const EventEdits::Outcome out = EventEdits::change(ids, changes);
        const double sec = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(sec);
        program += sec;
        saved += out.ok ? 1 : 0;
        alongside += ended->load() ? 0 : 1;
        listing.cancel();
    }
    // How many saves were stored, and how many ended while the listing still read.
    state.counters["saved"] = saved;
    state.counters["during_read"] = alongside;
    reportAgainstShell(state, program / double(state.iterations()),
                       sqliteShellSeconds(s.file,
                                          QStringLiteral("UPDATE EventTable SET EventCost = 99 "
                                                         "WHERE EventId IN (%1);")
                                              .arg(idList(ids)),
                                          3));
}

} // namespace

BENCHMARK(BM_OpenWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAllEvents)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByEventDate)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTag)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTypeOneYear)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCost10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWhileListing)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
