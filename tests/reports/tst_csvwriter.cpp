/*
 * Checks how text is written to CSV, above all that a value a spreadsheet would run as a formula
 * gets a leading apostrophe while a plain signed number stays as it is. A table of single values
 * goes through the row writer and through the guard and quote steps on their own. The same two
 * tags then go from one herd through a report section and through the grid export, and both must
 * come out alike. Last, a device that takes half of its first write and refuses the next shows
 * that the write error reaches the caller.
 */
#include "reports/core/animalgrid.h"
#include "reports/core/animalgridmodel.h"
#include "reports/core/csvwriter.h"
#include "reports/core/gridexport.h"
#include "reports/core/reportcsv.h"
#include "reports/core/reportdata.h"
#include "testsupport.h"

#include "db/database.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

namespace {

// A disk that fills up: the first write goes half through, the next fails
// with the system's words.
class FillingDevice : public QIODevice {
public:
    FillingDevice() { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        // What has been written doubles as the state: anything in it means the first write is over
        // and the disk is full.
        if (!written.isEmpty()) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        // Only half the bytes are taken and that count returned, so the caller has to come back
        // with the rest to meet the failure.
        written.append(data, len / 2);
        return len / 2;
    }
};

} // namespace

class tst_csvwriter : public QObject {
    Q_OBJECT

private slots:
    // The one formula rule: text that a spreadsheet would run gets an
    // apostrophe; a plain number, signed or not, stays a number.
    void theFormulaRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("equals") << "=1+2"
                                << "'=1+2";
        QTest::newRow("at") << "@cmd"
                            << "'@cmd";
        QTest::newRow("plus text") << "+A1"
                                   << "'+A1";
        QTest::newRow("minus text") << "-x"
                                    << "'-x";
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        // The apostrophe does not remove the need for quotes: a carriage return or a comma still
        // has the whole field quoted, while a tab does not.
        QTest::newRow("carriage return") << "\rx"
                                         << "\"'\rx\"";
        QTest::newRow("negative tag") << "-12"
                                      << "-12";
        QTest::newRow("plus number") << "+1"
                                     << "+1";
        QTest::newRow("negative amount") << "-1234.50"
                                         << "-1234.50";
        QTest::newRow("a lone minus") << "-"
                                      << "'-";
        QTest::newRow("two points") << "-1.2.3"
                                    << "'-1.2.3";
        QTest::newRow("equals inside") << "Red=Angus"
                                       << "Red=Angus";
        QTest::newRow("formula with comma") << "=A1,B1"
                                            << "\"'=A1,B1\"";
    }
    void theFormulaRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(QString::fromUtf8(Csv::row({text})), written + QStringLiteral("\r\n"));
        // The guard runs before the quoting, so the apostrophe lands inside the quotes: =A1,B1
        // becomes '=A1,B1 and then "'=A1,B1".
        QCOMPARE(Csv::quoteField(Csv::guardFormula(text)), written);
    }

    // A report, the grid and Export Data write a tag the same way.
    void everyWriterFollowsTheRule()
    {
        TestHerd herd;
        const qint64 p = herd.addPasture(QStringLiteral("North"));
        const qint64 b = herd.addBreed(QStringLiteral("Angus"));
        herd.addAnimal(QStringLiteral("-12"), 1, b, p);
        herd.addAnimal(QStringLiteral("-x"), 1, b, p);

        const Report::Loaded loaded = Report::parse(
            R"({"title": "T", "sections": [{"sql": "SELECT Tag FROM AnimalHeader ORDER BY AnimalId",
                "columns": [{"heading": "Tag", "field": "Tag"}]}]})",
            QStringLiteral("T.rpt"));
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        Report::Connection c;
        Report::Data data(loaded.definition, c.db(), {});
        QBuffer report;
        report.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY2(ReportCsv::writeSection(data, 0, &report, {}, &error), qPrintable(error));
        QCOMPARE(report.data(), QByteArray("Tag\r\n-12\r\n'-x\r\n"));

        auto rows = std::make_shared<AnimalGrid::Rows>();
        QVERIFY2(
            AnimalGrid::load(Database::openReader(), AnimalGrid::Status::All, rows.get(), &error),
            qPrintable(error));
        AnimalGridModel model;
        model.setRows(rows);
        QTemporaryDir out;
        const QString grid = out.filePath(QStringLiteral("grid.csv"));
        QVERIFY2(
            GridExport::writeCsv(grid, *model.rows(), model.shownRows(), {AnimalGrid::Tag}, &error),
            qPrintable(error));
        // Splitting at the line feed leaves a carriage return on each line and an empty piece
        // after the last. The rows are sorted since their order is not the point here; by byte
        // value the apostrophe comes before the minus and the minus before T.
        QList<QByteArray> lines = fileBytes(grid).split('\n');
        std::sort(lines.begin(), lines.end());
        QCOMPARE(lines, QList<QByteArray>({"", "'-x\r", "-12\r", "Tag\r"}));
    }

    // A full disk is told in the system's words, never as "Unknown error".
    void aFullDiskIsToldAsSuch()
    {
        FillingDevice disk;
        QString error;
        // One call with 1000 bytes becomes two writes: the first takes 500, the second returns -1.
        QVERIFY(!Csv::writeAll(&disk, QByteArray(1000, 'x'), &error));
        QCOMPARE(error, QStringLiteral("No space left on device"));
        QCOMPARE(disk.written.size(), 500);
    }
};

QTEST_GUILESS_MAIN(tst_csvwriter)
#include "tst_csvwriter.moc"
