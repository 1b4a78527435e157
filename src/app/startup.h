#pragma once

#include <QString>

class mdimain;

// The start procedure: database, splash window and its wait, main window with
// the home screen. Returns the main window, or nullptr after telling the user
// why the program cannot go on. A herd file that cannot be opened beside the
// copy a restore kept of the herd before it may be mended by putting that copy
// back, when the user says so (never with offerRepair false).
mdimain* startProgram(int splashSeconds = 3, bool offerRepair = true);

// `ranchly --check`: starts as usual but without the splash wait, writes to standard output
// where the herd file, the reports and the help pages are, and quits. Messages the start
// would have shown go to standard error instead of waiting for a click. Returns 0 when the
// home screen came up without a message and the help pages were found, else 1.
int checkProgram();

// What the user is told when the check after start finds the herd file damaged.
QString damagedText(const QString& filePath, const QString& problems);
