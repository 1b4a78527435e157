/*
 * Drives a real frmEditEvents window over the events EventHerd supplies, and checks what the user
 * would meet: the messages shown, the rows listed and the values stored. Controls are found by
 * object name and clicked or typed into, while the list is read and ticked through its model.
 * Listings end some time after the click that starts them, so the tests wait for isBusy() to turn
 * false before they look at the rows. Questions get their answers in advance from MessageService,
 * and takeShown() hands over the messages gathered since it was last called. The race tests hold a
 * read half way with ReadPause, or load 30,000 extra events so that a sort is still running.
 */
#include "datetyping.h"
#include "eventherd.h"

#include "db/appcontext.h"
#include "events/eventlistmodel.h"
#include "events/frmEditEvents.h"
#include "widgets/datepicker.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// The members are set up in the order they are declared: the window first, then the model taken
// from it, then the tester that watches this model. Keep that order, as each one needs the one
// before.
struct Window {
    frmEditEvents w;
    EventListModel* model;
    // The list keeps Qt's contract through every fill, sort and reset.
    QAbstractItemModelTester tester;
    explicit Window()
        : model(w.listModel()),
          tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        w.show();
        // The window starts a listing by itself. Waiting for it here lets a test begin with a full
        // list and no read under way.
        QTRY_VERIFY(!w.isBusy());
    }
    // findChild also matches derived classes, so a caller may ask for a base such as
    // QAbstractButton or QLineEdit. A name that isn't found ends the whole run through qFatal, so
    // callers need no null check.
    template <typename T> T* child(const char* name) const
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // A check box or option takes a click on its box or caption, which may not
    // reach the middle of a wide widget: click it as its caption does.
    void click(const char* name)
    {
        auto* b = child<QAbstractButton>(name);
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            b->click();
        else
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Ticks the row of an event as a click on its box does.
    void tick(qint64 eventId, bool on = true)
    {
        // Rows move when the list is sorted, so the row is looked up from the event's id at each
        // call. The event must be listed at that moment.
        const int row = model->displayRowOfEvent(eventId);
        QVERIFY(row >= 0);
        // Setting the check state through the model lets the window react as it would to the user,
        // for example by enabling its buttons.
        model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Ids from the top row down. The order is part of the result, and several tests compare it as
    // it stands.
    QList<qint64> listed() const
    {
        QList<qint64> ids;
        for (int r = 0; r < model->rowCount(); ++r)
            ids << model->eventId(r);
        return ids;
    }
    // Asks for a listing and returns once it is read. A refused View leaves the window idle, so
    // the wait ends at once.
    void view()
    {
        click("cmdPrint");
        QTRY_VERIFY(!w.isBusy());
    }
};

// Holds a listing's read once its first rows were handed over, until resumed
// (or for ten seconds at most, so a failing test cannot hang).
class ReadPause {
public:
    ReadPause()
    {
        // The hook holds its own share of the state, so a read still waiting in it can use the
        // semaphores after this object is gone. It reports its arrival before it waits; the other
        // way round, reached() would time out.
        frmEditEvents::setReadPause([s = m_state] {
            s->reached.release();
            s->resume.tryAcquire(1, 10000);
        });
    }
    ~ReadPause()
    {
        // The hook is taken away first so that later reads don't stop, then a read already waiting
        // is let go. In the tests the pause is declared after the window and so ends before it,
        // which keeps the window from closing with a read held.
        frmEditEvents::setReadPause({});
        resume();
    }
    // Waits up to ten seconds for a read to arrive at the hook, and uses up that arrival. It
    // blocks without running the event loop, so the first rows may not be in the model yet when it
    // returns.
    bool reached() { return m_state->reached.tryAcquire(1, 10000); }
    // One waiting read takes 1 permit and leaves 99, so a later listing in the same test passes
    // the hook without stopping. The tests that call view() after resume() rely on this.
    void resume() { m_state->resume.release(100); }

private:
    struct State {
        QSemaphore reached, resume;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Enough events that a heading click sorts on a thread of its own.
void addManyEvents(EventHerd& h, int count)
{
    // The recursive part counts from 1 to count, one event for each number. The placeholders are
    // filled in the order limit, subject, type. Dates repeat after 2000 rows: i = 1 gives
    // 2020-01-02, i = 1999 the latest date, and i = 2000 is back at 2020-01-01.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                        "?) INSERT INTO EventTable (EventSubject, EventType, EventDate, EventCost) "
                        "SELECT ?, ?, date('2020-01-01', '+' || (i % 2000) || ' days'), i FROM n"),
         {count, h.a1, h.worm});
}

// Joins title and text as "title: text", so that one comparison covers the wording, the number and
// the order of the messages.
QStringList texts(const QList<MessageService::Shown>& shown)
{
    QStringList out;
    for (const MessageService::Shown& s : shown)
        out << s.title + QStringLiteral(": ") + s.text;
    return out;
}

} // namespace

// Each test builds its own EventHerd before its Window: the window then opens on known events, and
// is destroyed before the herd it reads from.
class tst_frmEditEvents : public QObject {
    Q_OBJECT

private slots:
    // The range's dates: a date typed as shown lists that range; anything
    // else is refused and the list stays as it was.
    void typedRangeDates_data() { DateTyping::addRows({"dtPickFrom", "dtPickTo"}); }
    void typedRangeDates()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        EventHerd h;
        Window win;
        win.click("optDateRange");
        // The start is set far back so that, when the last date is the one typed, no event drops
        // out for being too early. When the first date is under test, the typing on the next line
        // replaces this value.
        win.child<DatePicker>("dtPickFrom")->setDate(QDate(1990, 1, 1));
        DateTyping::type(win.child<DatePicker>(qPrintable(box)), typed);
        win.view();
        const auto shown = texts(MessageService::takeShown());
        // The data rows mark a refused text with an invalid expected date. The refusal names the
        // box by its caption, and the list must stay empty of a new listing.
        if (!expected.isValid()) {
            const QString caption = box == "dtPickFrom" ? "first date" : "last date";
            QCOMPARE(shown, QStringList{"Ranchly: " + DateTyping::refusal(caption, typed)});
            QVERIFY(win.w.listIsStale());
            return;
        }
        // The end that was not typed keeps its value: 1990-01-01 as set above, or 2026-12-18 as
        // the window opened.
        const QDate from = box == "dtPickFrom" ? expected : QDate(1990, 1, 1);
        const QDate to = box == "dtPickTo" ? expected : QDate(2026, 12, 18);
        // The expected ids are worked out here from the dates, with both ends included. A first
        // date of 2026-02-01, for example, leaves ev1, ev2 and ev4, the last one lying on the end
        // date itself. The window also lists ev10 when no range is set, but no date range is
        // expected to find it.
        const std::pair<qint64, QDate> dated[] = {{h.ev1, QDate(2026, 3, 1)},
                                                  {h.ev2, QDate(2026, 5, 1)},
                                                  {h.ev3, QDate(2026, 1, 1)},
                                                  {h.ev4, QDate(2026, 12, 18)},
                                                  {h.ev9, QDate(2025, 12, 31)}};
        QList<qint64> inRange;
        for (const auto& [id, date] : dated)
            if (date >= from && date <= to)
                inRange << id;
        QList<qint64> listed = win.listed();
        // Only which events are listed matters here, so both lists are sorted before they are
        // compared.
        std::sort(listed.begin(), listed.end());
        std::sort(inRange.begin(), inRange.end());
        QCOMPARE(listed, inRange);
        // A valid date can still give a range without events, such as a first date after the last
        // one. That is reported as an empty result and not as a refused date.
        QCOMPARE(shown,
                 inRange.isEmpty() ? QStringList{"Ranchly: No Records Selected"} : QStringList());
    }

    // The new date of the ticked events: the same rule.
    void typedNewEventDate_data() { DateTyping::addRows({"dtDate"}); }
    void typedNewEventDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        EventHerd h;
        const StandingAnswer yes(QMessageBox::Yes);
        Window win;
        win.tick(h.ev1);
        win.click("cmdEditEvent");
        win.click("chkChangeDate");
        DateTyping::type(win.child<DatePicker>("dtDate"), typed);
        // Created just before the Save, so it counts only the notices the Save sends: one for a
        // stored change, none for a refused one.
        QSignalSpy herdChanged(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
        win.click("cmdApply");
        QCOMPARE(herdChanged.size(), expected.isValid() ? 1 : 0);
        const QString stored =
            h.db.scalar("SELECT EventDate FROM EventTable WHERE EventId = ?", {h.ev1}).toString();
        if (expected.isValid()) {
            QCOMPARE(texts(MessageService::takeShown()),
                     (QStringList{"Ranchly - Editing Fields: Are you sure that you want to change "
                                  "the following fields? - Event Dates",
                                  "Ranchly - Event Complete: Event Complete"}));
            QCOMPARE(stored, expected.toString(Qt::ISODate));
            return;
        }
        // The refusal is the only message, which shows that the date is checked before the user is
        // asked to confirm.
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList{"Ranchly - Editing Fields: " +
                             DateTyping::refusal("Date of Event", typed)});
        QCOMPARE(stored, QStringLiteral("2026-03-01"));
        QVERIFY(win.w.panelsShown());
    }

    void opensOnEveryEventWithTheOptionsDisabled()
    {
        EventHerd h;
        Window win;
        // This is the order of a listing before any heading is clicked. It isn't by date: ev2 of
        // May 2026 stands before ev9 of December 2025.
        QCOMPARE(win.listed(), QList<qint64>({h.ev10, h.ev3, h.ev2, h.ev9, h.ev1, h.ev4}));
        QVERIFY(win.child<QRadioButton>("optNoDateRange")->isChecked());
        QVERIFY(win.child<QRadioButton>("optAllEvents")->isChecked());
        QVERIFY(!win.child<DatePicker>("dtPickFrom")->isEnabled());
        QVERIFY(!win.child<QComboBox>("dcEvent")->isEnabled());
        QCOMPARE(win.child<DatePicker>("dtPickFrom")->date(), QDate(2026, 1, 1));
        QCOMPARE(win.child<DatePicker>("dtPickTo")->date(), QDate(2026, 12, 18));
        for (const char* b : {"cmdEditEvent", "cmdApply", "cmdDelete"})
            QVERIFY(!win.child<QPushButton>(b)->isEnabled());
        QVERIFY(win.child<QPushButton>("cmdCancel")->isHidden());
        QCOMPARE(win.child<QLabel>("lblListed")->text(),
                 QStringLiteral("6 events listed, 0 ticked"));
        QVERIFY(MessageService::takeShown().isEmpty());
    }

    void optionsMakeTheListStaleAndViewChecksTheEventBox()
    {
        EventHerd h;
        Window win;
        // Choosing an option empties and disables the list at once, before View is clicked, so
        // rows that no longer match the options can't be ticked.
        win.click("optSpecifiedEvent");
        QVERIFY(win.w.listIsStale());
        QCOMPARE(win.model->rowCount(), 0);
        QVERIFY(!win.w.list()->isEnabled());
        win.view();
        QCOMPARE(texts(MessageService::takeShown()), QStringList({"Choose Event: Choose Event"}));
        // With the date range on, a missing event choice is not asked for; the listing simply
        // finds nothing and says so.
        win.click("optDateRange");
        win.view();
        QCOMPARE(texts(MessageService::takeShown()), QStringList({"Ranchly: No Records Selected"}));
        QVERIFY(win.w.listIsStale());
        win.child<QComboBox>("dcEvent")->setCurrentIndex(2); // O'Neil's Shot
        win.view();
        // ev4 is dated 2026-12-18, the last day of the range the window opens with, so this also
        // shows that the end day counts.
        QCOMPARE(win.listed(), QList<qint64>({h.ev4}));
        QVERIFY(!win.w.listIsStale());
    }

    void saveChangesOnlyTheTickedFieldsOfTheTickedRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("question");
        // Each string holds one stored row with its fields parted by bars. A data row may differ
        // from the starting values only in the field it changes, so a write to a neighbouring
        // field shows up as well.
        QTest::addColumn<QStringList>("after"); // ev1, ev2, ev3 as stored
        const QString q =
            QStringLiteral("Are you sure that you want to change the following fields?");
        QTest::newRow("date") << "date" << q + " - Event Dates"
                              << QStringList({"2|2026-07-04|125000|first",
                                              "1|2026-07-04|null|first",
                                              "1|2026-07-04|12345000|first"});
        QTest::newRow("event") << "event" << q + "- Event Description"
                               << QStringList({"3|2026-03-01|125000|first",
                                               "3|2026-05-01|null|first",
                                               "3|2026-01-01|12345000|first"});
        // Stored costs are the amount times 10,000. 90 split over three ticked events is 30.00
        // each, stored as 300000, while 90 per animal is stored as 900000 in each row.
        QTest::newRow("split") << "split" << q + " - Event Cost"
                               << QStringList({"2|2026-03-01|300000|first",
                                               "1|2026-05-01|300000|first",
                                               "1|2026-01-01|300000|first"});
        QTest::newRow("per animal")
            << "per animal" << q + " - Event Cost"
            << QStringList({"2|2026-03-01|900000|first", "1|2026-05-01|900000|first",
                            "1|2026-01-01|900000|first"});
        // The explanation typed for this row is three blanks. The Save is confirmed and reported
        // as complete, yet the rows keep what they had.
        QTest::newRow("empty explanation")
            << "explanation" << q + " - Event Explanations"
            << QStringList({"2|2026-03-01|125000|first", "1|2026-05-01|null|first",
                            "1|2026-01-01|12345000|first"});
    }

    void saveChangesOnlyTheTickedFieldsOfTheTickedRows()
    {
        QFETCH(QString, change);
        QFETCH(QString, question);
        QFETCH(QStringList, after);
        EventHerd h;
        const StandingAnswer yes(QMessageBox::Yes);
        Window win;
        for (qint64 id : {h.ev1, h.ev2, h.ev3})
            win.tick(id);
        win.click("cmdEditEvent");
        QVERIFY(win.w.panelsShown());
        QVERIFY(!win.child<QPushButton>("cmdCancel")->isHidden());
        if (change == "date") {
            win.click("chkChangeDate");
            win.child<DatePicker>("dtDate")->setDate(QDate(2026, 7, 4));
        } else if (change == "event") {
            win.click("chkChangeEvents");
            win.child<QComboBox>("dcListEvents")->setCurrentIndex(2);
        } else if (change == "explanation") {
            win.click("chkChangeExp");
            win.child<QPlainTextEdit>("txtDescription")->setPlainText(QStringLiteral("   "));
        } else {
            win.click("chkChangeCost");
            auto* cost = win.child<NumberBox>("txtCost");
            cost->setFocus();
            // Typed key by key and not set, so the amount passes through the box's own input
            // handling.
            QTest::keyClicks(cost, QStringLiteral("90"));
            win.click(change == "split" ? "optSplitCost" : "optPerAnimal");
            // The other amount follows from the three ticked rows: 90 / 3 = 30.00 per animal for a
            // split, 90 * 3 = 270.00 in total for a cost per animal. The texts are compared with
            // their padding.
            if (change == "split") {
                QCOMPARE(win.child<QLineEdit>("txtPerAnimal")->text(), QStringLiteral("$  30.00"));
                QCOMPARE(win.child<QLineEdit>("txtTotalCost")->text(), QStringLiteral("$ 90.00"));
            } else {
                QCOMPARE(win.child<QLineEdit>("txtTotalCost")->text(), QStringLiteral("  270.00"));
            }
        }
        win.click("cmdApply");
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({"Ranchly - Editing Fields: " + question,
                              "Ranchly - Event Complete: Event Complete"}));
        QCOMPARE(QStringList({h.stored(h.ev1), h.stored(h.ev2), h.stored(h.ev3)}), after);
        // A finished Save empties the list instead of reading it again, and puts the panels, the
        // change boxes and the buttons back to their resting state.
        QCOMPARE(win.model->rowCount(), 0);
        QVERIFY(!win.w.panelsShown());
        QVERIFY(!win.child<QCheckBox>("chkChangeDate")->isChecked());
        QVERIFY(win.child<QPushButton>("cmdCancel")->isHidden());
        QVERIFY(!win.child<QPushButton>("cmdApply")->isEnabled());
    }

    // Each Save gets one step further than the last: no change chosen, no cost, no type of cost,
    // no event. The messages are taken together at the end, so their order is checked too.
    void saveChecksComeInOrderAndNoKeepsThePanels()
    {
        EventHerd h;
        Window win;
        win.tick(h.ev1);
        win.click("cmdEditEvent");
        win.click("cmdApply");
        win.click("chkChangeCost");
        win.click("cmdApply");
        QTest::keyClicks(win.child<NumberBox>("txtCost"), QStringLiteral("5"));
        win.click("cmdApply");
        // A second click clears the cost box, which takes the cost checks out of the way of the
        // event check.
        win.click("chkChangeCost");
        win.click("chkChangeEvents");
        win.click("cmdApply"); // no event chosen: refused
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({"Ranchly: Nothing to change, Please choose an Option",
                              "Ranchly: Please input Cost", "Ranchly: Please Choose Type of Cost",
                              "Ranchly - Choose Event: Please choose the new event in "
                              "\"Description of Events\"."}));
        win.child<QComboBox>("dcListEvents")->setCurrentIndex(0);
        MessageService::queueAnswer(QMessageBox::No);
        win.click("cmdApply");
        // The confirming question comes first, so only the last message is the answer to No. The
        // panels and the chosen event stay, and the user can go on from there.
        QCOMPARE(texts(MessageService::takeShown()).last(),
                 QStringLiteral("Ranchly - Choose Item: Please Choose an Item"));
        QVERIFY(win.w.panelsShown());
        QCOMPARE(win.child<QComboBox>("dcListEvents")->currentIndex(), 0);
        QCOMPARE(h.stored(h.ev1), QStringLiteral("2|2026-03-01|125000|first"));
    }

    void aFailedSaveChangesNothingAndKeepsTheWindow()
    {
        EventHerd h;
        const StandingAnswer yes(QMessageBox::Yes);
        Window win;
        QSqlQuery q(h.db.db());
        // The trigger makes the database refuse the update of ev3 alone. SQLite takes no bound
        // values inside a trigger, so the id is written into the statement.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON EventTable WHEN "
                                      "OLD.EventId = %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
                           .arg(h.ev3)));
        for (qint64 id : {h.ev1, h.ev2, h.ev3})
            win.tick(id);
        win.click("cmdEditEvent");
        win.click("chkChangeDate");
        win.click("cmdApply");
        QCOMPARE(texts(MessageService::takeShown()).last(),
                 QStringLiteral("Ranchly: Event did not save, try again\n\nThe events could not "
                                "be stored: no. Nothing was saved."));
        // ev1 and ev2 could have been stored on their own, but they must keep their old dates: the
        // ticked rows are saved together or not at all. The ticks stay so that the Save can be
        // tried again.
        QCOMPARE(h.stored(h.ev1), QStringLiteral("2|2026-03-01|125000|first"));
        QCOMPARE(h.stored(h.ev2), QStringLiteral("1|2026-05-01|null|first"));
        QCOMPARE(win.w.checkedCount(), 3);
        QVERIFY(win.w.panelsShown());
    }

    void aDeclinedDeleteKeepsTheListAndDeletesTheRest()
    {
        EventHerd h;
        Window win;
        for (qint64 id : {h.ev1, h.ev2, h.ev3})
            win.tick(id);
        // One answer for each ticked row, used in display order: ev3 is deleted, ev2 is kept, ev1
        // is deleted.
        MessageService::queueAnswer(QMessageBox::Yes);
        MessageService::queueAnswer(QMessageBox::No);
        MessageService::queueAnswer(QMessageBox::Yes);
        win.click("cmdDelete");
        // Display order: ev3, ev2, ev1 (Vaccinate before Worm).
        const QString q =
            QStringLiteral("Ranchly - Delete Events: Delete Animal Event from Animal - ");
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({q + QString::number(h.a2), q + QString::number(h.a1),
                              q + QString::number(h.a1)}));
        // The questions for ev2 and ev1 read the same, as both name animal a1. Only the stored
        // rows tell which of the two was declined.
        QCOMPARE(h.stored(h.ev3), QStringLiteral("gone"));
        QVERIFY(h.stored(h.ev2) != QStringLiteral("gone"));
        QCOMPARE(h.stored(h.ev1), QStringLiteral("gone"));
        // After a No the list is not emptied: it still shows 6 rows and 3 ticks, though two of
        // those events are gone from the table.
        QCOMPARE(win.model->rowCount(), 6);
        QCOMPARE(win.w.checkedCount(), 3);
        QVERIFY(!win.w.panelsShown());
    }

    void yesToAllDeletesEveryTickedRowAndSkipsRowsGoneMeanwhile()
    {
        EventHerd h;
        Window win;
        for (qint64 id : {h.ev1, h.ev2, h.ev3, h.ev4})
            win.tick(id);
        QSqlQuery q(h.db.db());
        // Deleted behind the window's back, so ev2 is still listed and ticked when Delete comes to
        // it.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM EventTable WHERE EventId = %1").arg(h.ev2)));
        MessageService::queueAnswer(QMessageBox::YesToAll);
        win.click("cmdDelete");
        // One question is asked, for ev3. Yes to all covers the rows after it, the missing ev2
        // gives a message without stopping the run, and ev1 and ev4 go without another question.
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({"Ranchly - Delete Events: Delete Animal Event from Animal - " +
                                  QString::number(h.a2),
                              "Ranchly: No Records Selected",
                              "Ranchly - Event Complete: Event Complete"}));
        for (qint64 id : {h.ev1, h.ev3, h.ev4})
            QCOMPARE(h.stored(id), QStringLiteral("gone"));
        QCOMPARE(win.model->rowCount(), 0);
        QVERIFY(!win.child<QPushButton>("cmdDelete")->isEnabled());
    }

    void clearingTheLastTickClosesThePanels()
    {
        EventHerd h;
        Window win;
        win.tick(h.ev1);
        QVERIFY(win.child<QPushButton>("cmdEditEvent")->isEnabled());
        win.click("cmdEditEvent");
        win.click("chkChangeExp");
        // Taking away the last tick leaves nothing to edit, so the window closes the panels and
        // drops the change chosen in them.
        win.tick(h.ev1, false);
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({"Ranchly - Choose Event: Please choose Event"}));
        QVERIFY(!win.w.panelsShown());
        QVERIFY(!win.child<QCheckBox>("chkChangeExp")->isChecked());
        for (const char* b : {"cmdEditEvent", "cmdApply", "cmdDelete"})
            QVERIFY(!win.child<QPushButton>(b)->isEnabled());
    }

    void headingClicksFlipAndKeepTicks()
    {
        EventHerd h;
        Window win;
        win.tick(h.ev4);
        // The first click on the date heading puts the latest date on top, the second turns the
        // order round. ev10 then comes first, ahead of the oldest dated event.
        win.w.clickHeading(EventListModel::EventDate);
        QTRY_VERIFY(!win.w.isBusy());
        QCOMPARE(win.listed().first(), h.ev4);
        win.w.clickHeading(EventListModel::EventDate);
        QTRY_VERIFY(!win.w.isBusy());
        QCOMPARE(win.listed().first(), h.ev10);
        QCOMPARE(win.model->tickedEventIds(), QList<qint64>({h.ev4}));
    }
    // Race: a listing whose read ended just before the list was left must not
    // come back when its result is taken.
    void aListingLeftAsItsReadEndsStaysLeft()
    {
        EventHerd h;
        Window win;
        win.click("cmdPrint");
        // msleep blocks this thread without running its event loop, so the result can't be
        // delivered yet. QTest::qWait would let it through and the race would be lost.
        QThread::msleep(300); // the read ends; its result waits to be taken
        win.click("optDateRange");
        // Now the event loop runs, and the late result arrives at a list that has been left.
        QTest::qWait(100);
        QVERIFY(win.w.listIsStale());
        QCOMPARE(win.model->rowCount(), 0);
        QVERIFY(!win.w.isBusy());
        QVERIFY(MessageService::takeShown().isEmpty());
    }

    // Race, as a rancher met it: a row ticked among the first rows and
    // deleted while the rest is read stays deleted; the listing read before
    // the delete never comes back.
    void aDeleteWhileTheRestIsReadStaysDone()
    {
        EventHerd h;
        Window win;
        ReadPause pause;
        win.click("cmdPrint");
        QVERIFY(pause.reached());
        // The first rows reach the model through the event loop, so this has to be waited for even
        // though the read has already passed that point.
        QTRY_VERIFY(win.model->isHead());
        QVERIFY(win.w.isBusy());
        win.tick(h.ev3);
        MessageService::queueAnswer(QMessageBox::Yes);
        win.click("cmdDelete");
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({"Ranchly - Delete Events: Delete Animal Event from Animal - " +
                                  QString::number(h.a2),
                              "Ranchly - Event Complete: Event Complete"}));
        QCOMPARE(h.stored(h.ev3), QStringLiteral("gone"));
        // The delete gives up the read at once: the window is idle while the reading thread is
        // still held by the pause.
        QVERIFY(!win.w.isBusy());
        pause.resume();
        QTest::qWait(200); // the stopped read runs out
        QCOMPARE(win.model->rowCount(), 0);
        QVERIFY(MessageService::takeShown().isEmpty());
        win.view();
        QCOMPARE(win.listed(), QList<qint64>({h.ev10, h.ev2, h.ev9, h.ev1, h.ev4}));
    }

    // The same for a Save: the change is stored at once, beside the read, and
    // the listing read before it never shows.
    void aSaveWhileTheRestIsReadIsStoredAtOnce()
    {
        EventHerd h;
        Window win;
        ReadPause pause;
        win.click("cmdPrint");
        QVERIFY(pause.reached());
        QTRY_VERIFY(win.model->isHead());
        win.tick(h.ev1);
        win.click("cmdEditEvent");
        win.click("chkChangeDate");
        win.child<DatePicker>("dtDate")->setDate(QDate(2026, 7, 4));
        MessageService::queueAnswer(QMessageBox::Yes);
        win.click("cmdApply");
        QCOMPARE(texts(MessageService::takeShown()),
                 QStringList({"Ranchly - Editing Fields: Are you sure that you want to change the "
                              "following fields? - Event Dates",
                              "Ranchly - Event Complete: Event Complete"}));
        // Checked before the pause is resumed, so the Save can't have waited for the read to end.
        QCOMPARE(h.stored(h.ev1), QStringLiteral("2|2026-07-04|125000|first"));
        pause.resume();
        QTest::qWait(200);
        QCOMPARE(win.model->rowCount(), 0);
        win.view();
        QCOMPARE(win.model->text(win.model->displayRowOfEvent(h.ev1), EventListModel::EventDate),
                 QStringLiteral("07/04/2026"));
    }

    // A heading clicked while the events are read says it waits, and sorts
    // once they are all read.
    void aHeadingClickWhileReadingSortsWhenTheReadEnds()
    {
        EventHerd h;
        Window win;
        ReadPause pause;
        win.click("cmdPrint");
        QVERIFY(pause.reached());
        QTRY_VERIFY(win.model->isHead());
        // Only the first rows are in the model at this point. Sorting them alone would give a
        // wrong order once the rest came in, so the click is kept for later.
        win.w.clickHeading(EventListModel::EventDate);
        QCOMPARE(win.child<QLabel>("lblListed")->text(),
                 QStringLiteral("Reading events ...; sorted by \"Event Date\" once all are read"));
        pause.resume();
        QTRY_VERIFY(!win.w.isBusy());
        // Latest date first, from ev4 in December 2026 down to ev9 in December 2025, with ev10 at
        // the end.
        QCOMPARE(win.listed(), QList<qint64>({h.ev4, h.ev2, h.ev1, h.ev3, h.ev9, h.ev10}));
        QCOMPARE(win.model->sortColumn(), int(EventListModel::EventDate));
        QCOMPARE(win.child<QLabel>("lblListed")->text(),
                 QStringLiteral("6 events listed, 0 ticked"));
    }

    // Race: a sort on its own thread keeps the rows it sorts alive when the
    // list lets go of them (the sanitizer build catches a use after free).
    void aSortOutlivesTheListItSorts()
    {
        EventHerd h;
        addManyEvents(h, 30000);
        Window win;
        // The 30,000 added events and the 6 the window lists without them.
        QCOMPARE(win.model->rowCount(), 30006);
        win.w.clickHeading(EventListModel::Tag);
        QVERIFY(win.w.isBusy());
        win.click("optDateRange");
        // Leaving the list makes the window idle at once, without waiting for the sort to finish
        // on its thread.
        QVERIFY(!win.w.isBusy());
        QTest::qWait(300); // the sort runs out; its order is dropped
        QVERIFY(win.w.listIsStale());
        QCOMPARE(win.model->rowCount(), 0);
        // -1 stands for no sorted column: an order that was dropped must not leave its heading
        // marked.
        QCOMPARE(win.model->sortColumn(), -1);
    }

    // Race: a View during a long sort shows the new listing in the listing's
    // order; the old sort's order never lands on it.
    void aViewDuringASortShowsTheListingAsRead()
    {
        EventHerd h;
        addManyEvents(h, 30000);
        Window win;
        // Taken before the heading click, as the order the new listing has to show again.
        const QList<qint64> asRead = win.listed();
        win.w.clickHeading(EventListModel::Tag);
        QVERIFY(win.w.isBusy());
        win.view();
        // Gives the old sort time to finish and hand in its order, which must then change neither
        // the rows nor the heading's arrow.
        QTest::qWait(300);
        QCOMPARE(win.listed(), asRead);
        QCOMPARE(win.model->sortColumn(), -1);
        QVERIFY(!win.w.list()->horizontalHeader()->isSortIndicatorShown());
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_frmEditEvents)
#include "tst_frmEditEvents.moc"
