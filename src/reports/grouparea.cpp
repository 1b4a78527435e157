/*
 * Keeps an ordered list of column numbers and shows each as a raised label that can be dragged.
 * dropColumn() and removeColumn() work out a new list and pass it to setColumns(), which stores
 * it, has rebuild() replace the labels and then emits columnsChanged(). A drag carries its column
 * number as text under the MIME type taken from FilterHeader, and columnFrom() turns it back into
 * a number. m_chips and m_columns run in parallel, which dropColumn() relies on.
 */
#include "grouparea.h"

#include "filterheader.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

GroupArea::GroupArea(const QStringList& headings, QWidget* parent)
    : QFrame(parent), m_headings(headings)
{
    setObjectName(QStringLiteral("groupArea"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_empty = new QLabel(EmptyText, this);
    m_empty->setObjectName(QStringLiteral("lblGroupArea"));
    m_layout->addWidget(m_empty);
    m_layout->addStretch();
    // Keeps the area tall enough for the hint even while the hint is hidden, which it is once a
    // column is grouped.
    setMinimumHeight(m_empty->sizeHint().height() + 16);
}

void GroupArea::setColumns(const QList<int>& columns)
{
    // An unchanged list emits nothing, so a listener that sets the same columns back starts no
    // loop. The labels are rebuilt before the signal, so listeners find them matching the list.
    if (columns == m_columns)
        return;
    m_columns = columns;
    rebuild();
    emit columnsChanged(m_columns);
}

void GroupArea::setDropsAllowed(bool allowed)
{
    // Also read by columnFrom() and eventFilter(), so switching it off stops labels being dragged
    // out as well as columns being dropped in.
    m_allowed = allowed;
    setAcceptDrops(allowed);
}

void GroupArea::dropColumn(int column, const QPoint& pos)
{
    if (column < 0 || column >= m_headings.size())
        return;
    QList<int> cols = m_columns;
    cols.removeAll(column);
    // The place is the number of chips (other than this one) left of the drop.
    int at = 0;
    for (int i = 0; i < m_chips.size(); ++i) {
        if (m_columns[i] != column && m_chips[i]->geometry().center().x() < pos.x())
            ++at;
    }
    // With columns 3, 5, 7, dropping 3 between the other two leaves 5, 7 after the removal, counts
    // one label to the left and gives 5, 3, 7.
    cols.insert(std::min<qsizetype>(at, cols.size()), column);
    setColumns(cols);
}

void GroupArea::removeColumn(int column)
{
    QList<int> cols = m_columns;
    cols.removeAll(column);
    setColumns(cols);
}

void GroupArea::rebuild()
{
    // A chip may be the one being dragged: it goes once the drag is over.
    for (QLabel* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->removeEventFilter(this);
        chip->deleteLater();
    }
    m_chips.clear();
    m_empty->setVisible(m_columns.isEmpty());
    int at = 0;
    for (int c : m_columns) {
        auto* chip = new QLabel(m_headings.value(c), this);
        chip->setObjectName(QStringLiteral("group%1").arg(c));
        chip->setFrameShape(QFrame::Panel);
        chip->setFrameShadow(QFrame::Raised);
        chip->setAutoFillBackground(true);
        QPalette p = chip->palette();
        p.setColor(QPalette::Window, QColor(236, 233, 216));
        p.setColor(QPalette::WindowText, Qt::black);
        chip->setPalette(p);
        chip->setMargin(3);
        chip->setToolTip(QStringLiteral("Drag out of this area to stop grouping by %1")
                             .arg(m_headings.value(c)));
        chip->installEventFilter(this);
        // Inserted from position 0 on, ahead of the hint and the stretch, so the labels stay
        // packed at the left in grouping order.
        m_layout->insertWidget(at++, chip, 0, Qt::AlignTop);
        chip->setProperty("column", c);
        m_chips << chip;
    }
}

int GroupArea::columnFrom(const QMimeData* mime) const
{
    if (!m_allowed || !mime || !mime->hasFormat(QLatin1String(FilterHeader::ColumnMimeType)))
        return -1;
    bool ok = false;
    const int c = mime->data(QLatin1String(FilterHeader::ColumnMimeType)).toInt(&ok);
    // Text that is not a number, or a number outside the headings, counts as no column.
    return ok && c >= 0 && c < m_headings.size() ? c : -1;
}

void GroupArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (columnFrom(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void GroupArea::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt delivers a drop only where the last move was accepted, so the test made on entry is
    // repeated here.
    if (columnFrom(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void GroupArea::dropEvent(QDropEvent* event)
{
    const int c = columnFrom(event->mimeData());
    if (c < 0)
        return;
    event->acceptProposedAction();
    dropColumn(c, event->position().toPoint());
}

bool GroupArea::eventFilter(QObject* watched, QEvent* event)
{
    auto* chip = qobject_cast<QLabel*>(watched);
    if (!chip || !m_chips.contains(chip))
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_allowed) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!(me->buttons() & Qt::LeftButton) ||
            (me->position().toPoint() - m_pressPos).manhattanLength() <
                QApplication::startDragDistance())
            return true;
        // Read before exec(), which returns only when the drag is over. A drop inside the area has
        // by then gone through dropEvent() and may have replaced the labels, so chip is not
        // touched after it.
        const int column = chip->property("column").toInt();
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(FilterHeader::ColumnMimeType), QByteArray::number(column));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(chip->grab());
        // Dropped where nothing takes it: out of the area, so no longer grouped.
        if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
            removeColumn(column);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
