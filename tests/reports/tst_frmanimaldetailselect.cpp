// Animal Inquiry driven as a user drives it: typing filters, heading clicks,
// grouping, double click, export and print.
#include "testsupport.h"

#include "db/statements.h"
#include "reports/animalgridview.h"
#include "reports/core/animalgridmodel.h"
#include "reports/filterheader.h"
#include "reports/frmanimaldetailselect.h"
#include "reports/grouparea.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace AnimalGrid;

namespace {

// Four active animals and one sold one, each id kept under its tag. Nook and North both match "N"
// but only North matches "Nor", and the lower-case a1 shows whether a sort ignores case.
struct Fixture {
    TestHerd herd;
    QHash<QString, qint64> ids;

    Fixture()
    {
        const qint64 north = herd.addPasture("North");
        const qint64 nook = herd.addPasture("Nook");
        const qint64 south = herd.addPasture("South");
        const qint64 angus = herd.addBreed("Angus");
        ids["B2"] = herd.addAnimal("B2", 1, angus, north, 0, "first");
        ids["a1"] = herd.addAnimal("a1", 2, angus, nook, 0, "second");
        ids["C3"] = herd.addAnimal("C3", 1, angus, south, 0, "third");
        ids["O'Neil"] = herd.addAnimal("O'Neil", 2, angus, north, 0, "fourth");
        ids["S1"] = herd.addAnimal("S1", 1, angus, south, 1, "sold");
    }
};

// Rows are read while the event loop runs, so the wait polls for up to 20 seconds. A failed check
// in a helper ends only the helper: the test is marked as failed, but the calling slot goes on.
void waitForRows(frmanimaldetailselect& w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.isReading(), 20000);
    // A window that has not been shown would never be exposed, so that wait is only for visible
    // ones. The events handled after it let pending layout settle before a caller works out where
    // to click.
    if (w.isVisible()) {
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
    }
}

QStringList shownTags(const frmanimaldetailselect& w)
{
    QStringList out;
    for (const quint32 r : w.model()->shownRows())
        out << w.model()->rows()->cell(r, Tag);
    return out;
}

// For checks where the order is not the point. Plain string order is by character code, so upper
// case comes first and a1 ends the list.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

QList<FilterHeader::Style> styles(const frmanimaldetailselect& w)
{
    QList<FilterHeader::Style> s;
    for (int c = 0; c < ColumnCount; ++c)
        s << w.header()->style(c);
    return s;
}

// Expected styles for the whole header, so a comparison also fails when a heading sorted earlier
// keeps its arrow.
QList<FilterHeader::Style> only(int column, FilterHeader::Style style)
{
    QList<FilterHeader::Style> s(ColumnCount, FilterHeader::Reset);
    s[column] = style;
    return s;
}

void clickHeading(frmanimaldetailselect& w, int column)
{
    FilterHeader* h = w.header();
    // Mouse events of a header go to its viewport, so the point is in viewport coordinates: the
    // middle of the column, six pixels from the top.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 6);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

void dropHeading(GroupArea* area, int column, const QPoint& at)
{
    // The column travels as decimal text under the header's own mime type. The mime data lives on
    // the stack, which is enough because event() handles the drop before it returns. The cast
    // below is needed because event() is public in QObject but protected in QWidget.
    QMimeData mime;
    mime.setData(QLatin1String(FilterHeader::ColumnMimeType), QByteArray::number(column));
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the area: the application passes drops on only during a real drag.
    static_cast<QObject*>(area)->event(&drop);
}

// Looks only at top-level rows, so it is meant for an ungrouped grid; a tag that is filtered out
// gives an invalid index.
QModelIndex rowOfTag(const frmanimaldetailselect& w, const QString& tag)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->index(r, Tag).data().toString() == tag)
            return w.model()->index(r, Tag);
    return {};
}

} // namespace

class TestFrmAnimalDetailSelect : public QObject {
    Q_OBJECT
private slots:
    void opensOnActiveAndSwitchesStatus();
    void typingNarrowsAndKeepsTheCursor();
    void headingClicksCycleTheSortAndItsPictures();
    void headingsDroppedAboveGroupTheRows();
    void doubleClickWritesTheAnimalAndAsksForItsReport();
    void exportWritesBesideTheDatabasesFolder();
    void printGridOpensAMaximisedPreview();
    void closeAndEscapeLeaveTheWindow();
};

// The window is modal over the home screen: a way out that does nothing
// leaves the program stuck.
void TestFrmAnimalDetailSelect::closeAndEscapeLeaveTheWindow()
{
    Fixture f;
    for (const char* way : {"Close", "Escape", "Alt+C"}) {
        frmanimaldetailselect w;
        bool done = false;
        // exec() blocks until the window closes, so the steps are queued beforehand and run inside
        // its event loop.
        QTimer::singleShot(0, &w, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!w.isReading(), 20000);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (qstrcmp(way, "Close") == 0)
                w.findChild<QPushButton*>("cmdClose")->click();
            else if (qstrcmp(way, "Escape") == 0)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
            // Accepted is used for the forced close because a proper way out gives Rejected: the
            // check of the result then fails for a window that had to be let go. The timer belongs
            // to w and dies with it, so it does nothing after a normal close.
            done = true;
            // A window that stayed is let go, so the failure shows and the test ends.
            QTimer::singleShot(2000, &w, [&w] { w.done(QDialog::Accepted); });
        });
        const int result = w.exec();
        QVERIFY2(done, way);
        QVERIFY2(!w.isVisible(), way);
        QVERIFY2(result == QDialog::Rejected, way);
    }
}

void TestFrmAnimalDetailSelect::opensOnActiveAndSwitchesStatus()
{
    Fixture f;
    frmanimaldetailselect w;
    waitForRows(w);
    QVERIFY(w.findChild<QRadioButton*>("Option1")->isChecked());
    QCOMPARE(sorted(shownTags(w)), (QStringList{"B2", "C3", "O'Neil", "a1"}));
    QCOMPARE(w.findChild<QLabel*>("lblHint")->text(),
             QStringLiteral("Double click beside animal to view a detailed report."));
    QCOMPARE(w.groupArea()->findChild<QLabel*>("lblGroupArea")->text(),
             QStringLiteral("Drag a column header here to group by that column"));
    QVERIFY(!w.header()->sectionsMovable());

    // A status change starts afresh: no filter, no sort, plain headings.
    QTest::keyClicks(w.header()->filterCell(Tag), "B");
    clickHeading(w, Tag);
    // The filter may take effect a moment after typing, so the count is polled. Waiting until only
    // B2 is left makes sure there is a filter in force for the status change to clear.
    QTRY_COMPARE(w.model()->rowCount(), 1);
    w.findChild<QRadioButton*>("Option4")->click();
    waitForRows(w);
    QCOMPARE(sorted(shownTags(w)), (QStringList{"B2", "C3", "O'Neil", "S1", "a1"}));
    QCOMPARE(w.header()->filterCell(Tag)->text(), QString());
    QCOMPARE(styles(w), QList<FilterHeader::Style>(ColumnCount, FilterHeader::Reset));
    QCOMPARE(w.model()->sortColumn(), -1);
    w.findChild<QRadioButton*>("Option3")->click();
    waitForRows(w);
    QCOMPARE(shownTags(w), QStringList{"S1"});
    QVERIFY(MessageService::takeShown().isEmpty());
}

void TestFrmAnimalDetailSelect::typingNarrowsAndKeepsTheCursor()
{
    Fixture f;
    frmanimaldetailselect w;
    w.show();
    waitForRows(w);
    QLineEdit* location = w.header()->filterCell(Location);
    location->setFocus();
    QTest::keyClicks(location, "N");
    QTRY_COMPARE(sorted(shownTags(w)), (QStringList{"B2", "O'Neil", "a1"}));
    QTest::keyClicks(location, "or");
    QTRY_COMPARE(sorted(shownTags(w)), (QStringList{"B2", "O'Neil"}));
    QCOMPARE(location->text(), QStringLiteral("Nor"));
    // Key clicks are sent straight to the cell whether it has focus or not, so focus and caret are
    // checked on their own: a real user would lose the next letter if filtering moved either.
    QCOMPARE(QApplication::focusWidget(), location);
    QCOMPARE(location->cursorPosition(), 3);

    // An apostrophe is only text; the Tag cell narrows further (AND).
    QLineEdit* tag = w.header()->filterCell(Tag);
    QTest::keyClicks(tag, "o'");
    QTRY_COMPARE(shownTags(w), QStringList{"O'Neil"});
    QVERIFY(MessageService::takeShown().isEmpty());

    // Blanks are no filter; the group/move box clears every cell.
    location->setText("   ");
    tag->clear();
    QTest::keyClick(tag, Qt::Key_Space);
    QTRY_COMPARE(w.model()->rowCount(), 4);
    // The space typed before is still in the cell, so its text is now " C". No row is left because
    // the space counts once other text follows it; trimmed, the filter would have found C3.
    QTest::keyClicks(tag, "C");
    QTRY_COMPARE(w.model()->rowCount(), 0);
    w.findChild<QCheckBox*>("Check2")->click();
    QCOMPARE(w.header()->filterTexts(), QStringList(ColumnCount));
    QCOMPARE(w.model()->rowCount(), 4);
}

void TestFrmAnimalDetailSelect::headingClicksCycleTheSortAndItsPictures()
{
    Fixture f;
    frmanimaldetailselect w;
    w.show();
    waitForRows(w);
    clickHeading(w, Tag);
    // Case is ignored: by character code a1 would come last. Unlike filtering, the sort is done
    // when the click returns, so nothing is polled.
    QCOMPARE(shownTags(w), (QStringList{"a1", "B2", "C3", "O'Neil"}));
    QCOMPARE(styles(w), only(Tag, FilterHeader::Ascending));
    clickHeading(w, Tag);
    QCOMPARE(shownTags(w), (QStringList{"O'Neil", "C3", "B2", "a1"}));
    QCOMPARE(styles(w), only(Tag, FilterHeader::Descending));
    // A third click goes back to ascending; there is no unsorted step in the cycle.
    clickHeading(w, Tag);
    QCOMPARE(styles(w), only(Tag, FilterHeader::Ascending));
    clickHeading(w, Type);
    QCOMPARE(styles(w), only(Type, FilterHeader::Ascending));
    QCOMPARE(w.model()->index(0, Type).data().toString(), QStringLiteral("Bull"));

    // The filter typed before a sort still narrows the rows after it.
    QTest::keyClicks(w.header()->filterCell(Location), "So");
    // S1 is in South too, but it is sold and not in the list of active animals.
    QTRY_COMPARE(shownTags(w), QStringList{"C3"});
    clickHeading(w, Tag);
    QCOMPARE(shownTags(w), QStringList{"C3"});
    QCOMPARE(w.header()->filterCell(Location)->text(), QStringLiteral("So"));
}

void TestFrmAnimalDetailSelect::headingsDroppedAboveGroupTheRows()
{
    Fixture f;
    frmanimaldetailselect w;
    w.show();
    waitForRows(w);
    GroupArea* area = w.groupArea();
    // Not while the box is clear.
    dropHeading(area, Location, QPoint(10, 10));
    QCOMPARE(area->columns(), QList<int>{});

    // Check2 has to be ticked first: it makes the headings movable and lets the area take a drop.
    w.findChild<QCheckBox*>("Check2")->click();
    QVERIFY(w.header()->sectionsMovable());
    dropHeading(area, Type, QPoint(10, 10));
    QCOMPARE(area->columns(), QList<int>{Type});
    // The Type chip must have its place before the next drop, which is put in order by its x
    // position.
    QApplication::processEvents();
    // Dropped left of the Type chip: Location becomes the outer group.
    dropHeading(area, Location, QPoint(1, 10));
    QCOMPARE(area->columns(), (QList<int>{Location, Type}));
    QCOMPARE(w.model()->groupColumns(), (QList<int>{Location, Type}));
    QStringList top;
    // Once grouped, the top-level rows are the outer groups, labelled with heading, value and
    // number of animals; the inner groups are their children.
    for (int r = 0; r < w.model()->rowCount(); ++r)
        top << w.model()->index(r, 0).data().toString();
    QCOMPARE(top,
             (QStringList{"Location: Nook (1)", "Location: North (2)", "Location: South (1)"}));
    const QModelIndex north = w.model()->index(1, 0);
    QCOMPARE(w.model()->index(0, 0, north).data().toString(), QStringLiteral("Type: Bull (1)"));
    QCOMPARE(w.model()->index(1, 0, north).data().toString(), QStringLiteral("Type: Cow (1)"));
    QVERIFY(w.grid()->isExpanded(north));
    w.grid()->collapse(north);
    QVERIFY(!w.grid()->isExpanded(north));

    // Removing the outer group regroups everything by Type alone, so the count for bulls now
    // covers B2 and C3 from both pastures.
    area->removeColumn(Location);
    QCOMPARE(w.model()->groupColumns(), QList<int>{Type});
    QCOMPARE(w.model()->index(0, 0).data().toString(), QStringLiteral("Type: Bull (2)"));
}

void TestFrmAnimalDetailSelect::doubleClickWritesTheAnimalAndAsksForItsReport()
{
    Fixture f;
    frmanimaldetailselect w;
    w.show();
    waitForRows(w);
    QSignalSpy asked(&w, &frmanimaldetailselect::animalReportRequested);
    const QModelIndex c3 = rowOfTag(w, "C3");
    QVERIFY(c3.isValid());
    const QPoint at = w.grid()->visualRect(c3).center();
    // A user's double click begins with a single one, so one is sent first; the count of 1 below
    // shows that the single click asks for nothing.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toLongLong(), f.ids["C3"]);
    // The chosen id is also written to AnimalIDLookup; after the next double click the same query
    // gives the id of B2 instead.
    QCOMPARE(f.herd.scalar("SELECT animalid FROM AnimalIDLookup").toLongLong(), f.ids["C3"]);

    // Beside the animal (its row selector) does the same.
    QWidget* selectors = w.grid()->findChild<QWidget*>("rowSelectors");
    const QModelIndex b2 = rowOfTag(w, "B2");
    // The selector strip shares the rows' vertical positions, so y comes from the grid and x lies
    // just inside the strip.
    QTest::mouseDClick(selectors, Qt::LeftButton, {},
                       QPoint(5, w.grid()->visualRect(b2).center().y()));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(f.herd.scalar("SELECT animalid FROM AnimalIDLookup").toLongLong(), f.ids["B2"]);

    // Below the last row: nothing written, nothing asked.
    QTest::keyClicks(w.header()->filterCell(Tag), "zz");
    QTRY_COMPARE(w.model()->rowCount(), 0);
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(f.herd.scalar("SELECT animalid FROM AnimalIDLookup").toLongLong(), f.ids["B2"]);
}

void TestFrmAnimalDetailSelect::exportWritesBesideTheDatabasesFolder()
{
    Fixture f;
    frmanimaldetailselect w;
    w.show();
    waitForRows(w);
    auto* advanced = w.findChild<QPushButton*>("Command4");
    QWidget* panel = w.findChild<QWidget*>("fraExport");
    QVERIFY(!panel->isVisible());
    advanced->click();
    QVERIFY(panel->isVisible());
    QCOMPARE(advanced->text(), QStringLiteral("Hide"));
    const QString folder = QDir(f.herd.dataFolder()).filePath("user");
    QCOMPARE(w.findChild<QLabel*>("lblExport")->text(),
             QStringLiteral("Export data to %1").arg(QDir::toNativeSeparators(folder)));

    // The save dialog offers the user folder and the usual name; Cancel writes nothing.
    FileDialogService::queueFileName(QString());
    w.findChild<QPushButton*>("Command3")->click();
    auto asked = FileDialogService::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].save);
    QCOMPARE(asked[0].caption, QStringLiteral("Export to CSV"));
    QCOMPARE(asked[0].folder, folder + "/Ranchly.csv");
    QCOMPARE(asked[0].filter, QStringLiteral("Comma-separated values (*.csv)"));
    QVERIFY(MessageService::takeShown().isEmpty());
    QVERIFY(!QFileInfo::exists(folder + "/Ranchly.csv"));

    // Only selected rows with none selected: the heading line alone.
    w.findChild<QCheckBox*>("Check1")->click();
    FileDialogService::queueFileName(folder + "/Ranchly.csv");
    w.findChild<QPushButton*>("Command3")->click();
    QCOMPARE(fileBytes(folder + "/Ranchly.csv"),
             QByteArray("Location,Type,Tag,Breed,Description,ID,Color,DOB,User1,User2,SireId,"
                        "DamId\r\n"));
    auto shown = MessageService::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Export Complete"));
    QCOMPARE(shown[0].title, QStringLiteral("Ranchly"));
    QCOMPARE(shown[0].icon, MessageService::Information);

    // Two rows picked with their selectors, exported in the order shown.
    clickHeading(w, Tag);
    QWidget* selectors = w.grid()->findChild<QWidget*>("rowSelectors");
    // Picked in the opposite order to the sort, so the file shows that the order on screen
    // decides: a1 comes before O'Neil. The second plain click adds to the selection instead of
    // replacing it.
    for (const char* tag : {"O'Neil", "a1"})
        QTest::mouseClick(selectors, Qt::LeftButton, {},
                          QPoint(5, w.grid()->visualRect(rowOfTag(w, tag)).center().y()));
    QCOMPARE(w.grid()->selectedRows().size(), size_t(2));
    // A name without an extension gets ".csv"; the export before stays.
    FileDialogService::queueFileName(folder + "/two rows");
    w.findChild<QPushButton*>("Command3")->click();
    QVERIFY(QFileInfo::exists(folder + "/Ranchly.csv"));
    const QList<QByteArray> lines = fileBytes(folder + "/two rows.csv").split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[1].contains(",a1,"));
    QVERIFY(lines[2].contains(",O'Neil,"));

    // HTML of every row shown.
    w.findChild<QCheckBox*>("Check1")->click();
    FileDialogService::queueFileName(folder + "/Ranchly.html");
    w.findChild<QPushButton*>("Command2")->click();
    QCOMPARE(FileDialogService::takeAsked().last().folder, folder + "/Ranchly.html");
    const QByteArray html = fileBytes(folder + "/Ranchly.html");
    // One heading row and the four active animals, now that Check1 is clear again.
    QCOMPARE(html.count("<tr>"), 5);
    QVERIFY(html.contains("<td>O&#39;Neil</td>"));
    // Two, since the list was last taken after the first export: one for the two-row file and one
    // for the HTML.
    QCOMPARE(MessageService::takeShown().size(), 2);

    advanced->click();
    QVERIFY(!panel->isVisible());
    QCOMPARE(advanced->text(), QStringLiteral("Advanced"));
}

void TestFrmAnimalDetailSelect::printGridOpensAMaximisedPreview()
{
    Fixture f;
    frmanimaldetailselect w;
    w.show();
    waitForRows(w);
    bool maximised = false;
    bool preview = false;
    QString pages;
    // The runner is handed the dialog and decides how it is run, so the test can look at the
    // window and close it. The state is read before show(), which means the dialog has to arrive
    // already maximised.
    WindowOpener::setRunner([&](QDialog* d) {
        maximised = d->windowState() & Qt::WindowMaximized;
        preview = qobject_cast<QPrintPreviewDialog*>(d);
        d->show();
        auto* label = d->findChild<QLabel*>("lblPage");
        // Pages are laid out while events run. If the label is missing or stays empty, the early
        // return leaves pages empty and the last check fails.
        if (!QTest::qWaitFor([&] { return label && !label->text().isEmpty(); }, 20000))
            return 1;
        pages = label ? label->text() : QString();
        d->close();
        return 0;
    });
    w.findChild<QPushButton*>("Command1")->click();
    QVERIFY(preview);
    QVERIFY(maximised);
    QCOMPARE(pages, QStringLiteral("Page 1 of 1"));
}

QTEST_MAIN(TestFrmAnimalDetailSelect)
#include "tst_frmanimaldetailselect.moc"
