#include "listorder.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ListOrder {

namespace {
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline unsigned char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a')
                                  : static_cast<unsigned char>(c);
}
} // namespace

int compareText(QByteArrayView a, QByteArrayView b)
{
    const char* p = a.data();
    const char* pe = p + a.size();
    const char* q = b.data();
    const char* qe = q + b.size();
    int zeroTie = 0; // "07" after "7" when all else is equal
    while (p < pe && q < qe) {
        if (isDigit(*p) && isDigit(*q)) {
            const char* ps = p;
            const char* qs = q;
            while (p < pe && *p == '0')
                ++p;
            while (q < qe && *q == '0')
                ++q;
            const char* pd = p;
            const char* qd = q;
            while (p < pe && isDigit(*p))
                ++p;
            while (q < qe && isDigit(*q))
                ++q;
            const auto plen = p - pd;
            const auto qlen = q - qd;
            if (plen != qlen)
                return plen < qlen ? -1 : 1;
            for (auto i = 0; i < plen; ++i) {
                if (pd[i] != qd[i])
                    return pd[i] < qd[i] ? -1 : 1;
            }
            if (!zeroTie && (pd - ps) != (qd - qs))
                zeroTie = (pd - ps) < (qd - qs) ? -1 : 1;
            continue;
        }
        const unsigned char x = fold(*p);
        const unsigned char y = fold(*q);
        if (x != y)
            return x < y ? -1 : 1;
        ++p;
        ++q;
    }
    if (p < pe)
        return 1;
    if (q < qe)
        return -1;
    if (zeroTie)
        return zeroTie;
    // Equal but for case: keep one fixed order.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<quint32> collatedRanks(size_t n, const std::function<QByteArrayView(size_t)>& text)
{
    // Group equal texts by their bytes first (cheap), so the collation runs
    // once per distinct text rather than once per row.
    std::vector<quint32> rows(n);
    std::iota(rows.begin(), rows.end(), 0u);
    std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) {
        const int c = text(a).compare(text(b));
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<quint32> ranks(n); // first the distinct text of each row, then its rank
    QStringList values;
    std::vector<quint32> firstRow;
    for (size_t i = 0; i < n; ++i) {
        const quint32 r = rows[i];
        if (i == 0 || text(r) != text(rows[i - 1])) {
            values << QString::fromUtf8(text(r));
            firstRow.push_back(r);
        }
        ranks[r] = quint32(values.size() - 1);
    }
    std::vector<quint32>().swap(rows);

    // The C locale has no collation of its own (Qt compares code points
    // there and ignores the options): take the common rules instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<quint32> byCollation(size_t(values.size()));
    std::iota(byCollation.begin(), byCollation.end(), 0u);
    std::sort(byCollation.begin(), byCollation.end(), [&](quint32 a, quint32 b) {
        const int c = collator.compare(values[a], values[b]);
        if (c != 0)
            return c < 0;
        return compareText(text(firstRow[a]), text(firstRow[b])) < 0;
    });
    std::vector<quint32> rankOf(byCollation.size());
    for (size_t i = 0; i < byCollation.size(); ++i)
        rankOf[byCollation[i]] = quint32(i);
    for (quint32& r : ranks)
        r = rankOf[r];
    return ranks;
}

int dateKey(QByteArrayView t)
{
    if (t.size() != 10 || t[2] != '/' || t[5] != '/')
        return -1;
    int v[3] = {0, 0, 0};
    const int starts[3] = {6, 0, 3};
    const int lengths[3] = {4, 2, 2};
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
