#pragma once

#include "parentpicker.h"

class QRadioButton;

// The sire picker: bulls, leased bulls and AI bulls, the active ones or all.
class frmAddSire : public ParentPicker {
    Q_OBJECT
public:
    explicit frmAddSire(QWidget* parent = nullptr);

    // Opens the picker modally; returns the choice it left in ChosenSire
    // (empty after Cancel).
    static ParentChoice choose(QWidget* parent = nullptr);

protected:
    bool BuildSire() override;

private:
    QRadioButton* m_active;
    QRadioButton* m_all;
};
