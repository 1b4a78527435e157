/*
 * Turns a report's rows into lines and the lines into pages. A walker steps through the begin,
 * rows and end of each section and queues the lines a step makes; pages take lines from it until
 * they are full. The side with a feed draws rows from the data, writes them to the spool and saves
 * the walker's state at each page start. A side without a feed restores such a state and walks the
 * spooled rows again, so both must use the same sizes and rules for page breaks.
 */
#include "reportpages.h"

#include "db/money.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>
#include <cmath>

namespace Report {

namespace {

// Two nulls count as the same key, so neighbouring rows without a value share one group, and a
// null beside a value starts a new one.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// A chart shows at most this many bars (in as many blocks as the pages need);
// a longer list belongs in the table alone.
constexpr int MaxChartRows = 400;

// A value in the units it is printed in: money rounded to the cent (in
// ten-thousandths), a decimal to its places (in units of the last place), an
// integer to the whole number.
qint64 printedUnits(const Column& col, const QVariant& v)
{
    switch (col.format) {
    case Format::Money: {
        const auto m = Money::fromStored(v);
        return m ? m->roundedToCents().units() : 0;
    }
    case Format::Decimal:
        // With 2 decimals, 1.256 becomes 125.6 and then 126, which totalCells() turns back into
        // 1.26.
        return std::llround(v.toDouble() * std::pow(10.0, col.decimals));
    default:
        return v.typeId() == QMetaType::Double ? std::llround(v.toDouble()) : v.toLongLong();
    }
}

} // namespace

QDataStream& operator<<(QDataStream& out, const Accumulator& a)
{
    return out << a.rows << a.whole << a.raw;
}

QDataStream& operator>>(QDataStream& in, Accumulator& a)
{
    return in >> a.rows >> a.whole >> a.raw;
}

QDataStream& operator<<(QDataStream& out, const Line& l)
{
    // The kind and the numbers go out as 32-bit integers, and operator>> must read the fields in
    // this same order.
    return out << qint32(l.kind) << qint32(l.section) << qint32(l.level) << qint32(l.height)
               << l.text << l.cells << l.raw << l.labels << l.seriesNames << l.series << l.scaleMax;
}

QDataStream& operator>>(QDataStream& in, Line& l)
{
    qint32 kind = 0, section = 0, level = 0, height = 0;
    in >> kind >> section >> level >> height >> l.text >> l.cells >> l.raw >> l.labels >>
        l.seriesNames >> l.series >> l.scaleMax;
    l.kind = Line::Kind(kind);
    l.section = section;
    l.level = level;
    l.height = height;
    return in;
}

QByteArray WalkState::save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both directions name the same stream version, so load() reads the bytes in the format save()
    // wrote. The queue goes along because lines already made but not yet placed belong to the next
    // page.
    out.setVersion(QDataStream::Qt_6_0);
    out << qint32(section) << qint32(phase) << offset << rowAt << groupRows << groupCounts
        << groupTotals << grandTotals << queue;
    return bytes;
}

bool WalkState::load(const QByteArray& bytes, WalkState* state)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 section = 0, phase = 0;
    in >> section >> phase >> state->offset >> state->rowAt >> state->groupRows >>
        state->groupCounts >> state->groupTotals >> state->grandTotals >> state->queue;
    state->section = section;
    state->phase = WalkState::Phase(phase);
    return in.status() == QDataStream::Ok;
}

bool Feed::open(int section, QStringList* fields, QString* error)
{
    m_cursor = m_data.open(section, error);
    if (!m_cursor)
        return false;
    m_section = section;
    *fields = m_cursor->fields();
    return true;
}

// False means the end of the rows or a failure; the error text tells which, as it stays empty at
// the end.
bool Feed::next(QVariantList* row, QString* error)
{
    if (!m_cursor)
        return false;
    if (m_cursor->next(row))
        return true;
    *error = m_cursor->error;
    m_cursor.reset();
    return false;
}

Walker::Walker(const Definition& definition, const Parameters& parameters, const PageSize& size,
               std::shared_ptr<Spool> spool, Feed* feed)
    : m_def(definition), m_params(parameters), m_size(size), m_spool(spool), m_reader(spool),
      m_feed(feed), m_paramTexts(parameters.texts())
{}

Walker::~Walker() = default;

void Walker::fail(const QString& what)
{
    if (m_error.isEmpty())
        m_error = what;
}

void Walker::restore(const WalkState& state)
{
    m_s = state;
    m_sectionEnd = -1;
    m_error.clear();
}

// The line goes to the front, so next() hands it out first, and a state saved now carries it to
// the next page.
void Walker::unread(const Line& line)
{
    m_s.queue.prepend(line);
}

bool Walker::atEnd() const
{
    return m_s.phase == WalkState::Done && m_s.queue.isEmpty();
}

// Makes the walker ready for rows of the current section. The first visit opens it in the feed and
// records it in the spool; the mapping from fields to columns is rebuilt when the section differs
// from the last one prepared. readRow() calls it for each row, because a restore may have changed
// the section.
bool Walker::prepareSection()
{
    const int s = m_s.section;
    if (!m_spool->hasSection(s)) {
        QStringList fields;
        QString why;
        if (!m_feed) {
            fail(QStringLiteral("section %1 has not been read yet").arg(s + 1));
            return false;
        }
        if (!m_feed->open(s, &fields, &why)) {
            fail(why);
            return false;
        }
        m_spool->beginSection(s, fields);
    }
    if (m_prepared == s)
        return true;
    const Spool::Section info = m_spool->section(s);
    m_fields = info.fields;
    QString why;
    if (!mapColumns(m_def.sections[s], s, m_fields, &m_columnMap, &why)) {
        fail(why);
        return false;
    }
    // The names a group's header and footer fill in, and each field's column.
    m_fieldKeys.clear();
    m_fieldColumns.clear();
    for (const QString& f : m_fields) {
        m_fieldKeys << f.toLower();
        m_fieldColumns << m_def.sections[s].columnOf(f);
    }
    m_headerNames.clear();
    m_footerNames.clear();
    for (const Group& g : m_def.sections[s].groups) {
        m_headerNames << placeholders(g.header);
        m_footerNames << placeholders(g.footer);
    }
    m_groupIndex.clear();
    for (const Group& g : m_def.sections[s].groups)
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(g.field, Qt::CaseInsensitive) == 0) {
                m_groupIndex << i;
                break;
            }
    m_prepared = s;
    m_sectionEnd = -1;
    return true;
}

// Gives the next row from the spool or, at its frontier, from the data. False means failure; the
// end of the section comes back as true with *end set.
bool Walker::nextRow(QVariantList* row, bool* end)
{
    *end = false;
    // The end is negative while the section is still being read, so it is asked for again until
    // known.
    if (m_sectionEnd < 0)
        m_sectionEnd = m_spool->section(m_s.section).end;
    if (m_sectionEnd >= 0 && m_s.rowAt >= m_sectionEnd) {
        *end = true;
        return true;
    }
    if (m_feed && m_s.rowAt == m_spool->written()) {
        // At the frontier: the data gives the next row and the spool keeps it.
        QString why;
        if (m_feed->next(row, &why)) {
            m_s.rowAt = m_spool->append(*row);
            return true;
        }
        if (!why.isEmpty()) {
            fail(why);
            return false;
        }
        // No row and no error means the data has run out; from here on the section's end is fixed.
        m_spool->endSection(m_s.section);
        m_sectionEnd = m_spool->written();
        *end = true;
        return true;
    }
    // The writing side can come back to rows it has just appended, after a chart's read-ahead for
    // one; the flush puts them where the reader finds them.
    if (m_feed && m_s.rowAt >= m_spool->durable())
        m_spool->flush();
    if (!m_reader.read(&m_s.rowAt, row)) {
        fail(m_reader.error());
        return false;
    }
    return true;
}

// An empty first row marks a group level as not open, and readRow() relies on that for the first
// row of a section.
void Walker::resetSection()
{
    const Section& s = m_def.sections[m_s.section];
    const int levels = int(s.groups.size());
    m_s.offset = 0;
    m_s.rowAt = -1;
    m_s.groupRows = QVector<QVariantList>(levels);
    m_s.groupCounts = QVector<qint64>(levels, 0);
    m_s.groupTotals = QVector<QVector<Accumulator>>(levels, QVector<Accumulator>(s.columns.size()));
    m_s.grandTotals = QVector<Accumulator>(s.columns.size());
}

QHash<QString, QString> Walker::rowTexts(const QVariantList& row, const QSet<QString>& named) const
{
    // Only the fields the text names are formatted: a group's header and
    // footer are made once a group, and some reports have a group an animal.
    const Section& s = m_def.sections[m_s.section];
    QHash<QString, QString> t = m_paramTexts;
    for (int i = 0; i < m_fields.size() && i < row.size(); ++i) {
        if (!named.contains(m_fieldKeys[i]))
            continue;
        const int col = m_fieldColumns[i];
        // A field with the same name as a parameter replaces it. A field that no column shows has
        // no format and goes in as plain text.
        t.insert(m_fieldKeys[i],
                 col >= 0 ? formatValue(s.columns[col], row[i]) : row[i].toString());
    }
    return t;
}

QStringList Walker::totalCells(const QVector<Accumulator>& totals) const
{
    const Section& s = m_def.sections[m_s.section];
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
            // Counts the values that are not null, not the rows of the group.
            cells << english.toString(a.rows);
            break;
        case Total::Sum:
            // The sum is held in printed units: 12345 in a column with 2 decimals is 123.45. Money
            // units go to formatValue() as they are.
            cells << (col.format == Format::Decimal
                          ? formatValue(col, double(a.whole) / std::pow(10.0, col.decimals))
                          : formatValue(col, a.whole));
            break;
        case Total::Average:
            // An average with no values stays blank instead of dividing by zero. Formats other
            // than money and decimal get one decimal: 7 over 2 values reads 3.5.
            if (a.rows == 0)
                cells << QString();
            else if (col.format == Format::Money)
                cells << formatValue(
                    col, Money::fromUnits(qint64(std::llround(a.raw))).dividedBy(a.rows).units());
            else if (col.format == Format::Decimal)
                cells << formatValue(col, a.raw / double(a.rows));
            else
                cells << english.toString(a.raw / double(a.rows), 'f', 1);
            break;
        }
    }
    return cells;
}

void Walker::pushChart()
{
    const Section& s = m_def.sections[m_s.section];
    auto indexOf = [&](const QString& f) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(f, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    Line chart;
    chart.kind = Line::ChartBlock;
    chart.section = m_s.section;
    chart.text = fillIn(s.chart->title, m_paramTexts);
    const int labelAt = indexOf(s.chart->labelField);
    QVector<int> valueAt;
    for (const QString& f : s.chart->valueFields) {
        valueAt << indexOf(f);
        chart.seriesNames << s.columns[s.columnOf(f)].heading;
    }
    chart.series = QVector<QVector<double>>(valueAt.size());
    // The chart's rows are read ahead; the table reads them again from the spool.
    const qint64 first = m_s.rowAt;
    QVariantList row;
    bool end = false;
    while (chart.labels.size() < MaxChartRows) {
        if (!nextRow(&row, &end))
            return;
        if (end)
            break;
        chart.labels << (labelAt >= 0 ? row[labelAt].toString() : QString());
        for (int v = 0; v < valueAt.size(); ++v) {
            const Column& col = s.columns[s.columnOf(s.chart->valueFields[v])];
            double value = valueAt[v] >= 0 ? row[valueAt[v]].toDouble() : 0;
            if (col.format == Format::Money)
                value /= double(Money::UnitsPerDollar);
            chart.series[v] << value;
        }
    }
    // On the writing side these rows are now in the spool, so the table gets them from there and
    // the data is not asked twice.
    m_s.rowAt = first;
    if (chart.labels.isEmpty())
        return;
    // A line of the page for each bar, and room for title, legend and scale. A
    // chart with more bars than a page holds goes on in further blocks, all on
    // one scale.
    for (int i = 0; i < chart.labels.size(); ++i) {
        double stack = 0;
        for (const auto& values : chart.series)
            stack += values.value(i);
        chart.scaleMax = qMax(chart.scaleMax, stack);
    }
    const int most = qMax(1, m_size.chartLines - 5);
    // Rounds up twice to spread the bars evenly. With 50 bars and 25 chart lines, most is 20,
    // blocks is 69 / 20 = 3 and perBlock is 52 / 3 = 17, giving blocks of 17, 17 and 16 bars.
    const int blocks = (int(chart.labels.size()) + most - 1) / most;
    const int perBlock = (int(chart.labels.size()) + blocks - 1) / blocks;
    for (int from = 0; from < chart.labels.size(); from += perBlock) {
        Line block = chart;
        block.labels = chart.labels.mid(from, perBlock);
        for (auto& values : block.series)
            values = values.mid(from, perBlock);
        if (from > 0)
            block.text =
                chart.text.isEmpty() ? QString() : chart.text + QStringLiteral(" (continued)");
        block.height = int(block.labels.size()) + 5;
        m_s.queue << block;
    }
}

// prepareSection() has to come before the position is set, because it is what registers the
// section, and so its first row, in the spool.
void Walker::beginSection()
{
    resetSection();
    if (!prepareSection())
        return;
    m_s.rowAt = m_spool->section(m_s.section).first;
    const Section& s = m_def.sections[m_s.section];
    if (!s.title.isEmpty()) {
        Line t;
        t.kind = Line::SectionTitle;
        t.section = m_s.section;
        t.height = 2;
        t.text = fillIn(s.title, m_paramTexts);
        m_s.queue << t;
    }
    if (s.chart) {
        pushChart();
        if (!m_error.isEmpty())
            return;
    }
    m_s.phase = WalkState::Rows;
}

void Walker::pushFooter(int level)
{
    const Section& s = m_def.sections[m_s.section];
    const Group& g = s.groups[level];
    bool anyTotal = false;
    for (const Column& c : s.columns)
        anyTotal = anyTotal || c.total != Total::None;
    if (!g.footer.isEmpty() || anyTotal) {
        QHash<QString, QString> t = rowTexts(m_s.groupRows[level], m_footerNames[level]);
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
    // Marks the level as closed, so that it gets no second footer.
    m_s.groupRows[level].clear();
}

// Handles one row, or the end of the section, by queuing its lines. Groups that end are closed
// before the row is added to the totals, so it counts in the new group.
void Walker::readRow()
{
    if (!prepareSection())
        return;
    const Section& s = m_def.sections[m_s.section];
    const int levels = int(s.groups.size());
    QVariantList row;
    bool end = false;
    if (!nextRow(&row, &end))
        return;
    if (!end) {
        // The headings stand over the first row: a section without rows says
        // so in its one line.
        if (m_s.offset == 0 && s.hasHeadings()) {
            Line heads;
            heads.kind = Line::ColumnHeads;
            heads.section = m_s.section;
            heads.height = qMax(1, m_size.headingLines.value(m_s.section, 1));
            m_s.queue << heads;
        }
        ++m_s.offset;
        // The outermost level whose key differs decides: deeper levels restart with it even if
        // their own value is the same. With two levels, a change in the first gives footers 1 and
        // 0, then headers 0 and 1; no change leaves both loops idle.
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
            // This row is kept both to compare the next rows with and to fill in the footer.
            m_s.groupRows[l] = row;
            m_s.groupCounts[l] = 0;
            m_s.groupTotals[l] = QVector<Accumulator>(s.columns.size());
            Line h;
            h.kind = Line::GroupHeader;
            h.section = m_s.section;
            h.level = l;
            h.text = s.groups[l].header.isEmpty()
                         ? row[m_groupIndex[l]].toString()
                         : fillIn(s.groups[l].header, rowTexts(row, m_headerNames[l]));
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
            // A null stays out of the count, the sum and the average, though its row still counts
            // in {count}.
            if (col.total == Total::None || v.isNull())
                continue;
            // A sum adds the values as they are printed: money to the cent,
            // decimals to the column's places, so it equals the sum of the lines.
            // An average stays the mean of the values themselves.
            const qint64 printed = printedUnits(col, v);
            const double raw = v.toDouble();
            auto add = [&](Accumulator& a) {
                ++a.rows;
                a.whole += printed;
                a.raw += raw;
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
    for (int l = levels - 1; l >= 0; --l)
        if (!m_s.groupRows[l].isEmpty())
            pushFooter(l);
    if (m_s.offset == 0 && !s.emptyText.isEmpty()) {
        Line m;
        m.kind = Line::Message;
        m.section = m_s.section;
        m.text = fillIn(s.emptyText, m_paramTexts);
        m_s.queue << m;
    }
    // The offset is the number of rows read in the section, so an empty section prints no total.
    if (s.grandTotal && m_s.offset > 0) {
        Line t;
        t.kind = Line::GrandTotal;
        t.section = m_s.section;
        QHash<QString, QString> texts = m_paramTexts;
        texts.insert(QStringLiteral("count"), QLocale(QLocale::English).toString(m_s.offset));
        t.text = fillIn(s.totalLabel.isEmpty() ? QStringLiteral("Total") : s.totalLabel, texts);
        t.cells = totalCells(m_s.grandTotals);
        m_s.queue << t;
    }
    Line blank;
    blank.section = m_s.section;
    m_s.queue << blank;
    m_s.phase = WalkState::End;
}

// Hands out queued lines first and makes one step when the queue is empty. It loops because a step
// can queue nothing, such as the change to the next section.
bool Walker::next(Line* line)
{
    for (;;) {
        if (!m_s.queue.isEmpty()) {
            *line = m_s.queue.takeFirst();
            return true;
        }
        // Tested after the queue, so lines made before a fault still come out. Without this test a
        // failed step would be repeated without end, as the phase does not move on.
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
            m_s.phase = m_s.section >= m_def.sections.size() ? WalkState::Done : WalkState::Begin;
            break;
        }
    }
}

Pages::Pages(Data& data, int linesPerPage, int chartLines)
    : Pages(data, PageSize{linesPerPage, chartLines, {}})
{}

Pages::Pages(Data& data, const PageSize& size, std::shared_ptr<Spool> spool)
    : m_def(data.definition()), m_params(data.parameters()), m_size(size),
      m_spool(spool ? std::move(spool) : std::make_shared<Spool>()),
      m_feed(std::make_unique<Feed>(data))
{
    start();
    if (m_error.isEmpty()) {
        // Page 0 starts from a fresh state, so restoreTo() can go back to it as to a later page.
        // publish(0, false) says that no page is ready yet.
        m_spool->addPageStart(0, WalkState().save());
        m_spool->publish(0, false);
    }
}

Pages::Pages(const Definition& definition, const Parameters& parameters, const PageSize& size,
             std::shared_ptr<Spool> spool)
    : m_def(definition), m_params(parameters), m_size(size), m_spool(std::move(spool))
{
    start();
    m_walkerPage = -1;
}

void Pages::start()
{
    // With at least 8 lines a page holds the smallest chart block, 1 bar and 5 lines around it,
    // even if chartLines is smaller.
    m_size.lines = qMax(m_size.lines, 8);
    m_size.chartLines = qMin(m_size.chartLines, m_size.lines);
    if (!m_spool->isOpen())
        m_error = m_spool->error();
    m_states = std::make_unique<Spool::Reader>(m_spool);
    m_walker = std::make_unique<Walker>(m_def, m_params, m_size, m_spool, m_feed.get());
}

Pages::~Pages() = default;

bool Pages::finished() const
{
    return m_spool->finished();
}

// The writing side counts the page whose start is known though it may not be laid out yet; the
// reading side counts published pages.
int Pages::pageCount() const
{
    return m_feed ? m_known : m_spool->readablePages();
}

// Nothing is loaded when the walker already stands at the page, as when pages are read in order.
bool Pages::restoreTo(int page)
{
    if (m_walkerPage == page)
        return true;
    WalkState state;
    if (!WalkState::load(m_states->pageStart(page), &state)) {
        m_error = QStringLiteral("the start of page %1 could not be read back").arg(page + 1);
        return false;
    }
    m_walker->restore(state);
    m_walkerPage = page;
    return true;
}

// Takes lines until the page is full. Counting and showing run the same way, with out null or not,
// so a page breaks at the same place both times.
bool Pages::fill(QVector<Line>* out, bool record)
{
    int used = 0;
    Line line;
    while (used < m_size.lines && m_walker->next(&line)) {
        if (used == 0 && line.kind == Line::Blank)
            continue;
        const bool keepWithNext = line.kind == Line::SectionTitle ||
                                  line.kind == Line::ColumnHeads || line.kind == Line::GroupHeader;
        // A title or heading needs room for one more line: with 59 of 60 lines used, a group
        // header one line high needs 2 and moves on. The used > 0 test below lets a line taller
        // than the page through; otherwise it would be put back on page after page.
        const int need = line.height + (keepWithNext ? 1 : 0);
        if (used > 0 && used + need > m_size.lines) {
            m_walker->unread(line);
            break;
        }
        // A page that starts inside a table repeats its column headings.
        if (used == 0 && line.kind != Line::SectionTitle && line.kind != Line::ColumnHeads &&
            line.kind != Line::ChartBlock && line.kind != Line::Message &&
            m_def.sections[line.section].hasHeadings()) {
            Line heads;
            heads.kind = Line::ColumnHeads;
            heads.section = line.section;
            heads.height = qMax(1, m_size.headingLines.value(line.section, 1));
            if (out)
                out->append(heads);
            // Repeated headings are counted even when out is null; they are made here and are not
            // in the saved state.
            used += heads.height;
        }
        used += line.height;
        if (record && (line.kind == Line::SectionTitle ||
                       (line.kind == Line::GroupHeader && line.level == 0)))
            m_spool->addOutline({line.kind == Line::SectionTitle ? 0 : 1, line.text, m_walkerPage});
        if (out) {
            // Rows are formatted only for pages that are shown, not while counting.
            if (line.kind == Line::Detail && line.cells.isEmpty()) {
                const Section& s = m_def.sections[line.section];
                for (int c = 0; c < s.columns.size() && c < line.raw.size(); ++c)
                    line.cells << formatValue(s.columns[c], line.raw[c]);
            }
            out->append(std::move(line));
        }
    }
    // Blank lines left at the end of a page would only start an empty one.
    while (m_walker->next(&line))
        if (line.kind != Line::Blank) {
            // Looking past the blanks also brings the walker to its end when nothing else follows,
            // which is what lets fillNext() recognise the last page.
            m_walker->unread(line);
            break;
        }
    // next() returns false at the end and on a fault alike, so the error is what tells them apart.
    // The writing side passes it to the spool for the readers.
    if (!m_walker->error().isEmpty()) {
        m_error = m_walker->error();
        if (m_feed)
            m_spool->fail(m_error);
        return false;
    }
    return true;
}

bool Pages::fillNext(QVector<Line>* out)
{
    // The writing side lays each page out first at the frontier: that is when
    // its start is remembered and its outline entries are taken. Once the
    // report is finished, its last page is only read again.
    const bool frontier = m_feed && !finished() && m_walkerPage == m_known - 1;
    if (!fill(out, frontier))
        return false;
    ++m_walkerPage;
    if (!frontier)
        return true;
    if (m_walker->atEnd()) {
        m_spool->publish(m_known, true);
    } else {
        // The start goes into the spool before the page count is raised. With m_known at 1, the
        // start of page 1 is saved, m_known becomes 2, and publish(1, false) reports one readable
        // page.
        m_spool->addPageStart(m_known, m_walker->state().save());
        ++m_known;
        m_spool->publish(m_known - 1, false);
    }
    if (!m_spool->error().isEmpty()) {
        m_error = m_spool->error();
        return false;
    }
    return true;
}

// Without a feed nothing can be laid out, so the answer is whether that many pages are there yet.
// With one, true can also mean that the report ended before the wanted count, so page() checks
// again.
bool Pages::layOut(int wanted)
{
    if (!m_error.isEmpty())
        return false;
    if (!m_feed)
        return wanted <= pageCount();
    while (!finished() && m_known < wanted) {
        // Showing an earlier page moves the walker, so it is first brought back to the last known
        // start.
        if (!restoreTo(m_known - 1) || !fillNext(nullptr))
            return false;
    }
    return true;
}

// Asks for one page more at each turn, so a false from progress stops the layout between two
// pages.
bool Pages::layOutAll(const std::function<bool(int)>& progress)
{
    while (!finished()) {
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
    if (k < 0 || !m_error.isEmpty())
        return false;
    if (m_feed && k >= pageCount() && !layOut(k + 1))
        return false;
    if (k >= pageCount())
        return false;
    if (!restoreTo(k))
        return false;
    // For the last known page of an unfinished report this also lays the page out for the first
    // time, with its outline entries and the start of the page after it.
    return fillNext(lines);
}

namespace {

class SpoolCursor : public Cursor {
public:
    SpoolCursor(std::shared_ptr<Spool> spool, const Spool::Section& section)
        : m_reader(std::move(spool)), m_fields(section.fields), m_at(section.first),
          m_end(section.end)
    {}
    bool next(QVariantList* row) override
    {
        // The end leaves error untouched, while a failed read sets it; that is how a caller tells
        // the two apart.
        if (m_at >= m_end)
            return false;
        if (!m_reader.read(&m_at, row)) {
            error = m_reader.error();
            return false;
        }
        return true;
    }
    QStringList fields() const override { return m_fields; }

private:
    Spool::Reader m_reader;
    QStringList m_fields;
    qint64 m_at;
    qint64 m_end;
};

} // namespace

std::unique_ptr<Cursor> spooledRows(std::shared_ptr<Spool> spool, int section, QString* error)
{
    const Spool::Section s = spool->section(section);
    // A negative first means that the section was not begun, a negative end that its rows are
    // still being read; without both bounds a cursor could not know where to stop.
    if (s.first < 0 || s.end < 0) {
        *error = QStringLiteral("section %1 has not been read whole").arg(section + 1);
        return nullptr;
    }
    return std::make_unique<SpoolCursor>(std::move(spool), s);
}

} // namespace Report
