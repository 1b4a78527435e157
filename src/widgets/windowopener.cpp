/*
 * Sends a dialog to the installed runner, or to its own exec() when none is set.
 */
#include "windowopener.h"

#include <QDialog>

namespace {
WindowOpener::Runner g_runner;
}

int WindowOpener::exec(QDialog* dialog)
{
    if (g_runner)
        return g_runner(dialog);
    return dialog->exec();
}

void WindowOpener::setRunner(Runner runner)
{
    g_runner = std::move(runner);
}
