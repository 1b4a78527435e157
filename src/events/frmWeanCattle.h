#pragma once

#include <QDialog>

class CheckedCattleList;
class QComboBox;
class DatePicker;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Wean Cattle: gives the ticked calves of one kind at one location their
// weaning date and weight and the type they grow into, all of them or none.
class frmWeanCattle : public QDialog {
    Q_OBJECT
public:
    explicit frmWeanCattle(QWidget* parent = nullptr);

    // The calf type chosen (5 heifer, 9 steer, 8 bull calf).
    int calfType() const { return m_calfType; }

    // Refills the list with the chosen location's calves of the chosen type.
    void MooMove();
    // The "Apply" button.
    void apply();
    // The "Cancel" button.
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadLocations();
    void locationChosen(int index);
    void calfTypeChosen(int typeId);
    void rowTicked(int row, bool ticked);
    void selectAllClicked();
    void toWorking();
    // Writes the batch after the question; false when it failed.
    bool writeBatch();

    QComboBox* m_dcPasture;
    QList<QRadioButton*> m_optCalf;
    CheckedCattleList* m_list;
    QPushButton* m_selectAll;
    DatePicker* m_dtDate;
    QLineEdit* m_txtWeaningWeight;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    QPushButton* m_close;

    qint64 m_locationId = 0;
    int m_calfType = 0;
};
