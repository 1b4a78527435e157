// File > Import Animals from CSV, driven as a rancher does.
#include "app/mdimain.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "maintenance/core/importvalues.h"
#include "maintenance/frmImportAnimals.h"
#include "testsupport.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Title = QStringLiteral("Ranchly - Import Animals");

// Each call writes the same name, herd.csv, which the import messages repeat. The file is flushed
// and closed when `f` goes out of scope on return, before the window opens it.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("herd.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// The import window with the steps the tests repeat. It is shown at once, because mouse clicks and
// the isVisible() checks need a visible window.
struct Window {
    frmImportAnimals w;
    Window() { w.show(); }
    template <typename T> T* get(const QString& name)
    {
        T* c = w.findChild<T*>(name);
        // A mistyped or renamed control stops the run here with its name, instead of crashing
        // later on a null pointer.
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void click(const char* name)
    {
        auto* b = get<QPushButton>(QString::fromLatin1(name));
        // A click on a disabled button does nothing and says nothing, so the state is checked
        // first. On failure only this helper returns; the test is marked failed but runs on.
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
        // Lets the work started by the click come to its end, so the caller can read labels and
        // tables straight after.
        w.finishWork();
    }
    void open(const QString& file)
    {
        FileDialogService::queueFileName(file);
        click("cmdBrowse");
    }
    // A cell without an item counts as empty text, so the list has one entry for each row and can
    // be compared whole.
    QStringList column(const char* table, int column)
    {
        auto* t = get<QTableWidget>(QString::fromLatin1(table));
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << (t->item(r, column) ? t->item(r, column)->text() : QString());
        return out;
    }
};

// Takes the messages rather than peeking at them, so each call gives those shown since the last
// one, as "title: text".
QStringList messages()
{
    QStringList out;
    for (const MessageService::Shown& s : MessageService::takeShown())
        out << s.title + QStringLiteral(": ") + s.text;
    return out;
}

} // namespace

class tst_frmImportAnimals : public QObject {
    Q_OBJECT
private slots:
    // The file is read and shown, each column gets the field its heading names
    // and dates their form; the check lists the problems; a new breed is added
    // only once ticked; then everything is written at once.
    void checksThenImports()
    {
        TestHerd herd;
        // Answers Yes wherever no answer was queued. A queued one goes first, which is how the No
        // further down gets through.
        const StandingAnswer yes(QMessageBox::Yes);
        // A fixed today keeps the calf born on 27.02.2024 four months old, whatever day the test
        // runs.
        Clock::setToday(QDate(2024, 6, 30));
        const qint64 angus = herd.addBreed(QStringLiteral("Angus"));
        const qint64 north = herd.addPasture(QStringLiteral("North Trap"));
        // The first animal in the herd, so its AnimalId is 1; the query at the end skips it with
        // AnimalId > 1. It is also the sire that the third row names.
        herd.addAnimal(QStringLiteral("B1"), 2, angus, north);
        QTemporaryDir dir;
        // 14.03.2019 and 27.02.2024 can only be day first, while 02.04.2018 could be read both
        // ways, so the form must come from the column as a whole. Wagyu is not in the herd's list
        // of breeds, and 71,5 needs the decimal comma.
        const QString file =
            writeFile(dir, "Tag;Sex;Breed;Pasture;Born;Weight at Birth;Sire\r\n"
                           "101;Cow;Angus;North Trap;14.03.2019;;\r\n"
                           "102;Cow;Wagyu;North Trap;02.04.2018;;\r\n"
                           "201;Heifer Calf;Angus;North Trap;27.02.2024;71,5;B1\r\n");
        Window win;
        win.open(file);
        QCOMPARE(win.get<QLabel>("lblFileInfo")->text(),
                 QStringLiteral("3 rows, split by semicolon, in UTF-8."));
        // The preview keeps the dates as the file spells them; the form chosen for the column
        // changes what is stored, not what is shown here.
        QCOMPARE(win.column("tblPreview", 4),
                 (QStringList{"14.03.2019", "02.04.2018", "27.02.2024"}));
        QStringList fields;
        // The combo boxes are named after the file's columns, counted from 0. Column 5, "Weight at
        // Birth", is the one whose heading finds no field.
        for (int c = 0; c < 7; ++c)
            fields << win.get<QComboBox>(QStringLiteral("cmbField_%1").arg(c))->currentText();
        QCOMPARE(fields, (QStringList{"Brand or Ear Tag #", "Type of Animal", "Breed", "Location",
                                      "Date of Birth", "(not brought in)", "Sire Tag"}));
        QCOMPARE(win.get<QComboBox>("cmbDateForm_4")->currentText(),
                 QStringLiteral("Day.month.year (31.12.2024)"));
        // The date form shows for a column of dates only, also once the view
        // has laid out its cells (it shows every cell widget it places).
        QCoreApplication::processEvents();
        QVERIFY(!win.get<QComboBox>("cmbDateForm_0")->isVisible());
        QVERIFY(win.get<QComboBox>("cmbDateForm_4")->isVisible());
        QVERIFY(!win.get<QPushButton>("cmdImport")->isEnabled());
        // The column the guess missed.
        win.get<QComboBox>("cmbField_5")->setCurrentText(QStringLiteral("Birth Weight"));
        // A file split by semicolons comes from where decimals take a comma.
        QCOMPARE(win.get<QComboBox>("cmbDecimal")->currentText(),
                 QStringLiteral("Comma (1.234,5)"));

        win.click("cmdCheck");
        QCOMPARE(win.get<QLabel>("lblSummary")->text(),
                 QStringLiteral("3 rows: 2 can be brought in, 1 has problems (listed below)."));
        QCOMPARE(win.column("tblProblems", 0), QStringList{"3"});
        QCOMPARE(win.column("tblProblems", 1), QStringList{"Breed"});
        QCOMPARE(win.column("tblProblems", 2), QStringList{"Wagyu"});
        QCOMPARE(win.column("tblProblems", 3),
                 QStringList{"Not in the list of breeds; it is added only when you agree."});
        auto* fresh = win.get<QListWidget>("lstNewValues");
        QCOMPARE(fresh->count(), 1);
        QCOMPARE(fresh->item(0)->text(), QStringLiteral("Breed: Wagyu (1 row)"));
        // Import needs a check without problems; cmdImportGood is the way in for the two good rows
        // while one still has a problem.
        QVERIFY(!win.get<QPushButton>("cmdImport")->isEnabled());
        QVERIFY(win.get<QPushButton>("cmdImportGood")->isEnabled());

        // The list goes out as a file to fix the spreadsheet by.
        const QString list = dir.filePath(QStringLiteral("problems.csv"));
        FileDialogService::queueFileName(list);
        win.click("cmdExport");
        QFile saved(list);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The list is split by commas although the herd file used semicolons, so the semicolon
        // inside the problem text needs no quotes.
        QCOMPARE(saved.readAll(),
                 QByteArray("Line,Column,Value,Problem\r\n3,Breed,Wagyu,Not in the list of "
                            "breeds; it is added only when you agree.\r\n"));
        QCOMPARE(messages(),
                 QStringList{Title + ": The list of problems was saved as " + list + "."});

        // Ticking the new breed asks for a new check; No to the question writes nothing.
        fresh->item(0)->setCheckState(Qt::Checked);
        // The tick makes the last check out of date: its counts took Wagyu as refused.
        QVERIFY(!win.get<QPushButton>("cmdImportGood")->isEnabled());
        win.click("cmdCheck");
        QCOMPARE(win.get<QLabel>("lblSummary")->text(),
                 QStringLiteral("All 3 rows can be brought in."));
        // The item is fetched again and must still be ticked, or the second check would have
        // thrown away the user's consent.
        QCOMPARE(fresh->item(0)->checkState(), Qt::Checked);
        MessageService::queueAnswer(QMessageBox::No);
        win.click("cmdImport");
        // Still only B1. Wagyu and the three rows wait for a Yes.
        QCOMPARE(herd.scalar("SELECT count(*) FROM AnimalHeader").toInt(), 1);
        QCOMPARE(messages(),
                 QStringList{Title + ": Bring the 3 animals of herd.csv into the herd?"});

        // Set up after the refused import, so it counts the real one alone: one signal for the
        // whole file, not one for each of the three animals.
        QSignalSpy changed(&AppContext::instance().notifier(), &HerdNotifier::herdChanged);
        win.click("cmdImport");
        QCOMPARE(messages(),
                 (QStringList{Title + ": Bring the 3 animals of herd.csv into the herd?",
                              Title + ": Brought in 3 animals.\nBreeds added: Wagyu."}));
        QCOMPARE(changed.count(), 1);
        QSqlQuery q(herd.db());
        // The inner join on Breed drops a row whose breed was not stored, so Wagyu shows up only
        // if it was really added. The left join keeps the two cows, which have no sire.
        QVERIFY(q.exec("SELECT a.Tag, b.BreedName, a.DOB, a.BirthWeight, s.Tag FROM AnimalHeader "
                       "a JOIN Breed b ON b.BreedId = a.Breed LEFT JOIN AnimalHeader s ON "
                       "s.AnimalId = a.SireId WHERE a.AnimalId > 1 ORDER BY a.AnimalId"));
        QStringList stored;
        // A Null number reads as 0 from a server: empty here, as the program shows it.
        auto text = [&q](int i) { return q.isNull(i) ? QString() : q.value(i).toString(); };
        while (q.next())
            stored << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(text(0), text(1), text(2), text(3), text(4));
        // The two blanks at the end of the cows' lines are the separators before an empty weight
        // and an empty sire. 71,5 was read with the decimal comma and stored as 71.5.
        QCOMPARE(stored, (QStringList{"101 Angus 2019-03-14  ", "102 Wagyu 2018-04-02  ",
                                      "201 Angus 2024-02-27 71.5 B1"}));
        // Once written, the same rows cannot be brought in a second time by another click.
        QVERIFY(!win.get<QPushButton>("cmdImport")->isEnabled());
    }

    // Breed, type and location come from a column or from a choice for every row.
    void needsBreedTypeAndLocation()
    {
        TestHerd herd;
        const StandingAnswer yes(QMessageBox::Yes);
        herd.addBreed(QStringLiteral("Angus"));
        herd.addPasture(QStringLiteral("North Trap"));
        QTemporaryDir dir;
        Window win;
        win.open(writeFile(dir, "Tag,Type\n1,Cow\n"));
        win.click("cmdCheck");
        // The file lacks a location as well, but one message comes at a time and the breed is
        // asked for first.
        QCOMPARE(messages(), QStringList{Title + ": Choose the column that holds a breed, or a "
                                                 "breed for every row."});
        win.get<QComboBox>("cmbBreedForAll")->setCurrentText(QStringLiteral("Angus"));
        win.get<QComboBox>("cmbLocationForAll")->setCurrentText(QStringLiteral("North Trap"));
        win.click("cmdCheck");
        QCOMPARE(win.get<QLabel>("lblSummary")->text(),
                 QStringLiteral("The 1 row can be brought in."));
        win.click("cmdImport");
        // One joined value proves that both choices made for every row reached the animal as valid
        // ids.
        QCOMPARE(herd.scalar("SELECT b.BreedName || '/' || p.PastureName FROM AnimalHeader a "
                             "JOIN Breed b ON b.BreedId = a.Breed JOIN Pasture p ON "
                             "p.PastureId = a.PastureId")
                     .toString(),
                 QStringLiteral("Angus/North Trap"));
    }

    // A file that cannot be brought in is told, and the window stays usable.
    void refusedFileIsTold()
    {
        TestHerd herd;
        QTemporaryDir dir;
        Window win;
        const QString file = writeFile(dir, "Tag,Breed\r\n");
        win.open(file);
        QCOMPARE(messages(), QStringList{Title + ": The file " + file +
                                         " holds only a line of headings, no rows to bring in."});
        QVERIFY(!win.get<QPushButton>("cmdCheck")->isEnabled());
        QVERIFY(win.get<QPushButton>("cmdBrowse")->isEnabled());
    }

    void opensFromTheFileMenu()
    {
        TestHerd herd;
        QString opened;
        // Notes which window was asked for and answers as if it had been closed at once, so
        // neither dialog is shown. `opened` is overwritten by each trigger, hence the check after
        // each one.
        WindowOpener::setRunner([&](QDialog* d) {
            opened = d->objectName() + QLatin1Char('/') + d->windowTitle();
            return int(QDialog::Rejected);
        });
        mdimain main;
        main.findChild<QAction*>("mnuImportAnimals")->trigger();
        QCOMPARE(opened, QStringLiteral("frmImportAnimals/Import Animals"));
        main.findChild<QAction*>("mnuImportWeights")->trigger();
        QCOMPARE(opened, QStringLiteral("frmImportWeights/Import Weights"));
    }
};

QTEST_MAIN(tst_frmImportAnimals)
#include "tst_frmImportAnimals.moc"
