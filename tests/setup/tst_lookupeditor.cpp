/*
 * Runs one set of tests over the three lookup editors, for pastures, breeds and event types, which
 * share the LookupEditor base and differ in table, wording and limits. A Kind record holds those
 * differences, and the window name ties the parts together: it is the data row, the key to the
 * record and the choice of form to open. A typical test makes a TestHerd, adds rows before the
 * editor loads its list, clicks through Browse, Add or Edit, and then compares the grid, the
 * boxes, the table and the messages.
 */
#include "db/statements.h"
#include "setup/frmBreed.h"
#include "setup/frmMedical.h"
#include "setup/frmPasture.h"
#include "testsupport.h"
#include "widgets/messageservice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextCursor>
#include <QtTest>
#include <memory>

namespace {

// What differs between the three editors, as the tests need it.
struct Kind {
    // The window name is also the tag of the data row and the value that open() and addRow()
    // branch on, so a new editor needs a record in kinds() and a branch in both of those.
    QString window;
    QString table, nameField, descField;
    QString noun; // in the messages
    QString question;
    QString inUse;
    QString deleted, deletedTitle;
    // Longest description the editor takes, in characters; limitsAndKeys types five more than this
    // and expects them to be dropped.
    int descLimit;
};

// The list is a function-local static, built on the first call and kept until exit, so the
// references that kind() hands out stay valid throughout a test.
const QVector<Kind>& kinds()
{
    static const QVector<Kind> list = {
        {"frmPasture", "Pasture", "PastureName", "PastureDesc", "Location",
         "Are you sure you want to delete this location?",
         "This Location cannot be deleted, it is in use.", "Location Deleted", "Database Update",
         50},
        {"frmBreed", "Breed", "BreedName", "BreedDesc", "Breed",
         "Are you sure you want to delete this Breed type?",
         "This Breed cannot be deleted, it is in use.", "Breed Deleted", "Database Update", 50},
        {"frmMedical", "EventTypeTable", "EventType", "EventDescription", "Event",
         "Are you sure you want to delete this event type?",
         "This Event cannot be deleted, it is in use.", "Event Deleted", "Ranchly - Deleted Event",
         255},
    };
    return list;
}

const Kind& kind(const QString& window)
{
    for (const Kind& k : kinds())
        if (k.window == window)
            return k;
    qFatal("no such editor");
}

// Any name other than the first two opens frmMedical; tests that call kind() first have the name
// checked there. The caller owns the window, which is shown here because the visibility checks
// need that.
std::unique_ptr<LookupEditor> open(const QString& window)
{
    std::unique_ptr<LookupEditor> w;
    if (window == "frmPasture")
        w = std::make_unique<frmPasture>();
    else if (window == "frmBreed")
        w = std::make_unique<frmBreed>();
    else
        w = std::make_unique<frmMedical>();
    w->show();
    return w;
}

// Returns the id of the new row, which the delete tests use to refer to the row and to check the
// parameter table. As in open(), any other name means an event type.
qint64 addRow(TestHerd& herd, const QString& window, const QString& name, const QString& desc)
{
    if (window == "frmPasture")
        return herd.addPasture(name, desc);
    if (window == "frmBreed")
        return herd.addBreed(name, desc);
    return herd.addEventType(name, desc);
}

// Ends the run with the name of the missing widget instead of handing back null, so callers use
// the result unchecked. A widget that has the name but is not a T counts as missing too.
template <typename T = QWidget> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// The description box may be a QLineEdit or a QPlainTextEdit, depending on the editor. Anything
// that is not the first is cast to the second without a check, so a third kind of box would need
// its own branch here.
QString descOf(QWidget* w)
{
    QWidget* d = child(w, "txtDescription");
    if (auto* line = qobject_cast<QLineEdit*>(d))
        return line->text();
    return static_cast<QPlainTextEdit*>(d)->toPlainText();
}

void typeDesc(QWidget* w, const QString& text)
{
    QTest::keyClicks(child(w, "txtDescription"), text);
}

void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

int rows(TestHerd& herd, const Kind& k)
{
    return herd.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + k.table).toInt();
}

// The buttons and boxes of the Browse state.
void verifyBrowse(QWidget* w)
{
    // cmdEdit and cmdDelete are left out because they also depend on the list: an empty one
    // disables both.
    QVERIFY(child(w, "DataGrid1")->isEnabled());
    QVERIFY(!child(w, "txtName")->isEnabled());
    QVERIFY(!child(w, "txtDescription")->isEnabled());
    QVERIFY(child(w, "cmdAdd")->isEnabled());
    QVERIFY(!child(w, "cmdSave")->isEnabled());
    QVERIFY(child(w, "cmdClose")->isVisible());
    QVERIFY(!child(w, "cmdCancel")->isVisible());
    // The mode is an empty string while browsing, and Add or Edit otherwise. The cast requires w
    // to be the editor itself, not one of its children.
    QCOMPARE(static_cast<LookupEditor*>(w)->mode(), QString());
}

} // namespace

class TestLookupEditor : public QObject {
    Q_OBJECT
private:
    // Kept out of the private slots, since Qt Test would run it there as a test of its own. The
    // _data functions call it to get one row for each editor.
    void editors()
    {
        QTest::addColumn<QString>("window");
        for (const Kind& k : kinds())
            QTest::newRow(qPrintable(k.window)) << k.window;
    }

private slots:
    // Qt Test calls the function with the _data suffix first, then runs the test once per row, so
    // the body below runs three times, each with a new herd.
    void addEditCancel_data() { editors(); }
    void addEditCancel()
    {
        QFETCH(QString, window);
        const Kind& k = kind(window);
        TestHerd herd;
        addRow(herd, window, "North", "North hay meadow");
        auto w = open(window);
        auto* grid = child<QTableWidget>(w.get(), "DataGrid1");
        QCOMPARE(grid->rowCount(), 1);
        // The first row is selected on opening, so its values are in the boxes without a click.
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QStringLiteral("North"));
        QCOMPARE(descOf(w.get()), QStringLiteral("North hay meadow"));
        verifyBrowse(w.get());

        // Add: empty boxes, Cancel shown, the grid locked.
        click(w.get(), "cmdAdd");
        QCOMPARE(w->mode(), QStringLiteral("Add"));
        QVERIFY(!grid->isEnabled());
        QVERIFY(!child(w.get(), "cmdEdit")->isEnabled());
        QVERIFY(!child(w.get(), "cmdDelete")->isEnabled());
        QVERIFY(child(w.get(), "cmdCancel")->isVisible());
        QVERIFY(!child(w.get(), "cmdClose")->isVisible());
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), child(w.get(), "txtName"));
        // The apostrophe is taken in every editor; every value is bound.
        QTest::keyClicks(child(w.get(), "txtName"), "O'Neil's Trap ");
        typeDesc(w.get(), "Creek 'side'");
        click(w.get(), "cmdSave");
        // Taking the messages also clears them, so the next check counts just what came after this
        // one.
        auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Record Updated"));
        QCOMPARE(shown[0].title, QStringLiteral("Database Update"));
        verifyBrowse(w.get());
        QCOMPARE(rows(herd, k), 2);
        // Stored as typed, without trimming.
        QCOMPARE(herd.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(k.descField, k.table, k.nameField),
                             {"O'Neil's Trap "}),
                 QVariant("Creek 'side'"));
        QCOMPARE(grid->rowCount(), 2);
        // The list is sorted by name: North comes before O'Neil's Trap, so the new row is at index
        // 1.
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("O'Neil's Trap "));

        // Edit the second row.
        grid->setCurrentCell(1, 0);
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QStringLiteral("O'Neil's Trap "));
        click(w.get(), "cmdEdit");
        QCOMPARE(w->mode(), QStringLiteral("Edit"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QStringLiteral("O'Neil's Trap "));
        child<QLineEdit>(w.get(), "txtName")->selectAll();
        QTest::keyClicks(child(w.get(), "txtName"), "Alpha");
        click(w.get(), "cmdSave");
        QCOMPARE(MessageService::takeShown().size(), 1);
        QCOMPARE(rows(herd, k), 2);
        QCOMPARE(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Alpha'")
                                 .arg(k.table, k.nameField)),
                 QVariant(1));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Alpha")); // name order

        // Add, type, Cancel: nothing written, the boxes show the grid's row again.
        grid->setCurrentCell(1, 0);
        click(w.get(), "cmdAdd");
        QTest::keyClicks(child(w.get(), "txtName"), "Ghost");
        typeDesc(w.get(), "never stored");
        click(w.get(), "cmdCancel");
        verifyBrowse(w.get());
        QCOMPARE(rows(herd, k), 2);
        // Read from whichever row is current, so the check holds wherever Cancel leaves the
        // selection.
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(),
                 grid->item(grid->currentRow(), 0)->text());
        QVERIFY(MessageService::takeShown().isEmpty());

        // Escape while editing cancels instead of closing.
        click(w.get(), "cmdEdit");
        QTest::keyClick(child(w.get(), "txtName"), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        verifyBrowse(w.get());
    }

    // Event types carry a meat withdrawal in days; empty means none.
    void eventTypesKeepTheirWithdrawal()
    {
        TestHerd herd;
        const qint64 vaccinate = herd.addEventType("Vaccinate", "Blackleg");
        const qint64 weigh = herd.addEventType("Weigh", "Scale");
        // addEventType() is given no withdrawal, so the days are set directly, before the editor
        // loads its list. Weigh keeps none.
        exec("UPDATE EventTypeTable SET WithdrawalDays = 21 WHERE EventTypeID = ?", {vaccinate});
        auto w = open("frmMedical");
        auto* grid = child<QTableWidget>(w.get(), "DataGrid1");
        auto* days = child<QLineEdit>(w.get(), "txtWithdrawal");
        auto* label = child<QLabel>(w.get(), "lblExtra");
        QCOMPARE(label->text(), QStringLiteral("Meat &Withdrawal (days)"));
        QCOMPARE(label->buddy(), days);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Withdrawal (days)"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("21"));
        QCOMPARE(grid->item(1, 2)->text(), QString());
        QCOMPARE(days->text(), QStringLiteral("21"));
        QVERIFY(!days->isEnabled());
        grid->setCurrentCell(1, 0);
        QCOMPARE(days->text(), QString());

        // Edit Weigh: only digits go in, at most three.
        click(w.get(), "cmdEdit");
        QVERIFY(days->isEnabled());
        days->setFocus();
        // The minus, the x and the point are dropped, leaving 1, 2, 3 and 4; the fourth digit is
        // over the limit, so 123 remains.
        QTest::keyClicks(days, "-1x2.34");
        QCOMPARE(days->text(), QStringLiteral("123"));
        click(w.get(), "cmdSave");
        QCOMPARE(MessageService::takeShown().size(), 1);
        QCOMPARE(
            herd.scalar("SELECT WithdrawalDays FROM EventTypeTable WHERE EventTypeID = ?", {weigh}),
            QVariant(123));

        // Add with days; then empty Vaccinate's days: none is stored.
        click(w.get(), "cmdAdd");
        QCOMPARE(days->text(), QString());
        QTest::keyClicks(child(w.get(), "txtName"), "Deworm");
        typeDesc(w.get(), "Pour-on");
        days->setFocus();
        QTest::keyClicks(days, "49");
        click(w.get(), "cmdSave");
        QCOMPARE(MessageService::takeShown().size(), 1);
        QCOMPARE(herd.scalar("SELECT WithdrawalDays FROM EventTypeTable WHERE EventType = "
                             "'Deworm'"),
                 QVariant(49));
        // Deworm has been sorted in ahead of the others, which moves Vaccinate from row 0 to row
        // 1.
        grid->setCurrentCell(1, 0);
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QStringLiteral("Vaccinate"));
        click(w.get(), "cmdEdit");
        days->clear();
        click(w.get(), "cmdSave");
        MessageService::takeShown();
        // An emptied box is stored as NULL rather than 0. The description read next shows that the
        // row still exists, so the null is the column's own value.
        QVERIFY(herd.scalar("SELECT WithdrawalDays FROM EventTypeTable WHERE EventTypeID = ?",
                            {vaccinate})
                    .isNull());
        QCOMPARE(herd.scalar("SELECT EventDescription FROM EventTypeTable WHERE EventTypeID = ?",
                             {vaccinate}),
                 QVariant("Blackleg"));
        // The location and breed editors have no such box.
        auto pastures = open("frmPasture");
        // Uses findChild() directly, since child() would end the run when the box is absent, which
        // is the expected result here.
        QVERIFY(!pastures->findChild<QLineEdit*>("txtWithdrawal"));
        QCOMPARE(child<QTableWidget>(pastures.get(), "DataGrid1")->columnCount(), 2);
    }

    void emptyBoxesAreRefused_data() { editors(); }
    void emptyBoxesAreRefused()
    {
        QFETCH(QString, window);
        const Kind& k = kind(window);
        TestHerd herd;
        auto w = open(window);
        // Nothing to edit or delete in an empty list.
        QVERIFY(!child(w.get(), "cmdEdit")->isEnabled());
        QVERIFY(!child(w.get(), "cmdDelete")->isEnabled());

        click(w.get(), "cmdAdd");
        // Both boxes are empty, yet one message appears: the name is checked first and the save
        // stops there. The editor stays in Add, so the input can be completed.
        click(w.get(), "cmdSave");
        auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Please Input a %1 Name").arg(k.noun));
        QCOMPARE(shown[0].title, QStringLiteral("Ranchly"));
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(w->mode(), QStringLiteral("Add"));
        QTRY_COMPARE(QApplication::focusWidget(), child(w.get(), "txtName"));

        // Three spaces are enough to pass the name check, so the next save gets as far as the
        // description.
        QTest::keyClicks(child(w.get(), "txtName"), "   ");
        click(w.get(), "cmdSave");
        shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Please Input a %1 Description").arg(k.noun));
        QCOMPARE(shown[0].title, QStringLiteral("Ranchly"));
        QTRY_COMPARE(QApplication::focusWidget(), child(w.get(), "txtDescription"));
        QCOMPARE(rows(herd, k), 0);

        // A name of spaces is stored: the only checks are for empty boxes.
        typeDesc(w.get(), "x");
        click(w.get(), "cmdSave");
        QCOMPARE(MessageService::takeShown().at(0).text, QStringLiteral("Record Updated"));
        QCOMPARE(rows(herd, k), 1);
    }

    void limitsAndKeys_data() { editors(); }
    void limitsAndKeys()
    {
        QFETCH(QString, window);
        const Kind& k = kind(window);
        TestHerd herd;
        auto w = open(window);
        click(w.get(), "cmdAdd");
        QTest::keyClicks(child(w.get(), "txtName"), QString(40, QLatin1Char('n')));
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text().size(), 30);
        // Enter in the name box moves on to the description.
        QTest::keyClick(child(w.get(), "txtName"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child(w.get(), "txtDescription"));
        // For a limit of 50 this types 55 characters, and for 255 it types 260; the extra five
        // must not get in.
        typeDesc(w.get(), QString(k.descLimit + 5, QLatin1Char('d')));
        QCOMPARE(descOf(w.get()), QString(k.descLimit, QLatin1Char('d')));
        QTest::keyClick(child(w.get(), "txtDescription"), Qt::Key_Return);
        // Enter leaves the description box in the location editor alone. In the others focus stays
        // and, with the box full, no line break is added.
        if (window == "frmPasture")
            QTRY_COMPARE(QApplication::focusWidget(), child(w.get(), "cmdSave"));
        else
            QCOMPARE(QApplication::focusWidget(), child(w.get(), "txtDescription"));
        QCOMPARE(descOf(w.get()), QString(k.descLimit, QLatin1Char('d')));
        if (window == "frmMedical") {
            // Typing in the middle of a full box changes nothing.
            auto* desc = child<QPlainTextEdit>(w.get(), "txtDescription");
            QTextCursor c = desc->textCursor();
            c.setPosition(3);
            desc->setTextCursor(c);
            QTest::keyClicks(desc, "xy");
            // If typing in the middle pushed characters out at the end, the length would still be
            // right, so the whole text is compared: an x or y in it would fail.
            QCOMPARE(descOf(w.get()), QString(k.descLimit, QLatin1Char('d')));
        }
        click(w.get(), "cmdSave");
        QCOMPARE(herd.scalar(QStringLiteral("SELECT length(%1) FROM %2").arg(k.descField, k.table)),
                 QVariant(k.descLimit));
    }

    void enterPressesNoDefaultButton_data() { editors(); }
    void enterPressesNoDefaultButton()
    {
        QFETCH(QString, window);
        const Kind& k = kind(window);
        TestHerd herd;
        addRow(herd, window, "Old", "old row");
        auto w = open(window);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* grid = child(w.get(), "DataGrid1");
        // Enter goes to the grid here. Were a button the window's default, the key could press it:
        // Close would hide the window, Add or Edit would leave Browse, and Delete would bring up a
        // message.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w->isVisible());
        verifyBrowse(w.get());
        QVERIFY(MessageService::takeShown().isEmpty());
        // The last link of the Enter chain, from description to Save, exists in the location
        // editor alone, so the rest is skipped for the others.
        if (window != "frmPasture")
            return;
        // The location editor's chain ends on Save, which Enter then presses.
        click(w.get(), "cmdAdd");
        QTest::keyClicks(child(w.get(), "txtName"), "New");
        QTest::keyClick(child(w.get(), "txtName"), Qt::Key_Return);
        typeDesc(w.get(), "new row");
        QTest::keyClick(child(w.get(), "txtDescription"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child(w.get(), "cmdSave"));
        QTest::keyClick(child(w.get(), "cmdSave"), Qt::Key_Return);
        QCOMPARE(MessageService::takeShown().size(), 1);
        QCOMPARE(rows(herd, k), 2);
        verifyBrowse(w.get());
    }

    void boxColours()
    {
        TestHerd herd;
        auto w = open("frmBreed");
        click(w.get(), "cmdAdd");
        QWidget* name = child(w.get(), "txtName");
        QWidget* desc = child(w.get(), "txtDescription");
        // The colour follows focus, so the test waits for focus to arrive before reading it. Three
        // states are told apart: focused, left with text and left empty.
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->palette().color(QPalette::Base), QColor(192, 255, 255));
        QTest::keyClicks(name, "Angus");
        desc->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), desc);
        QCOMPARE(name->palette().color(QPalette::Base), QColor(255, 192, 128)); // left with text
        // Moving back makes the description box lose focus while it is still empty.
        name->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QCOMPARE(desc->palette().color(QPalette::Base), QColor(164, 168, 119)); // left empty
        click(w.get(), "cmdCancel");
        QCOMPARE(name->palette().color(QPalette::Base), QColor(164, 168, 119));
    }

    // The stored values shown while browsing are readable on the window colour.
    void browsedValuesAreReadable_data() { editors(); }
    void browsedValuesAreReadable()
    {
        QFETCH(QString, window);
        TestHerd herd;
        addRow(herd, window, "Hereford", "Horned, red and white");
        auto w = open(window);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        verifyBrowse(w.get());
        for (const char* box : {"txtName", "txtDescription"}) {
            QWidget* b = child(w.get(), box);
            // The boxes are disabled in Browse, so the Disabled group of the palette is the one in
            // use.
            QCOMPARE(b->palette().color(QPalette::Disabled, QPalette::Base), QColor(164, 168, 119));
            const double ratio = paintedTextContrast(b);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(box).arg(ratio)));
        }
    }

    // A limit counts characters: an emoji is never cut in half.
    void limitKeepsWholeCharacters()
    {
        TestHerd herd;
        auto w = open("frmBreed");
        click(w.get(), "cmdAdd");
        auto* name = child<QLineEdit>(w.get(), "txtName");
        // 28 letters and two emoji make 30 characters, so both emoji fit and just the x is
        // dropped. In UTF-16 each emoji takes two units, which makes 32: a limit of 30 units would
        // have kept only one.
        name->insert(QString(28, QLatin1Char('n')) + QStringLiteral("\U0001F404\U0001F404x"));
        QCOMPARE(name->text(),
                 QString(28, QLatin1Char('n')) + QStringLiteral("\U0001F404\U0001F404"));
        typeDesc(w.get(), "d");
        click(w.get(), "cmdSave");
        // Reads the stored bytes: 28 times 6E for the letter n, then F09F9084 twice, the four
        // UTF-8 bytes of each emoji. A split one could not give this result.
        QCOMPARE(herd.scalar("SELECT hex(BreedName) FROM Breed").toString(),
                 QString::fromLatin1(QByteArray(28, 'n').toHex().toUpper() + "F09F9084F09F9084"));
    }

    void deleteRefusedWhileInUse_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("status"); // of the animal that refers to the row
        // By the tags, 0 is an active animal, 1 a sold one and 2 a dead one. A row counts as in
        // use whatever the status, so animals that have left the herd still keep their breed and
        // location. For event types the reference comes from an event instead.
        QTest::newRow("location of a sold animal") << "frmPasture" << 1;
        QTest::newRow("breed of a dead animal") << "frmBreed" << 2;
        QTest::newRow("location of an active animal") << "frmPasture" << 0;
        QTest::newRow("event type with events") << "frmMedical" << 0;
    }
    void deleteRefusedWhileInUse()
    {
        QFETCH(QString, window);
        QFETCH(int, status);
        const Kind& k = kind(window);
        TestHerd herd;
        // Answers Yes to the questions asked while this object is in scope.
        const StandingAnswer yes(QMessageBox::Yes);
        // Used sorts before Zzz, so it is the row selected when the editor opens, and the delete
        // below needs no selection.
        const qint64 id = addRow(herd, window, "Used", "in use");
        addRow(herd, window, "Zzz", "free");
        // The row under test serves as the animal's breed or pasture; for event types both are
        // fillers, and the reference is added below.
        const qint64 breed = window == "frmBreed" ? id : herd.addBreed("Angus");
        const qint64 pasture = window == "frmPasture" ? id : herd.addPasture("North");
        const qint64 animal = herd.addAnimal("1", 1, breed, pasture, status);
        // EventType holds an id in EventTable, while the column of the same name in EventTypeTable
        // holds the name as text.
        if (window == "frmMedical")
            QVERIFY(execSql("INSERT INTO EventTable (EventSubject, EventType) VALUES (?, ?)",
                            {animal, id}));

        auto w = open(window);
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QStringLiteral("Used"));
        click(w.get(), "cmdDelete");
        auto shown = MessageService::takeShown();
        // The question comes first and the refusal after the Yes, so two messages are expected.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, k.question);
        QCOMPARE(shown[0].title, QStringLiteral("Database Update"));
        QCOMPARE(shown[0].buttons,
                 QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(shown[1].text, k.inUse);
        QCOMPARE(shown[1].title, QStringLiteral("Database Update"));
        QCOMPARE(rows(herd, k), 2);
        verifyBrowse(w.get());
        QCOMPARE(child<QTableWidget>(w.get(), "DataGrid1")->rowCount(), 2);
    }

    void deleteDone_data() { editors(); }
    void deleteDone()
    {
        QFETCH(QString, window);
        const Kind& k = kind(window);
        TestHerd herd;
        const StandingAnswer yes(QMessageBox::Yes);
        addRow(herd, window, "Alpha", "a");
        const qint64 beta = addRow(herd, window, "Beta", "b");
        auto w = open(window);
        auto* grid = child<QTableWidget>(w.get(), "DataGrid1");
        grid->setCurrentCell(1, 0);

        // No: nothing happens.
        MessageService::queueAnswer(QMessageBox::No);
        click(w.get(), "cmdDelete");
        QCOMPARE(MessageService::takeShown().size(), 1);
        QCOMPARE(rows(herd, k), 2);
        verifyBrowse(w.get());

        // Yes: the row goes, and the parameter table holds its id.
        grid->setCurrentCell(1, 0);
        click(w.get(), "cmdDelete");
        auto shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text, k.deleted);
        QCOMPARE(shown[1].title, k.deletedTitle);
        QCOMPARE(rows(herd, k), 1);
        QCOMPARE(herd.scalar(QStringLiteral("SELECT %1 FROM %2").arg(k.nameField, k.table)),
                 QVariant("Alpha"));
        // Each editor has its own parameter table, and the read without a WHERE clause expects one
        // row in it.
        const QString param = window == "frmPasture" ? "SELECT PastureLookup FROM PastureLookup"
                              : window == "frmBreed" ? "SELECT Breednum FROM BreedLookup"
                                                     : "SELECT EventId FROM EventLookup";
        QCOMPARE(herd.scalar(param).toLongLong(), beta);
        QCOMPARE(grid->rowCount(), 1);
        // With its row gone, the selection falls to the one that remains, and the boxes follow.
        QCOMPARE(child<QLineEdit>(w.get(), "txtName")->text(), QStringLiteral("Alpha"));
        verifyBrowse(w.get());
    }

    void titles()
    {
        TestHerd herd;
        const QList<QPair<QString, QStringList>> expected = {
            {"frmPasture", {"", "Location Name", "Location Description"}},
            {"frmBreed", {"Breed Configuration", "BreedName", "BreedDesc"}},
            {"frmMedical", {"Event Configuration", "Event Name", "Event Description"}},
        };
        for (const auto& [window, texts] : expected) {
            // The editor is destroyed at the end of each pass, so one is open at a time.
            auto w = open(window);
            QCOMPARE(child<QLabel>(w.get(), "lblTitle")->text(), texts[0]);
            auto* grid = child<QTableWidget>(w.get(), "DataGrid1");
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), texts[1]);
            QCOMPARE(grid->horizontalHeaderItem(1)->text(), texts[2]);
            QCOMPARE(child<QLabel>(w.get(), "lblName")->buddy(), child(w.get(), "txtName"));
            QCOMPARE(child<QLabel>(w.get(), "lblDescription")->buddy(),
                     child(w.get(), "txtDescription"));
        }
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code compiled along with
// it.
QTEST_MAIN(TestLookupEditor)
#include "tst_lookupeditor.moc"
