#pragma once

#include <QDate>
#include <QWidget>

class DatePicker;
class QLineEdit;
class QPushButton;

// A date field: a plain box that is never typed into and, when it receives
// the focus, hides itself and shows a date picker ("MM/dd/yyyy", typed or
// picked) in its place, enables its "CLR" button and gives the picker the
// focus. "CLR"
// hides the picker, shows the box emptied, disables itself and moves the
// focus on. A window stores the date only while the picker shows.
//
// The three parts carry the object names the caller gives; a box without a
// "CLR" button passes an empty name.
class DateBox : public QWidget {
    Q_OBJECT
public:
    // Where the picker starts when it opens.
    enum class Opening {
        KeepPickerDate, // the picker's own date (today at first, then the last one picked)
        BoxDate,        // the date the box shows, or today when it is empty
    };

    DateBox(const QString& boxName, const QString& pickerName, const QString& clearName,
            QWidget* parent = nullptr);

    QLineEdit* box() const { return m_box; }
    DatePicker* picker() const { return m_picker; }
    QPushButton* clearButton() const { return m_clear; } // null without CLR

    void setOpening(Opening opening) { m_opening = opening; }
    // Names the picker for screen readers after the field's label (the box
    // itself has the label as its buddy).
    void setCaption(const QString& caption);
    // Light cyan on the picker while it has the focus.
    void setFocusColoured(bool on);
    // Where the focus goes after "CLR" (and the Enter key in the picker).
    void setNextFocus(QWidget* next) { m_next = next; }
    QWidget* nextFocus() const { return m_next; }

    bool isPickerShown() const;
    // The picker's date while it shows (invalid while its text is not a date);
    // else the box's date (invalid when empty).
    QDate date() const;
    // Before a window stores the date: true unless the picker shows a text
    // that is not a date, which the user is then told (DatePicker::confirmDate).
    bool confirmDate(const QString& caption, const QString& title);
    // The box's text is empty and the picker hidden.
    bool isEmpty() const;

    // Sets the picker's date without showing it.
    void setPickerDate(const QDate& date);
    // Shows the date in the box (invalid = empty box), picker hidden.
    void setBoxDate(const QDate& date);
    // Shows the picker with this date (today when invalid), as if the user had opened it.
    void showPicker(const QDate& date = QDate());
    // What "CLR" does, without moving the focus.
    void clear();

signals:
    void pickerShown();
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPicker();
    void clearAndMoveOn();

    QLineEdit* m_box;
    DatePicker* m_picker;
    QPushButton* m_clear = nullptr;
    QWidget* m_next = nullptr;
    Opening m_opening = Opening::KeepPickerDate;
};
