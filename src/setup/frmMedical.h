/*
 * Declares the event type window, a LookupEditor with only a constructor added.
 */
#pragma once

#include "lookupeditor.h"

class frmMedical : public LookupEditor {
    Q_OBJECT
public:
    explicit frmMedical(QWidget* parent = nullptr);
};
