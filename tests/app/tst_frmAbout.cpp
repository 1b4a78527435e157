/*
 * Checks the About window: its fixed texts and fonts, the herd file path made from the data
 * folder, and the ways to close it. The first two tests build the window on the stack and only
 * read it. The closing test runs once per row of its data slot, each time with a new window on the
 * heap.
 */
#include "app/frmAbout.h"
#include "db/appcontext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class tst_frmAbout : public QObject {
    Q_OBJECT
private slots:
    void texts()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Ranchly"));
        QCOMPARE(about.findChild<QLabel*>("lblTitle")->text(), QStringLiteral("Ranchly"));
        QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QStringLiteral("Version 8.0.0"));
        auto* ok = about.findChild<QPushButton*>("cmdOK");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QVERIFY(about.findChild<QLabel*>("lblTitle")->alignment() & Qt::AlignRight);
        QVERIFY(about.findChild<QLabel*>("lblTitle")->font().bold());
        QVERIFY(about.findChild<QLabel*>("lblVersion")->font().bold());
        QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    void saysWhereTheHerdFileIs()
    {
        // Set before the window is built, since the path has to be there right after construction.
        AppContext::instance().setDataFolder("/srv/herds/north");
        frmAbout about;
        auto* file = about.findChild<QLineEdit*>("txtHerdFile");
        QCOMPARE(file->text(), QStringLiteral("/srv/herds/north/databases/Ranchly.mdb"));
        QVERIFY(file->isReadOnly());
        QCOMPARE(about.findChild<QLabel*>("lblHerdFile")->text(), QStringLiteral("Herd file:"));
        QCOMPARE(about.findChild<QLabel*>("lblHerdFile")->buddy(), file);
    }

    void okEnterAndEscapeClose_data()
    {
        QTest::addColumn<int>("how");
        // 0 stands for the mouse click; the other rows carry the key code to send, which
        // okEnterAndEscapeClose() casts back to Qt::Key.
        QTest::newRow("OK click") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void okEnterAndEscapeClose()
    {
        QFETCH(int, how);
        // QPointer turns null when the window is deleted, which is what the last check waits for.
        QPointer<frmAbout> about = new frmAbout;
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        if (how == 0)
            QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        else
            QTest::keyClick(about, Qt::Key(how));
        QTRY_VERIFY(about.isNull()); // deletes itself on close
    }
};

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
