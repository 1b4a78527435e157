#pragma once

#include <QDialog>

class DateBox;
class NumberBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Add Cattle: enters new animals one at a time, one AnimalHeader row per
// Save, and stays open, cleared for the next animal, until Close.
class frmAddBorn : public QDialog {
    Q_OBJECT
public:
    explicit frmAddBorn(QWidget* parent = nullptr);

    // False when a drop-down list could not be read: the user has been told,
    // and the window is not to be opened.
    bool isLoaded() const { return m_loaded; }

    // Empties the entries for the next animal; the drop-downs keep their choices.
    void ClearForm();

protected:
    void reject() override; // only Close leaves the window

private:
    void buildWindow();
    bool loadLists();
    void selectSire();
    void selectDam();
    void save();
    void closeWindow();
    bool checkNumber(NumberBox* box, const QString& caption);

    QComboBox* m_breed;
    QComboBox* m_type;
    QComboBox* m_pasture;
    QLineEdit* m_tag;
    QLineEdit* m_eid;
    NumberBox* m_weight;
    DateBox* m_bornDate;
    NumberBox* m_price;
    DateBox* m_purchaseDate;
    QLineEdit* m_color;
    QLineEdit* m_grade;
    QLineEdit* m_user1;
    QLineEdit* m_user2;
    QPlainTextEdit* m_description;
    QPushButton* m_changeSire;
    QPushButton* m_changeDam;
    QLabel* m_sireTag;
    QLabel* m_sireDescription;
    QLabel* m_damTag;
    QLabel* m_damDescription;
    QPushButton* m_save;
    QPushButton* m_close;
    bool m_loaded = false;
};
