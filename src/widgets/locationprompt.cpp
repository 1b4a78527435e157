#include "widgets/locationprompt.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

LocationPrompt::LocationPrompt(QWidget* picture, QWidget* label,
                               std::function<QString()> locationText, QObject* parent)
    : QObject(parent), m_picture(picture), m_label(label), m_locationText(std::move(locationText)),
      m_timer(new QTimer(this))
{
    m_picture->hide();
    m_label->hide();
    m_timer->setInterval(IntervalMs);
    connect(m_timer, &QTimer::timeout, this, &LocationPrompt::tick);
    m_timer->start();
}

QLabel* LocationPrompt::makeArrow(QWidget* parent)
{
    auto* arrow = new QLabel(parent);
    arrow->setObjectName(QStringLiteral("imgArrow"));
    QPixmap pix(28, 20);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Points left, towards the location box.
    path.moveTo(0, 10);
    path.lineTo(12, 0);
    path.lineTo(12, 6);
    path.lineTo(28, 6);
    path.lineTo(28, 14);
    path.lineTo(12, 14);
    path.lineTo(12, 20);
    path.closeSubpath();
    p.fillPath(path, QColor(255, 0, 0));
    p.end();
    arrow->setPixmap(pix);
    arrow->setAccessibleName(QStringLiteral("Choose Location"));
    return arrow;
}

QLabel* LocationPrompt::makeLabel(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Choose Location"), parent);
    label->setObjectName(QStringLiteral("lblChooseLocation"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

void LocationPrompt::tick()
{
    if (m_locationText().isEmpty())
        toggle();
    else if (!m_picture->isHidden())
        hide();
}

void LocationPrompt::toggle()
{
    const bool show = m_picture->isHidden();
    m_picture->setVisible(show);
    m_label->setVisible(show);
}

void LocationPrompt::hide()
{
    m_picture->hide();
    m_label->hide();
}

bool LocationPrompt::isShown() const
{
    return !m_picture->isHidden();
}

void LocationPrompt::setRunning(bool running)
{
    if (running)
        m_timer->start();
    else
        m_timer->stop();
}

bool LocationPrompt::isRunning() const
{
    return m_timer->isActive();
}
