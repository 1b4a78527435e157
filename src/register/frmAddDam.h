#pragma once

#include "parentpicker.h"

// The dam picker: the animals of the saved query QueryDam.
class frmAddDam : public ParentPicker {
    Q_OBJECT
public:
    explicit frmAddDam(QWidget* parent = nullptr);

    // Opens the picker modally; returns the choice it left in ChosenDam
    // (empty after Cancel).
    static ParentChoice choose(QWidget* parent = nullptr);

protected:
    bool BuildSire() override;
};
