/*
 * Drives the home screen against a test herd and checks its navigation bar, farm header and herd
 * summary. Each test makes its TestHerd before frmRanchly, because the window reads the herd while
 * it is built; data changed afterwards shows after frmReload(). The dispatch test puts a runner
 * into WindowOpener to note which windows would open, and messages are collected with
 * MessageService::takeShown(). Tests that click, measure or ask for visibility first show the
 * window and wait until it is exposed.
 */
#include "app/frmRanchly.h"
#include "app/navigation.h"
#include "db/database.h"
#include "db/statements.h"
#include "testsupport.h"
#include "widgets/elidedlabel.h"
#include "widgets/messageservice.h"
#include "widgets/navigationbar.h"
#include "widgets/windowopener.h"

#include <QAccessible>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Gives one text per column the item has, empty ones included, so that a whole row can be compared
// in one go.
QStringList rowTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

} // namespace

class TestFrmRanchly : public QObject {
    Q_OBJECT
private slots:
    // The captions of the four groups are strung together in bar order, so the indexes below run
    // over the whole bar and not over one group: 32 captions, 0 to 31.
    void navigationBarHoldsEveryItemInOrder()
    {
        TestHerd herd;
        frmRanchly home;
        NavigationBar* nav = home.findChild<NavigationBar*>();
        QVERIFY(nav);
        QCOMPARE(nav->groups(),
                 QStringList({"Cattle", "Cow/Calf Reports", "General Reports", "Setup"}));
        QStringList captions;
        for (const QString& group : nav->groups()) {
            QListWidget* list = nav->groupList(group);
            for (int i = 0; i < list->count(); ++i)
                captions << list->item(i)->text();
        }
        QCOMPARE(captions.size(), 32);
        QCOMPARE(captions.at(8), QStringLiteral("Cow / Calf ")); // the trailing space is kept
        // Positions 24 to 26. "Herd Check" stands here at 26 and again at 31, the last one, so a
        // caption does not identify an item; lookups go by key.
        QCOMPARE(captions.mid(24, 3),
                 QStringList({"In Withdrawal", "Year-End Head Count", "Herd Check"}));
        QCOMPARE(captions.mid(30), QStringList({"Event Configuration", "Herd Check"}));
        for (const Navigation::Item& it : Navigation::items()) {
            QListWidgetItem* item = nav->item(it.key);
            QVERIFY2(item, qPrintable(it.key));
            QVERIFY(!item->icon().isNull());
            // An item whose window is not there yet cannot be clicked.
            QCOMPARE(bool(item->flags() & Qt::ItemIsEnabled), bool(Navigation::actionFor(it.key)));
        }
        // Named outright, because the loop above would also pass if an item were greyed and its
        // action missing at the same time.
        for (const char* key :
             {"FarmConfiguration", "PastureConfiguration", "BreedConfig", "MedicalMiscConfig"})
            QVERIFY(nav->item(key)->flags() & Qt::ItemIsEnabled);
    }

    // Shows that a click, Enter and navigate() all lead to the windows, and that a key must match
    // exactly. The runner notes the object name and returns at once, so no dialog waits for input
    // and the entry is in the list when the triggering call returns.
    void keysDispatchExactly()
    {
        TestHerd herd;
        QStringList opened;
        WindowOpener::setRunner([&](QDialog* dlg) {
            opened << dlg->objectName();
            return int(QDialog::Rejected);
        });
        frmRanchly home;

        // A click on the item opens its window; it returns when the window closes.
        NavigationBar* nav = home.findChild<NavigationBar*>();
        // Setup must be the open group: the click needs its list on screen with the items laid
        // out.
        nav->openGroup(QStringLiteral("Setup"));
        home.resize(900, 700);
        home.show();
        QListWidget* setup = nav->groupList(QStringLiteral("Setup"));
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QListWidgetItem* breed = nav->item(QStringLiteral("BreedConfig"));
        // Item views take mouse events on the viewport, and visualItemRect() answers in the
        // viewport's coordinates.
        QTest::mouseClick(setup->viewport(), Qt::LeftButton, {},
                          setup->visualItemRect(breed).center());
        QCOMPARE(opened, QStringList({"frmBreed"}));

        // Enter on the current item does the same.
        setup->setCurrentItem(nav->item(QStringLiteral("MedicalMiscConfig")));
        // Making the item current must open nothing by itself: the list then holds just two names,
        // one from the click and one from this key.
        QTest::keyClick(setup, Qt::Key_Return);
        QCOMPARE(opened, QStringList({"frmBreed", "frmMedical"}));
        // Takes the frmMedical entry out again, so the next comparison shows frmBreed from the
        // click and then one entry for each of the three navigate() calls, in call order.
        opened = QStringList({"frmBreed"});

        home.navigate(QStringLiteral("FarmConfiguration"));
        home.navigate(QStringLiteral("PastureConfiguration"));
        home.navigate(QStringLiteral("MedicalMiscConfig"));
        QCOMPARE(opened, QStringList({"frmBreed", "frmFarmConfig", "frmPasture", "frmMedical"}));

        // Keys that differ in case or spacing match nothing.
        opened.clear();
        for (const char* key :
             {"BQA", "bqa ", "farmconfiguration", "BreedConfig ", "Breed Configuration", ""})
            home.navigate(QString::fromLatin1(key));
        QVERIFY(opened.isEmpty());
    }

    void headerShowsFarmInformation()
    {
        TestHerd herd;
        QVERIFY(execSql(
            QStringLiteral("UPDATE Farm_Information SET Farm_Name = ?, City = ?, State = ?"),
            {"Bar K Ranch", "Miles City", "MT"}));
        frmRanchly home;
        QCOMPARE(home.findChild<QLabel*>("lblFarmName")->text(), QStringLiteral("Bar K Ranch"));
        QCOMPARE(home.findChild<QLabel*>("lblCity")->text(), QStringLiteral("Miles City"));
        QCOMPARE(home.findChild<QLabel*>("lblState")->text(), QStringLiteral("MT"));

        QVERIFY(execSql(
            QStringLiteral("UPDATE Farm_Information SET Farm_Name = ?, City = ?, State = ?"),
            {"Lazy T", "Dillon", "MT"}));
        // The database already says Lazy T, but the labels keep what was read when the window was
        // built until frmReload() fills them again.
        QCOMPARE(home.findChild<QLabel*>("lblFarmName")->text(), QStringLiteral("Bar K Ranch"));
        home.frmReload();
        QCOMPARE(home.findChild<QLabel*>("lblFarmName")->text(), QStringLiteral("Lazy T"));
        QCOMPARE(home.findChild<QLabel*>("lblCity")->text(), QStringLiteral("Dillon"));

        // A screen reader hears the text, and what it is as the description.
        const struct {
            const char* name;
            QString text;
            QString role;
        } labels[] = {{"lblFarmName", "Lazy T", "Ranch name"},
                      {"lblCity", "Dillon", "City"},
                      {"lblState", "MT", "State"}};
        for (const auto& l : labels) {
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(home.findChild<QLabel*>(l.name));
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), l.text);
            QCOMPARE(a->text(QAccessible::Description), l.role);
        }
    }

    // A 50-character ranch name or city never makes the home screen wider
    // than the window: it is cut short with the whole text as a tooltip.
    void longNamesElideWithinTheWindow()
    {
        TestHerd herd;
        const QString name = QStringLiteral("The Very Long Name of a Ranch Somewhere Out West X");
        const QString city = QStringLiteral("Llanfairpwllgwyngyll on the Far Side of the Hill Y");
        QVERIFY(execSql(QStringLiteral("UPDATE Farm_Information SET Farm_Name = ?, City = ?, "
                                       "State = ?"),
                        {name, city, "MT"}));
        frmRanchly home;
        home.resize(1000, 700);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        // The layout's minimum is what could push the window wider: with a hint of, say, 1200 it
        // could not be held at 1000.
        QVERIFY2(home.minimumSizeHint().width() <= 1000,
                 qPrintable(QString::number(home.minimumSizeHint().width())));
        QCOMPARE(home.width(), 1000);
        auto* farm = home.findChild<ElidedLabel*>("lblFarmName");
        auto* town = home.findChild<ElidedLabel*>("lblCity");
        QCOMPARE(farm->text(), name);
        QVERIFY(farm->geometry().right() < town->geometry().left());
        QVERIFY(town->geometry().right() <= home.width());
        for (ElidedLabel* l : {farm, town}) {
            QVERIFY(l->isElided());
            // text() still gives the full 50 characters; shownText() is the cut form, which ends
            // in the ellipsis U+2026.
            QVERIFY(l->shownText().endsWith(QChar(0x2026)));
            QCOMPARE(l->toolTip(), l->text());
        }
        // Where there is room, the whole text and no tooltip.
        home.frmReload();
        // Only the ranch name gets short; the city keeps its 50 characters, which is why just the
        // farm label is checked below.
        QVERIFY(execSql("UPDATE Farm_Information SET Farm_Name = 'Bar K'"));
        home.frmReload();
        QVERIFY(!farm->isElided());
        QCOMPARE(farm->toolTip(), QString());
    }

    // Each count heading stands over its right-aligned numbers.
    void countHeadingsAlignWithTheirNumbers()
    {
        TestHerd herd;
        frmRanchly home;
        QTreeWidget* list = home.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        // The Location heading stays at the left, as its names do.
        QVERIFY(!(list->headerItem()->textAlignment(0) & Qt::AlignRight));
        // Columns 1 to 8 take in the unnamed one at 7 and AI/Leased at 8. The mask drops the
        // vertical bits of the alignment, which could otherwise spoil the comparison.
        for (int c = 1; c < 9; ++c)
            QCOMPARE(list->headerItem()->textAlignment(c) & Qt::AlignHorizontal_Mask,
                     int(Qt::AlignRight));
    }

    // Captions on as few lines as the width allows, icons in one column, and
    // at the default size no item half hidden; greyed items are reported disabled.
    void navigationItemsStandInOneColumn()
    {
        TestHerd herd;
        frmRanchly home;
        home.resize(1100, 700);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        NavigationBar* nav = home.findChild<NavigationBar*>();
        for (const QString& group : nav->groups()) {
            nav->openGroup(group);
            QListWidget* list = nav->groupList(group);
            // The row rectangles are measured only once the list is visible, which may take a turn
            // of the event loop after the group is opened.
            QTRY_VERIFY(list->isVisible());
            const int lineHeight = list->fontMetrics().lineSpacing();
            int left = -1;
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                if (left < 0)
                    left = r.left();
                QCOMPARE(r.left(), left);
                // One line of caption beside a 32-pixel icon.
                QVERIFY2(r.height() <= std::max(32, lineHeight) + 8,
                         qPrintable(list->item(i)->text()));
                // A row may end below the viewport only if the list can scroll; a scroll bar
                // maximum of 0 means it cannot.
                QVERIFY2(r.bottom() <= list->viewport()->height() ||
                             list->verticalScrollBar()->maximum() > 0,
                         qPrintable(list->item(i)->text()));
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
            for (int i = 0; i < list->count(); ++i) {
                // Child i of the list's accessible object has to be row i, with the same caption
                // and a disabled state opposite to the item's enabled flag.
                QAccessibleInterface* cell = a->child(i);
                QVERIFY(cell);
                QCOMPARE(cell->text(QAccessible::Name), list->item(i)->text());
                QCOMPARE(bool(cell->state().disabled),
                         !(list->item(i)->flags() & Qt::ItemIsEnabled));
            }
        }
    }

    void summaryListFollowsReload()
    {
        TestHerd herd;
        const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
        const qint64 north = herd.addPasture(QStringLiteral("North"));
        herd.addAnimal(QStringLiteral("1"), 1, breed, north);
        // Animal 2 counts under AI/Leased alone: the North row below reads Cows 1, Total 1,
        // AI/Leased 1, although two animals stand there.
        herd.addAnimal(QStringLiteral("2"), 10, breed, north);

        frmRanchly home;
        QTreeWidget* list = home.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        QVERIFY(list);
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->headerItem()->text(c);
        QCOMPARE(headers, QStringList({"Location", "Cows", "Bulls", "Heifers", "Steers", "Calves",
                                       "Total", "", "AI/Leased"}));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(rowTexts(list->topLevelItem(0)),
                 QStringList({"North", "1", "0", "0", "0", "0", "1", "", "1"}));
        QCOMPARE(rowTexts(list->topLevelItem(1)).first(), QStringLiteral("----------"));
        QCOMPARE(rowTexts(list->topLevelItem(2)).first(), QStringLiteral("Total Cattle"));

        // Changes show only after a reload.
        herd.addAnimal(QStringLiteral("3"), 4, breed, herd.addPasture(QStringLiteral("Creek")));
        QCOMPARE(list->topLevelItemCount(), 3);
        home.frmReload();
        // Two pastures, the separator and the totals. Creek comes first though it was added last,
        // and the totals span both pastures: Cows 1 and Steers 1 give Total 2, with the AI/Leased
        // animal left out.
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Creek"));
        QCOMPARE(rowTexts(list->topLevelItem(3)),
                 QStringList({"Total Cattle", "1", "0", "0", "1", "0", "2", "", "1"}));

        // A heading click picks the sort key and leaves the rows where they are.
        home.resize(900, 600);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QHeaderView* header = list->header();
        // Five pixels into section 4 and halfway down the header. Sections count from 0, so 4 is
        // Steers, and sortKey() gives the same number.
        const QPoint steers(header->sectionViewportPosition(4) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, steers);
        QCOMPARE(home.sortKey(), 4);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Creek"));
        QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("Total Cattle"));

        // Nobody active: an empty list, no separator, no totals.
        QVERIFY(execSql(QStringLiteral("UPDATE AnimalHeader SET SoldCheckbox = 1")));
        home.frmReload();
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(MessageService::takeShown().isEmpty());

        // A count that fails on a damaged index is told; it never shows as a herd without
        // animals.
        Database::close();
        // Done while the database is closed. Opening it again still succeeds, so the damage comes
        // to light only when frmReload() counts.
        damageTable(herd.databasePath(), QStringLiteral("AnimalHeader_Active"));
        QVERIFY(Database::open(herd.dataFolder()).ok);
        home.frmReload();
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, MessageService::readFailedText(
                                    QStringLiteral("database disk image is malformed")));
        // The list was already empty before this reload, so the message is what tells a failed
        // count from a herd with nobody active.
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    // A reload under another program's lock tells it once, keeps the counts and
    // the header, and says they are out of date until a reload reads again.
    void failedReloadKeepsWhatWasShown()
    {
        TestHerd herd;
        const qint64 breed = herd.addBreed(QStringLiteral("Angus"));
        const qint64 north = herd.addPasture(QStringLiteral("North"));
        herd.addAnimal(QStringLiteral("1"), 1, breed, north);
        QVERIFY(execSql(QStringLiteral("UPDATE Farm_Information SET Farm_Name = 'Bar K', "
                                       "City = 'Cody', State = 'WY'")));
        frmRanchly home;
        // Needed for the check on the stale label: isVisible() is false for a child whose window
        // is not shown.
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        auto* list = home.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        auto* stale = home.findChild<QLabel*>(QStringLiteral("lblStale"));
        auto* frame = home.findChild<QGroupBox*>(QStringLiteral("fraSummary"));
        const QStringList counts = rowTexts(list->topLevelItem(0));
        QVERIFY(!home.isStale());

        // Added before the lock, so that file and screen differ: North has 2 cows in the file
        // while the saved row says 1. A reload that got through would be noticed.
        herd.addAnimal(QStringLiteral("2"), 1, breed, north);
        {
            // The lock lasts for this block only, so the second frmReload() further down can read.
            OtherProgramLock lock(herd.databasePath());
            home.frmReload();
        }
        const auto shown = MessageService::takeShown();
        // One message for the whole reload, though it fills both the header and the counts.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(QStringLiteral("locked")), qPrintable(shown[0].text));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(rowTexts(list->topLevelItem(0)), counts);
        QCOMPARE(home.findChild<QLabel*>(QStringLiteral("lblFarmName"))->text(),
                 QStringLiteral("Bar K"));
        QCOMPARE(home.findChild<QLabel*>(QStringLiteral("lblCity"))->text(),
                 QStringLiteral("Cody"));
        QVERIFY(home.isStale());
        QVERIFY(stale->isVisible());
        QCOMPARE(frame->title(), QStringLiteral("Herd Summary (not up to date)"));
        QCOMPARE(stale->text(), QStringLiteral("Not up to date: the herd file could not be read. "
                                               "The summary is read again when a window that "
                                               "changes the herd closes."));

        home.frmReload();
        QVERIFY(!home.isStale());
        QCOMPARE(frame->title(), QStringLiteral("Herd Summary"));
        QCOMPARE(rowTexts(list->topLevelItem(0)).value(1), QStringLiteral("2"));
        QVERIFY(MessageService::takeShown().isEmpty());
    }

    void columnsScaleWithTheWindow()
    {
        TestHerd herd;
        frmRanchly home;
        QTreeWidget* list = home.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        home.resize(800, 600);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        const int small = list->columnWidth(0);
        home.resize(1400, 900);
        // The columns may follow the resize only in a later turn of the event loop, hence the
        // retrying check.
        QTRY_VERIFY(list->columnWidth(0) > small);
        // Location about two and a half count columns; AI/Leased a third wider.
        QVERIFY(qAbs(list->columnWidth(0) - 2.5 * list->columnWidth(1)) <= 3);
        QVERIFY(list->columnWidth(3) > list->columnWidth(1));
        // Three pixels allow for rounding: with count columns of 90 pixels the target is 119.7, so
        // 117 to 122 pass.
        QVERIFY(qAbs(list->columnWidth(8) - 1.33 * list->columnWidth(1)) <= 3);
    }
};

QTEST_MAIN(TestFrmRanchly)
#include "tst_frmRanchly.moc"
