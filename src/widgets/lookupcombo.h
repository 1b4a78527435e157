#pragma once

#include <QList>
#include <QString>
#include <utility>

class QComboBox;

// Fills a drop-down from a lookup statement: the shown text and the row's id
// (as item data) per entry, and no choice made yet.
void fillLookupCombo(QComboBox* combo, const QString& sql, const QString& idField,
                     const QString& textField);

// The same from entries a core function read: (id, shown text), in order.
void fillLookupCombo(QComboBox* combo, const QList<std::pair<qint64, QString>>& entries);
