/*
 * Lays out group lines and animal rows as text lines of one fixed height and paints them page by
 * page. Line heights come from the font the painter holds, so print() hands the same painter and
 * rectangle to pageCount() and paintPage(), and both ask linesPerPage(), which makes them agree
 * where pages break. paintPage() puts the body font back before it ends, as the next page is
 * measured with it.
 */
#include "gridprint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace {

QFont headerFont(const QPainter& p)
{
    QFont f = p.font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setItalic(true);
    return f;
}

} // namespace

GridPrint::GridPrint(const AnimalGrid::Rows* rows, const QList<int>& columns,
                     const QList<int>& widths, QList<Line> lines)
    : m_rows(rows), m_columns(columns), m_widths(widths), m_lines(std::move(lines))
{}

int GridPrint::linesPerPage(QPainter& painter, const QRectF& page) const
{
    const qreal line = QFontMetricsF(painter.font(), painter.device()).height() * 1.3;
    const qreal header = QFontMetricsF(headerFont(painter), painter.device()).height() * 2;
    // One line more than the headings and footer need is kept free, as a gap above the footer.
    // With a height of 1000, a header of 60 and lines of 20, body is 880 and 44 lines fit. The
    // floor of 1 below keeps pageCount() from dividing by zero on a tiny page.
    const qreal body = page.height() - header - 2 * line /* headings, footer */ - line;
    return std::max(1, int(body / line));
}

int GridPrint::pageCount(QPainter& painter, const QRectF& page) const
{
    const int per = linesPerPage(painter, page);
    // Rounds up: 45 lines at 44 a page give (45 + 43) / 44 = 2. An empty list still gives one
    // page.
    return std::max<int>(1, int((m_lines.size() + per - 1) / per));
}

void GridPrint::paintPage(QPainter& p, const QRectF& page, int number) const
{
    const QFont body = p.font();
    const QFontMetricsF fm(body, p.device());
    const qreal line = fm.height() * 1.3;
    const qreal pad = fm.averageCharWidth() * 0.5;
    // Has to run while the painter still holds the body font; the header font set below would
    // change the count.
    const int per = linesPerPage(p, page);
    QFont bold = body;
    bold.setBold(true);

    // Page header.
    const QFont hf = headerFont(p);
    p.setFont(hf);
    const qreal headerHeight = QFontMetricsF(hf, p.device()).height() * 2;
    p.drawText(QRectF(page.left(), page.top(), page.width(), headerHeight),
               Qt::AlignHCenter | Qt::AlignTop, PageHeader);

    // Column edges, the widths shown scaled to the page.
    qreal total = 0;
    for (int w : m_widths)
        total += std::max(w, 1);
    QList<qreal> edges{page.left()};
    // One more edge than widths: 100 and 300 on a page 800 wide starting at 0 give 0, 200 and 800.
    // m_widths needs an entry for each column, as the cells read edges[i + 1].
    for (int w : m_widths)
        edges << edges.last() + page.width() * std::max(w, 1) / std::max<qreal>(total, 1);

    // Headings.
    qreal y = page.top() + headerHeight;
    p.setFont(bold);
    p.fillRect(QRectF(page.left(), y, page.width(), line), QColor(224, 224, 224));
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRectF cell(edges[i] + pad, y, edges[i + 1] - edges[i] - 2 * pad, line);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font(), p.device())
                       .elidedText(AnimalGrid::column(m_columns[i]).heading, Qt::ElideRight,
                                   cell.width()));
    }
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(QPointF(page.left(), y + line), QPointF(page.right(), y + line));
    y += line;

    // Lines of this page.
    const qsizetype first = qsizetype(number - 1) * per;
    const qsizetype last = std::min<qsizetype>(m_lines.size(), first + per);
    QByteArray scratch;
    for (qsizetype i = first; i < last; ++i) {
        const Line& l = m_lines[i];
        if (l.row < 0) {
            p.setFont(bold);
            p.drawText(QRectF(page.left() + pad + l.level * fm.averageCharWidth() * 2, y,
                              page.width(), line),
                       Qt::AlignLeft | Qt::AlignVCenter, l.groupText);
            p.setFont(body);
        } else {
            for (int c = 0; c < m_columns.size(); ++c) {
                const QRectF cell(edges[c] + pad, y, edges[c + 1] - edges[c] - 2 * pad, line);
                const QString text =
                    QString::fromUtf8(m_rows->cellUtf8(l.row, m_columns[c], scratch));
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(text, Qt::ElideRight, cell.width()));
            }
        }
        y += line;
    }

    // Footer.
    p.setFont(body);
    p.drawText(QRectF(page.left(), page.bottom() - line, page.width(), line),
               Qt::AlignHCenter | Qt::AlignVCenter, footer(number));
}

void GridPrint::print(QPrinter* printer) const
{
    QPainter p(printer);
    if (!p.isActive())
        return;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area(0, 0, page.width(), page.height());
    const int pages = pageCount(p, area);
    // A page number of 0 means no limit was chosen. Numbers past the end are clamped, so starting
    // from page 5 of 3 prints page 3.
    const int from = printer->fromPage() > 0 ? std::min(printer->fromPage(), pages) : 1;
    const int to = printer->toPage() > 0 ? std::min(printer->toPage(), pages) : pages;
    for (int n = from; n <= to; ++n) {
        // The printer already starts on a fresh page, so a break is needed only between pages.
        if (n > from)
            printer->newPage();
        paintPage(p, area, n);
    }
}
