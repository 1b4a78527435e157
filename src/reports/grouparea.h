#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QMimeData;

// The area above the headings that holds the grouped columns, in grouping
// order. Headings are dropped here to group; a grouped column dragged within
// the area changes its place, dragged out of it ends that grouping.
class GroupArea : public QFrame {
    Q_OBJECT
public:
    explicit GroupArea(const QStringList& headings, QWidget* parent = nullptr);

    QList<int> columns() const { return m_columns; }
    void setColumns(const QList<int>& columns);

    // Drops are taken only while allowed.
    void setDropsAllowed(bool allowed);

    // Places a column at the spot under `pos` (grouping it if it was not).
    void dropColumn(int column, const QPoint& pos);
    void removeColumn(int column);

    static inline const QString EmptyText =
        QStringLiteral("Drag a column header here to group by that column");

signals:
    void columnsChanged(const QList<int>& columns);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    int columnFrom(const QMimeData* mime) const;

    QStringList m_headings;
    QList<int> m_columns;
    QHBoxLayout* m_layout;
    QLabel* m_empty;
    QList<QLabel*> m_chips;
    bool m_allowed = false;
    QPoint m_pressPos;
};
