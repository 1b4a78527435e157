/*
 * Draws report lines on pages measured in points, through a Canvas that hides whether Qt's painter
 * or a directly written PDF receives them. Column widths come from one routine, used both to count
 * heading lines for the layout and to paint, so the two agree. paintPage draws a single page, and
 * paintAll lays out the whole report before painting it on a paged device. writePdf first tries
 * the direct route, where feet follow once the page count is known, and turns to paintAll with
 * Qt's writer when the font falls short.
 */
#include "reportpainter.h"

#include "db/dates.h"
#include "pdfdocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>
#include <cmath>

namespace ReportPaint {

namespace {

const QColor Ink(20, 20, 20);
const QColor Rule(120, 120, 120);
const QColor HeadBand(225, 228, 214);
const QColor GroupBand(240, 241, 234);
// The seven entries match the s % 7 in paintChart, so an eighth series takes the first colour
// again. Change the number in both places.
const QColor Series[] = {QColor(103, 115, 39), QColor(191, 144, 0),  QColor(70, 110, 160),
                         QColor(170, 75, 50),  QColor(120, 90, 150), QColor(60, 140, 120),
                         QColor(140, 140, 140)};

// Fonts are sized in page points: the painter's window is the page in points.
QFont font(int points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel here is one unit of the painter's window, which is a point; setPointSize would bring
    // in the device's resolution as well.
    f.setPixelSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

// The lists run parallel to the section's columns, unprinted ones included, so one index serves
// for columns and cells alike. A width of 0 marks a column that is not drawn.
struct Columns {
    QVector<double> x;          // left edge of each column
    QVector<double> width;      // width of each column
    QVector<QStringList> heads; // each heading broken into lines to fit
};

// Taken off both sides of a cell. minimumWidth adds it twice, wrapped and cellText subtract it
// twice; the three must stay in step or headings that should fit are cut.
constexpr double CellPadding = 4;

// The narrowest a column may be: its heading's longest word, and a whole date.
double minimumWidth(const Report::Column& col)
{
    if (!col.printed)
        return 0;
    double widest = 0;
    const QFontMetricsF heads(font(8, true));
    for (const QString& word : col.heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, heads.horizontalAdvance(word));
    if (col.format == Report::Format::Date)
        widest =
            qMax(widest, QFontMetricsF(font(8)).horizontalAdvance(QStringLiteral("00/00/0000")));
    // The extra point is slack, so that rounding does not make the widest word count as too wide.
    // A word of 30 points needs 30 + 8 + 1 = 39. An undated column without a heading has no
    // minimum and takes its share alone.
    return widest > 0 ? widest + 2 * CellPadding + 1 : 0;
}

// A heading broken into lines at its spaces to fit its column.
QStringList wrapped(const QString& heading, double width)
{
    // Must be the font paintOn sets for column heads, or the breaks would be measured for other
    // letters than those drawn.
    const QFontMetricsF fm(font(8, true));
    QStringList lines;
    QString line;
    for (const QString& word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The test for an empty line lets a word wider than the column stand on a line of its own;
        // without it an empty line would come first.
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > width - 2 * CellPadding) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // An empty heading still yields one empty line, so callers that count lines get at least 1.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// Widths by each column's share of the page, but never below its minimum: a
// column that would be narrower takes its minimum and the others share the rest.
Columns columnsFor(const Report::Section& s, const QRectF& body)
{
    const int n = int(s.columns.size());
    QVector<double> minimum(n), width(n, 0);
    QVector<bool> fixed(n, false);
    for (int c = 0; c < n; ++c) {
        minimum[c] = minimumWidth(s.columns[c]);
        // Unprinted columns start out fixed at width 0, which keeps their shares out of the
        // division.
        fixed[c] = !s.columns[c].printed;
    }
    // Pinning a column at its minimum leaves less room for the others, so the division is repeated
    // until a pass pins none. A repeat needs a newly pinned column, so the loop ends. With a body
    // of 500, shares 1, 1, 8 and minimums 60, 40, 100, the first pass gives 50, 50, 400 and pins
    // the first at 60; the second divides 440 by 9 shares into 48.9 and 391.1.
    for (bool again = true; again;) {
        again = false;
        double room = body.width(), shares = 0;
        for (int c = 0; c < n; ++c) {
            if (fixed[c])
                room -= width[c];
            else
                shares += s.columns[c].width;
        }
        for (int c = 0; c < n; ++c) {
            if (fixed[c])
                continue;
            // Room turns negative when the pinned columns need more than the body, and shares are
            // 0 when no free column has one; both cases give width 0 before the minimum is
            // applied.
            width[c] = shares > 0 ? qMax(0.0, room) * s.columns[c].width / shares : 0;
            if (width[c] < minimum[c]) {
                width[c] = minimum[c];
                fixed[c] = true;
                again = true;
            }
        }
    }
    Columns out;
    double x = body.left();
    for (int c = 0; c < n; ++c) {
        out.x << x;
        out.width << width[c];
        // Wrapped once here and kept with the widths, so painting a heading needs no further
        // measuring.
        out.heads << (width[c] > 0 ? wrapped(s.columns[c].heading, width[c]) : QStringList());
        x += width[c];
    }
    return out;
}

Qt::Alignment alignOf(const Report::Column& c)
{
    switch (c.align) {
    case Report::Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Report::Align::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Where cutTexts() collects the texts a page cuts, while it paints one.
thread_local QStringList* t_cut = nullptr;

// What a page is drawn with: Qt's painter (the preview, a printer, Qt's PDF
// writer), or a PDF file written directly.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Columns measured once for each section, for as long as the canvas lives.
    QHash<int, Columns> columns;
    // Sets the font that drawText, advance and elided then use, so it has to come before any
    // measuring. The default arguments exist on this base class alone: calls through a Canvas
    // reference can omit them.
    virtual void setFont(int points, bool bold = false, bool italic = false) = 0;
    virtual void setPen(const QColor& colour, double width = 1) = 0; // text and lines
    virtual void fillRect(const QRectF& rect, const QColor& colour) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to) = 0;
    virtual void drawText(const QRectF& rect, Qt::Alignment align, const QString& text) = 0;
    virtual double advance(const QString& text) = 0;
    virtual QString elided(const QString& text, double width) = 0;
};

// Keeps the metrics beside the painter's font. Fonts must be changed through setFont, since one
// set on the painter directly would leave advance and elided measuring the old one.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter& p) : m_p(p), m_metrics(p.font()) {}
    void setFont(int points, bool bold, bool italic) override
    {
        m_p.setFont(font(points, bold, italic));
        m_metrics = QFontMetricsF(m_p.font());
    }
    void setPen(const QColor& colour, double width) override { m_p.setPen(QPen(colour, width)); }
    void fillRect(const QRectF& rect, const QColor& colour) override { m_p.fillRect(rect, colour); }
    void drawLine(const QPointF& from, const QPointF& to) override { m_p.drawLine(from, to); }
    void drawText(const QRectF& rect, Qt::Alignment align, const QString& text) override
    {
        m_p.drawText(rect, int(align), text);
    }
    double advance(const QString& text) override { return m_metrics.horizontalAdvance(text); }
    QString elided(const QString& text, double width) override
    {
        return m_metrics.elidedText(text, Qt::ElideRight, width);
    }

private:
    QPainter& m_p;
    QFontMetricsF m_metrics;
};

// Remembers font, colour and line width between calls, because PdfDocument takes them as arguments
// of each drawing call.
class PdfCanvas : public Canvas {
public:
    explicit PdfCanvas(PdfDocument& doc) : m_doc(doc) {}
    // Whether some text had a character the report's font cannot show.
    bool missedGlyphs() const { return m_missed; }

    void setFont(int points, bool bold, bool italic) override
    {
        m_size = points;
        // Bold counts 1 and italic 2, which gives the position in PdfDocument::Face: bold italic
        // is 3, BoldItalic. Reordering that enum would pick wrong faces.
        m_face = PdfDocument::Face((bold ? 1 : 0) + (italic ? 2 : 0));
    }
    void setPen(const QColor& colour, double width) override
    {
        m_colour = colour;
        m_width = width;
    }
    void fillRect(const QRectF& rect, const QColor& colour) override
    {
        m_doc.fillRect(rect, colour);
    }
    void drawLine(const QPointF& from, const QPointF& to) override
    {
        m_doc.line(from, to, m_colour, m_width);
    }
    // Placed as Qt places text in a rectangle: the line's height centred, or
    // set on the top or bottom edge.
    void drawText(const QRectF& r, Qt::Alignment align, const QString& text) override
    {
        if (text.isEmpty())
            return;
        const double w = m_doc.advance(m_face, m_size, text);
        // Without a right or centre flag the text starts at the left edge.
        const double x = align & Qt::AlignRight     ? r.right() - w
                         : align & Qt::AlignHCenter ? r.left() + (r.width() - w) / 2
                                                    : r.left();
        const double a = m_doc.ascent(m_face, m_size), d = m_doc.descent(m_face, m_size);
        // In a box 12 high with ascent 7.4 and descent 1.9, 2.7 points are spare; half of that
        // plus the ascent puts the baseline 8.75 below the top.
        const double baseline = align & Qt::AlignBottom ? r.bottom() - d
                                : align & Qt::AlignTop  ? r.top() + a
                                                        : r.top() + (r.height() - a - d) / 2 + a;
        // Stays set for the life of the canvas, so writeDirect can ask once after a whole page.
        if (!m_doc.text(x, baseline, m_face, m_size, m_colour, text))
            m_missed = true;
    }
    double advance(const QString& text) override { return m_doc.advance(m_face, m_size, text); }
    QString elided(const QString& text, double width) override
    {
        // The ellipsis is added whenever a character fits, even if the whole text would have, so
        // callers check the width first as cellText does. Its own width is set aside before
        // counting: for width 30, an ellipsis of 8 and characters of 5, 22 points hold four
        // characters. When not even one fits, the result is empty.
        const QString ellipsis(QChar(0x2026));
        double room = width - advance(ellipsis);
        int n = 0;
        for (; n < text.size(); ++n) {
            room -= advance(text.mid(n, 1));
            if (room < 0)
                break;
        }
        return n > 0 ? text.left(n) + ellipsis : QString();
    }

private:
    PdfDocument& m_doc;
    PdfDocument::Face m_face = PdfDocument::Regular;
    double m_size = 8;
    QColor m_colour = Ink;
    double m_width = 1;
    bool m_missed = false;
};

void cellText(Canvas& c, const QRectF& r, const QString& text, Qt::Alignment align)
{
    if (r.width() <= 0 || text.isEmpty())
        return; // a column kept for the CSV export only
    const QRectF inner = r.adjusted(CellPadding, 0, -CellPadding, 0);
    // Only text wider than its cell is cut, with an ellipsis.
    if (c.advance(text) <= inner.width()) {
        c.drawText(inner, align, text);
    } else {
        c.drawText(inner, align, c.elided(text, inner.width()));
        // The full text is collected, not the shortened one, so cutTexts can tell what the page
        // fails to show.
        if (t_cut)
            t_cut->append(text);
    }
}

// A round axis step of 1, 2, 5 or 10 times a power of ten, no smaller than a fifth of max, so
// about five steps reach it. For 230 a fifth is 46, the power is 10 and the step 50; for 37 a
// fifth is 7.4 and the step 10. Zero or less returns early because its logarithm is undefined.
double niceStep(double max)
{
    if (max <= 0)
        return 1;
    const double raw = max / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag)
            return m * mag;
    return 10 * mag;
}

void paintChart(Canvas& p, const QRectF& area, const Report::Line& line)
{
    const QRectF r = area.adjusted(0, 4, 0, -6);
    p.setPen(Ink);
    double ly = r.top();
    if (!line.text.isEmpty()) {
        p.setFont(11, true);
        p.drawText(QRectF(r.left(), r.top(), r.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   line.text);
        ly += 20;
    }
    // Legend on one line under the title.
    p.setFont(8);
    // Each entry takes its text width plus 26: 11 up to the text, past the 8-point swatch, and 15
    // before the next entry. The font has to be set first, as advance measures with it.
    double lx = r.left();
    for (int s = 0; s < line.seriesNames.size(); ++s) {
        p.fillRect(QRectF(lx, ly + 2, 8, 8), Series[s % 7]);
        const double w = p.advance(line.seriesNames[s]);
        p.drawText(QRectF(lx + 11, ly, w + 2, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   line.seriesNames[s]);
        lx += w + 26;
    }
    const int n = int(line.labels.size());
    // Leaves title and legend standing alone, and keeps the slot height below from being divided
    // by 0.
    if (n == 0)
        return;
    // Horizontal stacked bars: one per label, long names fit on the left.
    const double labelWidth = qMin(r.width() * 0.28, 150.0);
    // On an area 720 wide the labels take the smaller of 201.6 and 150, and the plot gets 720 -
    // 150 - 40 = 530. The 40 on the right hold the totals, the 18 on top the legend and the 14
    // below the axis figures.
    const QRectF plot(r.left() + labelWidth, ly + 18, r.width() - labelWidth - 40,
                      r.bottom() - (ly + 18) - 14);
    double max = 0;
    QVector<double> totals(n, 0);
    // Totals are per label across all series, since the bars are stacked and the longest stack
    // sets the scale.
    for (int i = 0; i < n; ++i)
        for (const auto& series : line.series)
            totals[i] += series.value(i);
    for (double t : totals)
        max = qMax(max, t);
    // The blocks of one chart share its scale; shares that add up to 100 end at 100.
    max = qMax(max, line.scaleMax);
    const double step = niceStep(max);
    // The tiny subtraction stops rounding from adding an empty step: for a max of 100 and step 20
    // a quotient of 5.0000000001 would otherwise end the axis at 120. When max is 0 the top is 0
    // too, and the next line then uses scale 0 instead of dividing.
    const double top = step * std::ceil(max / step - 1e-9);
    const double scale = top > 0 ? plot.width() / top : 0;
    p.setFont(7);
    // Repeated addition can leave v a shade above top, so half a step of tolerance keeps the last
    // grid line without admitting another.
    for (double v = 0; v <= top + step / 2; v += step) {
        const double x = plot.left() + v * scale;
        p.setPen(QColor(215, 215, 215), 0.5);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Rule);
        p.drawText(QRectF(x - 30, plot.bottom() + 1, 60, 11), Qt::AlignHCenter | Qt::AlignTop,
                   QLocale(QLocale::English).toString(v, 'f', step < 1 ? 1 : 0));
    }
    const double slot = plot.height() / n;
    const double bar = qMin(slot * 0.7, 16.0);
    // Follows the slot height within 6 to 8 points: a slot of 12 gives int(7.2), so 7, while 20
    // gives 12, held at 8. The font serves both the labels and the totals.
    p.setFont(qBound(6, int(slot * 0.6), 8));
    for (int i = 0; i < n; ++i) {
        const double y = plot.top() + i * slot + (slot - bar) / 2;
        p.setPen(Ink);
        // Goes through cellText so that a long label is shortened and reported by cutTexts; the
        // right alignment sets it against the axis.
        cellText(p, QRectF(r.left(), plot.top() + i * slot, labelWidth - 4, slot), line.labels[i],
                 Qt::AlignRight | Qt::AlignVCenter);
        // Moves along the stack: each series starts where the one before it ended, and the total
        // is written 3 points past the final end.
        double x = plot.left();
        for (int s = 0; s < line.series.size(); ++s) {
            const double w = line.series[s].value(i) * scale;
            if (w > 0)
                p.fillRect(QRectF(x, y, w, bar), Series[s % 7]);
            x += w;
        }
        p.setPen(Ink);
        p.drawText(QRectF(x + 3, y, 40, bar), Qt::AlignLeft | Qt::AlignVCenter,
                   QLocale(QLocale::English).toString(totals[i], 'f', 0));
    }
    // The axis comes last so that it lies over the grid line at 0 and the left ends of the bars.
    p.setPen(Rule);
    p.drawLine(plot.bottomLeft(), plot.topLeft());
}

} // namespace

QVector<int> headingLines(const Report::Definition& definition, const Geometry& geometry)
{
    QVector<int> out;
    for (const Report::Section& s : definition.sections) {
        // Uses the same body as paintOn, so the wrapping counted here is the wrapping drawn. The
        // result has one entry per section, from 1 to 4, in the order of the definition.
        const Columns cols = columnsFor(s, geometry.body());
        int lines = 1;
        for (int c = 0; c < s.columns.size(); ++c)
            if (cols.width[c] > 0)
                lines = qMax(lines, int(wrapped(s.columns[c].heading, cols.width[c]).size()));
        out << qMin(lines, 4);
    }
    return out;
}

Report::PageSize pageSizeFor(const Report::Definition& definition, const Geometry& geometry)
{
    Report::PageSize size;
    // These figures are in lines, the unit in which the painter also advances down the page; a
    // report laid out for one geometry therefore has to be painted with that same one.
    size.lines = geometry.linesPerPage();
    size.chartLines = ChartLines;
    size.headingLines = headingLines(definition, geometry);
    return size;
}

QRectF Geometry::body() const
{
    return QRectF(margins.left(), margins.top() + headerHeight,
                  page.width() - margins.left() - margins.right(),
                  page.height() - margins.top() - margins.bottom() - headerHeight - footerHeight);
}

int Geometry::linesPerPage() const
{
    // Rounded down, because a part line at the bottom would run into the foot.
    return int(std::floor(body().height() / LineHeight));
}

QPageLayout Geometry::pageLayout() const
{
    // The size is named upright and turned by the orientation, which is read from the page's
    // shape. Margins are 0 here since body() already leaves them out; margins on the device would
    // shift the page a second time.
    return QPageLayout(QPageSize(QPageSize::Letter),
                       page.width() > page.height() ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

Geometry geometryFor(const Report::Definition& definition)
{
    Geometry g;
    const QSizeF letter = QPageSize(QPageSize::Letter).size(QPageSize::Point);
    // Letter is 612 by 792 points, so a landscape page is 792 wide and 612 high.
    g.page = definition.landscape ? QSizeF(letter.height(), letter.width()) : letter;
    return g;
}

Heading headingFor(const Report::Definition& definition, const Report::Parameters& parameters,
                   const QString& farm)
{
    Heading h;
    h.farm = farm;
    h.title = Report::fillIn(definition.title, parameters.texts());
    h.subtitle = Report::fillIn(definition.subtitle, parameters.texts());
    h.printed = QStringLiteral("Printed %1").arg(DateForm::display(parameters.today));
    return h;
}

namespace {

// The page's foot: its number and the report's title.
void paintFoot(Canvas& p, const Geometry& g, const Heading& heading, int pageNumber, int pageCount)
{
    const double left = g.body().left();
    const double width = g.body().width();
    // The rule lies 6 points below the top of the band that body() keeps free for the foot.
    const double footY = g.page.height() - g.margins.bottom() - g.footerHeight + 6;
    p.setPen(Rule, 0.5);
    p.drawLine(QPointF(left, footY), QPointF(left + width, footY));
    p.setPen(Ink);
    p.setFont(8);
    // A count of 0 means the total is not known, and the text then gives the page number alone.
    const QString pageText = pageCount > 0
                                 ? QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pageCount)
                                 : QStringLiteral("Page %1").arg(pageNumber);
    p.drawText(QRectF(left, footY + 2, width, 12), Qt::AlignHCenter | Qt::AlignVCenter, pageText);
    p.drawText(QRectF(left, footY + 2, width, 12), Qt::AlignRight | Qt::AlignVCenter,
               heading.title);
}

// A page, with its foot when pageNumber > 0.
void paintOn(Canvas& p, const Geometry& g, const Heading& heading,
             const Report::Definition& definition, const QVector<Report::Line>& lines,
             int pageNumber, int pageCount)
{
    const QRectF body = g.body();
    const double left = body.left();
    const double width = body.width();

    // Page heading: ranch, title, period; a rule under it.
    double y = g.margins.top();
    p.setPen(Ink);
    p.setFont(9);
    p.drawText(QRectF(left, y, width, 12), Qt::AlignLeft | Qt::AlignVCenter, heading.farm);
    p.drawText(QRectF(left, y, width, 12), Qt::AlignRight | Qt::AlignVCenter, heading.printed);
    y += 14;
    p.setFont(16, true);
    p.drawText(QRectF(left, y, width, 22), Qt::AlignHCenter | Qt::AlignVCenter, heading.title);
    y += 22;
    if (!heading.subtitle.isEmpty()) {
        p.setFont(10);
        p.drawText(QRectF(left, y, width, 13), Qt::AlignHCenter | Qt::AlignVCenter,
                   heading.subtitle);
    }
    // Placed from the body's top and not from y, so the rule stays at the same height with or
    // without a subtitle.
    p.setPen(Rule, 0.8);
    p.drawLine(QPointF(left, body.top() - 4), QPointF(left + width, body.top() - 4));

    y = body.top();
    QHash<int, Columns>& columns = p.columns;
    for (const Report::Line& line : lines) {
        // An index outside the list gives an empty section here, so such a line is drawn without
        // columns.
        const Report::Section& s = definition.sections.value(line.section);
        // The key is the section alone, so a canvas must serve a single definition and geometry;
        // with another body the stored widths would be stale.
        auto known = columns.constFind(line.section);
        if (known == columns.constEnd())
            known = columns.insert(line.section, columnsFor(s, body));
        const Columns& cols = *known;
        const QRectF band(left, y, width, line.height * LineHeight);
        // Set again for each line, because heads and totals leave the pen in the rule colour.
        p.setPen(Ink);
        switch (line.kind) {
        case Report::Line::SectionTitle:
            p.setFont(12, true);
            p.drawText(band.adjusted(0, 0, 0, -4), Qt::AlignLeft | Qt::AlignBottom, line.text);
            break;
        case Report::Line::ColumnHeads: {
            p.fillRect(band, HeadBand);
            p.setFont(8, true);
            // Headings wrap to the band's lines, set on its bottom line.
            for (int c = 0; c < s.columns.size(); ++c) {
                if (cols.width[c] <= 0)
                    continue;
                const QStringList& parts = cols.heads[c];
                // A band 3 lines high with a one-line heading starts it 2 lines down, so short and
                // long headings end on the same line.
                double ly = y + (line.height - parts.size()) * LineHeight;
                for (const QString& part : parts) {
                    cellText(p, QRectF(cols.x[c], ly, cols.width[c], LineHeight), part,
                             alignOf(s.columns[c]));
                    ly += LineHeight;
                }
            }
            p.setPen(Rule, 0.6);
            p.drawLine(band.bottomLeft(), band.bottomRight());
            break;
        }
        case Report::Line::GroupHeader: {
            const double indent = line.level * 10;
            if (line.level == 0)
                p.fillRect(band, GroupBand);
            p.setFont(9, true);
            cellText(p, band.adjusted(indent, 0, 0, 0), line.text,
                     Qt::AlignLeft | Qt::AlignVCenter);
            break;
        }
        case Report::Line::Detail:
            p.setFont(8);
            // Stops at the shorter of the two lists, as a line may carry fewer cells than its
            // section has columns.
            for (int c = 0; c < s.columns.size() && c < line.cells.size(); ++c)
                cellText(p, QRectF(cols.x[c], y, cols.width[c], LineHeight), line.cells[c],
                         alignOf(s.columns[c]));
            break;
        case Report::Line::GroupFooter:
        case Report::Line::GrandTotal: {
            const bool grand = line.kind == Report::Line::GrandTotal;
            p.setFont(8, true, !grand);
            // Finds the first cell with a total, because the label may run across the empty cells
            // before it. With cells "", "", "12" it ends at the left edge of column 2; with no
            // totals it has the full width.
            int firstTotal = int(line.cells.size());
            for (int c = 0; c < line.cells.size(); ++c)
                if (!line.cells[c].isEmpty()) {
                    firstTotal = c;
                    break;
                }
            const double labelEnd = firstTotal < cols.x.size() ? cols.x[firstTotal] : left + width;
            cellText(
                p, QRectF(left + line.level * 10, y, labelEnd - left - line.level * 10, LineHeight),
                line.text, Qt::AlignLeft | Qt::AlignVCenter);
            for (int c = 0; c < line.cells.size() && c < s.columns.size(); ++c) {
                if (line.cells[c].isEmpty() || cols.width[c] <= 0)
                    continue;
                const QRectF cell(cols.x[c], y, cols.width[c], LineHeight);
                // The pen is shared by lines and text, so it changes to the rule colour for the
                // lines over a total and back to Ink for its figure. A group footer gets one line,
                // a grand total a second one 1.5 points lower.
                p.setPen(Rule, grand ? 0.9 : 0.5);
                p.drawLine(cell.topLeft() + QPointF(3, 0.5), cell.topRight() + QPointF(-3, 0.5));
                if (grand)
                    p.drawLine(cell.topLeft() + QPointF(3, 2), cell.topRight() + QPointF(-3, 2));
                p.setPen(Ink);
                cellText(p, cell, line.cells[c], alignOf(s.columns[c]));
            }
            break;
        }
        case Report::Line::Message:
            p.setFont(9, false, true);
            cellText(p, band, line.text, Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case Report::Line::ChartBlock:
            paintChart(p, band, line);
            break;
        case Report::Line::Blank:
            break;
        }
        // Must match the band's height above, or lines would overlap or leave gaps and the page
        // would no longer hold the number of lines laid out for it.
        y += line.height * LineHeight;
    }

    if (pageNumber > 0)
        paintFoot(p, g, heading, pageNumber, pageCount);
}

} // namespace

void paintPage(QPainter& p, const QRectF& target, const Geometry& g, const Heading& heading,
               const Report::Definition& definition, const QVector<Report::Line>& lines,
               int pageNumber, int pageCount)
{
    // Viewport, window and hints belong to this page alone; the caller's painter comes back as it
    // was.
    p.save();
    p.setViewport(target.toRect());
    // Maps points onto the target, so all drawing below can use page points. For Letter on 2550 by
    // 3300 device pixels a point becomes about 4.17 pixels.
    p.setWindow(QRect(0, 0, qRound(g.page.width()), qRound(g.page.height())));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRectF(QPointF(0, 0), g.page), Qt::white);
    // Lives for one page, so columns are measured again for the next; writeDirect keeps its canvas
    // across pages.
    PainterCanvas canvas(p);
    paintOn(canvas, g, heading, definition, lines, pageNumber, pageCount);
    p.restore();
}

QStringList cutTexts(const Geometry& geometry, const Heading& heading,
                     const Report::Definition& definition, const QVector<Report::Line>& lines)
{
    QStringList cut;
    // A picture records the drawing without needing a real device, so the page goes through the
    // same measuring and cutting as on screen.
    QPicture picture;
    QPainter p(&picture);
    t_cut = &cut;
    paintPage(p, QRectF(QPointF(0, 0), geometry.page), geometry, heading, definition, lines, 1, 1);
    // The list is local, so the pointer must be cleared before returning. Being per thread, it
    // gathers nothing from pages painted meanwhile on another thread.
    t_cut = nullptr;
    return cut;
}

bool paintAll(QPagedPaintDevice* device, Report::Pages& pages, const Geometry& g,
              const Heading& heading, const Report::Definition& definition,
              const std::function<bool(int, int)>& progress, QString* error, bool* cancelled)
{
    // The caller may pass null for cancelled and leave progress empty, but error is written
    // without a check and must point to a string.
    if (cancelled)
        *cancelled = false;
    auto stop = [&] {
        if (cancelled)
            *cancelled = true;
        return false;
    };
    bool stopped = false;
    // All pages are laid out before painting because the foot of the first one already names the
    // total. Progress gets 0 as total meanwhile.
    if (!pages.layOutAll([&](int n) {
            if (progress && !progress(n, 0)) {
                // Cancelling and failing both make layOutAll return false; this flag tells them
                // apart, so a cancel sets no error text.
                stopped = true;
                return false;
            }
            return true;
        })) {
        if (stopped)
            return stop();
        *error = pages.error();
        return false;
    }
    const int count = pages.pageCount();
    QPainter painter;
    if (!painter.begin(device)) {
        *error = QStringLiteral("the file or printer cannot be written to");
        return false;
    }
    const QRectF target(QPointF(0, 0), QSizeF(device->width(), device->height()));
    QVector<Report::Line> lines;
    for (int k = 0; k < count; ++k) {
        if (progress && !progress(k + 1, count)) {
            painter.end();
            return stop();
        }
        if (!pages.page(k, &lines)) {
            *error = pages.error();
            painter.end();
            return false;
        }
        // Beginning to paint already opens the first page, so a new one is asked for from the
        // second on; otherwise the file would start with a blank page.
        if (k > 0)
            device->newPage();
        paintPage(painter, target, g, heading, definition, lines, k + 1, count);
    }
    painter.end();
    return true;
}

namespace {

// NeedsQt is no failure: it leaves the error text alone and sends writePdf on to Qt's writer.
enum class Written { Done, Failed, Cancelled, NeedsQt };

// The whole report into a PDF written directly; NeedsQt when the report's font
// cannot be embedded or lacks a character a page shows.
Written writeDirect(QIODevice* file, Report::Pages& pages, const Geometry& g,
                    const Heading& heading, const Report::Definition& definition,
                    const std::function<bool(int, int)>& progress, QString* error)
{
    PdfDocument doc(file, g.page, heading.title);
    if (!doc.isUsable())
        return Written::NeedsQt;
    PdfCanvas canvas(doc);
    // One pass: each page is written as it is laid out, and the feet, which
    // give the number of pages, once that is known.
    QVector<Report::Line> lines;
    // The page count can still grow while the layout runs, so the loop goes on until it has passed
    // the pages known and the layout has finished.
    for (int k = 0; k < pages.pageCount() || !pages.finished(); ++k) {
        if (progress && !progress(k + 1, pages.finished() ? pages.pageCount() : 0))
            return Written::Cancelled;
        if (!pages.page(k, &lines)) {
            *error = pages.error();
            return Written::Failed;
        }
        doc.beginPage();
        // Page number 0 leaves the foot out; it is added below in a stream of its own.
        paintOn(canvas, g, heading, definition, lines, 0, 0);
        doc.endPage();
        // Asked after each page, so that a missing character ends this attempt at once instead of
        // after the whole report.
        if (canvas.missedGlyphs())
            return Written::NeedsQt;
    }
    const int count = doc.pageCount();
    for (int k = 0; k < count; ++k) {
        doc.beginPageFoot(k);
        paintFoot(canvas, g, heading, k + 1, count);
        doc.endPageFoot();
    }
    // Bookmarks: the outline the preview shows beside its pages.
    if (const auto spool = pages.spool()) {
        const QVector<Report::OutlineEntry> outline = spool->outline();
        // An outline with a single entry offers nowhere to jump to, so it makes no bookmarks.
        if (outline.size() > 1)
            for (const Report::OutlineEntry& entry : outline)
                doc.addBookmark(entry.level, entry.text, entry.page);
    }
    // The feet were drawn after the last check in the page loop, so their text is checked here,
    // before the file is finished.
    if (canvas.missedGlyphs())
        return Written::NeedsQt;
    return doc.finish(error) ? Written::Done : Written::Failed;
}

} // namespace

bool writePdf(const QString& fileName, Report::Pages& pages, const Geometry& g,
              const Heading& heading, const Report::Definition& definition,
              const std::function<bool(int, int)>& progress, QString* error, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    Written written = Written::Failed;
    {
        // QSaveFile puts the data in a temporary file and replaces the target on commit, so a
        // cancelled or failed export leaves an existing file as it was. The block ends this
        // attempt before the second one opens the same name.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = file.errorString();
            return false;
        }
        written = writeDirect(&file, pages, g, heading, definition, progress, error);
        if (written == Written::Done) {
            if (file.commit())
                return true;
            *error = file.errorString();
            return false;
        }
        file.cancelWriting();
    }
    if (written == Written::Cancelled && cancelled)
        *cancelled = true;
    // Failed and Cancelled stop here, with the error text or the flag already set; NeedsQt goes on
    // to write the report again from its first page.
    if (written != Written::NeedsQt)
        return false;
    // Text the report's font cannot show goes through Qt's writer, which
    // finds each character a font that has it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool ok = false;
    {
        // The inner block destroys the writer before the file is committed, so nothing still
        // writes to it by then.
        QPdfWriter writer(&file);
        // At 300 dots an inch a Letter page is 2550 by 3300 pixels, which paintAll reads back from
        // the device as its target.
        writer.setResolution(300);
        writer.setPageLayout(g.pageLayout());
        writer.setTitle(heading.title);
        writer.setCreator(QStringLiteral("Ranchly"));
        ok = paintAll(&writer, pages, g, heading, definition, progress, error, cancelled);
    }
    // paintAll has already filled in the error or the cancelled flag, so all that is left is to
    // drop the temporary file.
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportPaint
