#pragma once

#include "lists/core/editviewlistings.h"

#include <QDialog>

class CheckedCattleList;
class LocationPrompt;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// Edit / View Cattle: the way to one animal's Cattle Detail. Lists a
// location's active animals, or every dead or sold animal; ticking a row
// opens its detail, and the list comes back afterwards where it was.
class frmEditViewCattle : public QDialog {
    Q_OBJECT
public:
    explicit frmEditViewCattle(QWidget* parent = nullptr);

    // False when the location list could not be read: the user has been
    // told, and the window is not to be opened.
    bool isLoaded() const { return m_loaded; }

    // Called by Cattle Detail when it closes: back to Active, the viewed
    // animal marked and the list scrolled back.
    void frmReload();

    void ViewActiveCattle();
    void ViewDeadCattle();
    void ViewSoldCattle();

    CheckedCattleList* list() const { return m_list; }
    LocationPrompt* prompt() const { return m_prompt; }

public slots:
    // Escape leaves as Close does.
    void reject() override { closeWindow(); }

private:
    void locationChosen(int index);
    void activeChosen();
    void deadOrSoldChosen(EditViewListings::Kind kind);
    void rowTicked();
    void Findingcheck();
    void FuncSelItem(int row);
    void showListing(EditViewListings::Kind kind);
    void closeWindow();

    QComboBox* m_dcPasture;
    QLabel* m_arrow;
    QLabel* m_chooseLabel;
    LocationPrompt* m_prompt;
    QRadioButton* m_option1;
    QRadioButton* m_option2;
    QRadioButton* m_option3;
    QFrame* m_listFrame;
    CheckedCattleList* m_list;
    QLabel* m_stale;
    QPushButton* m_cmdCancel;
    bool m_loaded = false;
    // The listing the list shows, so that reading it again keeps it on failure.
    bool m_listed = false;
    EditViewListings::Kind m_listedKind = EditViewListings::Kind::Active;
    qint64 m_listedPasture = 0;
};
