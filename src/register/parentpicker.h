#pragma once

#include "db/appcontext.h"

#include <QDialog>

class CheckedCattleList;
class QPushButton;
class QVBoxLayout;

// What the sire and dam pickers share: a checked list of candidates on its
// panel and "&Cancel". Ticking a row writes the row into the picker's
// ParentChoice and closes; Cancel empties the choice and closes.
class ParentPicker : public QDialog {
    Q_OBJECT
public:
    CheckedCattleList* list() const { return m_list; }

protected:
    // `choice` is the shared value the picker writes (ChosenSire or ChosenDam).
    ParentPicker(const QString& objectName, const QString& listName, ParentChoice& choice,
                 QWidget* parent);

    // BuildSire: empties the list and fills it from the picker's statement.
    virtual void BuildSire() = 0;
    // Room under the list for the sire picker's options.
    QVBoxLayout* extrasLayout() const { return m_extras; }
    // Centres the window; call at the end of the subclass constructor.
    void finishLoad();

    void reject() override; // Cancel

private:
    void rowTicked(int row, bool ticked);

    ParentChoice& m_choice;
    CheckedCattleList* m_list;
    QVBoxLayout* m_extras;
    QPushButton* m_cancel;
};
