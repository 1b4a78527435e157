#pragma once

#include "animalgrid.h"

#include <QAbstractItemModel>
#include <memory>
#include <vector>

// The animal grid's rows as a tree: without grouping a flat list; grouped, one
// level of collapsible group rows per grouped column, each with its count, and
// the animals below the last level. Filtering, sorting and grouping work on
// row numbers over the compact rows, so 250,000 animals take milliseconds.
class AnimalGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit AnimalGridModel(QObject* parent = nullptr);

    void setRows(std::shared_ptr<const AnimalGrid::Rows> rows);
    const AnimalGrid::Rows* rows() const { return m_rows.get(); }

    // A row matches when, for every column whose text is not blank, its value
    // as shown starts with that text, without regard to case.
    void setFilterTexts(const QStringList& texts);
    QStringList filterTexts() const { return m_filters; }

    // column -1: the order the rows were read in.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void setGroupColumns(const QList<int>& columns);
    QList<int> groupColumns() const { return m_groupColumns; }

    // The animals shown (filtered), in display order, as row numbers of rows().
    const std::vector<quint32>& shownRows() const { return m_shown; }
    // The row number of an animal's index; -1 for a group row.
    qint64 rowOf(const QModelIndex& index) const;
    bool isGroup(const QModelIndex& index) const;
    // A group row's own column, value and count.
    int groupColumn(const QModelIndex& index) const;
    QString groupValue(const QModelIndex& index) const;
    int groupCount(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Group {
        int parent = -1; // -1: top level
        int level = 0;
        int rowInParent = 0;
        quint32 first = 0; // into m_shown
        quint32 count = 0;
        std::vector<int> children; // groups one level down
    };
    void reorder();  // sort and grouping changed
    void refilter(); // filter changed
    void regroup();
    bool isLeafId(quintptr id) const { return id & LeafFlag; }
    static constexpr quintptr LeafFlag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

    std::shared_ptr<const AnimalGrid::Rows> m_rows;
    QStringList m_filters;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<int> m_groupColumns;
    std::vector<quint32> m_ordered; // every row, sorted and grouped
    std::vector<quint32> m_shown;   // m_ordered filtered
    std::vector<Group> m_groups;
    std::vector<int> m_topGroups;
};
