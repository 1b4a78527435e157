// Every report file of REPORTS/ against its reference output, taken on the
// fixed herd of tests/support/referenceherd.cpp: the CSV files the preview
// exports and the lines of every printed page, compared exactly. A difference
// fails with the first line that differs. When a change is meant,
// tools/update-report-references.sh rewrites the references; the diff is
// then read like any other change.
#include "db/dates.h"
#include "referenceherd.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "reports/reportpainter.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using Report::Line;

namespace {

const QString ReportsDir = QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS");
const QString ReferencesDir = QStringLiteral(RANCHLY_SOURCE_DIR "/tests/reports/references");
// Where a server herd's output differs from a file's (its NOCASE orders accented
// letters among their base letters, where SQLite's puts them after every ASCII
// letter), the server's reference, for those reports only.
const QString ServerReferencesDir =
    QStringLiteral(RANCHLY_SOURCE_DIR "/tests/reports/references-server");

// Only the value 1 turns this on: an unset variable, or one that is not a number, reads as 0.
// references() then writes what it would otherwise compare.
bool updating()
{
    return qEnvironmentVariableIntValue("RANCHLY_UPDATE_REFERENCES") == 1;
}

QString cells(const QStringList& list)
{
    // Empty cells keep their separators, so a value that moves to another column shows as a
    // difference.
    return list.join(QStringLiteral(" | "));
}

// One printed line as text: what kind of line it is, and what it shows.
QString printed(const Line& l, const Report::Definition& def)
{
    const QString indent(l.level * 2, QLatin1Char(' '));
    switch (l.kind) {
    case Line::SectionTitle:
        return QStringLiteral("== ") + l.text;
    case Line::ColumnHeads: {
        QStringList heads;
        // The heading texts come from the definition, not from the line, and columns not marked as
        // printed are left out.
        for (const Report::Column& c : def.sections.value(l.section).columns)
            if (c.printed)
                heads << c.heading;
        return QStringLiteral("[") + cells(heads) + QStringLiteral("]");
    }
    case Line::GroupHeader:
        return indent + QStringLiteral("# ") + l.text;
    case Line::Detail:
        return cells(l.cells);
    case Line::GroupFooter:
        return indent + QStringLiteral("SUB ") + l.text + QStringLiteral(" : ") + cells(l.cells);
    case Line::GrandTotal:
        return QStringLiteral("TOTAL ") + l.text + QStringLiteral(" : ") + cells(l.cells);
    case Line::Message:
        return QStringLiteral("! ") + l.text;
    case Line::ChartBlock: {
        QStringList series;
        // Each series becomes name=values with two decimals: labels North and south and a series
        // Head of 4 and 2 give "{North,south} Head=4.00,2.00". A name without values of its own
        // gets an empty list, as value() returns one past the end.
        for (int i = 0; i < l.seriesNames.size(); ++i) {
            QStringList values;
            for (double d : l.series.value(i))
                values << QString::number(d, 'f', 2);
            series << l.seriesNames[i] + QLatin1Char('=') + values.join(QLatin1Char(','));
        }
        return QStringLiteral("CHART ") + l.text + QStringLiteral(" {") +
               l.labels.join(QLatin1Char(',')) + QStringLiteral("} ") +
               series.join(QLatin1Char(' '));
    }
    case Line::Blank:
        break;
    }
    return QString();
}

// references() takes an empty error for success. The keys are bare names without the scratch
// directory, so they compare directly with the names in a reference directory.
struct Output {
    QString error;
    QHash<QString, QByteArray> files; // file name -> bytes
};

// The report's CSV files and its printed pages, as the preview makes them.
// Reads the herd in use (the test herd) through its own reader connection.
Output render(const QString& reportFile, const QString& scratch)
{
    Output out;
    const Report::Loaded loaded = Report::load(reportFile);
    if (!loaded.ok) {
        out.error = loaded.error;
        return out;
    }
    const Report::Definition& def = loaded.definition;
    Report::Connection connection;
    Report::Parameters params;
    if (!Report::readParameters(connection.db(), &params, &out.error))
        return out;
    const QString base = QFileInfo(reportFile).completeBaseName();
    {
        // The export has a Data of its own, gone before the pages get theirs, so the two outputs
        // share nothing but the connection and the parameters. The files that writeAll() lists are
        // read into memory here, because the scratch directory lasts only as long as the test row.
        Report::Data data(def, connection.db(), params);
        QStringList written;
        bool cancelled = false;
        if (!ReportCsv::writeAll(data, QDir(scratch).filePath(base + QStringLiteral(".csv")), {},
                                 &out.error, &cancelled, &written))
            return out;
        for (const QString& f : written)
            out.files.insert(QFileInfo(f).fileName(), fileBytes(f));
    }
    Report::Data data(def, connection.db(), params);
    // The page size comes from the painter's geometry, so a change there that moves a page break
    // changes the reference text too.
    const ReportPaint::Geometry g = ReportPaint::geometryFor(def);
    Report::Pages pages(data, ReportPaint::pageSizeFor(def, g));
    // Every page is laid out before the first is written, as the line above page 1 already prints
    // the final page count.
    if (!pages.layOutAll()) {
        out.error = pages.error();
        return out;
    }
    QByteArray text;
    for (int k = 0; k < pages.pageCount(); ++k) {
        QVector<Line> lines;
        if (!pages.page(k, &lines)) {
            out.error = pages.error();
            return out;
        }
        text += QStringLiteral("--- Page %1 of %2\n").arg(k + 1).arg(pages.pageCount()).toUtf8();
        for (const Line& l : lines)
            if (l.kind != Line::Blank)
                text += printed(l, def).toUtf8() + '\n';
    }
    out.files.insert(QStringLiteral("printed.txt"), text);
    return out;
}

// Where two texts part: "file, line n" with both lines.
QString firstDifference(const QString& name, const QByteArray& expected, const QByteArray& got)
{
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = got.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i, "<no line>");
        const QByteArray y = b.value(i, "<no line>");
        // Whole bytes are compared; trimming is for the message alone, so two lines that look
        // alike there differ in the white space at their ends. Both texts go into one arg() call,
        // which keeps a %4 inside a printed line from being taken for a placeholder.
        if (x != y)
            return QStringLiteral("%1, line %2:\n  expected: %3\n  got:      %4")
                .arg(name)
                .arg(i + 1)
                .arg(QString::fromUtf8(x.trimmed()), QString::fromUtf8(y.trimmed()));
    }
    return QString();
}

} // namespace

// Qt Test runs initTestCase() once, then the other tests in the order declared, with references()
// once for each row of references_data(). They share one herd and only read it; a new test that
// changed it would disturb those after it.
class tst_reportreferences : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void references_data();
    void references();
    void everyReferenceHasItsFile();
    void printedTotalsAddUp();
    void summariesAgreeWithTheirDetail();
    void nothingIsCutShort();

private:
    std::unique_ptr<TestHerd> m_herd;
};

void tst_reportreferences::initTestCase()
{
    m_herd = std::make_unique<TestHerd>();
    ReferenceHerd::build(*m_herd);
}

void tst_reportreferences::references_data()
{
    // One row per report file, named for the file, so each passes or fails by itself and can be
    // run alone, as in references:Financial.rpt.
    QTest::addColumn<QString>("file");
    const QStringList files =
        QDir(ReportsDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
    // A wrong directory gives an empty list, not an error; without this check there would be
    // nothing to compare and no failure to say so.
    QVERIFY(!files.isEmpty());
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void tst_reportreferences::references()
{
    QFETCH(QString, file);
    // Today is fixed because a report can print what depends on the day, such as an animal's age.
    Clock::setToday(ReferenceHerd::Today);
    QTemporaryDir scratch;
    const Output out = render(QDir(ReportsDir).filePath(file), scratch.path());
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));

    const QString base = QFileInfo(file).completeBaseName();
    const QDir common(QDir(ReferencesDir).filePath(base));
    QDir serverDir(QDir(ServerReferencesDir).filePath(base));
    // The server's output is held against the common references, by names and then by bytes. An
    // update on a file herd therefore has to come first; otherwise the server's output is compared
    // with the old references. The loop starts only when the names agree, so each file it reads
    // exists.
    if (updating() && testsOnServer()) {
        // Kept only where the server's output is not the file's.
        QStringList have = common.entryList(QDir::Files), got = out.files.keys();
        have.sort();
        got.sort();
        bool same = have == got;
        for (auto it = out.files.begin(); same && it != out.files.end(); ++it)
            same = fileBytes(common.filePath(it.key())) == it.value();
        // The old server reference goes in either case: if the outputs agree the common one serves
        // both, and if not, a new one is written below. removeRecursively() also succeeds when
        // there is no such directory.
        QVERIFY(serverDir.removeRecursively());
        if (same)
            return;
    }
    // A file herd uses the common directory. A server herd uses its own if there is one, or when
    // updating, since an update gets this far only if the outputs differ; otherwise it is held to
    // the common references.
    const QDir dir = testsOnServer() && (serverDir.exists() || updating()) ? serverDir : common;
    if (updating()) {
        QVERIFY(QDir().mkpath(dir.path()));
        // The directory is emptied first, or a CSV file the report no longer makes would stay
        // behind and still be expected.
        for (const QString& old : dir.entryList(QDir::Files))
            QVERIFY(QFile::remove(dir.filePath(old)));
        for (auto it = out.files.begin(); it != out.files.end(); ++it) {
            QFile f(dir.filePath(it.key()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(it.value()), it.value().size());
        }
        qInfo("%s: %d reference file(s) written", qPrintable(file), int(out.files.size()));
        return;
    }
    // The server directory is chosen above only when it exists, so what is missing here is the
    // common one, on a server herd too.
    QVERIFY2(dir.exists(),
             qPrintable(QStringLiteral("%1 has no reference output: run "
                                       "tools/update-report-references.sh \"%1\" and read the "
                                       "new files before committing them")
                            .arg(file)));
    QStringList expectedFiles = dir.entryList(QDir::Files, QDir::Name);
    QStringList gotFiles = out.files.keys();
    gotFiles.sort();
    // The names are compared first, so an extra or missing file fails by its name, and the loop
    // below finds each expected name among the outputs.
    QCOMPARE(gotFiles, expectedFiles);
    for (const QString& name : expectedFiles) {
        const QByteArray expected = fileBytes(dir.filePath(name));
        const QByteArray got = out.files.value(name);
        if (expected != got)
            QFAIL(qPrintable(firstDifference(name, expected, got)));
    }
}

void tst_reportreferences::everyReferenceHasItsFile()
{
    // A reference left behind by a removed or renamed report file goes with it.
    const QStringList reports =
        QDir(ReportsDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
    QStringList bases;
    for (const QString& r : reports)
        bases << QFileInfo(r).completeBaseName();
    // The reverse of references(), which fails for a report without references. A missing server
    // directory lists as empty and adds nothing.
    for (const QString& ref :
         QDir(ReferencesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot) +
             QDir(ServerReferencesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY2(bases.contains(ref),
                 qPrintable(QStringLiteral("tests/reports/references/%1 belongs to no report "
                                           "file")
                                .arg(ref)));
}

namespace {

// A printed figure back as a number in hundredths ("$1,234.50" -> 123450,
// "($3.00)" -> -300, "12" -> 1200, "7.5" -> 750).
qint64 hundredths(QString text)
{
    const bool negative = text.startsWith(QLatin1Char('(')) || text.startsWith(QLatin1Char('-'));
    text.remove(QRegularExpression(QStringLiteral("[$,()\\-]")));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    // Padding and cutting leaves two digits whatever was printed: "5" becomes "500", then "50", so
    // 7.5 gives 750. Digits past the second are cut off, not rounded. Whole numbers let the sums
    // compare exactly, and an empty cell gives 0.
    const QString fraction = point < 0 ? QString() : (text.mid(point + 1) + "00").left(2);
    const qint64 v = whole.toLongLong() * 100 + fraction.toLongLong();
    return negative ? -v : v;
}

// Every printed line of a report on the reference herd (the herd in use).
QVector<Line> printedLines(const QString& file)
{
    const Report::Loaded loaded = Report::load(QDir(ReportsDir).filePath(file));
    Report::Connection connection;
    Report::Parameters params;
    QString error;
    Report::readParameters(connection.db(), &params, &error);
    Report::Data data(loaded.definition, connection.db(), params);
    Report::Pages pages(data, 60, 10);
    QVector<Line> all;
    // The page count is not final until Pages has finished, so the loop goes on until then and
    // until k has passed the last page. A page that fails ends it with the lines read so far.
    for (int k = 0; !pages.finished() || k < pages.pageCount(); ++k) {
        QVector<Line> lines;
        if (!pages.page(k, &lines))
            break;
        all += lines;
    }
    return all;
}

} // namespace

void tst_reportreferences::printedTotalsAddUp()
{
    // In every report, at every group level: a summed column's subtotal and
    // total are the sum of the lines above them as printed (costs of 12.345
    // print as $12.35, and three of them as $37.05).
    Clock::setToday(ReferenceHerd::Today);
    int checked = 0;
    for (const QString& file :
         QDir(ReportsDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name)) {
        const Report::Definition def = Report::load(QDir(ReportsDir).filePath(file)).definition;
        QVector<QVector<qint64>> sums; // per group level (last: the section), per column
        for (const Line& l : printedLines(file)) {
            const Report::Section& s = def.sections[l.section];
            const int levels = int(s.groups.size());
            switch (l.kind) {
            case Line::SectionTitle:
            case Line::ColumnHeads:
                // A title starts new sums. Column heads do so only if the number of levels does
                // not fit, so heads that come again inside a section keep what has been added, and
                // the first section gets its vectors even without a title.
                if (sums.size() != levels + 1 || l.kind == Line::SectionTitle)
                    sums = QVector<QVector<qint64>>(levels + 1, QVector<qint64>(s.columns.size()));
                break;
            case Line::GroupHeader:
                // A new group restarts its own level and those inside it, while the outer ones go
                // on. With two levels, a header of level 1 clears sums[1] alone and one of level 0
                // clears sums[0] and sums[1]; the section's sums[2] is out of reach.
                for (int g = l.level; g < levels; ++g)
                    sums[g].fill(0);
                break;
            case Line::Detail:
                // Each printed cell is added to every level at once, so no footer has to carry its
                // sum on to the level outside it.
                for (int c = 0; c < s.columns.size(); ++c)
                    if (s.columns[c].total == Report::Total::Sum)
                        for (auto& level : sums)
                            level[c] += hundredths(l.cells[c]);
                break;
            case Line::GroupFooter:
            case Line::GrandTotal: {
                const int level = l.kind == Line::GrandTotal ? levels : l.level;
                for (int c = 0; c < s.columns.size(); ++c)
                    if (s.columns[c].total == Report::Total::Sum) {
                        QVERIFY2(hundredths(l.cells[c]) == sums[level][c],
                                 qPrintable(QStringLiteral("%1: \"%2\" prints %3, its lines add "
                                                           "up to %4")
                                                .arg(file, l.text, l.cells[c])
                                                .arg(sums[level][c] / 100.0, 0, 'f', 2)));
                        ++checked;
                    }
                break;
            }
            default:
                break;
            }
        }
    }
    // A report that yields no lines checks nothing, so the test also asks for a minimum of figures
    // actually compared.
    QVERIFY(checked > 40);
}

void tst_reportreferences::summariesAgreeWithTheirDetail()
{
    // A summary line is the total of the detail it sums up, as printed.
    Clock::setToday(ReferenceHerd::Today);
    // Each line's last cell is stored under its section's title and its first cell or, for footers
    // and totals, its text: "Summary|Sales", "Purchases|2 animals bought". The checks below
    // therefore need the figure in the last printed column, and of two lines with the same key the
    // later one stays.
    auto figures = [&](const QString& file) {
        QHash<QString, QString> out; // "section|line" -> its last figure
        const Report::Definition def = Report::load(QDir(ReportsDir).filePath(file)).definition;
        QHash<QString, qint64> byEvent;
        for (const Line& l : printedLines(file)) {
            const QString section = def.sections[l.section].title;
            if (l.kind == Line::Detail)
                out.insert(section + QLatin1Char('|') + l.cells.first(), l.cells.last());
            if (l.kind == Line::GroupFooter || l.kind == Line::GrandTotal)
                out.insert(section + QLatin1Char('|') + l.text, l.cells.last());
            // Herd Health's treatments by animal, added up by event.
            if (l.kind == Line::Detail && section == QLatin1String("By animal"))
                byEvent[l.cells[1]] += hundredths(l.cells.last());
        }
        for (auto it = byEvent.begin(); it != byEvent.end(); ++it)
            out.insert(QStringLiteral("by event|") + it.key(),
                       QString::number(it.value() / 100.0, 'f', 2));
        return out;
    };
    const QHash<QString, QString> financial = figures(QStringLiteral("Financial.rpt"));
    // The count is part of the total's text, so another sale in the reference herd changes this
    // key as well as the figure.
    QCOMPARE(hundredths(financial["Summary|Sales"]), hundredths(financial["Sales|3 animals sold"]));
    // The summary prints money going out as negative, the section as positive: ($2,500.00) reads
    // as -250000 and $2,500.00 as 250000, hence the minus.
    QCOMPARE(hundredths(financial["Summary|Purchases"]),
             -hundredths(financial["Purchases|2 animals bought"]));
    QCOMPARE(hundredths(financial["Summary|Event costs"]),
             -hundredths(financial["Event costs by type|All events"]));
    const QHash<QString, QString> events = figures(QStringLiteral("Events.rpt"));
    // The Events section's subtotal of each type: "6 Vaccinate events", "1 Pregnancy check event".
    for (const QString& t : {QStringLiteral("Vaccinate"), QStringLiteral("Worming"),
                             QStringLiteral("Pregnancy check")}) {
        const QRegularExpression footer(QStringLiteral("^Events\\|\\d+ %1 events?$").arg(t));
        QString detail;
        for (auto it = events.begin(); it != events.end(); ++it)
            if (footer.match(it.key()).hasMatch())
                detail = it.value();
        QVERIFY2(!detail.isEmpty(), qPrintable(t));
        QCOMPARE(hundredths(events["Summary|" + t]), hundredths(detail));
    }
    const QHash<QString, QString> health = figures(QStringLiteral("HerdHealth.rpt"));
    // The left side is the report's own total for the type, the right side what figures() added up
    // from the animals' lines, so two sections of one report check each other.
    for (const char* type : {"Vaccinate", "Worming", "Pregnancy check"})
        QCOMPARE(hundredths(health[QStringLiteral("By event type|") + type]),
                 hundredths(health[QStringLiteral("by event|") + type]));
}

void tst_reportreferences::nothingIsCutShort()
{
    // On the reference herd every heading and every value of every report
    // fits its column as painted: a column too narrow for its values shows
    // here, as "Simmental" printed "Simmen..." once did.
    Clock::setToday(ReferenceHerd::Today);
    // Gathered over all reports and checked once at the end, so one run names every text that does
    // not fit.
    QStringList cut;
    for (const QString& file :
         QDir(ReportsDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name)) {
        const Report::Loaded loaded = Report::load(QDir(ReportsDir).filePath(file));
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        const Report::Definition& def = loaded.definition;
        Report::Connection connection;
        Report::Parameters params;
        QString error;
        QVERIFY2(Report::readParameters(connection.db(), &params, &error), qPrintable(error));
        Report::Data data(def, connection.db(), params);
        const ReportPaint::Geometry g = ReportPaint::geometryFor(def);
        Report::Pages pages(data, ReportPaint::pageSizeFor(def, g));
        QVERIFY2(pages.layOutAll(), qPrintable(pages.error()));
        const ReportPaint::Heading heading = ReportPaint::headingFor(def, params, QString());
        for (int k = 0; k < pages.pageCount(); ++k) {
            QVector<Line> lines;
            QVERIFY2(pages.page(k, &lines), qPrintable(pages.error()));
            for (const QString& text : ReportPaint::cutTexts(g, heading, def, lines))
                cut << file + QStringLiteral(": ") + text;
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// The class is declared in this .cpp file, so the code moc makes for it has to be included here,
// after the class.
QTEST_MAIN(tst_reportreferences)
#include "tst_reportreferences.moc"
