#pragma once

#include "reports/core/reportspool.h"

#include <QAbstractListModel>
#include <QVector>

// The outline of a report in the preview: its sections and outermost groups
// (a location, an animal's tag) with the page each starts on. It grows while
// the report is laid out; the rows are never changed once there.
class ReportOutlineModel : public QAbstractListModel {
public:
    enum Roles { PageRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void append(const QVector<Report::OutlineEntry>& entries);
    const QVector<Report::OutlineEntry>& entries() const { return m_entries; }
    // The first row from `from` on (wrapping round) whose text holds `text`,
    // ignoring case; -1 when none does.
    int find(const QString& text, int from) const;

private:
    QVector<Report::OutlineEntry> m_entries;
};
