#pragma once

#include "db/backgroundtask.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class DatePicker;
class QLabel;
class QPushButton;

// The report parameters dialog: a date range or one animal for the report
// the home screen chose (AppContext::reportSelector, 1 to 9), written to the
// parameter tables, then the report runs. It stays open for another run.
class frmdate : public QDialog {
    Q_OBJECT
public:
    explicit frmdate(QWidget* parent = nullptr);

    int selector() const { return m_selector; }
    // The animal list is still being read (off the window's thread).
    bool isFillingAnimals() const { return m_fill.isRunning(); }

    QLabel* lblDateFrom = nullptr;
    QLabel* lblDateTo = nullptr;
    QLabel* lblAnimal = nullptr;
    QLabel* lblOnDate = nullptr;
    DatePicker* dtpOnDate = nullptr;
    DatePicker* dtpDateFrom = nullptr;
    DatePicker* dtpDateTo = nullptr;
    QComboBox* cmbAnimalID = nullptr;
    // Finding an animal by its tag puts its id into the box.
    QLabel* lblFindTag = nullptr;
    QLineEdit* txtFindTag = nullptr;
    QPushButton* cmdFindTag = nullptr;
    QLabel* lblFound = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void View();
    void closeDialog();
    void findTag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void fillAnimals();
    void animalsRead(const QStringList& ids, const QString& error);

    int m_selector = 0;
    BackgroundTask m_fill;
};
