#include "datebox.h"

#include "datepicker.h"
#include "db/dates.h"
#include "focuscolour.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

DateBox::DateBox(const QString& boxName, const QString& pickerName, const QString& clearName,
                 QWidget* parent)
    : QWidget(parent), m_box(new QLineEdit(this)), m_picker(new DatePicker(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_box->setObjectName(boxName);
    m_box->setReadOnly(true);
    m_box->setContextMenuPolicy(Qt::NoContextMenu);
    m_box->installEventFilter(this);

    m_picker->setObjectName(pickerName);
    m_picker->setDate(Clock::today());
    m_picker->hide();
    m_picker->installEventFilter(this);

    // Box and picker take the same place, one of them showing, so the
    // window keeps its size when they swap.
    const int width = m_picker->minimumWidth();
    m_box->setFixedWidth(width);
    m_picker->setFixedWidth(width);
    // Both at the left edge: any room to spare goes after them, so the box
    // lines up with the boxes above and below it.
    layout->addWidget(m_box);
    layout->addWidget(m_picker);

    if (!clearName.isEmpty()) {
        m_clear = new QPushButton(QStringLiteral("CLR"), this);
        m_clear->setObjectName(clearName);
        m_clear->setEnabled(false);
        m_clear->setAutoDefault(false);
        m_clear->setFixedWidth(m_clear->fontMetrics().horizontalAdvance(QStringLiteral("CLR")) +
                               16);
        connect(m_clear, &QPushButton::clicked, this, &DateBox::clearAndMoveOn);
        layout->addWidget(m_clear);
    }
    layout->addStretch(1);
    setFocusPolicy(Qt::NoFocus);
}

void DateBox::setCaption(const QString& caption)
{
    m_box->setAccessibleName(caption);
    m_picker->setAccessibleName(caption);
}

void DateBox::setFocusColoured(bool on)
{
    if (on)
        FocusColour::install(m_picker);
}

bool DateBox::isPickerShown() const
{
    return !m_picker->isHidden();
}

QDate DateBox::date() const
{
    if (isPickerShown())
        return m_picker->date();
    return DateForm::fromDisplay(m_box->text());
}

bool DateBox::confirmDate(const QString& caption, const QString& title)
{
    return !isPickerShown() || m_picker->confirmDate(caption, title);
}

bool DateBox::isEmpty() const
{
    return !isPickerShown() && m_box->text().isEmpty();
}

void DateBox::setPickerDate(const QDate& date)
{
    if (date.isValid())
        m_picker->setDate(date);
}

void DateBox::setBoxDate(const QDate& date)
{
    m_picker->hide();
    m_box->show();
    m_box->setText(DateForm::display(date));
    if (m_clear)
        m_clear->setEnabled(false);
}

void DateBox::showPicker(const QDate& date)
{
    m_picker->setDate(date.isValid() ? date : Clock::today());
    m_picker->show();
    m_box->hide();
    if (m_clear)
        m_clear->setEnabled(true);
    emit pickerShown();
}

void DateBox::clear()
{
    m_picker->hide();
    m_box->clear();
    m_box->show();
    if (m_clear)
        m_clear->setEnabled(false);
    emit cleared();
}

void DateBox::openPicker()
{
    // The picker's own date may be a text that was never a date: today then.
    const QDate start =
        m_opening == Opening::BoxDate ? DateForm::fromDisplay(m_box->text()) : m_picker->date();
    m_picker->setDate(start.isValid() ? start : Clock::today());
    // The picker takes the focus before the box hides, so the focus does
    // not wander off to the next control.
    m_picker->show();
    m_picker->setFocus(Qt::OtherFocusReason);
    showPicker(m_picker->date());
    // Setting the date again took the selection away: typing replaces the date.
    m_picker->selectAll();
}

void DateBox::clearAndMoveOn()
{
    clear();
    if (m_next)
        m_next->setFocus(Qt::OtherFocusReason);
    else
        focusNextChild();
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::FocusIn) {
        openPicker();
        return false;
    }
    if (watched == m_picker && event->type() == QEvent::KeyPress && m_next) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_next->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
