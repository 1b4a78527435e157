/*
 * Shows the HTML help pages in a text browser with Back, Contents and Close buttons. Callers go
 * through showContents, which checks that the start page exists, then creates the window or brings
 * the existing one forward. The constructor and that check both build the page path from
 * helpFolder, so they look in the same place.
 */
#include "helpwindow.h"

#include "db/appcontext.h"
#include "widgets/centre.h"
#include "widgets/messageservice.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Ranchly Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(false);
    // Lets the browser find pages and pictures that are named by file name alone.
    m_browser->setSearchPaths({helpFolder()});

    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("cmdBack"));
    auto* home = new QPushButton(QStringLiteral("&Contents"), this);
    home->setObjectName(QStringLiteral("cmdContents"));
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // No page has been visited yet; from here on backwardAvailable switches the button.
    back->setEnabled(false);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(home);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(720, 600);
    centreWindow(this);
    // The first source loaded is also the one that home() returns to, so the Contents button leads
    // to index.html.
    m_browser->setSource(
        QUrl::fromLocalFile(QDir(helpFolder()).filePath(QStringLiteral("index.html"))));
}

QString HelpWindow::helpFolder()
{
    return AppContext::instance().helpFolder();
}

bool HelpWindow::showContents(QWidget* parent)
{
    // Becomes null by itself once the closed window is deleted, so the next call builds a fresh
    // one. The parent passed in matters only for that first creation.
    static QPointer<HelpWindow> window;
    if (!QFileInfo::exists(QDir(helpFolder()).filePath(QStringLiteral("index.html")))) {
        MessageService::inform(QStringLiteral("The help pages cannot be found in %1.")
                                   .arg(QDir::toNativeSeparators(helpFolder())),
                               QStringLiteral("Ranchly - Help"), MessageService::Warning, parent);
        return false;
    }
    if (!window) {
        window = new HelpWindow(parent);
        // Set here and not in the constructor, so a HelpWindow created directly is not deleted on
        // closing.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
