#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

// The one order of the names, tags and descriptions people read in lists and
// boxes: the locale's collation (accented letters among their base letters,
// "Émile's Trap" before "West Trap"), without regard to case, runs of digits
// compared as numbers ("9" before "10"). Texts that order finds equal keep a
// fixed order by their bytes, so the order is total.
//
// SQL reaches it as "COLLATE NAMEORDER" on the program's connections.
namespace Collation {

inline constexpr char SqlName[] = "NAMEORDER";

// <0, 0 or >0; 0 only for equal texts.
int compare(QByteArrayView a, QByteArrayView b); // UTF-8
int compare(const QString& a, const QString& b);

// The tie-break: ASCII letters folded, runs of digits as numbers, then the
// bytes. Empty text comes first. On UTF-8 bytes.
int compareBytes(QByteArrayView a, QByteArrayView b);

// Sort ranks of n texts in this order; equal texts get equal ranks. Costs four
// bytes a row, plus one copy of each distinct text while it works.
std::vector<quint32> ranks(size_t n, const std::function<QByteArrayView(size_t)>& text);

// Makes "COLLATE NAMEORDER" known to every SQLite connection opened after the
// call (Database does it once, before any herd is opened).
bool registerForEveryConnection();

} // namespace Collation
