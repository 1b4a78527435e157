#include "animalgridmodel.h"

#include <algorithm>
#include <charconv>

using AnimalGrid::ColumnCount;

AnimalGridModel::AnimalGridModel(QObject* parent) : QAbstractItemModel(parent)
{
    for (int c = 0; c < ColumnCount; ++c)
        m_filters << QString();
}

void AnimalGridModel::setRows(std::shared_ptr<const AnimalGrid::Rows> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    reorder();
    endResetModel();
}

void AnimalGridModel::setFilterTexts(const QStringList& texts)
{
    QStringList f = texts;
    while (f.size() < ColumnCount)
        f << QString();
    f = f.mid(0, ColumnCount);
    if (f == m_filters)
        return;
    beginResetModel();
    m_filters = f;
    refilter();
    endResetModel();
}

void AnimalGridModel::sortBy(int column, Qt::SortOrder order)
{
    beginResetModel();
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    reorder();
    endResetModel();
}

void AnimalGridModel::setGroupColumns(const QList<int>& columns)
{
    QList<int> g;
    for (int c : columns)
        if (c >= 0 && c < ColumnCount && !g.contains(c))
            g << c;
    beginResetModel();
    m_groupColumns = g;
    reorder();
    endResetModel();
}

void AnimalGridModel::reorder()
{
    const AnimalGrid::Rows* rows = m_rows.get();
    const qsizetype n = rows ? rows->size() : 0;
    m_ordered.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        m_ordered[size_t(i)] = quint32(i);

    // One key per row for each grouped column, then the sorted column; a
    // descending key is inverted, and ties keep the order of reading.
    struct Key {
        int column;
        bool descending;
    };
    std::vector<Key> keys;
    for (int c : m_groupColumns)
        keys.push_back({c, c == m_sortColumn && m_sortOrder == Qt::DescendingOrder});
    if (m_sortColumn >= 0 && !m_groupColumns.contains(m_sortColumn))
        keys.push_back({m_sortColumn, m_sortOrder == Qt::DescendingOrder});

    if (n && !keys.empty()) {
        std::vector<std::vector<qint64>> values(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            std::vector<qint64>& v = values[k];
            v.resize(size_t(n));
            const int c = keys[k].column;
            if (rows->isDictionary(c)) {
                for (qsizetype r = 0; r < n; ++r)
                    v[size_t(r)] = rows->rank(c, rows->code(r, c));
            } else {
                for (qsizetype r = 0; r < n; ++r)
                    v[size_t(r)] = rows->number(r, c);
            }
            if (keys[k].descending)
                for (qint64& x : v)
                    x = ~x;
        }
        if (keys.size() == 1) {
            std::vector<std::pair<qint64, quint32>> pairs(static_cast<size_t>(n));
            for (qsizetype r = 0; r < n; ++r)
                pairs[size_t(r)] = {values[0][size_t(r)], quint32(r)};
            std::sort(pairs.begin(), pairs.end());
            for (qsizetype r = 0; r < n; ++r)
                m_ordered[size_t(r)] = pairs[size_t(r)].second;
        } else {
            std::sort(m_ordered.begin(), m_ordered.end(), [&](quint32 a, quint32 b) {
                for (const std::vector<qint64>& v : values) {
                    if (v[a] != v[b])
                        return v[a] < v[b];
                }
                return a < b;
            });
        }
    }
    refilter();
}

void AnimalGridModel::refilter()
{
    const AnimalGrid::Rows* rows = m_rows.get();
    struct Term {
        int column;
        QByteArray prefix;
        std::vector<char> matches; // per distinct value of a text or date column
    };
    std::vector<Term> terms;
    for (int c = 0; rows && c < ColumnCount; ++c) {
        if (m_filters[c].trimmed().isEmpty())
            continue;
        Term t{c, m_filters[c].toCaseFolded().toUtf8(), {}};
        if (rows->isDictionary(c)) {
            const quint32 n = rows->distinctCount(c);
            t.matches.resize(n);
            for (quint32 k = 0; k < n; ++k)
                t.matches[k] = rows->folded(c, k).startsWith(t.prefix);
        }
        terms.push_back(std::move(t));
    }
    if (terms.empty()) {
        m_shown = m_ordered;
    } else {
        m_shown.clear();
        char digits[24];
        for (const quint32 r : m_ordered) {
            bool pass = true;
            for (const Term& t : terms) {
                if (!t.matches.empty() || rows->isDictionary(t.column)) {
                    pass = t.matches[rows->code(r, t.column)];
                } else {
                    const qint64 v = rows->number(r, t.column);
                    if (v == AnimalGrid::Rows::NullNumber) {
                        pass = false;
                    } else {
                        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
                        pass = QByteArrayView(digits, end - digits).startsWith(t.prefix);
                    }
                }
                if (!pass)
                    break;
            }
            if (pass)
                m_shown.push_back(r);
        }
    }
    regroup();
}

void AnimalGridModel::regroup()
{
    m_groups.clear();
    m_topGroups.clear();
    const int levels = int(m_groupColumns.size());
    if (!levels || !m_rows)
        return;
    const AnimalGrid::Rows* rows = m_rows.get();
    auto sameValue = [&](quint32 a, quint32 b, int c) {
        return rows->isDictionary(c)
                   ? rows->rank(c, rows->code(a, c)) == rows->rank(c, rows->code(b, c))
                   : rows->number(a, c) == rows->number(b, c);
    };
    std::vector<int> open(size_t(levels), -1);
    for (size_t i = 0; i < m_shown.size(); ++i) {
        int from = 0;
        if (i > 0) {
            while (from < levels && sameValue(m_shown[i], m_shown[i - 1], m_groupColumns[from]))
                ++from;
        }
        for (int lev = from; lev < levels; ++lev) {
            Group g;
            g.level = lev;
            g.parent = lev ? open[size_t(lev - 1)] : -1;
            g.first = quint32(i);
            const int id = int(m_groups.size());
            if (g.parent < 0) {
                g.rowInParent = int(m_topGroups.size());
                m_topGroups.push_back(id);
            } else {
                std::vector<int>& siblings = m_groups[size_t(g.parent)].children;
                g.rowInParent = int(siblings.size());
                siblings.push_back(id);
            }
            m_groups.push_back(std::move(g));
            open[size_t(lev)] = id;
        }
        for (int lev = 0; lev < levels; ++lev)
            ++m_groups[size_t(open[size_t(lev)])].count;
    }
}

qint64 AnimalGridModel::rowOf(const QModelIndex& index) const
{
    if (!index.isValid() || !isLeafId(index.internalId()))
        return -1;
    const int g = int(index.internalId() & ~LeafFlag) - 1;
    const quint32 first = g < 0 ? 0 : m_groups[size_t(g)].first;
    return m_shown[first + quint32(index.row())];
}

bool AnimalGridModel::isGroup(const QModelIndex& index) const
{
    return index.isValid() && !isLeafId(index.internalId());
}

int AnimalGridModel::groupColumn(const QModelIndex& index) const
{
    if (!isGroup(index))
        return -1;
    return m_groupColumns[m_groups[index.internalId() - 1].level];
}

QString AnimalGridModel::groupValue(const QModelIndex& index) const
{
    if (!isGroup(index))
        return QString();
    const Group& g = m_groups[index.internalId() - 1];
    return m_rows->cell(m_shown[g.first], m_groupColumns[g.level]);
}

int AnimalGridModel::groupCount(const QModelIndex& index) const
{
    return isGroup(index) ? int(m_groups[index.internalId() - 1].count) : 0;
}

QModelIndex AnimalGridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return {};
    const int levels = int(m_groupColumns.size());
    if (!parent.isValid()) {
        if (levels)
            return createIndex(row, column, quintptr(m_topGroups[size_t(row)] + 1));
        return createIndex(row, column, LeafFlag);
    }
    const int g = int(parent.internalId()) - 1;
    const Group& group = m_groups[size_t(g)];
    if (group.level < levels - 1)
        return createIndex(row, column, quintptr(group.children[size_t(row)] + 1));
    return createIndex(row, column, LeafFlag | quintptr(g + 1));
}

QModelIndex AnimalGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    int p;
    if (isLeafId(child.internalId()))
        p = int(child.internalId() & ~LeafFlag) - 1;
    else
        p = m_groups[child.internalId() - 1].parent;
    if (p < 0)
        return {};
    return createIndex(m_groups[size_t(p)].rowInParent, 0, quintptr(p + 1));
}

int AnimalGridModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_groupColumns.isEmpty() ? int(m_shown.size()) : int(m_topGroups.size());
    if (parent.column() != 0 || isLeafId(parent.internalId()))
        return 0;
    const Group& g = m_groups[parent.internalId() - 1];
    return g.level < m_groupColumns.size() - 1 ? int(g.children.size()) : int(g.count);
}

int AnimalGridModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool AnimalGridModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant AnimalGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (isGroup(index)) {
        if (index.column() != 0)
            return {};
        if (role == Qt::DisplayRole) {
            const int c = groupColumn(index);
            return QStringLiteral("%1: %2 (%3)")
                .arg(AnimalGrid::column(c).heading, groupValue(index))
                .arg(groupCount(index));
        }
        return {};
    }
    if (role == Qt::DisplayRole)
        return m_rows->cell(rowOf(index), index.column());
    return {};
}

QVariant AnimalGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return AnimalGrid::column(section).heading;
    return {};
}

Qt::ItemFlags AnimalGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroup(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
