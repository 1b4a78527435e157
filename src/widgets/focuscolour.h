#pragma once

#include <QColor>
#include <QObject>

class QWidget;

// The program's colours, and the light cyan that an entry field takes while
// it has the focus.
namespace Colours {
inline const QColor Focus(128, 255, 255);
inline const QColor ReadOnly(192, 192, 192);
inline const QColor Window(164, 168, 119);
inline const QColor ListPanel(237, 234, 224);
} // namespace Colours

class FocusColour : public QObject {
    Q_OBJECT
public:
    // Colours the widget's base light cyan while it has the focus.
    static void install(QWidget* widget);
    // Paints a widget's window background.
    static void setBackground(QWidget* widget, const QColor& colour);
    // Paints a widget's base (entry area) colour.
    static void setBase(QWidget* widget, const QColor& colour);
    // A box that is disabled while the user only looks keeps dark, readable
    // text on its colour instead of the pale grey of a disabled box.
    static void readableWhenDisabled(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
