// Spreadsheet and scale files: reading them, the dry run, and what is stored.
#include "db/database.h"
#include "db/dates.h"
#include "db/readconnection.h"
#include "maintenance/core/animalimport.h"
#include "maintenance/core/csvreader.h"
#include "maintenance/core/weightimport.h"
#include "register/core/weighings.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using ImportValues::Problem;

namespace {

// The fixed day for every import in these tests: it settles the century of two-digit years and
// decides which weighings lie in the future.
const QDate Today(2024, 6, 30);

// Writes a table as one string, such as "2:1|Angus/3:2|Hereford". The number before the colon is
// the line in the file, not the row's index, so a wrong line count shows up at once.
QString cells(const CsvReader::Table& t)
{
    QStringList rows;
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        QStringList row;
        // Goes by the row's own cell count, so a short row appears short and is not padded to the
        // number of headings.
        for (int c = 0; c < t.cellCount(r); ++c)
            row << t.cell(r, c).toString();
        rows << QStringLiteral("%1:").arg(t.line(r)) + row.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
}

// Every row of a query, cells joined by '|' (null as '-'), rows by '/'.
QString rows(const QString& sql)
{
    QSqlQuery q(Database::connection());
    // A failed query returns its own text, so the comparison fails with the SQL in the message and
    // cannot pass as an empty result.
    if (!q.exec(sql))
        return QStringLiteral("<failed: %1>").arg(sql);
    QStringList out;
    while (q.next()) {
        QStringList row;
        // Keeps null and empty text apart: in "71|-||B1" the price is null while the code after it
        // is an empty string.
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('/'));
}

// One line for each problem, in the order reported: "2 Tag [c7] Already in the herd..." is line,
// column, value and text. The tests compare it whole, so the order counts too.
QString problemsText(const QList<Problem>& problems)
{
    QStringList out;
    for (const Problem& p : problems)
        out << QStringLiteral("%1 %2 [%3] %4").arg(p.line).arg(p.column, p.value, p.text);
    return out.join(QLatin1Char('\n'));
}

// What the animal import stores, new rows only.
const QString NewAnimals = QStringLiteral(
    "SELECT a.Tag, t.TypeDesc, b.BreedName, p.PastureName, a.DOB, a.BirthWeight, "
    "a.PurchasePrice, a.GenealogyCode, (SELECT Tag FROM AnimalHeader s WHERE s.AnimalId = "
    "a.SireId), (SELECT Tag FROM AnimalHeader d WHERE d.AnimalId = a.DamId), a.Description, "
    "a.Color FROM AnimalHeader a JOIN Type t ON t.TypeId = a.TypeCode JOIN Breed b ON "
    "b.BreedId = a.Breed JOIN Pasture p ON p.PastureId = a.PastureId WHERE a.AnimalId > 3 "
    "ORDER BY a.AnimalId");

// The herd every case starts from: bull B1, cow C7, a sold cow S9.
void baseHerd(TestHerd& herd)
{
    // Angus and North Trap are added first and get id 1 each, which importsWeights relies on.
    const qint64 angus = herd.addBreed(QStringLiteral("Angus"));
    herd.addBreed(QStringLiteral("Hereford"));
    const qint64 north = herd.addPasture(QStringLiteral("North Trap"));
    herd.addPasture(QStringLiteral("Bull Pasture"));
    // The three animals take ids 1 to 3. NewAnimals selects AnimalId > 3 to leave them out, so a
    // fourth animal here would have to change that query as well.
    herd.addAnimal(QStringLiteral("B1"), 2, angus, north);
    herd.addAnimal(QStringLiteral("C7"), 1, angus, north);
    herd.addAnimal(QStringLiteral("S9"), 1, angus, north, 1);
}

// Parses bytes that are expected to be readable. On a failure it only logs the error and still
// returns the table, so the calling test fails at its own check.
CsvReader::Table readBytes(const QByteArray& bytes)
{
    const CsvReader::Result r = CsvReader::parse(bytes, QStringLiteral("herd.csv"));
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    return r.table;
}

// Runs the whole path of an import: parse, guess the columns from the headings, agree to the names
// in accept, then write. With goodOnly false a single problem stops everything.
AnimalImport::Written importAnimals(const TestHerd& herd, const QByteArray& bytes,
                                    const QStringList& accept = {}, bool goodOnly = false)
{
    const CsvReader::Table table = readBytes(bytes);
    AnimalImport::Mapping m = AnimalImport::guessMapping(table, Today);
    // Each name goes into both sets, so a test need not say whether it is a breed or a location.
    // Names are folded first, so the spelling in the file may differ in case.
    for (const QString& a : accept) {
        m.acceptedBreeds.insert(ImportValues::fold(a));
        m.acceptedLocations.insert(ImportValues::fold(a));
    }
    return AnimalImport::write(herd.databasePath(), table, m, Today, goodOnly);
}

} // namespace

class tst_csvimport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test, so a clock moved elsewhere cannot carry over.
    void init() { Clock::setToday(Today); }

    // Bytes as spreadsheets and scale indicators write them.
    void readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("headings");
        QTest::addColumn<QString>("rows");
        QTest::newRow("comma") << QByteArray("Tag,Breed\n1,Angus\n2,Hereford\n") << "Comma"
                               << "UTF-8"
                               << "Tag|Breed"
                               << "2:1|Angus/3:2|Hereford";
        // The comma in 512,5 stays inside the value, and the carriage returns do not end up in the
        // last cell.
        QTest::newRow("semicolon, CRLF")
            << QByteArray("Tag;Weight\r\n1;512,5\r\n2;498\r\n") << "Semicolon"
            << "UTF-8"
            << "Tag|Weight"
            << "2:1|512,5/3:2|498";
        QTest::newRow("tab, commas in values")
            << QByteArray("Tag\tNotes\n1\tred, polled\n") << "Tab"
            << "UTF-8"
            << "Tag|Notes"
            << "2:1|red, polled";
        // The mark must be taken off; left in place it would become part of the first heading, and
        // "Tag" would not match.
        QTest::newRow("UTF-8 with byte order mark")
            << QByteArray("\xEF\xBB\xBFTag,Notes\n1,Caf\xC3\xA9\n") << "Comma"
            << "UTF-8 with byte order mark"
            << "Tag|Notes"
            << "2:1|Café";
        // The byte E9 followed by a space is not valid UTF-8, which rules that encoding out. The 9
        // after the euro sign is written as \x39 because a plain 9 would be read as part of the
        // \x80 escape.
        QTest::newRow("Windows-1252")
            << QByteArray("Tag,Notes\n1,Caf\xE9 \x80\x39 \x93quoted\x94\n") << "Comma"
            << "Windows-1252"
            << "Tag|Notes"
            << "2:1|Café €9 “quoted”";
        // The length is given because the text holds zero bytes, at which it would otherwise end.
        // Two bytes of mark and nine characters of two bytes make 20, so the data stops after the
        // x, without the last line break.
        QTest::newRow("UTF-16 from a spreadsheet's Unicode text")
            << QByteArray("\xFF\xFET\0a\0g\0\t\0N\0\n\0001\0\t\0x\0\n\0", 20) << "Tab"
            << "UTF-16"
            << "Tag|N"
            << "2:1|x";
        QTest::newRow("quoted line breaks and quotes")
            << QByteArray("Tag,Notes,Color\n1,\"line one\nline \"\"two\"\"\",Red\n2,plain,Black\n")
            << "Comma"
            << "UTF-8"
            << "Tag|Notes|Color"
            << "2:1|line one\nline \"two\"|Red/4:2|plain|Black";
        QTest::newRow("blank lines and short rows")
            << QByteArray("Tag,Breed,Color\n\n1,Angus\n,,\n2,Hereford,Red") << "Comma"
            << "UTF-8"
            << "Tag|Breed|Color"
            << "3:1|Angus/5:2|Hereford|Red";
        // The cell comes through letter for letter, with its quotes, since they do not stand at
        // the start of the value.
        QTest::newRow("a formula is text")
            << QByteArray("Tag,Notes\n1,=HYPERLINK(\"/etc\")\n") << "Comma"
            << "UTF-8"
            << "Tag|Notes"
            << "2:1|=HYPERLINK(\"/etc\")";
    }
    void readsTheFile()
    {
        QFETCH(QByteArray, bytes);
        // The file name is only used in messages; the content comes from the bytes.
        const CsvReader::Result r = CsvReader::parse(bytes, QStringLiteral("herd.csv"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // QTEST compares the value with the column of that name in the current data row.
        QTEST(CsvReader::delimiterName(r.table.delimiter), "delimiter");
        QTEST(CsvReader::encodingName(r.table.encoding), "encoding");
        QTEST(r.table.headings.join(QLatin1Char('|')), "headings");
        QTEST(cells(r.table), "rows");
    }

    void refusesWhatHoldsNoRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << "The file herd.csv is empty.";
        QTest::newRow("blank lines only")
            << QByteArray("\r\n\r\n") << "The file herd.csv is empty.";
        QTest::newRow("headings only")
            << QByteArray("Tag,Breed,Type\r\n")
            << "The file herd.csv holds only a line of headings, no rows to bring in.";
        QTest::newRow("quote never closed")
            << QByteArray("Tag,Notes\n1,ok\n2,\"open\n3,x\n")
            << "The file herd.csv cannot be read: the quoted value that starts on line 3 is "
               "never closed.";
    }
    void refusesWhatHoldsNoRows()
    {
        QFETCH(QByteArray, bytes);
        const CsvReader::Result r = CsvReader::parse(bytes, QStringLiteral("herd.csv"));
        QVERIFY(!r.ok);
        QTEST(r.error, "error");
    }

    // The form is the column's, never the cell's.
    void dateFormsByColumn_data()
    {
        QTest::addColumn<QStringList>("column");
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("ambiguous");
        QTest::addColumn<QString>("firstDate");
        using F = DateColumn::Form;
        // The form is passed as an int, so the enum need not be registered with Qt's meta-type
        // system.
        QTest::newRow("ISO") << QStringList{"2024-12-31", "2023-01-05"} << int(F::Iso) << false
                             << "2024-12-31";
        QTest::newRow("month first") << QStringList{"12/31/2024", "1/5/2023"}
                                     << int(F::MonthDayYear) << false << "2024-12-31";
        // 31 cannot be a month, so the first cell settles the form for the column.
        QTest::newRow("day first with dots") << QStringList{"31.12.2024", "05.01.2023"}
                                             << int(F::DayMonthYear) << false << "2024-12-31";
        // 03/04/2024 could be read either way, but 25/04/2024 in the same column cannot. The first
        // cell is therefore 3 April and not March 4.
        QTest::newRow("day first, seen in one cell")
            << QStringList{"03/04/2024", "25/04/2024"} << int(F::DayMonthYear) << false
            << "2024-04-03";
        // No number in the column is above 12, so nothing decides. Month first is taken and the
        // guess is marked as ambiguous.
        QTest::newRow("either way: month first, told")
            << QStringList{"03/04/2024", "05/06/2023"} << int(F::MonthDayYear) << true
            << "2024-03-04";
        // The 27 in the first cell settles month first. The empty cell does not count as unread,
        // and the time after the last date is ignored.
        QTest::newRow("two-digit years, as a spreadsheet shows them")
            << QStringList{"02/27/24", "05/20/16", "", "12/01/98 0:00"} << int(F::MonthDayYear)
            << false << "2024-02-27";
    }
    void dateFormsByColumn()
    {
        QFETCH(QStringList, column);
        QFETCH(int, form);
        // The guess asks for cells by index through the lambda. It hands out views into column,
        // which stays alive for the whole call.
        const DateColumn::Guess g = DateColumn::guess(
            column.size(), [&](qsizetype i) { return QStringView(column[i]); }, Today);
        QCOMPARE(int(g.form), form);
        QTEST(g.ambiguous, "ambiguous");
        QCOMPARE(g.unread, 0);
        QTEST(DateColumn::read(column.first(), g.form, Today).toString(Qt::ISODate), "firstDate");
        // The last cell of this row, 12/01/98 with a time, has to become 1998 and not 2098.
        if (QTest::currentDataTag() ==
            QLatin1String("two-digit years, as a spreadsheet shows them"))
            QCOMPARE(DateColumn::read(column.last(), g.form, Today), QDate(1998, 12, 1));
    }

    // The cases of a herd brought in: what is stored when every row passes,
    // and the problems (with nothing stored) when one does not.
    void importsAnimals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("problems");
        const QString header =
            QStringLiteral("Tag,Type,Breed,Location,DOB,Birth Weight,Sire,Dam\n");
        auto file = [&](const char* rows) { return (header + QString::fromUtf8(rows)).toUtf8(); };

        // Type, breed and location match regardless of case and of spaces around them, and are
        // stored under the herd's own spelling. The sire b1 likewise finds B1, and the empty dam
        // leaves no link.
        QTest::newRow("comma, ISO dates, parents in the herd")
            << file("201,Heifer Calf,Angus,North Trap,2024-02-27,71,B1,C7\n"
                    "202,bull calf,hereford, north trap ,2024-03-03,1050.5,b1,\n")
            << QStringList()
            << "201|Heifer Calf|Angus|North Trap|2024-02-27|71|-||B1|C7||/"
               "202|Bull Calf|Hereford|North Trap|2024-03-03|1050.5|-||B1|-||"
            << "";
        // 80,5 is read as 80.5, and 1.250,00 as 1250, which is stored in ten-thousandths as
        // 12500000. The headings Pasture, Birth Date and BW are recognised as other names for the
        // usual columns.
        QTest::newRow("semicolon, day.month.year, decimal comma, price")
            << QByteArray("Tag;Type;Breed;Pasture;Birth Date;BW;Price\n"
                          "301;Steer;Angus;North Trap;31.12.2023;80,5;1.250,00\n")
            << QStringList() << "301|Steer|Angus|North Trap|2023-12-31|80.5|12500000||-|-||"
            << "";
        // Kind, Paddock and Colour are recognised as well, and the line break inside the quoted
        // note is kept in the stored description.
        QTest::newRow("tab, month/day/year, quoted line break, BOM, Windows-1252 text")
            << QByteArray("\xEF\xBB\xBFTag\tKind\tBreed\tPaddock\tDOB\tNotes\tColour\n"
                          "401\tCow\tAngus\tNorth Trap\t3/14/2019\t\"Bought\nat Miles\"\tRed\n")
            << QStringList() << "401|Cow|Angus|North Trap|2019-03-14|-|-||-|-|Bought\nat Miles|Red"
            << "";
        // The columns that the file does not have, such as DOB and Price, are stored as null and
        // raise no problem.
        QTest::newRow("Windows-1252")
            << QByteArray("Tag,Type,Breed,Location,Notes\n501,Cow,Angus,North Trap,Caf\xE9\n")
            << QStringList() << "501|Cow|Angus|North Trap|-|-|-||-|-|Café|"
            << "";
        QTest::newRow("sire and dam in the same file, before and after")
            << file("601,Heifer Calf,Angus,North Trap,,,B2,602\n"
                    "602,Cow,Angus,North Trap,,,,\n"
                    "B2,Bull,Angus,North Trap,,,,\n")
            << QStringList()
            << "601|Heifer Calf|Angus|North Trap|-|-|-||B2|602||/"
               "602|Cow|Angus|North Trap|-|-|-||-|-||/B2|Bull|Angus|North Trap|-|-|-||-|-||"
            << "";
        // Wagyu and wagyu count as one new breed, and the spelling met first is the one stored for
        // both animals.
        QTest::newRow("new breed and location agreed to")
            << file("701,Cow,Wagyu,South Trap,,,,\n702,Cow,wagyu,North Trap,,,,\n")
            << QStringList{"Wagyu", "South Trap"}
            << "701|Cow|Wagyu|South Trap|-|-|-||-|-||/702|Cow|Wagyu|North Trap|-|-|-||-|-||"
            << "";
        // The same breed without consent: the row is refused and the expected stored text is
        // empty.
        QTest::newRow("new breed refused")
            << file("701,Cow,Wagyu,North Trap,,,,\n") << QStringList() << ""
            << "2 Breed [Wagyu] Not in the list of breeds; it is added only when you agree.";
        // One row reports both its faults, so the user sees them together. The date has the right
        // form but February has no 30th, and the formula is not worked out to 80.
        QTest::newRow("a bad number and a bad date")
            << file("801,Cow,Angus,North Trap,2024-02-30,=2*40,,\n") << QStringList() << ""
            << "2 DOB [2024-02-30] Does not read as a date in the form Year-month-day "
               "(2024-12-31).\n2 Birth Weight [=2*40] Does not read as a number.";
        // The herd's tags are looked up after the other checks of a row: its
        // problem still stands between the ones before and after it.
        QTest::newRow("a tag already in the herd, and twice in the file")
            << file("c7,Cow,Holstein,North Trap,2024-02-30,,,\nS9,Cow,Angus,North Trap,,,,\n"
                    "900,Cow,Angus,North Trap,,,,\n900,Cow,Angus,North Trap,,,,\n")
            << QStringList() << ""
            << "2 Breed [Holstein] Not in the list of breeds; it is added only when you agree.\n"
               "2 Tag [c7] Already in the herd: an active animal has this tag.\n"
               "2 DOB [2024-02-30] Does not read as a date in the form Year-month-day "
               "(2024-12-31).\n"
               "5 Tag [900] The same tag is on line 4.";
        QTest::newRow("an unknown sire, two dams of one tag, a calf of a bad dam")
            << file("910,Heifer Calf,Angus,North Trap,,,B9,C7\n911,Cow,Angus,North Trap,,,,\n"
                    "911,Heifer,Angus,North Trap,,,,\n912,Steer Calf,Angus,North Trap,,,,911\n"
                    "913,Cow,Holstein,North Trap,,,,\n914,Heifer Calf,Angus,North Trap,,,,913\n")
            << QStringList() << ""
            << "2 Sire [B9] No bull in the herd or in the file has this tag.\n"
               "4 Tag [911] The same tag is on line 3.\n"
               "5 Dam [911] More than one cow or heifer in the herd or in the file has this tag "
               "(2).\n"
               "6 Breed [Holstein] Not in the list of breeds; it is added only when you agree.\n"
               "7 Dam [913] The dam on line 6 has problems and is not brought in.";
        // The six characters of 123456 are refused and not shortened to 12345, which could be
        // another animal's tag. An empty breed gets its own message, different from an unknown
        // one.
        QTest::newRow("texts too long are told, never cut; a type that is none")
            << file("123456,Cow,Angus,North Trap,,,,\n920,Yak,Angus,North Trap,,,,\n"
                    "921,Cow,,North Trap,,,,\n")
            << QStringList() << ""
            << "2 Tag [123456] Longer than the 5 characters that Brand or Ear Tag # holds.\n"
               "3 Type [Yak] Not a type of animal; the types are Cow, Bull, Heifer, Steer, "
               "Heifer Calf, Feeder, Stocker, Bull Calf, Steer Calf, Leased Bull, AI Bull.\n"
               "4 Breed [] No breed is given.";
    }
    void importsAnimals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, accept);
        QFETCH(QString, problems);
        TestHerd herd;
        baseHerd(herd);
        // Pairs each breed with each location, 2 x 2 = 4 rows here, so one query notices an
        // addition to either table.
        const QString before = rows(QStringLiteral("SELECT * FROM Breed, Pasture"));
        const AnimalImport::Written w = importAnimals(herd, bytes, accept);
        QCOMPARE(problemsText(w.plan.problems), problems);
        // A run either has no problems and succeeds or has some and is refused; ok and refused
        // must be opposites here.
        QCOMPARE(w.ok, problems.isEmpty());
        QCOMPARE(w.refused, !problems.isEmpty());
        // Checked for refused files too. There the expected text is empty, which proves that the
        // good rows of a bad file were not stored either.
        QTEST(rows(NewAnimals), "stored");
        if (!w.ok) // nothing at all: no animal, no breed, no location
            QCOMPARE(rows(QStringLiteral("SELECT * FROM Breed, Pasture")), before);
    }

    // Importing only the good rows leaves the others and their calves out.
    void importsOnlyTheGoodRows()
    {
        TestHerd herd;
        baseHerd(herd);
        // Row 2 needs a breed that nobody agreed to, and calf 3 names row 2 as its dam, so both
        // drop out. Tags 1 and 4 remain.
        const AnimalImport::Written w = importAnimals(
            herd,
            "Tag,Type,Breed,Location,Dam\n1,Cow,Angus,North Trap,\n2,Cow,Wagyu,North Trap,\n"
            "3,Heifer Calf,Angus,North Trap,2\n4,Heifer Calf,Angus,North Trap,1\n",
            {}, true);
        QVERIFY2(w.ok, qPrintable(w.error));
        QCOMPARE(w.animals, 2);
        // The plan still lists Wagyu as new, for the user to decide on, but addedBreeds stays
        // empty because its only row was left out.
        QCOMPARE(w.plan.newBreeds.size(), 1);
        QCOMPARE(w.plan.newBreeds.first().name, QStringLiteral("Wagyu"));
        QCOMPARE(w.addedBreeds, QStringList());
        // The left join keeps tag 1, which has no dam, in the result.
        QCOMPARE(rows(QStringLiteral("SELECT a.Tag, d.Tag FROM AnimalHeader a LEFT JOIN "
                                     "AnimalHeader d ON d.AnimalId = a.DamId WHERE a.AnimalId > 3 "
                                     "ORDER BY a.AnimalId")),
                 QStringLiteral("1|-/4|1"));
    }

    // A real spreadsheet's export: LibreOffice Calc writes dates as shown
    // (two-digit years), prices with $ and thousands, quotes doubled.
    void importsASpreadsheetExport_data()
    {
        QTest::addColumn<QString>("file");
        // The folder is a string literal set by the build, so it joins the text after it when
        // compiled.
        const QString dir = QStringLiteral(RANCHLY_FIXTURE_DIR "/spreadsheet/");
        QTest::newRow("comma, UTF-8") << dir + "herd-libreoffice.csv";
        QTest::newRow("semicolon, Windows-1252") << dir + "herd-libreoffice-semicolon-1252.csv";
        // Where LibreOffice is installed (scripts/install-deps.sh installs it),
        // the export is made afresh here; an export that fails fails the test.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // Without LibreOffice the two stored exports are still tested; only the third row is
        // missing.
        if (!soffice.isEmpty()) {
            // Static, because the rows are run after this function has returned and the exported
            // file must still be there.
            static QTemporaryDir out;
            QProcess lo;
            // Gives the child process a home folder of its own, so it neither reads nor changes
            // the user's LibreOffice profile. The environment of the test itself stays the same.
            lo.setProcessEnvironment([&] {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("HOME"), out.path());
                return env;
            }());
            lo.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                               QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,"
                                              "false,true,true"),
                               QStringLiteral("--outdir"), out.path(), dir + "herd.ods"});
            // Waits up to five minutes. A failed export is only logged here; the row is added all
            // the same and then fails when its file cannot be read.
            if (!lo.waitForFinished(300000) || lo.exitStatus() != QProcess::NormalExit ||
                lo.exitCode() != 0)
                qWarning("soffice: %s%s", lo.readAllStandardOutput().constData(),
                         lo.readAllStandardError().constData());
            QTest::newRow("exported now by LibreOffice") << out.filePath("herd.csv");
        }
    }
    void importsASpreadsheetExport()
    {
        QFETCH(QString, file);
        TestHerd herd;
        baseHerd(herd);
        const CsvReader::Result read = CsvReader::readFile(file);
        QVERIFY2(read.ok, qPrintable(read.error));
        AnimalImport::Mapping m = AnimalImport::guessMapping(read.table, Today);
        // The guessed columns and date form are checked before anything is written, so a wrong
        // guess is told apart from a fault in storing.
        QCOMPARE(m.columnOf(AnimalImport::Field::Description), 10);
        QCOMPARE(int(m.dateForm[size_t(AnimalImport::Field::Dob)]),
                 int(DateColumn::Form::MonthDayYear));
        const AnimalImport::Written w =
            AnimalImport::write(herd.databasePath(), read.table, m, Today, false);
        QVERIFY2(w.ok, qPrintable(problemsText(w.plan.problems) + w.error));
        // The prices are in ten-thousandths again: 11005000 is 1100.50. Calves 201 and 202 are
        // linked to B7 and to cows that arrive in the same file.
        QCOMPARE(rows(NewAnimals),
                 QStringLiteral(
                     "101|Cow|Angus|North Trap|2019-03-14|78|12500000|982000123456701|-|-|Bought "
                     "at Miles City, \"Red\" line|Black/"
                     "102|Cow|Hereford|North Trap|2018-04-02|82|11005000|982000123456702|-|-|"
                     "Calved easy\nKeep|Red/"
                     "B7|Bull|Angus|Bull Pasture|2016-05-20|90|45000000||-|-|Herd sire|Black/"
                     "201|Heifer Calf|Angus|North Trap|2024-02-27|71|-|982000123456711|B7|101|"
                     "Café's pick|/"
                     "202|Bull Calf|Hereford|North Trap|2024-03-03|105|-||B7|102||Red"));
    }

    // The command line: the same engine, headings mapped by name; a row that
    // fails lists the problems, exits 2 and writes nothing.
    void theToolImportsOrRefuses()
    {
        FILE_HERD_ONLY();
        TestHerd herd;
        baseHerd(herd);
        const QString path = herd.dataFolder();
        Database::close(); // the tool takes the herd's lock itself
        QTemporaryDir dir;
        // Writes a small input file and returns its full path. Using a name again replaces the
        // earlier content, as happens with scale.csv below.
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        // Runs the import tool and returns its exit code, standard output and standard error,
        // waiting at most 60 seconds.
        auto run = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral(RANCHLY_IMPORT_TOOL), args);
            p.waitForFinished(60000);
            return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                                   QString::fromUtf8(p.readAllStandardError()));
        };
        const QString bad = write("bad.csv", "Tag,Type,Breed,Location,Sire,Ranch\n"
                                             "10,Cow,Angus,North Trap,,x\n"
                                             "11,Heifer Calf,Wagyu,North Trap,B9,x\n");
        auto [code, out, err] = run({"--csv", bad, path});
        QCOMPARE(code, 2);
        // A heading that no field knows is only mentioned, on standard output. It is not among the
        // problems that stop the import.
        QCOMPARE(out, QStringLiteral("Column \"Ranch\" is not brought in: no field has that "
                                     "heading.\n"));
        QCOMPARE(err, QStringLiteral("line 3, Breed \"Wagyu\": Not in the list of breeds; it is "
                                     "added only when you agree.\n"
                                     "line 3, Sire \"B9\": No bull in the herd or in the file has "
                                     "this tag.\n"
                                     "1 of 2 rows have problems. Nothing was written.\n"));
        const QString good = write("good.csv", "Tag,Type,Breed,Location\n10,Cow,Wagyu,East\n");
        // The dry run accepts the new names but stores nothing: the real run after it still
        // reports both Wagyu and East as added.
        std::tie(code, out, err) = run({"--csv", good, path, "--dry-run", "--add-new"});
        QCOMPARE(code, 0);
        QCOMPARE(out, QStringLiteral("1 row: 1 can be brought in, 0 have problems. Nothing was "
                                     "written (dry run).\n"));
        std::tie(code, out, err) = run({"--csv", good, path, "--add-new"});
        QCOMPARE(code, 0);
        QCOMPARE(out, QStringLiteral("Brought in 1 animal.\nBreeds added: Wagyu.\n"
                                     "Locations added: East.\n"));
        // An unreadable file gives the same exit code as rows with problems, and the message names
        // it by its full path.
        std::tie(code, out, err) = run({"--csv", write("empty.csv", ""), path});
        QCOMPARE(code, 2);
        QCOMPARE(err, QStringLiteral("The file %1 is empty.\n").arg(dir.filePath("empty.csv")));

        // Weights from the scale: the same rule, one bad line and nothing is recorded.
        const QString scale = write("scale.csv", "Tag,Weight\nB1,1850\nS9,900\n");
        std::tie(code, out, err) = run({"--weights", scale, path});
        QCOMPARE(code, 2);
        QCOMPARE(err, QStringLiteral("line 3, Tag \"S9\": No active animal has this tag.\n"
                                     "1 of 2 lines have problems. Nothing was written.\n"));
        std::tie(code, out, err) =
            run({"--weights", write("scale.csv", "Tag,Weight\nB1,1850\n"), path});
        QCOMPARE(code, 0);
        QCOMPARE(out, QStringLiteral("Brought in 1 weighing of 1 animal.\n"));

        // Opens the herd again for the checks, after the last run of the tool has ended.
        QVERIFY(Database::open(path).ok);
        // Tag 10 stood in the refused file, the dry run and the real import. A single row shows
        // that only the last of these wrote it.
        QCOMPARE(rows(QStringLiteral("SELECT Tag FROM AnimalHeader WHERE AnimalId > 3")),
                 QStringLiteral("10"));
        // The scale file has no date column, so the weighing is dated today. The tool is a
        // separate process that the pinned clock does not reach, hence the real current date. The
        // source is the file's name without its folder.
        QCOMPARE(rows(QStringLiteral("SELECT a.Tag, w.WeighDate, w.Weight, w.Source, "
                                     "a.CurrentWeight FROM Weighing w JOIN AnimalHeader a ON "
                                     "a.AnimalId = w.AnimalId")),
                 QStringLiteral("B1|%1|1850|scale.csv|1850")
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    // Scale lines: matched to one active animal by EID or tag, never guessed.
    void importsWeights()
    {
        TestHerd herd;
        baseHerd(herd);
        // The EID of the scale file is matched against GenealogyCode, so cow C7 can be found
        // without a tag.
        exec(QStringLiteral("UPDATE AnimalHeader SET GenealogyCode = '982000000000007' WHERE "
                            "Tag = 'C7'"));
        const qint64 angus = 1, north = 1;
        // Two active animals with the same tag, so that a line for D1 has no single owner.
        herd.addAnimal(QStringLiteral("D1"), 1, angus, north);
        herd.addAnimal(QStringLiteral("D1"), 1, angus, north);
        const QByteArray scale = "EID,Tag,Weight,Date\n"
                                 "982000000000007,,1210,06/01/2024\n"
                                 ",b1,1850.5,06/01/2024\n"
                                 ",S9,1100,06/01/2024\n"
                                 ",D1,1000,06/01/2024\n"
                                 ",B1,0,06/02/2024\n"
                                 ",B1,1800,07/04/2024\n";
        const CsvReader::Table table = readBytes(scale);
        WeightImport::Mapping m = WeightImport::guessMapping(table, Today);
        // Bytes in memory have no file name, so the source to store with each weighing is set by
        // hand.
        m.source = QStringLiteral("chute.csv");
        WeightImport::Written w = WeightImport::write(herd.databasePath(), table, m, Today, false);
        QVERIFY(w.refused);
        // The dates could be read either way and are taken month first, so 07/04/2024 is July 4,
        // after the pinned June 30.
        QCOMPARE(problemsText(w.plan.problems),
                 QStringLiteral("4 Tag [S9] No active animal has this tag.\n"
                                "5 Tag [D1] More than one active animal has this tag (2).\n"
                                "6 Weight [0] A weight must be more than 0.\n"
                                "7 Date [07/04/2024] The date lies after today."));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Weighing")), QStringLiteral("0"));

        // The same table with only the good lines wanted: the two weighings are stored and each
        // becomes the animal's current weight.
        w = WeightImport::write(herd.databasePath(), table, m, Today, true);
        QVERIFY2(w.ok, qPrintable(w.error));
        QCOMPARE(w.weighings, 2);
        QCOMPARE(rows(QStringLiteral("SELECT a.Tag, w.WeighDate, w.Weight, w.Source, "
                                     "a.CurrentWeight FROM Weighing w JOIN AnimalHeader a ON "
                                     "a.AnimalId = w.AnimalId ORDER BY w.WeighingId")),
                 QStringLiteral("C7|2024-06-01|1210|chute.csv|1210/"
                                "B1|2024-06-01|1850.5|chute.csv|1850.5"));

        // The same file again: every line is already recorded.
        w = WeightImport::write(herd.databasePath(), table, m, Today, true);
        QCOMPARE(w.weighings, 0);
        QVERIFY(problemsText(w.plan.problems)
                    .contains(QStringLiteral("2 EID [982000000000007] This weighing is already "
                                             "recorded.")));

        // An older weighing brought in later leaves the current weight alone;
        // Cattle Detail reads the gains between them.
        const CsvReader::Table older =
            readBytes("Tag;Wt;Weighed\nB1;1.790,5;2024-05-02\nB1;1.700;2024-04-02\n");
        m = WeightImport::guessMapping(older, Today);
        // 1.790,5 shows that the comma is the decimal mark in this column. That settles 1.700 as
        // 1700 and not 1.7.
        QCOMPARE(int(m.decimal), int(ImportValues::DecimalMark::Comma));
        w = WeightImport::write(herd.databasePath(), older, m, Today, false);
        QVERIFY2(w.ok, qPrintable(problemsText(w.plan.problems) + w.error));
        // Both new weighings are dated before June 1, so the weight of that day remains the
        // current one.
        QCOMPARE(rows(QStringLiteral("SELECT CurrentWeight FROM AnimalHeader WHERE Tag = 'B1'")),
                 QStringLiteral("1850.5"));
        QList<Weighings::Entry> shown;
        // B1 has id 1, and the two newest of its three weighings are asked for, newest first.
        QVERIFY(Weighings::latest(1, 2, &shown));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].date, QDate(2024, 6, 1));
        // 1850.5 less 1790.5 is 60, over the 30 days from May 2 to June 1.
        QCOMPARE(*shown[0].dailyGain, 60.0 / 30);
        QCOMPARE(shown[1].date, QDate(2024, 5, 2));
        // 1790.5 less 1700 is 90.5, over the 30 days from April 2 to May 2. The oldest weighing is
        // not among the two shown but is still used for this gain.
        QCOMPARE(*shown[1].dailyGain, 90.5 / 30);
    }

    // Cancelling a big import writes nothing.
    void cancelWritesNothing()
    {
        TestHerd herd;
        baseHerd(herd);
        QByteArray bytes = "Tag,Type,Breed,Location\n";
        // The numbers from 0 to 4999 give unique tags of at most four characters, so no row fails
        // and only the cancel can stop the import.
        for (int i = 0; i < 5000; ++i)
            bytes += QByteArray::number(i) + ",Cow,Angus,North Trap\n";
        const CsvReader::Table table = readBytes(bytes);
        std::atomic<bool> cancel{false};
        // The progress callback sets the flag once more than three quarters are done, so the
        // import is stopped well into its work and not before it starts.
        const AnimalImport::Written w = AnimalImport::write(
            herd.databasePath(), table, AnimalImport::guessMapping(table, Today), Today, false,
            &cancel, [&](qint64 done, qint64 total) {
                if (done > total * 3 / 4)
                    cancel = true;
            });
        QVERIFY(w.cancelled);
        QVERIFY(!w.ok);
        // Only the three animals of the base herd are there, so whatever was done before the
        // cancel left no rows behind.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM AnimalHeader")), QStringLiteral("3"));
    }
};

// These tests need no widgets, so the guiless macro is enough and they run without a display.
QTEST_GUILESS_MAIN(tst_csvimport)
#include "tst_csvimport.moc"
