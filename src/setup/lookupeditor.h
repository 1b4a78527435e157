#pragma once

#include "core/lookups.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The design shared by the location, breed and event type editors: a grid of
// the list, two boxes under it, and Add / Edit / Delete / Save / Cancel / Close.
class LookupEditor : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString objectName; // the window class name
        QString windowTitle;
        QString title;                  // the title label
        QString nameHeader, descHeader; // grid column headings
        QString nameLabel, descLabel;   // box labels
        int descLimit = 50;
        bool multiLineDesc = false;
        bool enterInDescToSave = false;
        QString emptyName, emptyDesc;
        QString deleteQuestion, inUse, deleted, deletedTitle;
        // A third box for the table's extra field, a whole number of up to
        // extraDigits digits (empty: none); only when extraLabel is given.
        QString extraHeader, extraLabel, extraObjectName;
        int extraDigits = 3;
    };

    LookupEditor(const LookupTable& table, const Texts& texts, QWidget* parent = nullptr);

    // "Add", "Edit" or empty.
    QString mode() const { return m_mode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class State { Browse, Adding, Editing, AskingDelete };

    void add();
    void edit();
    void cancel();
    void save();
    void remove();

    void setState(State state);
    // Reads the list again; the current row becomes `current` (or the last).
    bool reload(int current);
    void fillGrid();
    void showCurrentRow();
    void rowChanged();
    QString descText() const;
    QVariant extraValue() const;
    void setDescText(const QString& text);
    void colourBox(QWidget* box, const QColor& colour);

    const LookupTable& m_table;
    Texts m_texts;
    QList<LookupRow> m_rows;
    int m_current = -1;
    QString m_mode;

    QLabel* m_title = nullptr;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_descLine = nullptr;
    QPlainTextEdit* m_descText = nullptr;
    QWidget* m_desc = nullptr;
    QLineEdit* m_extra = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
};
