#include "mdimain.h"

#include "frmAbout.h"
#include "frmRanchly.h"
#include "helpwindow.h"
#include "maintenance/frmBackup.h"
#include "maintenance/frmImportAnimals.h"
#include "maintenance/frmImportWeights.h"
#include "maintenance/frmRestore.h"
#include "reports/core/reportcatalog.h"
#include "reports/reportlauncher.h"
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
    setWindowTitle(QString());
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
    if (m_about && m_about->isVisible()) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    // Not modal: the main window stays usable while the box is open.
    m_about = new frmAbout(nullptr);
    m_about->show();
}

bool mdimain::fitsIn(const QSize& frame, const QRect& available)
{
    return frame.width() <= available.width() && frame.height() <= available.height();
}

void mdimain::showFirst()
{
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
    if (available.isValid())
        move(available.topLeft() + QPoint((available.width() - frame.width()) / 2,
                                          (available.height() - frame.height()) / 2));
    show();
}

void mdimain::openBackup()
{
    frmBackup window(this);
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

void mdimain::showHome(frmRanchly* home)
{
    m_homeWindow = m_area->addSubWindow(home, Qt::FramelessWindowHint);
    m_homeWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_homeWindow->showMaximized();
}

void mdimain::closeHome()
{
    if (m_homeWindow)
        m_homeWindow->close();
    m_homeWindow = nullptr;
}
