#pragma once

#include <QDialog>

class QComboBox;
class DatePicker;
class QLabel;
class QPushButton;

// The report parameters dialog: a date range or one animal for the report
// the home screen chose (AppContext::reportSelector, 1 to 7), written to the
// parameter tables, then the report runs. It stays open for another run.
class frmdate : public QDialog {
    Q_OBJECT
public:
    explicit frmdate(QWidget* parent = nullptr);

    int selector() const { return m_selector; }

    QLabel* lblDateFrom = nullptr;
    QLabel* lblDateTo = nullptr;
    QLabel* lblAnimal = nullptr;
    DatePicker* dtpDateFrom = nullptr;
    DatePicker* dtpDateTo = nullptr;
    QComboBox* cmbAnimalID = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void View();
    void closeDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void fillAnimals();

    int m_selector = 0;
};
