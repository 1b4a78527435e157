#pragma once

#include <QString>

class QWidget;

// Runs a prepared report: hourglass, report file, window title, the preview,
// a reload of the home screen, the arrow pointer again.
//
//   ReportLauncher::run("\\REPORTS\\animalid.rpt", "Animal Detail Report", this);
//
// The file is relative to the program folder; folder and file names match
// without regard to case. Callers write the parameter table the report reads
// (DateRangeReports through Report::writeDateRange, AnimalIDLookup through
// Report::writeAnimal in reports/core/reportdata.h) before they call it.
// The preview is modal (through WindowOpener): run returns when it closes.
// A report that cannot run is explained in a message naming its file.
namespace ReportLauncher {

// True when the preview was shown.
bool run(const QString& relativeFile, const QString& windowTitle, QWidget* parent = nullptr);

// The report file a relative path names, found as run() finds it.
QString locate(const QString& relativeFile);

} // namespace ReportLauncher
