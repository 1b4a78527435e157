/*
 * Extends a horizontal header with a row of line edits in a margin below the headings, draws sort
 * marks from its own style list and turns an upward drag into a drag-and-drop. Cells and styles
 * are indexed by logical column, so they stay with their columns when headings move. The margin
 * and the size hint both use cellHeight, and placeCells lines the cells up again after a resize,
 * move, scroll or geometry update.
 */
#include "filterheader.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyleOptionHeader>

const char* const FilterHeader::ColumnMimeType = "application/x-ranchly-grid-column";

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("gridHeader"));
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::placeCells);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::placeCells);
}

// Old cells are deleted and the styles go back to Reset, so filter texts do not survive a rebuild.
// The closing updateGeometries makes room for the cells, whose height counts as 0 until one
// exists.
void FilterHeader::buildFilterCells()
{
    qDeleteAll(m_cells);
    m_cells.clear();
    const int n = count();
    m_styles = QList<Style>(n, Reset);
    for (int c = 0; c < n; ++c) {
        auto* cell = new QLineEdit(this);
        const QString heading =
            model() ? model()->headerData(c, orientation()).toString() : QString();
        cell->setObjectName(QStringLiteral("filter%1").arg(c));
        cell->setAccessibleName(QStringLiteral("Filter %1").arg(heading));
        cell->setFrame(true);
        // textEdited is sent for typing and not for clear(), which is why clearFilterTexts stays
        // silent.
        connect(cell, &QLineEdit::textEdited, this, [this, c] { emit filterTextEdited(c); });
        m_cells << cell;
    }
    updateGeometries();
}

QStringList FilterHeader::filterTexts() const
{
    QStringList texts;
    for (const QLineEdit* cell : m_cells)
        texts << cell->text();
    return texts;
}

void FilterHeader::clearFilterTexts()
{
    for (QLineEdit* cell : m_cells)
        cell->clear();
}

void FilterHeader::setStyle(int logical, Style style)
{
    if (logical < 0 || logical >= m_styles.size() || m_styles[logical] == style)
        return;
    m_styles[logical] = style;
    viewport()->update();
}

void FilterHeader::setMovingAllowed(bool allowed)
{
    setSectionsMovable(allowed);
}

int FilterHeader::cellHeight() const
{
    return m_cells.isEmpty() ? 0 : m_cells.first()->sizeHint().height();
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + cellHeight());
    return s;
}

void FilterHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Qt draws an ascending sort with the "down" picture.
    switch (style(logicalIndex)) {
    case Reset:
        option->sortIndicator = QStyleOptionHeader::None;
        break;
    case Ascending:
        option->sortIndicator = QStyleOptionHeader::SortDown;
        break;
    case Descending:
        option->sortIndicator = QStyleOptionHeader::SortUp;
        break;
    }
}

void FilterHeader::updateGeometries()
{
    // The margin is set first, so the base class lays out the headings in the space that is left.
    setViewportMargins(0, 0, 0, cellHeight());
    QHeaderView::updateGeometries();
    placeCells();
}

void FilterHeader::scrollContentsBy(int dx, int dy)
{
    QHeaderView::scrollContentsBy(dx, dy);
    placeCells();
}

void FilterHeader::placeCells()
{
    // QRect::bottom() is the last row inside, so a viewport at 0 with height 24 gives 23 and the
    // cells start at 24.
    const int top = viewport()->geometry().bottom() + 1;
    const int h = cellHeight();
    for (int c = 0; c < m_cells.size(); ++c) {
        QLineEdit* cell = m_cells[c];
        if (isSectionHidden(c)) {
            cell->hide();
            continue;
        }
        // Section positions are relative to the viewport and include scrolling; adding the
        // viewport's x turns them into coordinates of the header, the cells' parent.
        cell->setGeometry(viewport()->x() + sectionViewportPosition(c), top, sectionSize(c), h);
        cell->show();
    }
}

void FilterHeader::mousePressEvent(QMouseEvent* event)
{
    m_pressed =
        event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

void FilterHeader::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // y is negative above the headings; with a start distance of 10 the drag begins at -11.
    if (sectionsMovable() && m_pressed >= 0 && (event->buttons() & Qt::LeftButton) &&
        pos.y() < -QApplication::startDragDistance()) {
        // Leaving the headings upwards: the heading goes to the grouping area
        // instead of moving. Put it back where it was before the drag starts.
        const int column = m_pressed;
        m_pressed = -1;
        QSignalBlocker quiet(this); // the put-back is no click
        // A made-up move to the press point takes back the shift the base class has followed, and
        // the release below ends its tracking before the drag's event loop starts.
        QMouseEvent back(QEvent::MouseMove, m_pressPos, event->globalPosition(), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QHeaderView::mouseMoveEvent(&back);
        QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, event->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        quiet.unblock();
        auto* mime = new QMimeData;
        // The payload is the logical column as decimal text, so column 3 travels as "3".
        mime->setData(QLatin1String(ColumnMimeType), QByteArray::number(column));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const QRect r(sectionViewportPosition(column), 0, sectionSize(column),
                      viewport()->height());
        drag->setPixmap(viewport()->grab(r));
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}
