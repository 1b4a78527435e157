#pragma once

#include <QDate>
#include <QHash>
#include <QString>

class TestHerd;

// The small fixed herd every report file's reference output is taken on: the
// cow-calf herd of cowcalfherd.cpp, a third location with an accented name,
// sold, dead and bought animals, and events whose costs carry fractions of a
// cent. Writes the report parameters too (see below) and sets the clock.
//
// Nothing here may change without rewriting the references
// (tools/update-report-references.sh) and reading the difference.
namespace ReferenceHerd {

inline const QDate Today(2025, 12, 1);
inline const QDate From(2025, 1, 1);
inline const QDate To(2025, 11, 30);
// The animal of AnimalIDLookup: the cow with three calves.
inline const QString Animal = QStringLiteral("C3");

// Builds the herd into an empty test herd; returns the animal ids by tag.
QHash<QString, qint64> build(TestHerd& herd);

} // namespace ReferenceHerd
