/*
 * Checks that the herd functions behave on a PostgreSQL server as they do on an SQLite file, and
 * that several seats can work on one server herd. A sample herd is built as a file and copied to a
 * server; a function is then called with the file and with the server, and the answers or the
 * whole contents are compared. These two herds are shared, so the tests build on each other's
 * writes, which must reach both until the test with competing seats changes the server herd alone.
 * The tests of refused saves and of upgrades use databases of their own.
 */
#include "app/core/herdsummary.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/seat.h"
#include "db/serverherd.h"
#include "db/servernotices.h"
#include "detailedits.h"
#include "events/core/eventedits.h"
#include "events/core/eventrows.h"
#include "events/core/herdwork.h"
#include "events/core/weaning.h"
#include "events/core/withdrawal.h"
#include "lists/core/cattlemoves.h"
#include "register/core/animaldetail.h"
#include "register/core/animalregister.h"
#include "setup/core/farminfo.h"
#include "setup/core/lookups.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <ctime>
#include <thread>

// The herd's core functions on a server herd and on the same herd in a file:
// every read gives the same answer, and every batch leaves both herds the
// same, table by table and value by value.
class tst_servercore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in initTestCase and released in cleanupTestCase, after the shared connections to it are
    // closed.
    std::unique_ptr<TestServerDatabase> m_server;

    // Both helpers look a connection up by its name on each call, and the handles they return
    // share the connection opened in initTestCase. In the comparisons the file is the reference
    // and the server is what is tested.
    static QSqlDatabase file() { return QSqlDatabase::database(QStringLiteral("file")); }
    static QSqlDatabase server() { return QSqlDatabase::database(QStringLiteral("server")); }

    // Turns a value into text that can be compared across the engines. Doubles get seventeen
    // significant digits, enough to tell two different ones apart, and null becomes a word so that
    // it differs from an empty text.
    static QString text(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("null");
        if (v.metaType().id() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 17);
        // No type is written in front, because the two drivers may hand back the same value as
        // different variant types, and a 5 must equal a 5.
        return v.toString();
    }

    // Every row of every table, keyed the same way on both engines.
    static QStringList contents(QSqlDatabase db)
    {
        QStringList lines;
        // The one-row parameter tables hold what a seat last read, not the herd.
        const QStringList parameters{"PastureLookup", "BreedLookup",    "EventLookup",
                                     "AnimalLookup",  "AnimalIDLookup", "DateRangeReports"};
        for (const QString& t : Schema::tableNames()) {
            if (parameters.contains(t))
                continue;
            // PostgreSQL keeps unquoted names in lower case and record looks a name up as given,
            // so the table's name is lowered for that driver. In the SELECT below the server folds
            // the name itself.
            const QSqlRecord r =
                db.record(db.driverName() == QLatin1String("QPSQL") ? t.toLower() : t);
            // Which seat changed a row last, and when, differs by the seat.
            const QStringList left{"rowid", "changedon", "changedat"};
            // RowVersion is not among the columns left out: both herds must have counted the same
            // number of changes to a row.
            QStringList columns;
            for (int i = 0; i < r.count(); ++i)
                if (!left.contains(r.fieldName(i).toLower()))
                    columns << r.fieldName(i);
            QSqlQuery q(db);
            // The same list selects and sorts, so the rows are ordered by their values and not by
            // where an engine stores them. The lines hold no column names, so the columns must
            // stand in the same order on both sides.
            if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                            .arg(columns.join(QStringLiteral(", ")), t))) {
                // A failing query becomes a line with the engine's error, so a table that one side
                // cannot read shows as a difference and the remaining tables are still read.
                lines << t + QStringLiteral(" failed: ") + q.lastError().text();
                continue;
            }
            while (q.next()) {
                QStringList cells{t};
                for (int i = 0; i < columns.size(); ++i)
                    cells << text(q.value(i));
                lines << cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    // Compares the two herds and fails at the first differing row. The failing macros return from
    // this function and not from the test that called it, so a caller with more batches to run
    // asks QTest::currentTestFailed and stops; otherwise the next batch would start from herds
    // that already differ.
    static void sameHerd()
    {
        const QStringList onFile = contents(file());
        const QStringList onServer = contents(server());
        for (int i = 0; i < qMin(onFile.size(), onServer.size()); ++i)
            if (onFile[i] != onServer[i])
                QFAIL(qPrintable(QStringLiteral("row %1 differs:\n  file   %2\n  server %3")
                                     .arg(i + 1)
                                     .arg(onFile[i], onServer[i])));
        QCOMPARE(onServer.size(), onFile.size());
    }

    // Takes the animal ids out of list rows, where they stand at index 5. It is used on the rows
    // of cattleAtLocation and calvesAtLocation, which must keep the id in that place; a shorter
    // row would give an id of 0.
    static QList<qint64> ids(const QList<QVariantList>& rows)
    {
        QList<qint64> out;
        for (const QVariantList& r : rows)
            out << r.value(5).toLongLong();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess sample;
        sample.start(QStringLiteral(RANCHLY_SAMPLE_TOOL),
                     {m_dir.path(), QStringLiteral("400"), QStringLiteral("4000")});
        QVERIFY(sample.waitForFinished(120000));
        QCOMPARE(sample.exitCode(), 0);
        // Created here and not with the test object, so that a server that cannot be had is
        // reported by the check below.
        m_server = std::make_unique<TestServerDatabase>();
        QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
        QProcess copy;
        // Filling the server with the copy program gives both herds the same ids, which lets the
        // tests read an id from the file and use it on the server as well.
        copy.start(QStringLiteral(RANCHLY_COPY_TOOL), {m_dir.path(), m_server->connection()});
        QVERIFY(copy.waitForFinished(120000));
        QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
        QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "file");
        f.setDatabaseName(Database::pathFor(m_dir.path()));
        QVERIFY(f.open());
        QVERIFY(m_server->open(QStringLiteral("server")));
        // Compares the untouched herds first, so that a difference found later comes from the
        // batch just run and not from the copy.
        sameHerd();
        if (QTest::currentTestFailed())
            return;
    }

    void cleanupTestCase()
    {
        // The connections are closed before the object behind the server database is released.
        for (const char* name : {"file", "server"}) {
            // initTestCase may have stopped before adding a connection, so its presence is asked
            // for first.
            if (QSqlDatabase::contains(name)) {
                // The handle is a temporary that is gone at the end of the statement, so none from
                // this line is left when the connection is removed.
                QSqlDatabase::database(name).close();
                QSqlDatabase::removeDatabase(name);
            }
        }
        m_server.reset();
    }

    void readsGiveTheSameAnswers()
    {
        const HerdSummary::Result a = HerdSummary::count(file());
        const HerdSummary::Result b = HerdSummary::count(server());
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(HerdSummary::listRows(b), HerdSummary::listRows(a));

        // Both functions have the same signature, so a pointer to either serves the loop.
        for (auto read : {&HerdWork::locations, &HerdWork::eventTypes}) {
            const LookupList x = read(file());
            const LookupList y = read(server());
            QVERIFY2(y.ok, qPrintable(y.error));
            // The sizes are compared first because the loop below indexes the server's rows up to
            // the number of the file's rows. Matching by index also makes the order of the rows
            // part of the check.
            QCOMPARE(y.rows.size(), x.rows.size());
            for (int i = 0; i < x.rows.size(); ++i) {
                QCOMPARE(y.rows[i].id, x.rows[i].id);
                QCOMPARE(y.rows[i].name, x.rows[i].name);
            }
        }
        const QDate on(2024, 6, 1);
        for (const LookupRow& location : HerdWork::locations(file()).rows) {
            QString e1, e2;
            QCOMPARE(CattleMoves::activeInLocation(location.id, &e2, server()),
                     CattleMoves::activeInLocation(location.id, &e1, file()));
            // A read that failed on the server could return an empty list equal to an empty one
            // from the file, so the error text is checked as well as the answer.
            QVERIFY2(e2.isEmpty(), qPrintable(e2));
            QCOMPARE(HerdWork::cattleAtLocation(location.id, &e2, server()),
                     HerdWork::cattleAtLocation(location.id, &e1, file()));
            QVERIFY2(e2.isEmpty(), qPrintable(e2));
            QHash<qint64, QDate> w1, w2;
            QVERIFY(Withdrawal::clearDatesAtLocation(location.id, on, &w1, &e1, file()));
            QVERIFY2(Withdrawal::clearDatesAtLocation(location.id, on, &w2, &e2, server()),
                     qPrintable(e2));
            // The hashes are compared as a whole, ids and dates together, whatever order they hold
            // their entries in.
            QCOMPARE(w2, w1);
            for (int type : {Weaning::HeiferCalf, Weaning::BullCalf, Weaning::SteerCalf}) {
                QCOMPARE(Weaning::calvesAtLocation(location.id, type, &e2, server()),
                         Weaning::calvesAtLocation(location.id, type, &e1, file()));
                QVERIFY2(e2.isEmpty(), qPrintable(e2));
            }
        }
        QList<EventEdits::EventType> t1, t2;
        QString e1, e2;
        QVERIFY(EventEdits::eventTypes(&t1, &e1, file()));
        QVERIFY2(EventEdits::eventTypes(&t2, &e2, server()), qPrintable(e2));
        QCOMPARE(t2.size(), t1.size());
    }

    // The same batches on both: relocate, sell, record work with its cost,
    // wean, change and delete events. Both herds stay alike.
    void batchesLeaveBothHerdsAlike()
    {
        const LookupList locations = HerdWork::locations(file());
        QVERIFY(locations.rows.size() >= 2);
        const qint64 from = locations.rows[0].id;
        const qint64 to = locations.rows[1].id;
        QString error;
        // The ids are read from the file and used on both herds, which is sound because the herds
        // hold the same ids.
        const QList<qint64> herd = ids(HerdWork::cattleAtLocation(from, &error, file()));
        // Six animals are the least this test can share out: 0 to 2 are moved, 3 is sold, and 4
        // onwards, at least two, get an event.
        QVERIFY(herd.size() >= 6);

        const QList<qint64> moving = herd.mid(0, 3);
        // The batch runs in full on the file and then on the server, with the same arguments,
        // before the two are compared.
        for (QSqlDatabase db : {file(), server()}) {
            const CattleMoves::Outcome moved = CattleMoves::relocate(moving, to, db);
            QVERIFY2(moved.ok, qPrintable(moved.error));
            // The count is checked besides ok, so a batch that skipped one of the three animals on
            // both herds would not go unnoticed.
            QCOMPARE(moved.stored, 3);
        }
        sameHerd();
        if (QTest::currentTestFailed())
            return;

        CattleMoves::RemovalOrder sale;
        sale.kind = CattleMoves::Removal::Sold;
        sale.price = Money::fromUnits(12345678);
        sale.date = QDate(2024, 10, 15);
        for (QSqlDatabase db : {file(), server()}) {
            const CattleMoves::Outcome sold = CattleMoves::remove({herd[3]}, sale, db);
            QVERIFY2(sold.ok, qPrintable(sold.error));
        }
        sameHerd();
        if (QTest::currentTestFailed())
            return;

        EventRows::NewEvents work;
        // Starts at index 4, as the animal at index 3 was sold in the step before.
        work.animals = herd.mid(4);
        work.eventType = HerdWork::eventTypes(file()).rows.value(0).id;
        work.date = QDate(2024, 5, 2);
        // The curly quotes lie outside ASCII, so the text also shows whether both drivers store
        // and return such characters alike.
        work.comment = QStringLiteral("Spring shots, “pour-on”");
        work.cost = Money::fromUnits(25000);
        for (QSqlDatabase db : {file(), server()}) {
            const EventRows::Outcome added = EventRows::add(work, db);
            QVERIFY2(added.ok, qPrintable(added.error));
        }
        sameHerd();
        if (QTest::currentTestFailed())
            return;

        // Looks for the first location with bull calves, weans them on both herds and stops there.
        // The calves are listed from the file before either herd is changed, so both batches get
        // the same ids.
        for (const LookupRow& location : locations.rows) {
            const QList<QVariantList> calves =
                Weaning::calvesAtLocation(location.id, Weaning::BullCalf, &error, file());
            if (calves.isEmpty())
                continue;
            Weaning::Order order;
            order.calves = ids(calves);
            order.date = QDate(2024, 9, 30);
            order.weight = 512.5;
            for (QSqlDatabase db : {file(), server()}) {
                const EventRows::Outcome weaned = Weaning::wean(order, db);
                QVERIFY2(weaned.ok, qPrintable(weaned.error));
            }
            break;
        }
        sameHerd();
        if (QTest::currentTestFailed())
            return;

        QSqlQuery q(file());
        // The three highest event ids are taken from the file. The first two are changed and the
        // third is removed, so the two steps do not touch the same event.
        QVERIFY(q.exec("SELECT EventId FROM EventTable ORDER BY EventId DESC LIMIT 3"));
        QList<qint64> events;
        while (q.next())
            events << q.value(0).toLongLong();
        EventEdits::Changes changes;
        changes.date = QDate(2024, 5, 3);
        changes.cost = Money::fromUnits(30000);
        changes.explanation = QStringLiteral("Booster");
        for (QSqlDatabase db : {file(), server()}) {
            const EventEdits::Outcome changed = EventEdits::change(events.mid(0, 2), changes, db);
            QVERIFY2(changed.ok, qPrintable(changed.error));
            const EventEdits::Outcome removed = EventEdits::remove(events.mid(2), db);
            QVERIFY2(removed.ok, qPrintable(removed.error));
        }
        sameHerd();
        if (QTest::currentTestFailed())
            return;
    }

    // The writes that go through the program's connection, with the herd
    // opened on the server and then as the file: the same new ids and rows.
    void registerAndListsOnTheProgramConnection()
    {
        // Runs the same writes twice, first with the program's connection on the server herd and
        // then on the file. It is needed because the functions called here take no connection but
        // use the one Database has open. serverName tells which kind is open, and closing in
        // between keeps the second run off the server.
        auto writeBoth = [&](auto&& write) {
            QVERIFY2(Database::openServer(m_server->connection()).ok, "server herd not opened");
            QVERIFY(!Database::serverName().isEmpty());
            write();
            Database::close();
            const Database::Result opened = Database::openFile(Database::pathFor(m_dir.path()));
            QVERIFY2(opened.ok, qPrintable(opened.message));
            QVERIFY(Database::serverName().isEmpty());
            write();
            Database::close();
        };
        QList<qint64> newIds;
        // Runs once for the server and once for the file, and appends two ids to newIds each time:
        // the animal's, then the breed's.
        writeBoth([&] {
            AnimalRegister::NewAnimal a;
            a.tag = QStringLiteral("Y-101");
            a.breed = 1;
            a.typeCode = 5;
            a.pastureId = 1;
            a.dob = QDate(2024, 3, 9);
            a.birthWeight = 71.5;
            a.purchasePrice = Money::fromUnits(9876543);
            a.color = QStringLiteral("Black baldy");
            qint64 id = 0;
            QString error;
            QVERIFY2(AnimalRegister::add(a, &id, &error), qPrintable(error));
            newIds << id;
            QVERIFY2(Lookups::add(LookupTables::breed(), QStringLiteral("Wagyu"),
                                  QStringLiteral("Japanese black"), &id, &error),
                     qPrintable(error));
            newIds << id;
            FarmInfo::Record farm;
            QVERIFY2(FarmInfo::load(&farm, &error), qPrintable(error));
            // save receives the loaded record together with a copy of its values in which one
            // entry was changed, so the other fields are stored as they were read.
            QStringList values = farm.values;
            values[2] = QStringLiteral("Hat Creek Ranch");
            QVERIFY2(FarmInfo::save(&farm, values, &error), qPrintable(error));
        });
        // A check failing inside the lambda returns from the lambda alone, so the count shows
        // whether both runs got through. The list reads server animal, server breed, file animal,
        // file breed, and the first pair must equal the second.
        QCOMPARE(newIds.size(), 4);
        QCOMPARE(newIds.mid(2), newIds.mid(0, 2));
        // The program's connection is closed by now; the comparison goes through the test's own
        // two connections and so sees what was stored.
        sameHerd();
    }

    // Two seats change the same events at once, in opposite orders, so their
    // transactions meet (a deadlock when they lock in crossing order): both
    // batches are stored whole, one after the other, and nothing is lost.
    void overlappingBatchesFromTwoSeats()
    {
        QList<qint64> events;
        {
            QSqlQuery q(server());
            QVERIFY(q.exec("SELECT EventId FROM EventTable ORDER BY EventId"));
            while (q.next())
                events << q.value(0).toLongLong();
        }
        // Long lists give the two transactions time to overlap. The first event of one seat is the
        // last of the other, so they work towards each other.
        QVERIFY(events.size() > 2000);
        QList<qint64> reversed(events.rbegin(), events.rend());
        // What a thread needs and what it reports back. A failed open is carried out as text, to
        // be checked on the main thread after the threads have ended.
        struct Seat {
            QString name;
            QList<qint64> ids;
            EventEdits::Outcome outcome;
            QString openError;
        };
        Seat seats[2] = {{QStringLiteral("Seat one"), events, {}, {}},
                         {QStringLiteral("Seat two"), reversed, {}, {}}};
        // Counts the seats whose connection is open, so that both batches start together and not
        // one after the other.
        std::atomic<int> ready{0};
        // A Qt database connection may be used only in the thread that created it, so the thread
        // opens, uses and removes its own, under a name made from its seat.
        auto run = [&](Seat* seat) {
            const QString connection = QStringLiteral("seat-") + seat->name;
            {
                if (!m_server->open(connection)) {
                    seat->openError = QStringLiteral("cannot open");
                } else {
                    ++ready;
                    // Waits until the other seat is connected too, since opening takes an
                    // uncertain time and could otherwise keep the batches apart.
                    while (ready.load() < 2)
                        std::this_thread::yield();
                    EventEdits::Changes changes;
                    changes.explanation = seat->name;
                    seat->outcome =
                        EventEdits::change(seat->ids, changes, QSqlDatabase::database(connection));
                    QSqlDatabase::database(connection).close();
                }
            }
            QSqlDatabase::removeDatabase(connection);
        };
        // Whether the transactions really meet depends on timing, so the race is run three times.
        // The counter goes back to 0 before the threads start.
        for (int round = 0; round < 3; ++round) {
            ready = 0;
            std::thread one(run, &seats[0]);
            std::thread two(run, &seats[1]);
            one.join();
            two.join();
            // Both threads have been joined and each wrote to its own entry, so the results can be
            // read without a lock.
            for (const Seat& seat : seats) {
                QVERIFY2(seat.openError.isEmpty(), qPrintable(seat.openError));
                // PostgreSQL ends a deadlock by aborting one of the transactions. Both seats must
                // nevertheless report success for the full number of events, so change has to
                // avoid such an abort or get over it by itself.
                QVERIFY2(seat.outcome.ok, qPrintable(seat.name + ": " + seat.outcome.error));
                QCOMPARE(seat.outcome.done, int(events.size()));
            }
            QSqlQuery q(server());
            // Both batches set the text of the same events, so a mixture would give two distinct
            // values, Seat one and Seat two.
            QVERIFY(q.exec("SELECT DISTINCT DescriptionEvent FROM EventTable"));
            QStringList kept;
            while (q.next())
                kept << q.value(0).toString();
            QCOMPARE(kept.size(), 1); // the later batch, whole
        }
    }

    // Two seats open the same animal, and the second saves first: the first
    // seat's save is refused, naming the second seat and the time of its
    // change (the second seat's time of day, whatever the server's zone),
    // and the row holds the second seat's values. Opened again, the first
    // seat's save is stored.
    void secondSeatsSaveIsNeverOverwritten()
    {
        TestServerDatabase herd;
        QVERIFY2(herd.ok(), qPrintable(herd.error()));
        // Opening an empty server database creates a herd in it, so this test does not depend on
        // the shared herds.
        QVERIFY2(Database::openServer(herd.connection()).ok, "server herd not created");
        qint64 id = 0;
        {
            QString error;
            AnimalRegister::NewAnimal a;
            a.tag = QStringLiteral("Y-101");
            a.typeCode = 1;
            a.breed = 0;
            QVERIFY2(
                Lookups::add(LookupTables::breed(), QStringLiteral("Angus"), {}, &a.breed, &error),
                qPrintable(error));
            // The new ids are written straight into the animal's breed and pasture, so the animal
            // added next refers to rows that exist.
            QVERIFY2(Lookups::add(LookupTables::pasture(), QStringLiteral("North"), {},
                                  &a.pastureId, &error),
                     qPrintable(error));
            QVERIFY2(AnimalRegister::add(a, &id, &error), qPrintable(error));
        }
        Database::close();

        // The seats' computers keep a time zone the server does not.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "America/Denver");
        // qputenv changes the environment; tzset makes the C library take up the new zone.
        tzset();
        // Puts the zone back also when a failing check returns early. A null array means that TZ
        // was not set before, so it is removed and not set to an empty text.
        const auto restoreZone = qScopeGuard([&] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        // The connections are opened after the zone was changed. applyTo tells the server which
        // seat is behind a connection, and that name is later expected in ChangedOn.
        for (const char* seat : {"Seat A", "Seat B"}) {
            QVERIFY(herd.open(seat));
            QString error;
            QVERIFY2(Seat::applyTo(QSqlDatabase::database(seat), seat, &error), qPrintable(error));
        }
        const QSqlDatabase a = QSqlDatabase::database("Seat A");
        const QSqlDatabase b = QSqlDatabase::database("Seat B");
        // Guards run in the reverse order of their declaration: the seats are closed first, then
        // the zone is put back, and the herd's database goes last.
        const auto closeSeats = qScopeGuard([] {
            for (const char* seat : {"Seat A", "Seat B"}) {
                QSqlDatabase::database(seat).close();
                QSqlDatabase::removeDatabase(seat);
            }
        });
        // Reads one column of the animal as it is stored now. A column's name cannot be bound as a
        // parameter, so it is put into the text, while the id is bound. A failed read gives an
        // invalid value, which none of the texts expected below equals.
        const auto stored = [&](const QString& column) {
            QSqlQuery q(a);
            q.prepare(QStringLiteral("SELECT %1 FROM AnimalHeader WHERE AnimalId = ?").arg(column));
            q.addBindValue(id);
            return q.exec() && q.next() ? q.value(0) : QVariant();
        };

        AnimalDetail::Record onA, onB;
        QString error;
        // Both seats load before either of them saves, so both records start from the same row
        // version.
        QCOMPARE(AnimalDetail::load(id, &onA, &error, a), AnimalDetail::Outcome::Done);
        QCOMPARE(AnimalDetail::load(id, &onB, &error, b), AnimalDetail::Outcome::Done);
        AnimalDetail::Edits fromB = untouched(onB);
        fromB.color = QStringLiteral("Roan");
        QCOMPARE(AnimalDetail::save(&onB, fromB, &error, b), AnimalDetail::Outcome::Done);
        QCOMPARE(stored("ChangedOn").toString(), QStringLiteral("Seat B"));
        const QDateTime at =
            QDateTime::fromString(stored("ChangedAt").toString(), "yyyy-MM-ddTHH:mm:ss");
        // Two minutes allow for a slow run and still catch a time written in UTC: Denver is six or
        // seven hours behind it, at least 21600 seconds.
        QVERIFY2(qAbs(at.secsTo(QDateTime::currentDateTime())) < 120,
                 qPrintable(stored("ChangedAt").toString()));

        // Seat A changes the colour, which seat B has changed, and the tag, which it has not. The
        // save is refused as a whole, so the tag must still be Y-101 afterwards.
        AnimalDetail::Edits fromA = untouched(onA);
        fromA.tag = QStringLiteral("A-7");
        fromA.color = QStringLiteral("Black");
        QCOMPARE(AnimalDetail::save(&onA, fromA, &error, a), AnimalDetail::Outcome::Changed);
        QCOMPARE(error, QStringLiteral("This animal was changed on Seat B at %1 since you opened "
                                       "it. It is shown again as it is stored now; make your "
                                       "changes again.")
                            .arg(at.toString("yyyy-MM-dd HH:mm")));
        QCOMPARE(stored("Tag").toString(), QStringLiteral("Y-101"));
        QCOMPARE(stored("Color").toString(), QStringLiteral("Roan"));
        // One save has been stored, so the version is 1; the refused one must not raise it.
        QCOMPARE(stored("RowVersion").toLongLong(), 1);

        // Loading again takes up version 1 and seat B's colour. The new edit sets the tag alone,
        // so Roan stays, and the row ends at version 2 with Seat A as the last to change it.
        QCOMPARE(AnimalDetail::load(id, &onA, &error, a), AnimalDetail::Outcome::Done);
        fromA = untouched(onA);
        fromA.tag = QStringLiteral("A-7");
        QCOMPARE(AnimalDetail::save(&onA, fromA, &error, a), AnimalDetail::Outcome::Done);
        QCOMPARE(stored("Tag").toString() + ' ' + stored("Color").toString() + ' ' +
                     stored("RowVersion").toString() + ' ' + stored("ChangedOn").toString(),
                 QStringLiteral("A-7 Roan 2 Seat A"));
    }

    // A herd of version 4 on the server is brought up when it is opened, in
    // one transaction: every row kept at version 0, the columns and the
    // trigger added, the view of one animal given them, the version row
    // raised; a change then names the seat that opened it. A step that
    // cannot run leaves the herd as it was and says why.
    void olderServerHerdIsBroughtUp_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("clean") << false;
        QTest::newRow("column name taken") << true;
    }
    void olderServerHerdIsBroughtUp()
    {
        QFETCH(bool, blocked);
        TestServerDatabase older;
        QVERIFY2(older.ok(), qPrintable(older.error()));
        {
            // The old herd is made by creating a current one and taking away what version 4 did
            // not have. PostgreSQL runs schema changes inside transactions, so the commit puts the
            // finished herd in place at once.
            QVERIFY(older.open(QStringLiteral("old")));
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("old"));
            QString error;
            QVERIFY(db.transaction());
            QVERIFY2(ServerHerd::create(db, &error), qPrintable(error));
            // As the version-4 program left it.
            QSqlQuery q(db);
            // The order matters: PostgreSQL refuses to drop a column that a view still selects or
            // a function that a trigger still uses, so the view and the trigger go first. The view
            // made again with SELECT * fixes its columns at that moment and does not gain those
            // added to the table later.
            QStringList steps{
                "DROP VIEW QueryAniimalHeader",
                "DROP TRIGGER AnimalHeader_Changed ON AnimalHeader",
                "DROP FUNCTION AnimalHeader_Version()",
                "ALTER TABLE AnimalHeader DROP COLUMN RowVersion, DROP COLUMN ChangedOn, DROP "
                "COLUMN ChangedAt",
                "CREATE VIEW QueryAniimalHeader AS SELECT * FROM AnimalHeader WHERE "
                "AnimalHeader.AnimalId = (SELECT AnimalLookup.AnimalID FROM AnimalLookup)",
                "DROP INDEX EventTable_TypeDateCost",
                "DROP INDEX EventTable_SubjectDate",
                "DROP INDEX EventTypeTable_Name",
                "DROP INDEX Pasture_Name",
                "DROP INDEX AnimalHeader_PastureTag",
                "UPDATE RanchlySchema SET Version = 4",
                "INSERT INTO Pasture (PastureName) VALUES ('North'), ('South')",
                "INSERT INTO Breed (BreedName) VALUES ('Angus')",
                "INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId) VALUES ('1', 1, 1, "
                "1), ('2', 1, 1, 1), ('3', 2, 1, 1)"};
            // Takes the name ChangedAt in advance, so that adding the column fails during the
            // upgrade.
            if (blocked)
                steps << "ALTER TABLE AnimalHeader ADD COLUMN ChangedAt DATE";
            for (const QString& sql : steps)
                QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
            QVERIFY(db.commit());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        // Opening the herd is what brings it up. The outcome is read through a second connection,
        // which sees what was committed and also works when the program's connection did not open.
        const Database::Result r = Database::openServer(older.connection());
        QVERIFY(older.open(QStringLiteral("check")));
        QSqlDatabase check = QSqlDatabase::database(QStringLiteral("check"));
        const auto closeCheck = qScopeGuard([] {
            QSqlDatabase::database(QStringLiteral("check")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("check"));
        });
        // Returns the first value of a query, or the error text when it fails, so that a broken
        // query shows its reason in a failed text comparison.
        const auto one = [&](const QString& sql) {
            QSqlQuery q(check);
            return q.exec(sql) && q.next() ? q.value(0) : QVariant(q.lastError().text());
        };
        if (blocked) {
            QVERIFY(!r.ok);
            QVERIFY(!Database::isOpen());
            QCOMPARE(r.message,
                     QStringLiteral("The herd on %1 cannot be brought up to this version of "
                                    "Ranchly: column \"changedat\" of relation \"animalheader\" "
                                    "already exists.\n\nNothing in it was changed.")
                         .arg(ServerHerd::displayName(older.connection())));
            // The version is still 4 and there is no RowVersion column: the upgrade was undone as
            // a whole and did not stop halfway.
            QCOMPARE(one("SELECT Version FROM RanchlySchema").toInt(), 4);
            QCOMPARE(one("SELECT count(*) FROM information_schema.columns WHERE table_name = "
                         "'animalheader' AND column_name = 'rowversion'")
                         .toInt(),
                     0);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(one("SELECT Version FROM RanchlySchema").toInt(), Database::SchemaVersion);
        // A row with ChangedOn or ChangedAt filled in would drop out of the list, so the expected
        // text also shows that the upgrade did not mark the three animals as changed.
        QCOMPARE(one("SELECT string_agg(Tag || ':' || RowVersion, ' ' ORDER BY Tag) FROM "
                     "AnimalHeader WHERE ChangedOn IS NULL AND ChangedAt IS NULL")
                     .toString(),
                 QStringLiteral("1:0 2:0 3:0"));
        QCOMPARE(one("SELECT count(RowVersion) FROM QueryAniimalHeader").toInt(), 0);
        // The same columns, in the same order and of the same types, as a new herd's.
        const QString columns = QStringLiteral(
            "SELECT string_agg(column_name || ' ' || data_type || ' ' || is_nullable || ' ' || "
            "coalesce(column_default, '-'), ', ' ORDER BY ordinal_position) FROM "
            "information_schema.columns WHERE table_schema = current_schema() AND table_name = "
            "'%1'");
        // The query puts a table's columns into one text: name, type, whether null is allowed, and
        // default, in their order. A column without a default gets a dash, because joining with
        // null would make its whole entry null and string_agg would leave it out.
        const QString upgraded = one(columns.arg("animalheader")).toString();
        const QString view = one(columns.arg("queryaniimalheader")).toString();
        {
            // A second, empty database gives the pattern. Its connection is closed and removed
            // inside this block, before the database object goes out of scope.
            TestServerDatabase fresh;
            QVERIFY(fresh.open(QStringLiteral("fresh")));
            {
                QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fresh"));
                QString error;
                QVERIFY2(ServerHerd::create(db, &error), qPrintable(error));
                QSqlQuery q(db);
                for (const char* table : {"animalheader", "queryaniimalheader"}) {
                    QVERIFY(q.exec(columns.arg(table)) && q.next());
                    // The first letter picks the expected text: a for animalheader, otherwise that
                    // of the view.
                    QCOMPARE(q.value(0).toString(), table[0] == 'a' ? upgraded : view);
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("fresh"));
        }

        // A batch on the program's connection names this seat.
        QList<qint64> ids;
        {
            QSqlQuery q(check);
            QVERIFY(q.exec("SELECT AnimalId FROM AnimalHeader WHERE Tag IN ('1', '2')"));
            while (q.next())
                ids << q.value(0).toLongLong();
        }
        // No connection is passed, so the batch runs on the program's own, which openServer left
        // open. The animals were entered in pasture 1 and go to pasture 2, so both rows really
        // change.
        const CattleMoves::Outcome moved = CattleMoves::relocate(ids, 2);
        QVERIFY2(moved.ok, qPrintable(moved.error));
        Database::close();
        // Animals 1 and 2 must be at version 1 with this seat's name, and animal 3, which was not
        // moved, at version 0 without one. The single arg call fills both places marked %1.
        QCOMPARE(one("SELECT string_agg(Tag || ':' || RowVersion || ':' || coalesce(ChangedOn, "
                     "'-'), ' ' ORDER BY Tag) FROM AnimalHeader")
                     .toString(),
                 QStringLiteral("1:1:%1 2:1:%1 3:0:-").arg(Seat::name()));
    }

    // A change one seat's notifier tells reaches the other seats' notifiers
    // within a second, and is not told back.
    void changesReachTheOtherSeats()
    {
        QVERIFY2(Database::openServer(m_server->connection()).ok, "server herd not opened");
        // The notifier of this process is the first seat; the second seat is played by a notifier
        // and a connection made below.
        HerdNotifier& here = AppContext::instance().notifier();
        QVERIFY(m_server->open(QStringLiteral("seat2")));
        {
            // The notifier is declared before notices, which is given its address, so notices is
            // destroyed first. Both are gone before the connection they use is closed after the
            // block.
            HerdNotifier there;
            ServerNotices notices(QSqlDatabase::database(QStringLiteral("seat2")), &there);
            QVERIFY(notices.isListening());
            // A spy also counts signals emitted by the test on the notifier it watches, which the
            // counts at the end take into account.
            QSignalSpy herdHere(&here, &HerdNotifier::herdChanged);
            QSignalSpy herdThere(&there, &HerdNotifier::herdChanged);
            QSignalSpy farmHere(&here, &HerdNotifier::farmChanged);

            emit there.herdChanged(); // an animal added on the second seat
            // wait runs the event loop, which the notice needs in order to be delivered, and gives
            // up after one second.
            QVERIFY(herdHere.wait(1000));
            QSignalSpy farmThere(&there, &HerdNotifier::farmChanged);
            emit here.farmChanged(); // the farm's details saved on this seat
            QTRY_COMPARE_WITH_TIMEOUT(farmThere.count(), 1, 1000);
            QTest::qWait(300); // nothing comes back
            // herdHere and farmThere got their signal from the other seat, herdThere and farmHere
            // from the test's own emit. A notice told back to its sender would raise one of the
            // latter two to 2.
            QCOMPARE(herdHere.count(), 1);
            QCOMPARE(herdThere.count(), 1);
            QCOMPARE(farmHere.count(), 1);
            QCOMPARE(farmThere.count(), 1);
        }
        QSqlDatabase::database(QStringLiteral("seat2")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("seat2"));
        Database::close();
    }
};

// The signals and the waiting need an event loop but no display, so QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_servercore)
#include "tst_servercore.moc"
