// Clear dates after treatments, worked by hand: Vaccinate holds an animal 21
// days, Deworm 49, a pour-on 0, Weigh none.
#include "db/dates.h"
#include "db/statements.h"
#include "events/core/withdrawal.h"
#include "testsupport.h"

#include <QtTest>

namespace {

// A malformed text gives an invalid date, which equals the QDate() that the tables below use for
// "not held", so a typing slip here could hide a failure.
QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The animals and treatments most tests below share. Each test builds its own, so one that alters
// a table does not disturb the next. The expected dates are worked from the events in the
// constructor: a change to one of them means working the tables again.
struct Herd {
    TestHerd db;
    qint64 north = 0, south = 0;
    qint64 vaccinate = 0, deworm = 0, pourOn = 0, weigh = 0;
    qint64 cow = 0, calf = 0, steer = 0, sold = 0, other = 0;

    Herd()
    {
        north = db.addPasture(QStringLiteral("North"));
        south = db.addPasture(QStringLiteral("South"));
        const qint64 angus = db.addBreed(QStringLiteral("Angus"));
        vaccinate = type(QStringLiteral("Vaccinate"), 21);
        deworm = type(QStringLiteral("Deworm"), 49);
        pourOn = type(QStringLiteral("Pour-On"), 0);
        // A null QVariant stores NULL, no withdrawal at all, which is kept apart from the 0 days
        // of the pour-on.
        weigh = type(QStringLiteral("Weigh"), QVariant());
        // The cow has two treatments: Deworm 04/20 clears 06/08, Vaccinate 05/01
        // clears 05/22; the later clear date counts. A Deworm dated 06/01 is not
        // yet given on 05/10.
        cow = db.addAnimal(QStringLiteral("C7"), 1, angus, north);
        event(cow, deworm, "2026-04-20");
        event(cow, vaccinate, "2026-05-01");
        // Lies after most of the days asked about, so it shows that a treatment counts only from
        // its own date on: 06/01 plus 49 days clears 07/20.
        event(cow, deworm, "2026-06-01");
        // The calf: only a weighing and a pour-on, so never held.
        calf = db.addAnimal(QStringLiteral("K1"), 8, angus, north);
        event(calf, weigh, "2026-05-09");
        event(calf, pourOn, "2026-05-09");
        // The steer: vaccinated 04/10, clear 05/01.
        steer = db.addAnimal(QStringLiteral("S3"), 4, angus, north);
        event(steer, vaccinate, "2026-04-10");
        // Sold and elsewhere: out of the location's active list, still held by its events.
        sold = db.addAnimal(QStringLiteral("X1"), 4, angus, north, 1);
        // Clears 05/26, so on 05/10 this animal is held when asked for by id, though a list of
        // active animals leaves it out.
        event(sold, vaccinate, "2026-05-05");
        other = db.addAnimal(QStringLiteral("Y1"), 1, angus, south);
        event(other, vaccinate, "2026-05-05");
    }
    // Adds the event type first and sets its days in a second statement, since addEventType is
    // given only the name.
    qint64 type(const QString& name, const QVariant& days)
    {
        const qint64 id = db.addEventType(name);
        exec(QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = ? WHERE EventTypeID = ?"),
             {days, id});
        return id;
    }
    // The date goes in as ISO text, unchecked, so it has to be written as year-month-day with
    // leading zeros.
    void event(qint64 animal, qint64 type, const char* date)
    {
        exec(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate) "
                            "VALUES (?, ?, ?)"),
             {animal, type, QString::fromLatin1(date)});
    }
};

} // namespace

class TestWithdrawal : public QObject {
    Q_OBJECT

private slots:
    void clearDateOfOneEvent()
    {
        // The days are counted on the calendar from the event's date: 01/31 plus 28 is 02/28. In
        // the next row 02/10 plus 21 passes 02/29 and gives 03/02, where a common year would give
        // 03/03.
        QCOMPARE(Withdrawal::clearDateOf(d("2026-01-31"), 28), d("2026-02-28"));
        QCOMPARE(Withdrawal::clearDateOf(d("2024-02-10"), 21), d("2024-03-02")); // leap year
        // With 0 days the clear date is the event's own day; with no days there is no clear date,
        // told by an invalid QDate.
        QCOMPARE(Withdrawal::clearDateOf(d("2026-05-09"), 0), d("2026-05-09"));
        QVERIFY(!Withdrawal::clearDateOf(d("2026-05-09"), std::nullopt).isValid());
    }

    void daysAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // -1 can stand for none because a negative number is never accepted as days.
        QTest::addColumn<int>("days"); // -1: none
        QTest::newRow("empty") << "" << true << -1;
        QTest::newRow("blanks") << "  " << true << -1;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("21") << "21" << true << 21;
        QTest::newRow("999") << "999" << true << 999;
        QTest::newRow("1000") << "1000" << false << -1;
        QTest::newRow("negative") << "-3" << false << -1;
        QTest::newRow("decimal") << "2.5" << false << -1;
        QTest::newRow("plus") << "+4" << false << -1;
        QTest::newRow("letters") << "ten" << false << -1;
    }
    void daysAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, days);
        // Starts at a value no row expects, so parseDays has to write its result each time: none
        // for an empty text, and none after a refusal too.
        std::optional<int> parsed = 5;
        QString error;
        QCOMPARE(Withdrawal::parseDays(text, &parsed, &error), ok);
        QCOMPARE(parsed.value_or(-1), days);
        if (!ok)
            QCOMPARE(error, QStringLiteral("The withdrawal must be a whole number of days from 0 "
                                           "to 999, or empty for none."));
    }

    // One animal on the days around its treatments.
    void clearDateOfAnAnimal_data()
    {
        // An invalid date in the second column means the animal is not held on that day.
        QTest::addColumn<QDate>("on");
        QTest::addColumn<QDate>("clear");
        QTest::newRow("before any treatment") << d("2026-04-19") << QDate();
        QTest::newRow("the day of the first") << d("2026-04-20") << d("2026-06-08");
        QTest::newRow("second given, first still later") << d("2026-05-10") << d("2026-06-08");
        // On 06/01 the third treatment takes over: its 07/20 is later than the 06/08 of the first.
        QTest::newRow("the third counts once given") << d("2026-06-01") << d("2026-07-20");
        // The clear date is the first free day, not the last held one: 07/19 is still held, 07/20
        // is not.
        QTest::newRow("last day held") << d("2026-07-19") << d("2026-07-20");
        QTest::newRow("the clear date itself") << d("2026-07-20") << QDate();
    }
    void clearDateOfAnAnimal()
    {
        QFETCH(QDate, on);
        QFETCH(QDate, clear);
        Herd herd;
        // A valid date to begin with, so the rows that expect none pass only if clearDate
        // overwrites it.
        QDate found(2000, 1, 1);
        QString error;
        QVERIFY2(Withdrawal::clearDate(herd.cow, on, &found, &error), qPrintable(error));
        QCOMPARE(found, clear);
        // A weighing and a 0-day pour-on never hold the calf.
        QVERIFY(Withdrawal::clearDate(herd.calf, on, &found, &error));
        // found may still hold the cow's date from the call before, so this also shows that it is
        // cleared.
        QVERIFY(!found.isValid());
    }

    void animalsInWithdrawalInTheOrderGiven()
    {
        Herd herd;
        QList<Withdrawal::Animal> held;
        QString error;
        // The ids are in neither id order nor clear date order, so the result can be checked for
        // keeping the caller's order. On 05/10 the steer has been clear since 05/01 and the calf
        // was never held, which leaves the sold animal and the cow.
        QVERIFY2(Withdrawal::inWithdrawal({herd.steer, herd.calf, herd.sold, herd.cow},
                                          d("2026-05-10"), &held, &error),
                 qPrintable(error));
        QCOMPARE(held.size(), 2);
        QCOMPARE(held[0].animalId, herd.sold);
        QCOMPARE(held[0].tag, QStringLiteral("X1"));
        QCOMPARE(held[0].clearDate, d("2026-05-26"));
        QCOMPARE(held[1].animalId, herd.cow);
        QCOMPARE(held[1].clearDate, d("2026-06-08"));

        // Hundreds of ids are asked in parts.
        QList<qint64> many;
        // 1200 ids that belong to no animal of this herd, with the cow last, so her row is found
        // only if the final part is asked as well.
        for (qint64 id = 10000; id < 11200; ++id)
            many << id;
        many << herd.cow;
        QVERIFY(Withdrawal::inWithdrawal(many, d("2026-05-10"), &held, &error));
        // One, not three: the list is replaced by each call, not added to.
        QCOMPARE(held.size(), 1);
        QCOMPARE(held[0].animalId, herd.cow);
    }

    void activeAnimalsOfALocation()
    {
        Herd herd;
        QHash<qint64, QDate> dates;
        QString error;
        // On 04/25 the cow has only her first treatment, clear 06/08, and the steer is held until
        // 05/01. The sold animal and the one in South are left out by flag and by location, and
        // the calf has no entry at all.
        QVERIFY2(Withdrawal::clearDatesAtLocation(herd.north, d("2026-04-25"), &dates, &error),
                 qPrintable(error));
        const QHash<qint64, QDate> expected = {{herd.cow, d("2026-06-08")},
                                               {herd.steer, d("2026-05-01")}};
        QCOMPARE(dates, expected);

        // A list's rows get the clear date after their own values, or Null.
        QList<QVariantList> rows = {{QStringLiteral("C7"), herd.cow},
                                    {QStringLiteral("K1"), herd.calf}};
        // The 1 is the position of the animal's id in each row. The date is looked up by that id
        // and put behind the last value, here at position 2, as ISO text.
        Withdrawal::appendClearDates(&rows, 1, dates);
        QCOMPARE(rows[0].value(2), QVariant(QStringLiteral("2026-06-08")));
        QVERIFY(rows[1].value(2).isNull());

        QList<QVariantList> read;
        // The same join done while reading: the wrapped reader passes on each row of the query
        // with the date added. The 1 again tells which selected column holds the id, so it has to
        // follow any change to the SELECT.
        const RowReader reader = Withdrawal::withClearDates(
            rowReader(QStringLiteral("SELECT Tag, AnimalId FROM AnimalHeader WHERE PastureId = ? "
                                     "AND SoldCheckbox = 0 ORDER BY AnimalId"),
                      {herd.north}),
            1, herd.north, d("2026-04-25"));
        QVERIFY(reader([&read](const QVariantList& r) { read << r; }, &error));
        // C7, K1 and S3; the calf keeps its row although it has no clear date. Ordered by id, the
        // steer is the third.
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[2],
                 (QVariantList{QStringLiteral("S3"), herd.steer, QStringLiteral("2026-05-01")}));
    }

    // No event type with a withdrawal: nothing is held, and nothing is read.
    void noTypeCarriesAWithdrawal()
    {
        Herd herd;
        exec(QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = NULL"));
        QHash<qint64, QDate> dates;
        // Also shows that the error argument may be left out.
        QVERIFY(Withdrawal::clearDatesAtLocation(herd.north, d("2026-05-10"), &dates));
        QVERIFY(dates.isEmpty());
        QList<Withdrawal::Animal> held;
        QVERIFY(Withdrawal::inWithdrawal({herd.cow}, d("2026-05-10"), &held));
        QVERIFY(held.isEmpty());
    }

    void failedReadIsTold()
    {
        Herd herd;
        // The event types keep their withdrawal days, so the events still have to be read and the
        // read fails on the missing table.
        exec(QStringLiteral("ALTER TABLE EventTable RENAME TO EventsGone"));
        QDate clear;
        QString error;
        QVERIFY(!Withdrawal::clearDate(herd.cow, d("2026-05-10"), &clear, &error));
        checkNoSuchTable(error, QStringLiteral("EventTable"));
    }
};

QTEST_GUILESS_MAIN(TestWithdrawal)
#include "tst_withdrawal.moc"
