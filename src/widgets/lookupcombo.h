#pragma once

#include <QString>

class QComboBox;

// Fills a drop-down from a lookup statement: the shown text and the row's id
// (as item data) per entry, and no choice made yet.
void fillLookupCombo(QComboBox* combo, const QString& sql, const QString& idField,
                     const QString& textField);
