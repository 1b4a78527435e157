#pragma once

#include <QHash>
#include <QString>

class TestHerd;

// A small cow-calf herd whose weaning figures are worked out by hand in
// cowcalfherd.cpp; returns the animal ids by tag.
QHash<QString, qint64> addCowCalfHerd(TestHerd& herd);
