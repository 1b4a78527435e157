/*
 * A line edit that holds a date as its text, with a calendar in a popup as a second way to enter
 * it. The text is the one place the date is kept: typing, arrow keys and calendar picks all change
 * it, and each change is parsed again to decide whether to announce a new date. When editing
 * finishes, a readable date is rewritten in the display form.
 */
#include "datepicker.h"

#include "db/dates.h"
#include "messageservice.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace {

// A small page of a wall calendar: a dark top band over a grid of days.
QIcon calendarIcon(const QPalette& palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink = palette.color(QPalette::Text);
    p.setPen(ink);
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(1, 2, 14, 4, ink);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(3 + col * 4, 8 + row * 3, 2, 2, ink);
    return QIcon(pixmap);
}

} // namespace

// The popup is a child of the picker and the calendar a child of the popup, so Qt deletes both
// along with the picker.
DatePicker::DatePicker(QWidget* parent)
    : QLineEdit(parent), m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    setPlaceholderText(QStringLiteral("MM/DD/YYYY"));
    setMaxLength(40);
    // Wide enough for the date and the calendar button, not for a sentence.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 44);
    setMaximumWidth(minimumWidth() + 24);

    QAction* open = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("actCalendar"));
    open->setToolTip(QStringLiteral("Pick the date from a calendar (Alt+Down)"));
    connect(open, &QAction::triggered, this, &DatePicker::showCalendar);

    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    m_calendar->setGridVisible(true);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DatePicker::picked);
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePicker::picked);

    connect(this, &QLineEdit::textChanged, this, &DatePicker::textEdited);
    connect(this, &QLineEdit::editingFinished, this, &DatePicker::tidy);
}

DatePicker::~DatePicker() = default;

QDate DatePicker::date() const
{
    return DateForm::fromTyped(text());
}

void DatePicker::setDate(const QDate& date)
{
    // Setting the text is enough to announce the date, because textChanged leads to textEdited,
    // which emits dateChanged if the parsed date differs from the last one.
    setText(DateForm::display(date));
}

bool DatePicker::confirmDate(const QString& caption, const QString& title)
{
    if (hasDate())
        return true;
    MessageService::inform(DateForm::notADateText(caption, text()), title, MessageService::Warning,
                           window());
    // Focus and selection come after the message, so the next key typed replaces the rejected
    // text.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void DatePicker::showCalendar()
{
    if (!isEnabled() || isReadOnly())
        return;
    const QDate shown = hasDate() ? date() : Clock::today();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // The popup needs its final size here, since the placement below measures its width and
    // height.
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // Keeps the popup within the screen's width: with room from 0 to 1919 and a popup 300
        // wide, x is at most 1619. The inner max keeps the upper bound from falling below the
        // lower one when the popup is wider than the screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(),
                           std::max(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DatePicker::picked(const QDate& date)
{
    m_popup->hide();
    setDate(date);
    setFocus(Qt::PopupFocusReason);
    // Changing the text from code does not make QLineEdit emit this, so it is emitted here and a
    // calendar pick ends like typed input.
    emit editingFinished();
}

void DatePicker::textEdited()
{
    const QDate now = date();
    // Different texts can give the same date, as when tidy rewrites a typed date; listeners hear
    // only of a changed date.
    if (now == m_last)
        return;
    m_last = now;
    emit dateChanged(now);
}

void DatePicker::tidy()
{
    // A date typed in any accepted form is shown the one way; other text stays as typed.
    const QDate typed = date();
    if (typed.isValid() && text() != DateForm::display(typed))
        setDate(typed);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || key == Qt::Key_F4) {
        showCalendar();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        // Up is a day later and Down a day earlier, across month ends: Up on 01/31/2024 gives
        // 02/01/2024. Without a date the key is still consumed and changes nothing.
        if (hasDate() && !isReadOnly())
            setDate(date().addDays(key == Qt::Key_Up ? 1 : -1));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DatePicker::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Typing replaces the whole date, as it does in any date field, also
    // after the click that brought the focus (on the picker, or on the box
    // that opens it); a click once the picker has the focus places the cursor.
    selectAll();
    m_clickBroughtFocus = QGuiApplication::mouseButtons() != Qt::NoButton;
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    m_clickBroughtFocus = false;
    QLineEdit::focusOutEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // The focus event arrives before the press, and the base class's press handling places the
    // cursor and drops the selection made there, so it is made again. Exchanging the flag to false
    // limits this to one press; the next click places the cursor.
    if (std::exchange(m_clickBroughtFocus, false))
        selectAll();
}
