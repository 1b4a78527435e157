// The cow/calf report rows read from a herd file; the herd and its hand
// arithmetic are in tests/support/cowcalfherd.cpp.
#include "cowcalfherd.h"
#include "reports/core/cowcalfdata.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace CowCalfData;

namespace {

// An empty optional becomes "-", so a figure that could not be worked out reads differently from a
// real 0.0 in the expected rows.
QString one(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'f', 1) : QStringLiteral("-");
}

} // namespace

// Rows are flattened to text before they are compared, so one comparison checks both their order
// and their values.
class tst_cowcalfdata : public QObject {
    Q_OBJECT
private slots:
    void cowsWithTheirLatestCalf()
    {
        TestHerd herd;
        addCowCalfHerd(herd);
        QList<CowWithCalf> rows;
        QString error;
        QVERIFY2(cowsWithLatestCalf(herd.db(), &rows, &error), qPrintable(error));
        QStringList seen;
        for (const CowWithCalf& r : rows)
            seen << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                        .arg(r.location, r.cowTag, r.calfTag, HerdScience::sexName(r.calfSex),
                             r.calfBirth.toString(Qt::ISODate), one(r.calfBirthWeight), r.sireTag);
        // C7 is sold; C2 is a heifer that has calved; C3's latest of three calves is B3.
        QCOMPARE(seen, (QStringList{
                           "North C1 H1 Heifer 2025-03-10 70.0 ",
                           "North C3 B3 Bull 2025-03-01 90.0 S9",
                           "North C6 HY Heifer 2024-03-01 70.0 ",
                           "South C2 B1 Bull 2025-03-01 80.0 S9",
                           "South C5 B2 Bull 2025-04-30 85.0 ",
                       }));
    }

    void weaningFiguresByGroup()
    {
        TestHerd herd;
        addCowCalfHerd(herd);
        QList<WeanedCalf> calves;
        QString error;
        QVERIFY2(weanedCalves(herd.db(), &calves, &error), qPrintable(error));
        QStringList seen;
        // Each arg() call fills the lowest placeholder still open, so the calls must stay in this
        // order: the year takes %1, the two strings %2 and %3, the ages %4 and %5, and the last
        // call %6 to %9. An age that is missing prints as "-".
        for (const WeanedCalf& w : calves)
            seen << QStringLiteral("%1 %2 %3 age %4 dam %5 adj %6 ratio %7 adj365 %8 %9")
                        .arg(w.weaningYear)
                        .arg(HerdScience::sexClassName(w.calf.sex), w.calf.tag)
                        .arg(w.weaning.ageDays ? QString::number(*w.weaning.ageDays) : "-")
                        .arg(w.weaning.damAge ? QString::number(*w.weaning.damAge) : "-")
                        .arg(one(w.weaning.adjusted205), one(w.ratio), one(w.adjusted365),
                             w.weaning.notAdjustedReason);
        // Ratios compare a calf with the adjusted mean of its own year and sex: B1 gives 628.10 /
        // 588.46 = 106.7 percent and B3 548.81 / 588.46 = 93.3. HY is alone in its group and so
        // stands at 100.0. B2 and H2 have no adjusted weight, so they have no ratio but a reason
        // instead.
        QCOMPARE(seen, (QStringList{
                           "2025 Bulls B1 age 210 dam 2 adj 628.1 ratio 106.7 adj365 - ",
                           "2025 Bulls B2 age 150 dam 7 adj - ratio - adj365 - weaned at 150 "
                           "days, outside 160 to 250",
                           "2025 Bulls B3 age 210 dam 10 adj 548.8 ratio 93.3 adj365 - ",
                           "2025 Heifers H1 age 201 dam 6 adj 508.6 ratio 100.2 adj365 - ",
                           "2025 Heifers H2 age 206 dam - adj - ratio - adj365 - no dam recorded",
                           "2025 Heifers H3 age 196 dam 14 adj 506.5 ratio 99.8 adj365 - ",
                           "2024 Heifers HY age 210 dam 8 adj 441.0 ratio 100.0 adj365 699.0 ",
                       }));

        // Group means: bulls 2025 weigh (580 + 400 + 560) / 3 = 513.3 at (210 + 150 + 210) / 3
        // = 190.0 days; Adj205 (628.10 + 548.81) / 2 = 588.5; gains 2.38, 2.10, 2.24 -> 2.24.
        const QList<WeaningGroup> groups = weaningGroups(calves);
        // This check has to come first, because groups[0] and groups[2] are read below without
        // another look at the size.
        QCOMPARE(groups.size(), 3);
        const WeaningGroup& bulls = groups[0];
        QCOMPARE(bulls.year, 2025);
        QCOMPARE(bulls.sex, HerdScience::SexClass::Bull);
        QCOMPARE(bulls.calves, 3);
        // B2 counts in the group's three calves, mean weight and mean age, but at 150 days it has
        // no adjusted weight and is left out of this count and of the Adj205 mean.
        QCOMPARE(bulls.adjusted, 2);
        QCOMPARE(one(bulls.meanWeight), QStringLiteral("513.3"));
        QCOMPARE(one(bulls.meanAge), QStringLiteral("190.0"));
        QCOMPARE(one(bulls.meanAdjusted205), QStringLiteral("588.5"));
        // A gain is weaning weight less birth weight over the age in days, for B1 (580 - 80) / 210
        // = 2.38. It needs two decimals, so one() is not used.
        QCOMPARE(QString::number(*bulls.meanDailyGain, 'f', 2), QStringLiteral("2.24"));
        QCOMPARE(groups[2].year, 2024);
    }

    void cowsRankedByTheirCalves()
    {
        TestHerd herd;
        addCowCalfHerd(herd);
        QList<CowPerformance> rows;
        int season = 0;
        QString error;
        // The day is passed in, so the ages do not depend on when the test runs. The season comes
        // back as the year of the herd's latest calvings, and a cow that last calved before it is
        // marked open, as C6 is with 2024.
        QVERIFY2(cowPerformance(herd.db(), {2025, 12, 1}, &rows, &season, &error),
                 qPrintable(error));
        QCOMPARE(season, 2025);
        // Rows run from the highest average ratio to the lowest, and C5, which has none, comes
        // last. C3 is marked long for its single gap of 403 days although its mean is only 361.
        QStringList seen;
        // Qt reads two digits after a percent sign as one placeholder, so %10 is the tenth value
        // and not %1 followed by a zero. The open and long marks bring their own leading space and
        // vanish when unset.
        for (const CowPerformance& c : rows)
            seen << QStringLiteral("%1 age %2 calves %3 interval %4 ww %5 adj %6 ratio %7 last "
                                   "%8%9%10")
                        .arg(c.cowTag)
                        .arg(*c.age)
                        .arg(c.calvesBorn)
                        .arg(one(c.averageInterval), one(c.averageWeaningWeight),
                             one(c.averageAdjusted205), one(c.averageRatio),
                             c.lastCalving.toString(Qt::ISODate), c.openThisSeason ? " open" : "",
                             c.longInterval ? " long" : "");
        // C3: 03/10/2023 -> 04/16/2024 = 403 days, -> 03/01/2025 = 319 days; (403 + 319) / 2.
        QCOMPARE(seen, (QStringList{
                           "C2 age 2 calves 1 interval - ww 580.0 adj 628.1 ratio 106.7 last "
                           "2025-03-01",
                           "C1 age 6 calves 1 interval - ww 500.0 adj 508.6 ratio 100.2 last "
                           "2025-03-10",
                           "C6 age 9 calves 1 interval - ww 450.0 adj 441.0 ratio 100.0 last "
                           "2024-03-01 open",
                           "C3 age 10 calves 3 interval 361.0 ww 560.0 adj 548.8 ratio 93.3 last "
                           "2025-03-01 long",
                           "C5 age 7 calves 1 interval - ww 400.0 adj - ratio - last 2025-04-30",
                       }));
    }

    void seasonsAndTheirDistribution()
    {
        TestHerd herd;
        addCowCalfHerd(herd);
        QList<SeasonStats> seasons;
        QString error;
        QVERIFY2(calvingSeasons(herd.db(), &seasons, &error), qPrintable(error));
        // Born here (no purchase date): 2025: 6 calves, 2024: X2 and HY, 2023: X1.
        QCOMPARE(seasons.size(), 3);
        // Seasons run from the newest year to the oldest.
        const SeasonStats& s = seasons[0];
        QCOMPARE(s.year, 2025);
        QCOMPARE(s.calves, 6);
        QCOMPARE(QList<int>({s.bulls, s.steers, s.heifers, s.unknownSex}),
                 (QList<int>{3, 0, 3, 0}));
        // (80 + 90 + 85 + 70 + 68 + 72) / 6 = 465 / 6 = 77.5; range 68 to 90.
        QCOMPARE(one(s.birthWeightMean), QStringLiteral("77.5"));
        QCOMPARE(*s.birthWeightMin, 68.0);
        QCOMPARE(*s.birthWeightMax, 90.0);
        // Mature calvings: B3 03/01 (dam 10 y), H1 03/10 (6 y), H3 03/15 (14 y): the season
        // starts 03/15, after B1's (2-year-old dam) and H2's (no dam) births. B2 on 04/30 is
        // day 47: days 43-63. Span 03/01 -> 04/30 = 60 days.
        QCOMPARE(s.distribution.start, QDate(2025, 3, 15));
        QVERIFY(s.distribution.startFromMature);
        // The first period also takes the births before the start date: B1 and B3 on 03/01, H2 on
        // 03/05, H1 on 03/10 and H3 on 03/15 itself make five, or 5 / 6 = 83.3 percent. With 03/15
        // as day 1, 04/30 is day 47 and falls in the third period.
        QCOMPARE(QList<int>(std::begin(s.distribution.periodCounts),
                            std::end(s.distribution.periodCounts)),
                 (QList<int>{5, 0, 1, 0}));
        QCOMPARE(QString::number(s.distribution.periodPercent(0), 'f', 1), QStringLiteral("83.3"));
        QCOMPARE(s.distribution.spanDays, 60);
        QCOMPARE(seasons[1].year, 2024);
        QCOMPARE(seasons[1].calves, 2);
        QCOMPARE(QList<int>({seasons[1].steers, seasons[1].heifers}), (QList<int>{1, 1}));
    }

    void heifersRankedAsKeepCandidates()
    {
        TestHerd herd;
        addCowCalfHerd(herd);
        QList<HeiferCandidate> rows;
        QString error;
        QVERIFY2(heiferCandidates(herd.db(), &rows, &error), qPrintable(error));
        QStringList seen;
        for (const HeiferCandidate& h : rows)
            seen << QStringLiteral("%1 %2 dam %3 adj %4 ratio %5 adj365 %6 dam ratio %7 %8")
                        .arg(h.tag, h.typeDesc, h.damTag, one(h.adjusted205), one(h.ratio),
                             one(h.adjusted365), one(h.damAverageRatio), h.notAdjustedReason);
        // H3 is sold; C2 has calved and is with the cows.
        QCOMPARE(seen, (QStringList{
                           "H1 Heifer Calf dam C1 adj 508.6 ratio 100.2 adj365 - dam ratio "
                           "100.2 ",
                           "HY Heifer dam C6 adj 441.0 ratio 100.0 adj365 699.0 dam ratio 100.0 ",
                           "H2 Heifer Calf dam  adj - ratio - adj365 - dam ratio - no dam "
                           "recorded",
                       }));
    }

    // A failed read reports the engine's words, never an empty list.
    void failedReadIsReported()
    {
        TestHerd herd;
        addCowCalfHerd(herd);
        QSqlQuery drop(herd.db());
        // The drop itself has to succeed, or the read below would find its table and the test
        // would prove nothing about a failed read.
        QVERIFY(drop.exec("DROP TABLE DamAgeAdjustment"));
        QList<WeanedCalf> calves;
        QString error;
        QVERIFY(!weanedCalves(herd.db(), &calves, &error));
        checkNoSuchTable(error, QStringLiteral("DamAgeAdjustment"), false);
    }
};

// No widgets are used, so a core application without a display is enough. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_cowcalfdata)
#include "tst_cowcalfdata.moc"
