#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <functional>

// Dates as spreadsheets write them into a column of a file: one form for the
// whole column, chosen by the user or guessed from every cell, never cell by
// cell (3/4/2024 is one date in March or one in April for the whole column).
namespace DateColumn {

enum class Form {
    Iso,          // 2024-12-31
    MonthDayYear, // 12/31/2024, 12-31-24
    DayMonthYear, // 31.12.2024, 31/12/2024
};

// How the form is shown to the user, with an example.
QString formName(Form form);

// The date the text gives in the form; invalid when it does not read. A time
// of day after the date ("12/31/2024 0:00") is passed over. A two-digit year
// is the latest year ending in those digits that is not after today's.
QDate read(QStringView text, Form form, const QDate& today);

struct Guess {
    Form form = Form::MonthDayYear;
    bool ambiguous = false; // another form reads every cell as well
    qsizetype unread = 0;   // cells (not empty) that the form does not read
};

// The form that reads the column's cells: the one that reads all of them (a
// dot between the parts tells day-first where both would), else the one that
// reads the most.
Guess guess(qsizetype cells, const std::function<QStringView(qsizetype)>& cell, const QDate& today);

} // namespace DateColumn
