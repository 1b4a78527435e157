/*
 * Works out a centred position for each axis on its own and moves the window there.
 */
#include "centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int centredOffset(int screenSize, int windowSize)
{
    // Sizes 1000 and 995 give diff 5, half 2 and the result 2; 1000 and 993 give 7, 3 and the
    // result 4.
    const int diff = screenSize - windowSize;
    const int half = diff / 2; // truncates toward zero
    if (diff % 2 == 0)
        return half;
    // Exactly halfway: take the even neighbour of half and half +/- 1.
    const int other = diff > 0 ? half + 1 : half - 1;
    return (half % 2 == 0) ? half : other;
}

void centreWindow(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Before the window is shown, its size without the frame is used.
    const QSize size = window->frameGeometry().size().isValid() && window->isVisible()
                           ? window->frameGeometry().size()
                           : window->size();
    window->move(area.x() + centredOffset(area.width(), size.width()),
                 area.y() + centredOffset(area.height(), size.height()));
}
