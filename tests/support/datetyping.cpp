/*
 * Feeds data-driven tests of date boxes: addRows supplies the typed forms, type enters one into a
 * picker, and refusal builds the message expected for a rejected one. All three share the "paste:"
 * prefix, which marks text that goes through the clipboard and is never itself entered.
 */
#include "datetyping.h"

#include "db/dates.h"
#include "widgets/datepicker.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace DateTyping {

// Call it from a test's data function, before any other row, since QTest wants the columns defined
// first.
void addRows(const QStringList& boxes)
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    const struct {
        const char* name;
        const char* typed;
        QDate expected;
    } forms[] = {
        {"one-digit parts", "3/5/2024", QDate(2024, 3, 5)},
        {"two-digit parts", "03/15/2024", QDate(2024, 3, 15)},
        {"December, last year", "12/01/2025", QDate(2025, 12, 1)},
        {"no slashes", "03152024", QDate(2024, 3, 15)},
        {"no slashes, two-digit year", "031524", QDate(2024, 3, 15)},
        {"dashes, two-digit year", "3-5-24", QDate(2024, 3, 5)},
        {"two-digit year of the last century", "3/5/99", QDate(1999, 3, 5)},
        {"year first", "2024-03-05", QDate(2024, 3, 5)},
        {"pasted with blanks", "paste:  03/15/2024 \n", QDate(2024, 3, 15)},
        {"February 30", "02/30/2024", QDate()},
        {"month 13", "13/01/2024", QDate()},
        {"day first", "15/03/2024", QDate()},
        {"letters", "March 5", QDate()},
        {"no year", "3/5", QDate()},
        {"pasted text", "paste:born in the spring", QDate()},
        {"emptied", "", QDate()},
    };
    // Each box gets all 16 forms, so two boxes make 32 rows; the default single empty name makes
    // 16, and an empty list makes none.
    for (const QString& box : boxes)
        for (const auto& f : forms) {
            // The box name in front keeps row names distinct when several boxes share the forms.
            const QString name =
                box.isEmpty() ? QString::fromLatin1(f.name) : box + QStringLiteral(": ") + f.name;
            QTest::newRow(qPrintable(name)) << box << QString::fromUtf8(f.typed) << f.expected;
        }
}

void type(DatePicker* picker, const QString& text)
{
    // Taking the focus selects the date shown, so typing replaces it. A
    // window that is not active gets no focus event: the selection is made here.
    if (!picker->hasFocus())
        picker->setFocus(Qt::TabFocusReason);
    if (!picker->window()->isActiveWindow())
        picker->selectAll();
    if (text.startsWith(QLatin1String("paste:"))) {
        // Replaces whatever the clipboard held. The cut of 6 is the length of "paste:"; blanks and
        // line ends after it are kept.
        QApplication::clipboard()->setText(text.mid(6));
        QTest::keySequence(picker, QKeySequence::Paste);
    } else if (text.isEmpty()) {
        // Typing an empty string would send no keys and leave the old date, so the selection is
        // deleted instead.
        QTest::keyClick(picker, Qt::Key_Delete);
    } else {
        QTest::keyClicks(picker, text);
    }
}

QString refusal(const QString& caption, const QString& typed)
{
    return DateForm::notADateText(caption,
                                  typed.startsWith(QLatin1String("paste:")) ? typed.mid(6) : typed);
}

} // namespace DateTyping
