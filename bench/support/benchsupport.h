#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <cmath>

// The sample herd the benchmarks run on: $RANCHLY_BENCH_DATA/databases/Ranchly.mdb
// (make bench writes a 250,000-animal herd there once).
QString benchDataFolder();
QString benchDatabasePath();

// A private copy of the sample database for benchmarks that write; removed at exit.
QString benchScratchCopy();

// Seconds per repetition that the sqlite3 shell spends running `sql` on the
// file, by its own ".timer" (process start-up and output not counted).
// `setup` runs once first, untimed.
double sqliteShellSeconds(const QString& dbPath, const QString& sql, int repeats = 5,
                          const QString& setup = QString());

// One run of the sqlite3 shell on `script`: its wall time from start to exit
// (NaN when it could not start, failed or refused a statement) and its output.
struct ShellRun {
    double seconds = std::nan("");
    QString output;
};
ShellRun sqliteShellRun(const QString& dbPath, const QString& script);

// The same for statements too short for the shell's timer: the wall time of one
// shell running `sql` `repeats` times, less an idle shell's, per repetition
// (best of three). NaN when the shell failed.
double sqliteShellWallSeconds(const QString& dbPath, const QString& sql, int repeats,
                              const QString& setup = QString());

// Puts program time, sqlite3 time and their ratio beside a benchmark's figures.
void reportAgainstShell(benchmark::State& state, double programSeconds, double shellSeconds);

// The shell's own times for `sql` per repetition: elapsed, and processor time
// (user + system), which a busy machine disturbs less.
struct ShellTimes {
    double real = 0;
    double cpu = 0;
};
ShellTimes sqliteShellTimes(const QString& dbPath, const QString& sql, int repeats = 5,
                            const QString& setup = QString());
// Processor time of this process so far (all threads), in seconds.
double processCpuSeconds();
// As reportAgainstShell, with processor times beside: program_cpu_ms,
// sqlite3_cpu_ms and cpu_ratio.
void reportAgainstShell(benchmark::State& state, double programSeconds, const ShellTimes& shell,
                        double programCpuSeconds);
// Growth of this process's peak resident memory since resetPeakMemory(), in MB (Linux).
void resetPeakMemory();
double peakMemoryMB();

// Qt application object for benchmarks that need one (widgets get the offscreen platform).
void ensureApplication(bool widgets = false);
