#pragma once

#include <QObject>

// Tells whoever shows herd figures (the home screen) that they are out of date.
// Windows say what they changed; they never reach the home screen themselves.
class HerdNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Animals were added, moved, removed or changed.
    void herdChanged();
    // The farm's name or address changed.
    void farmChanged();
    // A window saved a change that its own seat's home screen shows later (when
    // the window closes), but that the other seats of a server herd hear of at once.
    void herdSavedHere();
    // Another seat of a server herd changed the herd (said besides herdChanged):
    // lists read before it may be out of date.
    void herdChangedElsewhere();
};
