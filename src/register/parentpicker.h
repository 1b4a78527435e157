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
    // False when the candidates could not be read (the user was told): the
    // picker is then not shown, as if cancelled.
    bool isLoaded() const { return m_loaded; }

protected:
    // `choice` is the shared value the picker writes (ChosenSire or ChosenDam).
    ParentPicker(const QString& objectName, const QString& listName, ParentChoice& choice,
                 QWidget* parent);

    // BuildSire: empties the list and fills it from the picker's statement;
    // false (and the user told) when the read failed.
    virtual bool BuildSire() = 0;
    // Room under the list for the sire picker's options.
    QVBoxLayout* extrasLayout() const { return m_extras; }
    // Centres the window; call at the end of the subclass constructor with
    // what its first BuildSire returned.
    void finishLoad(bool loaded);

    void reject() override; // Cancel

private:
    void rowTicked(int row, bool ticked);

    ParentChoice& m_choice;
    bool m_loaded = false;
    CheckedCattleList* m_list;
    QVBoxLayout* m_extras;
    QPushButton* m_cancel;
};
