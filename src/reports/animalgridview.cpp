/*
 * Draws a tree of animals with a strip of row selectors beside it and turns double clicks into a
 * request for one animal. The strip keeps no state of its own: it asks the view which rows are
 * visible, selected and current, so the view repaints it after scrolling, folding, a model reset
 * or a change of selection. Double clicks on the strip and on the rows both end in activate, which
 * drops group lines. The model is set first; openGroups then follows each change of rows.
 */
#include "animalgridview.h"

#include "filterheader.h"
#include "reports/core/animalgridmodel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

// The strip of row selectors left of the rows.
class RowSelectors : public QWidget {
public:
    explicit RowSelectors(AnimalGridView* view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("rowSelectors"));
        setAccessibleName(QStringLiteral("Row selectors"));
    }

    // The strip has the same top and height as the viewport, so a y here is the same y there. The
    // x is taken from the middle of the viewport because the strip itself lies outside it. Below
    // the last row the index is invalid.
    QModelIndex indexAtY(int y) const
    {
        return m_view->indexAt(QPoint(m_view->viewport()->width() / 2, y));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QModelIndex index = indexAtY(0);
        const QModelIndex current = m_view->currentIndex().siblingAtColumn(0);
        // Walks from the topmost visible row downwards, stepping through open groups, and stops at
        // the first row starting below the strip, so the cost depends on the rows in sight and not
        // on the size of the table.
        while (index.isValid()) {
            const QRect r = m_view->visualRect(index);
            if (r.top() > height())
                break;
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(0, r.top(), width(), r.height());
            opt.orientation = Qt::Vertical;
            opt.position = QStyleOptionHeader::Middle;
            if (m_view->selectionModel() &&
                m_view->selectionModel()->isRowSelected(index.row(), index.parent()))
                opt.state |= QStyle::State_Sunken | QStyle::State_On;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            if (index == current) {
                // The current row's pointer.
                const QRect t = opt.rect.adjusted(5, 4, -6, -4);
                // For a first row 20 high in a strip 18 wide, t starts at (5, 4) and is 12 high,
                // so mid is 9 and half is 4: the triangle runs (5, 5), (10, 9), (5, 13). Lower
                // rows get a smaller one.
                const int mid = t.center().y();
                const int half = std::min(t.height() / 2, 4);
                const QPointF tri[3] = {QPointF(t.left(), mid - half),
                                        QPointF(t.left() + half + 1, mid),
                                        QPointF(t.left(), mid + half)};
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(Qt::black);
                p.setPen(Qt::NoPen);
                p.drawPolygon(tri, 3);
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            index = m_view->indexBelow(index);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAtY(event->position().toPoint().y());
        if (!index.isValid() || !m_view->selectionModel())
            return;
        // NoUpdate moves the current row without touching the selection; the toggle below then
        // changes this row alone and leaves the others selected. A row that is not selectable
        // still becomes current.
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        if (index.flags() & Qt::ItemIsSelectable)
            m_view->selectionModel()->select(index, QItemSelectionModel::Toggle |
                                                        QItemSelectionModel::Rows);
        update();
    }

    // The first press has already toggled the row. The second press arrives here instead of in
    // mousePressEvent, so a double click toggles once and then asks for the report.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_view->activate(indexAtY(event->position().toPoint().y()));
    }

private:
    AnimalGridView* m_view;
};

AnimalGridView::AnimalGridView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("TDBGrid1"));
    m_header = new FilterHeader(this);
    setHeader(m_header);
    // Lets the view measure one row and use that height for the rest, which keeps long lists quick
    // but requires rows of equal height.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setExpandsOnDoubleClick(true);
    // The window sorts on a heading click; the view's own sorting would also
    // make the headings unclickable.
    setSortingEnabled(false);
    m_header->setSectionsClickable(true);
    m_selectors = new RowSelectors(this);
    connect(this, &QTreeView::doubleClicked, this, &AnimalGridView::activate);
    connect(this, &QTreeView::expanded, m_selectors, qOverload<>(&QWidget::update));
    connect(this, &QTreeView::collapsed, m_selectors, qOverload<>(&QWidget::update));
}

void AnimalGridView::setGridModel(AnimalGridModel* model)
{
    m_model = model;
    setModel(model);
    m_header->buildFilterCells();
    // Setting a model gives the view a new selection model, so this connection has to come after
    // setModel.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, m_selectors,
            qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::modelReset, m_selectors, qOverload<>(&QWidget::update));
}

void AnimalGridView::updateGeometries()
{
    // The base class sets its own viewport margins, with no room at the left, so ours must come
    // after it. With a frame of 1 and headings 24 high, the viewport then starts at (19, 25), the
    // headings at (19, 1) and the strip at (1, 25).
    QTreeView::updateGeometries();
    // Room for the row selectors left of the rows; the headings start after them.
    const int top = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    setViewportMargins(SelectorWidth, top, 0, 0);
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - top, vg.width(), top);
    m_selectors->setGeometry(vg.left() - SelectorWidth, vg.top(), SelectorWidth, vg.height());
    m_selectors->update();
}

void AnimalGridView::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls the viewport only; the strip is a separate widget and has to be
    // redrawn to stay level with the rows.
    QTreeView::scrollContentsBy(dx, dy);
    m_selectors->update();
}

void AnimalGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    m_selectors->update();
}

void AnimalGridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (m_model && m_model->isGroup(index)) {
        QStyleOptionViewItem bold = option;
        bold.font.setBold(true);
        QTreeView::drawRow(painter, bold, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

void AnimalGridView::activate(const QModelIndex& index)
{
    if (!m_model || !index.isValid() || m_model->isGroup(index))
        return;
    emit animalActivated(m_model->rowOf(index));
}

// Marks the selected rows by number, then collects them in the model's shown order, so the order
// of clicking does not matter. With rows 4, 1, 3 shown and 1 picked before 4, the result is 4, 1.
// A selected row that is not among the shown ones is left out.
std::vector<quint32> AnimalGridView::selectedRows() const
{
    std::vector<quint32> out;
    if (!m_model || !selectionModel())
        return out;
    const QModelIndexList picked = selectionModel()->selectedRows();
    if (picked.isEmpty())
        return out;
    std::vector<char> chosen(size_t(m_model->rows() ? m_model->rows()->size() : 0), 0);
    for (const QModelIndex& i : picked) {
        const qint64 r = m_model->rowOf(i);
        // A negative number stands for no row and must not be used as an index into chosen.
        if (r >= 0)
            chosen[size_t(r)] = 1;
    }
    for (const quint32 r : m_model->shownRows())
        if (chosen[r])
            out.push_back(r);
    return out;
}

void AnimalGridView::openGroups()
{
    const bool grouped = m_model && !m_model->groupColumns().isEmpty();
    setRootIsDecorated(grouped);
    if (!grouped)
        return;
    // A group's line reads across the whole row.
    std::vector<QModelIndex> pending{QModelIndex()};
    // Visits groups at every depth with a stack instead of recursion. The order of visits is of no
    // account, as each group is only marked and queued.
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        const int n = m_model->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex child = m_model->index(r, 0, parent);
            // Relies on the children of one parent being either all groups or all animals, so the
            // first animal ends the search at this level.
            if (!m_model->isGroup(child))
                break;
            setFirstColumnSpanned(r, parent, true);
            pending.push_back(child);
        }
    }
    // The view forgets open groups and spanned lines when its model resets, hence both are set
    // again here.
    expandAll();
}
