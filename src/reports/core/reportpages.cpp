#include "reportpages.h"

#include "db/money.h"

#include <QLocale>

namespace Report {

namespace {

bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// A chart shows at most this many bars; a longer list belongs in the table.
constexpr int MaxChartRows = 40;

} // namespace

Walker::Walker(Data& data, int chartLines) : m_data(data), m_chartLines(chartLines) {}

Walker::~Walker() = default;

void Walker::fail(const QString& what)
{
    if (m_error.isEmpty())
        m_error = what;
}

void Walker::restore(const WalkState& state)
{
    m_s = state;
    m_cursor.reset();
    m_error.clear();
}

void Walker::unread(const Line& line)
{
    m_s.queue.prepend(line);
}

bool Walker::atEnd() const
{
    return m_s.phase == WalkState::Done && m_s.queue.isEmpty();
}

bool Walker::ensureCursor()
{
    if (m_cursor)
        return true;
    QString why;
    m_cursor = m_data.open(m_s.section, m_s.offset, &why);
    if (!m_cursor) {
        fail(why);
        return false;
    }
    m_fields = m_cursor->fields();
    if (!m_data.mapColumns(m_s.section, m_fields, &m_columnMap, &why)) {
        m_cursor.reset();
        fail(why);
        return false;
    }
    m_groupIndex.clear();
    for (const Group& g : m_data.definition().sections[m_s.section].groups)
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(g.field, Qt::CaseInsensitive) == 0) {
                m_groupIndex << i;
                break;
            }
    return true;
}

void Walker::resetSection()
{
    const Section& s = m_data.definition().sections[m_s.section];
    const int levels = int(s.groups.size());
    m_s.offset = 0;
    m_s.groupRows = QVector<QVariantList>(levels);
    m_s.groupCounts = QVector<qint64>(levels, 0);
    m_s.groupTotals = QVector<QVector<Accumulator>>(levels, QVector<Accumulator>(s.columns.size()));
    m_s.grandTotals = QVector<Accumulator>(s.columns.size());
    m_cursor.reset();
}

QHash<QString, QString> Walker::rowTexts(const QVariantList& row) const
{
    const Section& s = m_data.definition().sections[m_s.section];
    QHash<QString, QString> t = m_data.parameters().texts();
    for (int i = 0; i < m_fields.size() && i < row.size(); ++i) {
        const int col = s.columnOf(m_fields[i]);
        t.insert(m_fields[i].toLower(),
                 col >= 0 ? formatValue(s.columns[col], row[i]) : row[i].toString());
    }
    return t;
}

QStringList Walker::totalCells(const QVector<Accumulator>& totals) const
{
    const Section& s = m_data.definition().sections[m_s.section];
    QStringList cells;
    const QLocale english(QLocale::English);
    for (int c = 0; c < s.columns.size(); ++c) {
        const Column& col = s.columns[c];
        const Accumulator& a = totals[c];
        switch (col.total) {
        case Total::None:
            cells << QString();
            break;
        case Total::Count:
            cells << english.toString(a.rows);
            break;
        case Total::Sum:
            cells << (col.format == Format::Decimal ? formatValue(col, a.real)
                                                    : formatValue(col, a.whole));
            break;
        case Total::Average:
            if (a.rows == 0)
                cells << QString();
            else if (col.format == Format::Money)
                cells << formatValue(col, Money::fromUnits(a.whole).dividedBy(a.rows).units());
            else if (col.format == Format::Decimal)
                cells << formatValue(col, a.real / double(a.rows));
            else
                cells << english.toString(double(a.whole) / double(a.rows), 'f', 1);
            break;
        }
    }
    return cells;
}

void Walker::beginSection()
{
    resetSection();
    const Section& s = m_data.definition().sections[m_s.section];
    if (!ensureCursor())
        return;
    const QHash<QString, QString> params = m_data.parameters().texts();
    if (!s.title.isEmpty()) {
        Line t;
        t.kind = Line::SectionTitle;
        t.section = m_s.section;
        t.height = 2;
        t.text = fillIn(s.title, params);
        m_s.queue << t;
    }
    if (s.chart) {
        QString why;
        auto cursor = m_data.open(m_s.section, 0, &why);
        if (!cursor) {
            fail(why);
            return;
        }
        const QStringList fields = cursor->fields();
        auto indexOf = [&](const QString& f) {
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].compare(f, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        Line chart;
        chart.kind = Line::ChartBlock;
        chart.section = m_s.section;
        chart.height = m_chartLines;
        chart.text = fillIn(s.chart->title, params);
        const int labelAt = indexOf(s.chart->labelField);
        QVector<int> valueAt;
        for (const QString& f : s.chart->valueFields) {
            valueAt << indexOf(f);
            chart.seriesNames << s.columns[s.columnOf(f)].heading;
        }
        chart.series = QVector<QVector<double>>(valueAt.size());
        QVariantList row;
        while (chart.labels.size() < MaxChartRows && cursor->next(&row)) {
            chart.labels << (labelAt >= 0 ? row[labelAt].toString() : QString());
            for (int v = 0; v < valueAt.size(); ++v) {
                const Column& col = s.columns[s.columnOf(s.chart->valueFields[v])];
                double value = valueAt[v] >= 0 ? row[valueAt[v]].toDouble() : 0;
                if (col.format == Format::Money)
                    value /= double(Money::UnitsPerDollar);
                chart.series[v] << value;
            }
        }
        if (!cursor->error.isEmpty()) {
            fail(cursor->error);
            return;
        }
        // A line of the page for each bar, and room for title, legend and scale.
        chart.height = qMin(m_chartLines, int(chart.labels.size()) + 5);
        if (!chart.labels.isEmpty())
            m_s.queue << chart;
    }
    m_s.phase = WalkState::Rows;
}

void Walker::pushFooter(int level)
{
    const Section& s = m_data.definition().sections[m_s.section];
    const Group& g = s.groups[level];
    bool anyTotal = false;
    for (const Column& c : s.columns)
        anyTotal = anyTotal || c.total != Total::None;
    if (!g.footer.isEmpty() || anyTotal) {
        QHash<QString, QString> t = rowTexts(m_s.groupRows[level]);
        t.insert(QStringLiteral("count"),
                 QLocale(QLocale::English).toString(m_s.groupCounts[level]));
        Line f;
        f.kind = Line::GroupFooter;
        f.section = m_s.section;
        f.level = level;
        f.text = fillIn(g.footer, t);
        f.cells = totalCells(m_s.groupTotals[level]);
        m_s.queue << f;
    }
    if (level == 0) {
        Line blank;
        blank.section = m_s.section;
        m_s.queue << blank;
    }
    m_s.groupRows[level].clear();
}

void Walker::readRow()
{
    if (!ensureCursor())
        return;
    const Section& s = m_data.definition().sections[m_s.section];
    const int levels = int(s.groups.size());
    QVariantList row;
    if (m_cursor->next(&row)) {
        // The headings stand over the first row: a section without rows says
        // so in its one line.
        if (m_s.offset == 0 && s.hasHeadings()) {
            Line heads;
            heads.kind = Line::ColumnHeads;
            heads.section = m_s.section;
            m_s.queue << heads;
        }
        ++m_s.offset;
        int changed = levels;
        for (int l = 0; l < levels; ++l) {
            const int gi = m_groupIndex[l];
            if (m_s.groupRows[l].isEmpty() || !sameKey(m_s.groupRows[l][gi], row[gi])) {
                changed = l;
                break;
            }
        }
        for (int l = levels - 1; l >= changed; --l)
            if (!m_s.groupRows[l].isEmpty())
                pushFooter(l);
        for (int l = changed; l < levels; ++l) {
            m_s.groupRows[l] = row;
            m_s.groupCounts[l] = 0;
            m_s.groupTotals[l] = QVector<Accumulator>(s.columns.size());
            Line h;
            h.kind = Line::GroupHeader;
            h.section = m_s.section;
            h.level = l;
            h.text = s.groups[l].header.isEmpty() ? row[m_groupIndex[l]].toString()
                                                  : fillIn(s.groups[l].header, rowTexts(row));
            m_s.queue << h;
        }
        Line d;
        d.kind = Line::Detail;
        d.section = m_s.section;
        d.raw.reserve(s.columns.size());
        for (int c = 0; c < s.columns.size(); ++c) {
            const Column& col = s.columns[c];
            const QVariant& v = row[m_columnMap[c]];
            d.raw << v;
            if (col.total == Total::None || v.isNull())
                continue;
            auto add = [&](Accumulator& a) {
                ++a.rows;
                if (col.format == Format::Decimal)
                    a.real += v.toDouble();
                else
                    a.whole += v.toLongLong();
            };
            for (int l = 0; l < levels; ++l)
                add(m_s.groupTotals[l][c]);
            add(m_s.grandTotals[c]);
        }
        for (int l = 0; l < levels; ++l)
            ++m_s.groupCounts[l];
        m_s.queue << d;
        return;
    }
    if (!m_cursor->error.isEmpty()) {
        fail(m_cursor->error);
        return;
    }
    for (int l = levels - 1; l >= 0; --l)
        if (!m_s.groupRows[l].isEmpty())
            pushFooter(l);
    if (m_s.offset == 0 && !s.emptyText.isEmpty()) {
        Line m;
        m.kind = Line::Message;
        m.section = m_s.section;
        m.text = fillIn(s.emptyText, m_data.parameters().texts());
        m_s.queue << m;
    }
    if (s.grandTotal && m_s.offset > 0) {
        Line t;
        t.kind = Line::GrandTotal;
        t.section = m_s.section;
        QHash<QString, QString> texts = m_data.parameters().texts();
        texts.insert(QStringLiteral("count"), QLocale(QLocale::English).toString(m_s.offset));
        t.text = fillIn(s.totalLabel.isEmpty() ? QStringLiteral("Total") : s.totalLabel, texts);
        t.cells = totalCells(m_s.grandTotals);
        m_s.queue << t;
    }
    Line blank;
    blank.section = m_s.section;
    m_s.queue << blank;
    m_s.phase = WalkState::End;
    m_cursor.reset();
}

bool Walker::next(Line* line)
{
    for (;;) {
        if (!m_s.queue.isEmpty()) {
            *line = m_s.queue.takeFirst();
            return true;
        }
        if (!m_error.isEmpty())
            return false;
        switch (m_s.phase) {
        case WalkState::Done:
            return false;
        case WalkState::Begin:
            beginSection();
            break;
        case WalkState::Rows:
            readRow();
            break;
        case WalkState::End:
            ++m_s.section;
            m_cursor.reset();
            m_s.phase = m_s.section >= m_data.definition().sections.size() ? WalkState::Done
                                                                           : WalkState::Begin;
            break;
        }
    }
}

Pages::Pages(Data& data, int linesPerPage, int chartLines)
    : m_data(data), m_lines(qMax(linesPerPage, 8)), m_walker(data, qMin(chartLines, m_lines))
{
    m_starts << WalkState();
}

Pages::~Pages() = default;

bool Pages::fill(QVector<Line>* out)
{
    int used = 0;
    Line line;
    while (used < m_lines && m_walker.next(&line)) {
        if (used == 0 && line.kind == Line::Blank)
            continue;
        const bool keepWithNext = line.kind == Line::SectionTitle ||
                                  line.kind == Line::ColumnHeads || line.kind == Line::GroupHeader;
        const int need = line.height + (keepWithNext ? 1 : 0);
        if (used > 0 && used + need > m_lines) {
            m_walker.unread(line);
            break;
        }
        // A page that starts inside a table repeats its column headings.
        if (used == 0 && line.kind != Line::SectionTitle && line.kind != Line::ColumnHeads &&
            line.kind != Line::ChartBlock && line.kind != Line::Message &&
            m_data.definition().sections[line.section].hasHeadings()) {
            Line heads;
            heads.kind = Line::ColumnHeads;
            heads.section = line.section;
            if (out)
                out->append(heads);
            ++used;
        }
        used += line.height;
        if (out) {
            // Rows are formatted only for pages that are shown, not while counting.
            if (line.kind == Line::Detail && line.cells.isEmpty()) {
                const Section& s = m_data.definition().sections[line.section];
                for (int c = 0; c < s.columns.size() && c < line.raw.size(); ++c)
                    line.cells << formatValue(s.columns[c], line.raw[c]);
            }
            out->append(std::move(line));
        }
    }
    // Blank lines left at the end of a page would only start an empty one.
    while (m_walker.next(&line))
        if (line.kind != Line::Blank) {
            m_walker.unread(line);
            break;
        }
    if (!m_walker.error().isEmpty()) {
        m_error = m_walker.error();
        return false;
    }
    return true;
}

bool Pages::fillNext(QVector<Line>* out)
{
    if (!fill(out))
        return false;
    ++m_walkerPage;
    if (m_walker.atEnd())
        m_finished = true;
    else if (m_starts.size() == m_walkerPage)
        m_starts << m_walker.state();
    return true;
}

bool Pages::layOut(int wanted)
{
    while (!m_finished && pageCount() < wanted) {
        const int last = pageCount() - 1;
        if (m_walkerPage != last) {
            m_walker.restore(m_starts[last]);
            m_walkerPage = last;
        }
        if (!fillNext(nullptr))
            return false;
    }
    return true;
}

bool Pages::layOutAll(const std::function<bool(int)>& progress)
{
    while (!m_finished) {
        if (!layOut(pageCount() + 1))
            return false;
        if (progress && !progress(pageCount()))
            return false;
    }
    return true;
}

bool Pages::page(int k, QVector<Line>* lines)
{
    lines->clear();
    if (k < 0)
        return false;
    if (k >= pageCount() && !layOut(k + 1))
        return false;
    if (k >= pageCount())
        return false;
    if (m_walkerPage != k) {
        m_walker.restore(m_starts[k]);
        m_walkerPage = k;
    }
    return fillNext(lines);
}

void Pages::adoptStarts(const QVector<WalkState>& starts, bool finished)
{
    if (starts.size() < m_starts.size())
        return; // this side already knows more
    m_starts = starts;
    m_finished = finished;
    m_walkerPage = -1;
}

} // namespace Report
