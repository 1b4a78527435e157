#pragma once

#include <QString>

// The yardstick of the benchmarks: how long the sqlite3 shell takes for the
// same SQL on the same file, timed by the shell itself (".timer on").
struct ShellTiming {
    double bestMs = -1;  // fastest of the runs; -1 when the shell could not run
    double meanMs = -1;
};

// Runs `sql` `repeats` times in one sqlite3 session with its output thrown away.
ShellTiming timeInSqliteShell(const QString& databaseFile, const QString& sql, int repeats = 5);
