/*
 * Checks two weaning rules against tables of rows: which type code a calf gets once weaned, and
 * how a typed weight becomes a number or a refusal. Qt Test runs each _data slot first and then
 * the slot of the same name once per row. QFETCH finds a column by its name, so both halves must
 * agree on names and types.
 */
#include "events/core/weaning.h"

#include <QtTest>

class TestWeaning : public QObject {
    Q_OBJECT

private slots:
    void grownTypes_data();
    void grownTypes();
    void weight_data();
    void weight();
};

void TestWeaning::grownTypes_data()
{
    QTest::addColumn<int>("calf");
    QTest::addColumn<int>("grown");
    QTest::newRow("heifer calf becomes a heifer") << 5 << 3;
    QTest::newRow("bull calf becomes a bull") << 8 << 2;
    QTest::newRow("steer calf becomes a steer") << 9 << 4;
    QTest::newRow("any other type stays") << 1 << 1;
    QTest::newRow("a grown type stays") << 3 << 3;
}

void TestWeaning::grownTypes()
{
    QFETCH(int, calf);
    QFETCH(int, grown);
    QCOMPARE(Weaning::weanedType(calf), grown);
}

// Spaces around the number, a decimal point and a leading plus are accepted; a minus sign, an
// exponent or a unit is refused. The refusal quotes the text, so the whole message is compared.
void TestWeaning::weight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("whole") << "450" << true << 450.0 << "";
    QTest::newRow("decimal, spaces around") << " 452.5 " << true << 452.5 << "";
    QTest::newRow("the starting 0") << "0" << true << 0.0 << "";
    QTest::newRow("empty") << "" << false << 0.0 << "no weaning weight was entered";
    QTest::newRow("two points") << "4.5.0" << false << 0.0
                                << "the weight \"4.5.0\" is not a number";
    QTest::newRow("negative") << "-5" << false << 0.0 << "the weight \"-5\" is below zero";
    QTest::newRow("plus sign") << "+450" << true << 450.0 << "";
    QTest::newRow("letters") << "450lb" << false << 0.0 << "the weight \"450lb\" is not a number";
    QTest::newRow("exponent") << "1e5" << false << 0.0 << "the weight \"1e5\" is not a number";
    QTest::newRow("infinity") << "inf" << false << 0.0 << "the weight \"inf\" is not a number";
    // 400 nines are all digits but lie beyond the largest double, about 1.8e308, so they get their
    // own message.
    QTest::newRow("too large")
        << QString(400, QLatin1Char('9')) << false << 0.0
        << QStringLiteral("the weight \"%1\" is too large").arg(QString(400, QLatin1Char('9')));
}

void TestWeaning::weight()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(QString, error);
    // Compared for the accepted rows too, where it must still be empty.
    QString why;
    const std::optional<double> w = Weaning::weight(text, &why);
    QCOMPARE(w.has_value(), ok);
    if (ok)
        QCOMPARE(*w, value);
    QCOMPARE(why, error);
}

QTEST_GUILESS_MAIN(TestWeaning)
#include "tst_weaning.moc"
