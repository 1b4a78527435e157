#pragma once

#include <QObject>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

// The blinking "Choose Location" prompt beside a location box: an arrow
// picture and a label that blink together every 1500 ms while the box is
// empty and hide at the first tick after a location is chosen.
class LocationPrompt : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 1500;

    // Picture and label start hidden; the timer runs from now on.
    LocationPrompt(QWidget* picture, QWidget* label, std::function<QString()> locationText,
                   QObject* parent = nullptr);

    // An arrow picture and a "Choose Location" label, ready to lay out.
    static QLabel* makeArrow(QWidget* parent);
    static QLabel* makeLabel(QWidget* parent);

    // One timer tick.
    void tick();
    // Shows both if the picture is hidden, else hides both.
    void toggle();
    void hide();
    bool isShown() const;

    void setRunning(bool running);
    bool isRunning() const;
    QTimer* timer() const { return m_timer; }

private:
    QWidget* m_picture;
    QWidget* m_label;
    std::function<QString()> m_locationText;
    QTimer* m_timer;
};
