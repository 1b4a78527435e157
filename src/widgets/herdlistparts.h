#pragma once

#include "widgets/checkedcattlelist.h"

#include <QString>
#include <initializer_list>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// What the windows over a location's checked cattle list share on screen
// (Relocate, Remove, Work, Wean).
namespace HerdListParts {

// The window's heading line.
QLabel* heading(const QString& text, QWidget* parent);
// A drop-down that takes choices from its list only, with the focus colour.
void setUpChoiceBox(QComboBox* box);
// "Tag", "Type", "Breed", "Description" (2400 twips), "Color", "AnimalID".
QList<ListColumn> cattleColumns(const CheckedCattleList* list);
// The marker of an animal still in meat withdrawal: its clear date, shown
// after "AnimalID" in the lists of Relocate, Remove and Work.
ListColumn withdrawalColumn();
// The list and its "Select All Animals" button on the list panel colour.
QWidget* listPanel(CheckedCattleList* list, QPushButton* selectAll, QWidget* parent);
// Tab moves through the controls in this order.
void tabChain(std::initializer_list<QWidget*> controls);

} // namespace HerdListParts
