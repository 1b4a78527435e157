#pragma once

#include <QObject>
#include <initializer_list>

class QWidget;

// Enter (Return or keypad Enter) in one control moves the focus to another.
// Controls without a link keep the key for themselves.
class EnterChain : public QObject {
    Q_OBJECT
public:
    // Enter in `from` gives the focus to `to`. A later link from the same
    // control replaces the earlier one.
    static void link(QWidget* from, QWidget* to);
    // Links each control to the next one in the list.
    static void chain(std::initializer_list<QWidget*> controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
