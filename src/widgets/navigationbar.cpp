#include "navigationbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QToolBox>
#include <QVBoxLayout>
#include <utility>

// The list of one group. Its own class, so that a screen reader gets items
// that say whether they can be used: Qt's own list items never report a
// greyed item as disabled.
class NavigationList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
};

namespace {
constexpr int KeyRole = Qt::UserRole + 1;

class NavigationItemAccessible : public QAccessibleInterface {
public:
    NavigationItemAccessible(QListWidget* list, int row) : m_list(list), m_row(row) {}
    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QListWidgetItem* item = m_list->item(m_row);
        if (t == QAccessible::Name)
            return item->text();
        if (t == QAccessible::Description && !(item->flags() & Qt::ItemIsEnabled))
            return item->toolTip();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_list->visualItemRect(m_list->item(m_row));
        return QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        const QListWidgetItem* item = m_list->item(m_row);
        st.disabled = !(item->flags() & Qt::ItemIsEnabled);
        st.selectable = !st.disabled;
        st.focusable = !st.disabled;
        st.selected = item->isSelected();
        st.focused = m_list->currentItem() == item && m_list->hasFocus();
        st.invisible = !m_list->viewport()->rect().intersects(m_list->visualItemRect(item));
        return st;
    }

private:
    QPointer<QListWidget> m_list;
    int m_row;
};

class NavigationListAccessible : public QAccessibleWidget {
public:
    explicit NavigationListAccessible(QListWidget* list)
        : QAccessibleWidget(list, QAccessible::List)
    {}
    ~NavigationListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }
    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (!m_items.contains(index))
            m_items.insert(index, QAccessible::registerAccessibleInterface(
                                      new NavigationItemAccessible(list(), index)));
        return QAccessible::accessibleInterface(m_items.value(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QListWidgetItem* item = list()->itemAt(p);
        return item ? child(list()->row(item)) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_items;
};

QAccessibleInterface* navigationAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("NavigationList") && object && object->isWidgetType())
        return new NavigationListAccessible(static_cast<QListWidget*>(object));
    return nullptr;
}

} // namespace

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NavigationBar"));
    static const bool factory = [] {
        QAccessible::installFactory(navigationAccessible);
        return true;
    }();
    Q_UNUSED(factory);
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
        list = new NavigationList(m_box);
        list->setObjectName(QStringLiteral("navGroup_") + QString(group).remove(QLatin1Char(' ')));
        list->setAccessibleName(group);
        // Icon beside its caption: the icons stand in one column and a caption
        // takes a second line only when the bar is too narrow for it.
        list->setViewMode(QListView::ListMode);
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(false);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setIconSize(QSize(m_iconSize, m_iconSize));
        list->setSpacing(1);
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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

#include "navigationbar.moc"
