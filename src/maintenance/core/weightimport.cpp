/*
 * Matches the lines of a weight file to active animals and stores them as rows of Weighing.
 * guessMapping() ties file columns to fields; check() and write() both go through checkLines(),
 * which fills a Plan to report and a parallel list of Line values ready to insert. write() repeats
 * the check inside its own transaction, so it relies on no earlier plan, and inserts only lines
 * marked good. A false return with an empty error text means the work was cancelled, and write()
 * depends on that convention.
 */
#include "weightimport.h"

#include "herdwriter.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace WeightImport {

using ImportValues::Problem;

namespace {

// Each key holds a list, not one id, so a tag shared by several active animals shows up as
// ambiguous instead of silently going to one of them.
struct Herd {
    QHash<QString, QList<qint64>> tags; // folded tag -> active animals
    QHash<QString, QList<qint64>> eids; // folded EID -> active animals
};

// Loads the lookup in one pass, so matching a line later costs a hash lookup and no query. Blank
// tags and EIDs are left out. A row whose sold or died box is NULL fails the comparison with 0 and
// does not count as active.
bool readHerd(const HerdAccess& db, Herd* herd, QString* error)
{
    EngineStatement s(db, "SELECT AnimalId, Tag, GenealogyCode FROM AnimalHeader "
                          "WHERE SoldCheckbox = 0 AND DiedCheckBox = 0");
    if (!s.ok()) {
        *error = db.lastError();
        return false;
    }
    while (s.step()) {
        const qint64 id = s.intAt(0);
        const QString tag = ImportValues::fold(s.textAt(1));
        const QString eid = ImportValues::fold(s.textAt(2));
        if (!tag.isEmpty())
            herd->tags[tag] << id;
        if (!eid.isEmpty())
            herd->eids[eid] << id;
    }
    // step() also returns false on an error, so only finished() tells a complete read from one
    // that broke off; a partial herd would report existing animals as missing.
    if (!s.finished()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

// The values of one file line, ready to insert. For a line with problems some of them may still be
// defaults, so read an entry only where Plan::lineOk is true for the same row.
struct Line {
    qint64 animal = 0;
    QDate date;
    double weight = 0;
};

// Tests every line and collects the problems instead of stopping at the first. Returns false only
// for a database error or a cancel; a file full of bad lines still returns true, with the faults
// in the plan.
bool checkLines(const HerdAccess& db, const CsvReader::Table& table, const Mapping& m,
                const QDate& today, Plan* plan, std::vector<Line>* lines, QString* error,
                const std::atomic<bool>* cancel,
                const std::function<void(qint64, qint64)>& progress)
{
    Herd herd;
    if (!readHerd(db, &herd, error))
        return false;
    // Prepared once and bound anew for each line that reaches the query.
    EngineStatement known(db, "SELECT 1 FROM Weighing WHERE AnimalId = ? AND WeighDate = ? "
                              "AND Weight = ?");
    if (!known.ok()) {
        *error = db.lastError();
        return false;
    }
    *plan = Plan();
    const qsizetype n = table.rowCount();
    plan->lines = n;
    // Lines start as good and lose the mark on a problem. This list and lines share the table's
    // row index.
    plan->lineOk.assign(size_t(n), true);
    lines->assign(size_t(n), Line());
    QHash<QString, qsizetype> seen; // animal|date|weight -> first line
    QSet<qint64> animals;
    // The file's own heading, so the user recognises the column, or the field's caption when no
    // column is mapped to it.
    auto heading = [&](Field f) {
        const int c = m.columnOf(f);
        return c >= 0 && c < table.headings.size() ? table.headings[c] : caption(f);
    };
    auto value = [&](qsizetype r, Field f) {
        const int c = m.columnOf(f);
        return c < 0 ? QStringView() : table.cell(r, c).trimmed();
    };
    for (qsizetype r = 0; r < n; ++r) {
        // True on rows 0, 1024, 2048 and so on, which keeps the cancel test and the progress call
        // cheap.
        if ((r & 0x3ff) == 0) {
            if (cancel && cancel->load()) {
                error->clear();
                return false;
            }
            if (progress)
                progress(r, n);
        }
        bool bad = false;
        // Reporting a problem also marks the line bad. The tests go on afterwards, so one line can
        // be listed several times, say for an unknown tag and a missing weight.
        auto problem = [&](Field f, QStringView v, const QString& text) {
            plan->problems << Problem{table.line(r), heading(f), v.toString(), text};
            bad = true;
        };
        Line& line = (*lines)[size_t(r)];
        // The electronic ID where the line has one, else the tag.
        const QStringView eid = value(r, Field::Eid);
        const QStringView tag = value(r, Field::Tag);
        // A filled EID decides alone: if it matches no animal, the line is a problem even when its
        // tag would have matched.
        const Field by = !eid.isEmpty() ? Field::Eid : Field::Tag;
        const QStringView id = by == Field::Eid ? eid : tag;
        if (id.isEmpty()) {
            problem(m.columnOf(Field::Tag) >= 0 ? Field::Tag : Field::Eid, id,
                    QStringLiteral("The line names no animal."));
        } else {
            // Folded the same way as the keys in readHerd(); a different folding here would miss
            // animals.
            const QList<qint64> found =
                (by == Field::Eid ? herd.eids : herd.tags).value(ImportValues::fold(id));
            const QString what = by == Field::Eid ? QStringLiteral("EID") : QStringLiteral("tag");
            if (found.isEmpty())
                problem(by, id, QStringLiteral("No active animal has this %1.").arg(what));
            else if (found.size() > 1)
                problem(by, id,
                        QStringLiteral("More than one active animal has this %1 (%2).")
                            .arg(what)
                            .arg(found.size()));
            else
                line.animal = found.first();
        }
        const QStringView w = value(r, Field::Weight);
        const std::optional<double> weight = ImportValues::readNumber(w, m.decimal);
        // An empty cell is tested first so that it gets its own message and not the one about
        // unreadable numbers.
        if (w.isEmpty())
            problem(Field::Weight, w, QStringLiteral("No weight is given."));
        else if (!weight)
            problem(Field::Weight, w, QStringLiteral("Does not read as a number."));
        else if (*weight <= 0)
            problem(Field::Weight, w, QStringLiteral("A weight must be more than 0."));
        else
            line.weight = *weight;
        if (m.columnOf(Field::Date) < 0) {
            line.date = m.dateForAll;
        } else {
            const QStringView d = value(r, Field::Date);
            line.date = DateColumn::read(d, m.dateForm, today);
            if (d.isEmpty())
                problem(Field::Date, d, QStringLiteral("No date is given."));
            else if (!line.date.isValid())
                problem(Field::Date, d,
                        QStringLiteral("Does not read as a date in the form %1.")
                            .arg(DateColumn::formName(m.dateForm)));
            else if (line.date > today)
                problem(Field::Date, d, QStringLiteral("The date lies after today."));
        }
        // Only a line without problems so far has a real animal id and weight to look up.
        if (!bad && line.date.isValid()) {
            const QString iso = line.date.toString(Qt::ISODate);
            known.bindInt(1, line.animal);
            known.bindText(2, iso);
            known.bindDouble(3, line.weight);
            const bool recorded = known.step();
            // No row found and a failed query both make step() return false. The second must end
            // the check, or a recorded weighing could pass as new.
            const bool read = recorded || known.finished();
            known.reset();
            if (recorded)
                problem(by, id, QStringLiteral("This weighing is already recorded."));
            else if (!read) {
                *error = db.lastError();
                return false;
            }
            // Built from the animal's id, not the text in the file, so a line naming an animal by
            // tag and another naming it by EID count as the same weighing if date and weight
            // agree.
            const QString key =
                QStringLiteral("%1|%2|%3").arg(line.animal).arg(iso).arg(line.weight);
            // The first of several equal lines is not blamed for the repetition; the later ones
            // point back to it. A repeated line that is also recorded already gets both problems.
            const auto first = seen.constFind(key);
            if (first != seen.cend())
                problem(by, id,
                        QStringLiteral("The same weighing is on line %1.").arg(table.line(*first)));
            else
                seen.insert(key, r);
        }
        if (bad)
            plan->lineOk[size_t(r)] = false;
        else
            animals.insert(line.animal);
    }
    plan->goodLines = std::count(plan->lineOk.begin(), plan->lineOk.end(), true);
    plan->animals = animals.size();
    return true;
}

} // namespace

QString caption(Field field)
{
    switch (field) {
    case Field::None:
        return QStringLiteral("(not brought in)");
    case Field::Tag:
        return QStringLiteral("Brand or Ear Tag #");
    case Field::Eid:
        return QStringLiteral("EID or Unique ID #");
    case Field::Weight:
        return QStringLiteral("Weight");
    case Field::Date:
        return QStringLiteral("Date Weighed");
    }
    return {};
}

// None is left out, since it stands for a column that is not brought in.
QList<Field> fields()
{
    return {Field::Tag, Field::Eid, Field::Weight, Field::Date};
}

// The words are compared with what headingKey() returns, so a new entry must be written in that
// form. An unknown heading gives None.
Field fieldForHeading(const QString& heading)
{
    static const QHash<QString, Field> words = {
        {"tag", Field::Tag},
        {"tagno", Field::Tag},
        {"eartag", Field::Tag},
        {"visualid", Field::Tag},
        {"vid", Field::Tag},
        {"animal", Field::Tag},
        {"animalid", Field::Tag},
        {"eid", Field::Eid},
        {"rfid", Field::Eid},
        {"electronicid", Field::Eid},
        {"uniqueid", Field::Eid},
        {"eidoruniqueid", Field::Eid},
        {"weight", Field::Weight},
        {"wt", Field::Weight},
        {"lbs", Field::Weight},
        {"lb", Field::Weight},
        {"kg", Field::Weight},
        {"liveweight", Field::Weight},
        {"grossweight", Field::Weight},
        {"date", Field::Date},
        {"weighdate", Field::Date},
        {"dateweighed", Field::Date},
        {"weighed", Field::Date},
        {"datetime", Field::Date},
    };
    return words.value(ImportValues::headingKey(heading), Field::None);
}

// Starts at 1 to pass over None. Give it a real column index, because unmapped fields hold -1.
Field Mapping::fieldOf(int fileColumn) const
{
    for (int f = 1; f < FieldCount; ++f)
        if (column[size_t(f)] == fileColumn)
            return Field(f);
    return Field::None;
}

// Proposes a mapping from the headings and cell contents. The source is left empty for the caller
// to fill in.
Mapping guessMapping(const CsvReader::Table& table, const QDate& today)
{
    Mapping m;
    m.dateForAll = today;
    for (int c = 0; c < table.headings.size(); ++c) {
        const Field f = fieldForHeading(table.headings[c]);
        // The first matching column keeps the field: with the headings eartag, tag and weight,
        // column 0 becomes the tag and column 1 stays unmapped.
        if (f != Field::None && m.columnOf(f) < 0)
            m.column[size_t(f)] = c;
    }
    if (const int c = m.columnOf(Field::Date); c >= 0)
        m.dateForm = DateColumn::guess(
                         table.rowCount(), [&](qsizetype r) { return table.cell(r, c); }, today)
                         .form;
    if (const int c = m.columnOf(Field::Weight); c >= 0)
        m.decimal = ImportValues::guessDecimalMark(table, {c});
    return m;
}

// A dry run: the prepared lines are dropped, and only the plan reaches the caller.
bool check(const HerdAccess& db, const CsvReader::Table& table, const Mapping& mapping,
           const QDate& today, Plan* plan, QString* error, const std::atomic<bool>* cancel,
           const std::function<void(qint64, qint64)>& progress)
{
    std::vector<Line> lines;
    return checkLines(db, table, mapping, today, plan, &lines, error, cancel, progress);
}

// The transaction is opened before the check, so the lines are tested and inserted within the same
// one. Each early return comes before COMMIT.
Written write(const QString& databasePath, const CsvReader::Table& table, const Mapping& mapping,
              const QDate& today, bool goodLinesOnly, const std::atomic<bool>* cancel,
              const std::function<void(qint64, qint64)>& progress)
{
    Written out;
    HerdWriter w(databasePath);
    if (!w.isOpen() || !w.begin()) {
        out.error = w.error();
        return out;
    }
    const qsizetype n = table.rowCount();
    std::vector<Line> lines;
    // The check is the first half of the progress. With 3,000 rows it reports 0, 1024 and 2048 of
    // 6,000, and the inserts go on with 3000, 4024 and 5048.
    if (!checkLines(w.access(), table, mapping, today, &out.plan, &lines, &out.error, cancel,
                    [&](qint64 d, qint64) {
                        if (progress)
                            progress(d, 2 * n);
                    })) {
        out.cancelled = out.error.isEmpty();
        return out;
    }
    // With 9 good lines out of 10, this refuses a full import but lets a good-lines import
    // through. With no good line, or an empty file, both are refused.
    if (out.plan.goodLines == 0 || (!goodLinesOnly && out.plan.goodLines < out.plan.lines)) {
        out.refused = true;
        return out;
    }
    EngineStatement insert(w.access(), "INSERT INTO Weighing (AnimalId, WeighDate, Weight, "
                                       "Source) VALUES (?, ?, ?, ?)");
    if (!insert.ok()) {
        w.fail();
        out.error = w.error();
        return out;
    }
    for (qsizetype r = 0; r < n; ++r) {
        if ((r & 0x3ff) == 0) {
            if (cancel && cancel->load()) {
                out.cancelled = true;
                return out;
            }
            if (progress)
                progress(n + r, 2 * n);
        }
        if (!out.plan.lineOk[size_t(r)])
            continue;
        const Line& line = lines[size_t(r)];
        insert.bindInt(1, line.animal);
        insert.bindText(2, line.date.toString(Qt::ISODate));
        insert.bindDouble(3, line.weight);
        insert.bindText(4, mapping.source);
        if (!insert.run()) {
            w.fail();
            out.error = w.error();
            return out;
        }
        // Counts inserts made so far, so after a later failure or cancel it can be above 0 with
        // nothing committed; trust it only together with ok.
        ++out.weighings;
    }
    // Only a successful commit sets ok; until then none of the inserted rows is lasting.
    if (!w.exec("COMMIT")) {
        out.error = w.error();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace WeightImport
