#pragma once

#include "events/core/eventlisting.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

// The Edit Events list over a listing of any size. Rows are drawn from the
// listing's compact columns as the view asks for them; ticks are held per
// listed event, so they survive sorting and scrolling and count however many
// rows are ticked.
class EventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EventId, AnimalId, Tag, Type, Breed, Event, EventDate, Cost, ColumnCount };

    explicit EventListModel(QObject* parent = nullptr);
    ~EventListModel() override;

    static QStringList headings();

    void setRows(std::shared_ptr<const EventListing::Rows> rows);
    // A listing's first rows while the rest is read: shown and tickable; the
    // whole listing then comes through setRows and keeps their ticks.
    void setHeadRows(std::shared_ptr<const EventListing::Rows> rows);
    bool isHead() const { return m_head; }
    void clear();
    const EventListing::Rows* rows() const { return m_rows.get(); }
    // The rows shown, for work that must keep them alive (a sort on a thread).
    std::shared_ptr<const EventListing::Rows> sharedRows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString text(int displayRow, int column) const;
    qint64 eventId(int displayRow) const;
    bool isTicked(int displayRow) const;
    void setTicked(int displayRow, bool ticked); // in code: no tickChanged
    void clearTicks();
    int tickedCount() const { return m_tickedCount; }
    // The ticked events in the order shown, with their animals.
    QList<qint64> tickedEventIds() const;
    QList<qint64> tickedAnimalIds() const;
    int displayRowOfEvent(qint64 eventId) const; // -1 when not listed

    // The order to show for a column: listing rows (storage numbers) sorted by
    // the column's values, ties in listing order. Pure: safe on any thread.
    static std::vector<quint32> sortedOrder(const EventListing::Rows& rows, int column,
                                            Qt::SortOrder order);
    void setOrder(std::vector<quint32> order, int column, Qt::SortOrder sortOrder);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

signals:
    void tickChanged(int displayRow, bool ticked); // by the user

private:
    quint32 storageRow(int displayRow) const
    {
        return m_order.empty() ? quint32(displayRow) : m_order[size_t(displayRow)];
    }

    void resetRows(std::shared_ptr<const EventListing::Rows> rows, bool head);

    std::shared_ptr<const EventListing::Rows> m_rows;
    bool m_head = false;
    std::vector<quint32> m_order; // empty: listing order
    std::vector<quint8> m_ticks;  // by storage row
    int m_tickedCount = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
