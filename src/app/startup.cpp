#include "startup.h"

#include "db/appcontext.h"
#include "db/backgroundcheck.h"
#include "db/database.h"
#include "db/herdplace.h"
#include "db/serverherd.h"
#include "frmRanchly.h"
#include "frmSplash.h"
#include "maintenance/core/databasefiles.h"
#include "mdimain.h"
#include "serverlogin.h"
#include "widgets/messageservice.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>
#include <QTime>
#include <QTimer>

QString damagedText(const QString& filePath, const QString& problems)
{
    return QStringLiteral("The herd file %1 is damaged: %2\n\nKeep a copy of it, check the disk, "
                          "and restore the herd from a backup before entering more data.")
        .arg(QDir::toNativeSeparators(filePath), problems.trimmed());
}

namespace {

// A herd file that cannot be opened beside the copy a restore kept of the
// herd it replaced: the user may put that copy back. True when it is back.
bool putBackKeptCopy(const QString& dataFolder, const QString& why, const QString& title)
{
    const QString path = Database::pathFor(dataFolder);
    const QString kept = DatabaseFiles::latestKeptCopy(path);
    if (kept.isEmpty())
        return false;
    if (!MessageService::askYesNo(
            QStringLiteral("%1\n\nThe herd that a restore replaced is kept as %2. Put it back in "
                           "place of %3? The file that cannot be opened is set aside, not "
                           "deleted.")
                .arg(why, QDir::toNativeSeparators(kept), QDir::toNativeSeparators(path)),
            title, MessageService::Warning))
        return false;
    const DatabaseFiles::Outcome back = DatabaseFiles::putBack(kept, path);
    if (!back.ok) {
        MessageService::inform(back.error, title, MessageService::Critical);
        return false;
    }
    MessageService::inform(
        QStringLiteral("The herd kept as %1 is back in place. The file that could not be opened "
                       "was set aside as %2.")
            .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(back.keptCopy)),
        title, MessageService::Information);
    return true;
}

} // namespace

namespace {

// The splash, its wait, and the main window with the home screen, on the herd just opened.
mdimain* showHomeScreen(int splashSeconds)
{
    WaitCursor wait;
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
    main->showFirst();
    if (splash)
        splash->close();
    home->raise();
    home->activateWindow();
    wait.release();

    auto* check = new BackgroundCheck(main);
    QObject::connect(check, &BackgroundCheck::damaged, main,
                     [main](const QString& path, const QString& problems) {
                         MessageService::inform(damagedText(path, problems),
                                                QStringLiteral("Ranchly - Database"),
                                                MessageService::Warning, main);
                     });
    check->start();
    return main;
}

} // namespace

mdimain* startProgram(int splashSeconds, bool offerRepair)
{
    const QString title = QStringLiteral("Ranchly - Database");
    const QString server = HerdPlace::chosenServer();
    if (!server.isEmpty()) {
        // A server herd: no data folder and no lock. A server that cannot be
        // reached now may be tried again, or the herd file used instead.
        for (;;) {
            const Database::Result opened = ServerLogin::open(server);
            if (opened.ok)
                return showHomeScreen(splashSeconds);
            if (MessageService::askRetryQuit(opened.message, title))
                continue;
            if (HerdPlace::fromEnvironment() ||
                !MessageService::askYesNo(
                    QStringLiteral("Open the herd file of this computer instead? Ranchly then "
                                   "opens it at every start, until you connect to a server "
                                   "again (File > Connect to Server)."),
                    title))
                return nullptr;
            HerdPlace::remember(QString());
            break;
        }
    }
    const QString dataFolder = AppContext::instance().dataFolder();
    if (dataFolder.isEmpty()) {
        MessageService::inform(
            QStringLiteral("Your data folder cannot be found, so the herd database has no place. "
                           "Set RANCHLY_DATA_DIR to the folder that is to hold the herd."),
            title, MessageService::Critical);
        return nullptr;
    }
    Database::Result opened;
    bool offeredKeptCopy = false;
    for (;;) {
        opened = Database::open(dataFolder);
        if (opened.ok)
            break;
        // A lock held by another program is let go sooner or later: the user may wait.
        if (opened.problem == Database::Problem::Locked &&
            MessageService::askRetryQuit(opened.message, title))
            continue;
        if (opened.problem == Database::Problem::Other && offerRepair && !offeredKeptCopy) {
            offeredKeptCopy = true;
            if (putBackKeptCopy(dataFolder, opened.message, title))
                continue;
            if (!DatabaseFiles::latestKeptCopy(Database::pathFor(dataFolder)).isEmpty())
                return nullptr; // the question said why; No leaves everything as it is
        }
        if (opened.problem != Database::Problem::Locked)
            MessageService::inform(opened.message, title, MessageService::Critical);
        return nullptr;
    }
    if (!opened.notice.isEmpty())
        MessageService::inform(opened.notice, title, MessageService::Warning);
    if (opened.readOnly)
        MessageService::inform(opened.readOnlyMessage, title, MessageService::Warning);

    return showHomeScreen(splashSeconds);
}

int checkProgram()
{
    MessageService::startRecording();
    // Nobody is there to type a password: libpq's own sources only.
    ServerLogin::setPasswordAnswer([](const QString&) { return std::optional<QString>(); });
    // A check looks; it changes no file.
    mdimain* main = startProgram(0, false);
    // The look through the file for damage is waited for: what it finds is
    // told like every other message.
    if (main)
        if (auto* check = main->findChild<BackgroundCheck*>())
            check->finish();
    const bool homeShown = main && main->isVisible();
    const QString serverHerd = Database::serverName();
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
        << (HerdPlace::chosenServer().isEmpty()
                ? QStringLiteral("Herd file: ") +
                      QDir::toNativeSeparators(Database::pathFor(context.dataFolder()))
                : QStringLiteral("Server herd: ") +
                      (serverHerd.isEmpty() ? ServerHerd::displayName(HerdPlace::chosenServer())
                                            : serverHerd))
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
