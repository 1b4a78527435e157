/*
 * Builds a frameless, always-on-top start window and fills it once, in the constructor, from the
 * farm record and the program version. Nothing here shows the window or starts a timer, so when it
 * appears is up to the caller. Afterwards it reacts to two kinds of input: key presses arrive in
 * keyPressEvent, and clicks in eventFilter, which watches the panel and the labels on it.
 */
#include "frmSplash.h"

#include "db/version.h"
#include "setup/core/farminfo.h"
#include "widgets/centre.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing hides the window and leaves the object alive, so its creator still has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Frame1"));
    // The #Frame1 selector matches the object name set above and keeps the border off the labels
    // inside. Renaming one without the other loses the frame.
    m_panel->setStyleSheet(
        QStringLiteral("#Frame1 { background: white; border: 1px solid black; }"));
    outer->addWidget(m_panel);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_logo = new QLabel(m_panel);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setPixmap(QPixmap(QStringLiteral(":/logo.svg"))
                          .scaled(260, 208, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo);

    m_farmName = new QLabel(m_panel);
    m_farmName->setObjectName(QStringLiteral("lblFarmName"));
    m_farmName->setAlignment(Qt::AlignCenter);
    m_farmName->setWordWrap(true);
    QFont big = m_farmName->font();
    big.setPointSize(20);
    big.setBold(true);
    m_farmName->setFont(big);
    QPalette red = m_farmName->palette();
    red.setColor(QPalette::WindowText, QColor(120, 18, 3));
    m_farmName->setPalette(red);
    layout->addWidget(m_farmName);

    m_version = new QLabel(m_panel);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);

    // Load step: the ranch name from the first Farm_Information row, the version, centring.
    // A name that cannot be read leaves the line empty; the home screen says why.
    FarmInfo::Record farm;
    if (FarmInfo::load(&farm))
        m_farmName->setText(farm.value(QStringLiteral("Farm_Name")).trimmed());
    m_version->setText(QStringLiteral("Ranchly Version ") + Version::number());

    // Clicks land on these children rather than on the window itself, so each one needs the
    // filter.
    m_panel->installEventFilter(this);
    m_logo->installEventFilter(this);
    m_farmName->installEventFilter(this);
    m_version->installEventFilter(this);
    setFixedSize(420, 380);
    centreWindow(this);
}

void frmSplash::keyPressEvent(QKeyEvent*)
{
    close();
}

// Returning true ends the event here; whatever is not handled goes on to the base class.
bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the white panel or the logo closes; the text lines do not.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_panel || watched == m_logo) {
            close();
            return true;
        }
        if (watched == m_farmName || watched == m_version)
            return true; // swallowed, so it does not reach the panel
    }
    return QWidget::eventFilter(watched, event);
}
