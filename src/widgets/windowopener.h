#pragma once

#include <functional>

class QDialog;

// Runs working windows modally. Tests replace the runner so they can drive
// the window themselves and then close it; the runner returns the result code.
class WindowOpener {
public:
    using Runner = std::function<int(QDialog*)>;
    static int exec(QDialog* dialog);
    static void setRunner(Runner runner); // an empty runner restores exec()
};
