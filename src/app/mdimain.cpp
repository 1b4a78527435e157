#include "mdimain.h"

#include "frmAbout.h"
#include "frmRanchly.h"
#include "helpwindow.h"
#include "reports/core/reportcatalog.h"
#include "reports/reportlauncher.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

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
    backup->setEnabled(false); // comes with the backup window
    QAction* restore = file->addAction(QStringLiteral("Restore Database"));
    restore->setObjectName(QStringLiteral("mnuRestore"));
    restore->setEnabled(false); // comes with the restore window
    QAction* exportData = file->addAction(QStringLiteral("Export Data"));
    exportData->setObjectName(QStringLiteral("mnuExport"));
    connect(exportData, &QAction::triggered, this, [this] {
        ReportLauncher::run(ReportCatalog::ExportFile, ReportCatalog::ExportTitle, this);
    });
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
    // Not modal: the main window stays usable while the box is open.
    auto* box = new frmAbout(nullptr);
    box->show();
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
