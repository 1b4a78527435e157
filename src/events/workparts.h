#pragma once

#include "widgets/checkedcattlelist.h"
#include "widgets/herdlistparts.h"

#include <QString>
#include <initializer_list>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// What Work Cattle and Wean Cattle share on screen.
namespace WorkParts {

using HerdListParts::cattleColumns;
using HerdListParts::heading;
using HerdListParts::listPanel;
using HerdListParts::setUpChoiceBox;
using HerdListParts::tabChain;
using HerdListParts::withdrawalColumn;
// Chooses the entry with this id again after a box was refilled; none when it is gone.
void chooseId(QComboBox* box, qint64 id);

} // namespace WorkParts
