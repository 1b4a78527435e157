#pragma once

#include <QLabel>

// On a server herd, a window whose list was read before another seat changed
// the herd says so: a bar across its top, until the list is read again
// (reset()) or the bar is clicked away. On a herd file no other seat writes,
// and the bar never shows.
class StaleNotice : public QLabel {
    Q_OBJECT
public:
    static StaleNotice* watch(QWidget* window);
    // The list was read again: the bar goes.
    void reset();

    static QString text();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit StaleNotice(QWidget* window);
    void place();
};
