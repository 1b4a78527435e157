/*
 * Drives the checked cattle list as a user would, by filling it from a test herd, clicking
 * headings and ticks and scrolling, then compares what the list shows and reports. Most tests
 * share the same five animals, read in the order they were added, so row numbers in the checks
 * refer to that order until a heading is clicked. The helpers on SelectAll and LocationPrompt that
 * go with such lists are tested here too.
 */
#include "listdriving.h"
#include "testsupport.h"

#include "db/appcontext.h"
#include "db/statements.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/locationprompt.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QtTest>

// The checked cattle list shared by the working windows.
class TestCheckedCattleList : public QObject {
    Q_OBJECT

    enum { Tag, DOB, Description, Price, Id };

    // The order has to match both the enum above and the SELECT in fill(), since values go to
    // columns by position. The price and date kinds decide how a stored value is shown and sorted.
    static QList<ListColumn> columns()
    {
        return {{"Tag"},
                {"DOB", ListColumn::Date},
                {"Description"},
                {"Price", ListColumn::Amount},
                {"AnimalID"}};
    }

    // Animals with tags and birth dates whose text order differs from their real order.
    static void addAnimals(TestHerd& herd)
    {
        const qint64 breed = herd.addBreed("Angus");
        const qint64 pasture = herd.addPasture("North");
        const struct {
            const char* tag;
            const char* dob;
            const char* desc;
        } rows[] = {{"10", "2019-12-01", "b"},
                    {"9", "2024-01-05", "A"},
                    {"a2", nullptr, "c"},
                    {"A10", "2021-06-30", nullptr},
                    {"", "2018-02-03", "d"}};
        for (const auto& r : rows) {
            const qint64 id =
                herd.addAnimal(r.tag, 1, breed, pasture, 0, r.desc ? r.desc : QString());
            // Missing dates and descriptions are stored as real NULLs, not as empty text, so that
            // the tests cover both kinds of blank: the last animal's tag is empty text.
            execSql(
                "UPDATE AnimalHeader SET DOB = ?, Description = ? WHERE AnimalId = ?",
                {r.dob ? QVariant(r.dob) : QVariant(), r.desc ? QVariant(r.desc) : QVariant(), id});
        }
        // Amounts are stored in ten-thousandths: 12345000 / 10000 is shown as $1,234.50. Only this
        // animal has a price, which makes it easy to find after a sort.
        execSql("UPDATE AnimalHeader SET PurchasePrice = 12345000 WHERE Tag = '9'");
    }

    // Ordering by id gives the order of insertion: rows 0 to 4 are the tags 10, 9, a2, A10 and the
    // empty one.
    static int fill(CheckedCattleList& list)
    {
        return list.fill(rowReader("SELECT Tag, DOB, Description, PurchasePrice, AnimalId FROM "
                                   "AnimalHeader ORDER BY AnimalId"));
    }

    static QStringList column(const CheckedCattleList& list, int c)
    {
        return columnTexts(&list, c);
    }

    // The leading :: reaches the shared helper; without it the name would find this function
    // itself.
    static void clickTick(CheckedCattleList& list, int row) { ::clickTick(&list, row); }

private slots:
    void fillsTextsFromStoredValues()
    {
        TestHerd herd;
        addAnimals(herd);
        CheckedCattleList list("ListView1");
        // The tester watches the model through the whole test and fails it when the model breaks
        // Qt's rules, for instance by announcing a change of rows wrongly.
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(columns());
        QCOMPARE(fill(list), 5);
        QCOMPARE(list.model()->headerData(Id, Qt::Horizontal).toString(), QString("AnimalID"));
        QVERIFY(list.showGrid());
        QCOMPARE(list.text(0, DOB), QString("12/01/2019"));
        QCOMPARE(list.text(1, Price), QString("$1,234.50"));
        QCOMPARE(list.text(2, DOB), QString()); // Null shows empty
        QCOMPARE(list.text(0, Price), QString());
        // The key is the animal id, and the first row read has the lowest.
        QCOMPARE(list.key(0), herd.scalar("SELECT MIN(AnimalId) FROM AnimalHeader").toLongLong());

        // Named fields pick their columns out of a wider record set.
        QCOMPARE(
            list.fill(rowReader("SELECT AnimalId, Description, Tag, DOB, PurchasePrice FROM "
                                "AnimalHeader ORDER BY AnimalId DESC",
                                {}, {"tag", "dob", "description", "purchaseprice", "animalid"})),
            5);
        // The ids run downwards here, so row 0 is the animal added last, with the empty tag and
        // the birth date 2018-02-03. The record set has its fields in another order than the list,
        // so filling by position would put the id here.
        QCOMPARE(list.text(0, Tag), QString(""));
        QCOMPARE(list.text(0, DOB), QString("02/03/2018"));

        // A read that fails leaves no rows behind, not the rows read before it failed.
        auto halfThenFail = [](const RowSink& sink, QString* error) {
            sink({"1", QVariant(), QVariant(), QVariant(), 1});
            *error = QStringLiteral("database disk image is malformed");
            return false;
        };
        // One row has reached the list before the read fails, so an empty list here shows that the
        // partial rows were taken out again.
        QCOMPARE(list.fill(halfThenFail), -1);
        QCOMPARE(list.lastError(), QStringLiteral("database disk image is malformed"));
        QCOMPARE(list.rowCount(), 0);
        // fill() itself shows no message box: it returns -1 and leaves the words in lastError()
        // for the caller.
        QVERIFY(MessageService::takeShown().isEmpty());
        // Filled for the user, the failure is told, with the engine's words.
        QVERIFY(!list.fillOrReport(halfThenFail));
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, MessageService::readFailedText("database disk image is malformed"));
    }

    void headingClicksFlipDirection()
    {
        TestHerd herd;
        addAnimals(herd);
        CheckedCattleList list("ListView1");
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(columns());
        fill(list);

        // First click on a fresh list: descending.
        list.horizontalHeader()->sectionClicked(Tag);
        // Digits within a tag count as numbers and case is ignored: 10 ranks above 9 and A10 above
        // a2. Compared as plain text, both pairs would come out the other way round.
        QCOMPARE(column(list, Tag), QStringList({"A10", "a2", "10", "9", ""}));
        list.clickHeading(Tag);
        QCOMPARE(column(list, Tag), QStringList({"", "9", "10", "a2", "A10"}));
        // Another column flips again: the direction was ascending, so descending.
        list.clickHeading(DOB);
        // Sorted by the day itself; as shown text, 12/01/2019 would come first. The animal without
        // a date ranks lowest and so comes last when descending.
        QCOMPARE(column(list, DOB),
                 QStringList({"01/05/2024", "06/30/2021", "12/01/2019", "02/03/2018", ""}));
        list.clickHeading(DOB);
        QCOMPARE(column(list, DOB),
                 QStringList({"", "02/03/2018", "12/01/2019", "06/30/2021", "01/05/2024"}));
        QCOMPARE(list.sortOrder(), Qt::AscendingOrder);
        // Text without case: "A" and "b" stay in alphabetical order.
        list.clickHeading(Description);
        list.clickHeading(Description);
        // The list was ascending, so the first of the two clicks turned it to descending and the
        // second back. The animal without a description comes first.
        QCOMPARE(column(list, Description), QStringList({"", "A", "b", "c", "d"}));
        list.clickHeading(Price);
        // This click sorts descending. Ascending would put the four blank prices first, so the one
        // price on top also proves the direction.
        QCOMPARE(column(list, Price).first(), QString("$1,234.50"));

        // The sort stays in force when the list is filled again, also with its
        // columns built anew.
        fill(list);
        QCOMPARE(column(list, Price).first(), QString("$1,234.50"));
        list.setColumns(columns());
        fill(list);
        QCOMPARE(column(list, Price).first(), QString("$1,234.50"));
        QCOMPARE(list.horizontalHeader()->sortIndicatorSection(), int(Price));
        list.clickHeading(Tag); // and the next click still flips the direction
        // The price sort was descending, so this click goes to ascending and the empty tag leads.
        // Had the new columns reset the direction, the click would have sorted descending.
        QCOMPARE(column(list, Tag).first(), QString(""));
    }

    void ticksFollowTheirRowsAndAreReadInDisplayOrder()
    {
        TestHerd herd;
        addAnimals(herd);
        CheckedCattleList list("ListView1");
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(columns());
        list.resize(600, 300);
        list.show();
        // The ticks below are set by clicking at places in the window, so it has to be on the
        // screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        fill(list);
        QSignalSpy ticks(&list, &CheckedCattleList::tickChanged);

        clickTick(list, 0); // tag 10
        clickTick(list, 1); // tag 9
        QCOMPARE(ticks.count(), 2);
        // The signal carries the row first and its new state second.
        QCOMPARE(ticks.at(0).at(0).toInt(), 0);
        QCOMPARE(ticks.at(0).at(1).toBool(), true);
        const qint64 id10 = list.key(0);
        const qint64 id9 = list.key(1);
        QCOMPARE(list.tickedKeys(), QList<qint64>({id10, id9}));

        list.clickHeading(Tag); // descending: A10, a2, 10, 9, ""
        // The two ticked animals stood in rows 0 and 1 and now stand in 2 and 3: a tick belongs to
        // the animal, not to the place in the list.
        QCOMPARE(list.tickedRows(), QList<int>({2, 3}));
        QCOMPARE(list.tickedKeys(), QList<qint64>({id10, id9}));
        list.clickHeading(Tag); // ascending: "", 9, 10, ...
        // The same two ticks, but the keys now come with 9 before 10, because they are read from
        // the top of the list down.
        QCOMPARE(list.tickedKeys(), QList<qint64>({id9, id10}));
        QCOMPARE(list.firstTickedRow(), 1);

        // Row 1 is now tag 9, so this second click on the animal takes its tick away.
        clickTick(list, 1);
        QCOMPARE(ticks.count(), 3);
        QCOMPARE(ticks.at(2).at(1).toBool(), false);
        QCOMPARE(list.tickedKeys(), QList<qint64>({id10}));

        // A refill loses the ticks.
        fill(list);
        QVERIFY(list.tickedRows().isEmpty());
        QCOMPARE(list.firstTickedRow(), -1);
    }

    void selectAllToggle()
    {
        TestHerd herd;
        CheckedCattleList list("ListView1");
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(columns());
        QPushButton button(SelectAll::SelectCaption);

        // An empty list: only the caption changes.
        QVERIFY(SelectAll::toggle(&list, &button));
        // toggle() returns true when it has turned to selecting, and the caption then names the
        // opposite action for the next click.
        QCOMPARE(button.text(), QString("Deselect All Animals"));
        QVERIFY(!SelectAll::toggle(&list, &button));
        QCOMPARE(button.text(), QString("Select All Animals"));

        addAnimals(herd);
        fill(list);
        QSignalSpy ticks(&list, &CheckedCattleList::tickChanged);
        QVERIFY(SelectAll::toggle(&list, &button));
        QCOMPARE(list.tickedRows().size(), 5);
        QCOMPARE(ticks.count(), 0); // the window does its own extras once

        // Refilled after a move: no ticks, yet the caption still reads Deselect.
        fill(list);
        QVERIFY(list.tickedRows().isEmpty());
        QCOMPARE(button.text(), QString("Deselect All Animals"));
        ResetSelectAllButton(&button);
        QCOMPARE(button.text(), QString("Select All Animals"));
        // A second reset changes nothing, and a button that reads something else, such as Apply,
        // is left alone. A window can therefore call it without looking at the caption first.
        ResetSelectAllButton(&button);
        QCOMPARE(button.text(), QString("Select All Animals"));
        button.setText("Apply");
        ResetSelectAllButton(&button);
        QCOMPARE(button.text(), QString("Apply"));
    }

    void markedAnimalIsBoldRedAndSelected()
    {
        TestHerd herd;
        addAnimals(herd);
        CheckedCattleList list("ListView1");
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(columns());
        const qint64 id =
            herd.scalar("SELECT AnimalId FROM AnimalHeader WHERE Tag = 'a2'").toLongLong();
        // The mark is kept as an animal's key rather than a row and is set ahead of the fill,
        // which then finds the row.
        list.setMarkedKey(id);
        fill(list);
        QCOMPARE(list.markedRow(), 2);
        const QModelIndex i = list.model()->index(2, Description);
        QVERIFY(list.model()->data(i, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(list.model()->data(i, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(list.selectionModel()->isRowSelected(2, QModelIndex()));
        // An ordinary row gives no font at all, so the view's own font applies.
        QVERIFY(!list.model()->data(list.model()->index(1, 0), Qt::FontRole).isValid());

        list.clickHeading(Tag); // still marked after a sort
        // Descending, the tags read A10, a2, 10, 9 and the empty one, which moves the marked
        // animal from row 2 to row 1.
        QCOMPARE(list.markedRow(), 1);
        QVERIFY(list.selectionModel()->isRowSelected(1, QModelIndex()));

        list.setMarkedKey(AppContext::NoAnimal);
        fill(list);
        QCOMPARE(list.markedRow(), -1);
    }

    void locationPromptBlinks()
    {
        QWidget window;
        QComboBox location(&window);
        location.addItems({"", "North"});
        QLabel* arrow = LocationPrompt::makeArrow(&window);
        QLabel* label = LocationPrompt::makeLabel(&window);
        // The prompt is given a way to ask for the location instead of its value, so a later
        // choice in the box is seen at the next tick.
        LocationPrompt prompt(arrow, label, [&] { return location.currentText(); });
        window.show();
        QCOMPARE(label->text(), QString("Choose Location"));
        QCOMPARE(prompt.timer()->interval(), 1500);
        QVERIFY(prompt.isRunning());
        QVERIFY(arrow->isHidden() && label->isHidden());

        // The ticks are called directly to spare the test the waiting. No event loop runs between
        // these calls, so the timer cannot slip in a tick of its own.
        prompt.tick();
        QVERIFY(arrow->isVisible() && label->isVisible());
        prompt.tick();
        QVERIFY(arrow->isHidden() && label->isHidden());
        prompt.tick();
        QVERIFY(prompt.isShown());

        location.setCurrentIndex(1);
        prompt.tick();
        QVERIFY(arrow->isHidden() && label->isHidden());
        // The tick before would have hidden the prompt in any case, as the off half of a blink.
        // This one would show it again if the chosen location did not hold it back.
        prompt.tick();
        QVERIFY(!prompt.isShown());

        // The real timer drives it.
        location.setCurrentIndex(0);
        // 2000 ms leaves room for one real tick at the interval of 1500 ms.
        QTRY_VERIFY_WITH_TIMEOUT(prompt.isShown(), 2000);
        prompt.setRunning(false);
        QVERIFY(!prompt.isRunning());
    }

    void scrollRowIntoView()
    {
        TestHerd herd;
        const qint64 breed = herd.addBreed("Angus");
        const qint64 pasture = herd.addPasture("North");
        for (int i = 1; i <= 100; ++i)
            herd.addAnimal(QString::number(i), 1, breed, pasture);
        CheckedCattleList list("ListView1");
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumns(columns());
        fill(list);
        // Room for ten rows plus the frame and the heading, with 40 pixels to spare, which is why
        // the page is expected to hold at least 10 rows and fewer than 20.
        list.resize(500, list.verticalHeader()->defaultSectionSize() * 10 + 2 * list.frameWidth() +
                             list.horizontalHeader()->sizeHint().height() + 40);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int c = list.ListRowsPerPage();
        QVERIFY(c >= 10 && c < 20);

        list.verticalScrollBar()->setValue(30);
        QCOMPARE(list.ListTopIndex(), 30);
        // Inside the view: nothing moves.
        QCOMPARE(list.ScrollRowIntoView(33), 31);
        // ScrollRowIntoView() counts rows from 1 and ListTopIndex() from 0, so the 31 returned
        // above and the 30 here are the same top row.
        QCOMPARE(list.ListTopIndex(), 30);
        // Above: the row becomes the top row.
        QCOMPARE(list.ScrollRowIntoView(10), 10);
        // Below: the row becomes the top row.
        QCOMPARE(list.ScrollRowIntoView(60), 60);
        // Below, near the end: the list scrolls to its last row, so the row
        // shows but not at the top.
        const int top = list.ScrollRowIntoView(98);
        QCOMPARE(top, list.ListTopIndex() + 1);
        // With at least 10 of the 100 rows on a page, the top row can be no later than 91, so row
        // 98 cannot reach the top.
        QVERIFY(top > 60 && top < 98);
        // Index 99 is the last row and index 97 is row 98, the one asked for; both have to be
        // visible in full.
        QVERIFY(list.viewport()->rect().contains(list.visualRect(list.model()->index(99, 0))));
        QVERIFY(list.viewport()->rect().contains(list.visualRect(list.model()->index(97, 0))));
    }
};

QTEST_MAIN(TestCheckedCattleList)
#include "tst_checkedcattlelist.moc"
