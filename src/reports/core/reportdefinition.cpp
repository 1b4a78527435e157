/*
 * Reads a JSON report file into a Definition, and turns data values and texts with placeholders
 * into what is shown or exported. load fetches the bytes and parse checks them; readSection and
 * readColumn read the parts and report to one Reader, which keeps the first fault. Reading goes on
 * after a fault, and parse decides at the end: a whole definition with ok set, or an error text
 * and an empty definition. Later, formatValue and plainValue apply a column's format to a value,
 * while fillIn and placeholders share one syntax for names in braces.
 */
#include "reportdefinition.h"

#include "reportsql.h"

#include "db/dates.h"
#include "db/money.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace Report {

// Gives the first column that shows the field, in any case, or -1. The chart check below and the
// CSV group fields use it to learn whether a column exists.
int Section::columnOf(const QString& field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Section::hasHeadings() const
{
    for (const Column& c : columns)
        if (!c.heading.isEmpty())
            return true;
    return false;
}

// Rests on the tables the file declares, not on its statements. parse refuses a statement that
// uses :datefrom or :dateto when this is false.
bool Definition::readsDateRange() const
{
    return parameterTables.contains(QStringLiteral("DateRangeReports"), Qt::CaseInsensitive);
}

bool Definition::readsAnimal() const
{
    return parameterTables.contains(QStringLiteral("AnimalIDLookup"), Qt::CaseInsensitive);
}

// These are the names Parameters::value answers to, and readSection refuses all others. A new
// parameter therefore has to be added in both places.
QStringList knownParameters()
{
    return {QStringLiteral("datefrom"), QStringLiteral("dateto"), QStringLiteral("animalid"),
            QStringLiteral("today")};
}

// The names come back in lower case, once each, in the order of first use: "d >= :DateFrom AND d
// <= :dateto AND n <> 'a:b'" gives datefrom, dateto. Colons in quoted text and in -- comments are
// passed over.
QStringList parametersIn(const QString& sql)
{
    QStringList names;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote needs no case of its own: 'it''s' is read as two quoted pieces side
            // by side. A quote that is not closed ends the scan, and the names found so far are
            // returned.
            const int end = int(sql.indexOf(c, i + 1));
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toLower();
            if (!names.contains(name))
                names << name;
            i = j - 1;
        }
    }
    return names;
}

namespace {

// Collects the first fault with where it is in the file.
class Reader {
public:
    explicit Reader(QString fileName) : m_file(std::move(fileName)) {}

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Later faults are dropped, so the order of the checks decides which one the user reads.
    // Nothing is thrown; the caller carries on with whatever value it has.
    void fail(const QString& where, const QString& what)
    {
        if (m_error.isEmpty())
            m_error = where.isEmpty() ? what : QStringLiteral("%1: %2").arg(where, what);
    }

    // Every key of the object must be one of the known ones, so a misspelt
    // key is reported instead of silently ignored.
    void onlyKeys(const QJsonObject& o, const QString& where, const QStringList& known)
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!known.contains(it.key()))
                fail(where, QStringLiteral("unknown key \"%1\" (known keys: %2)")
                                .arg(it.key(), known.join(QStringLiteral(", "))));
    }

    // An absent key gives an empty text and is a fault only when required. A list such as ["SELECT
    // a", "FROM b"] is joined with newlines, so each entry stays a line of its own, which
    // readSection needs to tell the line of a fault.
    QString text(const QJsonObject& o, const QString& key, const QString& where,
                 bool required = false)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) {
            if (required)
                fail(where, QStringLiteral("\"%1\" is missing").arg(key));
            return QString();
        }
        if (v.isArray()) { // long statements may be written as a list of lines
            QStringList lines;
            for (const QJsonValue& line : v.toArray()) {
                if (!line.isString()) {
                    fail(where, QStringLiteral("\"%1\" must be text or a list of texts").arg(key));
                    return QString();
                }
                lines << line.toString();
            }
            return lines.join(QLatin1Char('\n'));
        }
        if (!v.isString()) {
            fail(where, QStringLiteral("\"%1\" must be text").arg(key));
            return QString();
        }
        if (required && v.toString().trimmed().isEmpty())
            fail(where, QStringLiteral("\"%1\" is empty").arg(key));
        return v.toString();
    }

    // An absent key counts as false without a fault. A value of another type is reported and then
    // counts as false too.
    bool flag(const QJsonObject& o, const QString& key, const QString& where)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            fail(where, QStringLiteral("\"%1\" must be true or false").arg(key));
        return v.toBool();
    }

    QString m_file;
    QString m_error;
};

// "decimal" gives 1 decimal and "decimal:3" gives 3, while "decimal:7" does not match and returns
// false. *decimals is written for the decimal formats only, and neither output is touched on
// failure.
bool formatFromText(const QString& text, Format* format, int* decimals)
{
    static const QHash<QString, Format> plain = {
        {"text", Format::Text}, {"integer", Format::Integer}, {"money", Format::Money},
        {"date", Format::Date}, {"yesno", Format::YesNo},
    };
    const QString t = text.trimmed().toLower();
    if (plain.contains(t)) {
        *format = plain.value(t);
        return true;
    }
    static const QRegularExpression decimal(QStringLiteral("^decimal(?::([0-6]))?$"));
    const auto m = decimal.match(t);
    if (!m.hasMatch())
        return false;
    *format = Format::Decimal;
    *decimals = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
    return true;
}

// Returns a column even after a fault, filled as far as it could be read. That does no harm,
// because parse empties the whole definition once a fault is known.
Column readColumn(Reader& r, const QJsonValue& value, const QString& where)
{
    Column c;
    if (!value.isObject()) {
        r.fail(where, QStringLiteral("a column must be an object"));
        return c;
    }
    const QJsonObject o = value.toObject();
    r.onlyKeys(o, where, {"heading", "field", "format", "align", "width", "total", "print"});
    c.field = r.text(o, QStringLiteral("field"), where, true);
    c.heading = r.text(o, QStringLiteral("heading"), where);
    const QString format = r.text(o, QStringLiteral("format"), where);
    if (!format.isEmpty() && !formatFromText(format, &c.format, &c.decimals))
        r.fail(where, QStringLiteral("unknown format \"%1\" (text, integer, decimal, decimal:N, "
                                     "money, date, yesno)")
                          .arg(format));
    // The default depends on the format, so it is set after the format is read and before "align"
    // can override it.
    c.align = isNumeric(c.format) ? Align::Right : Align::Left;
    const QString align = r.text(o, QStringLiteral("align"), where).toLower();
    if (align == QLatin1String("left"))
        c.align = Align::Left;
    else if (align == QLatin1String("right"))
        c.align = Align::Right;
    else if (align == QLatin1String("centre") || align == QLatin1String("center"))
        c.align = Align::Centre;
    else if (!align.isEmpty())
        r.fail(where, QStringLiteral("unknown alignment \"%1\" (left, right, centre)").arg(align));
    const QJsonValue width = o.value(QStringLiteral("width"));
    if (!width.isUndefined()) {
        // Accepts numbers above 0 up to and including 1000. On a fault c.width keeps its default.
        if (!width.isDouble() || width.toDouble() <= 0 || width.toDouble() > 1000)
            r.fail(where, QStringLiteral("\"width\" must be a number above 0"));
        else
            c.width = width.toDouble();
    }
    // flag() gives false for an absent key, so it is asked only when the key is there. Otherwise
    // each column that says nothing about printing would be set to not printed.
    if (o.contains(QStringLiteral("print")))
        c.printed = r.flag(o, QStringLiteral("print"), where);
    const QString total = r.text(o, QStringLiteral("total"), where).toLower();
    if (total == QLatin1String("sum"))
        c.total = Total::Sum;
    else if (total == QLatin1String("count"))
        c.total = Total::Count;
    else if (total == QLatin1String("average"))
        c.total = Total::Average;
    else if (!total.isEmpty())
        r.fail(where, QStringLiteral("unknown total \"%1\" (sum, count, average)").arg(total));
    // A count only needs rows, so it is allowed on any format; a sum or an average needs values
    // that can be added.
    if ((c.total == Total::Sum || c.total == Total::Average) && !isNumeric(c.format))
        r.fail(where, QStringLiteral("a %1 needs a number, money or integer column").arg(total));
    return c;
}

// sqlLines gives, for each line of the section's statement, the file line it stands on. It is
// empty when those lines are not known.
Section readSection(Reader& r, const QJsonValue& value, const QString& where,
                    const QVector<int>& sqlLines)
{
    Section s;
    if (!value.isObject()) {
        r.fail(where, QStringLiteral("a section must be an object"));
        return s;
    }
    const QJsonObject o = value.toObject();
    r.onlyKeys(o, where,
               {"title", "sql", "provider", "groups", "columns", "grandTotal", "totalLabel",
                "emptyText", "chart"});
    s.title = r.text(o, QStringLiteral("title"), where);
    const QString sql = r.text(o, QStringLiteral("sql"), where);
    // The trimmed copy is the one that runs. The untrimmed text is kept for checkStatement,
    // because the offset of a fault must count the leading lines as well.
    s.sql = sql.trimmed();
    s.provider = r.text(o, QStringLiteral("provider"), where).trimmed();
    // Semicolons at the end go one at a time, so "SELECT 1;;" becomes "SELECT 1".
    while (s.sql.endsWith(QLatin1Char(';')))
        s.sql.chop(1);
    // The two are equal when both are empty or both are filled, and each of these is a fault.
    if (s.sql.isEmpty() == s.provider.isEmpty())
        r.fail(where, QStringLiteral("give either \"sql\" or \"provider\", not both or neither"));
    if (!s.sql.isEmpty()) {
        // The fault is told with the line of the file it stands on.
        const StatementFault fault = checkStatement(sql);
        if (fault.found()) {
            // The newlines before the fault give its line within the statement, counted from 0:
            // after two newlines it is entry 2 of sqlLines. When the list is shorter its last
            // entry serves, and without a list the message names the section alone.
            const int inStatement = int(sql.left(fault.offset).count(QLatin1Char('\n')));
            const int line = sqlLines.isEmpty() ? 0 : sqlLines.value(inStatement, sqlLines.last());
            r.fail(line > 0 ? QStringLiteral("%1, line %2").arg(where).arg(line) : where,
                   fault.reason);
        }
        for (const QString& p : parametersIn(s.sql))
            if (!knownParameters().contains(p))
                r.fail(where, QStringLiteral("unknown parameter :%1 (known: :%2)")
                                  .arg(p, knownParameters().join(QStringLiteral(", :"))));
    }
    s.grandTotal = r.flag(o, QStringLiteral("grandTotal"), where);
    s.totalLabel = r.text(o, QStringLiteral("totalLabel"), where);
    s.emptyText = r.text(o, QStringLiteral("emptyText"), where);

    // The columns have to be read before the chart, whose values are looked up among them.
    const QJsonValue columns = o.value(QStringLiteral("columns"));
    if (!columns.isArray() || columns.toArray().isEmpty())
        r.fail(where, QStringLiteral("\"columns\" must be a list of at least one column"));
    const QJsonArray columnList = columns.toArray();
    for (int i = 0; i < columnList.size(); ++i)
        s.columns << readColumn(r, columnList[i],
                                QStringLiteral("%1, column %2").arg(where).arg(i + 1));

    const QJsonValue groups = o.value(QStringLiteral("groups"));
    if (!groups.isUndefined() && !groups.isArray())
        r.fail(where, QStringLiteral("\"groups\" must be a list"));
    // toArray() on anything but a list gives an empty one, so the loop does nothing when "groups"
    // is absent or was just reported.
    const QJsonArray groupList = groups.toArray();
    for (int i = 0; i < groupList.size(); ++i) {
        const QString at = QStringLiteral("%1, group %2").arg(where).arg(i + 1);
        if (!groupList[i].isObject()) {
            r.fail(at, QStringLiteral("a group must be an object"));
            continue;
        }
        const QJsonObject g = groupList[i].toObject();
        r.onlyKeys(g, at, {"field", "header", "footer"});
        // The parts in braces are evaluated from left to right, so a missing field is reported
        // ahead of a fault in the header or footer. Whether the data has the field can only be
        // checked by mapColumns, once the cursor's fields are known.
        s.groups << Group{r.text(g, QStringLiteral("field"), at, true),
                          r.text(g, QStringLiteral("header"), at),
                          r.text(g, QStringLiteral("footer"), at)};
    }

    const QJsonValue chart = o.value(QStringLiteral("chart"));
    if (!chart.isUndefined()) {
        const QString at = where + QStringLiteral(", chart");
        if (!chart.isObject()) {
            r.fail(at, QStringLiteral("a chart must be an object"));
        } else {
            const QJsonObject c = chart.toObject();
            r.onlyKeys(c, at, {"title", "label", "values", "stacked"});
            Chart ch;
            ch.title = r.text(c, QStringLiteral("title"), at);
            ch.labelField = r.text(c, QStringLiteral("label"), at, true);
            // A chart is stacked unless the file says false; a value of another type also leaves
            // it stacked.
            ch.stacked = c.value(QStringLiteral("stacked")).toBool(true);
            const QJsonArray values = c.value(QStringLiteral("values")).toArray();
            for (const QJsonValue& v : values) {
                const int col = s.columnOf(v.toString());
                if (col < 0 || !isNumeric(s.columns[col].format))
                    r.fail(at, QStringLiteral("\"%1\" is not a number column of the section")
                                   .arg(v.toString()));
                ch.valueFields << v.toString();
            }
            if (ch.valueFields.isEmpty())
                r.fail(at, QStringLiteral("\"values\" must name at least one column"));
            s.chart = ch;
        }
    }
    return s;
}

} // namespace

// Works in stages: the JSON syntax, the keys at the top, each section, and last the match between
// statements and declared tables. Nothing is read from disk here; fileName is kept in the
// definition, and its last part goes into the messages.
Loaded parse(const QByteArray& json, const QString& fileName)
{
    Loaded out;
    const QString name = QFileInfo(fileName).fileName();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Line and column help whoever edits the file.
        const QByteArray head = json.left(parseError.offset);
        const int line = int(head.count('\n')) + 1;
        const int column = int(parseError.offset - head.lastIndexOf('\n'));
        out.error = QStringLiteral("The report file %1 is broken: %2 at line %3, column %4.")
                        .arg(name, parseError.errorString())
                        .arg(line)
                        .arg(column);
        return out;
    }
    if (!doc.isObject()) {
        out.error =
            QStringLiteral("The report file %1 is broken: it must hold one JSON object.").arg(name);
        return out;
    }
    Reader r(name);
    const QJsonObject o = doc.object();
    Definition& d = out.definition;
    d.fileName = fileName;
    r.onlyKeys(o, QString(),
               {"title", "subtitle", "orientation", "parameters", "sections", "comment"});
    d.title = r.text(o, QStringLiteral("title"), QString(), true);
    d.subtitle = r.text(o, QStringLiteral("subtitle"), QString());
    const QString orientation = r.text(o, QStringLiteral("orientation"), QString()).toLower();
    if (orientation == QLatin1String("landscape"))
        d.landscape = true;
    else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
        r.fail(QString(),
               QStringLiteral("unknown orientation \"%1\" (portrait, landscape)").arg(orientation));
    const QJsonValue params = o.value(QStringLiteral("parameters"));
    for (const QJsonValue& p : params.toArray()) {
        const QString table = p.toString();
        // The name is accepted in any case and stored as the file spells it, so later comparisons
        // have to ignore case too, as readsDateRange and readsAnimal do.
        if (table.compare(QLatin1String("DateRangeReports"), Qt::CaseInsensitive) != 0 &&
            table.compare(QLatin1String("AnimalIDLookup"), Qt::CaseInsensitive) != 0)
            r.fail(QString(), QStringLiteral("unknown parameter table \"%1\" (DateRangeReports, "
                                             "AnimalIDLookup)")
                                  .arg(table));
        d.parameterTables << table;
    }
    if (!params.isUndefined() && !params.isArray())
        r.fail(QString(), QStringLiteral("\"parameters\" must be a list"));

    const QJsonArray sections = o.value(QStringLiteral("sections")).toArray();
    if (sections.isEmpty())
        r.fail(QString(), QStringLiteral("\"sections\" must be a list of at least one section"));
    const QVector<QVector<int>> sqlLines = statementLines(json);
    // value(i) gives an empty list where statementLines has no entry for a section, and a fault is
    // then told without its line.
    for (int i = 0; i < sections.size(); ++i)
        d.sections << readSection(r, sections[i], QStringLiteral("section %1").arg(i + 1),
                                  sqlLines.value(i));

    // A statement may only use the parameters of the tables the report declares.
    for (int i = 0; i < d.sections.size() && !r.failed(); ++i) {
        // Reached only while no fault is known. :today is not checked, because it comes from the
        // clock and needs no table.
        const QStringList used = parametersIn(d.sections[i].sql);
        if (!d.readsDateRange() &&
            (used.contains(QLatin1String("datefrom")) || used.contains(QLatin1String("dateto"))))
            r.fail(QStringLiteral("section %1").arg(i + 1),
                   QStringLiteral(":datefrom and :dateto need \"DateRangeReports\" in "
                                  "\"parameters\""));
        if (!d.readsAnimal() && used.contains(QLatin1String("animalid")))
            r.fail(QStringLiteral("section %1").arg(i + 1),
                   QStringLiteral(":animalid needs \"AnimalIDLookup\" in \"parameters\""));
    }

    if (r.failed()) {
        out.error = QStringLiteral("The report file %1 is broken: %2.").arg(name, r.error());
        // Emptied so that a caller who overlooks ok does not run a report that was read only in
        // part.
        out.definition = Definition();
        return out;
    }
    out.ok = true;
    return out;
}

// A file that is absent and one that cannot be opened get different messages, and the first names
// the folder searched. The full path goes on to parse, so the definition keeps it while the
// messages show the bare name.
Loaded load(const QString& path)
{
    Loaded out;
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        out.error = QStringLiteral("The report file %1 was not found in %2.")
                        .arg(name, QFileInfo(path).absolutePath());
        return out;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        out.error =
            QStringLiteral("The report file %1 cannot be read: %2.").arg(name, file.errorString());
        return out;
    }
    const QByteArray bytes = file.readAll();
    return parse(bytes, path);
}

// Decides the default alignment, which columns can be summed, averaged or charted, and which CSV
// cells count as text. A new number format has to be added here to behave like the others.
bool isNumeric(Format format)
{
    return format == Format::Integer || format == Format::Decimal || format == Format::Money;
}

// A value that is no number, or is NaN, comes back as its own text instead of a false 0. With one
// decimal, 1234.5 gives "1,234.5" when grouped and "1234.5" when not. English is fixed, so the
// separators do not change with the computer's language.
static QString decimalText(const QVariant& value, int decimals, bool grouped)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || std::isnan(d))
        return value.toString();
    return grouped ? QLocale(QLocale::English).toString(d, 'f', decimals)
                   : QString::number(d, 'f', decimals);
}

// Null gives an empty text, which keeps a missing value apart from 0 or No. Numbers, money and
// dates that cannot be read in their format fall back to the stored text, so odd data stays
// visible.
QString formatValue(const Column& column, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (column.format) {
    case Format::Text:
        return value.toString();
    case Format::Integer:
        return decimalText(value, 0, true);
    case Format::Decimal:
        return decimalText(value, column.decimals, true);
    case Format::Money: {
        const auto m = Money::fromStored(value);
        return m ? m->roundedToCents().format(MoneyFormat::Entry) : value.toString();
    }
    case Format::Date: {
        const QString shown = DateForm::displayFromStored(value);
        return shown.isEmpty() ? value.toString() : shown;
    }
    case Format::YesNo:
        // Any whole number but 0 is Yes, -1 included. Text that is no number converts to 0 and
        // shows as No.
        return value.toLongLong() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return value.toString();
}

// The form for export: numbers carry no thousands separators, so 1234 goes out as "1234" and not
// "1,234". Text, dates and yes/no values look the same as in formatValue.
QString plainValue(const Column& column, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (column.format) {
    case Format::Integer:
        return decimalText(value, 0, false);
    case Format::Decimal:
        return decimalText(value, column.decimals, false);
    case Format::Money: {
        const auto m = Money::fromStored(value);
        return m ? m->toPlainString(2) : value.toString();
    }
    default:
        return formatValue(column, value);
    }
}

// Goes through the text once from left to right and does not search inserted values again, so
// braces in the data stay as they are. Names are lowered before the lookup, so the keys of values
// must be lower case. An unknown placeholder stays in the text with its braces, where it can be
// noticed.
QString fillIn(const QString& text, const QHash<QString, QString>& values)
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('{'), i));
        const int close = open < 0 ? -1 : int(text.indexOf(QLatin1Char('}'), open));
        // Either no brace is left or the last one is not closed; the rest is copied as it stands.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString inner = text.mid(open + 1, close - open - 1);
        const int colon = int(inner.indexOf(QLatin1Char(':')));
        const int bar = int(inner.indexOf(QLatin1Char('|')));
        // A choice of words needs a name before the colon and a bar after it. Anything else is
        // looked up whole, as one name.
        if (colon > 0 && bar > colon) {
            // {count:event|events}: the word that goes with the number.
            auto it = values.constFind(inner.left(colon).toLower());
            if (it == values.constEnd()) {
                out += text.mid(open, close - open + 1);
            } else {
                bool isNumber = false;
                // Values arrive formatted, so the commas go first: "1,204" becomes 1204 and takes
                // the second word. Only 1 takes the first word; 0 and text that is no number take
                // the second.
                const double n = QString(*it).remove(QLatin1Char(',')).toDouble(&isNumber);
                out +=
                    isNumber && n == 1 ? inner.mid(colon + 1, bar - colon - 1) : inner.mid(bar + 1);
            }
        } else {
            auto it = values.constFind(inner.toLower());
            out += it != values.constEnd() ? *it : text.mid(open, close - open + 1);
        }
        i = close + 1;
    }
    return out;
}

// Reads names by fillIn's rules, lowered and without the choice of words: "{Count:event|events} on
// {today}" gives count and today. A change to the syntax has to be made in both functions, or the
// names found here will not be the ones filled in.
QSet<QString> placeholders(const QString& text)
{
    QSet<QString> names;
    for (int open = int(text.indexOf(QLatin1Char('{'))); open >= 0;
         open = int(text.indexOf(QLatin1Char('{'), open + 1))) {
        const int close = int(text.indexOf(QLatin1Char('}'), open));
        if (close < 0)
            break;
        const QString inner = text.mid(open + 1, close - open - 1);
        const int colon = int(inner.indexOf(QLatin1Char(':')));
        const int bar = int(inner.indexOf(QLatin1Char('|')));
        names.insert((colon > 0 && bar > colon ? inner.left(colon) : inner).toLower());
    }
    return names;
}

} // namespace Report
