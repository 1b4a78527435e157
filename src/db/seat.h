#pragma once

#include <QString>

class QSqlDatabase;

// The seat a change comes from: this computer, as the animal rows it changes
// record it (AnimalHeader.ChangedOn) and as a refused save on another seat
// names it.
namespace Seat {

// This computer's host name, or "this computer" when it has none.
QString name();

// Makes a server connection record `seatName` on the animal rows it changes,
// with the time of day of this computer's time zone: both are settings of
// the session, so set them right after the connection opens. A herd file's
// connections ask the program for the name and the time (see
// registerForEveryConnection()): nothing to do there. False with the
// server's words when refused.
bool applyTo(QSqlDatabase db, const QString& seatName, QString* error = nullptr);

// The SQL function a herd file's triggers call for the seat's name.
inline constexpr char SqlFunction[] = "RanchlySeat";

// Makes RanchlySeat() known to every SQLite connection opened after the call
// (Database does it once, before any herd is opened).
bool registerForEveryConnection();

} // namespace Seat
