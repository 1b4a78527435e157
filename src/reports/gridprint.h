#pragma once

#include "reports/core/animalgrid.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;

// Prints the animal grid as shown: a group line or an animal's row per line,
// the columns in the order and relative widths shown; "Animal Details" in
// italics at the top of each page, the headings repeated under it, and
// "Page: n" centred at the foot.
class GridPrint {
public:
    struct Line {
        qint64 row = -1; // an animal's row number, or -1 for a group line
        int level = 0;   // nesting of groups
        QString groupText;
    };

    GridPrint(const AnimalGrid::Rows* rows, const QList<int>& columns, const QList<int>& widths,
              QList<Line> lines);

    static inline const QString PageHeader = QStringLiteral("Animal Details");
    static QString footer(int page) { return QStringLiteral("Page: %1").arg(page); }

    // Lines that fit on a page of `page` height for the painter's device.
    int linesPerPage(QPainter& painter, const QRectF& page) const;
    int pageCount(QPainter& painter, const QRectF& page) const;
    // Page numbers from 1.
    void paintPage(QPainter& painter, const QRectF& page, int number) const;
    // Every page onto the printer.
    void print(QPrinter* printer) const;

private:
    const AnimalGrid::Rows* m_rows;
    QList<int> m_columns;
    QList<int> m_widths;
    QList<Line> m_lines;
};
