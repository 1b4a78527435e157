#pragma once

#include "register/core/animaldetail.h"

#include <QDialog>

class DateBox;
class NumberBox;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTextEdit;

// Cattle Detail: every stored fact about the animal in SelectedAnimalID, read
// only until Edit; Save, Cancel, Close and a completed Delete close it.
class frmAllInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmAllInfo(QWidget* parent = nullptr);

    // False when the animal could not be shown; the user has been told, and
    // the window is not to be opened.
    bool isLoaded() const { return m_loaded; }
    bool isEditing() const { return m_editing; }

    // Shows the animal in SelectedAnimalID; false (user told) when it cannot.
    bool detailcattle();
    void MatchSireDam();
    // The last weighings with the gain a day between them.
    void showWeighings();
    void TypeChange();
    void BreedChange();

signals:
    // Sent whenever the window closes, before it goes: the Edit / View list reloads.
    void reloadList();

public slots:
    void reject() override;

private:
    void buildWindow();
    bool fillLists();
    void setViewingLook();
    // "In withdrawal until <date>" while the animal is in meat withdrawal today.
    void showWithdrawal();
    void ChangeColorWht();
    void edit();
    void save();
    void cancel();
    void deleteAnimal();
    void closeWindow();
    void changeSire();
    void changeDam();

    void soldChosen();
    void diedChosen();
    void activeChosen();
    void prepareStatusForEdit();
    void showStoredForEdit();
    AnimalDetail::Edits collectEdits() const;

    AnimalDetail::Record m_record;
    bool m_loaded = false;
    bool m_editing = false;

    QLabel* m_lblWithdrawal = nullptr;
    QFrame* m_frmmain;
    QButtonGroup* m_statusGroup = nullptr;
    QLineEdit* m_txtPasture;
    QComboBox* m_txtType;
    QComboBox* m_txtBreed;
    QLineEdit* m_txtTag;
    QLineEdit* m_txtEID;
    DateBox* m_dob;
    NumberBox* m_txtBW;
    QLineEdit* m_txtGrade;
    QLineEdit* m_txtColor;
    NumberBox* m_txtPP;
    DateBox* m_purchaseDate;
    DateBox* m_weaningDate;
    NumberBox* m_meWeaningWeight;
    QLineEdit* m_txtUserField1;
    QLineEdit* m_txtUserField2;
    QTextEdit* m_txtDescription;
    NumberBox* m_meyearlingweight;

    QGroupBox* m_fraSire;
    QGroupBox* m_fraDam;
    QPushButton* m_cmdChangeSire;
    QPushButton* m_cmdChangeDam;
    QLabel* m_txtSireTag;
    QLabel* m_txtSireDescription;
    QLabel* m_txtSireId;
    QLabel* m_txtDamTag;
    QLabel* m_txtDamDescription;
    QLabel* m_txtDamid;

    QGroupBox* m_fraStatus;
    QRadioButton* m_optSold;
    QRadioButton* m_optDied;
    QRadioButton* m_optResurrect;
    DateBox* m_soldDate;
    NumberBox* m_txtSoldPrice;
    DateBox* m_dateDied;

    QLabel* m_lblWeighings = nullptr;
    QTableWidget* m_tblWeighings = nullptr;

    QPushButton* m_cmdEdit;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdDelete;
    QPushButton* m_cmdClose;
    QPushButton* m_cmdCancel;
};
