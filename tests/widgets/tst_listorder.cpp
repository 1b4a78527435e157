/*
 * Checks the functions that order list cells: a pairwise text comparison, sort keys for dates and
 * amounts, and locale-aware ranks for a whole column. They work on plain strings and numbers, so
 * the tests share no state and can run in any order.
 */
#include "widgets/core/listorder.h"

#include <QtTest>
#include <algorithm>
#include <cmath>

// Ordering of list cells, without widgets.
class TestListOrder : public QObject {
    Q_OBJECT
private slots:
    void compareText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("tag 9 before 10") << "9"
                                         << "10" << -1;
        QTest::newRow("digit run inside text") << "A2"
                                               << "a10" << -1;
        QTest::newRow("case ignored") << "angus"
                                      << "Brahman" << -1;
        QTest::newRow("empty first") << ""
                                     << "0" << -1;
        QTest::newRow("empty equal") << ""
                                     << "" << 0;
        QTest::newRow("prefix first") << "Cow"
                                      << "Cow 2" << -1;
        // Both runs are the number 7, so the shorter one goes first; comparing plain characters
        // would put 007 ahead.
        QTest::newRow("leading zeros tie-break") << "7"
                                                 << "007" << -1;
        QTest::newRow("number equal, text decides") << "10a"
                                                    << "10B" << -1;
        // Twenty-one digits do not fit in 64 bits, so digit runs cannot be compared by converting
        // them to an integer.
        QTest::newRow("long numbers") << "123456789012345678901"
                                      << "99" << 1;
        QTest::newRow("non-ASCII after ASCII") << "Zebu"
                                               << "Ébène" << -1;
    }
    void compareText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign of the result matters, so it is clamped to -1, 0 or 1. The swapped call
        // below must give the opposite sign, or a sort could contradict itself.
        QCOMPARE(qBound(-1, ListOrder::compareText(a, b), 1), sign);
        QCOMPARE(qBound(-1, ListOrder::compareText(b, a), 1), -sign);
    }

    void dateKeyOrdersByDate()
    {
        QVERIFY(ListOrder::dateKey("12/01/2019") < ListOrder::dateKey("01/05/2024"));
        // The key is year, month and day as one number: 2024 * 10000 + 2 * 100 + 29. Text in
        // another form gets -1, which sorts before real dates.
        QCOMPARE(ListOrder::dateKey("02/29/2024"), 20240229);
        QCOMPARE(ListOrder::dateKey(""), -1);
        QCOMPARE(ListOrder::dateKey("2024-01-05"), -1);
    }

    void numberKeyReadsShownAmounts()
    {
        QCOMPARE(ListOrder::numberKey("1,234"), 1234.0);
        QCOMPARE(ListOrder::numberKey("$1,234.50"), 1234.5);
        QCOMPARE(ListOrder::numberKey("($5.00)"), -5.0);
        QCOMPARE(ListOrder::numberKey("-$ 5.00"), -5.0);
        QVERIFY(std::isinf(ListOrder::numberKey("")));
        // The infinity for an empty cell is negative, so blanks come before even the lowest
        // amount.
        QVERIFY(ListOrder::numberKey("") < ListOrder::numberKey("-1000000"));
    }

    // The locale's collation: accented letters among their base letters,
    // case ignored, runs of digits as numbers; equal texts share a rank.
    void collatedRanks()
    {
        const QStringList sorted = {"",    "7", "10", "a",     "a2",     "A5",     "Ä5",
                                    "a10", "b", "B2", "eagle", "Eclair", "éclair", "Zed"};
        QStringList shuffled = sorted;
        std::reverse(shuffled.begin(), shuffled.end());
        // Exchanges "Eclair" and "a2", so the input is not simply the reverse of the expected
        // order.
        std::swap(shuffled[2], shuffled[9]);
        shuffled << "a2"; // a second row with the same text
        std::vector<QByteArray> utf8;
        for (const QString& t : shuffled)
            utf8.push_back(t.toUtf8());
        // The callback returns views into utf8, which therefore has to stay alive and unchanged
        // during the call.
        const std::vector<quint32> ranks = ListOrder::collatedRanks(
            utf8.size(), [&](size_t i) { return QByteArrayView(utf8[i]); });
        // Puts each text at the place its rank names. Fifteen rows share fourteen ranks; a gap in
        // the ranks would leave an empty slot and fail the comparison.
        QStringList byRank(sorted.size());
        for (size_t i = 0; i < ranks.size(); ++i) {
            QVERIFY(ranks[i] < quint32(sorted.size()));
            byRank[int(ranks[i])] = shuffled[int(i)];
        }
        QCOMPARE(byRank, sorted);
        // The last row is the added "a2"; indexOf() finds the earlier one at index 2.
        QCOMPARE(ranks.back(), ranks[size_t(shuffled.indexOf("a2"))]);
    }
};

// No application object is created, as none of these functions needs one.
QTEST_APPLESS_MAIN(TestListOrder)
#include "tst_listorder.moc"
