#include "startup.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "frmRanchly.h"
#include "frmSplash.h"
#include "mdimain.h"
#include "widgets/messageservice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>
#include <QThread>
#include <QTime>

mdimain* startProgram(int splashSeconds)
{
    const QString title = QStringLiteral("Ranchly - Database");
    const QString dataFolder = AppContext::instance().dataFolder();
    if (dataFolder.isEmpty()) {
        MessageService::inform(
            QStringLiteral("Your data folder cannot be found, so the herd database has no place. "
                           "Set RANCHLY_DATA_DIR to the folder that is to hold the herd."),
            title, MessageService::Critical);
        return nullptr;
    }
    Database::Result opened;
    for (;;) {
        opened = Database::open(dataFolder);
        if (opened.ok)
            break;
        // A lock held by another program is let go sooner or later: the user may wait.
        if (opened.problem == Database::Problem::Locked &&
            MessageService::askRetryQuit(opened.message, title))
            continue;
        if (opened.problem != Database::Problem::Locked)
            MessageService::inform(opened.message, title, MessageService::Critical);
        return nullptr;
    }
    if (opened.readOnly)
        MessageService::inform(opened.readOnlyMessage, title, MessageService::Warning);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int start = QTime::currentTime().msecsSinceStartOfDay() / 1000;

    QPointer<frmSplash> splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->raise();
    splash->activateWindow();
    splash->setFocus();
    splash->repaint();

    // Keep the interface alive until more than the given whole seconds have passed.
    auto elapsed = [start] {
        int now = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        if (now < start)
            now += 24 * 60 * 60; // past midnight
        return now - start;
    };
    while (elapsed() <= splashSeconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }

    auto* main = new mdimain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    auto* home = new frmRanchly;
    main->showHome(home);
    main->showFirst();
    if (splash)
        splash->close();
    home->raise();
    home->activateWindow();
    QApplication::restoreOverrideCursor();
    return main;
}

int checkProgram()
{
    MessageService::startRecording();
    mdimain* main = startProgram(0);
    const bool homeShown = main && main->isVisible();
    delete main;

    AppContext& context = AppContext::instance();
    auto state = [](bool found) {
        return found ? QStringLiteral("found") : QStringLiteral("missing");
    };
    const QString native = QDir::toNativeSeparators(context.programFolder());
    const bool helpFound =
        QFileInfo::exists(QDir(context.helpFolder()).filePath(QStringLiteral("index.html")));
    QTextStream out(stdout);
    out << "Program folder: " << native
        << (context.places().portable ? " (portable)" : " (installed)") << '\n'
        << "Herd file: " << QDir::toNativeSeparators(Database::pathFor(context.dataFolder()))
        << " (" << (homeShown ? "open" : "not open") << ")\n"
        << "Reports: " << QDir::toNativeSeparators(context.reportsFolder()) << " ("
        << state(QFileInfo(context.reportsFolder()).isDir()) << ")\n"
        << "Help: " << QDir::toNativeSeparators(context.helpFolder()) << " (" << state(helpFound)
        << ")\n";
    out.flush();

    const auto shown = MessageService::takeShown();
    QTextStream err(stderr);
    for (const MessageService::Shown& message : shown)
        err << message.title << ": " << message.text << '\n';
    return homeShown && shown.isEmpty() && helpFound ? 0 : 1;
}
