#pragma once

#include "reportdata.h"
#include "reportspool.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

// The layout of a report in lines: pages of a fixed number of lines, laid
// out as they are needed. The data of each section is read once, in its
// order, and kept in a spool (reportspool.h) with the walk's state at the
// start of every page, so any page is laid out again from its start without
// running a statement again, and memory does not grow with the rows.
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
    double scaleMax = 0; // the axis end shared by the blocks of one chart (0: their own)
};

struct Accumulator {
    qint64 rows = 0;  // values seen (not Null)
    qint64 whole = 0; // sum of the values as printed, in their printed units
    double raw = 0;   // sum of the values as they are, for an average
};

// Where the walk through a report stands; saved at the start of every page.
struct WalkState {
    enum Phase { Begin, Rows, End, Done };
    int section = 0;
    Phase phase = Begin;
    qint64 offset = 0;               // rows of the section read so far
    qint64 rowAt = -1;               // the spool position of the section's next row
    QVector<QVariantList> groupRows; // first row of each open group (empty: none open)
    QVector<qint64> groupCounts;
    QVector<QVector<Accumulator>> groupTotals; // per level, per column
    QVector<Accumulator> grandTotals;
    QList<Line> queue; // lines made from rows already read

    QByteArray save() const;
    static bool load(const QByteArray& bytes, WalkState* state);
};

// How pages are measured.
struct PageSize {
    int lines = 60;      // lines of a page's body
    int chartLines = 10; // the most lines one chart block takes
    // Lines the column headings of each section take (1 when not given).
    QVector<int> headingLines;
};

// The rows of the section being read for the first time, from the data.
class Feed {
public:
    explicit Feed(Data& data) : m_data(data) {}
    bool open(int section, QStringList* fields, QString* error);
    bool next(QVariantList* row, QString* error); // false at the end, or with *error
    Data& data() { return m_data; }

private:
    Data& m_data;
    int m_section = -1;
    std::unique_ptr<Cursor> m_cursor;
};

// Walks a report line by line.
class Walker {
public:
    // feed: null for a walk that only reads what the spool holds.
    Walker(const Definition& definition, const Parameters& parameters, const PageSize& size,
           std::shared_ptr<Spool> spool, Feed* feed);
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
    bool nextRow(QVariantList* row, bool* end);
    bool prepareSection();
    void resetSection();
    void pushFooter(int level);
    void pushChart();
    // The values of a row a text names ("{Tag}"), and the report's parameters.
    QHash<QString, QString> rowTexts(const QVariantList& row, const QSet<QString>& named) const;
    QStringList totalCells(const QVector<Accumulator>& totals) const;
    void fail(const QString& what);

    const Definition& m_def;
    const Parameters& m_params;
    PageSize m_size;
    std::shared_ptr<Spool> m_spool;
    Spool::Reader m_reader;
    Feed* m_feed;
    WalkState m_s;
    int m_prepared = -1;      // the section whose fields are mapped below
    qint64 m_sectionEnd = -1; // where its rows end in the spool, once known
    QStringList m_fields;
    QStringList m_fieldKeys;              // the fields' names in lower case
    QVector<int> m_fieldColumns;          // each field's column (-1: none)
    QVector<QSet<QString>> m_headerNames; // what each group's header names
    QVector<QSet<QString>> m_footerNames;
    QHash<QString, QString> m_paramTexts;
    QVector<int> m_columnMap;
    QVector<int> m_groupIndex;
    QString m_error;
};

// Pages of a report.
class Pages {
public:
    // Lays out the report from its data, into a spool of its own.
    Pages(Data& data, int linesPerPage, int chartLines);
    Pages(Data& data, const PageSize& size, std::shared_ptr<Spool> spool = {});
    // Reads the pages another Pages (on another thread) lays out into `spool`.
    Pages(const Definition& definition, const Parameters& parameters, const PageSize& size,
          std::shared_ptr<Spool> spool);
    ~Pages();

    // Lays out pages until `wanted` are known or the report ends.
    bool layOut(int wanted);
    // Lays out every page; progress(pagesSoFar) returning false stops (cancel).
    bool layOutAll(const std::function<bool(int)>& progress = {});

    bool finished() const;
    // Pages known so far (all of them once finished()).
    int pageCount() const;
    QString error() const { return m_error; }

    // The lines of page k (from 0); laid out on demand. False on a failure.
    bool page(int k, QVector<Line>* lines);

    std::shared_ptr<Spool> spool() const { return m_spool; }
    const PageSize& size() const { return m_size; }

private:
    void start();
    bool fill(QVector<Line>* out, bool record);
    bool fillNext(QVector<Line>* out);
    bool restoreTo(int page);

    Definition m_def;
    Parameters m_params;
    PageSize m_size;
    std::shared_ptr<Spool> m_spool;
    std::unique_ptr<Spool::Reader> m_states;
    std::unique_ptr<Feed> m_feed;
    std::unique_ptr<Walker> m_walker;
    int m_known = 1;      // page starts known (the writing side)
    int m_walkerPage = 0; // the page whose start the walker stands at
    QString m_error;
};

// The rows of a section as a spool holds them, once its section was read whole
// (the CSV export of a laid-out report reads them there).
std::unique_ptr<Cursor> spooledRows(std::shared_ptr<Spool> spool, int section, QString* error);

} // namespace Report
