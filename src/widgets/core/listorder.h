#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

// How the herd lists order their cells.
namespace ListOrder {

// Text without regard to case (ASCII letters folded), runs of digits compared
// as numbers, so "9" < "10" and "a2" < "A10". Empty text comes first.
// Works on UTF-8 bytes; returns <0, 0 or >0. (Collation::compareBytes.)
int compareText(QByteArrayView a, QByteArrayView b);
inline int compareText(const QString& a, const QString& b)
{
    return compareText(QByteArrayView(a.toUtf8()), QByteArrayView(b.toUtf8()));
}

// Sort ranks of n texts in the program's one order of text (Collation::ranks):
// the order the lists' SQL gets from "COLLATE NAMEORDER".
std::vector<quint32> collatedRanks(size_t n, const std::function<QByteArrayView(size_t)>& text);

// A shown "MM/dd/yyyy" date as yyyymmdd for ordering; -1 for empty or unreadable text.
int dateKey(QByteArrayView displayText);

// A shown number or amount ("1,234", "$1,234.50", "($5.00)", "$ 12.00") for
// ordering; -infinity for empty or unreadable text.
double numberKey(QByteArrayView displayText);

} // namespace ListOrder
