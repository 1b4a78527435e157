/*
 * Builds the whole About box in its constructor: first the widgets, then the grid, then the size
 * and the texts. The herd's place is read once, when the box is made, and its length decides how
 * wide the box becomes.
 */
#include "frmAbout.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/version.h"
#include "widgets/centre.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// CustomizeWindowHint switches off the default title bar buttons and only the title itself is
// asked for again, so OK and Escape are the ways out.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The box deletes itself when closed, so it has to be created with new, and a plain pointer to
    // it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The id selector keeps the white background to the dialog; a bare rule would spread to the
    // child widgets.
    setStyleSheet(QStringLiteral("#frmAbout { background: white; }"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("picIcon"));
    logo->setPixmap(QPixmap(QStringLiteral(":/logo.svg")));
    logo->setScaledContents(true);
    logo->setFixedSize(120, 96);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = title->font();
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSize(titleFont.pointSize() + 8);
    title->setFont(titleFont);

    auto* version = new QLabel(this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setFont(bold);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Where this run keeps the herd, so the user can find the file to copy or back up.
    auto* herdFile = new QLineEdit(this);
    herdFile->setObjectName(QStringLiteral("txtHerdFile"));
    herdFile->setReadOnly(true);
    herdFile->setFrame(false);
    // Tab passes over the path, yet a click still lets the user select and copy it.
    herdFile->setFocusPolicy(Qt::ClickFocus);
    const bool server = Database::isServer();
    herdFile->setText(
        server ? Database::serverName()
               : QDir::toNativeSeparators(Database::pathFor(AppContext::instance().dataFolder())));
    // setText leaves the cursor at the end; going back to 0 shows the start of a long path.
    herdFile->setCursorPosition(0);
    herdFile->setToolTip(herdFile->text());
    auto* herdLabel =
        new QLabel(server ? QStringLiteral("Server herd:") : QStringLiteral("Herd file:"), this);
    herdLabel->setObjectName(QStringLiteral("lblHerdFile"));
    herdLabel->setBuddy(herdFile);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept); // Escape rejects: also closes

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(version, 1, 1);
    // The empty row 2 takes the spare height, which keeps title and version together at the top
    // beside the logo.
    grid->setRowStretch(2, 1);
    grid->addWidget(herdLabel, 3, 0, 1, 2);
    grid->addWidget(herdFile, 4, 0, 1, 2);
    grid->addWidget(ok, 5, 1, Qt::AlignRight);

    // Load step. Wide enough for the whole herd file path, within reason; a longer one
    // scrolls in its box.
    const int pathWidth = herdFile->fontMetrics().horizontalAdvance(herdFile->text()) + 48;
    // A path 500 pixels wide gives 548; a short one of 200 gives 248, raised to 380; one of 1000
    // is held at 900.
    setFixedSize(qBound(380, pathWidth, 900), 230);
    centreWindow(this);
    setWindowTitle(QStringLiteral("About ") + Version::ProgramTitle);
    version->setText(QStringLiteral("Version ") + Version::number());
    title->setText(Version::ProgramTitle);
}
