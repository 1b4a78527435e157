#pragma once

#include "widgets/checkedcattlelist.h"

#include <QString>
#include <initializer_list>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// What Work Cattle and Wean Cattle share on screen.
namespace WorkParts {

// The window's heading line.
QLabel* heading(const QString& text, QWidget* parent);
// A drop-down that takes choices from its list only, with the focus colour.
void setUpChoiceBox(QComboBox* box);
// "Tag", "Type", "Breed", "Description" (2400 twips), "Color", "AnimalID".
QList<ListColumn> cattleColumns(const CheckedCattleList* list);
// The list and its "Select All Animals" button on the list panel colour.
QWidget* listPanel(CheckedCattleList* list, QPushButton* selectAll, QWidget* parent);
// Tab moves through the controls in this order.
void tabChain(std::initializer_list<QWidget*> controls);
// Chooses the entry with this id again after a box was refilled; none when it is gone.
void chooseId(QComboBox* box, qint64 id);

// The hourglass for as long as it lives; release() gives the pointer back early.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active = true;
};

} // namespace WorkParts
