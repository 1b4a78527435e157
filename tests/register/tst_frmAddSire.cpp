/*
 * Checks the sire picker: which animals it lists, how its rows sort, and what a tick, a Cancel or
 * a failed read leaves behind. Herd supplies one fixed set of animals to the tests that need rows,
 * while the Cancel test starts from an empty herd. The result is shared through
 * AppContext::chosenSire, so tests that expect no choice first plant a stale one there. Where
 * choose() is called, a WindowOpener runner must be set beforehand, because it receives the dialog
 * and plays the user.
 */
#include "testsupport.h"

#include "db/appcontext.h"
#include "db/statements.h"
#include "register/frmAddSire.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The sire picker.
class TestFrmAddSire : public QObject {
    Q_OBJECT

    enum { Tag, Id, Description, DOB, Sold, Died };

    // Four animals of types 2, 10 and 11 can be sires: two active, one sold, one dead. The animals
    // of types 1 and 4 are active too, so only their type can keep them off the list.
    struct Herd {
        TestHerd herd;
        qint64 active10 = 0, active9 = 0, sold = 0, dead = 0;
        Herd()
        {
            const qint64 breed = herd.addBreed("Angus");
            const qint64 pasture = herd.addPasture("North");
            active10 = herd.addAnimal("10", 2, breed, pasture, 0, "Big bull");
            active9 = herd.addAnimal("9", 11, breed, pasture, 0, "AI straw");
            sold = herd.addAnimal("7", 10, breed, pasture, 1, "Leased, gone back");
            dead = herd.addAnimal("8", 2, breed, pasture, 2, "Old bull");
            herd.addAnimal("1", 1, breed, pasture, 0, "A cow");
            herd.addAnimal("2", 4, breed, pasture, 0, "A steer");
            execSql("UPDATE AnimalHeader SET SoldDate = '2023-04-05' WHERE AnimalId = ?", {sold});
            execSql("UPDATE AnimalHeader SET DateDied = '2022-11-30', DOB = '2015-03-01' WHERE "
                    "AnimalId = ?",
                    {dead});
        }
    };

    static QStringList tags(const CheckedCattleList* list)
    {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->text(r, Tag);
        return out;
    }

    // Clicks near the left edge, at half height, where the option's circle is. The middle of a
    // wide option can lie beyond its circle and caption, and a click there would not switch it.
    static void clickOption(QRadioButton* option)
    {
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    }

private slots:
    void opensWithActiveSiresInTagOrder()
    {
        Herd h;
        frmAddSire picker;
        auto* list = picker.findChild<CheckedCattleList*>("lvSire");
        QVERIFY(list);
        QVERIFY(picker.findChild<QRadioButton*>("optActive")->isChecked());
        QStringList headings;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            headings << list->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"Tag", "Id", "Description", "DOB", "Sold", "Died"}));
        // By tag in the lists' one order: digits as numbers, as a heading click sorts.
        QCOMPARE(tags(list), QStringList({"9", "10"}));
        QCOMPARE(list->text(1, Id), QString::number(h.active10));
        QCOMPARE(list->text(1, Description), QString("Big bull"));
    }

    void allSiresShowSoldAndDead()
    {
        Herd h;
        frmAddSire picker;
        picker.show();
        auto* list = picker.findChild<CheckedCattleList*>("lvSire");
        clickOption(picker.findChild<QRadioButton*>("optAll"));
        QCOMPARE(tags(list), QStringList({"7", "8", "9", "10"}));
        QCOMPARE(list->text(0, Sold), QString("04/05/2023"));
        // A date that is not set shows as empty text, so the sold bull has a Sold date and a blank
        // Died cell.
        QCOMPARE(list->text(0, Died), QString());
        QCOMPARE(list->text(1, Died), QString("11/30/2022"));
        QCOMPARE(list->text(1, DOB), QString("03/01/2015"));

        // Heading clicks: Tag descending, then ascending, then DOB descending.
        list->clickHeading(Tag);
        QCOMPARE(tags(list), QStringList({"10", "9", "8", "7"}));
        list->clickHeading(Tag);
        QCOMPARE(tags(list), QStringList({"7", "8", "9", "10"}));
        list->clickHeading(DOB);
        QCOMPARE(list->text(0, DOB), QString("03/01/2015"));

        // A new statement keeps the sort chosen.
        clickOption(picker.findChild<QRadioButton*>("optActive"));
        // The list is still sorted by DOB here, not by tag, so the check covers which sires are
        // listed and not their order.
        QCOMPARE(tags(list).size(), 2);
        QVERIFY(!tags(list).contains("7"));
    }

    void tickingPicksAndCloses()
    {
        Herd h;
        frmAddSire picker;
        picker.show();
        auto* list = picker.findChild<CheckedCattleList*>("lvSire");
        // Makes sure row 1 is the bull tagged "10" before it is ticked; the expected tag,
        // description and id below all depend on that.
        QCOMPARE(list->text(1, 0), QString("10"));
        list->model()->setData(list->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        const ParentChoice& sire = AppContext::instance().chosenSire;
        QCOMPARE(sire.tag, QString("10"));
        QCOMPARE(sire.description, QString("Big bull"));
        QCOMPARE(sire.id.toLongLong(), h.active10);
    }

    void cancelEmptiesTheChoice()
    {
        TestHerd herd; // no sire at all
        AppContext::instance().chosenSire = {QVariant(5), "5", "Someone"};
        // The runner returns -1 without showing the dialog if the list is missing or has rows.
        // Otherwise it clicks Cancel and passes on the dialog's own result.
        WindowOpener::setRunner([](QDialog* dlg) {
            auto* list = dlg->findChild<CheckedCattleList*>("lvSire");
            if (!list || list->rowCount() != 0)
                return -1;
            dlg->show();
            QTest::mouseClick(dlg->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            return dlg->result();
        });
        const ParentChoice sire = frmAddSire::choose();
        QVERIFY(!sire.hasId());
        QVERIFY(sire.tag.isEmpty());
        QVERIFY(sire.description.isEmpty());
        // The returned copy and the shared choice are both checked, since a stale sire left in
        // AppContext could be picked up later by another reader.
        QVERIFY(!AppContext::instance().chosenSire.hasId());
    }

    // Sires that cannot be read: the user is told, no empty picker opens,
    // and nothing is chosen.
    void anUnreadableHerdOpensNoPicker()
    {
        Herd h;
        AppContext::instance().chosenSire = {QVariant(5), "5", "Someone"};
        bool opened = false;
        WindowOpener::setRunner([&opened](QDialog*) {
            opened = true;
            return int(QDialog::Rejected);
        });
        ParentChoice sire;
        {
            // The lock covers only the call to choose(). Herd is built before it, because its
            // inserts need the file to be writable.
            OtherProgramLock lock(h.herd.databasePath());
            sire = frmAddSire::choose();
        }
        QVERIFY(!opened);
        QVERIFY(!sire.hasId());
        QVERIFY(!AppContext::instance().chosenSire.hasId());
        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, MessageService::readFailedText("database is locked"));
    }
};

QTEST_MAIN(TestFrmAddSire)
#include "tst_frmAddSire.moc"
