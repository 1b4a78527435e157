/*
 * Drives the cattle removal window through real clicks and keystrokes and checks what reaches the
 * database, what messages appear and what stays on screen. A test builds a Herd first and then a
 * Window on it, because the window reads the open database and the pinned clock. Answers to
 * message boxes must be queued or made standing before Apply is clicked, and the messages shown
 * are then collected with takeShown(), which also empties the record for the next step. Database
 * checks count AnimalHeader rows that match a condition, so they also show that the animals left
 * alone did not change. The later tests add events with a withdrawal time and follow the extra
 * question that a sale then raises.
 */
#include "datetyping.h"
#include "listdriving.h"
#include "testsupport.h"

#include "app/frmRanchly.h"
#include "app/navigation.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "lists/frmRemoveNew.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datepicker.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

namespace {

// North holds five active animals, tags 1 to 5, listed in that order; South one.
struct Herd {
    TestHerd db;
    qint64 north = 0, south = 0;
    // AnimalIds of the North animals by list row, so ids[0] is tag 1 and ids[4] is tag 5. The
    // South animal is not in here.
    QList<qint64> ids;
    Herd()
    {
        // The date pickers start at this day and the withdrawal dates are judged against it, so it
        // is pinned before any window exists.
        Clock::setToday(QDate(2026, 12, 13));
        north = db.addPasture(QStringLiteral("North"));
        south = db.addPasture(QStringLiteral("South"));
        const qint64 breed = db.addBreed(QStringLiteral("Angus"));
        for (int tag = 1; tag <= 5; ++tag)
            ids << db.addAnimal(QString::number(tag), 1, breed, north);
        // Tag 9 is the sixth row of the table. Counts over untouched animals include it: three
        // sold out of six leaves 3, not 2.
        db.addAnimal(QStringLiteral("9"), 1, breed, south);
    }
    // The condition is pasted into the SQL as it stands, and the binds fill its question marks
    // from left to right.
    int count(const QString& where, const QVariantList& binds = {}) const
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE ") + where, binds)
            .toInt();
    }
};

// The window under test with its controls looked up by object name. w must stay the first member,
// since the initializers below it search its children. The pointers belong to w and end with it.
struct Window {
    frmRemoveNew w;
    QComboBox* location = w.findChild<QComboBox*>(QStringLiteral("cmbPasture"));
    CheckedCattleList* list = w.findChild<CheckedCattleList*>(QStringLiteral("ListView1"));
    QPushButton* selectAll = w.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"));
    QRadioButton* sold = w.findChild<QRadioButton*>(QStringLiteral("optSold"));
    QRadioButton* died = w.findChild<QRadioButton*>(QStringLiteral("optDied"));
    NumberBox* price = w.findChild<NumberBox*>(QStringLiteral("mebSold"));
    DatePicker* soldDate = w.findChild<DatePicker*>(QStringLiteral("DTPicker1"));
    DatePicker* diedDate = w.findChild<DatePicker*>(QStringLiteral("DTPicker2"));
    QPushButton* apply = w.findChild<QPushButton*>(QStringLiteral("cmdApply"));
    Window()
    {
        // Focus, mouse clicks and the isVisible() checks need a window that is really on screen.
        // If it is not exposed in time the test only warns and goes on.
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("window not exposed");
    }
    // Selects a location by its shown name. QVERIFY2 returns from this function only, so after an
    // unknown name the failure is recorded but the calling test runs on. Choosing the name that is
    // already current changes no index and so reloads nothing.
    void choose(const QString& name)
    {
        const int i = location->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        location->setCurrentIndex(i);
    }
    // The row is a position in the list as it stands now, not a tag. After a removal the remaining
    // animals move up.
    void tick(int row) { clickTick(list, row); }
    // Clicks an option on its round indicator.
    void pick(QRadioButton* option)
    {
        // The point lies two pixels right of half the indicator's width, at mid-height, so it
        // lands on the circle even if the widget is much wider than its text.
        QTest::mouseClick(option, Qt::LeftButton, {},
                          QPoint(option->iconSize().width() / 2 + 2, option->height() / 2));
    }
    void typePrice(const QString& text)
    {
        // Sends single key presses, so the box's own filtering of characters takes part. It does
        // not clear the box first: a test that types a second price must do that itself.
        price->setFocus();
        QTest::keyClicks(price, text);
    }
    QStringList tags() const { return columnTexts(list, 0); }
};

// Gives each message as "title: text", the form in which Question and Removed below are written.
QStringList texts(const QList<MessageService::Shown>& shown)
{
    return titledTexts(shown);
}

const QString Question =
    QStringLiteral("Ranchly - Remove Cattle: Are you sure you want to remove your cattle?");
const QString Removed = QStringLiteral("Ranchly - Removed Cattle: Cattle Removed");

} // namespace

// Each test makes its own herd and window, so none depends on what another one stored or ticked.
class TestRemoveNew : public QObject {
    Q_OBJECT

private slots:
    void opensWithSoldChosenAndTodaysDates();
    void sellsThreeAt450();
    void sellsWithEmptyPriceAsZero();
    void diedLeavesSaleFieldsUntouched();
    void priceBoxKeysAndEnter();
    void priceThatIsNotAnAmountIsRefused();
    void messagesInTheirOrder();
    void captionResetOnLocationChangeNotOnApply();
    void failureInTheMiddleLeavesNothingChanged();
    void soldDateLinesUpWithThePrice();
    void homeSummaryFollowsRemovalOnly();
    void navigationOpensTheWindow();
    void listMarksAnimalsInWithdrawal();
    void saleOfAnimalsInWithdrawalIsAskedFirst();
    void noQuestionOnceClearOrForDeaths();
    void typedDatesAreStoredAsTyped_data();
    void typedDatesAreStoredAsTyped();
};

// A date typed as shown is stored as typed; anything else is refused before
// the question, and nothing is written.
void TestRemoveNew::typedDatesAreStoredAsTyped_data()
{
    // Makes the rows for both date boxes. Each row carries the box's name, the text to type and
    // the date expected, which is invalid where the text must be refused.
    DateTyping::addRows({"DTPicker1", "DTPicker2"});
}

void TestRemoveNew::typedDatesAreStoredAsTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    const bool sold = box == "DTPicker1";
    win.choose(QStringLiteral("North"));
    // Sold is the choice at the start, so only the date of death needs a click first. Without it
    // Apply would record a sale and never look at the second picker.
    if (!sold)
        win.pick(win.died);
    DateTyping::type(sold ? win.soldDate : win.diedDate, typed);
    win.tick(0);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    const QString field = sold ? QStringLiteral("SoldDate") : QStringLiteral("DateDied");
    // An invalid expected date marks a text that must be refused. The valid rows end at the
    // return, so the checks below it are for refusals only.
    if (expected.isValid()) {
        QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
        // Dates are stored as ISO text, so the comparison binds the string form, such as
        // 2026-12-13.
        QCOMPARE(herd.count(field + " = ?", {expected.toString(Qt::ISODate)}), 1);
        return;
    }
    // The list holds the refusal alone. Question is absent from it, which shows that the date is
    // checked before the user is asked, even with Yes standing ready.
    QCOMPARE(texts(MessageService::takeShown()),
             QStringList{QStringLiteral("Ranchly - Remove Cattle: ") +
                         DateTyping::refusal(sold ? "sale date" : "date of death", typed)});
    // Looks at the date field and at both flags, so a removal recorded without its date would be
    // noticed too.
    QCOMPARE(herd.count(field + " IS NOT NULL OR SoldCheckbox = 1 OR DiedCheckBox = 1"), 0);
}

void TestRemoveNew::opensWithSoldChosenAndTodaysDates()
{
    Herd herd;
    Window win;
    QVERIFY(win.w.windowTitle().isEmpty());
    QVERIFY(win.sold->isChecked());
    QCOMPARE(win.soldDate->date(), QDate(2026, 12, 13));
    QCOMPARE(win.diedDate->date(), QDate(2026, 12, 13));
    QCOMPARE(win.soldDate->text(), QStringLiteral("12/13/2026"));
    QVERIFY(win.soldDate->isVisible());
    // Both pickers start enabled; choosing an option first sets them.
    QVERIFY(win.price->isEnabled() && win.soldDate->isEnabled());
    QVERIFY(win.diedDate->isEnabled());
    QVERIFY(!win.location->isEditable());
    QCOMPARE(win.list->rowCount(), 0);
    QCOMPARE(win.list->model()->columnCount(), 7);
    // The focus chain is the Tab order: from the location to the list, and from the price to the
    // sale date.
    QCOMPARE(win.location->nextInFocusChain(), static_cast<QWidget*>(win.list));
    QCOMPARE(win.price->nextInFocusChain(), static_cast<QWidget*>(win.soldDate));

    // Sold is already checked, so this click does not change its state, yet it must switch off the
    // date of death. The window therefore has to react to the click itself and not only to a
    // change of choice.
    win.pick(win.sold);
    QVERIFY(win.sold->isChecked());
    QVERIFY(win.price->isEnabled() && win.soldDate->isEnabled());
    QVERIFY(!win.diedDate->isEnabled());
    win.pick(win.died);
    QVERIFY(!win.price->isEnabled() && !win.soldDate->isEnabled());
    QVERIFY(win.diedDate->isEnabled());
    win.pick(win.sold);
    QVERIFY(win.price->isEnabled() && win.soldDate->isEnabled());
    QVERIFY(!win.diedDate->isEnabled());

    // Set to a real id first, so that the check for NoAnimal below proves that choosing a location
    // resets it.
    AppContext::instance().selectedAnimalId = 3;
    win.choose(QStringLiteral("North"));
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(AppContext::instance().selectedAnimalId, AppContext::NoAnimal);
    QCOMPARE(AppContext::instance().scrollToAnimal, AppContext::NoAnimal);
}

void TestRemoveNew::sellsThreeAt450()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // Gives the animals an old date of death while their DiedCheckBox stays 0. They are still
    // listed, and the sale has to leave this date as it is.
    exec(QStringLiteral("UPDATE AnimalHeader SET DateDied = '2001-01-01'"));
    Window win;
    win.choose(QStringLiteral("North"));
    // Rows 0, 2 and 4 hold tags 1, 3 and 5, which are ids[0], ids[2] and ids[4] in the query
    // below.
    win.tick(0);
    win.tick(2);
    win.tick(4);
    win.typePrice(QStringLiteral("450"));
    // Differs from the pinned day, so the stored date can only have come from the picker.
    win.soldDate->setDate(QDate(2026, 10, 5));
    QTest::mouseClick(win.apply, Qt::LeftButton);

    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
    // Prices are stored in ten-thousandths: 450 becomes 450 x 10000 = 4500000. PastureId is part
    // of the condition because a sold animal keeps its last location.
    QCOMPARE(herd.count(QStringLiteral(
                            "SellPrice = 4500000 AND SoldDate = '2026-10-05' AND SoldCheckbox = 1 "
                            "AND DiedCheckBox = 0 AND DateDied = '2001-01-01' AND PastureId = ? "
                            "AND AnimalId IN (?, ?, ?)"),
                        {herd.north, herd.ids[0], herd.ids[2], herd.ids[4]}),
             3);
    // Tags 2, 4 and 9: the two that were not ticked and the one in South.
    QCOMPARE(
        herd.count(QStringLiteral("SoldCheckbox = 0 AND SellPrice IS NULL AND SoldDate IS NULL")),
        3);
    // The list has reloaded by itself after the sale, with no new choice of location.
    QCOMPARE(win.tags(), (QStringList{"2", "4"}));
    QVERIFY(win.list->tickedRows().isEmpty());
    QCOMPARE(win.list->model()->columnCount(), 7);
    QVERIFY(win.location->isEnabled());
    // The choices stay for the next removal.
    QCOMPARE(win.price->typedText(), QStringLiteral("450"));
    QCOMPARE(win.soldDate->date(), QDate(2026, 10, 5));
}

void TestRemoveNew::sellsWithEmptyPriceAsZero()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.choose(QStringLiteral("North"));
    win.tick(1);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
    // An empty price is stored as 0 and not as null, and the sale date is the untouched picker's,
    // the pinned day.
    QCOMPARE(
        herd.count(QStringLiteral("SellPrice = 0 AND SoldDate = '2026-12-13' AND SoldCheckbox = 1 "
                                  "AND AnimalId = ?"),
                   {herd.ids[1]}),
        1);
}

void TestRemoveNew::diedLeavesSaleFieldsUntouched()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // Sale values that no input of this test could produce. If recording a death wrote or cleared
    // the sale fields, 77 and the old date would be gone.
    exec(QStringLiteral("UPDATE AnimalHeader SET SellPrice = 77, SoldDate = '2002-02-02'"));
    Window win;
    win.choose(QStringLiteral("North"));
    // Typed before the choice of Died, because that choice disables the price box. The 450 is then
    // left standing and must not be stored.
    win.typePrice(QStringLiteral("450"));
    win.pick(win.died);
    win.diedDate->setDate(QDate(2026, 11, 30));
    win.tick(3);
    win.tick(4);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
    QCOMPARE(herd.count(
                 QStringLiteral("DateDied = '2026-11-30' AND DiedCheckBox = 1 AND SoldCheckbox = 0 "
                                "AND SellPrice = 77 AND SoldDate = '2002-02-02' AND PastureId = ?"),
                 {herd.north}),
             2);
    // Tags 1, 2, 3 and 9 keep a null date of death.
    QCOMPARE(herd.count(QStringLiteral("DiedCheckBox = 0 AND DateDied IS NULL")), 4);
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3"}));
}

void TestRemoveNew::priceBoxKeysAndEnter()
{
    Herd herd;
    Window win;
    // The box drops the letters, the minus sign and the comma as they are typed: of a-4x5,0.5
    // there remains 450.5.
    win.typePrice(QStringLiteral("a-4x5,0.5"));
    QCOMPARE(win.price->typedText(), QStringLiteral("450.5"));
    // Enter moves on to the sale date. On leaving, text() shows the amount formatted, while
    // typedText() above gave the characters as entered.
    QTest::keyClick(win.price, Qt::Key_Return);
    QVERIFY(win.soldDate->hasFocus());
    QCOMPARE(win.price->text(), QStringLiteral("$450.50"));
}

void TestRemoveNew::priceThatIsNotAnAmountIsRefused()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.choose(QStringLiteral("North"));
    win.tick(0);
    // The box lets a second decimal point through, so the text is only judged when Apply is
    // clicked.
    win.typePrice(QStringLiteral("4..5"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()),
             QStringList{QStringLiteral(
                 "Ranchly - Remove Cattle: The Price Each cannot be used: \"4..5\" has "
                 "more than one decimal point. Please enter a price such as 450 or 450.00, "
                 "or leave the box empty for no price.")});
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1")), 0);
    // The tick survives the refusal. The two further attempts below rely on it and tick nothing
    // again.
    QCOMPARE(win.list->tickedRows(), QList<int>{0});

    // Fifteen nines do not fit an amount.
    win.price->clear();
    // In ten-thousandths this would be 9,999,999,999,999,990,000, more than a signed 64-bit number
    // holds (about 9.22 x 10^18).
    win.typePrice(QStringLiteral("999999999999999"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    // value(0) gives an empty message when none was shown, so the test then fails on the
    // comparison and does not index past the end.
    QCOMPARE(
        MessageService::takeShown().value(0).text,
        QStringLiteral(
            "The Price Each cannot be used: \"999999999999999\" is too large an amount. Please "
            "enter a price such as 450 or 450.00, or leave the box empty for no price."));
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1")), 0);

    // The same text does not matter when the animals died.
    win.pick(win.died);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
    // The oversized price is still in the box, but a death neither checks nor stores it, so
    // SellPrice stays null.
    QCOMPARE(herd.count(QStringLiteral("DiedCheckBox = 1 AND SellPrice IS NULL")), 1);
}

void TestRemoveNew::messagesInTheirOrder()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    // Enter on the location box presses no button.
    win.location->setFocus();
    // In a dialog, Enter can press the default button. Here it must not start a removal or close
    // the window.
    QTest::keyClick(win.location, Qt::Key_Return);
    QVERIFY(MessageService::takeShown().isEmpty());
    QVERIFY(win.w.isVisible());
    // With no location chosen the only message is the one about the box; the question is not
    // reached.
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(
        texts(MessageService::takeShown()),
        QStringList{QStringLiteral("Ranchly - Pasture: Please Fill in the Pasture Box First")});

    // Nothing ticked: the question is still asked, then the user is told.
    win.choose(QStringLiteral("North"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(
        texts(MessageService::takeShown()),
        (QStringList{Question,
                     QStringLiteral("Ranchly - Removed Cattle: No Cattle Selected, Please Select "
                                    "Cattle to Remove.")}));

    win.tick(0);
    // A queued answer goes before the standing Yes, so this one question gets No and the run stops
    // after it.
    MessageService::queueAnswer(QMessageBox::No);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), QStringList{Question});
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1 OR DiedCheckBox = 1")), 0);
    QVERIFY(win.location->isEnabled());
}

void TestRemoveNew::captionResetOnLocationChangeNotOnApply()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.choose(QStringLiteral("North"));
    // Ticks the five North animals and turns the caption round. The caption is what the rest of
    // this test follows.
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    MessageService::takeShown();
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1")), 5);
    QCOMPARE(win.list->rowCount(), 0);
    // The list is now empty, yet the caption still offers to deselect. Only the change of location
    // below sets it back.
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));
    win.choose(QStringLiteral("South"));
    QCOMPARE(win.selectAll->text(), QStringLiteral("Select All Animals"));
    QCOMPARE(win.tags(), QStringList{QStringLiteral("9")});
}

void TestRemoveNew::failureInTheMiddleLeavesNothingChanged()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    win.choose(QStringLiteral("North"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    // Makes the update of tag 3 fail inside SQLite while the others would succeed. The id is
    // written into the text because a trigger body cannot take bound values.
    exec(QStringLiteral(
             "CREATE TRIGGER ForcedFailure BEFORE UPDATE ON AnimalHeader WHEN OLD.AnimalId = %1 "
             "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
             .arg(herd.ids[2]));
    win.typePrice(QStringLiteral("450"));
    QTest::mouseClick(win.apply, Qt::LeftButton);

    const QList<MessageService::Shown> shown = MessageService::takeShown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].title, QStringLiteral("Ranchly - Remove Cattle"));
    QCOMPARE(shown[1].text,
             QStringLiteral("The cattle were not removed.\n\n"
                            "The animal with tag \"3\" (AnimalID %1) could not be stored: "
                            "disk I/O error.\n\nNothing was changed. Please try again.")
                 .arg(herd.ids[2]));
    // All six animals are unsold, so tags 1 and 2, which come before the failing one in the list,
    // carry no trace of the attempt either.
    QCOMPARE(
        herd.count(QStringLiteral("SoldCheckbox = 0 AND SellPrice IS NULL AND SoldDate IS NULL")),
        6);
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4", "5"}));
    QVERIFY(win.location->isEnabled());
    // The ticks stay and the caption stays true: trying again is one click.
    QCOMPARE(win.list->tickedKeys(), herd.ids);
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));
    // With the cause gone, one click on Apply sells the five with the ticks and the price that
    // were kept.
    exec(QStringLiteral("DROP TRIGGER ForcedFailure"));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    MessageService::takeShown();
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1 AND SellPrice = 4500000")), 5);
}

void TestRemoveNew::soldDateLinesUpWithThePrice()
{
    Herd herd;
    Window win;
    // The picker or the box, whichever is showing.
    QWidget* date = win.soldDate;
    if (!date->isVisible())
        date = win.w.findChild<QLineEdit*>(QStringLiteral("txtSoldDate"));
    QVERIFY(date->isVisible());
    // Both positions are converted to the window's coordinates, so the comparison holds even if
    // the two controls sit in different containers.
    QCOMPARE(date->mapTo(&win.w, QPoint(0, 0)).x(), win.price->mapTo(&win.w, QPoint(0, 0)).x());
}

void TestRemoveNew::homeSummaryFollowsRemovalOnly()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // Created before the removal, because the point is whether an open home screen reloads its
    // totals.
    frmRanchly home;
    QCOMPARE(summaryTotal(home, QStringLiteral("North")), QStringLiteral("5"));
    Window win;
    win.choose(QStringLiteral("North"));
    // A change behind the window's back shows only when the home screen reloads.
    exec(QStringLiteral("UPDATE AnimalHeader SET PastureId = %1 WHERE Tag = '9'").arg(herd.north));
    // The database now has six animals in North. The total still reading 5 shows that an Apply
    // that removed nothing does not trigger a reload.
    QTest::mouseClick(win.apply, Qt::LeftButton); // nothing ticked
    MessageService::takeShown();
    QCOMPARE(summaryTotal(home, QStringLiteral("North")), QStringLiteral("5"));

    win.tick(0);
    win.tick(1);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    MessageService::takeShown();
    QCOMPARE(summaryTotal(home, QStringLiteral("North")), QStringLiteral("4")); // 6 there, 2 sold

    // Close after only looking does not reload.
    exec(QStringLiteral("UPDATE AnimalHeader SET DiedCheckBox = 1 WHERE Tag = '9'"));
    win.choose(QStringLiteral("South"));
    QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
    QVERIFY(!win.w.isVisible());
    // Tag 9 is marked dead by now, so a reload would count 3. The old 4 proves that closing did
    // not cause one.
    QCOMPARE(summaryTotal(home, QStringLiteral("North")), QStringLiteral("4"));
}

void TestRemoveNew::navigationOpensTheWindow()
{
    Herd herd;
    QString opened;
    // Takes the place of running the dialog: it notes the object name and returns at once, so the
    // test does not wait in a modal loop.
    WindowOpener::setRunner([&](QDialog* d) {
        opened = d->objectName();
        return 0;
    });
    Navigation::actionFor(QStringLiteral("RemoveCatt"))(nullptr);
    QCOMPARE(opened, QStringLiteral("frmRemoveNew"));
}

namespace {

// Vaccinate holds an animal 21 days. Tag 1 was vaccinated 12/01 (clear 12/22),
// tag 3 on 11/30 (clear 12/21); tag 2 only weighed.
void treat(const Herd& herd)
{
    exec(QStringLiteral("INSERT INTO EventTypeTable (EventTypeID, EventType, WithdrawalDays) "
                        "VALUES (1, 'Vaccinate', 21), (2, 'Weigh', NULL)"));
    // The ids are bound in the order of the value groups: tag 1, tag 3, then tag 2. The weighing
    // has no withdrawal days and so holds nothing.
    exec(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate) VALUES "
                        "(?, 1, '2026-12-01'), (?, 1, '2026-11-30'), (?, 2, '2026-12-05')"),
         {herd.ids[0], herd.ids[2], herd.ids[1]});
}

} // namespace

void TestRemoveNew::listMarksAnimalsInWithdrawal()
{
    Herd herd;
    // The events must be stored before the location is chosen, since choosing it is what loads the
    // list.
    treat(herd);
    Window win;
    win.choose(QStringLiteral("North"));
    QAbstractItemModel* m = win.list->model();
    QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Withdrawal Until"));
    QCOMPARE(columnTexts(win.list, 6), (QStringList{"12/22/2026", "", "12/21/2026", "", ""}));
    const QString marker = QStringLiteral("In withdrawal until 12/22/2026");
    QCOMPARE(m->index(0, 6).data(Qt::ToolTipRole).toString(), marker);
    QCOMPARE(m->index(0, 6).data(Qt::AccessibleTextRole).toString(), marker);
    // A tag cell keeps its own text in the tooltip and adds the marker on a second line; the
    // withdrawal column shows the marker alone.
    QCOMPARE(m->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("1\n") + marker);
    QCOMPARE(m->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), marker);
    // Column 3 has nothing to do with withdrawal. Checking it shows that the colour covers more of
    // the row than the date cell.
    QCOMPARE(m->index(0, 3).data(Qt::BackgroundRole).value<QColor>(),
             CheckedListModel::markedRowColour());
    // An animal that is not held shows as every other row.
    QCOMPARE(m->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("2"));
    QVERIFY(!m->index(1, 0).data(Qt::AccessibleDescriptionRole).isValid());
    QVERIFY(!m->index(1, 0).data(Qt::BackgroundRole).isValid());
    // The marker column sorts by date like any date column.
    win.list->clickHeading(6);
    // The first click puts the later date first: 12/22 for tag 1, then 12/21 for tag 3, with the
    // empty cells behind them.
    QCOMPARE(win.tags().mid(0, 2), (QStringList{"1", "3"}));
}

void TestRemoveNew::saleOfAnimalsInWithdrawalIsAskedFirst()
{
    Herd herd;
    treat(herd);
    Window win;
    win.choose(QStringLiteral("North"));
    // Tags 1, 2 and 3 are ticked, but tag 2 is not held, so the question must count and name two
    // animals, not three.
    win.tick(0);
    win.tick(1);
    win.tick(2);
    win.typePrice(QStringLiteral("450"));
    const QString asked = QStringLiteral("These 2 animals are still in their meat withdrawal time "
                                         "on the sale date 12/13/2026:\n\n"
                                         "Tag 1 (AnimalID %1): clear on 12/22/2026\n"
                                         "Tag 3 (AnimalID %2): clear on 12/21/2026\n\n"
                                         "Sell anyway?")
                              .arg(herd.ids[0])
                              .arg(herd.ids[2]);

    // No: nothing is written, and the ticks stay.
    MessageService::queueAnswer(QMessageBox::Yes);
    // Answers are used in the order queued: Yes to the removal question, No to the withdrawal
    // question. No standing answer is set in this test, so each question needs its own.
    MessageService::queueAnswer(QMessageBox::No);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    const QList<MessageService::Shown> shown = MessageService::takeShown();
    QCOMPARE(texts(shown),
             (QStringList{Question, QStringLiteral("Ranchly - Withdrawal: ") + asked}));
    QCOMPARE(shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
    // With No as the default button, a quick Enter does not sell the animals.
    QCOMPARE(shown[1].defaultButton, QMessageBox::No);
    QCOMPARE(shown[1].icon, MessageService::Warning);
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1 OR SoldDate IS NOT NULL OR "
                                       "SellPrice IS NOT NULL")),
             0);
    QCOMPARE(win.list->tickedKeys(), herd.ids.mid(0, 3));
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4", "5"}));

    // Yes: the three are sold as any sale.
    MessageService::queueAnswer(QMessageBox::Yes);
    // Both questions come again on the second try, so two answers are needed; the earlier Yes is
    // not remembered.
    MessageService::queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()),
             (QStringList{Question, QStringLiteral("Ranchly - Withdrawal: ") + asked, Removed}));
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1 AND SellPrice = 4500000 AND SoldDate = "
                                       "'2026-12-13' AND AnimalId IN (?, ?, ?)"),
                        {herd.ids[0], herd.ids[1], herd.ids[2]}),
             3);
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1")), 3);
    QCOMPARE(win.tags(), (QStringList{"4", "5"}));
}

void TestRemoveNew::noQuestionOnceClearOrForDeaths()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    treat(herd);
    Window win;
    win.choose(QStringLiteral("North"));
    // One animal, sold on the day it is clear.
    win.tick(2);
    // Tag 3 was vaccinated on 11/30, and 21 days later is 12/21. The day it is clear already
    // counts as free, so no question appears.
    win.soldDate->setDate(QDate(2026, 12, 21));
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
    QCOMPARE(herd.count(QStringLiteral("SoldCheckbox = 1 AND AnimalId = ?"), {herd.ids[2]}), 1);
    // A death is recorded without the question.
    win.tick(0);
    // Tag 1 is held until 12/22 and the date of death is still 12/13, so only the choice of Died
    // keeps the question away.
    win.pick(win.died);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Removed}));
    QCOMPARE(herd.count(QStringLiteral("DiedCheckBox = 1 AND AnimalId = ?"), {herd.ids[0]}), 1);
    // One animal in withdrawal: the question speaks of it alone.
    exec(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate) "
                        "VALUES (?, 1, '2026-12-10')"),
         {herd.ids[3]});
    // The list was loaded before this event was added. Going to South and back reloads it, as
    // choosing North again would change nothing.
    win.choose(QStringLiteral("South"));
    win.choose(QStringLiteral("North"));
    win.pick(win.sold);
    // The picker still stands on 12/21 from the first sale, and the expected text names the sale
    // date.
    win.soldDate->setDate(QDate(2026, 12, 13));
    // Tags 1 and 3 are gone, so the rows are 2, 4 and 5. The vaccination on 12/10 plus 21 days
    // gives 12/31.
    win.tick(1); // tag 4
    MessageService::queueAnswer(QMessageBox::Yes);
    MessageService::queueAnswer(QMessageBox::No);
    QTest::mouseClick(win.apply, Qt::LeftButton);
    QCOMPARE(MessageService::takeShown().value(1).text,
             QStringLiteral("This animal is still in its meat withdrawal time on the sale date "
                            "12/13/2026:\n\nTag 4 (AnimalID %1): clear on 12/31/2026\n\n"
                            "Sell anyway?")
                 .arg(herd.ids[3]));
}

// Widgets need a QApplication, which this macro sets up. The moc file is included below because
// the test class is declared in this source file and not in a header.
QTEST_MAIN(TestRemoveNew)
#include "tst_frmRemoveNew.moc"
