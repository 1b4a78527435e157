/*
 * Declares the location window, a LookupEditor with only a constructor added.
 */
#pragma once

#include "lookupeditor.h"

class frmPasture : public LookupEditor {
    Q_OBJECT
public:
    explicit frmPasture(QWidget* parent = nullptr);
};
