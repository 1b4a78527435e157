/*
 * Counts and cuts text by grapheme cluster, while strings and cursor positions stay in UTF-16
 * units. A list of boundary offsets links the two: fitting first drops unpaired surrogates, then
 * uses that list to find which characters go and where the cursor lands.
 */
#include "textlimit.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace TextLimit {

namespace {

// Start of every character and the end of the text.
QList<int> boundaries(const QString& text)
{
    // Holds one entry more than there are characters: "e" with a separate accent, then "x", gives
    // 0, 2, 3.
    QList<int> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        out << int(finder.position());
    if (out.last() != text.size())
        out << int(text.size());
    return out;
}

} // namespace

int length(const QString& text)
{
    return text.isEmpty() ? 0 : int(boundaries(text).size()) - 1;
}

QString whole(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

QString fit(const QString& input, int limit, int* position)
{
    int pos = position ? *position : int(input.size());
    QString text = input;
    const QString cleaned = whole(input);
    if (cleaned.size() != input.size()) {
        // Units dropped before the cursor move it back.
        pos -= int(input.left(pos).size() - whole(input.left(pos)).size());
        text = cleaned;
    }
    pos = qBound(0, pos, int(text.size()));
    const QList<int> at = boundaries(text);
    const int count = text.isEmpty() ? 0 : int(at.size()) - 1;
    if (count > limit) {
        const int excess = count - limit;
        // The character index of the cursor: the last boundary at or before it.
        int k = 0;
        while (k + 1 < at.size() && at[k + 1] <= pos)
            ++k;
        // With limit 5, "abcXYde" and the cursor after Y, excess is 2 and k is 5: offsets 3 to 5
        // go, leaving "abcde" and the cursor at 3. With fewer than excess characters before the
        // cursor, the end is cut instead.
        if (k >= excess) {
            text.remove(at[k - excess], at[k] - at[k - excess]);
            pos = at[k - excess];
        } else {
            text.truncate(at[limit]);
            pos = qMin(pos, int(text.size()));
        }
    }
    if (position)
        *position = pos;
    return text;
}

} // namespace TextLimit
