/*
 * Shows records in a table with a tick box in the first column and their text packed column by
 * column. A read runs in three steps: clear() empties the model and opens a fill, appendRow() adds
 * to it, and finishFill() puts it in place. Sorting moves only a list of row numbers, so ticks and
 * keys stay with their records. After a successful fill or a heading click, the view selects the
 * marked record again.
 */
#include "widgets/checkedcattlelist.h"

#include "db/dates.h"
#include "db/money.h"
#include "widgets/core/listorder.h"
#include "widgets/messageservice.h"

#include <QAbstractButton>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <numeric>

namespace {

// The text a stored value shows in a cell of this kind.
QByteArray cellText(const QVariant& value, const ListColumn& column)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (column.kind) {
    case ListColumn::Date:
        return DateForm::displayUtf8FromStored(value.toString().toLatin1());
    // Whole numbers below 1e15 are written without point or exponent, so 12.0 shows as 12. Text
    // that is no number is shown as stored.
    case ListColumn::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString().toUtf8();
        if (d == qint64(d) && std::abs(d) < 1e15)
            return QByteArray::number(qint64(d));
        return QByteArray::number(d, 'g', 15);
    }
    case ListColumn::Amount: {
        const std::optional<Money> m = Money::fromStored(value);
        if (!m)
            return value.toString().toUtf8();
        return m->format(column.format.isEmpty() ? MoneyFormat::Entry : column.format).toUtf8();
    }
    case ListColumn::Text:
        break;
    }
    return value.toString().toUtf8();
}

} // namespace

// ---- model ----

CheckedListModel::CheckedListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Drops an unfinished fill and all rows, since each column has its own block and the old blocks
// would not fit the new columns. The list has to be filled again afterwards.
void CheckedListModel::setColumns(const QList<ListColumn>& columns)
{
    m_fill.reset();
    beginResetModel();
    m_columns = columns;
    m_markerColumn = -1;
    for (int c = 0; c < columns.size() && m_markerColumn < 0; ++c)
        if (!columns[c].marker.isEmpty())
            m_markerColumn = c;
    m_blocks.assign(size_t(columns.size()), Block());
    m_keys.clear();
    m_ticks.clear();
    m_order.clear();
    // A sort chosen by a heading click holds while the window is open, also
    // when a window builds its columns anew.
    if (m_sortColumn >= columns.size()) {
        m_sorted = false;
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
    }
    endResetModel();
}

// Columns, sort choice and marked key stay. Until finishFill() the model reports no rows, so a
// view can't ask for half-read data.
void CheckedListModel::clear()
{
    beginResetModel();
    for (Block& b : m_blocks) {
        b.text.clear();
        b.ends.clear();
    }
    m_keys.clear();
    m_ticks.clear();
    m_order.clear();
    endResetModel();
    // Rows appended from here on wait beside the model until finishFill().
    m_fill = std::make_unique<Fill>();
    m_fill->blocks.assign(m_blocks.size(), Block());
}

// Each column is one long text with the end of every cell noted: AB, an empty cell and C give ABC
// with ends 2, 2 and 3. A value missing from a short row still gets an end, or the later rows of
// that column would be read from the wrong place.
void CheckedListModel::appendRow(const QVariantList& values)
{
    if (!m_fill)
        clear();
    Fill& f = *m_fill;
    const size_t row = f.keys.size();
    for (int c = 0; c < m_columns.size(); ++c) {
        Block& b = f.blocks[size_t(c)];
        if (c < values.size())
            b.text.append(cellText(values[c], m_columns[c]));
        b.ends.push_back(quint32(b.text.size()));
    }
    // Without a key column, or when the row is too short to hold it, the record's position is its
    // key. A value that doesn't convert to an integer gives -1.
    qint64 key = qint64(row);
    if (m_keyColumn >= 0 && m_keyColumn < values.size()) {
        bool ok = false;
        key = values[m_keyColumn].toLongLong(&ok);
        if (!ok)
            key = -1;
    }
    f.keys.push_back(key);
}

void CheckedListModel::finishFill()
{
    if (!m_fill)
        clear();
    // The new rows take the old ones' place in one reset.
    beginResetModel();
    m_blocks = std::move(m_fill->blocks);
    m_keys = std::move(m_fill->keys);
    m_fill.reset();
    // New rows start unticked. m_order needs its new size before sortRows(), which takes the row
    // count from it.
    m_ticks.assign(m_keys.size(), 0);
    m_order.resize(m_keys.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // A sort chosen before stays in force for the new rows.
    if (m_sorted)
        sortRows();
    endResetModel();
}

CheckedListModel::Saved CheckedListModel::rowsNow() const
{
    return {m_blocks, m_keys, m_ticks, m_order};
}

// The columns must be the same as at rowsNow(), since blocks belong to columns by position. Ticks
// and order return with the rows.
void CheckedListModel::putBack(Saved&& saved)
{
    // The rows read meanwhile are dropped; the old ones come back in one reset.
    m_fill.reset();
    beginResetModel();
    m_blocks = std::move(saved.blocks);
    m_keys = std::move(saved.keys);
    m_ticks = std::move(saved.ticks);
    m_order = std::move(saved.order);
    endResetModel();
}

int CheckedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int CheckedListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Takes a storage row, not a display row. A cell runs from the previous row's end to its own: with
// ends 2, 2 and 3, row 1 is empty and row 2 is one byte long. The result points into the block, so
// it must not be kept after the rows change.
QByteArrayView CheckedListModel::cell(int row, int column) const
{
    const Block& b = m_blocks[size_t(column)];
    const quint32 start = row == 0 ? 0 : b.ends[size_t(row) - 1];
    return QByteArrayView(b.text.constData() + start, qsizetype(b.ends[size_t(row)] - start));
}

QVariant CheckedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Ticks, keys and text are indexed by storage row; index.row() is the display row, which a
    // sort changes.
    const int row = storageRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(cell(row, index.column()));
    // The marker's own cell shows the marker text alone; the other cells of the row add it below
    // their own text.
    case Qt::ToolTipRole: {
        const QString text = QString::fromUtf8(cell(row, index.column()));
        const QString marker = markerText(row);
        if (marker.isEmpty() || index.column() == m_markerColumn)
            return marker.isEmpty() ? text : marker;
        return text.isEmpty() ? marker : text + QLatin1Char('\n') + marker;
    }
    case Qt::AccessibleTextRole:
        if (index.column() == m_markerColumn && !markerText(row).isEmpty())
            return markerText(row);
        return {};
    case Qt::AccessibleDescriptionRole: {
        const QString marker = markerText(row);
        return marker.isEmpty() ? QVariant() : QVariant(marker);
    }
    case Qt::BackgroundRole:
        if (!markerText(row).isEmpty())
            return markedRowColour();
        return {};
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_ticks[size_t(row)] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        // -999 stands for no marked key, so a record with that key is never highlighted.
        if (m_markedKey != -999 && m_keys[size_t(row)] == m_markedKey) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (m_markedKey != -999 && m_keys[size_t(row)] == m_markedKey)
            return QColor(255, 0, 0);
        return {};
    default:
        return {};
    }
}

QColor CheckedListModel::markedRowColour()
{
    return QColor(255, 214, 150);
}

// The cell's text fills the placeholder in the column's marker. An empty cell means an unmarked
// row, which gets no colour and no extra tooltip in data().
QString CheckedListModel::markerText(int storageRow) const
{
    if (m_markerColumn < 0)
        return {};
    const QByteArrayView v = cell(storageRow, m_markerColumn);
    if (v.isEmpty())
        return {};
    return m_columns[m_markerColumn].marker.arg(QString::fromUtf8(v));
}

// tickChanged goes out only for a real change made here. setTicked() and setAllTicked() refresh
// the view without it, so ticking from code doesn't reach its listeners.
bool CheckedListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    if (isTicked(index.row()) == ticked)
        return true;
    setTicked(index.row(), ticked);
    emit tickChanged(index.row(), ticked);
    return true;
}

Qt::ItemFlags CheckedListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CheckedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].heading;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The reset makes a view lose its selection, so the caller has to select again. A column out of
// range, such as the -1 Qt uses for no sorting, leaves the order as it is.
void CheckedListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sorted = true;
    beginResetModel();
    sortRows();
    endResetModel();
    emit reordered();
}

// Compares what the cells show, not the stored values, with one key per row worked out beforehand.
// It starts from the record order, as ties would otherwise keep the order of the previous sort.
void CheckedListModel::sortRows()
{
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::iota(m_order.begin(), m_order.end(), 0);
    const size_t n = m_order.size();
    // Ties keep the record order in either direction.
    auto sortBy = [&](auto less) {
        // Swapping the arguments keeps ties in record order; reversing the result would not. Keys
        // 5, 7, 5 sort descending to records 1, 0, 2, while a reversed ascending sort would give
        // 1, 2, 0.
        if (descending)
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](int a, int b) { return less(b, a); });
        else
            std::stable_sort(m_order.begin(), m_order.end(), less);
    };
    switch (m_columns[column].kind) {
    case ListColumn::Date: {
        std::vector<int> keys(n);
        for (size_t r = 0; r < n; ++r)
            keys[r] = ListOrder::dateKey(cell(int(r), column));
        sortBy([&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        break;
    }
    case ListColumn::Number:
    case ListColumn::Amount: {
        std::vector<double> keys(n);
        for (size_t r = 0; r < n; ++r)
            keys[r] = ListOrder::numberKey(cell(int(r), column));
        sortBy([&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        break;
    }
    case ListColumn::Text: {
        const std::vector<quint32> ranks =
            ListOrder::collatedRanks(n, [&](size_t r) { return cell(int(r), column); });
        sortBy([&](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
        break;
    }
    }
}

QString CheckedListModel::text(int displayRow, int column) const
{
    if (displayRow < 0 || displayRow >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return QString::fromUtf8(cell(storageRow(displayRow), column));
}

qint64 CheckedListModel::key(int displayRow) const
{
    if (displayRow < 0 || displayRow >= rowCount())
        return -999;
    return m_keys[size_t(storageRow(displayRow))];
}

// Searches in display order, so of several records with the same key the topmost is found, and a
// sort can change which one that is.
int CheckedListModel::findKey(qint64 key) const
{
    if (key == -999)
        return -1;
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_keys[size_t(m_order[i])] == key)
            return int(i);
    }
    return -1;
}

bool CheckedListModel::isTicked(int displayRow) const
{
    if (displayRow < 0 || displayRow >= rowCount())
        return false;
    return m_ticks[size_t(storageRow(displayRow))] != 0;
}

void CheckedListModel::setTicked(int displayRow, bool ticked)
{
    if (displayRow < 0 || displayRow >= rowCount())
        return;
    m_ticks[size_t(storageRow(displayRow))] = ticked ? 1 : 0;
    const QModelIndex i = index(displayRow, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void CheckedListModel::setAllTicked(bool ticked)
{
    std::fill(m_ticks.begin(), m_ticks.end(), ticked ? 1 : 0);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Gives display rows from top to bottom; a later sort makes these numbers stale.
QList<int> CheckedListModel::tickedRows() const
{
    QList<int> rows;
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_ticks[size_t(m_order[i])])
            rows.append(int(i));
    }
    return rows;
}

int CheckedListModel::markedRow() const
{
    return findKey(m_markedKey);
}

// The key is kept even when no row has it yet, so it can be set before the rows are read. The old
// and new marked rows may be anywhere, so the whole table is repainted.
void CheckedListModel::setMarkedKey(qint64 key)
{
    m_markedKey = key;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::FontRole, Qt::ForegroundRole});
}

// ---- view ----

CheckedCattleList::CheckedCattleList(const QString& objectName, QWidget* parent)
    : QTableView(parent), m_model(new CheckedListModel(this))
{
    setObjectName(objectName);
    setModel(m_model);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Scrolling by whole rows keeps a full row at the top, which the row counting in
    // ScrollRowIntoView() relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed, compact rows: the view never measures millions of rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CheckedCattleList::clickHeading);
    // The last column follows the list's width; any other resized outside
    // fitColumns() was sized by the user.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting && column < horizontalHeader()->count() - 1)
            m_userSized = true;
    });
    connect(m_model, &CheckedListModel::tickChanged, this, &CheckedCattleList::tickChanged);
}

void CheckedCattleList::setColumns(const QList<ListColumn>& columns)
{
    m_model->setColumns(columns);
    // Unless setKeyColumn() was called, the key column is found by its heading, ignoring case and
    // outer spaces; the first match wins. With no match, appendRow() uses row positions as keys.
    if (!m_keyColumnSet) {
        int keyColumn = -1;
        for (int i = 0; i < columns.size(); ++i) {
            const QString h = columns[i].heading.trimmed();
            if (h.compare(QLatin1String("AnimalID"), Qt::CaseInsensitive) == 0 ||
                h.compare(QLatin1String("Animal ID"), Qt::CaseInsensitive) == 0 ||
                h.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
                keyColumn = i;
                break;
            }
        }
        m_model->setKeyColumn(keyColumn);
    }
    horizontalHeader()->setSortIndicatorShown(m_model->sortColumn() >= 0);
    if (m_model->sortColumn() >= 0)
        horizontalHeader()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    m_givenWidths.clear();
    for (const ListColumn& c : columns)
        m_givenWidths << (c.width > 0 ? c.width : horizontalHeader()->defaultSectionSize());
    // Has to be cleared before fitColumns(), which does nothing once the user has sized a column.
    m_userSized = false;
    fitColumns();
}

// Shrinks the given widths in proportion when they don't fit: 100 and 300 in 200 pixels give a
// scale of 0.5, so 50 and 150. There is no scaling up, as the last column stretches anyway. The
// heading sets a lower limit, so the total can still exceed the room.
void CheckedCattleList::fitColumns()
{
    const int count = int(m_givenWidths.size());
    if (count == 0 || m_userSized)
        return;
    int total = 0;
    for (int w : m_givenWidths)
        total += w;
    const int room = viewport()->width();
    // No column narrower than its heading.
    const QFontMetrics fm(horizontalHeader()->font());
    const double scale = (room > 0 && total > room) ? double(room) / total : 1.0;
    // setColumnWidth() sends sectionResized at once. Without this flag that would count as the
    // user's doing and stop all later fitting.
    m_fitting = true;
    for (int i = 0; i < count; ++i) {
        const QString heading = m_model->headerData(i, Qt::Horizontal).toString();
        const int least = fm.horizontalAdvance(heading) + 16;
        setColumnWidth(i, std::max(least, int(m_givenWidths[i] * scale)));
    }
    m_fitting = false;
}

void CheckedCattleList::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

// Turns off the search by heading for good. Call it before filling, since appendRow() is what
// reads the keys.
void CheckedCattleList::setKeyColumn(int column)
{
    m_keyColumnSet = true;
    m_model->setKeyColumn(column);
}

// A twip is 1/1440 inch: at 96 dpi, 1440 gives 96 pixels and 15 gives 1.
int CheckedCattleList::twips(int value) const
{
    return qRound(value * logicalDpiX() / 1440.0);
}

// Returns the number of rows, or -1 when the reader fails, with its message in m_error. 0 is a
// successful read that found nothing.
int CheckedCattleList::fill(const RowReader& reader)
{
    m_error.clear();
    const int columns = m_model->columnCount();
    m_model->clear();
    QVariantList values;
    const bool ok = reader(
        [&](const QVariantList& row) {
            // A row of the right length is passed on without a copy; others are cut or padded with
            // null values, which show as empty cells.
            if (row.size() == columns) {
                m_model->appendRow(row);
                return;
            }
            values = row;
            values.resize(columns);
            m_model->appendRow(values);
        },
        &m_error);
    if (!ok) {
        // Part of a list would pass for the whole herd: show none.
        m_model->clear();
        m_model->finishFill();
        return -1;
    }
    m_model->finishFill();
    afterFill();
    return m_model->rowCount();
}

bool CheckedCattleList::fillOrReport(const RowReader& reader)
{
    if (fill(reader) >= 0)
        return true;
    MessageService::readFailed(m_error, window());
    return false;
}

// Unlike fillOrReport(), a failed read leaves the earlier rows, ticks and order in place. They
// must be saved before clear() empties them.
bool CheckedCattleList::refillOrReport(const RowReader& reader)
{
    CheckedListModel::Saved before = m_model->rowsNow();
    m_error.clear();
    const int columns = m_model->columnCount();
    m_model->clear();
    QVariantList values;
    const bool ok = reader(
        [&](const QVariantList& row) {
            values = row;
            values.resize(columns);
            m_model->appendRow(values);
        },
        &m_error);
    if (!ok) {
        m_model->putBack(std::move(before));
        MessageService::readFailed(m_error, window());
        return false;
    }
    m_model->finishFill();
    afterFill();
    return true;
}

int CheckedCattleList::fillRows(const QList<QVariantList>& rows)
{
    m_error.clear();
    const int columns = m_model->columnCount();
    m_model->clear();
    QVariantList values;
    for (const QVariantList& row : rows) {
        values = row;
        values.resize(columns);
        m_model->appendRow(values);
    }
    m_model->finishFill();
    afterFill();
    return m_model->rowCount();
}

// finishFill() closes the fill that clear() opens, here without rows.
void CheckedCattleList::clearRows()
{
    m_model->clear();
    m_model->finishFill();
}

void CheckedCattleList::afterFill()
{
    selectMarkedRow();
}

void CheckedCattleList::setMarkedKey(qint64 key)
{
    m_model->setMarkedKey(key);
    selectMarkedRow();
}

// Selects without scrolling. When no row has the marked key, the selection is left alone.
void CheckedCattleList::selectMarkedRow()
{
    const int row = m_model->markedRow();
    if (row >= 0)
        selectionModel()->select(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Keys come in display order, once for each ticked row, so a duplicate key can appear twice.
QList<qint64> CheckedCattleList::tickedKeys() const
{
    QList<qint64> keys;
    for (int row : m_model->tickedRows())
        keys.append(m_model->key(row));
    return keys;
}

int CheckedCattleList::firstTickedRow() const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->isTicked(row))
            return row;
    }
    return -1;
}

void CheckedCattleList::clickHeading(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Every click reverses the direction, also a click on another column.
    const Qt::SortOrder order =
        m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // This resets the model and with it the selection, which is why the marked row is selected
    // afterwards.
    m_model->sort(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
    selectMarkedRow();
}

// Counts from 0. rowAt() gives -1 when no row lies at the top edge, and that becomes 0.
int CheckedCattleList::ListTopIndex() const
{
    if (m_model->rowCount() == 0)
        return 0;
    return qMax(0, rowAt(0));
}

// Counts whole rows only: 205 pixels with rows of 20 give 10. The inner qMax prevents a division
// by zero; the outer one reports a row even in a tiny view.
int CheckedCattleList::ListRowsPerPage() const
{
    const int rowHeight = verticalHeader()->defaultSectionSize();
    return qMax(1, viewport()->height() / qMax(1, rowHeight));
}

void CheckedCattleList::makeRowVisible(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

// n counts from 1 but t from 0, so rows t + 1 to t + c are on view, and for those nothing moves.
int CheckedCattleList::ScrollRowIntoView(int n)
{
    const int t = ListTopIndex();
    const int c = ListRowsPerPage();
    const int count = m_model->rowCount();
    if (n < t + 1) {
        makeRowVisible(n - 1);
    } else if (n - t - 1 >= c) {
        // With c = 10 and 100 rows, n = 25 brings row 34 to the bottom edge, so 25 lands at the
        // top. With 30 rows that would run past the end, so the last row is shown and 21 to 30 are
        // on view.
        if (count < n + c)
            makeRowVisible(count - 1);
        else
            makeRowVisible(n + c - 2); // row n + c - 1, 1-based
    }
    return ListTopIndex() + 1;
}

// ---- select all ----

bool SelectAll::toggle(CheckedCattleList* list, QAbstractButton* button)
{
    // The caption itself holds the state, so it must be one of the two constants. True means that
    // all rows were just ticked.
    if (button->text() == SelectCaption) {
        list->tickAll();
        button->setText(DeselectCaption);
        return true;
    }
    list->clearTicks();
    button->setText(SelectCaption);
    return false;
}

// Changes the caption only, not the ticks. It is needed once the ticks are gone, for example after
// a refill, or the next click would clear instead of select.
void ResetSelectAllButton(QAbstractButton* button)
{
    if (button->text() == SelectAll::DeselectCaption)
        button->setText(SelectAll::SelectCaption);
}
