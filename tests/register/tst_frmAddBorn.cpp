/*
 * Drives the Add Cattle window, frmAddBorn, with clicks and keys as a user would, and reads the
 * result from the database. Window makes a herd and a visible form for a test; the test fills
 * controls found by object name, presses Save, takes the messages from MessageService and looks at
 * the newest AnimalHeader row. Clock, the runner of WindowOpener and the messages of
 * MessageService are shared by the whole program, so a message is taken after a save before the
 * next one is expected, and a runner is set before the click that opens a dialog.
 */
#include "datetyping.h"
#include "testsupport.h"
#include "widgets/limitedtext.h"

#include "app/frmRanchly.h"
#include "db/appcontext.h"
#include "db/dates.h"
#include "register/frmAddBorn.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/datebox.h"
#include "widgets/datepicker.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"
#include "widgets/windowopener.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Add Cattle.
class TestFrmAddBorn : public QObject {
    Q_OBJECT

    struct Window {
        // Has to stay declared before form: members are destroyed in reverse order, so the form
        // goes while the herd's database is still there.
        TestHerd herd;
        qint64 angus = 0, hereford = 0, north = 0, south = 0, bull = 0, cow = 0;
        std::unique_ptr<frmAddBorn> form;

        Window()
        {
            Clock::setToday(QDate(2024, 5, 20)); // after TestHerd, which resets the clock
            // Breeds and pastures are added out of alphabetical order, so
            // opensWithListsAndLimits() can tell a list sorted by name from one in order of entry.
            hereford = herd.addBreed("hereford");
            angus = herd.addBreed("Angus");
            south = herd.addPasture("South");
            north = herd.addPasture("North");
            bull = herd.addAnimal("B1", 2, angus, north, 0, "Herd bull");
            cow = herd.addAnimal("C7", 1, angus, north, 0, "Old cow");
            // Built once the clock and the rows are set, because the form is expected to offer
            // these breeds and pastures and to start its pickers at this day.
            form = std::make_unique<frmAddBorn>();
            form->show();
            form->activateWindow();
            // Many tests ask hasFocus(), which needs an active window. Without the wait they could
            // fail just because the window system was slow.
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
        template <typename T> T* get(const char* name) const
        {
            T* w = form->findChild<T*>(name);
            // qFatal ends the whole run, so callers can use the result without a null check. A
            // control of the right name but another type is not found either.
            if (!w)
                qFatal("no control %s", name);
            return w;
        }
        void choose(const char* combo, const QString& text) const
        {
            auto* c = get<QComboBox>(combo);
            // findText() gives -1 for a text that is not in the list, and index -1 leaves the box
            // without a choice. A misspelt name therefore shows up later as a message to pick
            // something.
            c->setCurrentIndex(c->findText(text));
        }
        void chooseAll() const
        {
            choose("dcBreed", "Angus");
            choose("dcType", "Heifer");
            choose("dcPasture", "North");
        }
        void save() const { QTest::mouseClick(get<QPushButton>("ssSave"), Qt::LeftButton); }
        qint64 animals() const
        {
            return herd.scalar("SELECT COUNT(*) FROM AnimalHeader").toLongLong();
        }
        QVariant newest(const QString& field) const
        {
            // The newest row is the one with the highest AnimalId; after a refused save that is
            // still the cow. The field is pasted into the SQL as it is, so an expression such as
            // hex(Tag) works too.
            return herd.scalar(
                QString("SELECT %1 FROM AnimalHeader ORDER BY AnimalId DESC LIMIT 1").arg(field));
        }
    };

    // A picker runner: tick the row with this tag, or Cancel when empty.
    static void pickerRunner(const QString& tag)
    {
        // The runner handles the dialog in place of a user and returns its result. It stays set
        // until the next setRunner(), so the tag is captured by value to outlive this call.
        WindowOpener::setRunner([tag](QDialog* dlg) {
            dlg->show();
            auto* list = dlg->findChild<CheckedCattleList*>();
            if (tag.isEmpty()) {
                QTest::mouseClick(dlg->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            } else {
                for (int r = 0; r < list->rowCount(); ++r) {
                    // Sets the tick through the model. No button is pressed after it, so the tick
                    // alone has to settle the choice. A tag that is in no row ticks nothing.
                    if (list->text(r, 0) == tag)
                        list->model()->setData(list->model()->index(r, 0), Qt::Checked,
                                               Qt::CheckStateRole);
                }
            }
            return dlg->result();
        });
    }

    static void expectShown(const QString& text, const QString& title)
    {
        // Takes the messages away as it reads them, so the next call sees just those that came
        // since. Exactly one is wanted, which also catches a save that reports twice. A failed
        // QCOMPARE leaves this helper but not the calling test.
        const QList<MessageService::Shown> shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, text);
        QCOMPARE(shown[0].title, title);
    }

private slots:
    // Qt Test calls this after each test and each data row, so a fixed day does not carry over to
    // the next one.
    void cleanup() { Clock::setToday(QDate()); }

    void opensWithListsAndLimits()
    {
        Window w;
        QCOMPARE(w.form->windowTitle(), QString("Add Cattle"));
        QCOMPARE(w.get<QLabel>("lblTitle")->text(), QString("Add Cattle"));
        QVERIFY(!(w.form->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w.form->palette().color(QPalette::Window), Colours::Window);
        auto* breed = w.get<QComboBox>("dcBreed");
        QCOMPARE(breed->currentIndex(), -1);
        QVERIFY(!breed->isEditable()); // a typed text never becomes a choice
        QCOMPARE(breed->itemText(0), QString("Angus"));
        QCOMPARE(breed->itemText(1), QString("hereford"));
        QCOMPARE(w.get<QComboBox>("dcType")->count(), 11);
        QCOMPARE(w.get<QComboBox>("dcType")->itemText(0), QString("Cow"));
        QCOMPARE(w.get<QComboBox>("dcPasture")->itemText(0), QString("North"));

        const struct {
            const char* name;
            int max;
        } limits[] = {{"txtTag", 5},   {"txtEID", 15},    {"txtColor", 50},
                      {"txtGrade", 5}, {"txtUser1", 255}, {"txtUser2", 255}};
        for (const auto& l : limits)
            QCOMPARE(LimitedText::limitOf(w.get<QLineEdit>(l.name)), l.max);
        QCOMPARE(w.get<NumberBox>("txtWeight")->maxTypedLength(), 8);
        QCOMPARE(w.get<NumberBox>("txtPurPrice")->maxTypedLength(), 15);
        QCOMPARE(w.get<QPushButton>("cmdClearBornDate")->toolTip(), QString("Clear Born Date"));
        QCOMPARE(w.get<QPushButton>("cmdClearPurchaseDate")->toolTip(),
                 QString("Clear Purchase Date"));
        // There is no date to clear until a picker has been opened, so both buttons start
        // disabled.
        QVERIFY(!w.get<QPushButton>("cmdClearBornDate")->isEnabled());
        QVERIFY(!w.get<QPushButton>("cmdClearPurchaseDate")->isEnabled());
        QCOMPARE(w.get<DatePicker>("dtpickborn")->date(), QDate(2024, 5, 20));
        QCOMPARE(w.get<DatePicker>("dtpPurchaseDate")->date(), QDate(2024, 5, 20));

        // Every label reaches its field with Alt and its letter.
        QTest::keyClick(w.form.get(), Qt::Key_G, Qt::AltModifier);
        QVERIFY(w.get<QLineEdit>("txtTag")->hasFocus());
        QTest::keyClick(w.form.get(), Qt::Key_R, Qt::AltModifier);
        QVERIFY(w.get<DatePicker>("dtpickborn")->hasFocus()); // the date box opens its picker
        QTest::keyClick(w.form.get(), Qt::Key_B, Qt::AltModifier);
        QVERIFY(w.get<QComboBox>("dcBreed")->hasFocus());
    }

    void saveChecksChoicesInOrder()
    {
        Window w;
        w.get<QLineEdit>("txtTag")->setFocus();
        QTest::keyClicks(w.get<QLineEdit>("txtTag"), "123");
        // A save stops at the first choice that is missing, gives one message and moves the focus
        // there. The order is breed, type, location, so each round fills in one and expects the
        // message for the next.
        w.save();
        expectShown("You Must Pick a Breed.", "Ranchly - Breed");
        QVERIFY(w.get<QComboBox>("dcBreed")->hasFocus());
        w.choose("dcBreed", "Angus");
        w.save();
        expectShown("You Must Pick a Type.", "Ranchly - Type");
        QVERIFY(w.get<QComboBox>("dcType")->hasFocus());
        w.choose("dcType", "Bull");
        w.save();
        expectShown("You Must Pick a Location", "Ranchly - Location");
        QVERIFY(w.get<QComboBox>("dcPasture")->hasFocus());
        QCOMPARE(w.animals(), qint64(2));
        QCOMPARE(w.get<QLineEdit>("txtTag")->text(), QString("123")); // entries kept
    }

    void saveWithOnlyTheThreeChoices()
    {
        Window w;
        w.chooseAll();
        w.save();
        expectShown("Saved Animal", "Animal Saved");
        QCOMPARE(w.animals(), qint64(3));
        QCOMPARE(w.newest("Breed").toLongLong(), w.angus);
        QCOMPARE(w.newest("TypeCode").toLongLong(), qint64(3));
        QCOMPARE(w.newest("PastureId").toLongLong(), w.north);
        QCOMPARE(w.newest("Tag").toString(), QString(""));
        // Untouched boxes are stored as Null, not as 0 or empty text. That holds for the price
        // too, where the save of the detail window writes 0.
        for (const char* field :
             {"DOB", "DateAcquired", "SireId", "DamId", "BirthWeight", "PurchasePrice"})
            QVERIFY2(w.newest(field).isNull(), field);
        QCOMPARE(w.newest("SoldCheckbox").toInt(), 0);
    }

    // The 5-character tag box takes "ABCD" and a cow emoji whole, and stores valid UTF-8.
    void tagWithAnEmojiIsStoredWhole()
    {
        Window w;
        w.chooseAll();
        auto* tag = w.get<QLineEdit>("txtTag");
        tag->setFocus();
        // U+1F404 takes two QChars, so ABCD with one cow has 6 QChars but 5 characters. The limit
        // counts characters: the first cow fits and the second is dropped. Counting QChars would
        // cut the first cow in half.
        tag->insert(QStringLiteral("ABCD\U0001F404\U0001F404"));
        QCOMPARE(tag->text(), QStringLiteral("ABCD\U0001F404"));
        w.save();
        expectShown("Saved Animal", "Animal Saved");
        // 41424344 is ABCD, and F09F9084 is the cow as four bytes of UTF-8. Reading hex() compares
        // the bytes as they are stored.
        QCOMPARE(w.newest("hex(Tag)").toString(), QString("41424344F09F9084"));
    }

    void saveWritesEveryField()
    {
        Window w;
        w.chooseAll();
        const struct {
            const char* name;
            const char* text;
        } typed[] = {{"txtTag", "A12"},     {"txtEID", "840003123456789"},
                     {"txtWeight", "82.5"}, {"txtPurPrice", "1250.5"},
                     {"txtColor", "Black"}, {"txtGrade", "Prime"},
                     {"txtUser1", "one"},   {"txtUser2", "two"}};
        for (const auto& t : typed) {
            QWidget* box = w.get<QWidget>(t.name);
            box->setFocus();
            QTest::keyClicks(box, t.text);
        }
        w.get<QPlainTextEdit>("txtDescription")->setFocus();
        QTest::keyClicks(w.get<QPlainTextEdit>("txtDescription"), "line 1");
        QTest::keyClick(w.get<QPlainTextEdit>("txtDescription"), Qt::Key_Return);
        QTest::keyClicks(w.get<QPlainTextEdit>("txtDescription"), "line 2");
        // The price is typed as 1250.5 and shown as money once the focus has moved on. What is
        // stored below is 12505000, that is 1250.50 times 10000.
        QCOMPARE(w.get<NumberBox>("txtPurPrice")->text(), QString("$1,250.50"));
        w.save();
        expectShown("Saved Animal", "Animal Saved");
        QCOMPARE(w.newest("Tag").toString(), QString("A12"));
        QCOMPARE(w.newest("GenealogyCode").toString(), QString("840003123456789"));
        QCOMPARE(w.newest("BirthWeight").toDouble(), 82.5);
        QCOMPARE(w.newest("PurchasePrice").toLongLong(), qint64(12505000));
        QCOMPARE(w.newest("Color").toString(), QString("Black"));
        QCOMPARE(w.newest("Grade").toString(), QString("Prime"));
        QCOMPARE(w.newest("User1").toString(), QString("one"));
        QCOMPARE(w.newest("User2").toString(), QString("two"));
        QCOMPARE(w.newest("Description").toString(), QString("line 1\nline 2"));
    }

    void malformedNumberIsRefused()
    {
        Window w;
        w.chooseAll();
        auto* price = w.get<NumberBox>("txtPurPrice");
        price->setFocus();
        // Each key is one the box accepts, so the second decimal point is noticed at Save and not
        // while typing. The text stays as typed and the focus goes back to it, ready to be
        // corrected.
        QTest::keyClicks(price, "12.50.1");
        w.save();
        const QList<MessageService::Shown> shown = MessageService::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QString("Ranchly - Purchase Price"));
        QCOMPARE(shown[0].text, QString("The Purchase Price must be a number: \"12.50.1\" has more "
                                        "than one decimal point."));
        QVERIFY(price->hasFocus());
        QCOMPARE(w.animals(), qint64(2));
        QCOMPARE(price->typedText(), QString("12.50.1"));
    }

    void numberBoxesTakeOnlyNumberKeys()
    {
        Window w;
        for (const char* name : {"txtWeight", "txtPurPrice"}) {
            auto* box = w.get<NumberBox>(name);
            box->setFocus();
            // Eight keys go in and three stay: the letters, the minus sign and the space are
            // dropped, which leaves 1.5.
            QTest::keyClicks(box, "ab-1x.5 ");
            QCOMPARE(box->typedText(), QString("1.5"));
        }
    }

    void birthDateWrittenOnlyWhilePickerShows()
    {
        Window w;
        w.chooseAll();
        auto* box = w.get<QLineEdit>("txtBornDate");
        auto* picker = w.get<DatePicker>("dtpickborn");
        auto* clr = w.get<QPushButton>("cmdClearBornDate");

        // Opened and saved untouched: today.
        box->setFocus();
        // Focus on the text box is what opens the picker and enables CLR. An open picker counts as
        // a date, so saving without touching it stores the clock's day, 2024-05-20.
        QVERIFY(picker->isVisible());
        QVERIFY(clr->isEnabled());
        w.save();
        MessageService::takeShown();
        QCOMPARE(w.newest("DOB").toString(), QString("2024-05-20"));
        QVERIFY(w.newest("DateAcquired").isNull());
        // Save closes the picker and brings back the empty box, so the next animal starts without
        // a birth date.
        QVERIFY(!picker->isVisible() && box->isVisible() && box->text().isEmpty());

        // Opened and cleared: nothing; CLR moves on to Color.
        box->setFocus();
        picker->setDate(QDate(2024, 2, 1));
        // The picker has just been set to 2024-02-01, yet after CLR the save stores Null: whether
        // the picker is open decides, not the date it holds.
        QTest::mouseClick(clr, Qt::LeftButton);
        QVERIFY(w.get<QLineEdit>("txtColor")->hasFocus());
        QVERIFY(!clr->isEnabled());
        w.save();
        MessageService::takeShown();
        QVERIFY(w.newest("DOB").isNull());

        // The picker keeps the last date picked for the next animal.
        box->setFocus();
        QCOMPARE(picker->date(), QDate(2024, 2, 1));
        auto* purchase = w.get<QLineEdit>("txtPurchaseDate");
        // Moving on to the purchase date leaves the birth picker open, so this one save stores
        // both dates.
        purchase->setFocus();
        w.get<DatePicker>("dtpPurchaseDate")->setDate(QDate(2024, 3, 9));
        w.save();
        MessageService::takeShown();
        QCOMPARE(w.newest("DOB").toString(), QString("2024-02-01"));
        QCOMPARE(w.newest("DateAcquired").toString(), QString("2024-03-09"));

        // Purchase CLR moves on to Description.
        purchase->setFocus();
        QTest::mouseClick(w.get<QPushButton>("cmdClearPurchaseDate"), Qt::LeftButton);
        QVERIFY(w.get<QPlainTextEdit>("txtDescription")->hasFocus());
    }

    // A date typed as it is shown is stored as typed; anything else is
    // refused with a message and no animal is stored.
    void typedDatesAreStoredAsTyped_data()
    {
        DateTyping::addRows({"dtpickborn", "dtpPurchaseDate"});
    }
    void typedDatesAreStoredAsTyped()
    {
        // Each row names a picker, a text to type and the date to expect. An invalid date in
        // expected stands for a text that must be refused.
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        Window w;
        w.chooseAll();
        const bool born = box == "dtpickborn";
        // The picker has to be opened through its text box first; while it is hidden its date is
        // not written.
        w.get<QLineEdit>(born ? "txtBornDate" : "txtPurchaseDate")->setFocus();
        auto* picker = w.get<DatePicker>(qPrintable(box));
        DateTyping::type(picker, typed);
        const qint64 before = w.animals();
        w.save();
        const QString caption = born ? "Date of Birth" : "Purchase Date";
        if (expected.isValid()) {
            expectShown("Saved Animal", "Animal Saved");
            QCOMPARE(w.newest(born ? "DOB" : "DateAcquired").toString(),
                     expected.toString(Qt::ISODate));
        } else {
            expectShown(DateTyping::refusal(caption, typed), "Ranchly - " + caption);
            QCOMPARE(w.animals(), before);
            QVERIFY(picker->hasFocus());
        }
    }

    void parentsChosenCancelledAndForgotten()
    {
        Window w;
        w.chooseAll();
        // The runner is set before the click, as the click opens the picker window and returns
        // after it is closed.
        pickerRunner("B1");
        QTest::mouseClick(w.get<QPushButton>("cmdChangeSire"), Qt::LeftButton);
        QCOMPARE(w.get<QLabel>("lblSireTagid")->text(), QString("B1"));
        QCOMPARE(w.get<QLabel>("lblSireDescription")->text(), QString("Herd bull"));
        // A second Select Sire left with Cancel: blank, and no sire saved.
        pickerRunner(QString());
        QTest::mouseClick(w.get<QPushButton>("cmdChangeSire"), Qt::LeftButton);
        QVERIFY(w.get<QLabel>("lblSireTagid")->text().isEmpty());
        QVERIFY(w.get<QLabel>("lblSireDescription")->text().isEmpty());

        pickerRunner("C7");
        QTest::mouseClick(w.get<QPushButton>("cmdChangeDam"), Qt::LeftButton);
        QCOMPARE(w.get<QLabel>("lblDamTagid")->text(), QString("C7"));
        QCOMPARE(w.get<QLabel>("lblDamDescription")->text(), QString("Old cow"));
        pickerRunner("B1");
        QTest::mouseClick(w.get<QPushButton>("cmdChangeSire"), Qt::LeftButton);
        w.save();
        MessageService::takeShown();
        QCOMPARE(w.newest("SireId").toLongLong(), w.bull);
        QCOMPARE(w.newest("DamId").toLongLong(), w.cow);

        // After Save: labels blank, choices kept, the next animal has no parents.
        for (const char* name :
             {"lblSireTagid", "lblSireDescription", "lblDamTagid", "lblDamDescription"})
            QVERIFY2(w.get<QLabel>(name)->text().isEmpty(), name);
        QCOMPARE(w.get<QComboBox>("dcBreed")->currentText(), QString("Angus"));
        QCOMPARE(w.get<QComboBox>("dcType")->currentText(), QString("Heifer"));
        QCOMPARE(w.get<QComboBox>("dcPasture")->currentText(), QString("North"));
        // Saves again with nothing entered: the three kept choices are enough to pass the checks,
        // and a parent id left over from the animal before would show here.
        w.save();
        MessageService::takeShown();
        QVERIFY(w.newest("SireId").isNull());
        QVERIFY(w.newest("DamId").isNull());
        QCOMPARE(w.newest("Breed").toLongLong(), w.angus);
    }

    void clearFormAfterSave()
    {
        Window w;
        w.chooseAll();
        for (const char* name : {"txtTag", "txtEID", "txtWeight", "txtPurPrice", "txtColor",
                                 "txtGrade", "txtUser1", "txtUser2"}) {
            w.get<QWidget>(name)->setFocus();
            QTest::keyClicks(w.get<QWidget>(name), "1");
        }
        w.get<QPlainTextEdit>("txtDescription")->setPlainText("calf");
        w.get<QLineEdit>("txtBornDate")->setFocus();
        w.get<QLineEdit>("txtPurchaseDate")->setFocus();
        w.save();
        MessageService::takeShown();
        for (const char* name :
             {"txtTag", "txtEID", "txtWeight", "txtPurPrice", "txtColor", "txtGrade", "txtUser1",
              "txtUser2", "txtBornDate", "txtPurchaseDate"}) {
            QVERIFY2(w.get<QLineEdit>(name)->text().isEmpty(), name);
            QVERIFY2(w.get<QLineEdit>(name)->isVisible(), name);
        }
        QVERIFY(w.get<QPlainTextEdit>("txtDescription")->toPlainText().isEmpty());
        QVERIFY(!w.get<DatePicker>("dtpickborn")->isVisible());
        QVERIFY(!w.get<DatePicker>("dtpPurchaseDate")->isVisible());
    }

    void enterChainAndFocusColours()
    {
        Window w;
        // Focuses the first control, presses Enter there and expects the focus in the second. On
        // failure the message names the control it started from, and since QVERIFY2 leaves just
        // the lambda, the remaining steps still run.
        auto key = [&](const char* from, const char* expected) {
            QWidget* f = w.get<QWidget>(from);
            f->setFocus();
            QTest::keyClick(f, Qt::Key_Return);
            QVERIFY2(w.get<QWidget>(expected)->hasFocus(), from);
        };
        key("dcBreed", "dcType");
        key("dcType", "dcPasture");
        key("dcPasture", "txtTag");
        key("txtTag", "txtWeight");
        key("txtWeight", "txtWeight");
        key("txtColor", "txtGrade");
        key("txtGrade", "txtDescription");
        key("txtUser1", "txtUser2");
        key("txtUser2", "dcBreed");
        // The next stop is the picker and not its text box, as the box opens its picker when it
        // gets the focus.
        key("txtPurPrice", "dtpPurchaseDate");
        QVERIFY(w.get<DatePicker>("dtpPurchaseDate")->isVisible());
        w.get<QLineEdit>("txtBornDate")->setFocus();
        QTest::keyClick(w.get<DatePicker>("dtpickborn"), Qt::Key_Return);
        QVERIFY(w.get<QLineEdit>("txtColor")->hasFocus());
        // Enter in Description is a new line.
        key("txtDescription", "txtDescription");
        QCOMPARE(w.get<QPlainTextEdit>("txtDescription")->toPlainText(), QString("\n"));
        QCOMPARE(w.animals(), qint64(2)); // Enter never pressed Save

        w.get<QLineEdit>("txtTag")->setFocus();
        QCOMPARE(w.get<QLineEdit>("txtTag")->palette().color(QPalette::Base), Colours::Focus);
        w.get<QLineEdit>("txtEID")->setFocus();
        QVERIFY(w.get<QLineEdit>("txtTag")->palette().color(QPalette::Base) != Colours::Focus);
        // txtEID has the focus at this point and still keeps its own background, unlike txtTag and
        // dcType.
        QVERIFY(w.get<QLineEdit>("txtEID")->palette().color(QPalette::Base) != Colours::Focus);
        w.get<QComboBox>("dcType")->setFocus();
        QCOMPARE(w.get<QComboBox>("dcType")->palette().color(QPalette::Base), Colours::Focus);
    }

    void navigationOpensAddCattle()
    {
        TestHerd herd;
        frmRanchly home;
        QString opened;
        WindowOpener::setRunner([&opened](QDialog* dlg) {
            opened = dlg->objectName();
            return 0;
        });
        home.navigate("AddCatt");
        QCOMPARE(opened, QString("frmAddBorn"));
    }

    void summaryCountsNewAnimalsAfterClose()
    {
        TestHerd herd;
        herd.addBreed("Angus");
        herd.addAnimal("1", 1, 1, herd.addPasture("North"));
        frmRanchly home;
        auto* summary = home.findChild<QTreeWidget*>("ListView1");
        QVERIFY(summary);
        // The top row of the summary is North, and its column 1 holds the number of cows.
        auto northCows = [summary] { return summary->topLevelItem(0)->text(1); };
        QCOMPARE(northCows(), QString("1"));

        // The runner has to return an int, so it cannot use QVERIFY, which returns no value. It
        // stores the outcome here for a check after navigate().
        bool savedBeforeClose = false;
        WindowOpener::setRunner([&](QDialog* dlg) {
            dlg->show();
            for (const char* name : {"dcBreed", "dcType", "dcPasture"})
                dlg->findChild<QComboBox*>(name)->setCurrentIndex(0); // Angus, Cow, North
            // The choices survive the first save, so the second click stores another cow without
            // choosing again. Added to the one from the start that makes 3.
            for (int i = 0; i < 2; ++i)
                QTest::mouseClick(dlg->findChild<QPushButton*>("ssSave"), Qt::LeftButton);
            savedBeforeClose = northCows() == "1"; // the summary waits for Close
            QTest::mouseClick(dlg->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
            return dlg->result();
        });
        home.navigate("AddCatt");
        QVERIFY(savedBeforeClose);
        QCOMPARE(herd.scalar("SELECT COUNT(*) FROM AnimalHeader").toInt(), 3);
        QCOMPARE(northCows(), QString("3"));
    }

    void onlyCloseLeavesTheWindow()
    {
        Window w;
        // Escape would close an ordinary QDialog by calling reject(). Here the window has to stay
        // open, and closing by the button gives Accepted.
        QTest::keyClick(w.form.get(), Qt::Key_Escape);
        QVERIFY(w.form->isVisible());
        QTest::mouseClick(w.get<QPushButton>("cmdClose"), Qt::LeftButton);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.form->result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestFrmAddBorn)
#include "tst_frmAddBorn.moc"
