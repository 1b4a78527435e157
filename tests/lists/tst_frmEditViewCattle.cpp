/*
 * Drives the cattle listing window through its own controls and compares the list, the location
 * box and the blinking prompt with a test herd. init makes a new herd and replaces the running of
 * dialogs by a function that closes the detail window at once, so no test blocks on a modal
 * window. A test then usually adds animals, calls open() and acts through the small helpers. The
 * selected animal travels between the windows in AppContext, which outlives each test.
 */
#include "app/navigation.h"
#include "db/appcontext.h"
#include "db/database.h"
#include "listdriving.h"
#include "lists/frmEditViewCattle.h"
#include "register/frmAllInfo.h"
#include "testsupport.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/locationprompt.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

// Reads the headings from the model, so a list without columns gives an empty result.
QStringList headings(CheckedCattleList* list)
{
    QStringList h;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        h << list->model()->headerData(c, Qt::Horizontal).toString();
    return h;
}

QStringList column(CheckedCattleList* list, int c)
{
    return columnTexts(list, c);
}

} // namespace

class tst_frmEditViewCattle : public QObject {
    Q_OBJECT

    TestHerd* m_herd = nullptr;
    qint64 m_north = 0, m_south = 0, m_angus = 0;
    // Held by pointer so that cleanup can destroy the window while the herd still exists.
    std::unique_ptr<frmEditViewCattle> m_w;
    int m_detailsOpened = 0;
    // The selected animal as it stood when the detail window opened. It is copied then because the
    // listing window may change the selection afterwards.
    qint64 m_detailAnimal = 0;

    // Finds a control by its object name in the current window, so open() must have run. A missing
    // control ends the whole test program with its name instead of leading to a null pointer.
    template <typename T> T* get(const char* name)
    {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    CheckedCattleList* list() { return get<CheckedCattleList>("ListView1"); }
    void open()
    {
        m_w = std::make_unique<frmEditViewCattle>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand. Choosing a location is enough to list its active animals, even when
    // no option has been clicked.
    void chooseLocation(const QString& name)
    {
        auto* box = get<QComboBox>("dcPasture");
        const int i = box->findText(name);
        box->setCurrentIndex(i);
        emit box->activated(i); // what a click on the entry sends
    }
    // Clicks near the left edge, on the round indicator. A radio button reacts to its indicator
    // and text, so the middle of a wide button could miss both.
    void clickOption(const char* name)
    {
        auto* o = get<QRadioButton>(name);
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
    }
    // Ticks a row as a click on its box does, and waits for the detail to open and close.
    void tickAndCloseDetail(int row)
    {
        // The count is taken before the tick, and the wait runs the event loop, so this works
        // whether the detail opens at once or from a later event.
        const int before = m_detailsOpened;
        auto* model = list()->model();
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        QTRY_COMPARE(m_detailsOpened, before + 1);
    }

private slots:
    // Runs before each test, so ids and counters start fresh and a runner replaced by one test
    // does not reach the next.
    void init()
    {
        m_herd = new TestHerd;
        m_north = m_herd->addPasture("North", "1");
        m_south = m_herd->addPasture("South", "2");
        m_angus = m_herd->addBreed("Angus");
        m_detailsOpened = 0;
        // The detail window as a user leaves it: with Close.
        WindowOpener::setRunner([this](QDialog* dlg) {
            auto* detail = qobject_cast<frmAllInfo*>(dlg);
            // Other dialogs are answered with 0, the value of QDialog::Rejected, without being
            // shown. The detail window returns 1, the value of Accepted.
            if (!detail)
                return 0;
            ++m_detailsOpened;
            m_detailAnimal = AppContext::instance().selectedAnimalId;
            QTest::mouseClick(detail->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
            return 1;
        });
    }
    // The window goes first because it reads from the herd's database. This also runs after a
    // failed test.
    void cleanup()
    {
        m_w.reset();
        delete m_herd;
        m_herd = nullptr;
    }

    void opensEmpty()
    {
        // A selection left by another window. Opening the listing must clear it.
        AppContext::instance().selectedAnimalId = 5;
        open();
        QCOMPARE(AppContext::instance().selectedAnimalId, AppContext::NoAnimal);
        QCOMPARE(list()->model()->columnCount(), 0);
        for (const char* o : {"Option1", "Option2", "Option3"})
            QVERIFY(!get<QRadioButton>(o)->isChecked());
        QCOMPARE(get<QComboBox>("dcPasture")->currentText(), QString());
        QVERIFY(m_w->prompt()->isRunning());
        QVERIFY(!m_w->prompt()->isShown());
        // The first tick is given by hand, so the test does not wait for the timer. Until then the
        // prompt runs but stays hidden.
        m_w->prompt()->tick();
        QVERIFY(m_w->prompt()->isShown());
    }

    void activeListing()
    {
        // Of the animals added here, two belong in North's active listing: 10 and 9. Tag 11 stands
        // in South and tag 12 is sold.
        const qint64 cow = m_herd->addAnimal("10", 1, m_angus, m_north, 0, "Black cow");
        exec("UPDATE AnimalHeader SET Color='Black', DOB='2019-04-05' WHERE AnimalId=?", {cow});
        m_herd->addAnimal("9", 2, m_angus, m_north, 0);
        m_herd->addAnimal("11", 1, m_angus, m_south, 0);
        m_herd->addAnimal("12", 1, m_angus, m_north, 1);
        m_herd->addPasture("East");
        open();
        // Active with no location: headings only, and the prompt blinks.
        clickOption("Option1");
        QCOMPARE(headings(list()),
                 QStringList({"Tag", "Type", "Breed", "Description", "Color", "DOB", "AnimalID"}));
        QCOMPARE(list()->rowCount(), 0);
        // Here the prompt shows at once, without the first tick that a newly opened window needs.
        QVERIFY(m_w->prompt()->isShown());

        chooseLocation("North");
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(column(list(), 0), QStringList({"9", "10"})); // Bull before Cow
        QStringList row;
        for (int c = 0; c < 7; ++c)
            row << list()->text(1, c);
        QCOMPARE(row, QStringList({"10", "Cow", "Angus", "Black cow", "Black", "04/05/2019",
                                   QString::number(cow)}));
        // The expected width goes through the list's own conversion, so no pixel count is fixed
        // here.
        QCOMPARE(list()->columnWidth(3), list()->twips(2400));
        m_w->prompt()->tick();
        QVERIFY(!m_w->prompt()->isShown());

        // A location without active animals: headings only.
        chooseLocation("East");
        QCOMPARE(headings(list()).size(), 7);
        QCOMPARE(list()->rowCount(), 0);
    }

    void deadAndSoldIgnoreTheLocation()
    {
        // The dates run against the order of the ids, so a listing in id order would fail: Dead
        // must give 3, 1, 2 and Sold 5, 4.
        const qint64 d1 = m_herd->addAnimal("1", 1, m_angus, m_north, 2);
        const qint64 d2 = m_herd->addAnimal("2", 1, m_angus, m_south, 2);
        const qint64 d3 = m_herd->addAnimal("3", 1, m_angus, m_south, 2);
        exec("UPDATE AnimalHeader SET DateDied='2023-01-01' WHERE AnimalId=?", {d1});
        exec("UPDATE AnimalHeader SET DateDied='2024-06-30' WHERE AnimalId=?", {d3});
        const qint64 s1 = m_herd->addAnimal("4", 1, m_angus, m_north, 1);
        const qint64 s2 = m_herd->addAnimal("5", 1, m_angus, m_south, 1);
        exec("UPDATE AnimalHeader SET SoldDate='2024-02-02' WHERE AnimalId=?", {s1});
        exec("UPDATE AnimalHeader SET SoldDate='2022-02-02' WHERE AnimalId=?", {s2});
        m_herd->addAnimal("6", 1, m_angus, m_north, 0);
        open();
        chooseLocation("North");
        clickOption("Option2");
        QCOMPARE(headings(list()), QStringList({"DateDied", "Tag", "Type", "Breed", "Description",
                                                "Color", "AnimalID", "DOB"}));
        // Newest death first, no date last.
        QCOMPARE(column(list(), 6),
                 QStringList({QString::number(d3), QString::number(d1), QString::number(d2)}));
        QCOMPARE(column(list(), 0), QStringList({"06/30/2024", "01/01/2023", ""}));
        // Dead and Sold empty and disable the location box and stop the prompt, although North was
        // chosen just before.
        QVERIFY(!get<QComboBox>("dcPasture")->isEnabled());
        QCOMPARE(get<QComboBox>("dcPasture")->currentText(), QString());
        QVERIFY(!m_w->prompt()->isRunning());
        QVERIFY(!m_w->prompt()->isShown());

        clickOption("Option3");
        QCOMPARE(headings(list()), QStringList({"Date Sold", "Tag", "Type", "Breed", "Description",
                                                "Color", "AnimalID", "DOB"}));
        QCOMPARE(column(list(), 6), QStringList({QString::number(s2), QString::number(s1)}));
        QCOMPARE(list()->text(0, 0), QString("02/02/2022"));
        // The eight columns fit the list, DOB included: no column is cut.
        for (const char* option : {"Option2", "Option3"}) {
            clickOption(option);
            QHeaderView* header = list()->horizontalHeader();
            // The header length is the sum of the column widths. If it exceeded the viewport, the
            // last column would need scrolling.
            QVERIFY2(header->length() <= list()->viewport()->width(),
                     qPrintable(QStringLiteral("%1 > %2")
                                    .arg(header->length())
                                    .arg(list()->viewport()->width())));
            // Guards against a fit reached by squeezing DOB, the last column, until its heading no
            // longer fits.
            QVERIFY(header->sectionSize(7) >=
                    header->fontMetrics().horizontalAdvance(QStringLiteral("DOB")));
        }

        // Ticking opens the detail; afterwards Active, empty, the location box enabled.
        tickAndCloseDetail(1);
        // The loop above ended on Option3, so the list was Sold and its row 1 was the 2024 sale.
        QCOMPARE(m_detailAnimal, s1);
        QVERIFY(get<QRadioButton>("Option1")->isChecked());
        QVERIFY(get<QComboBox>("dcPasture")->isEnabled());
        QCOMPARE(get<QComboBox>("dcPasture")->currentText(), QString());
        QCOMPARE(headings(list()).size(), 7);
        QCOMPARE(list()->rowCount(), 0);
        QVERIFY(m_w->prompt()->isRunning());
    }

    // Back from the detail: the viewed animal bold red and selected, the
    // remembered top row near the top again, a heading sort still in force.
    void reloadMarksAndScrollsBack()
    {
        // Tags 100 to 179 have three digits each, so text order equals number order and row n
        // holds tag 100 + n. Eighty rows make the list long enough to scroll.
        QList<qint64> ids;
        for (int i = 0; i < 80; ++i)
            ids << m_herd->addAnimal(QStringLiteral("%1").arg(100 + i), 1, m_angus, m_north, 0);
        open();
        chooseLocation("North");
        QCOMPARE(list()->rowCount(), 80);
        // Lets pending layout work finish, so that the scroll positions below are based on final
        // sizes.
        QCoreApplication::processEvents();
        // Going to the last row first makes the list scroll back up to row 39, which then stops at
        // the top edge. Coming from above, it would stop at the bottom edge.
        list()->makeRowVisible(79);
        list()->makeRowVisible(39);
        QCOMPARE(list()->ListTopIndex(), 39);
        // Keys are noted before the tick because the reload replaces the rows.
        const qint64 top = list()->key(39);
        const qint64 viewed = list()->key(42);
        tickAndCloseDetail(42);
        QCOMPARE(m_detailAnimal, viewed);
        QVERIFY(get<QWidget>("fraList")->isEnabled());
        QCOMPARE(list()->rowCount(), 80);
        QCOMPARE(list()->markedRow(), 42);
        const QModelIndex marked = list()->model()->index(42, 1);
        QVERIFY(marked.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(marked.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(list()->selectionModel()->isRowSelected(42, QModelIndex()));
        QVERIFY(!list()->isTicked(42));
        // Row 40 is the top row again.
        QCOMPARE(list()->ListTopIndex(), 39);
        QCOMPARE(AppContext::instance().scrollToAnimal, top);

        // A heading sort holds through the reload.
        QTest::mouseClick(list()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(list()->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        // The list was ascending by tag, so one click on the heading turns it to descending and
        // puts 179 first.
        QCOMPARE(list()->text(0, 0), QString("179"));
        tickAndCloseDetail(0);
        QCOMPARE(list()->text(0, 0), QString("179"));
        // The mark follows the animal, not the row number: tag 179 was last in the default order
        // and is marked at row 0 here.
        QCOMPARE(list()->markedRow(), 0);

        // Another location clears both remembered animals.
        chooseLocation("South");
        chooseLocation("North");
        // Going to South and back reads the same 80 animals again, but with no marked row and from
        // the top.
        QCOMPARE(list()->markedRow(), -1);
        QCOMPARE(list()->ListTopIndex(), 0);
        QCOMPARE(AppContext::instance().selectedAnimalId, AppContext::NoAnimal);
    }

    // A listing read again that cannot be read keeps its rows and says it is
    // out of date; the next good read makes it current again.
    void failedReloadKeepsTheRows()
    {
        m_herd->addAnimal("1", 1, m_angus, m_north);
        m_herd->addAnimal("2", 1, m_angus, m_north);
        open();
        chooseLocation("North");
        QCOMPARE(column(list(), 0), QStringList({"1", "2"}));
        // The tick shows whether the rows were rebuilt. A successful reload clears ticks, so one
        // that survives proves the old rows were left alone.
        list()->setTicked(1, true);
        auto* stale = get<QLabel>("lblStale");
        QVERIFY(stale->isHidden());
        {
            // The lock lasts for this block, so the next reload can read the file again.
            OtherProgramLock lock(m_herd->databasePath());
            m_w->frmReload();
        }
        // takeShown hands over the messages and empties the store, so the later checks count new
        // messages only.
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains("locked"), qPrintable(shown[0].text));
        QCOMPARE(column(list(), 0), QStringList({"1", "2"}));
        QVERIFY(list()->isTicked(1));
        // isVisible also requires the parents to be visible, so this is stricter than asking for
        // not hidden.
        QVERIFY(stale->isVisible());
        QCOMPARE(stale->text(), QStringLiteral("This list is not up to date: the herd file could "
                                               "not be read. It is read again when you choose a "
                                               "listing."));

        m_herd->addAnimal("3", 1, m_angus, m_north);
        m_w->frmReload();
        QCOMPARE(column(list(), 0), QStringList({"1", "2", "3"}));
        QVERIFY(stale->isHidden());
        QVERIFY(MessageService::takeShown().isEmpty());

        // Another listing that cannot be read shows no rows of the last one.
        {
            OtherProgramLock lock(m_herd->databasePath());
            chooseLocation("South");
        }
        // The failed read was for another location. North's rows under South would be wrong, so
        // the list is emptied, and with no old rows left the label stays hidden.
        QCOMPARE(MessageService::takeShown().size(), 1);
        QCOMPARE(list()->rowCount(), 0);
        QVERIFY(stale->isHidden());
    }

    void animalGoneBeforeItsDetailOpens()
    {
        const qint64 a = m_herd->addAnimal("1", 1, m_angus, m_north, 0);
        m_herd->addAnimal("2", 1, m_angus, m_north, 0);
        open();
        chooseLocation("North");
        // Deleted behind the window's back, so the list still offers a row whose animal no longer
        // exists.
        exec("DELETE FROM AnimalHeader WHERE AnimalId=?", {a});
        auto* model = list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QList<MessageService::Shown> shown;
        // QTRY_COMPARE evaluates its expression several times and takeShown empties the store each
        // time. Adding to a list keeps the message: a bare takeShown() could see 1 on one pass and
        // 0 on the next.
        QTRY_COMPARE((shown += MessageService::takeShown()).size(), 1);
        QCOMPARE(shown[0].title, QString("Ranchly - Cattle Detail"));
        QCOMPARE(m_detailsOpened, 0);
        // The list was read again after the message, so the deleted animal is gone and tag 2
        // remains.
        QCOMPARE(list()->rowCount(), 1);
        QVERIFY(get<QWidget>("fraList")->isEnabled());
    }

    void openedByItsNavigationItem()
    {
        bool opened = false;
        // Replaces the runner from init. It notes the type of the dialog and returns without
        // running it, so the action comes back at once.
        WindowOpener::setRunner([&](QDialog* dlg) {
            opened = qobject_cast<frmEditViewCattle*>(dlg) != nullptr;
            return 0;
        });
        const Navigation::Action action = Navigation::actionFor("EditViewCattle");
        QVERIFY(action);
        action(nullptr);
        QVERIFY(opened);
    }

    void closeLeaves()
    {
        open();
        QTest::mouseClick(get<QPushButton>("cmdCancel"), Qt::LeftButton);
        // The button is named cmdCancel, yet closing with it counts as Accepted.
        QCOMPARE(m_w->result(), int(QDialog::Accepted));
        QVERIFY(!m_w->isVisible());
    }
};

// Widgets need a full GUI application object, which this macro creates.
QTEST_MAIN(tst_frmEditViewCattle)
#include "tst_frmEditViewCattle.moc"
