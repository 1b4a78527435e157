// The six cow/calf report files run through the report engine on the small
// herd of tests/support/cowcalfherd.cpp, whose figures are worked out by hand
// there: every printed line, figures to 0.1 lb and dates to the day.
#include "app/navigation.h"
#include "cowcalfherd.h"
#include "db/dates.h"
#include "reports/core/reportcatalog.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "testsupport.h"

#include <QtTest>

using Report::Line;

namespace {

// Titles, headers, footers, messages and charts get a prefix of their own, so a line that comes
// out as the wrong kind fails the comparison even when its text is right. Detail lines have none
// and are just their cells.
QString show(const Line& l)
{
    switch (l.kind) {
    case Line::SectionTitle:
        return QStringLiteral("== ") + l.text;
    case Line::GroupHeader:
        return QStringLiteral("# ") + l.text;
    // Empty cells stay between the bars, so the position of a value is checked too: C1|6||H1 has
    // nothing in its third column.
    case Line::Detail:
        return l.cells.join(QLatin1Char('|'));
    // Group and grand totals share one layout of prefix, text, a space and the cells, and differ
    // only in the prefix, as in "SUB 3 cows in North ||||||77|".
    case Line::GroupFooter:
    case Line::GrandTotal:
        return (l.kind == Line::GrandTotal ? QStringLiteral("TOTAL ") : QStringLiteral("SUB ")) +
               l.text + QLatin1Char(' ') + l.cells.join(QLatin1Char('|'));
    case Line::Message:
        return QStringLiteral("! ") + l.text;
    case Line::ChartBlock: {
        QStringList series;
        // Names lead the loop, and value(i) gives an empty list when a name has no values, so such
        // a series shows as a bare "name=" instead of reading past the end. In the calving report
        // the labels are the years and the first series prints as "% 1-21=83.3,50.0,100.0".
        for (int i = 0; i < l.seriesNames.size(); ++i) {
            QStringList v;
            for (double d : l.series.value(i))
                v << QString::number(d, 'f', 1);
            series << l.seriesNames[i] + QLatin1Char('=') + v.join(QLatin1Char(','));
        }
        return QStringLiteral("CHART ") + l.labels.join(QLatin1Char(',')) + QLatin1Char(' ') +
               series.join(QLatin1Char(' '));
    }
    // A kind without a case here would put an empty string in the list; run() leaves out Blank and
    // ColumnHeads before it calls show().
    default:
        return QString();
    }
}

// The report read from the herd in use (the TestHerd keeps it open).
QStringList run(TestHerd& /*herd*/, const QString& file)
{
    // The definition comes from the REPORTS folder of the source tree, so an edit to a report file
    // there is tested directly.
    const Report::Loaded loaded =
        Report::load(QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS/") + file);
    // Errors come back as a list of one line, so they appear in the caller's comparison as the
    // actual text instead of being lost.
    if (!loaded.ok)
        return {loaded.error};
    // The connection is declared ahead of the data and the pages that work on it, so it is
    // destroyed after them.
    Report::Connection c;
    Report::Parameters params;
    QString error;
    if (!Report::readParameters(c.db(), &params, &error))
        return {error};
    Report::Data data(loaded.definition, c.db(), params);
    Report::Pages pages(data, 60, 10);
    QStringList out;
    // The number of pages is not fixed when the loop starts, so it goes on while the report is
    // unfinished and then until every page counted so far has been fetched.
    for (int k = 0; !pages.finished() || k < pages.pageCount(); ++k) {
        QVector<Line> lines;
        if (!pages.page(k, &lines))
            return {pages.error()};
        for (const Line& l : lines)
            if (l.kind != Line::Blank && l.kind != Line::ColumnHeads)
                out << show(l);
    }
    return out;
}

} // namespace

// Qt Test runs reports() once for each row of reports_data(), and emptyHerd() likewise, pairing
// them by the _data suffix.
class tst_cowcalfreports : public QObject {
    Q_OBJECT
private slots:
    void reports_data()
    {
        // Each row must supply its values in this column order and with these types, and QFETCH in
        // reports() asks for them by the same names.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");

        // Ages on 12/01/2025. C3's latest of three calves is B3; C7 is sold. Birth weight
        // means: North (70 + 90 + 70) / 3 = 77, South (80 + 85) / 2 = 83, all 395 / 5 = 79.
        QTest::newRow("cow / calf") << "CowCalf"
                                    << "CowCalf.rpt"
                                    << "Pasture Detail Report"
                                    << QStringList{
                                           "# North",
                                           "C1|6||H1|Heifer|03/10/2025|70|",
                                           "C3|10||B3|Bull|03/01/2025|90|S9",
                                           "C6|9||HY|Heifer|03/01/2024|70|",
                                           "SUB 3 cows in North ||||||77|",
                                           "# South",
                                           "C2|2||B1|Bull|03/01/2025|80|S9",
                                           "C5|7||B2|Bull|04/30/2025|85|",
                                           "SUB 2 cows in South ||||||83|",
                                           "TOTAL 5 cows in all locations ||||||79|",
                                       };
        // Unlike the report above, this layout has no empty column after the age, and the cells
        // after the calving date are expected blank on cow lines and totals alike.
        QTest::newRow("field") << "Field"
                               << "Field Report.rpt"
                               << "Cow Calf Field Report"
                               << QStringList{
                                      "# North",
                                      "C1|6|H1|Heifer|03/10/2025|||",
                                      "C3|10|B3|Bull|03/01/2025|||",
                                      "C6|9|HY|Heifer|03/01/2024|||",
                                      "SUB 3 cows in North |||||||",
                                      "# South",
                                      "C2|2|B1|Bull|03/01/2025|||",
                                      "C5|7|B2|Bull|04/30/2025|||",
                                      "SUB 2 cows in South |||||||",
                                      "TOTAL 5 cows |||||||",
                                  };
        // C3: (403 + 319) / 2 = 361 days between calvings; the long one is marked.
        // C6 had no calf in 2025, the herd's latest season. Means: weaning weight 2490 / 5 =
        // 498; Adj205 (628.10 + 508.56 + 440.95 + 548.81) / 4 = 531.6.
        QTest::newRow("cow performance")
            << "CowPerformance"
            << "cowperformance.rpt"
            << "Cow Performance Report"
            << QStringList{
                   "1|C2|South|2|1||580|628.1|106.7|03/01/2025|",
                   "2|C1|North|6|1||500|508.6|100.2|03/10/2025|",
                   "3|C6|North|9|1||450|441.0|100.0|03/01/2024|Open 2025",
                   "4|C3|North|10|3|361|560|548.8|93.3|03/01/2025|Interval over 400 days",
                   "|C5|South|7|1||400|||04/30/2025|",
                   "TOTAL 5 cows; averages ||||7|361|498|531.6|||",
               };
        // Bulls 2025: means (580 + 400 + 560) / 3 = 513, (210 + 150 + 210) / 3 = 190 days,
        // (628.10 + 548.81) / 2 = 588.5, gains (2.38 + 2.10 + 2.24) / 3 = 2.24.
        QTest::newRow("weaning")
            << "WeaningReport"
            << "Weaning Report.rpt"
            << "Calf Weaning Report"
            << QStringList{
                   "# 2025 Bulls",
                   "B1|09/27/2025|580|210|2|628.1|106.7|2.38|",
                   "B2|09/27/2025|400|150|7|||2.10|Not adjusted: weaned at 150 days, outside "
                   "160 to 250",
                   "B3|09/27/2025|560|210|10|548.8|93.3|2.24|",
                   "SUB 3 calves in 2025 Bulls: means ||513|190||588.5||2.24|",
                   "# 2025 Heifers",
                   "H1|09/27/2025|500|201|6|508.6|100.2|2.14|",
                   "H2|09/27/2025|520|206||||2.17|Not adjusted: no dam recorded",
                   "H3|09/27/2025|470|196|14|506.5|99.8|2.05|",
                   "SUB 3 calves in 2025 Heifers: means ||497|201||507.5||2.12|",
                   "# 2024 Heifers",
                   "HY|09/27/2024|450|210|8|441.0|100.0|1.81|",
                   "SUB 1 calf in 2024 Heifers: means ||450|210||441.0||1.81|",
               };
        // 2025: six calves born here; the third mature calving (H3, dam 14 years) on
        // 03/15 starts the season; B2 on 04/30 is day 47. 2024: HY on 03/01 and X2 on 04/16
        // (day 47), only two mature calvings, so the first calving starts it; 2023: X1.
        QTest::newRow("calving season")
            << "CalfStats"
            << "CalvingSeason.rpt"
            << "Calf Statistics Report"
            << QStringList{
                   "== Seasons",
                   "CHART 2025,2024,2023 % 1-21=83.3,50.0,100.0 % 22-42=0.0,0.0,0.0 "
                   "% 43-63=16.7,50.0,0.0 % > 63=0.0,0.0,0.0",
                   "2025|6|3|0|3|77.5|68|90|03/15/2025|60|5|83.3|0|0.0|1|16.7|0|0.0",
                   "2024|2|0|1|1|74.0|70|78|03/01/2024|46|1|50.0|0|0.0|1|50.0|0|0.0",
                   "2023|1|0|1|0|75.0|75|75|03/10/2023|0|1|100.0|0|0.0|0|0.0|0|0.0",
                   "TOTAL All |9|3|2|4|||||||||||||",
                   "== Calves by sire",
                   "# Season 2025",
                   "No sire recorded|4",
                   "S9|2",
                   "SUB 2 sires in 2025 |6",
                   "# Season 2024",
                   "No sire recorded|2",
                   "SUB 1 sire in 2024 |2",
                   "# Season 2023",
                   "No sire recorded|1",
                   "SUB 1 sire in 2023 |1",
               };
        // HY: (700 - 450) / 155 * 160 + 440.95 = 699.0.
        QTest::newRow("heifer replacement")
            << "heifer"
            << "Heifer Replacement.rpt"
            << "Heifer Replacement Report"
            << QStringList{
                   "1|H1|Heifer Calf|North|03/10/2025|C1|508.6|100.2||100.2|",
                   "2|HY|Heifer|North|03/01/2024|C6|441.0|100.0|699.0|100.0|",
                   "3|H2|Heifer Calf|North|03/05/2025||||||Not adjusted: no dam recorded",
                   "TOTAL 3 heifers ||||||||||",
               };
    }
    void reports()
    {
        QFETCH(QString, key);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QStringList, expected);
        TestHerd herd;
        addCowCalfHerd(herd);
        // The day is set before the report is run, because ages are counted to it: C3 shows as 10
        // and C2 as 2 on this date.
        Clock::setToday(QDate(2025, 12, 1));

        // The navigation item runs this file under this title.
        const ReportCatalog::Entry* entry = ReportCatalog::forKey(key);
        // forKey() hands back a pointer, and this check ends the slot before a null one is used
        // below.
        QVERIFY(entry);
        QVERIFY(entry->available);
        QVERIFY(Navigation::actionFor(key)); // the home screen's item is enabled
        // The catalog keeps the path with backslashes while run() builds its own with forward
        // slashes, so the two are tied together only by the bare file name. The comparison is
        // case-sensitive, which matters for cowperformance.rpt.
        QCOMPARE(entry->file, QStringLiteral("\\REPORTS\\") + file);
        QCOMPARE(entry->title, title);

        const QStringList lines = run(herd, file);
        // A failed list comparison names only the first difference, so the whole output is written
        // out beforehand, unquoted to keep its line breaks.
        if (lines != expected)
            qWarning().noquote() << "\n" << lines.join('\n');
        QCOMPARE(lines, expected);
    }

    // An empty herd gets each report's own words, not an error.
    void emptyHerd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Message lines carry the "! " prefix from show(). An error returned by run() does not get
        // it, so a report that failed would not match one that found no animals.
        QTest::newRow("cow / calf")
            << "CowCalf.rpt" << QStringList{"! No active cow is on record."};
        QTest::newRow("weaning") << "Weaning Report.rpt"
                                 << QStringList{"! No calf has been weaned."};
        QTest::newRow("heifer") << "Heifer Replacement.rpt"
                                << QStringList{"! No active heifer or heifer calf is on record."};
    }
    void emptyHerd()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        // Without addCowCalfHerd() there are no animals on record. The clock is not set either,
        // since no age is printed.
        TestHerd herd;
        QCOMPARE(run(herd, file), expected);
    }
};

QTEST_GUILESS_MAIN(tst_cowcalfreports)
#include "tst_cowcalfreports.moc"
