// The report engine without windows: report files, case-blind file names,
// paging, totals and the CSV form.
#include "db/database.h"
#include "db/dates.h"
#include "db/statements.h"
#include "reports/core/csvwriter.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportfiles.h"
#include "reports/core/reportpages.h"
#include "reports/core/reportsql.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

using Report::Line;

// Checks the report engine from the text of a report file to finished pages and CSV, comparing
// exact messages, lines and bytes. Qt Test runs each private slot as a test and feeds a slot the
// rows of the slot with the same name plus _data. The tests that need rows follow one path: fill a
// TestHerd, parse a definition, open a Report::Connection, bind both in a Report::Data, then read
// it through Report::Pages or ReportCsv. Each test builds its own herd or folder, so the slots
// share no state and their order does not matter.
class tst_reportengine : public QObject {
    Q_OBJECT
private slots:
    void brokenFiles_data();
    void brokenFiles();
    void statementsThatPage();
    void missingFile();
    void fileNamesIgnoreCase();
    void csvQuotingAndGuard_data();
    void csvQuotingAndGuard();
    void csvSection();
    void pagesRepeatHeadingsAndKeepTotals();
    void pagesComeBackWithoutRunningAgain();
    void providerAndQueryFailure();
};

// Each row holds the bytes of a report file and the full message they must give, so rewording an
// error in the parser means changing the row here too. Rows that end in col and "}]}" are valid
// apart from the one fault they name.
void tst_reportengine::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    const QByteArray col = R"("columns": [{"field": "Tag"}])";
    QTest::newRow("not json") << QByteArray("{\n  \"title\": \"X\",\n  oops\n}")
                              << "The report file Bad.rpt is broken: unterminated object at line "
                                 "3, column 4.";
    QTest::newRow("no title") << QByteArray(R"({"sections": [{"sql": "SELECT 1 AS Tag", )" + col +
                                            "}]}")
                              << "The report file Bad.rpt is broken: \"title\" is missing.";
    // This section has no "columns" either, yet the message must name the misspelt key, which
    // tells the writer of the file more than a missing one would. The list of known keys is part
    // of the text, so a new section key changes this row.
    QTest::newRow("misspelt key")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "SELECT 1 AS Tag", "colums": []}]})")
        << "The report file Bad.rpt is broken: section 1: unknown key \"colums\" (known keys: "
           "title, sql, provider, groups, columns, grandTotal, totalLabel, emptyText, chart).";
    // Sections and columns are counted from 1 in messages, though the code indexes sections from
    // 0.
    QTest::newRow("unknown format")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "SELECT 1 AS Tag", )"
                      R"("columns": [{"field": "Tag", "format": "euro"}]}]})")
        << "The report file Bad.rpt is broken: section 1, column 1: unknown format \"euro\" "
           "(text, integer, decimal, decimal:N, money, date, yesno).";
    QTest::newRow("not a select")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "DELETE FROM AnimalHeader", )" + col +
                      "}]}")
        << "The report file Bad.rpt is broken: section 1, line 1: \"sql\" must be a SELECT "
           "statement.";
    // Statements that could not page: told with the file's line.
    QTest::newRow("own limit")
        << QByteArray(R"({
  "title": "T",
  "sections": [
    { "sql": "SELECT 1 AS Tag", "columns": [{"field": "Tag"}] },
    { "sql": [
        "SELECT Tag FROM AnimalHeader",
        "WHERE Tag <> 'LIMIT 5'",
        "ORDER BY Tag",
        "LIMIT 10"
      ],
      "columns": [{"field": "Tag"}] }
  ]
})")
        << "The report file Bad.rpt is broken: section 2, line 9: the statement has its own LIMIT: "
           "a report prints every row of its statement and pages them itself.";
    QTest::newRow("own offset")
        << QByteArray("{\"title\": \"T\",\n \"sections\": [{\"sql\": \"SELECT Tag FROM "
                      "AnimalHeader\\nLIMIT -1\\nOFFSET 5\",\n \"columns\": [{\"field\": "
                      "\"Tag\"}]}]}")
        << "The report file Bad.rpt is broken: section 1, line 2: the statement has its own LIMIT: "
           "a report prints every row of its statement and pages them itself.";
    QTest::newRow("second statement")
        << QByteArray("{\"title\": \"T\",\n\"sections\": [\n{\"sql\": \"SELECT Tag FROM "
                      "AnimalHeader; DELETE FROM EventTable\",\n\"columns\": [{\"field\": "
                      "\"Tag\"}]}]}")
        << "The report file Bad.rpt is broken: section 1, line 3: a second statement follows the "
           "first (\"sql\" holds one SELECT statement).";
    QTest::newRow("update")
        << QByteArray(
               R"({"title": "T", "sections": [{"sql": "UPDATE AnimalHeader SET Tag = 'x'", )" +
               col + "}]}")
        << "The report file Bad.rpt is broken: section 1, line 1: \"sql\" must be a SELECT "
           "statement.";
    QTest::newRow("update after with")
        << QByteArray(R"x({"title": "T", "sections": [{"sql": ["WITH x AS (SELECT 1 AS Tag)",
                      "UPDATE AnimalHeader SET Tag = (SELECT Tag FROM x)"], )x" +
                      col + "}]}")
        << "The report file Bad.rpt is broken: section 1, line 2: \"sql\" must be a SELECT "
           "statement, not UPDATE.";
    QTest::newRow("unknown parameter")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "SELECT :herd AS Tag", )" + col +
                      "}]}")
        << "The report file Bad.rpt is broken: section 1: unknown parameter :herd (known: "
           ":datefrom, :dateto, :animalid, :today).";
    // The parameter name itself is known here. What is missing is the "parameters" entry in the
    // file, so this fails with a different message from the :herd row above.
    QTest::newRow("dates without their table")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "SELECT :datefrom AS Tag", )" + col +
                      "}]}")
        << "The report file Bad.rpt is broken: section 1: :datefrom and :dateto need "
           "\"DateRangeReports\" in \"parameters\".";
    // The column gives no "format" and is treated as text. The rule goes by the column's format
    // and not by the value, since SELECT 1 would return a number.
    QTest::newRow("sum of text")
        << QByteArray(R"({"title": "T", "sections": [{"sql": "SELECT 1 AS Tag", )"
                      R"("columns": [{"field": "Tag", "total": "sum"}]}]})")
        << "The report file Bad.rpt is broken: section 1, column 1: a sum needs a number, money "
           "or integer column.";
}

// parse takes the bytes directly, so the path need not exist. It only supplies the name for the
// message, which shows Bad.rpt without its folder.
void tst_reportengine::brokenFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    const Report::Loaded loaded = Report::parse(json, QStringLiteral("/somewhere/Bad.rpt"));
    QVERIFY(!loaded.ok);
    QCOMPARE(loaded.error, message);
}

// checkStatement gets only the text of the SQL, with no connection, so the made-up table t does no
// harm. These are the counterparts of the refusals in brokenFiles_data: a check that merely
// searched for LIMIT, OFFSET or a semicolon would fail here.
void tst_reportengine::statementsThatPage()
{
    // LIMIT inside a subquery, in a string, a quoted name or a comment is the
    // statement's own business; a trailing semicolon ends the one statement.
    for (const char* sql :
         {"SELECT (SELECT Tag FROM AnimalHeader ORDER BY Tag LIMIT 1) AS Tag",
          "SELECT 'a; LIMIT 3' AS Tag, \"limit\" FROM t -- LIMIT 4\n ORDER BY 1;",
          "/* OFFSET */ SELECT [offset] AS Tag FROM t;;",
          "WITH x AS (SELECT 1 AS Tag LIMIT 1) SELECT Tag FROM x",
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3) select i "
          "from n"}) {
        const Report::StatementFault fault = Report::checkStatement(QString::fromUtf8(sql));
        QVERIFY2(!fault.found(),
                 qPrintable(QString::fromUtf8(sql) + QStringLiteral(": ") + fault.reason));
    }
}

// The folder exists but is empty. The message gives the file name and the absolute folder
// separately, so the expected text is built from the temporary path.
void tst_reportengine::missingFile()
{
    QTemporaryDir dir;
    const Report::Loaded loaded = Report::load(dir.filePath(QStringLiteral("Nope.rpt")));
    QVERIFY(!loaded.ok);
    QCOMPARE(loaded.error, QStringLiteral("The report file Nope.rpt was not found in %1.")
                               .arg(QDir(dir.path()).absolutePath()));
}

// The file is left empty because only names are looked up and nothing is parsed. Requests use
// backslashes and mixed case, while the answer must carry the spelling found on disk; on a file
// system that tells case apart, another spelling would not open.
void tst_reportengine::fileNamesIgnoreCase()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("REPORTS")));
    QFile f(dir.filePath(QStringLiteral("REPORTS/animalid.rpt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // cleanPath gives the expected value the same separators and form as the resolved path, so the
    // comparisons below are about spelling alone.
    const QString stored = QDir::cleanPath(dir.filePath(QStringLiteral("REPORTS/animalid.rpt")));
    QCOMPARE(ReportFiles::resolve(dir.path(), QStringLiteral("\\reports\\animalid.rpt")), stored);
    QCOMPARE(ReportFiles::resolve(dir.path(), QStringLiteral("\\REPORTS\\AnimalID.RPT")), stored);
    QCOMPARE(ReportFiles::find(dir.path(), QStringLiteral("\\Reports\\animalid.rpt")), stored);
    // A missing file keeps the asked spelling, so the message names what was asked for;
    // a path that climbs out of the folder is never followed.
    QCOMPARE(ReportFiles::resolve(dir.path(), QStringLiteral("\\REPORTS\\Gone.rpt")),
             QDir::cleanPath(dir.path()) + QStringLiteral("/REPORTS/Gone.rpt"));
    // Followed literally, this path leads back to a file that does exist. The test passes only if
    // the ".." itself stops the lookup, wherever the path would end.
    QVERIFY(!QFileInfo::exists(
        ReportFiles::resolve(dir.path(), QStringLiteral("\\REPORTS\\..\\REPORTS\\animalid.rpt"))));
}

void tst_reportengine::csvQuotingAndGuard_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("plain") << QStringList{"North", "12"} << QByteArray("North,12\r\n");
    // A comma or a quote puts the field in quotes, and a quote inside it is doubled: 6" becomes
    // 6"" within the outer pair.
    QTest::newRow("comma and quote") << QStringList{"Smith, John", "6\" ear tag"}
                                     << QByteArray("\"Smith, John\",\"6\"\" ear tag\"\r\n");
    // The break inside the field stays a bare \n, while the record still ends in \r\n. The empty
    // last field is written as nothing after its comma, without quotes.
    QTest::newRow("line break") << QStringList{"two\nlines", ""}
                                << QByteArray("\"two\nlines\",\r\n");
    // The expected literal is split after \xb1 because a hex escape takes in every hex digit that
    // follows, and the "a" of the name is one.
    QTest::newRow("utf-8") << QStringList{QStringLiteral("Pe\u00f1a")}
                           << QByteArray("Pe\xc3\xb1"
                                         "a\r\n");
}

void tst_reportengine::csvQuotingAndGuard()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, record);
    // Quoting only: the formula rule has its own test (tst_csvwriter).
    QCOMPARE(Csv::row(fields, false), record);
}

// Takes one animal through the database, the column formats and the CSV writer. Its values are
// picked for the awkward cases: a tag like a formula, a comma in the description, a negative price
// and a leap day.
void tst_reportengine::csvSection()
{
    TestHerd herd;
    const qint64 p = herd.addPasture(QStringLiteral("North"));
    const qint64 b = herd.addBreed(QStringLiteral("Angus"));
    const qint64 a = herd.addAnimal(QStringLiteral("=1+1"), 1, b, p, 0, QStringLiteral("big, red"));
    // Prices are stored as whole ten-thousandths of a dollar: -12345000 / 10000 = -1234.50, the
    // figure expected in the CSV. The date is stored as year-month-day and comes out as
    // 02/29/2024.
    QVERIFY(execSql(QStringLiteral("UPDATE AnimalHeader SET PurchasePrice = ?, DOB = ? "
                                   "WHERE AnimalId = ?"),
                    {qint64(-12345000), QStringLiteral("2024-02-29"), a}));
    const Report::Loaded loaded = Report::parse(
        R"({"title": "T", "sections": [{"sql": "SELECT Tag, Description, PurchasePrice, DOB FROM AnimalHeader",
            "columns": [{"heading": "Tag", "field": "Tag"}, {"heading": "Description", "field": "Description"},
                        {"heading": "Price", "field": "PurchasePrice", "format": "money"},
                        {"heading": "Born", "field": "DOB", "format": "date"}]}]})",
        QStringLiteral("T.rpt"));
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    // Locals are destroyed in reverse order, so declaring the connection before the data keeps it
    // open for as long as the data may use it.
    Report::Connection c;
    Report::Parameters params;
    Report::Data data(loaded.definition, c.db(), params);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(ReportCsv::writeSection(data, 0, &out, {}, &error), qPrintable(error));
    // Negative money stays a plain number; the tag that looks like a formula is guarded.
    QCOMPARE(
        out.data(),
        QByteArray("Tag,Description,Price,Born\r\n'=1+1,\"big, red\",-1234.50,02/29/2024\r\n"));
}

void tst_reportengine::pagesRepeatHeadingsAndKeepTotals()
{
    TestHerd herd;
    const qint64 b = herd.addBreed(QStringLiteral("Angus"));
    const qint64 north = herd.addPasture(QStringLiteral("North"));
    const qint64 south = herd.addPasture(QStringLiteral("South"));
    // 30 animals in North, 7 in South, each bought for $10.01 * n.
    for (int i = 1; i <= 37; ++i) {
        // The number is padded to two digits so that ORDER BY Tag, which compares text, gives the
        // numeric order: without it T10 would come before T2.
        const qint64 id = herd.addAnimal(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), 1,
                                         b, i <= 30 ? north : south);
        // 100100 ten-thousandths are $10.01, so animal n costs exactly n times that and the totals
        // can be worked out by hand.
        QVERIFY(
            execSql(QStringLiteral("UPDATE AnimalHeader SET PurchasePrice = ? WHERE AnimalId = ?"),
                    {qint64(100100) * i, id}));
    }
    // The statement sorts by PastureName first because the group is made on that field: rows of
    // one pasture must come together to give one header and one footer. {count} means the rows of
    // the group in its footer and all rows in totalLabel.
    const Report::Loaded loaded = Report::parse(
        R"({"title": "T", "sections": [{"title": "Animals",
            "sql": "SELECT PastureName, Tag, PurchasePrice FROM AnimalHeader JOIN Pasture USING (PastureId) ORDER BY PastureName, Tag",
            "groups": [{"field": "PastureName", "header": "Location {PastureName}", "footer": "{count} in {PastureName}"}],
            "columns": [{"heading": "Tag", "field": "Tag"},
                        {"heading": "Price", "field": "PurchasePrice", "format": "money", "total": "sum"}],
            "grandTotal": true, "totalLabel": "{count} animals"}]})",
        QStringLiteral("T.rpt"));
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    Report::Connection c;
    Report::Data data(loaded.definition, c.db(), Report::Parameters());
    Report::Pages pages(data, 12, 6);
    // Pages are laid out as they are asked for, so the page count is compared only after the whole
    // report has been laid out.
    QVERIFY(pages.layOutAll());
    // Title 2 + heads 1 + header 1 + 30 rows + footer 1 + blank + header 1 + 7 rows + footer 1
    // + blank + total 1, at 12 lines a page with the headings repeated on each new page.
    QCOMPARE(pages.pageCount(), 5);

    // Pages shown out of order are the same as when laid out in order.
    QVector<QVector<Line>> inOrder(pages.pageCount());
    for (int k = 0; k < pages.pageCount(); ++k)
        QVERIFY(pages.page(k, &inOrder[k]));
    QStringList tags;
    QStringList totals;
    // The order jumps both back and forward and visits each of the five pages once, so a page that
    // depended on the one read just before it would differ from inOrder.
    for (int k : {3, 0, 4, 2, 1}) {
        QVector<Line> lines;
        QVERIFY(pages.page(k, &lines));
        QCOMPARE(lines.size(), inOrder[k].size());
        int used = 0;
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i].cells, inOrder[k][i].cells);
            QCOMPARE(lines[i].text, inOrder[k][i].text);
            used += lines[i].height;
        }
        // Heights are summed instead of counting lines, because a line can take more than one row
        // of the page, as the title does with 2.
        QVERIFY(used <= 12);
        // The first page is left out because it opens with the section title and not with the
        // column headings.
        if (k > 0)
            QCOMPARE(lines.first().kind, Line::ColumnHeads);
    }
    for (const auto& lines : inOrder)
        for (const Line& l : lines) {
            if (l.kind == Line::Detail)
                tags << l.cells[0];
            // Footers and the grand total carry their label in text and the sums in cells, at the
            // index of their column. Price is the second column, hence cells[1].
            if (l.kind == Line::GroupFooter || l.kind == Line::GrandTotal)
                totals << l.text + QLatin1Char('=') + l.cells[1];
        }
    QCOMPARE(tags.size(), 37);
    QCOMPARE(tags.first(), QStringLiteral("T01"));
    QCOMPARE(tags.last(), QStringLiteral("T37"));
    // Together with the count of 37 and the right first and last tag, no duplicates means that no
    // row was lost or printed twice at a page break.
    QCOMPARE(tags.removeDuplicates(), 0);
    // 10.01 * (1+...+30) = 4,654.65; 10.01 * (31+...+37) = 2,382.38.
    QCOMPARE(totals, (QStringList{"30 in North=$4,654.65", "7 in South=$2,382.38",
                                  "37 animals=$7,037.03"}));
}

// Shows that the first page is ready before the report is finished, and that pages already laid
// out are read back from the spool and not from the database.
void tst_reportengine::pagesComeBackWithoutRunningAgain()
{
    TestHerd herd;
    const qint64 b = herd.addBreed(QStringLiteral("Angus"));
    const qint64 p = herd.addPasture(QStringLiteral("North"));
    for (int i = 1; i <= 200; ++i)
        herd.addAnimal(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), 1, b, p);
    const Report::Loaded loaded = Report::parse(
        R"({"title": "T", "sections": [{"sql": "SELECT Tag FROM AnimalHeader ORDER BY Tag",
            "columns": [{"heading": "Tag", "field": "Tag"}], "grandTotal": true,
            "totalLabel": "{count} animals"}]})",
        QStringLiteral("T.rpt"));
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    Report::Connection c;
    Report::Data data(loaded.definition, c.db(), Report::Parameters());
    Report::Pages pages(data, 20, 6);
    QVector<Line> first;
    QVERIFY(pages.page(0, &first));
    // One page of 20 lines cannot hold 200 rows, so layout must still be under way here. If it
    // were finished, asking for the first page would have read the whole report.
    QVERIFY(!pages.finished());
    QVERIFY(pages.layOutAll());
    // With one line for the headings a page has room for 19 rows. Ten pages take 190, and the
    // eleventh holds the last 10 and the total.
    QCOMPARE(pages.pageCount(), 11); // 200 rows and the total, headings on every page
    // Reduces a page to its tags and the total's label, leaving out the headings, so that pages
    // can be compared as plain string lists.
    auto tags = [](const QVector<Line>& lines) {
        QStringList t;
        for (const Line& l : lines)
            if (l.kind == Line::Detail || l.kind == Line::GrandTotal)
                t << (l.kind == Line::Detail ? l.cells[0] : l.text);
        return t;
    };
    QVector<QStringList> expected(pages.pageCount());
    for (int k = 0; k < pages.pageCount(); ++k) {
        QVector<Line> lines;
        QVERIFY(pages.page(k, &lines));
        expected[k] = tags(lines);
    }
    // The copy taken before layOutAll must equal the one read after it: finishing the layout may
    // not change a page already shown.
    QCOMPARE(expected[0], tags(first));
    QCOMPARE(expected[10], (QStringList{"T191", "T192", "T193", "T194", "T195", "T196", "T197",
                                        "T198", "T199", "T200", "200 animals"}));

    // The rows are read once: with the herd emptied, every page still comes
    // back as it was, from the last to the first, and so it does for a reader
    // of the same layout on another thread.
    exec(QStringLiteral("DELETE FROM AnimalHeader"));
    for (int k = pages.pageCount() - 1; k >= 0; --k) {
        QVector<Line> lines;
        QVERIFY(pages.page(k, &lines));
        QCOMPARE(tags(lines), expected[k]);
    }
    QStringList read;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        // This reader is built from the definition, the parameters, the page size and the spool,
        // without a Data or a connection. Qt allows a database connection to be used only in the
        // thread that made it, so the second thread has to manage with the spool.
        Report::Pages again(loaded.definition, Report::Parameters(), pages.size(), pages.spool());
        for (int k : {7, 2, 10, 0}) {
            QVector<Line> lines;
            // The result is not checked here, on the other thread. A page that failed to come back
            // would show up as a wrong entry in the comparison of read below.
            again.page(k, &lines);
            read << tags(lines).join(QLatin1Char(','));
        }
    }));
    reader->start();
    // The wait must come before read is looked at, since the other thread fills that list through
    // a reference and there is no lock. The limit of 60 seconds keeps a hung reader from blocking
    // the run for good.
    QVERIFY(reader->wait(60000));
    QCOMPARE(read, (QStringList{expected[7].join(','), expected[2].join(','),
                                expected[10].join(','), expected[0].join(',')}));
}

// Covers faults that parse lets through and that appear only when the first page is asked for:
// page returns false and error() holds the reason.
void tst_reportengine::providerAndQueryFailure()
{
    TestHerd herd;
    const Report::Loaded unknown = Report::parse(
        R"({"title": "T", "sections": [{"provider": "nothing", "columns": [{"field": "Tag"}]}]})",
        QStringLiteral("T.rpt"));
    // An unknown provider name is no parse error, unlike an unknown key or format.
    QVERIFY(unknown.ok);
    Report::Connection c;
    {
        // The block ends the life of this data and its pages before the same connection is used
        // for the second report.
        Report::Data data(unknown.definition, c.db(), Report::Parameters());
        Report::Pages pages(data, 40, 10);
        QVector<Line> lines;
        QVERIFY(!pages.page(0, &lines));
        // The message lists the registered providers in alphabetical order, so adding or renaming
        // one means changing this text.
        QCOMPARE(pages.error(),
                 QStringLiteral("no data provider is called \"nothing\" (there are: animalRecord, "
                                "calvingSeasons, cowPerformance, cowsByLocation, fieldSheet, "
                                "heiferReplacements, weanedCalves)"));
    }
    // A statement the engine refuses, and a column the data lacks, say what went wrong.
    const Report::Loaded badField = Report::parse(
        R"({"title": "T", "sections": [{"sql": "SELECT Tag FROM AnimalHeader", "columns": [{"field": "Tagg"}]}]})",
        QStringLiteral("T.rpt"));
    // The definition is well formed. That "Tagg" is not among the result's columns can be known
    // only once the statement has been run.
    QVERIFY(badField.ok);
    Report::Data data(badField.definition, c.db(), Report::Parameters());
    Report::Pages pages(data, 40, 10);
    QVector<Line> lines;
    QVERIFY(!pages.page(0, &lines));
    QCOMPARE(pages.error(), QStringLiteral("the data of section 1 has no field \"Tagg\""));
    // The report's connection cannot write, whatever a file says.
    QSqlQuery q(c.db());
    // On a connection that may write, DELETE succeeds even when the table has no rows, so a
    // failure here shows that the connection refuses the write.
    QVERIFY(!q.exec(QStringLiteral("DELETE FROM AnimalHeader")));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(tst_reportengine)
#include "tst_reportengine.moc"
