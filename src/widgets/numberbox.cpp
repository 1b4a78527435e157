#include "numberbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

NumberBox::NumberBox(const QString& objectName, const QString& displayFormat, int maxLength,
                     QWidget* parent)
    : QLineEdit(parent), m_format(displayFormat), m_maxLength(maxLength)
{
    setObjectName(objectName);
    // Pasting would get round the key filter.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // Any text not put there by the box itself counts as typed, also a plain
    // QLineEdit::setText() from outside.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        m_typed = text;
        if (!hasFocus())
            showDisplayForm();
    });
}

bool NumberBox::isValid(QString* error) const
{
    if (isEmpty())
        return true;
    return value(error).has_value();
}

std::optional<Money> NumberBox::value(QString* error) const
{
    if (isEmpty())
        return std::nullopt;
    return Money::parse(m_typed, error);
}

std::optional<double> NumberBox::number(QString* error) const
{
    const std::optional<Money> m = value(error);
    if (!m)
        return std::nullopt;
    return double(m->units()) / Money::UnitsPerDollar;
}

void NumberBox::setValue(const std::optional<Money>& value)
{
    if (!value) {
        setTyped(QString());
        return;
    }
    // As few decimals as show the amount exactly ("550", "12.50", "0.1234").
    int decimals = 4;
    while (decimals > 0 && value->units() % qint64(std::pow(10, 5 - decimals)) == 0)
        --decimals;
    if (decimals == 1 && m_format.contains(QLatin1Char('.')))
        decimals = 2;
    setTyped(value->toPlainString(decimals));
}

void NumberBox::setNumber(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value)) {
        setTyped(QString());
        return;
    }
    setTyped(QString::number(*value, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
}

void NumberBox::clear()
{
    setTyped(QString());
}

void NumberBox::setTyped(const QString& text)
{
    m_typed = text;
    if (hasFocus())
        show(m_typed);
    else
        showDisplayForm();
}

void NumberBox::show(const QString& text)
{
    const bool wasShowing = m_showing;
    m_showing = true;
    QLineEdit::setText(text);
    m_showing = wasShowing;
}

void NumberBox::showDisplayForm()
{
    const std::optional<Money> m = isEmpty() ? std::nullopt : Money::parse(m_typed);
    // Text that is not an amount stays as typed, so the user sees what is wrong.
    show(m ? m->format(m_format) : m_typed);
}

void NumberBox::keyPressEvent(QKeyEvent* event)
{
    // Only what would put characters into the box is filtered: moving,
    // selecting, deleting and the editing shortcuts work as in any text box.
    const QString text = event->text();
    const bool typing =
        !text.isEmpty() && text[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QString inserted;
    if (typing)
        inserted = text;
    else if (event->matches(QKeySequence::Paste))
        inserted = QGuiApplication::clipboard()->text();
    else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool numberKeys = std::all_of(inserted.begin(), inserted.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
    });
    if (inserted.isEmpty() || !numberKeys ||
        QLineEdit::text().size() - selectedText().size() + inserted.size() > m_maxLength) {
        event->accept(); // dropped
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::focusInEvent(QFocusEvent* event)
{
    show(m_typed);
    QLineEdit::focusInEvent(event);
}

void NumberBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    showDisplayForm();
}
