// Report PDFs as a reader gets them: every report file written to a PDF on the
// reference herd and read back with poppler's tools (pdfinfo, pdftotext), so
// each page holds the lines the layout gave it and the file's bookmarks are
// the preview's outline. A character the report's font lacks sends the whole
// report through Qt's own PDF writer instead.
#include "db/dates.h"
#include "referenceherd.h"
#include "reports/core/reportdata.h"
#include "reports/core/reportpages.h"
#include "reports/reportpainter.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// RANCHLY_SOURCE_DIR is a string literal set at build time, joined here to the folder name. The
// tests therefore read the report files of the source tree, whatever the working directory is.
const QString ReportsDir = QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS");

// Returns the tool's standard output or, on failure, a text in angle brackets holding its error
// output. It asserts nothing, so a failure shows up in the caller's comparison as a value that
// does not match.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is also false when the program could not be started or ran past 60 seconds.
    // It is tested first because the exit code means something only once the process has ended.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Picks one "Key: value" line out of pdfinfo's output. A key that is not there gives an empty
// string, which toInt turns into 0, so a missing field fails the comparison.
QString pdfInfo(const QString& file, const QString& key)
{
    // MultilineOption lets ^ and $ match at each line; without it only a key on the very first
    // line would be found.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {file})).captured(1).trimmed();
}

// Runs of spaces and line breaks become one space. Page text and expected cell both go through
// here, so the spacing pdftotext chooses does not decide a match.
QString squeezed(const QString& s)
{
    return s.simplified();
}

// What the layout says the PDF should hold, to be compared with what poppler reads back. The other
// fields can be relied on only when error is empty, so callers check that first.
struct Written {
    QString error;
    int pages = 0;
    QVector<QVector<Report::Line>> lines; // by page
    QVector<Report::OutlineEntry> outline;
    QString title;
    Report::Definition definition;
};

// Loads a report, writes it to a PDF and collects the expected values from the same Pages object
// the writer used. The PDF is thus checked against the very layout behind it, not against a second
// run. Any step that fails returns early with error set.
Written writeReport(const QString& file, const QString& pdf)
{
    Written w;
    const Report::Loaded loaded = Report::load(QDir(ReportsDir).filePath(file));
    if (!loaded.ok) {
        w.error = loaded.error;
        return w;
    }
    w.definition = loaded.definition;
    // A reference into w, so the definition the layout works from is also the one handed back to
    // the caller.
    const Report::Definition& def = w.definition;
    Report::Connection connection;
    Report::Parameters params;
    if (!Report::readParameters(connection.db(), &params, &w.error))
        return w;
    Report::Data data(def, connection.db(), params);
    const ReportPaint::Geometry g = ReportPaint::geometryFor(def);
    Report::Pages pages(data, ReportPaint::pageSizeFor(def, g));
    const ReportPaint::Heading heading = ReportPaint::headingFor(def, params, QString());
    w.title = heading.title;
    if (!ReportPaint::writePdf(pdf, pages, g, heading, def, {}, &w.error))
        return w;
    w.pages = pages.pageCount();
    // Pages are numbered from 0 and appended in order, so lines[k] belongs to the page whose foot
    // reads k + 1.
    for (int k = 0; k < w.pages; ++k) {
        QVector<Report::Line> lines;
        if (!pages.page(k, &lines)) {
            w.error = pages.error();
            return w;
        }
        w.lines << lines;
    }
    w.outline = pages.spool()->outline();
    return w;
}

// The bookmark titles of a PDF, in the order the file lists them.
QStringList bookmarkTitles(const QByteArray& pdf)
{
    QStringList titles;
    // FEFF is the byte order mark that opens a UTF-16 text string in a PDF. Asking for /Parent
    // straight after the title keeps out the document's own title, which has no parent entry.
    const QRegularExpression item(QStringLiteral("/Title <FEFF([0-9A-F]*)> /Parent"),
                                  QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the binary parts of the file pass through
    // without upsetting the search.
    for (auto it = item.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        // The hex digits are turned into bytes and read as pairs, high byte first: 00C9 gives the
        // bytes 00 and C9, then the character U+00C9, "É". The uchar casts matter because a plain
        // char may be signed, and C9 would then spread its sign over the high byte.
        const QByteArray utf16 = QByteArray::fromHex(it.next().captured(1).toLatin1());
        QString title;
        for (int i = 0; i + 1 < utf16.size(); i += 2)
            title += QChar(char16_t((uchar(utf16[i]) << 8) | uchar(utf16[i + 1])));
        titles << title;
    }
    return titles;
}

} // namespace

// The tests share one herd, built once in initTestCase. A test that changes a record has to put it
// back, or the tests after it see the change.
class tst_reportpdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesReadBack_data();
    void pagesReadBack();
    void bookmarksAreTheOutline();
    void textTheFontLacksGoesThroughQt();

private:
    std::unique_ptr<TestHerd> m_herd;
    QHash<QString, qint64> m_ids;
};

// Runs once, before the first test. The fixed date keeps whatever the reports derive from today
// the same on any day the tests run.
void tst_reportpdf::initTestCase()
{
    m_herd = std::make_unique<TestHerd>();
    m_ids = ReferenceHerd::build(*m_herd);
    Clock::setToday(ReferenceHerd::Today);
}

// One row for each .rpt file in the folder, sorted by name, so a report added there is tested
// without a change here.
void tst_reportpdf::pagesReadBack_data()
{
    QTest::addColumn<QString>("file");
    for (const QString& f :
         QDir(ReportsDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(f)) << f;
}

// Checks the document's properties first, then looks on each page for its foot, the title and the
// text of its lines. Presence is tested, not position or order.
void tst_reportpdf::pagesReadBack()
{
    QFETCH(QString, file);
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("report.pdf"));
    const Written w = writeReport(file, pdf);
    QVERIFY2(w.error.isEmpty(), qPrintable(w.error));

    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), w.pages);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), w.title);
    // This name tells the program's own writer from Qt's, whose producer begins with "Qt ". It
    // shows that the report did not take the fallback.
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Producer")), QStringLiteral("Ranchly"));
    // pdftotext ends each page with a form feed.
    const QStringList pageTexts =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // The form feed after the last page leaves one more, empty, part: 3 pages give 4 parts. The
    // check also keeps pageTexts[k] within range in the loop below.
    QVERIFY(pageTexts.size() >= w.pages);
    for (int k = 0; k < w.pages; ++k) {
        const QString text = squeezed(pageTexts[k]);
        const QString foot = QStringLiteral("Page %1 of %2").arg(k + 1).arg(w.pages);
        QVERIFY2(text.contains(foot), qPrintable(file + QStringLiteral(": no \"") + foot + '"'));
        QVERIFY(text.contains(w.title));
        for (const Report::Line& line : w.lines[k]) {
            // Columns kept for the CSV only are not printed.
            const auto& columns = w.definition.sections.value(line.section).columns;
            QStringList shown;
            // Stops at the shorter of the two lists. A section number with no definition yields no
            // columns, and so no cells to look for.
            for (int c = 0; c < line.cells.size() && c < columns.size(); ++c)
                if (columns[c].printed)
                    shown << line.cells[c];
            // The text of a chart block is left out of what the page must hold; for other kinds it
            // is looked for like a cell.
            if (line.kind != Report::Line::ChartBlock)
                shown << line.text;
            for (const QString& cell : shown)
                if (!cell.isEmpty())
                    QVERIFY2(text.contains(squeezed(cell)),
                             qPrintable(QStringLiteral("%1, page %2: \"%3\" is not there")
                                            .arg(file)
                                            .arg(k + 1)
                                            .arg(cell)));
        }
    }
}

void tst_reportpdf::bookmarksAreTheOutline()
{
    // Pasture Detail is grouped by location: a bookmark for each, under the
    // section, each leading to the page its group starts on.
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("detail.pdf"));
    const Written w = writeReport(QStringLiteral("Herd Detail.rpt"), pdf);
    QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
    // More than two entries means at least two besides the section's own, so the order of the
    // groups is really tested.
    QVERIFY(w.outline.size() > 2);
    QStringList expected;
    for (const Report::OutlineEntry& e : w.outline)
        expected << e.text;
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Joined into one string, a missing, extra or misplaced title fails the comparison, and the
    // message shows both lists whole.
    QCOMPARE(bookmarkTitles(bytes).join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
    // This entry asks a PDF reader to open the file with its bookmark panel showing.
    QVERIFY(bytes.contains("/PageMode /UseOutlines"));
    // A name beyond ASCII has to be among the entries, so the comparison above also covers the
    // UTF-16 form of the titles.
    QVERIFY(expected.contains(QStringLiteral("Émile's Trap")));
}

void tst_reportpdf::textTheFontLacksGoesThroughQt()
{
    // A description in a script the report's font has no glyphs for: the
    // report is written whole by Qt's writer, which looks further for them.
    const qint64 cow = m_ids.value(ReferenceHerd::Animal);
    // The old value is kept as a QVariant, so it can be written back as it was read.
    const QVariant before = m_herd->scalar(
        QStringLiteral("SELECT Description FROM AnimalHeader WHERE AnimalId = ?"), {cow});
    exec(QStringLiteral("UPDATE AnimalHeader SET Description = ? WHERE AnimalId = ?"),
         {QStringLiteral("牛 calm"), cow});
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("detail.pdf"));
    const Written w = writeReport(QStringLiteral("Herd Detail.rpt"), pdf);
    // Put back before any check, because a failing QVERIFY leaves the function at once and would
    // leave the altered description in the shared herd.
    exec(QStringLiteral("UPDATE AnimalHeader SET Description = ? WHERE AnimalId = ?"),
         {before, cow});
    QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), w.pages);
    QVERIFY(pdfInfo(pdf, QStringLiteral("Producer")).startsWith(QStringLiteral("Qt ")));
    // Only the Latin word is looked for, since the font Qt finds for the other character depends
    // on the machine.
    QVERIFY(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                .contains(QStringLiteral("calm")));
}

QTEST_MAIN(tst_reportpdf)
#include "tst_reportpdf.moc"
