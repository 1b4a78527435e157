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
#include <QtTest>

using Report::Line;

namespace {

const QString ReportsDir = QStringLiteral(RANCHLY_SOURCE_DIR "/REPORTS");
const QString ReferencesDir = QStringLiteral(RANCHLY_SOURCE_DIR "/tests/reports/references");

bool updating()
{
    return qEnvironmentVariableIntValue("RANCHLY_UPDATE_REFERENCES") == 1;
}

QString cells(const QStringList& list)
{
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
    const ReportPaint::Geometry g = ReportPaint::geometryFor(def);
    Report::Pages pages(data, g.linesPerPage(), ReportPaint::ChartLines);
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
        if (x != y)
            return QStringLiteral("%1, line %2:\n  expected: %3\n  got:      %4")
                .arg(name)
                .arg(i + 1)
                .arg(QString::fromUtf8(x.trimmed()), QString::fromUtf8(y.trimmed()));
    }
    return QString();
}

} // namespace

class tst_reportreferences : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void references_data();
    void references();
    void everyReferenceHasItsFile();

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
    QTest::addColumn<QString>("file");
    const QStringList files =
        QDir(ReportsDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void tst_reportreferences::references()
{
    QFETCH(QString, file);
    Clock::setToday(ReferenceHerd::Today);
    QTemporaryDir scratch;
    const Output out = render(QDir(ReportsDir).filePath(file), scratch.path());
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));

    const QDir dir(QDir(ReferencesDir).filePath(QFileInfo(file).completeBaseName()));
    if (updating()) {
        QVERIFY(QDir().mkpath(dir.path()));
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
    QVERIFY2(dir.exists(),
             qPrintable(QStringLiteral("%1 has no reference output: run "
                                       "tools/update-report-references.sh \"%1\" and read the "
                                       "new files before committing them")
                            .arg(file)));
    QStringList expectedFiles = dir.entryList(QDir::Files, QDir::Name);
    QStringList gotFiles = out.files.keys();
    gotFiles.sort();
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
    for (const QString& ref : QDir(ReferencesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY2(bases.contains(ref),
                 qPrintable(QStringLiteral("tests/reports/references/%1 belongs to no report "
                                           "file")
                                .arg(ref)));
}

QTEST_MAIN(tst_reportreferences)
#include "tst_reportreferences.moc"
