#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DatePicker;

// The forms a person types (or pastes) into a date box, with the date each
// one means when "today" is TypedToday; an invalid date means the box must
// refuse it with a message and store nothing.
namespace DateTyping {

inline const QDate TypedToday(2026, 6, 15);

// Adds the columns "box" (QString), "typed" (QString) and "expected" (QDate)
// and one row per form for each of the named date boxes ("" for none).
void addRows(const QStringList& boxes = {QString()});

// Types the text into the picker as a user does: the focus first (which selects
// what it shows), then the keys; a text beginning "paste:" is pasted instead.
void type(DatePicker* picker, const QString& text);

// The message a refused form gives: DateForm::notADateText.
QString refusal(const QString& caption, const QString& typed);

} // namespace DateTyping
