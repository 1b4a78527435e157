#include "startup.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "frmRanchly.h"
#include "frmSplash.h"
#include "mdimain.h"
#include "widgets/messageservice.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTime>

mdimain* startProgram(int splashSeconds)
{
    const QString title = QStringLiteral("Ranchly - Database");
    Database::Result opened;
    for (;;) {
        opened = Database::open(AppContext::instance().dataFolder());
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
