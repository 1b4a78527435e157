#pragma once

#include <Qt>

// The hourglass (or the busy arrow) for as long as it lives; release() gives
// the pointer back early. The one way the program sets the pointer for work,
// so that every early return restores it.
class WaitCursor {
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active = true;
};
