#pragma once

#include <QString>
#include <QTemporaryDir>

// The large sample herd the benchmarks run on, and the sqlite3 shell as the
// yardstick beside the program.
namespace SampleHerd {

// Path of the sample herd's database file (RANCHLY_SAMPLE_DIR, else
// /work/sample-250k), after waiting for a writer's lock file to vanish.
// Empty when there is no sample herd.
QString waitForFile();

// Copies the sample herd into dir as databases/Ranchly.mdb, so that benchmarks
// that write never change the shared file; returns the copy's path.
QString copyInto(const QTemporaryDir& dir);

// Runs the sqlite3 shell on the file with the script on its standard input;
// returns the wall time in seconds, or a negative number when it failed.
double sqlite3Seconds(const QString& databaseFile, const QByteArray& script);

} // namespace SampleHerd
