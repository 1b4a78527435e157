#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// Report benchmarks: for each case, BM_FirstPage/<name> (the first page laid
// out and drawn, as the preview shows it) and BM_Whole/<name> (every page laid
// out and written to a PDF, painting included, as a rancher saves it), each
// beside the sqlite3 shell running the statements the report's data needs
// (its sections' and its providers') on the same file in the same run, with
// the peak memory of the whole.
struct ReportCase {
    const char* name;
    const char* file; // in REPORTS/
    QDate from;       // the date range, for the reports that read one
    QDate to;
};

// The day the benchmarks take as today.
inline const QDate BenchToday(2026, 12, 13);

// Opens the sample herd as the herd in use (reports read it) and registers
// the cases; false (told on stderr) when the herd cannot be opened.
bool registerReportBenchmarks(const QVector<ReportCase>& cases);

// BM_JumpBack/<name>: with every page laid out, the jump from the last page
// back to the first and to the middle one, as the preview lays out and draws it.
void registerJumpBackBenchmark(const ReportCase& c);
