#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

// A report as its file in REPORTS/ declares it (JSON; see REPORTS/README.md):
// title, page, the parameter tables it reads, and one or more sections, each
// with its data (SQL or a named provider), groups, columns and totals.
namespace Report {

enum class Format { Text, Integer, Decimal, Money, Date, YesNo };
enum class Align { Left, Right, Centre };
enum class Total { None, Sum, Count, Average };

struct Column {
    QString heading;
    QString field;
    Format format = Format::Text;
    int decimals = 0; // for Decimal
    Align align = Align::Left;
    double width = 1; // share of the page width, relative to the other columns
    Total total = Total::None;
    bool printed = true; // false: in the CSV export only, not on the page
};

struct Group {
    QString field;  // consecutive rows with the same value form one group
    QString header; // text above the group; {Field} takes the group's first row
    QString footer; // text of the subtotal line; {count} is the group's row count
};

struct Chart {
    QString title;
    QString labelField;      // one bar (or stack) per row
    QStringList valueFields; // one series each, named by its column's heading
    bool stacked = true;
};

struct Section {
    QString title;
    QString sql;      // a SELECT with named parameters, or
    QString provider; // the name of a data provider in core
    QVector<Group> groups;
    QVector<Column> columns;
    bool grandTotal = false;
    QString totalLabel; // text of the grand-total line; {count} is the row count
    QString emptyText;  // printed when the data has no row; {animalid} etc. allowed
    std::optional<Chart> chart;

    int columnOf(const QString& field) const; // -1 when no column shows the field
    bool hasHeadings() const;                 // false when every heading is empty
};

struct Definition {
    QString fileName; // as loaded, for messages
    QString title;
    QString subtitle; // e.g. "From {datefrom} to {dateto}"
    bool landscape = false;
    QStringList parameterTables; // "DateRangeReports", "AnimalIDLookup"
    QVector<Section> sections;

    bool readsDateRange() const;
    bool readsAnimal() const;
};

struct Loaded {
    bool ok = false;
    Definition definition;
    QString error; // names the file and the fault
};

// Reads a report file; a missing, unreadable or broken file gives an error.
Loaded load(const QString& path);
// Reads the text of a report file; fileName only names it in errors.
Loaded parse(const QByteArray& json, const QString& fileName);

// The named parameters a statement may use, and the table each comes from.
// "today" is the program's clock.
QStringList knownParameters();
// The names of ":name" parameters in a statement, outside quotes and comments.
QStringList parametersIn(const QString& sql);

// A value as the report prints it (money "$1,234.50", dates "MM/dd/yyyy").
QString formatValue(const Column& column, const QVariant& value);
// A value as a CSV cell carries it: numbers plain, dates "MM/dd/yyyy",
// text as it is (the CSV writer guards it).
QString plainValue(const Column& column, const QVariant& value);
bool isNumeric(Format format);

// Replaces {name} with values; names not in the map are left as they are.
// {name:one|many} gives the word that goes with the number in {name}:
// "{count} {count:event|events}" reads "1 event", "2 events".
QString fillIn(const QString& text, const QHash<QString, QString>& values);
// The names fillIn() looks up for `text`, in lower case.
QSet<QString> placeholders(const QString& text);

} // namespace Report
