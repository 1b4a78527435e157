#pragma once

#include <QIcon>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QToolBox;

// A bar of titled groups, each a list of items with an icon and a caption.
// An item carries a key; clicking it (or Enter on it) emits itemTriggered.
// One group is open at a time.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    // Adds an item to the group of that title (the group is made on first use).
    QListWidgetItem* addItem(const QString& group, const QString& caption, const QString& key,
                             const QIcon& icon, bool enabled = true);

    QListWidgetItem* item(const QString& key) const;
    QListWidget* groupList(const QString& group) const;
    QStringList groups() const;
    // Opens a group (shows its list).
    void openGroup(const QString& group);
    QString openGroupTitle() const;

    void setIconSize(int pixels);

signals:
    void itemTriggered(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trigger(QListWidgetItem* item);

    QToolBox* m_box = nullptr;
    QVector<QListWidget*> m_lists;
    int m_iconSize = 32;
};
