#pragma once

#include <QString>

class mdimain;

// The start procedure: database, splash window and its wait, main window with
// the home screen. Returns the main window, or nullptr after telling the user
// why the program cannot go on.
mdimain* startProgram(int splashSeconds = 3);

// What the user is told when the check after start finds the herd file damaged.
QString damagedText(const QString& filePath, const QString& problems);
