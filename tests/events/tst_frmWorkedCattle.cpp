/*
 * Drives the window that records an event for ticked cattle, and checks the event rows, messages,
 * cost boxes and buttons that result. Herd supplies the animals and event types, Window the
 * controls, and eventRows reads back what was stored in the order it was written. The order of
 * steps matters in the cost tests: changing the ticks or leaving an edited cost box clears the
 * type of cost, so the type is clicked last before Apply. Costs are stored in ten-thousandths, so
 * 10 becomes 100000.
 */
#include "datetyping.h"
#include "listdriving.h"
#include "testsupport.h"

#include "app/navigation.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "events/frmWorkedCattle.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datepicker.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/windowopener.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

// North holds four active animals (tags 1 to 4) and a sold one; Empty Lot
// none. Two event types, added out of name order.
struct Herd {
    TestHerd db;
    qint64 north = 0, empty = 0, vaccinate = 0, worm = 0;
    // ids[n] belongs to tag n + 1, which is also list row n while the list is in its opening
    // order.
    QList<qint64> ids; // tags 1..4
    Herd()
    {
        // Set before any window opens: the date box starts on this day, and the withdrawal date
        // expected below is counted from it.
        Clock::setToday(QDate(2024, 5, 20));
        north = db.addPasture(QStringLiteral("North"));
        empty = db.addPasture(QStringLiteral("Empty Lot"));
        const qint64 breed = db.addBreed(QStringLiteral("Angus"));
        worm = db.addEventType(QStringLiteral("Worm"));
        // The apostrophe shows that names survive the trip into the database and back into the
        // event box.
        vaccinate = db.addEventType(QStringLiteral("O'Malley's Vaccine"));
        for (int tag = 1; tag <= 4; ++tag)
            ids << db.addAnimal(QString::number(tag), 1, breed, north);
        // Its status of 1 must keep it out of the list at North.
        db.addAnimal(QStringLiteral("sold"), 1, breed, north, 1);
    }
};

// Every event row as "subject|type|date|cost|comment", cost "null" when unset.
QStringList eventRows()
{
    // Reads through the program's current connection, so it needs no Herd passed in, but one has
    // to be alive.
    QSqlQuery q(Database::connection());
    // Ordering by EventId gives the order of insertion, which lets a test check the order in which
    // a batch was written.
    q.exec(QStringLiteral("SELECT EventSubject, EventType, EventDate, EventCost, "
                          "DescriptionEvent FROM EventTable ORDER BY EventId"));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString(),
                            q.value(4).toString()}
                    .join(QLatin1Char('|'));
    return rows;
}

// The window under test and its controls, found by object name. The window is declared first
// because the later initialisers search it.
struct Window {
    frmWorkedCattle w;
    QComboBox* location = w.findChild<QComboBox*>(QStringLiteral("dcPasture"));
    CheckedCattleList* list = w.findChild<CheckedCattleList*>(QStringLiteral("ListView1"));
    QPushButton* selectAll = w.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"));
    DatePicker* date = w.findChild<DatePicker*>(QStringLiteral("dtDate"));
    QComboBox* event = w.findChild<QComboBox*>(QStringLiteral("dcEvent"));
    NumberBox* cost = w.findChild<NumberBox*>(QStringLiteral("txtCost"));
    QRadioButton* perAnimal = w.findChild<QRadioButton*>(QStringLiteral("optPerAnimal"));
    QRadioButton* split = w.findChild<QRadioButton*>(QStringLiteral("optSplitCost"));
    QLineEdit* perAnimalBox = w.findChild<QLineEdit*>(QStringLiteral("txtPerAnimal"));
    QLineEdit* totalBox = w.findChild<QLineEdit*>(QStringLiteral("txtTotalCost"));
    QPlainTextEdit* comment = w.findChild<QPlainTextEdit*>(QStringLiteral("txtDescription"));
    QPushButton* apply = w.findChild<QPushButton*>(QStringLiteral("cmdMoveMoo"));
    QPushButton* cancel = w.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    QPushButton* close = w.findChild<QPushButton*>(QStringLiteral("cmdClose"));

    Window()
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("window not exposed");
    }
    // Static because it serves both the location and the event box. A name not found fails the
    // test but returns only from this helper, leaving the box as it was.
    static void choose(QComboBox* box, const QString& name)
    {
        const int i = box->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        box->setCurrentIndex(i);
    }
    void tick(int row) { clickTick(list, row); }
    QStringList tags() const { return columnTexts(list, 0); }
    // Types a cost as the user does and leaves the box.
    void typeCost(const QString& text)
    {
        // The focus stays in the cost box afterwards; the window reacts to the new cost only when
        // something else takes the focus. Nothing is cleared first, so a second amount needs
        // clear() before it.
        cost->setFocus();
        QTest::keyClicks(cost, text);
    }
    // Apply enabled, Cancel shown, Close shown as "a,c,C" with '-' for off.
    QString buttons() const
    {
        // "--C" is the idle state, "ac-" the working state with animals ticked, and "a-C" the
        // state after an apply has ended.
        return QString(apply->isEnabled() ? "a" : "-") + (cancel->isVisible() ? "c" : "-") +
               (close->isVisible() ? "C" : "-");
    }
    // Share per animal, then total, as shown. Both empty gives "/".
    QString boxes() const { return perAnimalBox->text() + "/" + totalBox->text(); }
    bool anyOption() const { return perAnimal->isChecked() || split->isChecked(); }
};

const QString Question = QStringLiteral("Ranchly - Apply Event: Are you sure you want to apply "
                                        "the event?");
const QString Complete = QStringLiteral("Ranchly - Event Complete: Event Complete");

} // namespace

// Each slot builds its own Herd and runs in the order declared. The rows for the date test come
// from the slot ending in _data.
class TestWorkedCattle : public QObject {
    Q_OBJECT

private slots:
    void typedDatesAreStoredAsTyped_data();
    void typedDatesAreStoredAsTyped();
    void opensIdleWithItsTexts();
    void appliedTreatmentMarksTheAnimals();
    void splitCostAppliedInListOrderAndListRefilled();
    void refusalsLeaveEverythingAsItWas();
    void emptyEventBoxStillEndsTheApply();
    void ticksAndLeavingTheCostBoxClearTheOptions();
    void costsWithoutAmountAndZero();
    void pickCattleFirstAndAnotherLocation();
    void failedBatchStoresNothingAndKeepsTicks();
    void enterChainAndNavigation();
};

void TestWorkedCattle::opensIdleWithItsTexts()
{
    Herd herd;
    // AppContext is shared by the whole program. A leftover selection is planted here so that the
    // check below proves the window clears it on opening.
    AppContext::instance().selectedAnimalId = herd.ids[0];
    Window win;
    QCOMPARE(win.w.windowTitle(), QStringLiteral("Ranchly - Worked Cattle"));
    QCOMPARE(win.w.findChild<QLabel*>(QStringLiteral("lblHeading"))->text(),
             QStringLiteral("Work Cattle"));
    QCOMPARE(
        win.w.findChild<QLabel*>(QStringLiteral("lblInstruction"))->text(),
        QStringLiteral("Place a check in the box next to the animals that are being \"worked\"."));
    QCOMPARE(AppContext::instance().selectedAnimalId, AppContext::NoAnimal);
    QCOMPARE(AppContext::instance().scrollToAnimal, AppContext::NoAnimal);
    QCOMPARE(win.buttons(), QStringLiteral("--C"));
    QCOMPARE(win.date->date(), QDate(2024, 5, 20));
    QCOMPARE(win.date->text(), DateForm::display(win.date->date()));
    QVERIFY(!win.location->isEditable());
    QVERIFY(!win.event->isEditable());
    // No event is chosen in advance, so a user who forgets it gets a message and not the first
    // type in the list.
    QCOMPARE(win.event->currentIndex(), -1);
    // Event types by name; the apostrophe is just a character.
    QCOMPARE(win.event->itemText(0), QStringLiteral("O'Malley's Vaccine"));
    QCOMPARE(win.event->itemText(1), QStringLiteral("Worm"));
    QCOMPARE(win.list->rowCount(), 0);
    QStringList headings;
    for (int c = 0; c < win.list->model()->columnCount(); ++c)
        headings << win.list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"Tag", "Type", "Breed", "Description", "Color", "AnimalID",
                                    "Withdrawal Until"}));

    // Choosing a location writes the parameter row and lists its active animals by tag.
    Window::choose(win.location, QStringLiteral("North"));
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(herd.db.scalar(QStringLiteral("SELECT PastureLookup FROM PastureLookup")).toLongLong(),
             herd.north);
    Window::choose(win.location, QStringLiteral("Empty Lot"));
    // Choosing a location without animals empties the list again and does not count as starting
    // work.
    QCOMPARE(win.list->rowCount(), 0);
    QCOMPARE(win.buttons(), QStringLiteral("--C"));
    QVERIFY(MessageService::takeShown().isEmpty());
}

// A treatment with a withdrawal, applied today, marks its animals in the
// refilled list at once; a type without one marks nothing.
void TestWorkedCattle::appliedTreatmentMarksTheAnimals()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // Only the vaccine gets a withdrawal, and it is set before the window opens. Worm keeps none
    // and serves as the counterexample.
    exec(QStringLiteral("UPDATE EventTypeTable SET WithdrawalDays = 21 WHERE EventTypeID = ?"),
         {herd.vaccinate});
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    win.tick(1);
    Window::choose(win.event, QStringLiteral("Worm"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    MessageService::takeShown();
    QCOMPARE(columnTexts(win.list, 6), (QStringList{"", "", "", ""}));
    // Ticked anew because the refill after the first apply cleared the ticks. Rows 1 and 2 are
    // tags 2 and 3.
    win.tick(1);
    win.tick(2);
    Window::choose(win.event, QStringLiteral("O'Malley's Vaccine"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
    // May 20 plus 21 days is June 10: 11 days reach May 31, and 10 more follow. The rows not
    // treated stay empty.
    QCOMPARE(columnTexts(win.list, 6), (QStringList{"", "06/10/2024", "06/10/2024", ""}));
    QCOMPARE(win.list->model()->index(2, 6).data(Qt::ToolTipRole).toString(),
             QStringLiteral("In withdrawal until 06/10/2024"));
}

void TestWorkedCattle::splitCostAppliedInListOrderAndListRefilled()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    win.list->clickHeading(0); // tags 4, 3, 2, 1
    // In this order rows 0, 1 and 3 are tags 4, 3 and 1; tag 2 is left out.
    win.tick(0);
    win.tick(1);
    win.tick(3);
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    Window::choose(win.event, QStringLiteral("O'Malley's Vaccine"));
    win.date->setDate(QDate(2024, 5, 1));
    win.typeCost(QStringLiteral("100"));
    // Clicked after the ticks and the amount, since the share is worked out from both.
    QTest::mouseClick(win.split, Qt::LeftButton);
    QVERIFY(win.split->isChecked());
    // 100 over three animals is 33.33 each, rounded to cents.
    QCOMPARE(win.boxes(), QStringLiteral("$  33.33/$ 100.00"));
    win.comment->setPlainText(QStringLiteral("spring shots"));

    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
    // 333300 is the rounded share of 33.33 in ten-thousandths, the same for each animal.
    const QString rest = QStringLiteral("|%1|2024-05-01|333300|spring shots").arg(herd.vaccinate);
    // Rows go in as the sorted list shows them, tag 4 first and tag 1 last, and not by AnimalId.
    QCOMPARE(eventRows(),
             (QStringList{QString::number(herd.ids[3]) + rest, QString::number(herd.ids[2]) + rest,
                          QString::number(herd.ids[0]) + rest}));

    // The same location again, still sorted, nothing ticked, the last animal
    // written (tag 1) marked; cost and comment empty, event and date kept.
    QCOMPARE(win.tags(), (QStringList{"4", "3", "2", "1"}));
    QVERIFY(win.list->tickedRows().isEmpty());
    QCOMPARE(AppContext::instance().selectedAnimalId, herd.ids[0]);
    // The mark belongs to the animal and not to a fixed row: tag 1 is in the last row because the
    // sorting was kept.
    QCOMPARE(win.list->markedRow(), 3);
    const QModelIndex marked = win.list->model()->index(3, 0);
    QVERIFY(marked.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(marked.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(win.list->selectionModel()->isRowSelected(3, QModelIndex()));
    // The marked row must also have been scrolled into view.
    QVERIFY(win.list->visualRect(marked).intersects(win.list->viewport()->rect()));
    QCOMPARE(win.cost->typedText(), QString());
    QCOMPARE(win.comment->toPlainText(), QString());
    QCOMPARE(win.event->currentText(), QStringLiteral("O'Malley's Vaccine"));
    QCOMPARE(win.date->date(), QDate(2024, 5, 1));
    QCOMPARE(win.buttons(), QStringLiteral("a-C"));
    QVERIFY(!win.anyOption());
    QCOMPARE(win.boxes(), QStringLiteral("/"));
    QVERIFY(win.event->isEnabled());

    // A tick after an apply moves to Working again; Cancel goes back to Idle.
    win.tick(0);
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    QTest::mouseClick(win.cancel, Qt::LeftButton);
    // Cancel turns Apply off, which a finished apply does not.
    QCOMPARE(win.buttons(), QStringLiteral("--C"));
    QVERIFY(win.list->tickedRows().isEmpty());
}

void TestWorkedCattle::refusalsLeaveEverythingAsItWas()
{
    Herd herd;
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    win.tick(1);
    Window::choose(win.event, QStringLiteral("Worm"));
    win.typeCost(QStringLiteral("12.5"));
    // Moves the focus off the cost box before the clicks, so that leaving it cannot clear an
    // option chosen later.
    win.comment->setFocus();

    // A cost without its type.
    QTest::mouseClick(win.apply, Qt::LeftButton);
    const QList<MessageService::Shown> shown = MessageService::takeShown();
    // No question is shown: the type of cost is asked for before the user has to confirm.
    QCOMPARE(titledTexts(shown), QStringList{"Type of Cost: Please choose Type of Cost"});
    QCOMPARE(shown[0].icon, MessageService::Information);
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    QCOMPARE(win.cost->typedText(), QStringLiteral("12.5"));
    QVERIFY(win.event->isEnabled());
    QCOMPARE(win.event->currentText(), QStringLiteral("Worm"));

    // No to the question.
    QTest::mouseClick(win.perAnimal, Qt::LeftButton);
    // With one animal ticked, the share and the total are the same.
    QCOMPARE(win.boxes(), QStringLiteral(" 12.50/  12.50"));
    MessageService::queueAnswer(QMessageBox::No);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()), QStringList{Question});
    // After No the ticks, the amount and the type of cost all stay, so the user can simply press
    // Apply again.
    QCOMPARE(win.list->tickedRows(), QList<int>{1});
    QCOMPARE(win.cost->typedText(), QStringLiteral("12.5"));
    QVERIFY(win.perAnimal->isChecked());
    QCOMPARE(win.boxes(), QStringLiteral(" 12.50/  12.50"));
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    QVERIFY(eventRows().isEmpty());
}

void TestWorkedCattle::emptyEventBoxStillEndsTheApply()
{
    Herd herd;
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    win.tick(0);
    win.tick(1);
    win.typeCost(QStringLiteral("100"));
    QTest::mouseClick(win.split, Qt::LeftButton);
    // 100 over two animals.
    QCOMPARE(win.boxes(), QStringLiteral("$  50.00/$ 100.00"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()),
             QStringList{"Ranchly - Working Cattle: Please Fill in the Event Box First"});
    QVERIFY(win.event->hasFocus());
    // Unlike the other refusals, this one leaves the working state: Cancel is gone and the type of
    // cost is cleared, although the ticks remain.
    QCOMPARE(win.buttons(), QStringLiteral("a-C"));
    QVERIFY(!win.anyOption());
    QCOMPARE(win.boxes(), QStringLiteral("/"));
    QCOMPARE(win.list->tickedRows(), (QList<int>{0, 1}));
    QVERIFY(eventRows().isEmpty());
}

void TestWorkedCattle::ticksAndLeavingTheCostBoxClearTheOptions()
{
    Herd herd;
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    Window::choose(win.event, QStringLiteral("Worm"));
    win.tick(0);
    win.tick(1);
    win.typeCost(QStringLiteral("0.05"));
    QTest::mouseClick(win.split, Qt::LeftButton);
    // Half of 0.05 is 0.025, which is shown rounded up to 0.03.
    QCOMPARE(win.boxes(), QStringLiteral("$  0.03/$ 0.05"));

    // One more tick: options and boxes cleared, the next Apply asks for the type again.
    win.tick(2);
    // The amounts shown were worked out for two animals and no longer fit three, so the type has
    // to be chosen again.
    QVERIFY(!win.anyOption());
    QCOMPARE(win.boxes(), QStringLiteral("/"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()),
             QStringList{"Type of Cost: Please choose Type of Cost"});

    // Select all does the same; clearing all changes nothing else.
    QTest::mouseClick(win.perAnimal, Qt::LeftButton);
    // Per animal, the typed amount is the share, and the total is 3 x 0.05 = 0.15.
    QCOMPARE(win.boxes(), QStringLiteral(" 0.05/  0.15"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    QCOMPARE(win.list->tickedRows().size(), 4);
    QVERIFY(!win.anyOption());
    // Chosen again with four ticked, so that the next click can show that removing all the ticks
    // leaves the option alone.
    QTest::mouseClick(win.perAnimal, Qt::LeftButton);
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    QCOMPARE(win.selectAll->text(), QStringLiteral("Select All Animals"));
    QVERIFY(win.list->tickedRows().isEmpty());
    QVERIFY(win.perAnimal->isChecked());
    QCOMPARE(win.buttons(), QStringLiteral("ac-")); // clearing the last tick keeps Apply

    // Editing the cost and leaving the box clears the option.
    win.typeCost(QStringLiteral("1"));
    // While the focus is still in the box, the edit has not taken effect on the option.
    QVERIFY(win.perAnimal->isChecked());
    win.comment->setFocus();
    QVERIFY(!win.anyOption());
    QCOMPARE(win.boxes(), QStringLiteral("/"));
    QVERIFY(eventRows().isEmpty());
}

void TestWorkedCattle::costsWithoutAmountAndZero()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    Window::choose(win.event, QStringLiteral("Worm"));
    const QString worm = QString::number(herd.worm);
    const QString day = QStringLiteral("2024-05-20");
    struct Case {
        const char* name;
        QString cost;
        QRadioButton* option;
        QString stored;
    };
    // An empty cost leaves the column unset, while a typed 0 is stored as 0. The amount per animal
    // is stored whole and not divided by the two animals.
    const QList<Case> cases = {
        {"no cost: the field is not set", QString(), win.split, "null"},
        {"0 split: a cost of 0", "0", win.split, "0"},
        {"10 per animal: exactly 10 each", "10", win.perAnimal, "100000"},
    };
    for (const Case& c : cases) {
        // Clears the rows of the case before, so that exactly two are expected each time.
        exec(QStringLiteral("DELETE FROM EventTable"));
        // Ticks and cost can be entered afresh in each round because a stored batch empties both;
        // the event stays chosen from before the loop.
        win.tick(0);
        win.tick(2);
        win.typeCost(c.cost);
        QTest::mouseClick(c.option, Qt::LeftButton);
        QTest::mouseClick(win.apply, Qt::LeftButton);
        QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
        QCOMPARE(
            eventRows(),
            (QStringList{
                QStringList{QString::number(herd.ids[0]), worm, day, c.stored, ""}.join('|'),
                QStringList{QString::number(herd.ids[2]), worm, day, c.stored, ""}.join('|')}));
    }
}

void TestWorkedCattle::pickCattleFirstAndAnotherLocation()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    Window::choose(win.event, QStringLiteral("Worm"));
    win.tick(3);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    MessageService::takeShown();
    // Row 3 is tag 4, the only animal the batch wrote.
    QCOMPARE(win.list->markedRow(), 3);

    // Another location: no animal marked; an Apply still enabled finds nothing ticked.
    Window::choose(win.location, QStringLiteral("Empty Lot"));
    QCOMPARE(AppContext::instance().selectedAnimalId, AppContext::NoAnimal);
    QCOMPARE(win.list->rowCount(), 0);
    // Changing the location does not take Apply back to disabled, so the press that follows is
    // possible with an empty list.
    QCOMPARE(win.buttons(), QStringLiteral("a-C"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    const QList<MessageService::Shown> shown = MessageService::takeShown();
    QCOMPARE(titledTexts(shown), (QStringList{Question, "Ranchly: Pick Cattle First"}));
    QCOMPARE(shown[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // The one row is from the first apply; the second wrote nothing.
    QCOMPARE(eventRows().size(), 1);

    Window::choose(win.location, QStringLiteral("North"));
    // Coming back does not bring the mark back, since the selection was dropped on leaving.
    QCOMPARE(win.list->markedRow(), -1);
}

void TestWorkedCattle::failedBatchStoresNothingAndKeepsTicks()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    Window::choose(win.event, QStringLiteral("Worm"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);

    // A cost that is not an amount (the key filter lets two points through).
    win.typeCost(QStringLiteral("1.2.3"));
    QTest::mouseClick(win.perAnimal, Qt::LeftButton);
    // No share can be worked out from this text, so the boxes stay empty although the option was
    // clicked.
    QCOMPARE(win.boxes(), QStringLiteral("/"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    // The text is refused only after Yes, with the reason added below the general message.
    QCOMPARE(titledTexts(MessageService::takeShown()),
             (QStringList{Question,
                          "Ranchly: Event did not save, try again\n\nThe cost \"1.2.3\" has more "
                          "than one decimal point. Nothing was saved."}));
    QVERIFY(eventRows().isEmpty());

    // The third animal's row cannot be stored: none is, and trying again is one click.
    exec(QStringLiteral("CREATE TRIGGER ForcedFailure BEFORE INSERT ON EventTable "
                        "WHEN NEW.EventSubject = %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
             .arg(herd.ids[2]));
    win.cost->clear();
    win.typeCost(QStringLiteral("40"));
    QTest::mouseClick(win.split, Qt::LeftButton);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()),
             (QStringList{Question,
                          QStringLiteral("Ranchly: Event did not save, try again\n\nThe event of "
                                         "the animal with tag \"3\" (AnimalID %1) could not be "
                                         "stored: disk full. Nothing was saved.")
                              .arg(herd.ids[2])}));
    QVERIFY(eventRows().isEmpty());
    QCOMPARE(win.list->tickedRows().size(), 4);
    QCOMPARE(win.buttons(), QStringLiteral("ac-"));
    QVERIFY(win.split->isChecked());
    // 40 over four animals, still shown after the failure and ready for another try.
    QCOMPARE(win.boxes(), QStringLiteral("$  10.00/$ 40.00"));
    QVERIFY(win.event->isEnabled());
    // No wait cursor may be left behind when a batch fails.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    exec(QStringLiteral("DROP TRIGGER ForcedFailure"));
    // Another program holding the herd is the whole file's trouble, told as a
    // lock, never blamed on an animal nor on the database storing nothing.
    {
        // The lock lives only inside this block; it has to be gone before the apply that is
        // expected to work.
        OtherProgramLock lock(herd.db.databasePath());
        MessageService::queueAnswer(QMessageBox::Yes);
        QTest::mouseClick(win.apply, Qt::LeftButton);
    }
    QCOMPARE(titledTexts(MessageService::takeShown()),
             (QStringList{Question, "Ranchly: Event did not save, try again\n\nThe herd file is in "
                                    "use by another program (database is locked). Nothing was "
                                    "saved."}));
    QVERIFY(eventRows().isEmpty());

    MessageService::queueAnswer(QMessageBox::Yes);
    // The cost, its type and the four ticks have lasted through both failures, so this one click
    // stores the batch.
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
    // 100000 is the share of 10.00 in ten-thousandths, once for each of the four animals.
    QCOMPARE(herd.db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM EventTable WHERE EventCost = "
                                        "100000"))
                 .toInt(),
             4);
}

void TestWorkedCattle::enterChainAndNavigation()
{
    Herd herd;
    {
        // Its own block closes this window before the opening by name is tried.
        Window win;
        win.event->setFocus();
        QTest::keyClick(win.event, Qt::Key_Return);
        // The focus may land on a part inside the date picker, which counts as well.
        QVERIFY(win.date->hasFocus() || win.date->isAncestorOf(QApplication::focusWidget()));
        win.typeCost(QStringLiteral("5"));
        QTest::keyClick(win.cost, Qt::Key_Return);
        QVERIFY(win.comment->hasFocus());
        // Return moves on from the comment and adds no line to it, which the empty text below
        // confirms.
        QTest::keyClick(win.comment, Qt::Key_Return);
        QVERIFY(win.event->hasFocus());
        QCOMPARE(win.comment->toPlainText(), QString());
        // Return must neither close the dialog nor press Apply; the latter would have shown a
        // message.
        QVERIFY(win.w.isVisible());
        QVERIFY(MessageService::takeShown().isEmpty());
    }
    QString opened;
    // Stands in for running the dialog, so the test can note its name without waiting for a user
    // to close it.
    WindowOpener::setRunner([&](QDialog* d) {
        opened = d->objectName();
        return 0;
    });
    Navigation::actionFor(QStringLiteral("WorkCattle"))(nullptr);
    QCOMPARE(opened, QStringLiteral("frmWorkedCattle"));
}

// A date typed as shown is stored as typed; anything else is refused before
// the question, and no event is written.
void TestWorkedCattle::typedDatesAreStoredAsTyped_data()
{
    // Gives the typed text and the expected date for each run; an invalid date means that the text
    // must be refused.
    DateTyping::addRows({"dtDate"});
}

void TestWorkedCattle::typedDatesAreStoredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.location, QStringLiteral("North"));
    win.tick(0);
    Window::choose(win.event, QStringLiteral("Worm"));
    DateTyping::type(win.date, typed);
    // Created only now, so that it counts the signals of this apply and none from the preparation.
    QSignalSpy herdChanged(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    // The home screen hears of every batch stored, as from every window that changes the herd.
    QCOMPARE(herdChanged.size(), expected.isValid() ? 1 : 0);
    if (expected.isValid()) {
        QCOMPARE(titledTexts(MessageService::takeShown()), (QStringList{Question, Complete}));
        // No cost was typed, so none is asked about and the column stays unset; the comment after
        // the last bar is empty.
        QCOMPARE(eventRows(), QStringList{QStringLiteral("%1|%2|%3|null|")
                                              .arg(herd.ids[0])
                                              .arg(herd.worm)
                                              .arg(expected.toString(Qt::ISODate))});
        return;
    }
    // Only the refusal is shown, so the date is checked before the question.
    QCOMPARE(titledTexts(MessageService::takeShown()),
             QStringList{QStringLiteral("Ranchly - Working Cattle: ") +
                         DateTyping::refusal("Date of Event", typed)});
    QVERIFY(eventRows().isEmpty());
    // After a refusal the focus goes to the date box. Where the window is not the active one this
    // cannot be seen, so the check lets it pass.
    QVERIFY(win.date->hasFocus() || !win.w.isActiveWindow());
}

// Provides main() and the application object; the moc file below is needed because the test class
// is declared in this source file.
QTEST_MAIN(TestWorkedCattle)
#include "tst_frmWorkedCattle.moc"
