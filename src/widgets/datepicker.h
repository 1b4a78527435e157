#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

// A date entry: the date shown "MM/dd/yyyy", typed freely ("3/5/2024",
// "03052024", "3-5-24" ...) or picked from a calendar (the button at its
// right, Alt+Down or F4). Up and Down step one day. What is typed stays as
// typed until it is a date: a text that is not one is never swapped for
// another date; date() is then invalid and confirmDate() tells the user.
class DatePicker : public QLineEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

    // The typed date; invalid while the text is not a date.
    QDate date() const;
    bool hasDate() const { return date().isValid(); }
    // Shows the date "MM/dd/yyyy" (an invalid date empties the box).
    void setDate(const QDate& date);

    // Before a window stores the date: true when the text is a date; else the
    // user is told why (caption names the field, title is the message's title)
    // and the box takes the focus with its text selected.
    bool confirmDate(const QString& caption, const QString& title);

    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

signals:
    // The typed text became another date (or stopped being one: an invalid date).
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void textEdited();
    void tidy();
    void picked(const QDate& date);

    QFrame* m_popup;
    QCalendarWidget* m_calendar;
    QDate m_last;
    bool m_clickBroughtFocus = false;
};
