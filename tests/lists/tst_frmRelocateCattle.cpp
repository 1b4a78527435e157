/*
 * Checks moving cattle between locations, from ticking animals in the window to the stored
 * PastureId, the messages shown and the home summary. Herd supplies a database with known counts,
 * and Window opens the form and holds its controls. A test chooses a current location, ticks rows,
 * chooses a destination and clicks the move button, with the answer to the question arranged
 * beforehand. Failures are forced with a trigger, a file lock or a damaged table, and the
 * database, ticks and captions are compared afterwards.
 */
#include "listdriving.h"
#include "testsupport.h"

#include "app/frmRanchly.h"
#include "app/navigation.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "lists/frmRelocateCattle.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

namespace {

// North holds five active animals (tags 1 to 5, listed in that order), one
// sold and one dead; South holds one.
struct Herd {
    TestHerd db;
    qint64 north = 0, south = 0;
    // The animal with tag t is at index t - 1, so tag 3 is ids[2].
    QList<qint64> ids; // tags 1..5
    Herd()
    {
        north = db.addPasture(QStringLiteral("North"), QStringLiteral("a"));
        south = db.addPasture(QStringLiteral("South"), QStringLiteral("b"));
        const qint64 breed = db.addBreed(QStringLiteral("Angus"));
        for (int tag = 1; tag <= 5; ++tag)
            ids << db.addAnimal(QString::number(tag), 1, breed, north);
        db.addAnimal(QStringLiteral("sold"), 1, breed, north, 1);
        db.addAnimal(QStringLiteral("dead"), 1, breed, north, 2);
        db.addAnimal(QStringLiteral("9"), 1, breed, south);
    }
    // Counts animals whatever their state, unlike the window's list. North therefore starts at 7
    // (five active, one sold, one dead) while the list shows 5, and South starts at 1.
    int countIn(qint64 pasture) const
    {
        return db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE PastureId = ?"),
                    {pasture})
            .toInt();
    }
};

// The form is declared first because members are built in declaration order and the pointers after
// it are looked up inside it. The controls belong to the form, so the pointers are valid as long
// as this object lives.
struct Window {
    frmRelocateCattle w;
    QComboBox* current;
    QComboBox* destination;
    CheckedCattleList* list;
    QPushButton* selectAll;
    QPushButton* move;
    // The form reads its locations while it is being built, so a test that needs further locations
    // must insert them before making a Window.
    Window()
        : current(w.findChild<QComboBox*>(QStringLiteral("cmbPasture"))),
          destination(w.findChild<QComboBox*>(QStringLiteral("dcPasture"))),
          list(w.findChild<CheckedCattleList*>(QStringLiteral("ListView1"))),
          selectAll(w.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"))),
          move(w.findChild<QPushButton*>(QStringLiteral("cmdMoveMoo")))
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("window not exposed");
    }
    // The form reacts to the change of index itself. Choosing the entry that is already current
    // changes nothing and so triggers no new read.
    static void choose(QComboBox* box, const QString& name)
    {
        const int i = box->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        box->setCurrentIndex(i);
    }
    void tick(int row) { clickTick(list, row); }
    QStringList tags() const { return columnTexts(list, 0); }
};

QStringList texts(const QList<MessageService::Shown>& shown)
{
    return titledTexts(shown);
}

// Title and text joined by a colon, the form in which texts() returns a shown message.
const QString Question =
    QStringLiteral("Ranchly - Move Cattle: Are you sure you want to move your cattle?");
const QString Moved = QStringLiteral("Ranchly - Moved Cattle: Moved Cattle");

} // namespace

// Tests declare their Herd before any window. Locals are destroyed in reverse order, so the
// database outlives the windows that read it.
class TestRelocateCattle : public QObject {
    Q_OBJECT

private slots:
    void opensEmptyWithItsHeadings();
    void movesThreeTickedAnimals();
    void destinationEqualToCurrentLocation();
    void refusesBeforeWriting();
    void captionResetOnLocationChangeNotOnMove();
    void apostropheAndLargeLocationIds();
    void failureInTheMiddleLeavesNothingChanged();
    void lockedFileIsToldAsSuch();
    void homeSummaryFollowsMoveAndClose();
    void navigationOpensTheWindow();
    void readErrorsAreToldNotShownEmpty();
};

void TestRelocateCattle::opensEmptyWithItsHeadings()
{
    Herd herd;
    // A selection left from elsewhere. It must be gone once a location has been chosen, as the end
    // of this test checks.
    AppContext::instance().selectedAnimalId = 12;
    Window win;
    QVERIFY(win.w.windowTitle().isEmpty());
    QCOMPARE(win.list->rowCount(), 0);
    QCOMPARE(win.current->currentText(), QString());
    QCOMPARE(win.destination->currentText(), QString());
    QVERIFY(!win.current->isEditable());
    QVERIFY(!win.destination->isEditable());
    QCOMPARE(win.current->count(), 2);
    // Tab goes from the current location to the list, and from the list's button to the
    // destination.
    QCOMPARE(win.current->nextInFocusChain(), static_cast<QWidget*>(win.list));
    QCOMPARE(win.selectAll->nextInFocusChain(), static_cast<QWidget*>(win.destination));
    QCOMPARE(win.list->model()->columnCount(), 7);
    QStringList headings;
    for (int c = 0; c < 7; ++c)
        headings << win.list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"Tag", "Type", "Breed", "Description", "Color", "AnimalID",
                                    "Withdrawal Until"}));

    // Tag 2 was treated with a 30-day withdrawal on 12/01/2026 (today is 12/13).
    exec(QStringLiteral("INSERT INTO EventTypeTable (EventTypeID, EventType, WithdrawalDays) "
                        "VALUES (1, 'Vaccinate', 30)"));
    exec(QStringLiteral("INSERT INTO EventTable (EventSubject, EventType, EventDate) "
                        "VALUES (?, 1, '2026-12-01')"),
         {herd.ids[1]});
    // The date is fixed before the location is chosen, because the list is read at that moment.
    // 12/01 plus 30 days is 12/31, which lies after 12/13, so the withdrawal is still running.
    Clock::setToday(QDate(2026, 12, 13));
    Window::choose(win.current, QStringLiteral("North"));
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(columnTexts(win.list, 6), (QStringList{"", "12/31/2026", "", "", ""}));
    // The withdrawal is also given in words on the first cell of the row, for screen readers.
    QCOMPARE(win.list->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("In withdrawal until 12/31/2026"));
    QCOMPARE(AppContext::instance().selectedAnimalId, AppContext::NoAnimal);
    QCOMPARE(AppContext::instance().scrollToAnimal, AppContext::NoAnimal);
}

void TestRelocateCattle::movesThreeTickedAnimals()
{
    Herd herd;
    // Answers Yes to the questions asked while it is in scope, so no message box waits for a user.
    const StandingAnswer yes(QMessageBox::Yes);
    // Sets the same color and birth date on the eight animals, so that a move which rewrites more
    // than the location would show.
    exec(QStringLiteral("UPDATE AnimalHeader SET Color = 'red', DOB = '2024-04-01'"));
    // Temporary tables and triggers exist on one connection only. The log fills because the form
    // writes through the same connection as the test.
    exec(QStringLiteral("CREATE TEMP TABLE LookupLog (AnimalID INTEGER)"));
    exec(QStringLiteral("CREATE TEMP TRIGGER LogLookup AFTER UPDATE ON AnimalLookup "
                        "BEGIN INSERT INTO LookupLog VALUES (NEW.AnimalID); END"));
    Window win;
    Window::choose(win.current, QStringLiteral("North"));
    // Sorted by tag, descending, so list order is not the order of the ids.
    win.list->clickHeading(0);
    QCOMPARE(win.tags(), (QStringList{"5", "4", "3", "2", "1"}));
    // In the order 5, 4, 3, 2, 1 the rows 0, 2 and 3 are tags 5, 3 and 2.
    win.tick(0);
    win.tick(2);
    win.tick(3);
    Window::choose(win.destination, QStringLiteral("South"));
    QTest::mouseClick(win.move, Qt::LeftButton);

    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Moved}));
    QSqlQuery log(herd.db.db());
    QVERIFY(log.exec(QStringLiteral("SELECT AnimalID FROM LookupLog ORDER BY rowid")));
    QList<qint64> written;
    while (log.next())
        written << log.value(0).toLongLong();
    // Each moved animal is written to AnimalLookup in turn, from the top of the list down. Order
    // by id would have given 2, 3, 5.
    QCOMPARE(written, (QList<qint64>{herd.ids[4], herd.ids[2], herd.ids[1]}));
    // South grows from 1 to 4 and North falls from 7 to 4.
    QCOMPARE(herd.countIn(herd.south), 4);
    QCOMPARE(herd.countIn(herd.north), 4); // two active, one sold, one dead
    QCOMPARE(herd.db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM AnimalHeader WHERE Color = 'red' "
                                        "AND DOB = '2024-04-01'"))
                 .toInt(),
             8);

    // The list: the two left, still sorted, nothing ticked, the headings once.
    QCOMPARE(win.tags(), (QStringList{"4", "1"}));
    QVERIFY(win.list->tickedRows().isEmpty());
    QCOMPARE(win.list->model()->columnCount(), 7);
    QVERIFY(win.destination->isEnabled());
    // The destination is kept after a move, so more animals can follow to the same place.
    QCOMPARE(win.destination->currentText(), QStringLiteral("South"));
}

void TestRelocateCattle::destinationEqualToCurrentLocation()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.current, QStringLiteral("North"));
    win.tick(1);
    // The same location is accepted as destination: the question is asked and success reported,
    // while the counts and the list stay as they were.
    Window::choose(win.destination, QStringLiteral("North"));
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Moved}));
    QCOMPARE(herd.countIn(herd.north), 7);
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4", "5"}));
}

void TestRelocateCattle::refusesBeforeWriting()
{
    Herd herd;
    Window win;
    // Enter on the location box presses no button.
    win.current->setFocus();
    // Return in a dialog can trigger a default button. Neither a message nor a closed window may
    // result from it.
    QTest::keyClick(win.current, Qt::Key_Return);
    QVERIFY(MessageService::takeShown().isEmpty());
    QVERIFY(win.w.isVisible());
    Window::choose(win.current, QStringLiteral("North"));
    // Nothing ticked comes first, even without a destination.
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()),
             QStringList{QStringLiteral("Ranchly-Relocate: Please Check an Animal to Relocate")});

    win.tick(0);
    // With an animal ticked, the next check in line is the destination. The question is asked once
    // both are present.
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(
        texts(MessageService::takeShown()),
        QStringList{QStringLiteral("Ranchly - Location: Please Fill in the Location Box First")});

    Window::choose(win.destination, QStringLiteral("South"));
    // Queues a single No for the next question, in place of a standing answer.
    MessageService::queueAnswer(QMessageBox::No);
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), QStringList{Question});
    QCOMPARE(herd.countIn(herd.south), 1);
    // A completed move writes ids to AnimalLookup, so a value of 0 shows that the refusal came
    // before any write.
    QCOMPARE(herd.db.scalar(QStringLiteral("SELECT AnimalID FROM AnimalLookup")).toInt(), 0);
    QVERIFY(win.destination->isEnabled());
    // Answering No keeps the tick, so the user can go on from the same selection.
    QCOMPARE(win.list->tickedRows(), QList<int>{0});
}

void TestRelocateCattle::captionResetOnLocationChangeNotOnMove()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.current, QStringLiteral("North"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));
    // Select all covers the five listed animals. The sold and the dead one are not in the list and
    // stay in North.
    QCOMPARE(win.list->tickedRows().size(), 5);
    Window::choose(win.destination, QStringLiteral("South"));
    QTest::mouseClick(win.move, Qt::LeftButton);
    MessageService::takeShown();
    QCOMPARE(win.list->rowCount(), 0);
    // The move empties the list but leaves the caption alone. Choosing another location is what
    // sets it back.
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));

    Window::choose(win.current, QStringLiteral("South"));
    QCOMPARE(win.selectAll->text(), QStringLiteral("Select All Animals"));
    // South's own animal plus the five moved ones.
    QCOMPARE(win.list->rowCount(), 6);
}

void TestRelocateCattle::apostropheAndLargeLocationIds()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // The doubled apostrophes are SQL's way of writing one inside a string. The id 6000000000 does
    // not fit in 32 bits and 40000 does not fit in a signed 16-bit number, so an id narrowed on
    // its way through the form would miss its location.
    exec(QStringLiteral(
        "INSERT INTO Pasture (PastureId, PastureName) VALUES (6000000000, 'O''Brien''s Lot')"));
    exec(QStringLiteral("INSERT INTO Pasture (PastureId, PastureName) VALUES (40000, 'Creek')"));
    exec(QStringLiteral("UPDATE AnimalHeader SET PastureId = 40000 WHERE Tag = '9'"));
    Window win;
    Window::choose(win.current, QStringLiteral("Creek"));
    QCOMPARE(win.tags(), QStringList{QStringLiteral("9")});
    win.tick(0);
    Window::choose(win.destination, QStringLiteral("O'Brien's Lot"));
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Moved}));
    // The stored id is compared in full 64 bits, so a truncated value would give a count of 0.
    QCOMPARE(herd.countIn(Q_INT64_C(6000000000)), 1);

    Window::choose(win.current, QStringLiteral("O'Brien's Lot"));
    QCOMPARE(win.tags(), QStringList{QStringLiteral("9")});
}

void TestRelocateCattle::failureInTheMiddleLeavesNothingChanged()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    Window win;
    Window::choose(win.current, QStringLiteral("North"));
    QTest::mouseClick(win.selectAll, Qt::LeftButton);
    // The third animal of the list cannot be stored.
    exec(QStringLiteral(
             "CREATE TRIGGER ForcedFailure BEFORE UPDATE ON AnimalHeader WHEN OLD.AnimalId = %1 "
             "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
             .arg(herd.ids[2]));
    Window::choose(win.destination, QStringLiteral("South"));
    QTest::mouseClick(win.move, Qt::LeftButton);

    const QList<MessageService::Shown> shown = MessageService::takeShown();
    // The question comes first and the error second. No success message may follow.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].title, QStringLiteral("Ranchly - Move Cattle"));
    QCOMPARE(shown[1].text,
             QStringLiteral("The cattle were not moved.\n\n"
                            "The animal with tag \"3\" (AnimalID %1) could not be stored: "
                            "disk I/O error.\n\nNothing was changed. Please try again.")
                 .arg(herd.ids[2]));
    // Two animals had already been updated when the third failed. Counts of 7 and 1 show that
    // those updates were undone as well.
    QCOMPARE(herd.countIn(herd.north), 7);
    QCOMPARE(herd.countIn(herd.south), 1);
    // The ids written to AnimalLookup for the first animals are undone together with the moves.
    QCOMPARE(herd.db.scalar(QStringLiteral("SELECT AnimalID FROM AnimalLookup")).toInt(), 0);
    QCOMPARE(win.tags(), (QStringList{"1", "2", "3", "4", "5"}));
    QVERIFY(win.destination->isEnabled());
    // The ticks stay and the caption stays true: trying again is one click.
    QCOMPARE(win.list->tickedKeys(), herd.ids);
    QCOMPARE(win.selectAll->text(), QStringLiteral("Deselect All Animals"));
    // The trigger is part of the database and would stop the second attempt too, so it is dropped
    // first.
    exec(QStringLiteral("DROP TRIGGER ForcedFailure"));
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Moved}));
    QCOMPARE(herd.countIn(herd.south), 6);
}

// Another program holding the file: the file is blamed, not an animal, and
// the same ticks go through once it lets go.
void TestRelocateCattle::lockedFileIsToldAsSuch()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // Limits the wait for the lock to 50 ms, so the move fails quickly. The setting belongs to
    // this connection, which the form shares.
    exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    Window win;
    Window::choose(win.current, QStringLiteral("North"));
    win.tick(1);
    win.tick(3);
    Window::choose(win.destination, QStringLiteral("South"));
    {
        // A second connection plays the other program. The block makes its query and database
        // objects go away before removeDatabase, which Qt requires to be called with no object
        // still using the connection.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(herd.db.databasePath());
        QVERIFY(other.open());
        QSqlQuery q(other);
        // An exclusive transaction keeps the form's connection from writing until the ROLLBACK
        // below.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QTest::mouseClick(win.move, Qt::LeftButton);
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(texts(MessageService::takeShown()),
             (QStringList{Question,
                          "Ranchly - Move Cattle: The cattle were not moved.\n\nThe herd file is "
                          "in use by another program (database is locked). Close that program and "
                          "try again.\n\nNothing was changed."}));
    QCOMPARE(herd.countIn(herd.south), 1);
    // Both ticks survive the failure, so the second click moves the same two animals and South
    // goes from 1 to 3.
    QCOMPARE(win.list->tickedKeys(), (QList<qint64>{herd.ids[1], herd.ids[3]}));
    QTest::mouseClick(win.move, Qt::LeftButton);
    QCOMPARE(texts(MessageService::takeShown()), (QStringList{Question, Moved}));
    QCOMPARE(herd.countIn(herd.south), 3);
}

void TestRelocateCattle::homeSummaryFollowsMoveAndClose()
{
    Herd herd;
    const StandingAnswer yes(QMessageBox::Yes);
    // The home window is open before the move, so its totals change only if it is told to read
    // again. They count active animals: North shows 5, not 7.
    frmRanchly home;
    QCOMPARE(summaryTotal(home, QStringLiteral("North")), QStringLiteral("5"));
    QCOMPARE(summaryTotal(home, QStringLiteral("South")), QStringLiteral("1"));
    {
        Window win;
        Window::choose(win.current, QStringLiteral("North"));
        win.tick(0);
        win.tick(1);
        win.tick(2);
        Window::choose(win.destination, QStringLiteral("South"));
        QTest::mouseClick(win.move, Qt::LeftButton);
        MessageService::takeShown();
        // Before Close.
        QCOMPARE(summaryTotal(home, QStringLiteral("North")), QStringLiteral("2"));
        QCOMPARE(summaryTotal(home, QStringLiteral("South")), QStringLiteral("4"));

        // Close reloads again: a change made meanwhile shows.
        exec(QStringLiteral("UPDATE AnimalHeader SET PastureId = %1 WHERE Tag = '4'")
                 .arg(herd.south));
        QTest::mouseClick(win.w.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
        QVERIFY(!win.w.isVisible());
        QCOMPARE(summaryTotal(home, QStringLiteral("South")), QStringLiteral("5"));
    }
}

void TestRelocateCattle::navigationOpensTheWindow()
{
    Herd herd;
    QString opened;
    // Notes the name of the dialog and returns without running it, so the navigation action does
    // not block.
    WindowOpener::setRunner([&](QDialog* d) {
        opened = d->objectName();
        return 0;
    });
    Navigation::actionFor(QStringLiteral("RelocateCatt"))(nullptr);
    QCOMPARE(opened, QStringLiteral("frmRelocateCattle"));
}

// A list that cannot be read says so; it never shows as a location without animals.
void TestRelocateCattle::readErrorsAreToldNotShownEmpty()
{
    Herd herd;
    const QString locked = MessageService::readFailedText(QStringLiteral("database is locked"));
    {
        OtherProgramLock lock(herd.db.databasePath());
        // Built while the file is locked, so its first read fails. It reports this through
        // isLoaded() and gives one message, although it has two location boxes to fill.
        frmRelocateCattle w;
        QVERIFY(!w.isLoaded());
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, locked);
    }
    Window win;
    QVERIFY(win.w.isLoaded());
    {
        OtherProgramLock lock(herd.db.databasePath());
        Window::choose(win.current, QStringLiteral("North"));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, locked);
        // The list is empty here too, as for a location without animals, so the message is what
        // tells the two apart.
        QCOMPARE(win.list->rowCount(), 0);
    }
    // With the lock gone the same window reads normally. This choice also makes North a real
    // change again for the step below.
    Window::choose(win.current, QStringLiteral("South"));
    QCOMPARE(win.tags(), QStringList{QStringLiteral("9")});

    // A damaged page where the animals are kept.
    Database::close();
    // The database is closed while its file is altered and then opened again, so the next read
    // comes from the damaged file and not from pages held in memory.
    damageTable(herd.db.databasePath(), QStringLiteral("AnimalHeader"));
    QVERIFY(Database::open(herd.db.dataFolder()).ok);
    Window::choose(win.current, QStringLiteral("North"));
    // The location boxes are already filled, so the damage shows when the animals are read, again
    // as one message and an empty list.
    const auto shown = MessageService::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             MessageService::readFailedText(QStringLiteral("database disk image is malformed")));
    QCOMPARE(win.list->rowCount(), 0);
}

QTEST_MAIN(TestRelocateCattle)
#include "tst_frmRelocateCattle.moc"
