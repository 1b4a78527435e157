/*
 * Lays a bar across a window's top when herdChangedElsewhere arrives. watch() builds it hidden, as
 * a child that the window deletes. reset() or a click hides it until the next signal.
 */
#include "stalenotice.h"

#include "db/appcontext.h"
#include "db/herdnotifier.h"

#include <QEvent>

StaleNotice* StaleNotice::watch(QWidget* window)
{
    return new StaleNotice(window);
}

StaleNotice::StaleNotice(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("lblStaleNotice"));
    setText(text());
    setWordWrap(true);
    setMargin(6);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel { background: #FFF3B0; color: black; "
                                 "border-bottom: 1px solid #B8A040; }"));
    setToolTip(QStringLiteral("Click to hide"));
    hide();
    window->installEventFilter(this);
    connect(&AppContext::instance().notifier(), &HerdNotifier::herdChangedElsewhere, this, [this] {
        // Placed first, because the event filter skips resizes while the bar is hidden and its
        // geometry may be out of date. raise() lifts it above the sibling widgets.
        place();
        show();
        raise();
    });
}

QString StaleNotice::text()
{
    return QStringLiteral("The herd was changed on another computer since this list was read. "
                          "Close the window and open it again to see the changes.");
}

void StaleNotice::reset()
{
    hide();
}

void StaleNotice::place()
{
    const QWidget* window = parentWidget();
    setFixedWidth(window->width());
    // The text wraps, so a narrower window needs a taller bar: the height follows from the width.
    setGeometry(0, 0, window->width(), heightForWidth(window->width()));
}

bool StaleNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void StaleNotice::mousePressEvent(QMouseEvent* event)
{
    hide();
    QLabel::mousePressEvent(event);
}
