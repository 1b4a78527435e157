#include "progressrun.h"

#include "db/backgroundtask.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <utility>

namespace ProgressRun {

namespace {
// Soon enough that a click is answered within half a second.
int g_showAfter = 400;
bool g_cancelNext = false;
} // namespace

void setShowAfter(int milliseconds)
{
    g_showAfter = milliseconds;
}

void cancelNextRun()
{
    g_cancelNext = true;
}

void run(QWidget* parent, const QString& label, bool cancellable, const Job& job)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancel{cancellable && std::exchange(g_cancelNext, false)};
    const DatabaseFiles::Progress progress = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !cancel.load();
    };

    QProgressDialog dialog(label, QString(), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("dlgProgress"));
    dialog.setWindowTitle(QStringLiteral("Ranchly"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(INT_MAX); // shown by the timer below, not by its own guess
    if (cancellable)
        dialog.setCancelButtonText(QStringLiteral("&Cancel"));
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
        if (cancellable)
            cancel = true;
        else
            dialog.show(); // a job that cannot stop keeps its dialog
    });
    dialog.hide();

    const WaitCursor wait;
    QEventLoop loop;
    BackgroundTask task;
    bool finished = false;
    // The job reports through `progress` and stops when it returns false; its
    // outcome stays the caller's, so the run is never cancelled from here.
    task.start([&job, &progress](TaskRun&) { job(progress); },
               [&] {
                   finished = true;
                   loop.quit();
               });
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!dialog.isVisible() && clock.elapsed() >= g_showAfter && !finished) {
            dialog.show();
            loop.quit(); // on with user input: the window-modal dialog now guards the rest
        }
        const qint64 t = total.load();
        dialog.setValue(t > 0 ? int(done.load() * 1000 / t) : 0);
        if (cancel)
            dialog.setLabelText(QStringLiteral("Stopping ..."));
    });
    tick.start(50);
    // Until the dialog shows, clicks wait, so nothing starts twice.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        loop.exec();
    tick.stop();
    dialog.hide();
}

} // namespace ProgressRun
