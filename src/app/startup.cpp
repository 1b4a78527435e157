#include "startup.h"

#include "db/appcontext.h"
#include "db/backgroundcheck.h"
#include "db/database.h"
#include "frmRanchly.h"
#include "frmSplash.h"
#include "mdimain.h"
#include "widgets/messageservice.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QTime>
#include <QTimer>

QString damagedText(const QString& filePath, const QString& problems)
{
    return QStringLiteral("The herd file %1 is damaged: %2\n\nKeep a copy of it, check the disk, "
                          "and restore the herd from a backup before entering more data.")
        .arg(QDir::toNativeSeparators(filePath), problems.trimmed());
}

mdimain* startProgram(int splashSeconds)
{
    const Database::Result opened = Database::open(AppContext::instance().dataFolder());
    if (!opened.ok) {
        MessageService::inform(opened.message, QStringLiteral("Ranchly - Database"),
                               MessageService::Critical);
        return nullptr;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The splash stays until more than the given whole seconds of the clock have passed.
    const int msIntoSecond = QTime::currentTime().msec();

    QPointer<frmSplash> splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->raise();
    splash->activateWindow();
    splash->setFocus();
    splash->repaint();

    if (splashSeconds >= 0) {
        // The interface stays alive in an event loop; nothing spins.
        QEventLoop wait;
        QTimer::singleShot((splashSeconds + 1) * 1000 - msIntoSecond, &wait, &QEventLoop::quit);
        wait.exec();
    }

    auto* main = new mdimain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    auto* home = new frmRanchly;
    main->showHome(home);
    main->show();
    if (splash)
        splash->close();
    home->raise();
    home->activateWindow();
    QApplication::restoreOverrideCursor();

    auto* check = new BackgroundCheck(main);
    QObject::connect(check, &BackgroundCheck::damaged, main,
                     [main](const QString& path, const QString& problems) {
                         MessageService::inform(damagedText(path, problems),
                                                QStringLiteral("Ranchly - Database"),
                                                MessageService::Warning, main);
                     });
    check->start(Database::currentPath());
    return main;
}
