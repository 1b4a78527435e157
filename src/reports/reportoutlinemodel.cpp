/*
 * Holds the outline as a flat list of rows that grows through append and is read through data and
 * find. Indentation is added for display alone, so find searches the bare text.
 */
#include "reportoutlinemodel.h"

int ReportOutlineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ReportOutlineModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Report::OutlineEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Groups stand indented under their section.
        return e.level == 0 ? e.text : QStringLiteral("    ") + e.text;
    case Qt::ToolTipRole:
        return QStringLiteral("%1 (page %2)").arg(e.text).arg(e.page + 1);
    case PageRole:
        return e.page;
    default:
        return QVariant();
    }
}

void ReportOutlineModel::append(const QVector<Report::OutlineEntry>& entries)
{
    // An empty batch would announce a last row before the first, which beginInsertRows does not
    // allow.
    if (entries.isEmpty())
        return;
    const int first = int(m_entries.size());
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    m_entries += entries;
    endInsertRows();
}

int ReportOutlineModel::find(const QString& text, int from) const
{
    const int n = int(m_entries.size());
    if (text.isEmpty() || n == 0)
        return -1;
    // A start equal to n is allowed, since the remainder below turns it into row 0. With 5 rows
    // and from 3 the order is 3, 4, 0, 1, 2.
    from = qBound(0, from, n);
    for (int k = 0; k < n; ++k) {
        const int row = (from + k) % n;
        if (m_entries[row].text.contains(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
