#include "enterchain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
const char* const NextProperty = "ranchlyEnterNext";

EnterChain* filter()
{
    static EnterChain* f = nullptr;
    if (!f)
        f = new EnterChain(nullptr);
    return f;
}
} // namespace


void EnterChain::link(QWidget* from, QWidget* to)
{
    from->setProperty(NextProperty, QVariant::fromValue(QPointer<QWidget>(to)));
    from->installEventFilter(filter());
    // An editable combo box's line edit receives the keys itself.
    if (auto* combo = qobject_cast<QComboBox*>(from); combo && combo->lineEdit()) {
        combo->lineEdit()->setProperty(NextProperty, QVariant::fromValue(QPointer<QWidget>(to)));
        combo->lineEdit()->installEventFilter(filter());
    }
}

void EnterChain::chain(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (previous)
            link(previous, w);
        previous = w;
    }
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // An open drop-down list takes Enter as the choice.
    if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible())
        return false;
    const auto next = watched->property(NextProperty).value<QPointer<QWidget>>();
    if (!next)
        return false;
    next->setFocus(Qt::OtherFocusReason);
    return true;
}
