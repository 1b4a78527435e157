/*
 * Turns the shown text of list cells into something a sort can compare. Text goes to the shared
 * collation, either pair by pair or as ranks for a whole column, while dates and numbers are
 * parsed into keys whose failure values sort before those of readable text.
 */
#include "listorder.h"

#include "db/collation.h"

#include <cmath>
#include <limits>

namespace ListOrder {

namespace {
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

int compareText(QByteArrayView a, QByteArrayView b)
{
    return Collation::compareBytes(a, b);
}

std::vector<quint32> collatedRanks(size_t n, const std::function<QByteArrayView(size_t)>& text)
{
    return Collation::ranks(n, text);
}

int dateKey(QByteArrayView t)
{
    if (t.size() != 10 || t[2] != '/' || t[5] != '/')
        return -1;
    int v[3] = {0, 0, 0};
    const int starts[3] = {6, 0, 3};
    const int lengths[3] = {4, 2, 2};
    // Reads year, month and day in that order, so "03/09/2024" fills v with 2024, 3 and 9 and
    // returns 20240309.
    for (int part = 0; part < 3; ++part) {
        for (int i = 0; i < lengths[part]; ++i) {
            const char c = t[starts[part] + i];
            if (!isDigit(c))
                return -1;
            v[part] = v[part] * 10 + (c - '0');
        }
    }
    return v[0] * 10000 + v[1] * 100 + v[2];
}

double numberKey(QByteArrayView t)
{
    bool negative = false;
    bool any = false;
    bool point = false;
    double value = 0;
    double scale = 0.1;
    for (const char c : t) {
        if (isDigit(c)) {
            any = true;
            if (point) {
                value += (c - '0') * scale;
                scale /= 10;
            } else {
                value = value * 10 + (c - '0');
            }
        } else if (c == '.') {
            if (point)
                return -std::numeric_limits<double>::infinity();
            point = true;
        } else if (c == '-' || c == '(') {
            // The sign may stand anywhere and is applied at the end: "(1,234.50)" adds up to 1234
            // + 5 * 0.1 and returns -1234.5.
            negative = true;
        } else if (c != ',' && c != '$' && c != ' ' && c != ')') {
            return -std::numeric_limits<double>::infinity();
        }
    }
    if (!any)
        return -std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

} // namespace ListOrder
