/*
 * Shows a column-wise event listing as a checkable table. The shared rows are never changed or
 * copied: sorting only swaps a permutation from display row to storage row, and the cells are
 * formatted when asked for. Ticks are held by storage row, so they survive a sort, and a running
 * count of them lets the searches stop early. A listing may arrive in two steps, a head and then
 * the whole, and ticks made on the head are carried over by event id.
 */
#include "eventlistmodel.h"

#include "db/collation.h"
#include "db/money.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <numeric>

EventListModel::EventListModel(QObject* parent) : QAbstractTableModel(parent) {}

EventListModel::~EventListModel() = default;

QStringList EventListModel::headings()
{
    // The header takes its text by position, so this order must match the column constants.
    return {QStringLiteral("Event ID"),   QStringLiteral("Animal ID"), QStringLiteral("Tag #"),
            QStringLiteral("Type"),       QStringLiteral("Breed"),     QStringLiteral("Event"),
            QStringLiteral("Event Date"), QStringLiteral("Cost")};
}

void EventListModel::setRows(std::shared_ptr<const EventListing::Rows> rows)
{
    // The whole listing after its head: what was ticked meanwhile stays ticked.
    QSet<qint64> carried;
    // Only a head hands its ticks on; any other new listing starts with none. The ids must be
    // collected before resetRows() drops the old rows and ticks.
    if (m_head && rows) {
        const QList<qint64> ids = tickedEventIds();
        carried = QSet<qint64>(ids.cbegin(), ids.cend());
    }
    resetRows(std::move(rows), false);
    if (carried.isEmpty())
        return;
    // Matched by event id, as a row's position in the head says nothing about its place in the
    // whole listing. The loop ends once every carried id was found.
    for (size_t i = 0; i < m_ticks.size() && m_tickedCount < carried.size(); ++i) {
        if (carried.contains(m_rows->eventId[i])) {
            m_ticks[i] = 1;
            ++m_tickedCount;
        }
    }
    // The reset was announced before these ticks were set, so the views need a second signal.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void EventListModel::setHeadRows(std::shared_ptr<const EventListing::Rows> rows)
{
    resetRows(std::move(rows), true);
}

// Everything indexed by row is replaced inside the reset: the ticks get one zeroed entry per new
// row, and the emptied order with sort column -1 stands for the listing's own order. Null rows are
// never a head.
void EventListModel::resetRows(std::shared_ptr<const EventListing::Rows> rows, bool head)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_head = head && m_rows;
    m_order.clear();
    m_ticks.assign(m_rows ? size_t(m_rows->size()) : 0, 0);
    m_tickedCount = 0;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    endResetModel();
}

void EventListModel::clear()
{
    setRows(nullptr);
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so any valid parent has zero rows.
    return parent.isValid() || !m_rows ? 0 : m_rows->size();
}

int EventListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString EventListModel::text(int displayRow, int column) const
{
    if (!m_rows || displayRow < 0 || displayRow >= m_rows->size())
        return {};
    const EventListing::Rows& r = *m_rows;
    // The lookup goes from display row to storage row, then to the animal, then to its type and
    // breed. If the storage row names animal 2, the tag is r.tag[2] and the type is
    // typeNames[animalType[2]].
    const quint32 s = storageRow(displayRow);
    const quint32 animal = r.animal[s];
    switch (column) {
    case EventId:
        return QString::number(r.eventId[s]);
    case AnimalId:
        return QString::number(r.animalId[animal]);
    case Tag:
        return r.tag[animal];
    case Type:
        return r.typeNames[r.animalType[animal]];
    case Breed:
        return r.breedNames[r.animalBreed[animal]];
    case Event:
        return r.eventTypeNames[r.eventType[s]];
    case EventDate:
        // NoDate is a marker and not a real Julian day, so it must be caught before the
        // conversion.
        return r.day[s] == EventListing::NoDate
                   ? QString()
                   : QDate::fromJulianDay(r.day[s]).toString(QStringLiteral("MM/dd/yyyy"));
    case Cost:
        return Money::fromUnits(r.costUnits[s]).format(MoneyFormat::Event);
    default:
        return {};
    }
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_rows)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return text(index.row(), index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

// The path of a tick made through a view. Only here is tickChanged emitted; setTicked() and
// clearTicks() called from code send just dataChanged. An unchanged state returns false without a
// signal.
bool EventListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    if (ticked == isTicked(index.row()))
        return false;
    setTicked(index.row(), ticked);
    emit tickChanged(index.row(), ticked);
    return true;
}

Qt::ItemFlags EventListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return headings().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

qint64 EventListModel::eventId(int displayRow) const
{
    return m_rows && displayRow >= 0 && displayRow < m_rows->size()
               ? m_rows->eventId[storageRow(displayRow)]
               : 0;
}

bool EventListModel::isTicked(int displayRow) const
{
    return m_rows && displayRow >= 0 && displayRow < m_rows->size() &&
           m_ticks[storageRow(displayRow)];
}

void EventListModel::setTicked(int displayRow, bool ticked)
{
    if (!m_rows || displayRow < 0 || displayRow >= m_rows->size())
        return;
    // The count must move with every flag that flips, since the methods returning ticked ids use
    // it to decide when to stop.
    quint8& t = m_ticks[storageRow(displayRow)];
    if (bool(t) == ticked)
        return;
    t = ticked ? 1 : 0;
    m_tickedCount += ticked ? 1 : -1;
    const QModelIndex i = index(displayRow, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void EventListModel::clearTicks()
{
    if (m_tickedCount == 0)
        return;
    std::fill(m_ticks.begin(), m_ticks.end(), 0);
    m_tickedCount = 0;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Gives the ids in the order shown, not in storage order, and stops at the last ticked row instead
// of walking a listing that may be very long.
QList<qint64> EventListModel::tickedEventIds() const
{
    QList<qint64> ids;
    if (!m_rows || m_tickedCount == 0)
        return ids;
    ids.reserve(m_tickedCount);
    for (int row = 0; row < m_rows->size() && ids.size() < m_tickedCount; ++row) {
        if (m_ticks[storageRow(row)])
            ids << m_rows->eventId[storageRow(row)];
    }
    return ids;
}

// One entry per ticked event: an animal with two ticked events appears twice.
QList<qint64> EventListModel::tickedAnimalIds() const
{
    QList<qint64> ids;
    if (!m_rows || m_tickedCount == 0)
        return ids;
    for (int row = 0; row < m_rows->size() && ids.size() < m_tickedCount; ++row) {
        const quint32 s = storageRow(row);
        if (m_ticks[s])
            ids << m_rows->animalId[m_rows->animal[s]];
    }
    return ids;
}

int EventListModel::displayRowOfEvent(qint64 id) const
{
    if (!m_rows)
        return -1;
    // A walk over the rows in display order, so its cost grows with the listing.
    for (int row = 0; row < m_rows->size(); ++row) {
        if (m_rows->eventId[storageRow(row)] == id)
            return row;
    }
    return -1;
}

namespace {

// Ranks of names in the lists' one order of text: sorting by rank is sorting by name.
std::vector<quint32> ranks(const QStringList& names)
{
    // The views handed to Collation::ranks point into these byte arrays, which must therefore live
    // until it returns.
    std::vector<QByteArray> utf8;
    utf8.reserve(size_t(names.size()));
    for (const QString& n : names)
        utf8.push_back(n.toUtf8());
    return Collation::ranks(utf8.size(), [&utf8](size_t i) { return QByteArrayView(utf8[i]); });
}

} // namespace

// Returns the storage rows in display order: keys 30, 10, 20 ascending give 1, 2, 0. It works from
// its arguments alone and changes nothing in the model; setOrder() puts the result into use.
std::vector<quint32> EventListModel::sortedOrder(const EventListing::Rows& r, int column,
                                                 Qt::SortOrder order)
{
    const size_t n = size_t(r.size());
    // One whole-number key per row, so the sort itself compares numbers only.
    std::vector<qint64> key(n);
    auto perRow = [&](auto fn) {
        for (size_t i = 0; i < n; ++i)
            key[i] = fn(i);
    };
    switch (column) {
    case EventId:
        perRow([&](size_t i) { return r.eventId[i]; });
        break;
    case AnimalId:
        perRow([&](size_t i) { return r.animalId[r.animal[i]]; });
        break;
    case Tag: {
        // The names are ranked once per animal and not per row, so an animal with many events
        // costs one text entry.
        const std::vector<quint32> rank = ranks(r.tag);
        perRow([&](size_t i) { return qint64(rank[r.animal[i]]); });
        break;
    }
    case Type: {
        const std::vector<quint32> rank = ranks(r.typeNames);
        perRow([&](size_t i) { return qint64(rank[r.animalType[r.animal[i]]]); });
        break;
    }
    case Breed: {
        const std::vector<quint32> rank = ranks(r.breedNames);
        perRow([&](size_t i) { return qint64(rank[r.animalBreed[r.animal[i]]]); });
        break;
    }
    case Event: {
        const std::vector<quint32> rank = ranks(r.eventTypeNames);
        perRow([&](size_t i) { return qint64(rank[r.eventType[i]]); });
        break;
    }
    case EventDate:
        // NoDate is the smallest 32-bit value, so undated rows come first ascending and last
        // descending.
        perRow([&](size_t i) { return qint64(r.day[i]); });
        break;
    case Cost:
        perRow([&](size_t i) { return r.costUnits[i]; });
        break;
    // An unknown column leaves all keys at 0, and the stable sort then keeps the listing's order.
    default:
        break;
    }
    std::vector<quint32> result(n);
    std::iota(result.begin(), result.end(), 0u);
    // Descending has its own comparison instead of a reversed result, so equal rows keep the
    // listing's order both ways: keys 5, 5, 3 give 2, 0, 1 ascending and 0, 1, 2 descending.
    if (order == Qt::AscendingOrder)
        std::stable_sort(result.begin(), result.end(),
                         [&key](quint32 a, quint32 b) { return key[a] < key[b]; });
    else
        std::stable_sort(result.begin(), result.end(),
                         [&key](quint32 a, quint32 b) { return key[a] > key[b]; });
    return result;
}

void EventListModel::setOrder(std::vector<quint32> order, int column, Qt::SortOrder sortOrder)
{
    // An order of another length than the current listing would index outside its rows, so it is
    // ignored.
    if (!m_rows || order.size() != size_t(m_rows->size()))
        return;
    // A layout change, unlike a reset, leaves the rows and their ticks in place; only the mapping
    // to display rows is swapped between the two signals.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_order = std::move(order);
    m_sortColumn = column;
    m_sortOrder = sortOrder;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
