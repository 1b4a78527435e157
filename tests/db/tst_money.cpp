/*
 * Pins down the amount and date helpers, mostly with tables of input and expected result. Amounts
 * are whole numbers of ten-thousandths of a dollar, so 12345000 units are 1,234.50, and the tables
 * take them through parsing, rounding and formatting. A further table works at both ends of the
 * 64-bit range, where an operation must either give the right amount or no value at all. The last
 * test covers the stored and shown date forms and the settable clock, and hands the clock back to
 * the real day when it ends.
 */
#include "db/dates.h"
#include "db/money.h"

#include <QtTest>
#include <limits>

class tst_money : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        // units is compared only when ok is true; the rows that fail carry 0 as a filler.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::newRow("grouped") << "1,234.50" << true << qint64(12345000);
        QTest::newRow("leading point") << ".5" << true << qint64(5000);
        QTest::newRow("trailing point") << "12." << true << qint64(120000);
        QTest::newRow("dollar sign") << "$1,234.56" << true << qint64(12345600);
        QTest::newRow("parentheses negative") << "($3.25)" << true << qint64(-32500);
        QTest::newRow("minus") << "-3" << true << qint64(-30000);
        QTest::newRow("four decimals kept") << "1234.5678" << true << qint64(12345678);
        // 0.00005 is half a unit and goes up to 1; 0.00004 in the next row is 0.4 of a unit and
        // goes down to 0.
        QTest::newRow("fifth decimal rounds up") << "0.00005" << true << qint64(1);
        QTest::newRow("fifth decimal rounds down") << "0.00004" << true << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("point only") << "." << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        // In units this would be 999999999999990000, which a qint64 can still hold, so parse
        // refuses at a limit below the end of the type.
        QTest::newRow("too large") << "99999999999999" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        QString error;
        const auto m = Money::parse(text, &error);
        QCOMPARE(m.has_value(), ok);
        // The amount may be read only when there is one; a refusal must leave a text in error
        // instead.
        if (ok)
            QCOMPARE(m->units(), units);
        else
            QVERIFY(!error.isEmpty());
    }
    void twoPointsSaysWhy()
    {
        QString error;
        QVERIFY(!Money::parse("1..5", &error));
        // The message quotes the typed text, so it is checked word for word here, while the table
        // above only asks for some message.
        QCOMPARE(error, QStringLiteral("\"1..5\" has more than one decimal point"));
    }

    void roundToCents_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("half up") << qint64(12350) << qint64(12400);    // 1.235 -> 1.24
        QTest::newRow("below half") << qint64(12349) << qint64(12300); // 1.2349 -> 1.23
        // -1.235 goes to -1.24, away from zero; rounding upward would give -1.23.
        QTest::newRow("negative half away") << qint64(-12350) << qint64(-12400);
        QTest::newRow("exact") << qint64(12300) << qint64(12300);
    }
    // A rounded amount is still counted in ten-thousandths, 100 to the cent, so 1.24 is 12400.
    void roundToCents()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, rounded);
        QCOMPARE(Money::fromUnits(units).roundedToCents().units(), rounded);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // The part after the semicolon serves negative amounts and brings its own parentheses in
        // place of a minus sign.
        const QString entry = "$#,##0.00;($#,##0.00)";
        QTest::newRow("entry positive") << qint64(12345000) << entry << "$1,234.50";
        QTest::newRow("entry negative") << qint64(-12345000) << entry << "($1,234.50)";
        QTest::newRow("entry zero") << qint64(0) << entry << "$0.00";
        QTest::newRow("entry millions") << qint64(12345678900000) << entry << "$1,234,567,890.00";
        // Spaces in the pattern are copied as they stand, so their number matters in the
        // comparison.
        QTest::newRow("space grouped") << qint64(12345000) << " #,##0.00"
                                       << " 1,234.50";
        QTest::newRow("two spaces") << qint64(50000) << "  #,##0.00"
                                    << "  5.00";
        QTest::newRow("dollar two spaces") << qint64(12345000) << "$  #,##0.00"
                                           << "$  1,234.50";
        QTest::newRow("dollar space") << qint64(12345000) << "$ #,##0.00"
                                      << "$ 1,234.50";
        // Without a comma in the pattern the thousands are not grouped.
        QTest::newRow("event no grouping") << qint64(12345000) << "$ ##0.00"
                                           << "$ 1234.50";
        QTest::newRow("event small") << qint64(500) << "$ ##0.00"
                                     << "$ 0.05";
        // With a pattern of one part, the minus goes before everything, the dollar sign included.
        QTest::newRow("event negative") << qint64(-50000) << "$ ##0.00"
                                        << "-$ 5.00";
        // 12350 units are 1.235, which two decimals show as 1.24.
        QTest::newRow("rounds half away") << qint64(12350) << "$ ##0.00"
                                          << "$ 1.24";
        QTest::newRow("weight") << qint64(12340000) << "#,##0"
                                << "1,234";
    }
    void format()
    {
        QFETCH(qint64, units);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(Money::fromUnits(units).format(pattern), text);
    }

    void dividedRoundsEachShare()
    {
        // 1000000 / 3 is 333333.3 units, or 333300 when rounded to the cent. Three such shares
        // make 99.99, so shares need not add up to the amount divided.
        QCOMPARE(Money::fromDollars(100).dividedBy(3).units(), qint64(333300));
        QCOMPARE(Money::fromCents(5).dividedBy(2).units(), qint64(300)); // 2.5 cents -> 3
    }

    // At the ends of the range: arithmetic refuses what does not fit, and
    // rounding, sharing and showing stay exact.
    void extremes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<qint64>("a");
        // A second amount for "+" and "-", a plain count for "*" and "share", and unused for "neg"
        // and "round".
        QTest::addColumn<qint64>("b");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("result");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("max + 0") << "+" << max << qint64(0) << true << max;
        QTest::newRow("max + 1") << "+" << max << qint64(1) << false << qint64(0);
        QTest::newRow("min + -1") << "+" << min << qint64(-1) << false << qint64(0);
        // The negative end reaches one unit further than the positive one, so the sum is -1.
        QTest::newRow("min + max") << "+" << min << max << true << qint64(-1);
        QTest::newRow("min - 1") << "-" << min << qint64(1) << false << qint64(0);
        QTest::newRow("max - -1") << "-" << max << qint64(-1) << false << qint64(0);
        QTest::newRow("0 - max") << "-" << qint64(0) << max << true << -max;
        // max / 2 + 1 is 4611686018427387904; doubled, it is 9223372036854775808, one more than
        // max.
        QTest::newRow("half max * 2") << "*" << max / 2 + 1 << qint64(2) << false << qint64(0);
        QTest::newRow("max * -1") << "*" << max << qint64(-1) << true << -max;
        // The positive counterpart of min is one more than max, so there is no value to return.
        // The "negate min" row meets the same limit.
        QTest::newRow("min * -1") << "*" << min << qint64(-1) << false << qint64(0);
        QTest::newRow("negate min") << "neg" << min << qint64(0) << false << qint64(0);
        QTest::newRow("negate max") << "neg" << max << qint64(0) << true << -max;
        // max ends in 07 units, less than half a cent, so it goes down to 00. min ends in 08 and
        // moves toward zero in the same way, so neither result leaves the range.
        QTest::newRow("round max")
            << "round" << max << qint64(0) << true << qint64(9223372036854775800);
        QTest::newRow("round min")
            << "round" << min << qint64(0) << true << qint64(-9223372036854775800);
        // max / 3 is 3074457345618258602 and a third; rounding to the cent makes the last two
        // digits 00.
        QTest::newRow("share of max")
            << "share" << max << qint64(3) << true << qint64(3074457345618258600);
        // The quotient is just past -1 unit, a hundredth of a cent, and rounds to 0.
        QTest::newRow("share of min by a huge count") << "share" << min << max << true << qint64(0);
    }
    void extremes()
    {
        QFETCH(QString, op);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(bool, fits);
        QFETCH(qint64, result);
        const Money x = Money::fromUnits(a);
        const Money y = Money::fromUnits(b);
        // An empty r means that the result did not fit. roundedToCents and dividedBy return an
        // amount directly, so their rows all have fits true.
        std::optional<Money> r;
        if (op == "+")
            r = x.plus(y);
        else if (op == "-")
            r = x.minus(y);
        else if (op == "*")
            r = x.times(b);
        else if (op == "neg")
            r = x.negated();
        else if (op == "round")
            r = x.roundedToCents();
        else
            r = x.dividedBy(b);
        QCOMPARE(r.has_value(), fits);
        if (fits)
            QCOMPARE(r->units(), result);
    }
    void extremesShow()
    {
        // min has no positive counterpart in a qint64, so a format that simply negated it to drop
        // the sign would fail here. Both ends show .58, because .5808 and .5807 round down.
        const Money min = Money::fromUnits(std::numeric_limits<qint64>::min());
        QCOMPARE(min.format(MoneyFormat::Entry), QStringLiteral("($922,337,203,685,477.58)"));
        QCOMPARE(min.toPlainString(4), QStringLiteral("-922337203685477.5808"));
        const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
        QCOMPARE(max.format(MoneyFormat::Entry), QStringLiteral("$922,337,203,685,477.58"));
    }

    void dateForms()
    {
        // Day and month are both below 10 and differ, so a lost leading zero or a swapped order
        // would show.
        const QDate d(2024, 1, 5);
        QCOMPARE(DateForm::display(d), QStringLiteral("01/05/2024"));
        QCOMPARE(DateForm::toStored(d).toString(), QStringLiteral("2024-01-05"));
        QCOMPARE(DateForm::fromStored(QStringLiteral("2024-01-05")), d);
        QCOMPARE(DateForm::fromDisplay(QStringLiteral("01/05/2024")), d);
        QVERIFY(DateForm::toStored(QDate()).isNull());
        // The bytes form writes what the text form writes, year 1 to 9999.
        for (const QDate& x : {d, QDate(1, 1, 1), QDate(987, 12, 31), QDate(9999, 12, 31)})
            QCOMPARE(QString::fromUtf8(DateForm::storedUtf8(x)), DateForm::toStored(x).toString());
        // No date gives empty bytes, and a missing stored value displays as an empty text.
        QCOMPARE(DateForm::storedUtf8(QDate()), QByteArray());
        QCOMPARE(DateForm::displayFromStored(QVariant()), QString());
        Clock::setToday(QDate(2020, 2, 29));
        QCOMPARE(Clock::today(), QDate(2020, 2, 29));
        // An invalid date releases the clock. Without this step, slots added later would still see
        // the day in 2020.
        Clock::setToday(QDate());
        QCOMPARE(Clock::today(), QDate::currentDate());
    }
};

// A QCoreApplication is enough, as nothing here draws or needs a display.
QTEST_GUILESS_MAIN(tst_money)
#include "tst_money.moc"
