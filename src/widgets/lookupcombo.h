#pragma once

#include "db/lookuplist.h"

#include <QList>
#include <QString>

class QComboBox;

// Fills a drop-down from a lookup list read by a core function: the shown
// text and the row's id (as item data) per entry, and no choice made yet.
// A list that could not be read leaves the box empty and tells the user so;
// returns false then.
bool fillLookupCombo(QComboBox* combo, const LookupList& list);
