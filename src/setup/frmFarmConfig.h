/*
 * Declares the farm information window, which holds the loaded record and its boxes side by side,
 * matched by index.
 */
#pragma once

#include "setup/core/farminfo.h"

#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;

// The ranch's contact information: the one row of Farm_Information.
class frmFarmConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmFarmConfig(QWidget* parent = nullptr);

    // Equals the number of names in FarmInfo::fields(); a new field needs both to grow.
    static constexpr int BoxCount = 11;
    // Null when the index is out of range.
    QLineEdit* box(int index) const { return m_boxes.value(index); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void fillBoxes();
    void edit();
    void save();
    void cancel();
    void setEditing(bool editing);

    FarmInfo::Record m_record;
    bool m_loaded = false;
    QVector<QLineEdit*> m_boxes;
    QPushButton* m_edit = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
};
