#pragma once

#include "reports/core/reportpages.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// Draws report pages. Everything is measured in points on a Letter page, so
// the preview, the printer and PDF lay out the same lines on the same pages.
namespace ReportPaint {

constexpr double LineHeight = 13;
// The most lines a chart takes: a page, less room for a heading above it.
constexpr int ChartLines = 40;

struct Geometry {
    QSizeF page; // points
    QMarginsF margins{36, 36, 36, 36};
    double headerHeight = 58;
    double footerHeight = 20;
    QRectF body() const;
    int linesPerPage() const;
    QPageLayout pageLayout() const;
};

Geometry geometryFor(const Report::Definition& definition);

// Lines the column headings of each section take, wrapped to fit their columns.
QVector<int> headingLines(const Report::Definition& definition, const Geometry& geometry);

// How the pages of a report are measured when painted with this geometry: every
// layout that is painted (preview, PDF, print, the command line) uses this one.
Report::PageSize pageSizeFor(const Report::Definition& definition, const Geometry& geometry);

struct Heading {
    QString farm;
    QString title;
    QString subtitle;
    QString printed; // "Printed MM/dd/yyyy"
};

Heading headingFor(const Report::Definition& definition, const Report::Parameters& parameters,
                   const QString& farm);

// Paints one page into `target` (device coordinates) of the painter's device.
// pageCount < 1 when the count is not known yet.
void paintPage(QPainter& painter, const QRectF& target, const Geometry& geometry,
               const Heading& heading, const Report::Definition& definition,
               const QVector<Report::Line>& lines, int pageNumber, int pageCount);

// The texts of a page that do not fit their place and are printed cut short.
QStringList cutTexts(const Geometry& geometry, const Heading& heading,
                     const Report::Definition& definition, const QVector<Report::Line>& lines);

// Lays out every page (to know their number), then paints them one by one
// onto a printer or PDF writer. progress(done, total) returning false stops.
bool paintAll(QPagedPaintDevice* device, Report::Pages& pages, const Geometry& geometry,
              const Heading& heading, const Report::Definition& definition,
              const std::function<bool(int, int)>& progress, QString* error,
              bool* cancelled = nullptr);

// Writes the report as a PDF file (replacing it only when all went well).
bool writePdf(const QString& fileName, Report::Pages& pages, const Geometry& geometry,
              const Heading& heading, const Report::Definition& definition,
              const std::function<bool(int, int)>& progress, QString* error,
              bool* cancelled = nullptr);

} // namespace ReportPaint
