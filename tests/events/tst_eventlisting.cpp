/*
 * Runs the event listing, its table model and the edits against the small EventHerd.
 * EventListing::read fills a Rows, and can hand over the first rows early through a callback;
 * EventListModel then adds ticks and a display order. Ticks belong to events rather than to row
 * positions, so they must outlast a sort and the change from the first rows to the full listing.
 * Failures are covered too: an unreadable file must be reported, and edits refused midway must
 * change nothing.
 */
#include "eventherd.h"

#include "db/database.h"
#include "events/core/eventedits.h"
#include "events/core/eventlisting.h"
#include "events/eventlistmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using EventListing::Request;

class tst_eventlisting : public QObject {
    Q_OBJECT

private:
    static QList<qint64> ids(const EventListing::Rows& rows)
    {
        // Rows keeps the event ids in a container of their own, already in listing order.
        return QList<qint64>(rows.eventId.begin(), rows.eventId.end());
    }

private slots:
    void listingsKeepJoinsConditionsAndOrder()
    {
        EventHerd h;
        const QDate from(2026, 1, 1), to(2026, 12, 18);
        struct Case {
            const char* name;
            // In order: a switch for the date range, its two ends, a switch for the event, and the
            // event's name. A request left as {} restricts nothing.
            Request request;
            QList<qint64> expected;
        };
        // Vaccinate, Worm and O'Neil's Shot were added in that order, so the full listing has
        // three groups: ev10, ev3, ev2, then ev9, ev1, then ev4. An empty name with the event
        // switch on matches nothing; it is not read as "no restriction".
        const QList<Case> cases = {
            // Event type id order, then date with no date first.
            {"all", {}, {h.ev10, h.ev3, h.ev2, h.ev9, h.ev1, h.ev4}},
            {"one event", {false, {}, {}, true, QStringLiteral("Worm")}, {h.ev9, h.ev1}},
            {"apostrophe", {false, {}, {}, true, QStringLiteral("O'Neil's Shot")}, {h.ev4}},
            // Both ends of the range included; no date never in a range.
            {"range", {true, from, to, false, {}}, {h.ev3, h.ev2, h.ev1, h.ev4}},
            {"range and event",
             {true, from, to, true, QStringLiteral("Vaccinate")},
             {h.ev3, h.ev2}},
            {"empty event name", {true, from, to, true, QString()}, {}},
        };
        for (const Case& c : cases) {
            EventListing::Rows rows;
            QString error;
            QList<qint64> head;
            // Each case opens a reader of its own. The lambda takes the ids out at once and does
            // not hold on to the rows it is given.
            QVERIFY2(EventListing::read(Database::openReader(ReadConnection::Api::Engine),
                                        c.request, &rows, &error, {}, nullptr,
                                        [&head](EventListing::Rows&& first) { head = ids(first); }),
                     c.name);
            QVERIFY(error.isEmpty());
            QCOMPARE(ids(rows), c.expected);
            // The first rows shown while the rest is read begin the same
            // listing; on a herd this small they are all of it.
            QCOMPARE(head, c.expected);
        }
    }

    void datesCenturiesApartKeepTheOrder()
    {
        EventHerd h;
        // The year 9999 goes last among the Worm events yet before ev4, because the type is
        // compared before the date.
        const qint64 late = h.addEvent(h.a1, h.worm, "9999-12-31", 0);
        // The year 100 still comes after ev10, since a missing date sorts ahead of the earliest
        // one.
        const qint64 early = h.addEvent(h.a2, h.vaccinate, "0100-01-01", 0);
        EventListing::Rows rows;
        QString error;
        QVERIFY(EventListing::read(Database::openReader(ReadConnection::Api::Engine), {}, &rows,
                                   &error));
        QCOMPARE(ids(rows),
                 QList<qint64>({h.ev10, early, h.ev3, h.ev2, h.ev9, h.ev1, late, h.ev4}));
    }

    void ticksOnTheFirstRowsCarryIntoTheWholeListing()
    {
        EventHerd h;
        auto rows = std::make_shared<EventListing::Rows>();
        std::shared_ptr<EventListing::Rows> head;
        QString error;
        QVERIFY(EventListing::read(Database::openReader(ReadConnection::Api::Engine), {},
                                   rows.get(), &error, {}, nullptr,
                                   [&head](EventListing::Rows&& first) {
                                       // first has a name here, so this copies the rows. The copy
                                       // lives on after the callback, because the model is given
                                       // it later.
                                       head = std::make_shared<EventListing::Rows>(first);
                                   }));
        QVERIFY(head);
        EventListModel model;
        // Watches the model from here on and turns a breach of Qt's model rules into a test
        // failure. It is attached while the model is empty, so the later changes all happen under
        // its eye.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setHeadRows(head);
        QVERIFY(model.isHead());
        // Ticks are set by displayed row, so the event's present row is looked up first.
        model.setTicked(model.displayRowOfEvent(h.ev2), true);
        model.setRows(rows);
        QVERIFY(!model.isHead());
        QCOMPARE(model.tickedEventIds(), QList<qint64>({h.ev2}));
        // A new listing starts unticked.
        model.setRows(rows);
        // The model holds the full listing by now, so setRows means a new one, even when given the
        // same rows object.
        QCOMPARE(model.tickedCount(), 0);
    }

    void rowsShowTheirColumns()
    {
        EventHerd h;
        EventListing::Rows rows;
        QString error;
        QVERIFY(EventListing::read(Database::openReader(ReadConnection::Api::Engine), {}, &rows,
                                   &error));
        EventListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(std::make_shared<EventListing::Rows>(rows));
        // Runs up to ColumnCount, so a column added to the model makes the comparisons below fail
        // until its text is listed there.
        auto row = [&model](int r) {
            QStringList texts;
            for (int c = 0; c < EventListModel::ColumnCount; ++c)
                texts << model.text(r, c);
            return texts;
        };
        // ev10 has no date and a cost of 0: the date shows as an empty text, the cost as $ 0.00.
        QCOMPARE(row(0), QStringList({QString::number(h.ev10), QString::number(h.a1), "10", "Cow",
                                      "Angus", "Vaccinate", "", "$ 0.00"}));
        QCOMPARE(row(1), QStringList({QString::number(h.ev3), QString::number(h.a2), "9", "Heifer",
                                      "Hereford", "Vaccinate", "01/01/2026", "$ 1234.50"}));
    }

    void sortsEveryColumnByItsKindAndKeepsTies()
    {
        EventHerd h;
        EventListing::Rows rows;
        QString error;
        QVERIFY(EventListing::read(Database::openReader(ReadConnection::Api::Engine), {}, &rows,
                                   &error));
        // sortedOrder returns positions in rows, not event ids, and leaves rows untouched, so each
        // position is looked up before comparing.
        auto sorted = [&rows](int column, Qt::SortOrder order) {
            QList<qint64> out;
            for (quint32 s : EventListModel::sortedOrder(rows, column, order))
                out << rows.eventId[s];
            return out;
        };
        // Tags "9" before "10": digit runs compare as numbers; ties keep the listing order.
        QCOMPARE(sorted(EventListModel::Tag, Qt::AscendingOrder),
                 QList<qint64>({h.ev3, h.ev9, h.ev4, h.ev10, h.ev2, h.ev1}));
        // Latest first, so ev10, which has no date, moves from the front to the end.
        QCOMPARE(sorted(EventListModel::EventDate, Qt::DescendingOrder),
                 QList<qint64>({h.ev4, h.ev2, h.ev1, h.ev3, h.ev9, h.ev10}));
        // Only the top row is checked: ev3, with 1234.50, has the highest cost in the herd.
        QCOMPARE(sorted(EventListModel::Cost, Qt::DescendingOrder).first(), h.ev3);
        // Sorted by name, not by type id as in the listing, so O'Neil's Shot now comes before
        // Vaccinate.
        QCOMPARE(sorted(EventListModel::Event, Qt::AscendingOrder),
                 QList<qint64>({h.ev4, h.ev10, h.ev3, h.ev2, h.ev9, h.ev1}));
    }

    void ticksFollowTheEventThroughASort()
    {
        EventHerd h;
        auto rows = std::make_shared<EventListing::Rows>();
        QString error;
        QVERIFY(EventListing::read(Database::openReader(ReadConnection::Api::Engine), {},
                                   rows.get(), &error));
        EventListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows);
        model.setTicked(model.displayRowOfEvent(h.ev1), true);
        model.setTicked(model.displayRowOfEvent(h.ev3), true);
        // The order is worked out apart from the model and handed in with the column and direction
        // it stands for.
        model.setOrder(
            EventListModel::sortedOrder(*rows, EventListModel::EventDate, Qt::DescendingOrder),
            EventListModel::EventDate, Qt::DescendingOrder);
        QCOMPARE(model.tickedCount(), 2);
        // ev1 comes first now: its date, March 1, is later than January 1 for ev3, while the
        // listing had ev3 ahead.
        QCOMPARE(model.tickedEventIds(), QList<qint64>({h.ev1, h.ev3}));
        QVERIFY(model.isTicked(model.displayRowOfEvent(h.ev1)));
        QCOMPARE(model.tickedAnimalIds(), QList<qint64>({h.a1, h.a2}));
    }

    void aDamagedFileIsAnErrorNotAnEmptyListing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("junk.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        // Closing writes the buffered bytes out before the reader opens the file.
        f.close();
        EventListing::Rows rows;
        QString error;
        // The failure has to come out of read as false with a text, so that a caller can tell it
        // from a listing without rows.
        QVERIFY(!EventListing::read(ReadConnection::open(path, ReadConnection::Api::Engine, 0), {},
                                    &rows, &error));
        QVERIFY(!error.isEmpty());
    }

    void changesAndDeletesAreAllOrNothing()
    {
        EventHerd h;
        // A trigger refuses the second row of the pass.
        const QString update = QStringLiteral("BEFORE UPDATE ON EventTable");
        const QString remove = QStringLiteral("BEFORE DELETE ON EventTable");
        // ev2 is second in the list changed below, so ev1 has its turn before the refusal and must
        // be put back.
        refuseWrites(QStringLiteral("refuse"), update,
                     QStringLiteral("OLD.EventId = %1").arg(h.ev2), QStringLiteral("refused"));
        const QString before1 = h.stored(h.ev1);
        EventEdits::Changes changes;
        // Only the cost is set. Had the change stayed, the stored text of ev1 would show 50000
        // instead of 125000.
        changes.cost = Money::fromDollars(5);
        EventEdits::Outcome out = EventEdits::change({h.ev1, h.ev2, h.ev3}, changes);
        QVERIFY(!out.ok);
        QCOMPARE(out.error, QStringLiteral("refused"));
        QCOMPARE(h.stored(h.ev1), before1);

        // The refusal of updates is lifted before its name is used again for deletes.
        allowWrites(QStringLiteral("refuse"), update);
        refuseWrites(QStringLiteral("refuse"), remove,
                     QStringLiteral("OLD.EventId = %1").arg(h.ev3), QStringLiteral("kept"));
        // ev1 has its turn first and ev3 is refused, so ev1 must still be there with the same
        // fields.
        out = EventEdits::remove({h.ev1, h.ev3});
        QVERIFY(!out.ok);
        QCOMPARE(h.stored(h.ev1), before1);

        // A row gone meanwhile is skipped and named.
        allowWrites(QStringLiteral("refuse"), remove);
        // This pass succeeds: an id without a row is no error, but is left out of done and
        // returned in missing.
        out = EventEdits::change({h.ev1, 424242}, changes);
        QVERIFY(out.ok);
        QCOMPARE(out.done, 1);
        QCOMPARE(out.missing, QList<qint64>({424242}));
    }
};

QTEST_GUILESS_MAIN(tst_eventlisting)
#include "tst_eventlisting.moc"
