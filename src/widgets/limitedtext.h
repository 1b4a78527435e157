#pragma once

class QLineEdit;
class QPlainTextEdit;

// A character limit on a text box (see TextLimit): replaces QLineEdit's own
// limit, which counts UTF-16 units and can keep half an emoji.
namespace LimitedText {

void install(QLineEdit* box, int characters);
void install(QPlainTextEdit* box, int characters);

// The limit installed on a box, 0 when none.
int limitOf(const QLineEdit* box);

} // namespace LimitedText
