/*
 * Checks what the splash window shows and what makes it go away, each time against a fresh
 * TestHerd. The two text tests read the labels by object name from a splash that has not been
 * shown, so its constructor must already have filled them. The two closing tests show the window
 * first and then send it a key or mouse clicks.
 */
#include "app/frmSplash.h"
#include "db/statements.h"
#include "testsupport.h"

#include <QLabel>
#include <QtTest>

class tst_frmSplash : public QObject {
    Q_OBJECT
private slots:
    void showsRanchNameAndVersion()
    {
        TestHerd herd;
        // Written before the splash is built, since nothing reloads the name afterwards.
        QVERIFY(execSql("UPDATE Farm_Information SET Farm_Name = ?", {"Hutchins' Lazy H Ranch"}));
        frmSplash splash;
        QCOMPARE(splash.findChild<QLabel*>("lblFarmName")->text(),
                 QStringLiteral("Hutchins' Lazy H Ranch"));
        QCOMPARE(splash.findChild<QLabel*>("lblVersion")->text(),
                 QStringLiteral("Ranchly Version 8.0.0"));
        QCOMPARE(splash.findChild<QLabel*>("lblFarmName")->palette().color(QPalette::WindowText),
                 QColor(120, 18, 3));
    }

    void emptyRanchNameShowsNothing()
    {
        TestHerd herd;
        frmSplash splash;
        QCOMPARE(splash.findChild<QLabel*>("lblFarmName")->text(), QString());
        QCOMPARE(splash.findChild<QLabel*>("lblVersion")->text(),
                 QStringLiteral("Ranchly Version 8.0.0"));
    }

    void keyPressCloses()
    {
        TestHerd herd;
        frmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTest::keyClick(&splash, Qt::Key_X);
        QVERIFY(!splash.isVisible());
    }

    void clicksOnPanelAndLogoCloseButNotOnText()
    {
        TestHerd herd;
        for (const char* target : {"Frame1", "imgLogo"}) {
            // The click at the end hides the window, so each target gets a new one.
            frmSplash splash;
            splash.show();
            QVERIFY(QTest::qWaitForWindowExposed(&splash));
            QTest::mouseClick(splash.findChild<QLabel*>("lblVersion"), Qt::LeftButton);
            QTest::mouseClick(splash.findChild<QLabel*>("lblFarmName"), Qt::LeftButton);
            QVERIFY(splash.isVisible());
            // The point is in the target's own coordinates, near its top left corner instead of
            // the default centre.
            QTest::mouseClick(splash.findChild<QWidget*>(target), Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY2(!splash.isVisible(), target);
        }
    }
};

QTEST_MAIN(tst_frmSplash)
#include "tst_frmSplash.moc"
