/*
 * Drives number boxes, date boxes and plain line edits with simulated keys, clicks and focus
 * changes, then compares the text, value and focus they end up with. A test that needs the whole
 * entry window builds its own Form, so no widget state passes from one test to the next; what they
 * do share is the clock, set before and reset after each one. Slots ending in _data supply rows to
 * the slot of the same name. Focus decides much of what is expected: a number box shows typed text
 * while focused and its display format otherwise, and a date box swaps its box for a picker.
 */
#include "testsupport.h"

#include "datetyping.h"
#include "db/dates.h"
#include "widgets/core/textlimit.h"
#include "widgets/datebox.h"
#include "widgets/datepicker.h"
#include "widgets/enterchain.h"
#include "widgets/focuscolour.h"
#include "widgets/limitedtext.h"
#include "widgets/messageservice.h"
#include "widgets/numberbox.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

// The shared date and number boxes and the Enter chain.
class TestEntryControls : public QObject {
    Q_OBJECT

    struct Form {
        // The window is declared first because the controls below take its address as their
        // parent. It owns and deletes them, so the raw pointers need no cleanup.
        QWidget window;
        QLineEdit* before = new QLineEdit(&window);
        NumberBox* price = new NumberBox("txtPurPrice", "$#,##0.00;($#,##0.00)", 15, &window);
        NumberBox* weight = new NumberBox("txtWeight", "#,##0", 8, &window);
        DateBox* date = new DateBox("txtBornDate", "dtpickborn", "cmdClearBornDate", &window);
        QLineEdit* after = new QLineEdit(&window);
        Form()
        {
            auto* l = new QVBoxLayout(&window);
            // The casts give the braced list a single element type; with mixed pointer types the
            // loop's list could not be deduced.
            for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(price),
                               static_cast<QWidget*>(weight), static_cast<QWidget*>(date),
                               static_cast<QWidget*>(after)})
                l->addWidget(w);
            window.show();
            // Focus events reach a control only in the active window, and the tests depend on
            // them, so the constructor waits for activation before a test calls setFocus().
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
    };

private slots:
    // Runs before every data row as well as every plain test, so a picker that opens on today's
    // date shows 03/15/2024 unless the test sets another day.
    void init() { Clock::setToday(QDate(2024, 3, 15)); }
    void cleanup() { Clock::setToday(QDate()); }

    void numberBoxKeyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters dropped") << "a1b2c"
                                         << "12";
        QTest::newRow("point kept") << "12.5"
                                    << "12.5";
        // Sign, currency symbol, comma and space are each dropped as typed, which leaves 1, 0 and
        // 0.
        QTest::newRow("signs and symbols dropped") << "-$1,0 0"
                                                   << "100";
        // The filter judges one character at a time, so a second point gets through; the malformed
        // whole is caught later by isValid().
        QTest::newRow("two points kept for Save to refuse") << "1.2.3"
                                                            << "1.2.3";
    }
    void numberBoxKeyFilter()
    {
        Form f;
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        f.price->setFocus();
        QTest::keyClicks(f.price, typed);
        QCOMPARE(f.price->text(), kept);
        QCOMPARE(f.price->typedText(), kept);
        // Backspace works; Delete and arrows are not number keys.
        QTest::keyClick(f.price, Qt::Key_Backspace);
        // One Backspace takes exactly one character off the typed text, so "12.5" becomes "12."
        // and the trailing point stays.
        QCOMPARE(f.price->typedText(), kept.chopped(1));
    }

    // Moving, selecting and deleting work as in every text box; only typed
    // characters are filtered.
    void numberBoxEditingKeys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Home") << "123{Home}9"
                              << "9123";
        QTest::newRow("End") << "123{Home}{End}4"
                             << "1234";
        // After 123 and two Lefts the cursor stands behind the 1, so 9 gives 1923; Right steps
        // over the 2 and 8 gives 19283.
        QTest::newRow("arrows") << "123{Left}{Left}9{Right}8"
                                << "19283";
        QTest::newRow("Delete") << "123{Home}{Delete}"
                                << "23";
        QTest::newRow("Ctrl+A and type") << "123{CtrlA}7"
                                         << "7";
        // Left puts the cursor between 2 and 3, Shift+Home selects 12, and Backspace removes the
        // selection as a whole.
        QTest::newRow("Shift+Home selects") << "123{Left}{ShiftHome}{Backspace}"
                                            << "3";
        QTest::newRow("letters still dropped") << "1{Home}x"
                                               << "1";
        QTest::newRow("paste of a number") << "1{Paste:2.5}"
                                           << "12.5";
        // A paste is taken or refused as a whole: 2a is not reduced to 2, which would have left
        // 12.
        QTest::newRow("paste of text dropped") << "1{Paste:2a}"
                                               << "1";
    }
    void numberBoxEditingKeys()
    {
        Form f;
        QFETCH(QString, script);
        QFETCH(QString, kept);
        f.price->setFocus();
        // Splits a script into steps. Group 1 is a key name in braces, group 2 its optional
        // argument after a colon, and group 3 a single plain character; "1{Paste:2.5}" yields the
        // character 1, then Paste with 2.5. A new key name needs its own branch below, since an
        // unknown one is passed over silently.
        const QRegularExpression token("\\{([A-Za-z]+)(?::([^}]*))?\\}|([^{])");
        for (auto it = token.globalMatch(script); it.hasNext();) {
            const auto m = it.next();
            const QString key = m.captured(1);
            if (!m.captured(3).isEmpty())
                QTest::keyClicks(f.price, m.captured(3));
            else if (key == "Home")
                QTest::keyClick(f.price, Qt::Key_Home);
            else if (key == "End")
                QTest::keyClick(f.price, Qt::Key_End);
            else if (key == "Left")
                QTest::keyClick(f.price, Qt::Key_Left);
            else if (key == "Right")
                QTest::keyClick(f.price, Qt::Key_Right);
            else if (key == "Delete")
                QTest::keyClick(f.price, Qt::Key_Delete);
            else if (key == "Backspace")
                QTest::keyClick(f.price, Qt::Key_Backspace);
            else if (key == "CtrlA")
                QTest::keyClick(f.price, Qt::Key_A, Qt::ControlModifier);
            else if (key == "ShiftHome")
                QTest::keyClick(f.price, Qt::Key_Home, Qt::ShiftModifier);
            else if (key == "Paste") {
                // The text goes through the real clipboard, and the platform's own paste shortcut
                // then fetches it, so the box sees an ordinary paste.
                QGuiApplication::clipboard()->setText(m.captured(2));
                QTest::keySequence(f.price, QKeySequence::Paste);
            }
        }
        QCOMPARE(f.price->text(), kept);
        QCOMPARE(f.price->typedText(), kept);
    }

    // A box limit counts characters as the user sees them and never keeps half of one.
    void characterLimit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("after");
        // One visible character but two UTF-16 units, so ABCD plus the cow is five characters
        // while QString counts six. A limit based on QString::size() would refuse it.
        const QString cow = QStringLiteral("\U0001F404");
        const QString eAcute = QStringLiteral("e\u0301"); // e and a combining accent
        QTest::newRow("emoji fits as one") << "" << 0 << "ABCD" + cow << "ABCD" + cow;
        QTest::newRow("emoji beyond the limit dropped whole")
            << "" << 0 << "ABCDE" + cow << "ABCDE";
        // Two letters leave room for three of the four cows; the cut falls between cows, never
        // inside a surrogate pair.
        QTest::newRow("paste cut at a whole character")
            << "AB" << 2 << cow + cow + cow + cow << "AB" + cow + cow + cow;
        // With the cursor at the front, the X must be refused rather than push the E out at the
        // end.
        QTest::newRow("typing into a full box changes nothing") << "ABCDE" << 0 << "X"
                                                                << "ABCDE";
        // The letter and its accent together take the fifth place, so the x that follows no longer
        // fits.
        QTest::newRow("accent stays with its letter") << "ABCD" << 4 << eAcute + "x"
                                                      << "ABCD" + eAcute;
        // cow[0] is a lone high surrogate. It is dropped without using up a place, and the C after
        // it is still accepted.
        QTest::newRow("half an emoji never stored") << "AB" << 2 << QString(cow[0]) + "C"
                                                    << "ABC";
    }
    void characterLimit()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, inserted);
        QFETCH(QString, after);
        QLineEdit box;
        LimitedText::install(&box, 5);
        box.setText(before);
        // Has to follow setText(), which moves the cursor to the end.
        box.setCursorPosition(cursor);
        box.insert(inserted);
        QCOMPARE(box.text(), after);
        // A lone surrogate cannot survive the trip through UTF-8, so a half character left in the
        // box would make this comparison fail.
        QCOMPARE(QString::fromUtf8(box.text().toUtf8()), after); // valid UTF-8 both ways
        QCOMPARE(TextLimit::length(box.text()), TextLimit::length(after));
    }

    void numberBoxMaxLengthCountsTypedCharacters()
    {
        Form f;
        f.weight->setFocus();
        QTest::keyClicks(f.weight, "1234567890");
        // The limit of 8 applies to typing, so the 9 and the 0 are refused.
        QCOMPARE(f.weight->typedText(), QString("12345678"));
        // The display form is longer than eight characters and is not cut.
        f.after->setFocus();
        QCOMPARE(f.weight->text(), QString("12,345,678"));
    }

    void numberBoxShowsDisplayFormatWithoutFocus()
    {
        Form f;
        f.price->setFocus();
        QTest::keyClicks(f.price, "1234.5");
        f.after->setFocus();
        QCOMPARE(f.price->text(), QString("$1,234.50"));
        // Money counts 10,000 units to the dollar: 1234.5 times 10,000 is 12,345,000.
        QCOMPARE(f.price->value()->units(), qint64(12345000));
        // Coming back brings the typed form into view again, without the symbol, the comma or the
        // padded zero.
        f.price->setFocus();
        QCOMPARE(f.price->text(), QString("1234.5"));

        f.weight->setValue(Money::fromDollars(550));
        QCOMPARE(f.weight->text(), QString("550"));
        QCOMPARE(*f.weight->number(), 550.0);
        // The format has no decimals, so 1234.5 is shown rounded as 1,235, while typedText() keeps
        // the fraction. Reading the value back from the shown text would lose it.
        f.weight->setNumber(1234.5);
        QCOMPARE(f.weight->text(), QString("1,235"));
        QCOMPARE(f.weight->typedText(), QString("1234.5"));

        // A plain setText() is taken as typed, too.
        f.after->setFocus();
        // The cast calls QLineEdit's own setText(), as code that knows the box only as a line edit
        // would. The box has no focus, so the new text must appear formatted at once, with no
        // focus change to trigger it.
        static_cast<QLineEdit*>(f.price)->setText("75");
        QCOMPARE(f.price->value()->units(), qint64(750000));
        QCOMPARE(f.price->text(), QString("$75.00"));
        static_cast<QLineEdit*>(f.price)->clear();
        QVERIFY(f.price->isEmpty());
    }

    // value() is empty both for an empty box and for malformed text, so isValid() is what tells
    // them apart: empty is valid, 1.2.3 is not.
    void numberBoxValueOfEmptyAndMalformedText()
    {
        Form f;
        QVERIFY(f.price->isEmpty());
        QVERIFY(f.price->isValid());
        QVERIFY(!f.price->value());

        f.price->setFocus();
        QTest::keyClicks(f.price, "1.2.3");
        f.after->setFocus();
        QCOMPARE(f.price->text(), QString("1.2.3")); // not dressed up as money
        QString error;
        QVERIFY(!f.price->isValid(&error));
        QVERIFY(!f.price->value());
        // The message has to quote the offending text, so the user can see what was refused.
        QVERIFY2(error.contains("1.2.3"), qPrintable(error));
    }

    void dateBoxOpensPickerOnFocus()
    {
        Form f;
        QVERIFY(!f.date->isPickerShown());
        QVERIFY(!f.date->clearButton()->isEnabled());
        QVERIFY(f.date->isEmpty());
        QVERIFY(!f.date->date().isValid());

        // Focus alone is enough to give the date box a date: the picker opens on today, and date()
        // reports that day before anything is typed.
        f.date->box()->setFocus();
        QVERIFY(f.date->isPickerShown());
        QVERIFY(f.date->box()->isHidden());
        QVERIFY(f.date->picker()->hasFocus());
        QVERIFY(f.date->clearButton()->isEnabled());
        QCOMPARE(f.date->picker()->text(), QString("03/15/2024"));
        QCOMPARE(f.date->date(), QDate(2024, 3, 15));
    }

    // The click that brings the focus leaves the date selected, so typing
    // replaces it; a click once the picker has the focus places the cursor.
    void clickThenTypeReplacesTheDate()
    {
        Form f;
        // The press focuses the box, which hands focus to the picker and hides the box under the
        // mouse; the date must still be selected after the release.
        QTest::mouseClick(f.date->box(), Qt::LeftButton);
        DatePicker* picker = f.date->picker();
        QVERIFY(picker->hasFocus());
        QCOMPARE(picker->selectedText(), QString("03/15/2024"));
        QTest::keyClicks(picker, "3/5/2024");
        QCOMPARE(f.date->date(), QDate(2024, 3, 5));

        f.after->setFocus();
        // The picker stays open after losing focus, so this click lands on it directly. It brings
        // the focus back, so it selects everything, now in the padded form 03/05/2024.
        QTest::mouseClick(picker, Qt::LeftButton);
        QCOMPARE(picker->selectedText(), QString("03/05/2024"));
        QTest::keyClicks(picker, "12/01/2023");
        QCOMPARE(f.date->date(), QDate(2023, 12, 1));

        // The picker already has the focus here, so the click only places the cursor; x = 4 lies
        // at the left edge, before the first digit.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(4, picker->height() / 2));
        QCOMPARE(picker->selectedText(), QString());
        QCOMPARE(picker->cursorPosition(), 0);
    }

    void dateBoxClrEmptiesAndMovesOn()
    {
        Form f;
        f.date->setNextFocus(f.after);
        f.date->box()->setFocus();
        // A day other than today, so that the reopening below can show whether the picker kept its
        // date or started afresh.
        f.date->picker()->setDate(QDate(2023, 1, 2));
        QTest::mouseClick(f.date->clearButton(), Qt::LeftButton);
        QVERIFY(!f.date->isPickerShown());
        QVERIFY(f.date->box()->isVisible());
        QVERIFY(f.date->box()->text().isEmpty());
        QVERIFY(!f.date->clearButton()->isEnabled());
        QVERIFY(f.after->hasFocus());
        QVERIFY(!f.date->date().isValid());

        // The picker keeps its last date for the next opening...
        f.date->box()->setFocus();
        QCOMPARE(f.date->date(), QDate(2023, 1, 2));
    }

    void dateBoxOpeningWithTheBoxDate()
    {
        Form f;
        f.date->setOpening(DateBox::Opening::BoxDate);
        f.date->setBoxDate(QDate(2020, 12, 1));
        QCOMPARE(f.date->box()->text(), QString("12/01/2020"));
        // The picker is still closed, so date() has to take its answer from the box.
        QCOMPARE(f.date->date(), QDate(2020, 12, 1));
        f.date->box()->setFocus();
        QCOMPARE(f.date->picker()->date(), QDate(2020, 12, 1));

        f.date->clear();
        // Focus is moved elsewhere first, because setFocus() on a control that already has it
        // sends no focus event and would not open the picker.
        f.before->setFocus();
        f.date->box()->setFocus();
        QCOMPARE(f.date->picker()->date(), QDate(2024, 3, 15)); // empty box: today

        // A date passed in wins over the opening rule, even though the picker is already open on
        // another day.
        f.date->showPicker(QDate(2019, 5, 6));
        QVERIFY(f.date->isPickerShown());
        QCOMPARE(f.date->date(), QDate(2019, 5, 6));
    }

    void dateBoxWithoutClr()
    {
        // Without a name for the button there is no button and clearButton() is null, so opening
        // and clearing must both manage without it.
        DateBox box("txtDateDied", "dtDateDied", QString());
        QVERIFY(!box.clearButton());
        box.showPicker();
        QVERIFY(box.isPickerShown());
        box.clear();
        QVERIFY(!box.isPickerShown());
    }

    void enterChainMovesFocus()
    {
        Form f;
        f.date->setNextFocus(f.after);
        // Declared after the form, so it is destroyed first and takes itself off the window's
        // child list; the window then does not try to delete an object on the stack.
        QTextEdit memo(&f.window);
        f.window.layout()->addWidget(&memo);
        memo.show();
        // Links each control to the one after it: before to weight, weight to price. The last one
        // gets no link here, so the step from price to the date box is added separately.
        EnterChain::chain({f.before, f.weight, f.price});
        EnterChain::link(f.price, f.date->box());

        f.before->setFocus();
        QTest::keyClick(f.before, Qt::Key_Return);
        QVERIFY(f.weight->hasFocus());
        QTest::keyClick(f.weight, Qt::Key_Enter);
        QVERIFY(f.price->hasFocus());
        // Enter into a date box opens its picker; Enter in the picker moves on.
        QTest::keyClick(f.price, Qt::Key_Return);
        QVERIFY(f.date->isPickerShown());
        QVERIFY(f.date->picker()->hasFocus());
        // The date box is not linked onward in the chain; the target given to setNextFocus()
        // decides where Enter goes from the picker.
        QTest::keyClick(f.date->picker(), Qt::Key_Return);
        QVERIFY(f.after->hasFocus());
        // A control without a link keeps Enter (a new line in a memo).
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_Return);
        QVERIFY(memo.hasFocus());
        QCOMPARE(memo.toPlainText(), QString("\n"));
    }

    // What a date typed means, whatever the box.
    void typedDateForms_data() { DateTyping::addRows(); }
    void typedDateForms()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        // Rows may start with "paste:"; only the six-character marker is cut off, since the parser
        // takes plain text.
        const QString text = typed.startsWith("paste:") ? typed.mid(6) : typed;
        QCOMPARE(DateForm::fromTyped(text, DateTyping::TypedToday), expected);
    }

    // Typed as shown, a date stays the date typed; anything else stays as
    // typed, is no date, and is refused with a message.
    void pickerKeepsWhatIsTyped_data() { DateTyping::addRows(); }
    void pickerKeepsWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        // Replaces the day set by init(), and must come before the picker opens, because the
        // picker takes today's date at that moment.
        Clock::setToday(DateTyping::TypedToday);
        Form f;
        f.date->box()->setFocus();
        DatePicker* picker = f.date->picker();
        QCOMPARE(picker->date(), DateTyping::TypedToday);
        DateTyping::type(picker, typed);
        // Leaving the picker ends the entry. For text that is no date the row expects an invalid
        // QDate, not the day the picker opened with.
        f.after->setFocus();
        QCOMPARE(f.date->date(), expected);
        if (expected.isValid()) {
            QCOMPARE(picker->text(), DateForm::display(expected)); // shown the one way
            QVERIFY(f.date->confirmDate("Date of Birth", "Ranchly - Date of Birth"));
            QVERIFY(MessageService::takeShown().isEmpty());
            return;
        }
        MessageService::startRecording();
        QVERIFY(!f.date->confirmDate("Date of Birth", "Ranchly - Date of Birth"));
        const auto shown = MessageService::takeShown();
        // Recording ends before the message is examined, since a failing QCOMPARE returns from the
        // function and would leave it on for later tests.
        MessageService::stopRecording();
        // A mismatch returns here, so shown[0] is read only when the message exists.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, DateTyping::refusal("Date of Birth", typed));
        QCOMPARE(shown[0].title, QString("Ranchly - Date of Birth"));
        // A refusal puts the user back in the picker with the whole text selected, so the next key
        // replaces it.
        QVERIFY(picker->hasFocus());
        QCOMPARE(picker->selectedText(), picker->text());
    }

    void pickerCalendarAndArrowKeys()
    {
        Form f;
        f.date->box()->setFocus();
        DatePicker* picker = f.date->picker();
        // Up adds a day and Down takes one away: the 15th becomes the 16th, then two Downs give
        // the 14th.
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(picker->date(), QDate(2024, 3, 16));
        QTest::keyClick(picker, Qt::Key_Down);
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->date(), QDate(2024, 3, 14));
        QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
        QCalendarWidget* calendar = picker->calendar();
        // The popup may take a few turns of the event loop to appear, so this polls instead of
        // checking once.
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 14));
        // Emitting the signal stands in for a mouse click on a day cell, whose position depends on
        // style and font. The picker must close the calendar and take the date.
        emit calendar->clicked(QDate(2024, 2, 29));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(picker->text(), QString("02/29/2024"));
        QCOMPARE(f.date->date(), QDate(2024, 2, 29));
    }

    void pickerFocusColourIsOptional()
    {
        Form f;
        f.date->setFocusColoured(true);
        f.date->box()->setFocus();
        // The colour is applied through the palette's Base role and has to go again when focus
        // leaves.
        QCOMPARE(f.date->picker()->palette().color(QPalette::Base), Colours::Focus);
        f.after->setFocus();
        QVERIFY(f.date->picker()->palette().color(QPalette::Base) != Colours::Focus);
    }
};

// Creates the QApplication that widgets need before the tests run.
QTEST_MAIN(TestEntryControls)
#include "tst_entrycontrols.moc"
