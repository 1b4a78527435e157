// Worked examples of the herd figures, with the arithmetic done by hand beside each.
#include "reports/core/herdscience.h"
#include "testsupport.h"

#include <QtTest>

using namespace HerdScience;

namespace {

const QDate Weaned2025(2025, 9, 27);

Calf calf(const char* tag, SexClass sex, QDate born, std::optional<double> bw, double ww,
          QDate damBorn, QDate weaned = Weaned2025)
{
    Calf c;
    c.tag = QString::fromLatin1(tag);
    c.sex = sex;
    c.birth = born;
    c.birthWeight = bw;
    c.weaningDate = weaned;
    c.weaningWeight = ww;
    c.damId = damBorn.isValid() ? 1 : 0;
    c.damBirth = damBorn;
    return c;
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

} // namespace

class tst_herdscience : public QObject {
    Q_OBJECT
private slots:
    void adjusted205AndRatios()
    {
        const DamAgeTable table = defaultDamAgeTable();
        const QList<Calf> calves = {
            // B1: 03/01/2025 to 09/27/2025 = 210 days. Dam 02/20/2023: 740 days = 2.03 y -> 2,
            // male +60. (580 - 80) / 210 * 205 + 80 + 60 = 488.10 + 140 = 628.10
            calf("B1", SexClass::Bull, {2025, 3, 1}, 80, 580, {2023, 2, 20}),
            // B3: 210 days. Dam 03/20/2015: 3634 days = 9.95 y -> 10, +0.
            // (560 - 90) / 210 * 205 + 90 = 458.81 + 90 = 548.81
            calf("B3", SexClass::Bull, {2025, 3, 1}, 90, 560, {2015, 3, 20}),
            // H1: 03/10 to 09/27 = 201 days. Dam 04/01/2019: 2170 days = 5.94 y -> 6, +0.
            // (500 - 70) / 201 * 205 + 70 = 438.56 + 70 = 508.56
            calf("H1", SexClass::Heifer, {2025, 3, 10}, 70, 500, {2019, 4, 1}),
            // H3: 03/15 to 09/27 = 196 days. Dam 02/01/2011: 5156 days = 14.1 y -> 14,
            // female +18. (470 - 68) / 196 * 205 + 68 + 18 = 420.46 + 86 = 506.46
            calf("H3", SexClass::Heifer, {2025, 3, 15}, 68, 470, {2011, 2, 1}),
            // S1: 02/20 to 09/27 = 219 days. Dam 03/15/2022: 1073 days = 2.94 y -> 3,
            // male +40. (610 - 75) / 219 * 205 + 75 + 40 = 500.80 + 115 = 615.80
            calf("S1", SexClass::Steer, {2025, 2, 20}, 75, 610, {2022, 3, 15}),
            // H4, weaned a year earlier: 03/01/2024 to 09/27/2024 = 210 days. Dam 04/01/2019:
            // 1796 days = 4.92 y -> 5, +0. (450 - 70) / 210 * 205 + 70 = 370.95 + 70 = 440.95
            calf("H4", SexClass::Heifer, {2024, 3, 1}, 70, 450, {2019, 4, 1}, {2024, 9, 27}),
            // B2: 04/30 to 09/27 = 150 days, too young. Gain (400 - 85) / 150 = 2.10 a day.
            calf("B2", SexClass::Bull, {2025, 4, 30}, 85, 400, {2018, 1, 1}),
            // H2: no dam recorded.
            calf("H2", SexClass::Heifer, {2025, 3, 5}, 72, 520, QDate()),
        };
        QList<Contemporaries> groups;
        QList<std::optional<double>> adjusted;
        QStringList reasons;
        for (const Calf& c : calves) {
            const Weaning w = adjust205(c, table);
            groups.append({c.sex, c.weaningDate.year()});
            adjusted.append(w.adjusted205);
            reasons << w.notAdjustedReason;
        }
        const QList<double> expected205 = {628.1, 548.8, 508.6, 506.5, 615.8, 441.0};
        for (int i = 0; i < expected205.size(); ++i) {
            QVERIFY2(adjusted[i], qPrintable(calves[i].tag + ": " + reasons[i]));
            QCOMPARE(round1(*adjusted[i]), expected205[i]);
        }
        QCOMPARE(reasons.mid(6),
                 (QStringList{"weaned at 150 days, outside 160 to 250", "no dam recorded"}));
        QVERIFY(!adjusted[6] && !adjusted[7]);
        // The unadjusted calf keeps its actual facts.
        const Weaning young = adjust205(calves[6], table);
        QCOMPARE(*young.ageDays, 150);
        QCOMPARE(round1(*young.dailyGain), 2.1);

        // Bulls 2025: mean (628.10 + 548.81) / 2 = 588.45; 628.10 / 588.45 = 106.7,
        // 548.81 / 588.45 = 93.3. Heifers 2025: mean (508.56 + 506.46) / 2 = 507.51;
        // 100.2 and 99.8. The steer and the 2024 heifer stand alone at 100.
        const QList<std::optional<double>> ratios = weaningRatios(groups, adjusted);
        const QList<double> expectedRatio = {106.7, 93.3, 100.2, 99.8, 100.0, 100.0};
        for (int i = 0; i < expectedRatio.size(); ++i)
            QCOMPARE(round1(*ratios[i]), expectedRatio[i]);
        QVERIFY(!ratios[6] && !ratios[7]);

        // B1 weighed 1050 lb on 03/05/2026, 159 days after weaning:
        // (1050 - 580) / 159 * 160 + 628.10 = 472.96 + 628.10 = 1101.1
        Calf b1 = calves[0];
        b1.yearlingDate = {2026, 3, 5};
        b1.yearlingWeight = 1050;
        QCOMPARE(round1(*adjust365(b1, adjusted[0])), 1101.1);
        QVERIFY(!adjust365(b1, std::nullopt));
        b1.yearlingDate = QDate();
        QVERIFY(!adjust365(b1, adjusted[0]));
    }

    // Every missing fact is named; nothing is guessed.
    void notAdjustedReasons_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no birth weight") << 0 << "no birth weight";
        QTest::newRow("no birth date") << 1 << "no birth date; no dam recorded";
        QTest::newRow("old at weaning") << 2 << "weaned at 251 days, outside 160 to 250";
        QTest::newRow("dam date unknown") << 3 << "dam's birth date unknown";
        QTest::newRow("yearling dam") << 4 << "no age-of-dam adjustment for a dam of 1 years";
        QTest::newRow("unknown sex") << 5 << "sex unknown";
        QTest::newRow("weaning before birth") << 6 << "weaning date not after the birth date";
        QTest::newRow("no weaning weight") << 7 << "no weaning weight";
    }
    void notAdjustedReasons()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        Calf c = calf("X", SexClass::Heifer, {2025, 3, 1}, 70, 500, {2019, 1, 1});
        switch (fault) {
        case 0:
            c.birthWeight.reset();
            break;
        case 1:
            c.birth = QDate();
            c.damId = 0;
            break;
        case 2:
            c.birth = Weaned2025.addDays(-251);
            break;
        case 3:
            c.damBirth = QDate();
            break;
        case 4:
            c.damBirth = {2024, 3, 1};
            break;
        case 5:
            c.sex = SexClass::Unknown;
            break;
        case 6:
            c.weaningDate = {2025, 2, 1};
            break;
        case 7:
            c.weaningWeight.reset();
            break;
        }
        const Weaning w = adjust205(c, defaultDamAgeTable());
        QCOMPARE(w.notAdjustedReason, reason);
        QVERIFY(!w.adjusted205);
    }

    // A first-calf heifer of 23 months is a two-year-old; the edges of the valid ages.
    void agesAndLimits()
    {
        QCOMPARE(damAgeAtCalving({2023, 4, 1}, {2025, 3, 1}), std::optional<int>(2));
        QCOMPARE(damAgeAtCalving({2025, 3, 1}, {2025, 3, 1}), std::nullopt);
        QCOMPARE(ageInYears({2020, 3, 2}, {2025, 3, 1}), std::optional<int>(4));
        QCOMPARE(ageInYears({2020, 3, 1}, {2025, 3, 1}), std::optional<int>(5));
        for (int age : {160, 250}) {
            const Calf c =
                calf("E", SexClass::Steer, Weaned2025.addDays(-age), 70, 500, {2019, 1, 1});
            QVERIFY2(adjust205(c, defaultDamAgeTable()).adjusted205,
                     qPrintable(QString::number(age)));
        }
        // The table read from a new herd file is the default one.
        TestHerd herd;
        DamAgeTable stored;
        QString error;
        QVERIFY2(loadDamAgeTable(herd.db(), &stored, &error), qPrintable(error));
        QCOMPARE(stored.size(), defaultDamAgeTable().size());
        QCOMPARE(damAgeAdjustment(stored, 11, true), std::optional<double>(20));
        QCOMPARE(damAgeAdjustment(stored, 30, false), std::optional<double>(18));
        QCOMPARE(damAgeAdjustment(stored, 7, true), std::optional<double>(0));
        QCOMPARE(damAgeAdjustment(stored, 1, true), std::nullopt);
    }

    void calvingDistribution()
    {
        // The third mature (3 years and over) calving is 03/01, after two heifers' and two
        // mature cows' calves. Days from 03/01 as day 1: 03/21 is day 21, 03/22 day 22,
        // 05/02 day 63, 05/03 day 64. Days 1-21: the 6 calves up to 03/01 and 03/21 = 7 (70 %);
        // then 1, 1, 1 (10 % each). Span 02/10 to 05/03 = 19 + 63 = 82 days.
        const QList<Birth> births = {
            {{2025, 3, 22}, 7}, {{2025, 2, 10}, 2},
            {{2025, 2, 14}, 4}, {{2025, 2, 18}, 2},
            {{2025, 2, 20}, 6}, {{2025, 2, 25}, std::nullopt},
            {{2025, 3, 1}, 5},  {{2025, 3, 21}, 3},
            {{2025, 5, 2}, 4},  {{2025, 5, 3}, std::nullopt},
        };
        const CalvingSeason s = calvingSeason(2025, births);
        QCOMPARE(s.start, QDate(2025, 3, 1));
        QVERIFY(s.startFromMature);
        QCOMPARE(s.calves, 10);
        QCOMPARE(QList<int>(std::begin(s.periodCounts), std::end(s.periodCounts)),
                 (QList<int>{7, 1, 1, 1}));
        QCOMPARE(s.periodPercent(0), 70.0);
        QCOMPARE(s.periodPercent(3), 10.0);
        QCOMPARE(s.spanDays, 82);
        QCOMPARE(s.firstCalving, QDate(2025, 2, 10));
        QCOMPARE(s.lastCalving, QDate(2025, 5, 3));

        // Two mature calvings only: the season starts with its first calf.
        const CalvingSeason few =
            calvingSeason(2024, {{{2024, 3, 5}, 4}, {{2024, 2, 1}, 2}, {{2024, 4, 30}, 5}});
        QVERIFY(!few.startFromMature);
        QCOMPARE(few.start, QDate(2024, 2, 1));
        // 2024 is a leap year: 03/05 is day 34, 04/30 day 90.
        QCOMPARE(QList<int>(std::begin(few.periodCounts), std::end(few.periodCounts)),
                 (QList<int>{1, 1, 0, 1}));
    }

    void calvingInterval()
    {
        // 03/10/2022 -> 03/25/2023 = 380 days; 03/25/2023 -> 04/20/2024 = 392 days (2024 has
        // 02/29). Average (380 + 392) / 2 = 386.0. A twin on 03/25/2023 is the same calving.
        const QList<QDate> calvings = {{2024, 4, 20}, {2022, 3, 10}, {2023, 3, 25}, {2023, 3, 25}};
        QCOMPARE(*averageCalvingInterval(calvings), 386.0);
        QCOMPARE(averageCalvingInterval({{2023, 3, 25}, {2023, 3, 25}}), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_herdscience)
#include "tst_herdscience.moc"
