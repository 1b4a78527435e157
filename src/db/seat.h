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
// the session, so set them right after the connection opens. A herd file has
// one seat at a time: its rows name the seat only where the detail window
// saved them (see AnimalDetail::save). False with the server's words when refused.
bool applyTo(QSqlDatabase db, const QString& seatName, QString* error = nullptr);

} // namespace Seat
