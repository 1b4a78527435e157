/*
 * Drives the farm configuration form as a user would, through button clicks and typed keys, then
 * checks the boxes, the row in Farm_Information and the header of an open frmRanchly. The form
 * switches between viewing, where the boxes are locked, and editing, which cmdEdit starts and
 * cmdSave or cmdCancel ends. Each test makes its own TestHerd before any form, because the form
 * reads its values while it is being constructed.
 */
#include "app/frmRanchly.h"
#include "db/statements.h"
#include "setup/frmFarmConfig.h"
#include "testsupport.h"
#include "widgets/messageservice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// The query has no WHERE clause, so it counts on the table holding a single row. The field name is
// put into the SQL text because a column name can't be bound as a value.
QVariant stored(TestHerd& herd, const char* field)
{
    return herd.scalar(
        QStringLiteral("SELECT %1 FROM Farm_Information").arg(QString::fromLatin1(field)));
}

// Call this after show(): isVisible() is false for a button whose window is hidden, so the
// cmdClose check would fail on a form that was never shown.
void verifyViewing(frmFarmConfig& w)
{
    for (int i = 0; i < frmFarmConfig::BoxCount; ++i)
        QVERIFY(!w.box(i)->isEnabled());
    QVERIFY(w.findChild<QPushButton*>("cmdEdit")->isEnabled());
    QVERIFY(!w.findChild<QPushButton*>("cmdSave")->isEnabled());
    QVERIFY(w.findChild<QPushButton*>("cmdClose")->isVisible());
    QVERIFY(!w.findChild<QPushButton*>("cmdCancel")->isVisible());
}

} // namespace

class TestFrmFarmConfig : public QObject {
    Q_OBJECT
private slots:
    void loadsTheRowDisabled()
    {
        TestHerd herd;
        QVERIFY(
            execSql("UPDATE Farm_Information SET Farm_Name = 'Bar K', City = ' ', State = NULL"));
        frmFarmConfig w;
        w.show();
        QCOMPARE(w.box(2)->text(), QStringLiteral("Bar K"));
        QCOMPARE(w.box(5)->text(), QStringLiteral(" ")); // a stored space stays a space
        // NULL loads as an empty box, unlike the stored space above.
        QCOMPARE(w.box(6)->text(), QString());
        QCOMPARE(w.findChild<QLabel*>("lblHeading")->text(),
                 QStringLiteral("Contact Information:"));
        QCOMPARE(w.findChild<QLabel*>("lblNote")->text(),
                 QStringLiteral("(This information is used only for the reports) "));
        QCOMPARE(w.findChild<QLabel*>("lblFarm10")->buddy(), w.box(10));
        verifyViewing(w);
        // Values shown while not editing are readable on the window colour.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.box(2)->palette().color(QPalette::Disabled, QPalette::Base),
                 QColor(164, 168, 119));
        QVERIFY2(paintedTextContrast(w.box(2)) >= 4.5,
                 qPrintable(QString::number(paintedTextContrast(w.box(2)))));
    }

    void saveStoresSpacesAndReloadsTheHeader()
    {
        TestHerd herd;
        // The home screen is opened before the save, so the new header checked at the end can come
        // only from a refresh, not from its first load.
        frmRanchly home;
        frmFarmConfig w;
        w.show();
        click(&w, "cmdEdit");
        // Focus arrives once the window has been activated, so this polls instead of comparing
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.box(0)));
        QCOMPARE(w.box(0)->palette().color(QPalette::Base), QColor(128, 255, 255));
        QVERIFY(w.findChild<QPushButton*>("cmdCancel")->isVisible());
        // Enter walks the boxes in order.
        QTest::keyClicks(w.box(0), "Ann");
        QTest::keyClick(w.box(0), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.box(1)));
        QCOMPARE(w.box(0)->palette().color(QPalette::Base), QColor(164, 168, 119));
        QTest::keyClicks(w.box(2), "O'Hara Ranch");
        QTest::keyClicks(w.box(5), "Miles City");
        QTest::keyClicks(w.box(6), "Montana");
        QCOMPARE(w.box(6)->text(), QStringLiteral("Mo")); // two characters at most
        click(&w, "cmdSave");

        const auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Farm Configuration Saved"));
        QCOMPARE(shown[0].title, QStringLiteral("Ranchly - Farm Configuration"));
        verifyViewing(w);
        QCOMPARE(stored(herd, "Farm_Owner_FName"), QVariant("Ann"));
        QCOMPARE(stored(herd, "Farm_Name"), QVariant("O'Hara Ranch"));
        QCOMPARE(stored(herd, "State"), QVariant("Mo"));
        // A box left empty is stored as one space, not as NULL or an empty string.
        for (const char* empty :
             {"Farm_Owner_LName", "Address1", "Address2", "Zip", "Phone", "Fax", "Email"})
            QCOMPARE(stored(herd, empty), QVariant(" "));
        QCOMPARE(herd.scalar("SELECT COUNT(*) FROM Farm_Information"), QVariant(1));

        // The home screen's header follows at once.
        QCOMPARE(home.findChild<QLabel*>("lblFarmName")->text(), QStringLiteral("O'Hara Ranch"));
        QCOMPARE(home.findChild<QLabel*>("lblCity")->text(), QStringLiteral("Miles City"));
        QCOMPARE(home.findChild<QLabel*>("lblState")->text(), QStringLiteral("Mo"));
    }

    void cancelKeepsTypedTextButNotTheRow()
    {
        TestHerd herd;
        QVERIFY(execSql("UPDATE Farm_Information SET City = 'Dillon'"));
        frmRanchly home;
        frmFarmConfig w;
        w.show();
        click(&w, "cmdEdit");
        // With the old text selected, typing replaces it; otherwise the box would hold both Dillon
        // and Butte.
        w.box(5)->selectAll();
        QTest::keyClicks(w.box(5), "Butte");
        click(&w, "cmdCancel");
        verifyViewing(w);
        QCOMPARE(w.box(5)->text(), QStringLiteral("Butte"));
        QCOMPARE(stored(herd, "City"), QVariant("Dillon"));
        QCOMPARE(home.findChild<QLabel*>("lblCity")->text(), QStringLiteral("Dillon"));
        QVERIFY(MessageService::takeShown().isEmpty());
        // Opened again, the stored value is back.
        frmFarmConfig again;
        // This form is never shown, so the value must have been loaded by the constructor.
        QCOMPARE(again.box(5)->text(), QStringLiteral("Dillon"));
    }

    void missingRowIsMadeOnFirstSave()
    {
        TestHerd herd;
        QVERIFY(execSql("DELETE FROM Farm_Information"));
        frmFarmConfig w;
        w.show();
        QCOMPARE(w.box(2)->text(), QString());
        click(&w, "cmdEdit");
        QTest::keyClicks(w.box(2), "New Place");
        click(&w, "cmdSave");
        QCOMPARE(MessageService::takeShown().size(), 1);
        click(&w, "cmdEdit");
        // Save leaves the boxes as typed: had it loaded the stored space back into this one, the
        // result would be Havre with a space beside it.
        QTest::keyClicks(w.box(5), "Havre");
        click(&w, "cmdSave");
        // The first save inserted the row and the second updated it; a second insert would give 2
        // here.
        QCOMPARE(herd.scalar("SELECT COUNT(*) FROM Farm_Information"), QVariant(1));
        QCOMPARE(stored(herd, "Farm_Name"), QVariant("New Place"));
        QCOMPARE(stored(herd, "City"), QVariant("Havre"));
        QCOMPARE(stored(herd, "Phone"), QVariant(" "));
    }
};

QTEST_MAIN(TestFrmFarmConfig)
#include "tst_frmFarmConfig.moc"
