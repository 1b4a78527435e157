#pragma once

#include "events/core/costsharing.h"

#include <QDialog>

class CheckedCattleList;
class LocationPrompt;
class NumberBox;
class QButtonGroup;
class QComboBox;
class DatePicker;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Work Cattle: records one piece of work (any event type) with its cost on
// the ticked animals of one location, one event row per animal, all of them
// or none.
class frmWorkedCattle : public QDialog {
    Q_OBJECT
public:
    explicit frmWorkedCattle(QWidget* parent = nullptr);

    // Refills the list with the chosen location's animals, marks the last
    // animal written, re-reads the event types and empties cost and comment.
    void MooMove();
    // The "Apply" button.
    void apply();
    // The "Cancel" button.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadLocations();
    void loadEventTypes();
    void locationChosen(int index);
    void rowTicked(int row, bool ticked);
    void selectAllClicked();
    void costOptionChosen(CostSharing::Mode mode);
    // Apply enabled, Cancel shown, Close hidden.
    void toWorking();
    // Both cost options cleared and both display boxes emptied.
    void clearCostOptions();
    // Writes the batch after the question; false when it failed.
    bool writeBatch();
    void showFailure(const QString& why);

    QComboBox* m_dcPasture;
    CheckedCattleList* m_list;
    QPushButton* m_selectAll;
    DatePicker* m_dtDate;
    QComboBox* m_dcEvent;
    NumberBox* m_txtCost;
    QRadioButton* m_optPerAnimal;
    QRadioButton* m_optSplitCost;
    QButtonGroup* m_costOptions;
    QLineEdit* m_txtPerAnimal;
    QLineEdit* m_txtTotalCost;
    QPlainTextEdit* m_txtDescription;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    QPushButton* m_close;
    LocationPrompt* m_prompt;

    qint64 m_locationId = 0;
    // Set by choosing an option; clearing the options leaves it.
    CostSharing::Mode m_costMode = CostSharing::Mode::PerAnimal;
};
