/*
 * Checks which animals the dam picker lists, how it shows them, and how a pick or a Cancel reaches
 * the caller. Each test fills its own TestHerd, opens frmAddDam on it and works through the named
 * child widgets. The choice travels through AppContext::chosenDam, which is shared state, so the
 * Cancel test plants a value there first to prove that it gets emptied. One test builds the dialog
 * directly; the other goes through choose(), with a WindowOpener runner acting as the user.
 */
#include "testsupport.h"

#include "db/appcontext.h"
#include "db/statements.h"
#include "register/frmAddDam.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/windowopener.h"

#include <QPushButton>
#include <QtTest>

// The dam picker.
class TestFrmAddDam : public QObject {
    Q_OBJECT
private slots:
    void listsCowsAndHeifersOfAnyStatusByTag()
    {
        TestHerd herd;
        const qint64 breed = herd.addBreed("Angus");
        const qint64 pasture = herd.addPasture("North");
        herd.addAnimal("20", 1, breed, pasture, 0, "Cow");
        const qint64 heifer = herd.addAnimal("3", 3, breed, pasture, 0, "Heifer");
        herd.addAnimal("12", 1, breed, pasture, 1, "Sold cow");
        herd.addAnimal("b4", 1, breed, pasture, 2, "Dead cow");
        // Types 2 and 5 must stay out of the list, whereas types 1 and 3 are expected with status
        // 0, 1 or 2 alike.
        herd.addAnimal("1", 2, breed, pasture, 0, "Bull");
        herd.addAnimal("2", 5, breed, pasture, 0, "Heifer calf");
        execSql("UPDATE AnimalHeader SET DOB = '2020-02-01' WHERE AnimalId = ?", {heifer});

        frmAddDam picker;
        auto* list = picker.findChild<CheckedCattleList*>("lvDam");
        QVERIFY(list);
        QStringList headings;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            headings << list->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"Tag", "Id", "Description", "DOB"}));
        QCOMPARE(list->columnWidth(2) > list->columnWidth(0), true);

        QStringList tags;
        for (int r = 0; r < list->rowCount(); ++r)
            tags << list->text(r, 0);
        // These tags come in text order: "12" and "20" stand before "3". The heifer is therefore
        // row 2, which the lines below rely on.
        QCOMPARE(tags, QStringList({"12", "20", "3", "b4"}));
        QCOMPARE(list->text(2, 3), QString("02/01/2020"));

        // Ticking picks and closes.
        picker.show();
        list->model()->setData(list->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(!picker.isVisible());
        const ParentChoice& dam = AppContext::instance().chosenDam;
        QCOMPARE(dam.tag, QString("3"));
        QCOMPARE(dam.description, QString("Heifer"));
        QCOMPARE(dam.id.toLongLong(), heifer);
    }

    void cancelEmptiesTheChoice()
    {
        TestHerd herd;
        herd.addAnimal("20", 1, herd.addBreed("Angus"), herd.addPasture("North"), 0, "Cow");
        AppContext::instance().chosenDam = {QVariant(1), "20", "Cow"};
        WindowOpener::setRunner([](QDialog* dlg) {
            dlg->show();
            QTest::mouseClick(dlg->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            return dlg->result();
        });
        const ParentChoice dam = frmAddDam::choose();
        QVERIFY(!dam.hasId());
        QVERIFY(dam.tag.isEmpty() && dam.description.isEmpty());
    }
};

QTEST_MAIN(TestFrmAddDam)
#include "tst_frmAddDam.moc"
