#pragma once

#include "events/core/withdrawal.h"

#include <QDialog>

class CheckedCattleList;
class DateBox;
class LocationPrompt;
class NumberBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// Remove Cattle: marks the ticked active animals of one location as sold
// (price and sale date) or died (date of death), all of them or none.
class frmRemoveNew : public QDialog {
    Q_OBJECT
public:
    explicit frmRemoveNew(QWidget* parent = nullptr);

    // False when the location list could not be read: the user has been
    // told, and the window is not to be opened.
    bool isLoaded() const { return m_loaded; }

    QString currentLocationName() const { return m_currentName; }
    qint64 currentLocationId() const { return m_currentId; }

    // Refills the list with the current location's active animals.
    void ViewCattle();
    // The "Apply" button.
    void apply();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool loadLocations();
    void currentLocationChosen(int index);
    void optionChosen();
    // Animals still in meat withdrawal on the sale date are sold only when
    // the rancher says so (No is the default). False: write nothing.
    bool sellDespiteWithdrawal(const QList<qint64>& ticked, const QDate& saleDate);
    static QString withdrawalQuestion(const QList<Withdrawal::Animal>& held, const QDate& saleDate);

    QComboBox* m_cmbPasture;
    CheckedCattleList* m_list;
    QPushButton* m_selectAll;
    QRadioButton* m_optSold;
    QRadioButton* m_optDied;
    NumberBox* m_mebSold;
    DateBox* m_soldDate;
    DateBox* m_diedDate;
    QPushButton* m_apply;
    QPushButton* m_close;
    LocationPrompt* m_prompt;
    QString m_currentName;
    qint64 m_currentId = 0;
    bool m_loaded = false;
};
