/*
 * Runs the main window: its menus open dialogs, reports and help, and its central area holds the
 * home screen as a sub-window. Dialogs are local objects run through WindowOpener, each gone when
 * its method returns. Backup and restore can ask for the home screen to be closed through their
 * restartNeeded signal. Changing herd is the one path that touches the open database: it closes
 * the windows, reopens the database elsewhere, and then builds a new home screen and title.
 */
#include "mdimain.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/herdplace.h"
#include "frmAbout.h"
#include "frmConnectServer.h"
#include "frmRanchly.h"
#include "helpwindow.h"
#include "maintenance/frmBackup.h"
#include "maintenance/frmImportAnimals.h"
#include "maintenance/frmImportWeights.h"
#include "maintenance/frmRestore.h"
#include "reports/core/reportcatalog.h"
#include "reports/reportlauncher.h"
#include "serverlogin.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>

mdimain::mdimain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdimain"));
    setWindowIcon(QIcon(QStringLiteral(":/logo.svg")));
    // Reads the current database state, so the title is right at start only if the herd is already
    // open; switchHerd calls it again after a change.
    showHerdInTitle();
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QApplication::palette().brush(QPalette::Dark));
    setCentralWidget(m_area);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* backup = file->addAction(QStringLiteral("Backup Database"));
    backup->setObjectName(QStringLiteral("mnuBackup"));
    connect(backup, &QAction::triggered, this, &mdimain::openBackup);
    QAction* restore = file->addAction(QStringLiteral("Restore Database"));
    restore->setObjectName(QStringLiteral("mnuRestore"));
    connect(restore, &QAction::triggered, this, &mdimain::openRestore);
    QAction* exportData = file->addAction(QStringLiteral("Export Data"));
    exportData->setObjectName(QStringLiteral("mnuExport"));
    connect(exportData, &QAction::triggered, this, [this] {
        ReportLauncher::run(ReportCatalog::ExportFile, ReportCatalog::ExportTitle, this);
    });
    file->addSeparator();
    QAction* connectServer = file->addAction(QStringLiteral("Connect to Server\u2026"));
    connectServer->setObjectName(QStringLiteral("mnuConnectServer"));
    connect(connectServer, &QAction::triggered, this, &mdimain::openConnectServer);
    file->addSeparator();
    QAction* importAnimals = file->addAction(QStringLiteral("Import Animals from CSV\u2026"));
    importAnimals->setObjectName(QStringLiteral("mnuImportAnimals"));
    connect(importAnimals, &QAction::triggered, this, &mdimain::openImportAnimals);
    QAction* importWeights = file->addAction(QStringLiteral("Import Weights\u2026"));
    importWeights->setObjectName(QStringLiteral("mnuImportWeights"));
    connect(importWeights, &QAction::triggered, this, &mdimain::openImportWeights);
    file->addSeparator();
    QAction* exitAction = file->addAction(QStringLiteral("&Exit"));
    exitAction->setObjectName(QStringLiteral("mnuExit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = help->addAction(QStringLiteral("&Contents....."));
    contents->setObjectName(QStringLiteral("mnuContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    // Makes F1 work from other windows of the program too, such as the About box, and not just
    // while this one is active.
    contents->setShortcutContext(Qt::ApplicationShortcut);
    connect(contents, &QAction::triggered, this, [this] { HelpWindow::showContents(this); });
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, &mdimain::showAbout);

    resize(1100, 760);
}

void mdimain::showAbout()
{
    // A deleted box reads as null through the QPointer. A box that exists but is hidden is not
    // reused; a new one takes its place.
    if (m_about && m_about->isVisible()) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    // Not modal: the main window stays usable while the box is open.
    m_about = new frmAbout(nullptr);
    m_about->show();
}

// Both edges are inclusive, so a frame exactly as large as the area still fits. A frame of 1116 x
// 808 does not fit 1366 x 768, because one side too long is enough.
bool mdimain::fitsIn(const QSize& frame, const QRect& available)
{
    return frame.width() <= available.width() && frame.height() <= available.height();
}

void mdimain::showFirst()
{
    // With no screen at all the rectangle stays invalid, both placement steps are skipped and the
    // window is shown where the system puts it.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = s ? s->availableGeometry() : QRect();
    // The title bar and borders come on top of the window's own size.
    const QSize frame = size() + QSize(16, 48);
    if (available.isValid() && !fitsIn(frame, available)) {
        // Within the area even where the window manager does not maximise.
        resize(available.size() - (frame - size()));
        move(available.topLeft());
        showMaximized();
        return;
    }
    // Centres the frame. On a free area of 1920 x 1080 the offset is (1920 - 1116) / 2 = 402
    // across and (1080 - 808) / 2 = 136 down, added to the area's corner to allow for a taskbar or
    // a second screen.
    if (available.isValid())
        move(available.topLeft() + QPoint((available.width() - frame.width()) / 2,
                                          (available.height() - frame.height()) / 2));
    show();
}

void mdimain::openBackup()
{
    frmBackup window(this);
    // The signal can arrive while the dialog is still running, and the home screen then closes
    // behind it.
    connect(&window, &frmBackup::restartNeeded, this, &mdimain::closeHome);
    WindowOpener::exec(&window);
}

void mdimain::openRestore()
{
    frmRestore window(this);
    connect(&window, &frmRestore::restartNeeded, this, &mdimain::closeHome);
    WindowOpener::exec(&window);
}

void mdimain::openImportAnimals()
{
    frmImportAnimals window(this);
    WindowOpener::exec(&window);
}

void mdimain::openImportWeights()
{
    frmImportWeights window(this);
    WindowOpener::exec(&window);
}

// The sub-window takes over the home screen, so closing it deletes both. The caller must not
// delete home itself.
void mdimain::showHome(frmRanchly* home)
{
    m_homeWindow = m_area->addSubWindow(home, Qt::FramelessWindowHint);
    m_homeWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_homeWindow->showMaximized();
}

// Can be called repeatedly. The plain pointer has to be cleared because the sub-window deletes
// itself after closing.
void mdimain::closeHome()
{
    if (m_homeWindow)
        m_homeWindow->close();
    m_homeWindow = nullptr;
}

void mdimain::showHerdInTitle()
{
    setWindowTitle(Database::isServer() ? QStringLiteral("Ranchly - %1").arg(Database::serverName())
                                        : QString());
}

void mdimain::openConnectServer()
{
    frmConnectServer window(this);
    if (WindowOpener::exec(&window) != QDialog::Accepted)
        return;
    // The dialog is still in scope here, so its choice can be read. It is a child of this window
    // and not of the area, so closing the sub-windows leaves it alone.
    switchHerd(window.chosen());
}

// The steps run in a fixed order: close the windows, note the present herd, open the new one, and
// fall back to the old one on failure. A false result does not mean an empty frame, as after a
// successful fallback the home screen is shown again with the previous herd.
bool mdimain::switchHerd(const QString& connection)
{
    const QString title = QStringLiteral("Ranchly - Database");
    // What the windows show belongs to the herd being left.
    m_area->closeAllSubWindows();
    // A window that refused to close is still listed. Leaving now keeps the database untouched and
    // open.
    if (!m_area->subWindowList().isEmpty())
        return false;
    m_homeWindow = nullptr;
    // Must be read before openHerd closes the database. An empty string stands for the herd file,
    // the same convention as the connection argument.
    const QString before = Database::isServer() ? HerdPlace::chosenServer() : QString();
    auto openHerd = [this](const QString& where) {
        Database::close();
        return where.isEmpty() ? Database::open(AppContext::instance().dataFolder())
                               : ServerLogin::open(where, this);
    };
    Database::Result opened = openHerd(connection);
    bool switched = opened.ok;
    if (switched) {
        // Stored only after the herd has opened, so a failed attempt leaves the earlier choice in
        // place for the next start.
        if (!HerdPlace::fromEnvironment())
            HerdPlace::remember(connection);
    } else {
        MessageService::inform(opened.message +
                                   QStringLiteral("\n\nThe herd that was open is opened again."),
                               title, MessageService::Warning, this);
        opened = openHerd(before);
        // Neither herd could be opened, so no home screen is built; the title is still brought up
        // to date.
        if (!opened.ok) {
            MessageService::inform(opened.message, title, MessageService::Critical, this);
            showHerdInTitle();
            return false;
        }
    }
    // Belongs to whichever open succeeded, the new herd or the one returned to.
    if (!opened.notice.isEmpty())
        MessageService::inform(opened.notice, title, MessageService::Warning, this);
    showHerdInTitle();
    showHome(new frmRanchly);
    return switched;
}
