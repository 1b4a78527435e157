/*
 * Checks that centredOffset() gives half the difference between screen and window, with exact
 * halves going to the even number.
 */
#include "widgets/centre.h"

#include <QtTest>

class tst_centre : public QObject {
    Q_OBJECT
private slots:
    void halvesGoToTheEvenNeighbour_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("offset");
        QTest::newRow("even difference") << 1024 << 400 << 312;
        // (10 - 5) / 2 = 2.5 goes down and (12 - 5) / 2 = 3.5 goes up, so neither always rounding
        // up nor cutting off passes both.
        QTest::newRow("2.5 -> 2") << 10 << 5 << 2;
        QTest::newRow("3.5 -> 4") << 12 << 5 << 4;
        QTest::newRow("window larger, -1.5 -> -2") << 5 << 8 << -2;
        QTest::newRow("window larger, -2.5 -> -2") << 5 << 10 << -2;
        QTest::newRow("same size") << 800 << 800 << 0;
    }
    void halvesGoToTheEvenNeighbour()
    {
        QFETCH(int, screen);
        QFETCH(int, window);
        QFETCH(int, offset);
        QCOMPARE(centredOffset(screen, window), offset);
    }
};

QTEST_GUILESS_MAIN(tst_centre)
#include "tst_centre.moc"
