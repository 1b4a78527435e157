#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The engine's files beside a herd file: the rollback journal ("-journal")
// and the write-ahead log ("-wal", with its index "-shm"). The engine plays
// either into whatever file it finds them beside; these functions keep one
// that cannot belong to the herd file from ever being played into it.
namespace SideFiles {

struct SetAside {
    QString file; // the journal or log as it was named
    QString kept; // where it is now
    QString why;  // why it cannot belong to the herd file
};

struct Outcome {
    bool ok = true;
    QString error; // one could not be moved out of the way: the file must not be opened
    QList<SetAside> setAside;
};

// Looks at the journal and the log beside databasePath before anything opens
// it. One that cannot belong to the file (no file, a file made after it,
// another page size, another header, a file smaller than the one it was
// written for) is renamed to "<its name>.set-aside-<yyyy-MM-dd_HH-mm-ss>"
// and listed. One that may belong is left for the engine to play.
Outcome setAsideForeign(const QString& databasePath,
                        const QDateTime& now = QDateTime::currentDateTime());

// What the user is told about journals and logs that were set aside.
QString setAsideText(const QString& databasePath, const QList<SetAside>& setAside);

// A log with changes in it (committed or not) beside the file: another
// program is in the middle of using it, or one stopped without tidying up.
bool hasLiveLog(const QString& databasePath);

// Removes an empty log and its index beside a file no connection has open.
void removeEmptyLog(const QString& databasePath);

} // namespace SideFiles
