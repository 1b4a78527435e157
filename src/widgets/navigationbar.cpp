#include "navigationbar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolBox>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NavigationBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new QToolBox(this);
    m_box->setObjectName(QStringLiteral("navGroups"));
    // Group titles as raised bars, the open group's list on the list-panel colour.
    m_box->setStyleSheet(
        QStringLiteral("QToolBox::tab { background: rgb(237, 234, 224); color: black; border: 1px "
                       "solid rgb(80, 88, 30);"
                       " border-radius: 3px; font-weight: bold; padding-left: 6px; }"
                       "QToolBox::tab:selected { background: white; }"
                       "QListWidget { background: rgb(237, 234, 224); }"));
    layout->addWidget(m_box);
}

QListWidgetItem* NavigationBar::addItem(const QString& group, const QString& caption,
                                        const QString& key, const QIcon& icon, bool enabled)
{
    QListWidget* list = groupList(group);
    if (!list) {
        list = new QListWidget(m_box);
        list->setObjectName(QStringLiteral("navGroup_") + QString(group).remove(QLatin1Char(' ')));
        list->setAccessibleName(group);
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(false);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setIconSize(QSize(m_iconSize, m_iconSize));
        list->setSpacing(4);
        list->setWordWrap(true);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this, &NavigationBar::trigger);
        m_box->addItem(list, group);
        m_lists.append(list);
    }
    auto* item = new QListWidgetItem(icon, caption, list);
    item->setData(KeyRole, key);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    item->setToolTip(enabled ? caption : caption + tr(" (not available yet)"));
    if (!enabled)
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    return item;
}

QListWidgetItem* NavigationBar::item(const QString& key) const
{
    for (QListWidget* list : m_lists)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(KeyRole).toString() == key)
                return list->item(i);
    return nullptr;
}

QListWidget* NavigationBar::groupList(const QString& group) const
{
    for (int i = 0; i < m_box->count(); ++i)
        if (m_box->itemText(i) == group)
            return qobject_cast<QListWidget*>(m_box->widget(i));
    return nullptr;
}

QStringList NavigationBar::groups() const
{
    QStringList titles;
    for (int i = 0; i < m_box->count(); ++i)
        titles << m_box->itemText(i);
    return titles;
}

void NavigationBar::openGroup(const QString& group)
{
    if (QListWidget* list = groupList(group))
        m_box->setCurrentWidget(list);
}

QString NavigationBar::openGroupTitle() const
{
    return m_box->itemText(m_box->currentIndex());
}

void NavigationBar::setIconSize(int pixels)
{
    m_iconSize = pixels;
    for (QListWidget* list : m_lists)
        list->setIconSize(QSize(pixels, pixels));
}

void NavigationBar::trigger(QListWidgetItem* item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    // The action may open a modal window; take the key before that.
    const QString key = item->data(KeyRole).toString();
    emit itemTriggered(key);
}

bool NavigationBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* list = qobject_cast<QListWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (list && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            trigger(list->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
