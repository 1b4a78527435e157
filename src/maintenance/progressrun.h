#pragma once

#include "maintenance/core/databasefiles.h"

#include <QString>
#include <functional>

class QWidget;

// Runs a long file job on its own thread. The hourglass shows at once; after
// 0.4 s a progress dialog takes over (with Cancel when the job can stop
// halfway). Returns when the job is done; the window stays responsive.
namespace ProgressRun {

using Job = std::function<void(const DatabaseFiles::Progress&)>;

void run(QWidget* parent, const QString& label, bool cancellable, const Job& job);

// How long work runs before the progress dialog shows, in milliseconds.
void setShowAfter(int milliseconds);

// For tests: the next cancellable run starts as if Cancel had been pressed,
// so its job stops at its first report.
void cancelNextRun();

} // namespace ProgressRun
