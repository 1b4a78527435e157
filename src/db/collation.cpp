#include "collation.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace Collation {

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

QCollator makeCollator()
{
    // The C locale has no collation of its own (Qt compares code points there
    // and ignores the options): take the common rules instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// A collator is not shared between threads: each thread keeps its own.
QCollator& threadCollator()
{
    thread_local QCollator collator = makeCollator();
    return collator;
}

int compareFolded(QByteArrayView a, QByteArrayView b, bool caseTie);

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// caseTie: texts that differ only in the case of their letters keep the
// order of their bytes; without it they are equal (SQL orders them by its next key).
int compareWith(const QCollator& collator, QByteArrayView a, QByteArrayView b, bool caseTie)
{
    if (a == b)
        return 0;
    const int c = collator.compare(QString::fromUtf8(a), QString::fromUtf8(b));
    return c != 0 ? sign(c) : compareFolded(a, b, caseTie);
}

int sqliteCompare(void*, int na, const void* a, int nb, const void* b)
{
    return compareWith(threadCollator(), QByteArrayView(static_cast<const char*>(a), na),
                       QByteArrayView(static_cast<const char*>(b), nb), false);
}

int addToConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_create_collation_v2(db, SqlName, SQLITE_UTF8, nullptr, sqliteCompare, nullptr);
    return SQLITE_OK;
}

} // namespace

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    return compareFolded(a, b, true);
}

namespace {
int compareFolded(QByteArrayView a, QByteArrayView b, bool caseTie)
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
    return caseTie ? sign(a.compare(b)) : 0;
}
} // namespace

int compare(QByteArrayView a, QByteArrayView b)
{
    return compareWith(threadCollator(), a, b, true);
}

int compare(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    const int c = threadCollator().compare(a, b);
    return c != 0 ? sign(c) : compareBytes(a.toUtf8(), b.toUtf8());
}

std::vector<quint32> ranks(size_t n, const std::function<QByteArrayView(size_t)>& text)
{
    // Group equal texts by their bytes first (cheap), so the collation runs
    // once per distinct text rather than once per row.
    std::vector<quint32> rows(n);
    std::iota(rows.begin(), rows.end(), 0u);
    std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) {
        const int c = text(a).compare(text(b));
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<quint32> result(n); // first the distinct text of each row, then its rank
    std::vector<quint32> firstRow;
    for (size_t i = 0; i < n; ++i) {
        const quint32 r = rows[i];
        if (i == 0 || text(r) != text(rows[i - 1]))
            firstRow.push_back(r);
        result[r] = quint32(firstRow.size() - 1);
    }
    std::vector<quint32>().swap(rows);

    // One sort key per distinct text: comparing keys is a byte compare.
    const QCollator& collator = threadCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(firstRow.size());
    for (const quint32 r : firstRow)
        keys.push_back(collator.sortKey(QString::fromUtf8(text(r))));
    std::vector<quint32> byCollation(firstRow.size());
    std::iota(byCollation.begin(), byCollation.end(), 0u);
    std::sort(byCollation.begin(), byCollation.end(), [&](quint32 a, quint32 b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        return compareBytes(text(firstRow[a]), text(firstRow[b])) < 0;
    });
    std::vector<quint32> rankOf(byCollation.size());
    for (size_t i = 0; i < byCollation.size(); ++i)
        rankOf[byCollation[i]] = quint32(i);
    for (quint32& r : result)
        r = rankOf[r];
    return result;
}

bool registerForEveryConnection()
{
    // SQLite runs this for every connection it opens from now on, the Qt
    // driver's included (it uses this same library).
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(addToConnection)) == SQLITE_OK;
}

} // namespace Collation
