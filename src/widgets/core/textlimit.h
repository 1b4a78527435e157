#pragma once

#include <QString>

// Length limits of text boxes, counted in characters as the user sees them:
// an emoji or a letter with its accent is one character and is never cut in
// half, so what is stored is always whole (valid UTF-8).
namespace TextLimit {

// Number of characters (grapheme clusters).
int length(const QString& text);

// Text without unpaired surrogates (half characters).
QString whole(const QString& text);

// Fits text into limit characters. The excess is dropped just before
// *position (the end of what was just typed or pasted); *position follows.
QString fit(const QString& text, int limit, int* position);

} // namespace TextLimit
