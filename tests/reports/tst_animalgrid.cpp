// The animal grid's rows, filter, order, groups and export files, without a window.
#include "testsupport.h"

#include "db/database.h"
#include "db/statements.h"
#include "reports/core/animalgrid.h"
#include "reports/core/animalgridmodel.h"
#include "reports/core/csvwriter.h"
#include "reports/core/gridexport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

using namespace AnimalGrid;

namespace {

// Ten animals chosen so that one herd serves the filter, sort, group and export tests. Each test
// that reads the database builds its own Herd before calling read(), so no test sees another's
// changes.
struct Herd {
    TestHerd herd;
    QHash<QString, qint64> ids; // by tag

    Herd()
    {
        const qint64 north = herd.addPasture(QStringLiteral("North Range"));
        // The odd capital matters: filters must match it as "north", and groups must place it
        // before "North Range" because g comes before r. An order by character code would put the
        // capital N first.
        const qint64 gate = herd.addPasture(QStringLiteral("nOrth gate"));
        const qint64 south = herd.addPasture(QStringLiteral("South"));
        const qint64 angus = herd.addBreed(QStringLiteral("Angus"));
        const qint64 hereford = herd.addBreed(QStringLiteral("Hereford"));
        // Types 1 to 4 show in the grid as Cow, Bull, Heifer and Steer. Status 0 is active, 1 sold
        // and 2 dead. The returned id is kept by tag so that tests need not assume its value.
        auto add = [&](const QString& tag, int type, qint64 breed, qint64 pasture, int status,
                       const QString& desc) {
            ids[tag] = herd.addAnimal(tag, type, breed, pasture, status, desc);
        };
        // Tags and descriptions carry the awkward characters: comma, quote, line break, formula,
        // non-ASCII letter and negative number for the export, and apostrophe, percent, underscore
        // and star for the filter. Changing one shifts the expected lists below.
        add("12A", 1, angus, north, 0, "Big, red");
        add("120", 2, hereford, gate, 0, "Says \"hi\"");
        add("O'Brien", 3, angus, south, 0, "line1\nline2");
        add("50%", 1, hereford, south, 0, "=SUM(A1:A2)");
        add("a_b", 4, angus, north, 0, QString::fromUtf8("Éclair"));
        add("x*y", 1, angus, north, 0, "-5");
        add(QString::fromUtf8("ÉLAN"), 1, angus, south, 1, "sold");
        add("D1", 1, angus, south, 2, "dead");
        add("SD", 1, angus, south, 2, "sold and dead");
        // The breed is given as 999 instead of an id from addBreed. The expected lists leave this
        // animal out, even for active animals and for all, so a row whose breed cannot be found is
        // not listed.
        add("NoBreed", 1, 999, south, 0, "breed gone");
        // Now both dead and sold, this animal belongs in two status lists, yet only once in the
        // list of all.
        execSql("UPDATE AnimalHeader SET SoldCheckbox = 1 WHERE Tag = 'SD'");
        // SireId is the plain number 120, not ids["120"]; the grid is expected to show those
        // digits.
        execSql("UPDATE AnimalHeader SET DOB = '2020-03-15', SireId = 120, User1 = 'u' "
                "WHERE Tag = '12A'");
        execSql("UPDATE AnimalHeader SET DOB = '2021-01-02' WHERE Tag = '120'");
        execSql("UPDATE AnimalHeader SET DOB = '2019-12-31' WHERE Tag = 'a_b'");
    }
};

// Ends the whole run when loading fails, since QVERIFY can't be used in a function that returns a
// value. The Herd must exist before the call.
std::shared_ptr<Rows> read(Status status)
{
    auto rows = std::make_shared<Rows>();
    QString error;
    if (!load(Database::openReader(), status, rows.get(), &error))
        qFatal("grid read failed: %s", qPrintable(error));
    return rows;
}

// shownRows() holds row numbers into rows(), already filtered and in display order. Going through
// them instead of model indexes gives animals alone, even when the model is grouped.
QStringList tags(const AnimalGridModel& model)
{
    QStringList out;
    for (const quint32 r : model.shownRows())
        out << model.rows()->cell(r, Tag);
    return out;
}

// Lets a test compare which animals are listed without fixing their order; both sides must pass
// through it.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Builds the full-width list that setFilterTexts takes, one text per column, with unnamed columns
// left empty. Column numbers must be below ColumnCount, as they index the list directly.
QStringList filters(const QList<QPair<int, QString>>& cells)
{
    QStringList f(ColumnCount);
    for (const auto& [c, text] : cells)
        f[c] = text;
    return f;
}

} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data fills a table, and its partner
// then runs once for each row of it. The class has no fields, so nothing carries over between
// slots.
class TestAnimalGrid : public QObject {
    Q_OBJECT
private slots:
    void statusesListTheirAnimals_data();
    void statusesListTheirAnimals();
    void cellsShowAsTheGridShowsThem();
    void filterMatchesPrefixesWithoutCase_data();
    void filterMatchesPrefixesWithoutCase();
    void headingSortOrdersAndKeepsTheFilter();
    void groupsNestInGroupingOrderWithCounts();
    void exportFilesReadBack();
    void csvFieldsAreQuotedAndGuarded_data();
    void csvFieldsAreQuotedAndGuarded();
    void reportAnimalIsWrittenToTheParameterTable();
};

void TestAnimalGrid::statusesListTheirAnimals_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    const QStringList active = {"12A", "120", "O'Brien", "50%", "a_b", "x*y"};
    QTest::newRow("Active") << int(Status::Active) << active;
    QTest::newRow("Dead, also sold") << int(Status::Dead) << QStringList{"D1", "SD"};
    QTest::newRow("Sold, also dead")
        << int(Status::Sold) << QStringList{QString::fromUtf8("ÉLAN"), "SD"};
    QTest::newRow("All with location, type and breed")
        << int(Status::All) << (active + QStringList{QString::fromUtf8("ÉLAN"), "D1", "SD"});
}

void TestAnimalGrid::statusesListTheirAnimals()
{
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    Herd h;
    // The status travels through the test table as an int and is turned back into the enum here.
    const auto rows = read(Status(status));
    QStringList got;
    for (qsizetype r = 0; r < rows->size(); ++r)
        got << rows->cell(r, Tag);
    QCOMPARE(sorted(got), sorted(expected));
    QCOMPARE(rows->total(), rows->size());
}

void TestAnimalGrid::cellsShowAsTheGridShowsThem()
{
    Herd h;
    AnimalGridModel model;
    model.setRows(read(Status::Active));
    // Narrowing to one animal makes row 0 certain to be 12A, whatever order the rows were read in.
    model.setFilterTexts(filters({{Tag, "12A"}}));
    QCOMPARE(model.rowCount(), 1);
    QStringList shown;
    for (int c = 0; c < ColumnCount; ++c)
        shown << model.index(0, c).data().toString();
    // Values appear as display text: type 1 becomes "Cow", the stored 2020-03-15 becomes
    // "03/15/2020", and columns without a value are empty. The list also fixes the column order,
    // since cells are read by column number.
    QCOMPARE(shown,
             (QStringList{"North Range", "Cow", "12A", "Angus", "Big, red",
                          QString::number(h.ids["12A"]), "", "03/15/2020", "u", "", "120", ""}));
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(headings(), (QStringList{"Location", "Type", "Tag", "Breed", "Description", "ID",
                                      "Color", "DOB", "User1", "User2", "SireId", "DamId"}));
}

void TestAnimalGrid::filterMatchesPrefixesWithoutCase_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("prefix without case")
        << filters({{Location, "no"}}) << QStringList{"12A", "120", "a_b", "x*y"};
    // The seventh character decides: "north r" fits "North Range" but not "nOrth gate", so 120
    // drops out.
    QTest::newRow("longer prefix")
        << filters({{Location, "NORTH R"}}) << QStringList{"12A", "a_b", "x*y"};
    QTest::newRow("two columns, AND")
        << filters({{Location, "north"}, {Tag, "12"}}) << QStringList{"12A", "120"};
    QTest::newRow("two columns narrower")
        << filters({{Location, "north r"}, {Tag, "12"}}) << QStringList{"12A"};
    // Taken literally, three spaces would match no location; instead all nine listed animals must
    // remain.
    QTest::newRow("blanks are no filter")
        << filters({{Location, "   "}})
        << QStringList{"12A", "120", "O'Brien", "50%", "a_b", "x*y", QString::fromUtf8("ÉLAN"),
                       "D1",  "SD"};
    QTest::newRow("apostrophe is text") << filters({{Tag, "o'"}}) << QStringList{"O'Brien"};
    QTest::newRow("percent is text") << filters({{Tag, "50%"}}) << QStringList{"50%"};
    // As a wildcard this would match every tag. As text it matches none, because "50%" contains
    // the sign but does not begin with it.
    QTest::newRow("percent no wildcard") << filters({{Tag, "%"}}) << QStringList{};
    QTest::newRow("underscore is text") << filters({{Tag, "a_"}}) << QStringList{"a_b"};
    QTest::newRow("underscore no wildcard") << filters({{Tag, "_"}}) << QStringList{};
    QTest::newRow("star is text") << filters({{Tag, "x*"}}) << QStringList{"x*y"};
    QTest::newRow("star no wildcard") << filters({{Tag, "*"}}) << QStringList{};
    // Folding only ASCII letters would keep é and É apart and lose this match.
    QTest::newRow("non-ASCII without case")
        << filters({{Tag, QString::fromUtf8("él")}}) << QStringList{QString::fromUtf8("ÉLAN")};
    QTest::newRow("number column by digits") << filters({{SireId, "12"}}) << QStringList{"12A"};
    QTest::newRow("number column, other text") << filters({{SireId, "x"}}) << QStringList{};
    QTest::newRow("date as shown") << filters({{Dob, "03/1"}}) << QStringList{"12A"};
    // The filter works on the shown "03/15/2020", which does not begin with the year, although the
    // stored date does.
    QTest::newRow("date not as stored") << filters({{Dob, "2020"}}) << QStringList{};
    // Only an entirely blank filter is ignored. Here the trailing space counts, and "South" has
    // none.
    QTest::newRow("text kept untrimmed") << filters({{Location, "south "}}) << QStringList{};
}

void TestAnimalGrid::filterMatchesPrefixesWithoutCase()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, expected);
    Herd h;
    AnimalGridModel model;
    // All statuses are loaded because the non-ASCII case needs the sold animal.
    model.setRows(read(Status::All));
    model.setFilterTexts(filter);
    QCOMPARE(sorted(tags(model)), sorted(expected));
    // Without groups, the model's row count is the number of matching animals, so it must agree
    // with the list from shownRows().
    QCOMPARE(model.rowCount(), expected.size());
}

void TestAnimalGrid::headingSortOrdersAndKeepsTheFilter()
{
    Herd h;
    AnimalGridModel model;
    model.setRows(read(Status::Active));
    // Plain text order would put "120" before "12A", since 0 sorts before A; comparing the digits
    // as numbers gives 12, 50, 120.
    model.sortBy(Tag, Qt::AscendingOrder);
    // The lists' one order of text: digits as numbers, case left aside.
    QCOMPARE(tags(model), (QStringList{"12A", "50%", "120", "a_b", "O'Brien", "x*y"}));
    model.sortBy(Tag, Qt::DescendingOrder);
    QCOMPARE(tags(model), (QStringList{"x*y", "O'Brien", "a_b", "120", "50%", "12A"}));
    // Dates by date, the empty ones first.
    model.sortBy(Dob, Qt::AscendingOrder);
    // The first three are the undated animals, whose order among themselves is not tested. By
    // date, 2019-12-31, 2020-03-15 and 2021-01-02 give a_b, 12A, 120; sorting the shown
    // month-first text would give the reverse.
    QCOMPARE(tags(model).mid(3), (QStringList{"a_b", "12A", "120"}));
    model.sortBy(Id, Qt::DescendingOrder);
    QCOMPARE(tags(model), (QStringList{"x*y", "a_b", "50%", "O'Brien", "120", "12A"}));

    // A filter stays applied through a sort.
    model.setFilterTexts(filters({{Location, "north"}}));
    model.sortBy(Tag, Qt::AscendingOrder);
    QCOMPARE(tags(model), (QStringList{"12A", "120", "a_b", "x*y"}));
    QCOMPARE(model.filterTexts()[Location], QStringLiteral("north"));
    // Back to the order of reading.
    model.setFilterTexts({});
    // Column -1 stands for no heading sort, so the rows return to the sequence in which they were
    // loaded.
    model.sortBy(-1, Qt::AscendingOrder);
    // This local list hides the read() function for the rest of the body.
    QStringList read;
    for (qsizetype r = 0; r < model.rows()->size(); ++r)
        read << model.rows()->cell(r, Tag);
    QCOMPARE(tags(model), read);
}

void TestAnimalGrid::groupsNestInGroupingOrderWithCounts()
{
    Herd h;
    AnimalGridModel model;
    model.setRows(read(Status::Active));
    model.setGroupColumns({Location, Type});

    // Every level as "value (count)", depth first.
    QStringList tree;
    // A std::function, captured by reference, lets the lambda call itself. A failed QVERIFY inside
    // it returns from the current call only, while still marking the test as failed.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            // parent() must undo index() at each level, including the top, where the parent is the
            // invalid index.
            QVERIFY(model.parent(i) == parent);
            if (model.isGroup(i)) {
                tree << QString(depth * 2, ' ') + i.data().toString();
                walk(i, depth + 1);
            } else {
                tree << QString(depth * 2, ' ') + model.index(r, Tag, parent).data().toString();
            }
        }
    };
    walk(QModelIndex(), 0);
    // Counts are of animals, not subgroups: North Range has two type groups but shows 3, from two
    // cows and one steer.
    QCOMPARE(tree,
             (QStringList{"Location: nOrth gate (1)", "  Type: Bull (1)", "    120",
                          "Location: North Range (3)", "  Type: Cow (2)", "    12A", "    x*y",
                          "  Type: Steer (1)", "    a_b", "Location: South (2)", "  Type: Cow (1)",
                          "    50%", "  Type: Heifer (1)", "    O'Brien"}));

    // The heading sort orders the rows inside their groups, and a grouped
    // column's own order follows it.
    model.sortBy(Tag, Qt::DescendingOrder);
    model.setGroupColumns({Location});
    // Locations keep their ascending order while tags run downwards inside each: 120, then x*y,
    // a_b, 12A, then O'Brien, 50%.
    QCOMPARE(tags(model), (QStringList{"120", "x*y", "a_b", "12A", "O'Brien", "50%"}));
    model.sortBy(Location, Qt::DescendingOrder);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Location: South (2)"));
    // A filter leaves only the groups that still hold animals.
    model.setFilterTexts(filters({{Tag, "5"}}));
    // At the top level of a grouped model rowCount() counts groups. Only 50% starts with "5", so
    // South remains and its count falls from 2 to 1.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Location: South (1)"));
}

void TestAnimalGrid::exportFilesReadBack()
{
    Herd h;
    AnimalGridModel model;
    model.setRows(read(Status::Active));
    model.sortBy(Tag, Qt::AscendingOrder);
    // Deliberately unlike the grid's column order, so the files must follow this list.
    const QList<int> columns = {Tag, Description, Location, Id};
    const QString folder = exportFolder();
    // The export folder must lie inside this herd's own data folder, which keeps the files written
    // below within the test's data.
    QCOMPARE(QDir(folder).absolutePath(), QDir(h.herd.dataFolder()).filePath("user"));
    QVERIFY(GridExport::ensureFolder(folder));
    const QString csvPath = QDir(folder).filePath(GridExport::CsvFileName);
    const QString htmlPath = QDir(folder).filePath(GridExport::HtmlFileName);
    QString error;
    QVERIFY2(GridExport::writeCsv(csvPath, *model.rows(), model.shownRows(), columns, &error),
             qPrintable(error));
    QVERIFY2(GridExport::writeHtml(htmlPath, *model.rows(), model.shownRows(), columns, &error),
             qPrintable(error));

    QList<QStringList> expected = {{"Tag", "Description", "Location", "ID"}};
    // The tag order is spelled out instead of taken from the model, so the files' line order is
    // checked independently.
    for (const QString tag : {"12A", "50%", "120", "a_b", "O'Brien", "x*y"}) {
        // Finds the row number by tag, because rows() is not in sorted order and cell() needs its
        // row number.
        const quint32 r = [&] {
            for (const quint32 x : model.shownRows())
                if (model.rows()->cell(x, Tag) == tag)
                    return x;
            return quint32(0);
        }();
        QStringList line;
        for (int c : columns)
            line << model.rows()->cell(r, c);
        expected << line;
    }

    // CSV through Python's csv module; the formula-like cell comes back guarded.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to read the CSV back");
    QProcess p;
    // Strict decoding and strict parsing make Python fail on malformed input, which the exit code
    // then reveals. The empty newline setting leaves line breaks inside quoted cells untouched,
    // and JSON carries them back intact.
    p.start(python, {"-c",
                     "import csv,json,sys\n"
                     "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
                     "    print(json.dumps(list(csv.reader(f, strict=True))))",
                     csvPath});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QList<QStringList> csv;
    for (const QJsonValue& line : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        csv << line.toVariant().toStringList();
    QList<QStringList> guarded = expected;
    // Row 2 follows the heading and 12A; column 1 is the description. The "-5" of x*y stays as it
    // is, being a number.
    guarded[2][1] = "'=SUM(A1:A2)"; // the 50% row
    QCOMPARE(csv, guarded);
    // Checked on raw bytes, because the parsed result shows neither the CRLF line ends nor extra
    // bytes before the first heading.
    QVERIFY(fileBytes(csvPath).startsWith("Tag,Description,Location,ID\r\n"));

    // HTML as XML: well formed, UTF-8, the table's cells as the grid shows them.
    QFile f(htmlPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QList<QStringList> table;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each tr opens a new list, which the cells after it fill; a cell before any tr would have
        // no list to go to.
        if (xml.isStartElement() && xml.name() == QLatin1String("tr"))
            table << QStringList();
        else if (xml.isStartElement() &&
                 (xml.name() == QLatin1String("td") || xml.name() == QLatin1String("th")))
            table.last() << xml.readElementText();
    }
    // The loop also ends on a parse error, so this tells a complete read from one that was cut
    // short.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Compared with the unguarded list: the apostrophe before a formula belongs to the CSV only.
    QCOMPARE(table, expected);
    QVERIFY(fileBytes(htmlPath).contains("<meta charset=\"utf-8\"/>"));
    // The parser has already turned escapes back into characters, so the escaped apostrophe can
    // only be seen in the bytes.
    QVERIFY(fileBytes(htmlPath).contains("O&#39;Brien"));
    QVERIFY(fileBytes(htmlPath).contains(QString::fromUtf8("Éclair").toUtf8()));
}

void TestAnimalGrid::csvFieldsAreQuotedAndGuarded_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "North"
                           << "North";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    QTest::newRow("formula") << "=1+2"
                             << "'=1+2";
    QTest::newRow("at sign") << "@cmd"
                             << "'@cmd";
    QTest::newRow("plus text") << "+A1"
                               << "'+A1";
    // A leading minus alone is not enough for a guard: "-5" reads as a number and stays, while
    // "-x" below gets the apostrophe.
    QTest::newRow("negative number stays") << "-5"
                                           << "-5";
    QTest::newRow("minus text") << "-x"
                                << "'-x";
    // Both rules apply, with the apostrophe inside the quotes.
    QTest::newRow("formula with comma") << "=A1,B1"
                                        << "\"'=A1,B1\"";
}

void TestAnimalGrid::csvFieldsAreQuotedAndGuarded()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QCOMPARE(QString::fromUtf8(Csv::row({field, QStringLiteral("x")})),
             written + QStringLiteral(",x\r\n"));
    // The guard must come first. Quoting "=A1,B1" first would put a quote mark in front and hide
    // the equals sign from it. The line above checks that row() gives the same result.
    QCOMPARE(Csv::quoteField(Csv::guardFormula(field)), written);
}

void TestAnimalGrid::reportAnimalIsWrittenToTheParameterTable()
{
    Herd h;
    QVERIFY(writeReportAnimal(h.ids["120"]));
    QCOMPARE(h.herd.scalar("SELECT animalid FROM AnimalIDLookup").toLongLong(), h.ids["120"]);
    // The table must hold this one animal and no other row after the write.
    QCOMPARE(h.herd.scalar("SELECT count(*) FROM AnimalIDLookup").toInt(), 1);
}

// Runs on a core application without a GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestAnimalGrid)
#include "tst_animalgrid.moc"
