#pragma once

#include <QDialog>

class CheckedCattleList;
class LocationPrompt;
class QComboBox;
class QPushButton;

// Relocate Cattle: moves the ticked active animals of one location to another
// location, all of them or none.
class frmRelocateCattle : public QDialog {
    Q_OBJECT
public:
    explicit frmRelocateCattle(QWidget* parent = nullptr);

    // False when the location list could not be read: the user has been
    // told, and the window is not to be opened.
    bool isLoaded() const { return m_loaded; }

    // The location whose animals are listed (empty and 0 until one is chosen).
    QString currentLocationName() const { return m_currentName; }
    qint64 currentLocationId() const { return m_currentId; }

    // Refills the list with the current location's active animals.
    void MooMove();
    // The "Relocate Cattle" button.
    void relocate();

protected:
    // Every way out (Close, Escape, the close box) reloads the home screen.
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool loadLocations();
    void currentLocationChosen(int index);

    QComboBox* m_cmbPasture;
    QComboBox* m_dcPasture;
    CheckedCattleList* m_list;
    QPushButton* m_selectAll;
    QPushButton* m_move;
    QPushButton* m_close;
    LocationPrompt* m_prompt;
    QString m_currentName;
    qint64 m_currentId = 0;
    bool m_loaded = false;
};
