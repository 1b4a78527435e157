#include "focuscolour.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace {
const char* const NormalBaseProperty = "ranchlyNormalBase";
}

void FocusColour::install(QWidget* widget)
{
    static FocusColour* filter = new FocusColour(nullptr);
    widget->installEventFilter(filter);
    // An editable combo box's line edit takes the focus events itself.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

void FocusColour::setBackground(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void FocusColour::setBase(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    widget->setPalette(p);
}

void FocusColour::readableWhenDisabled(QWidget* widget)
{
    QPalette p = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, QColor(20, 20, 20));
    widget->setPalette(p);
}

bool FocusColour::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // The colour belongs to the outer control (a combo box, not its line edit).
    if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget());
        combo && combo->lineEdit() == widget)
        widget = combo;
    if (event->type() == QEvent::FocusIn) {
        if (!widget->property(NormalBaseProperty).isValid())
            widget->setProperty(NormalBaseProperty, widget->palette().color(QPalette::Base));
        setBase(widget, Colours::Focus);
    } else {
        const QVariant normal = widget->property(NormalBaseProperty);
        setBase(widget,
                normal.isValid() ? normal.value<QColor>() : QPalette().color(QPalette::Base));
    }
    return false;
}
