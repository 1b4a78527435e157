#pragma once

#include "lists/core/cattlemoves.h"
#include "widgets/checkedcattlelist.h"
#include "widgets/herdlistparts.h"

#include <QString>
#include <initializer_list>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// What Relocate Cattle and Remove Cattle share on screen.
namespace CattleMoveParts {

using HerdListParts::cattleColumns;
using HerdListParts::heading;
using HerdListParts::listPanel;
using HerdListParts::tabChain;
using HerdListParts::withdrawalColumn;
// A location drop-down: choices only from its list, focus colour.
void setUpLocationBox(QComboBox* box);

// Takes the location chosen in the box (its name and id) and forgets the
// marked and scroll-to animal; false when no location is chosen.
bool takeChosenLocation(const QComboBox* box, int index, QString* name, qint64* id);

// What the user is told when a batch was rolled back; names the animal by
// its tag when the list still shows it.
QString batchFailure(const QString& pastVerb, const CattleMoves::Outcome& outcome,
                     const CheckedCattleList* list);

} // namespace CattleMoveParts
