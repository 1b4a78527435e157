#pragma once

#include <QDialog>

// The About box: logo, program title and version, where the herd file is, and OK.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};
