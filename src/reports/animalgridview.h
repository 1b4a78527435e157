#pragma once

#include <QTreeView>

class FilterHeader;
class AnimalGridModel;

// The animal grid's view: a tree (groups fold) with the filter headings and
// a row selector column at the left. Clicking a selector selects or
// deselects its row (several can be selected); double clicking a selector
// or a row asks for that animal's report.
class AnimalGridView : public QTreeView {
    Q_OBJECT
public:
    explicit AnimalGridView(QWidget* parent = nullptr);

    void setGridModel(AnimalGridModel* model);
    AnimalGridModel* gridModel() const { return m_model; }
    FilterHeader* filterHeader() const { return m_header; }

    // Row numbers of the selected animals, in the order shown.
    std::vector<quint32> selectedRows() const;

    // Opens every group (after each change of rows).
    void openGroups();

    static constexpr int SelectorWidth = 18;

signals:
    void animalActivated(qint64 row); // a row number of the model's rows

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    friend class RowSelectors;
    void activate(const QModelIndex& index);

    AnimalGridModel* m_model = nullptr;
    FilterHeader* m_header;
    QWidget* m_selectors;
};
