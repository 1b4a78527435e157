/*
 * Declares the breed window, a LookupEditor with only a constructor added.
 */
#pragma once

#include "lookupeditor.h"

class frmBreed : public LookupEditor {
    Q_OBJECT
public:
    explicit frmBreed(QWidget* parent = nullptr);
};
