#pragma once

#include "reportdata.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

// The layout of a report in lines: pages of a fixed number of lines, laid
// out as they are needed. A page is remembered only by where it starts (a
// small state, not its rows), so memory does not grow with the rows: a page
// is laid out again from its start when it is shown.
namespace Report {

struct Line {
    enum Kind {
        SectionTitle,
        ColumnHeads,
        GroupHeader,
        Detail,
        GroupFooter,
        GrandTotal,
        Message,
        Blank,
        ChartBlock
    };
    Kind kind = Blank;
    int section = 0;
    int level = 0;     // group level of headers and footers
    int height = 1;    // in lines
    QString text;      // title, group header, footer or total label, message
    QStringList cells; // one text per column (details, footers, totals)
    QVariantList raw;  // a detail's values, formatted into cells only when shown
    // Charts: one label per bar, one series per value column.
    QStringList labels;
    QStringList seriesNames;
    QVector<QVector<double>> series;
};

struct Accumulator {
    qint64 rows = 0;  // values seen (not Null)
    qint64 whole = 0; // sum of money units or integers
    double real = 0;  // sum of decimals
};

// Where the walk through a report stands; copied to remember a page's start.
struct WalkState {
    enum Phase { Begin, Rows, End, Done };
    int section = 0;
    Phase phase = Begin;
    qint64 offset = 0;               // rows of the section read so far
    QVector<QVariantList> groupRows; // first row of each open group (empty: none open)
    QVector<qint64> groupCounts;
    QVector<QVector<Accumulator>> groupTotals; // per level, per column
    QVector<Accumulator> grandTotals;
    QList<Line> queue; // lines made from rows already read
};

// Walks a report line by line.
class Walker {
public:
    Walker(Data& data, int chartLines);
    ~Walker();

    bool next(Line* line); // false at the end, or on a failure (error())
    void unread(const Line& line);
    bool atEnd() const;
    QString error() const { return m_error; }

    const WalkState& state() const { return m_s; }
    void restore(const WalkState& state);

private:
    void beginSection();
    void readRow();
    bool ensureCursor();
    void resetSection();
    void pushFooter(int level);
    QHash<QString, QString> rowTexts(const QVariantList& row) const;
    QStringList totalCells(const QVector<Accumulator>& totals) const;
    void fail(const QString& what);

    Data& m_data;
    int m_chartLines;
    WalkState m_s;
    std::unique_ptr<Cursor> m_cursor;
    QStringList m_fields;
    QVector<int> m_columnMap;
    QVector<int> m_groupIndex;
    QString m_error;
};

// Pages of linesPerPage lines each.
class Pages {
public:
    Pages(Data& data, int linesPerPage, int chartLines);
    ~Pages();

    // Lays out pages until `wanted` are known or the report ends.
    bool layOut(int wanted);
    // Lays out every page; progress(pagesSoFar) returning false stops (cancel).
    bool layOutAll(const std::function<bool(int)>& progress = {});

    bool finished() const { return m_finished; }
    int pageCount() const { return int(m_starts.size()); } // known so far
    QString error() const { return m_error; }

    // The lines of page k (from 0); laid out on demand. False on a failure.
    bool page(int k, QVector<Line>* lines);

    // Page starts found elsewhere (a counting pass on another thread).
    QVector<WalkState> starts() const { return m_starts; }
    void adoptStarts(const QVector<WalkState>& starts, bool finished);

    int linesPerPage() const { return m_lines; }

private:
    bool fill(QVector<Line>* out);
    bool fillNext(QVector<Line>* out);

    Data& m_data;
    int m_lines;
    Walker m_walker;
    QVector<WalkState> m_starts; // start of each known page
    int m_walkerPage = 0;        // the page whose start the walker stands at
    bool m_finished = false;
    QString m_error;
};

} // namespace Report
