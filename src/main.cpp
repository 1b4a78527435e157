/*
 * Reads the command line, then either runs the --check report, whose result becomes the exit code,
 * or starts the program and enters Qt's event loop. A failed start ends with exit code 1.
 */
#include "app/startup.h"
#include "db/version.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

// --help, --version and the check need no display: the check builds its windows offscreen.
bool needsNoDisplay(int argc, char* argv[])
{
    static const QByteArrayList windowless{"--check", "--help", "-h", "--version", "-v"};
    for (int i = 1; i < argc; ++i)
        if (windowless.contains(QByteArray(argv[i])))
            return true;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment wins.
    if (needsNoDisplay(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No organisation name: the user's data folder is then ~/.local/share/Ranchly.
    QApplication::setApplicationName(QStringLiteral("Ranchly"));
    QApplication::setApplicationVersion(Version::number());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ranchly.Ranchly"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Herd register for beef cattle ranchers"));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Start, say where the herd file, reports and help are, and quit."));
    options.addOption(check);
    // process() prints and exits by itself for --help, --version and unknown options.
    options.process(app);
    if (options.isSet(check))
        return checkProgram();

    if (!startProgram())
        return 1;
    return app.exec();
}
