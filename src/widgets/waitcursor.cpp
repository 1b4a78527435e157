/*
 * Pushes an override cursor when built and pops it once, at release() or destruction, whichever
 * comes first.
 */
#include "waitcursor.h"

#include <QApplication>

WaitCursor::WaitCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(shape);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}
