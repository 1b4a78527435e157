/*
 * Turns a parsed CSV table into new animals of the herd. A mapping ties file columns to fields;
 * the check turns each row into typed values and gathers problems in a Plan, first row by row,
 * then against the herd's tags and the file's other rows. Writing takes the write lock, repeats
 * the same check on the locked herd, adds the agreed breeds and locations, hands out the animal
 * ids in advance and inserts the good rows, with one COMMIT at the end. The rows, their
 * good-or-bad flags and their new ids all share the table's row index.
 */
#include "animalimport.h"

#include "db/database.h"
#include "db/dates.h"
#include "herdwriter.h"
#include "widgets/core/textlimit.h"

#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace AnimalImport {

using ImportValues::Problem;

namespace {

// info() uses a field's number as the index into this list, so the entries must stand in the order
// of the Field values, with None at 0. The last number is the longest text in characters, and 0
// sets no limit.
const QList<FieldInfo>& table()
{
    static const QList<FieldInfo> t = {
        {Field::None, QStringLiteral("(not brought in)"), Kind::Text, 0},
        {Field::Tag, QStringLiteral("Brand or Ear Tag #"), Kind::Text, 5},
        {Field::Eid, QStringLiteral("EID or Unique ID #"), Kind::Text, 15},
        {Field::Type, QStringLiteral("Type of Animal"), Kind::Type, 0},
        {Field::Breed, QStringLiteral("Breed"), Kind::Lookup, 30},
        {Field::Location, QStringLiteral("Location"), Kind::Lookup, 30},
        {Field::Dob, QStringLiteral("Date of Birth"), Kind::Date, 0},
        {Field::BirthWeight, QStringLiteral("Birth Weight"), Kind::Weight, 0},
        {Field::PurchaseDate, QStringLiteral("Purchase Date"), Kind::Date, 0},
        {Field::PurchasePrice, QStringLiteral("Purchase Price"), Kind::Money, 0},
        {Field::WeaningDate, QStringLiteral("Weaning Date"), Kind::Date, 0},
        {Field::WeaningWeight, QStringLiteral("Weaning Weight"), Kind::Weight, 0},
        {Field::YearlingWeight, QStringLiteral("Yearling Weight"), Kind::Weight, 0},
        {Field::YearlingDate, QStringLiteral("Yearling Weight Date"), Kind::Date, 0},
        {Field::SireTag, QStringLiteral("Sire Tag"), Kind::Parent, 0},
        {Field::DamTag, QStringLiteral("Dam Tag"), Kind::Parent, 0},
        {Field::Color, QStringLiteral("Color"), Kind::Text, 50},
        {Field::Grade, QStringLiteral("Grade"), Kind::Text, 5},
        {Field::Description, QStringLiteral("Description"), Kind::Text, 0},
        {Field::User1, QStringLiteral("User Field 1"), Kind::Text, 255},
        {Field::User2, QStringLiteral("User Field 2"), Kind::Text, 255},
    };
    return t;
}

// Headings as spreadsheets name the fields, reduced by ImportValues::headingKey.
const QHash<QString, Field>& headingWords()
{
    static const QHash<QString, Field> words = [] {
        QHash<QString, Field> w;
        // A word listed under two fields would end up with the later one, since insert replaces an
        // entry that is already there.
        auto add = [&w](Field f, std::initializer_list<const char*> keys) {
            for (const char* k : keys)
                w.insert(QString::fromLatin1(k), f);
        };
        add(Field::Tag, {"tag", "tagno", "tagnumber", "eartag", "eartagno", "brand",
                         "brandoreartag", "visualid", "vid", "animaltag", "cowtag"});
        add(Field::Eid, {"eid", "rfid", "electronicid", "uniqueid", "eidoruniqueid",
                         "eidoruniqueidno", "genealogycode", "eidno", "eidnumber"});
        add(Field::Type,
            {"type", "typeofanimal", "animaltype", "kind", "class", "sex", "category"});
        add(Field::Breed, {"breed", "breedname"});
        add(Field::Location, {"location", "pasture", "paddock", "pen", "field", "lot"});
        add(Field::Dob, {"dob", "birthdate", "dateofbirth", "born", "birthday", "datebirth"});
        add(Field::BirthWeight, {"birthweight", "bw", "birthwt", "bwt"});
        add(Field::PurchaseDate, {"purchasedate", "datepurchased", "dateacquired", "acquired",
                                  "datebought", "boughton"});
        add(Field::PurchasePrice, {"purchaseprice", "price", "pricepaid", "cost", "purchasecost"});
        add(Field::WeaningDate, {"weaningdate", "weandate", "weaned", "dateweaned"});
        add(Field::WeaningWeight, {"weaningweight", "weanweight", "ww", "weaningwt", "weanwt"});
        add(Field::YearlingWeight, {"yearlingweight", "yearlingwt", "yw"});
        add(Field::YearlingDate, {"yearlingdate", "yearlingweightdate", "yearlingwtdate"});
        add(Field::SireTag, {"sire", "siretag", "siretagno", "sireid", "bull"});
        add(Field::DamTag, {"dam", "damtag", "damtagno", "damid", "mother"});
        add(Field::Color, {"color", "colour"});
        add(Field::Grade, {"grade"});
        add(Field::Description,
            {"description", "notes", "note", "comments", "comment", "remarks", "desc"});
        add(Field::User1, {"userfield1", "user1"});
        add(Field::User2, {"userfield2", "user2"});
        return w;
    }();
    return words;
}

// The herd as the checks need it, read from one connection.
struct Herd {
    QHash<QString, qint64> types; // folded name -> id
    QStringList typeNames;        // in id order, for the message
    // Ids of the types whose animals can be named as a sire. This set stays as it is here, while
    // readLists adds types to damTypes by name.
    QSet<qint64> sireTypes{2, 10, 11};
    QSet<qint64> damTypes{3};
    QHash<QString, qint64> breeds;    // folded -> id (the first entered)
    QHash<QString, qint64> locations; // folded -> id
    // Counts only animals neither sold nor dead, while sires and dams below include those too: a
    // calf may name a parent that has left, but a new tag clashes only with an animal still there.
    QHash<QString, int> activeTags;   // folded tag -> animals
    QHash<QString, QList<qint64>> sires;
    QHash<QString, QList<qint64>> dams;
};

// The tags of the herd's animals, the part of the herd that takes its time.
struct HerdTags {
    QHash<QString, int> active;
    QHash<QString, QList<qint64>> sires;
    QHash<QString, QList<qint64>> dams;
};

// The short lists: types, breeds and locations.
bool readLists(const HerdAccess& db, Herd* herd, QString* error)
{
    auto failed = [&] {
        *error = db.lastError();
        return false;
    };
    {
        EngineStatement s(db, "SELECT TypeId, TypeDesc FROM Type ORDER BY TypeId");
        if (!s.ok())
            return failed();
        while (s.step()) {
            const qint64 id = s.intAt(0);
            const QString name = s.textAt(1);
            // When two type names fold alike, the later id replaces the earlier one. Breeds and
            // locations below do the opposite and keep the first.
            herd->types.insert(ImportValues::fold(name), id);
            herd->typeNames << name;
            if (name == QLatin1String("Cow")) // as the dam picker takes cows
                herd->damTypes.insert(id);
        }
        // The loop also ends when a step fails, so finished() is what tells a complete list from
        // one cut short.
        if (!s.finished())
            return failed();
    }
    auto names = [&](const char* sql, QHash<QString, qint64>* into) {
        EngineStatement s(db, sql);
        if (!s.ok())
            return failed();
        while (s.step()) {
            const QString key = ImportValues::fold(s.textAt(1));
            if (!into->contains(key))
                into->insert(key, s.intAt(0));
        }
        // failed() fills in the error and returns false, so this one expression gives the result
        // either way.
        return s.finished() || failed();
    };
    // The second list is not read once the first has failed, so the error of the first is the one
    // reported.
    return names("SELECT BreedId, BreedName FROM Breed ORDER BY BreedId", &herd->breeds) &&
           names("SELECT PastureId, PastureName FROM Pasture ORDER BY PastureId", &herd->locations);
}

// Gathers the tags into a result of its own and takes the type sets as arguments instead of the
// Herd, because it may run on a second thread while the row checks are reading that Herd.
bool readTags(const HerdAccess& db, const QSet<qint64>& sireTypes, const QSet<qint64>& damTypes,
              HerdTags* tags, QString* error)
{
    auto failed = [&] {
        *error = db.lastError();
        return false;
    };
    {
        // Sized once for the whole herd: growing a table of a quarter of a
        // million tags step by step cost as much as filling it.
        EngineStatement last(db, "SELECT count(*) FROM AnimalHeader");
        if (!last.ok())
            return failed();
        if (last.step())
            tags->active.reserve(qsizetype(last.intAt(0)));
    }
    // The CASE yields 1 for an active animal. A NULL in either checkbox column makes the condition
    // NULL, so such an animal counts as not active.
    EngineStatement s(db, "SELECT AnimalId, Tag, TypeCode, CASE WHEN SoldCheckbox = 0 AND "
                          "DiedCheckBox = 0 THEN 1 ELSE 0 END "
                          "FROM AnimalHeader WHERE Tag IS NOT NULL AND Tag <> ''");
    if (!s.ok())
        return failed();
    while (s.step()) {
        const QString tag = ImportValues::fold(s.textAt(1));
        // Rows of the file with an empty folded tag are not looked up either, so nothing could
        // match an entry kept here.
        if (tag.isEmpty())
            continue;
        const qint64 id = s.intAt(0);
        const qint64 type = s.intAt(2);
        if (s.intAt(3) == 1)
            ++tags->active[tag];
        // One id is added per animal, so the length of a list says how many possible parents share
        // the tag. resolveParents relies on that to spot an ambiguous parent.
        if (sireTypes.contains(type))
            tags->sires[tag] << id;
        if (damTypes.contains(type))
            tags->dams[tag] << id;
    }
    return s.finished() || failed();
}

// One row as it will be stored.
struct Row {
    // A breed or location of 0 goes with either a problem on the row or a new name below, whose id
    // is known only after addNames has inserted it.
    qint64 breed = 0;
    qint64 type = 0;
    qint64 location = 0;
    QString newBreed;    // folded, when the breed is to be added
    QString newLocation; // folded
    QString tag, eid, color, grade, description, user1, user2;
    QString tagKey; // folded
    QDate dob, purchaseDate, weaningDate, yearlingDate;
    std::optional<double> birthWeight, weaningWeight, yearlingWeight;
    std::optional<Money> price;
    QString sireKey, damKey; // folded parent tags
    // At most one of the id and the row index is set for each parent: the id when the parent is in
    // the herd, the row when it is in the file and has no id yet. Neither is set when no parent is
    // named.
    qint64 sireId = 0, damId = 0;
    qsizetype sireRow = -1, damRow = -1; // parents among the file's rows
};

// Holds references to the table, the mapping and the herd, so all three must outlive it. checkAll
// must run before finish, and the herd's tags are moved into the same Herd object between the two
// calls. The problems of both steps go into the one Plan.
class Checker {
public:
    Checker(const CsvReader::Table& t, const Mapping& m, const Herd& h, const QDate& today,
            Plan* plan)
        : m_table(t), m_map(m), m_herd(h), m_today(today), m_plan(plan)
    {}

    // Checks every row on its own; false when cancelled.
    bool checkAll(std::vector<Row>* rows, const std::atomic<bool>* cancel,
                  const std::function<void(qint64, qint64)>& progress);
    // What needs the herd's tags and the other rows: tags already in the herd
    // and the parents. The herd's tags are read by then.
    void finish(std::vector<Row>& rows);

private:
    // A field without a column and a blank cell both give an empty view. Where the difference
    // matters, as for breed and type, the caller asks columnOf first.
    QStringView value(qsizetype r, Field f) const
    {
        const int c = m_map.columnOf(f);
        return c < 0 ? QStringView() : m_table.cell(r, c).trimmed();
    }
    // Prefers the file's own heading, so that a problem names the column as the user sees it in
    // the spreadsheet. The field's caption stands in when there is no column or the column lies
    // beyond the headings.
    QString heading(Field f) const
    {
        const int c = m_map.columnOf(f);
        return c >= 0 && c < m_table.headings.size() ? m_table.headings[c] : info(f).caption;
    }
    // Sets only m_bad and leaves rowOk alone. A caller that wants to know whether a row failed
    // clears m_bad before the checks and reads it afterwards, as checkAll and resolveParents do.
    void problem(qsizetype r, Field f, QStringView v, const QString& text)
    {
        m_plan->problems << Problem{m_table.line(r), heading(f), v.toString(), text};
        m_bad = true;
    }
    QString text(qsizetype r, Field f);
    qint64 lookup(qsizetype r, Field f, const QHash<QString, qint64>& known, qint64 forAll,
                  const QSet<QString>& accepted, QHash<QString, NewValue>* fresh,
                  QStringList* freshOrder, QString* newKey, const QString& what);
    QDate date(qsizetype r, Field f);
    std::optional<double> weight(qsizetype r, Field f);
    void checkRow(qsizetype r, Row* row);
    void checkHerdTags(const std::vector<Row>& rows);
    void resolveParents(std::vector<Row>& rows);

    const CsvReader::Table& m_table;
    const Mapping& m_map;
    const Herd& m_herd;
    QDate m_today;
    Plan* m_plan;
    bool m_bad = false;
    // Keyed by folded name. A QHash has no fixed order, so the lists below remember the order in
    // which the names first turned up in the file.
    QHash<QString, NewValue> m_newBreeds, m_newLocations;
    QStringList m_newBreedOrder, m_newLocationOrder;
    QHash<QString, qsizetype> m_fileTags; // folded tag -> first row
    // Rows with problems are entered here too. A calf naming such a row is then told that its
    // parent is not brought in, rather than that no such tag exists.
    QHash<QString, QList<qsizetype>> m_fileSires, m_fileDams;
    // Where each row's "already in the herd" problem goes among the problems.
    std::vector<qsizetype> m_herdTagProblemAt;
};

// Returns the text even when it has a problem; the row is then marked bad and is not written. For
// a tag with limit 5, five UTF-16 units pass without a count, while six are counted and refused
// only if they make more than 5 characters. A text that is too long and also has a line break gets
// just the first message.
QString Checker::text(qsizetype r, Field f)
{
    const QStringView v = value(r, f);
    const FieldInfo& fi = info(f);
    // A text never has more characters than UTF-16 units: most need no count.
    if (fi.limit > 0 && v.size() > fi.limit && TextLimit::length(v.toString()) > fi.limit)
        problem(r, f, v,
                QStringLiteral("Longer than the %1 characters that %2 holds.")
                    .arg(fi.limit)
                    .arg(fi.caption));
    else if (f != Field::Description &&
             (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'))))
        problem(r, f, v, QStringLiteral("%1 holds one line only.").arg(fi.caption));
    return v.toString();
}

// Finds the id for a breed or location. Without a column every row gets forAll, and a known name
// gives its id. Otherwise the result is 0, and either a problem has been noted or *newKey holds
// the folded name of an agreed new entry, which the write turns into an id.
qint64 Checker::lookup(qsizetype r, Field f, const QHash<QString, qint64>& known, qint64 forAll,
                       const QSet<QString>& accepted, QHash<QString, NewValue>* fresh,
                       QStringList* freshOrder, QString* newKey, const QString& what)
{
    if (m_map.columnOf(f) < 0)
        return forAll;
    const QStringView v = value(r, f);
    if (v.isEmpty()) {
        problem(r, f, v, QStringLiteral("No %1 is given.").arg(what));
        return 0;
    }
    const QString key = ImportValues::fold(v);
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    auto entry = fresh->find(key);
    // The first spelling in the file is the one kept; later ones that fold alike only raise the
    // count. A new name on three rows gives one entry with rows at 3. Names not yet agreed to are
    // counted as well, so that the plan can list them.
    if (entry == fresh->end()) {
        entry = fresh->insert(key, NewValue{v.toString(), 0});
        *freshOrder << key;
    }
    ++entry->rows;
    // Length comes before agreement: a name that is too long stays a problem even when it is among
    // the accepted ones.
    if (v.size() > info(f).limit && TextLimit::length(v.toString()) > info(f).limit)
        problem(r, f, v,
                QStringLiteral("Longer than the %1 characters that a %2 name holds.")
                    .arg(info(f).limit)
                    .arg(what));
    else if (!accepted.contains(key))
        problem(
            r, f, v,
            QStringLiteral("Not in the list of %1s; it is added only when you agree.").arg(what));
    else
        *newKey = key;
    return 0;
}

// A blank cell and an unreadable one both return an invalid date, but only the unreadable one
// leaves a problem. Dates are optional, so a blank does not hold the row back.
QDate Checker::date(qsizetype r, Field f)
{
    const QStringView v = value(r, f);
    if (v.isEmpty())
        return {};
    // Each date field has its own form, so two date columns of one file can be written
    // differently.
    const DateColumn::Form form = m_map.dateForm[size_t(f)];
    const QDate d = DateColumn::read(v, form, m_today);
    if (!d.isValid())
        problem(r, f, v,
                QStringLiteral("Does not read as a date in the form %1.")
                    .arg(DateColumn::formName(form)));
    return d;
}

std::optional<double> Checker::weight(qsizetype r, Field f)
{
    const QStringView v = value(r, f);
    if (v.isEmpty())
        return std::nullopt;
    // One decimal mark serves the whole file, for weights and prices alike.
    const std::optional<double> n = ImportValues::readNumber(v, m_map.decimal);
    if (!n)
        problem(r, f, v, QStringLiteral("Does not read as a number."));
    return n;
}

// Goes on after a problem, so one pass shows everything wrong with the row. The order of the
// checks is also the order in which the problems of a line are listed, since the later sort keeps
// it.
void Checker::checkRow(qsizetype r, Row* row)
{
    row->type = m_map.typeForAll;
    if (m_map.columnOf(Field::Type) >= 0) {
        const QStringView v = value(r, Field::Type);
        // value() gives 0 for a name that is not in the hash, so 0 stands for no type here and in
        // the test at the end of this method.
        row->type = m_herd.types.value(ImportValues::fold(v));
        if (v.isEmpty())
            problem(r, Field::Type, v, QStringLiteral("No type of animal is given."));
        else if (row->type == 0)
            problem(r, Field::Type, v,
                    QStringLiteral("Not a type of animal; the types are %1.")
                        .arg(m_herd.typeNames.join(QStringLiteral(", "))));
    }
    row->breed = lookup(r, Field::Breed, m_herd.breeds, m_map.breedForAll, m_map.acceptedBreeds,
                        &m_newBreeds, &m_newBreedOrder, &row->newBreed, QStringLiteral("breed"));
    row->location =
        lookup(r, Field::Location, m_herd.locations, m_map.locationForAll, m_map.acceptedLocations,
               &m_newLocations, &m_newLocationOrder, &row->newLocation, QStringLiteral("location"));

    row->tag = text(r, Field::Tag);
    // Tags are compared in folded form everywhere, while the tag as typed is what gets stored.
    row->tagKey = ImportValues::fold(row->tag);
    const QString& tagKey = row->tagKey;
    if (!tagKey.isEmpty()) {
        // Keeps the place where a clash with the herd would be listed: after the problems found so
        // far, before that of a repeated tag. If a bad breed is the only problem until now, the
        // place is 1. The herd's tags may still be loading, so the clash itself is looked for
        // later.
        m_herdTagProblemAt[size_t(r)] = m_plan->problems.size();
        const auto first = m_fileTags.constFind(tagKey);
        if (first != m_fileTags.cend())
            problem(r, Field::Tag, row->tag,
                    QStringLiteral("The same tag is on line %1.").arg(m_table.line(*first)));
        else
            m_fileTags.insert(tagKey, r);
    }
    row->eid = text(r, Field::Eid);
    row->color = text(r, Field::Color);
    row->grade = text(r, Field::Grade);
    row->description = text(r, Field::Description);
    row->user1 = text(r, Field::User1);
    row->user2 = text(r, Field::User2);

    row->dob = date(r, Field::Dob);
    row->purchaseDate = date(r, Field::PurchaseDate);
    row->weaningDate = date(r, Field::WeaningDate);
    row->yearlingDate = date(r, Field::YearlingDate);
    row->birthWeight = weight(r, Field::BirthWeight);
    row->weaningWeight = weight(r, Field::WeaningWeight);
    row->yearlingWeight = weight(r, Field::YearlingWeight);
    if (const QStringView v = value(r, Field::PurchasePrice); !v.isEmpty()) {
        row->price = ImportValues::readMoney(v, m_map.decimal);
        if (!row->price)
            problem(r, Field::PurchasePrice, v, QStringLiteral("Does not read as an amount."));
    }
    // Only the keys are taken here. A parent may stand further down the file or in the herd's
    // tags, so resolveParents looks them up once both are complete.
    row->sireKey = ImportValues::fold(value(r, Field::SireTag));
    row->damKey = ImportValues::fold(value(r, Field::DamTag));

    // A value in a column without a heading is not passed over unseen.
    for (int c = int(m_table.headings.size()); c < m_table.cellCount(r); ++c) {
        const QStringView v = m_table.cell(r, c).trimmed();
        if (!v.isEmpty()) {
            // Added directly, because problem() needs a field and this column has none. Columns
            // are shown counted from 1: with three headings the first extra cell has index 3 and
            // is reported as column 4.
            m_plan->problems << Problem{m_table.line(r), QStringLiteral("(column %1)").arg(c + 1),
                                        v.toString(),
                                        QStringLiteral("A value in a column without a heading.")};
            m_bad = true;
        }
    }
    // Without a tag no calf could name this row, and without a type it is unknown whether it can
    // be a sire or a dam.
    if (!tagKey.isEmpty() && row->type != 0) {
        if (m_herd.sireTypes.contains(row->type))
            m_fileSires[tagKey] << r;
        if (m_herd.damTypes.contains(row->type))
            m_fileDams[tagKey] << r;
    }
}

// Merges the clashes with the herd into the problems at the places noted by checkRow. Those places
// do not decrease from one tagged row to the next, so a single pass is enough: with problems A, B,
// C and clashes at 1 and 3 the result is A, clash, B, C, clash. It must run before resolveParents,
// whose added problems have no part in these places.
void Checker::checkHerdTags(const std::vector<Row>& rows)
{
    QList<Problem> merged;
    qsizetype next = 0;
    for (qsizetype r = 0; r < qsizetype(rows.size()); ++r) {
        const Row& row = rows[size_t(r)];
        if (row.tagKey.isEmpty() || !m_herd.activeTags.contains(row.tagKey))
            continue;
        // Space is taken only at the first clash, so a file without any copies nothing.
        if (merged.isEmpty())
            merged.reserve(m_plan->problems.size() + 1);
        const qsizetype at = m_herdTagProblemAt[size_t(r)];
        while (next < at)
            merged << m_plan->problems[next++];
        merged << Problem{m_table.line(r), heading(Field::Tag), row.tag,
                          QStringLiteral("Already in the herd: an active animal has this tag.")};
        m_plan->rowOk[size_t(r)] = false;
    }
    // A clash adds at least its own problem, so an empty list means there was none and the
    // problems stay as they are.
    if (merged.isEmpty())
        return;
    while (next < m_plan->problems.size())
        merged << m_plan->problems[next++];
    m_plan->problems = std::move(merged);
}

// Ties each named parent to exactly one animal, looking in the herd and in the file together, and
// then drops rows whose parent in the file is not brought in. None or several matches are a
// problem, since the right animal cannot be told.
void Checker::resolveParents(std::vector<Row>& rows)
{
    // Pointers to the members of Row let one loop serve sires and dams alike. The pointed-to
    // members of a side must belong together, or a sire would be stored as a dam.
    struct Side {
        Field field;
        QString Row::*key;
        qint64 Row::*id;
        qsizetype Row::*fileRow;
        const QHash<QString, QList<qint64>>* herd;
        const QHash<QString, QList<qsizetype>>* file;
        QString kind;
    };
    const Side sides[] = {
        {Field::SireTag, &Row::sireKey, &Row::sireId, &Row::sireRow, &m_herd.sires, &m_fileSires,
         QStringLiteral("bull")},
        {Field::DamTag, &Row::damKey, &Row::damId, &Row::damRow, &m_herd.dams, &m_fileDams,
         QStringLiteral("cow or heifer")},
    };
    for (qsizetype r = 0; r < qsizetype(rows.size()); ++r) {
        Row& row = rows[size_t(r)];
        for (const Side& s : sides) {
            const QString& key = row.*(s.key);
            if (key.isEmpty())
                continue;
            // Shared empty lists give the references below something to bind to when the tag is
            // not found, without copying a list for each row.
            static const QList<qint64> noAnimal;
            static const QList<qsizetype> noRow;
            const auto herdHit = s.herd->constFind(key);
            const auto fileHit = s.file->constFind(key);
            const QList<qint64>& inHerd = herdHit == s.herd->cend() ? noAnimal : *herdHit;
            const QList<qsizetype>& inFile = fileHit == s.file->cend() ? noRow : *fileHit;
            // A tag borne by one cow in the herd and one in the file gives 1 + 1 = 2, which is
            // ambiguous and refused below.
            const qsizetype found = inHerd.size() + inFile.size();
            // A single match settles the parent at once, unless it is the row itself: an animal
            // cannot be its own sire or dam.
            if (found == 1 && (inFile.isEmpty() || inFile.first() != r)) {
                if (!inHerd.isEmpty())
                    row.*(s.id) = inHerd.first();
                else
                    row.*(s.fileRow) = inFile.first();
                continue;
            }
            const QStringView v = value(r, s.field);
            // Clears what the last row of checkAll, or the parent before this one, has left
            // behind.
            m_bad = false;
            if (found == 0)
                problem(
                    r, s.field, v,
                    QStringLiteral("No %1 in the herd or in the file has this tag.").arg(s.kind));
            else if (found > 1)
                problem(r, s.field, v,
                        QStringLiteral("More than one %1 in the herd or in the file has this tag "
                                       "(%2).")
                            .arg(s.kind)
                            .arg(found));
            else if (!inFile.isEmpty() && inFile.first() == r)
                problem(r, s.field, v, QStringLiteral("Names the animal itself."));
            else if (!inHerd.isEmpty())
                row.*(s.id) = inHerd.first();
            else
                row.*(s.fileRow) = inFile.first();
            if (m_bad)
                m_plan->rowOk[size_t(r)] = false;
        }
    }
    // A calf whose dam is not brought in cannot point at her: round by round,
    // until no more rows fall out.
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype r = 0; r < qsizetype(rows.size()); ++r) {
            if (!m_plan->rowOk[size_t(r)])
                continue;
            const Row& row = rows[size_t(r)];
            for (const Side& s : sides) {
                const qsizetype parent = row.*(s.fileRow);
                // A negative index means that the parent is in the herd or not named, so no row of
                // the file can take it away.
                if (parent < 0 || m_plan->rowOk[size_t(parent)])
                    continue;
                problem(r, s.field, value(r, s.field),
                        QStringLiteral("The %1 on line %2 has problems and is not brought in.")
                            .arg(s.field == Field::SireTag ? QStringLiteral("sire")
                                                           : QStringLiteral("dam"))
                            .arg(m_table.line(parent)));
                m_plan->rowOk[size_t(r)] = false;
                changed = true;
                // One missing parent is enough to drop the row, so the other is not reported in
                // this loop.
                break;
            }
        }
    }
}

bool Checker::checkAll(std::vector<Row>* rows, const std::atomic<bool>* cancel,
                       const std::function<void(qint64, qint64)>& progress)
{
    // The lists below are indexed by row and must have their full size before the first checkRow,
    // which writes into them.
    const qsizetype n = m_table.rowCount();
    m_plan->rows = n;
    m_plan->rowOk.assign(size_t(n), true);
    rows->resize(size_t(n));
    m_fileTags.reserve(n);
    m_herdTagProblemAt.assign(size_t(n), 0);
    for (qsizetype r = 0; r < n; ++r) {
        // True for rows 0, 1024, 2048 and so on, which keeps the cost of asking and reporting
        // small. Both cancel and progress may be left out.
        if ((r & 0x3ff) == 0) {
            if (cancel && cancel->load())
                return false;
            if (progress)
                progress(r, n);
        }
        // Every row starts clean; otherwise one bad row would mark all those after it.
        m_bad = false;
        checkRow(r, &(*rows)[size_t(r)]);
        if (m_bad)
            m_plan->rowOk[size_t(r)] = false;
    }
    return true;
}

// The order matters: the herd's clashes go in first, then the parents are resolved with those rows
// already marked bad, and only then are the good rows counted.
void Checker::finish(std::vector<Row>& rows)
{
    checkHerdTags(rows);
    resolveParents(rows);
    // Problems with parents were appended after those of all rows; the sort brings them to their
    // line. Being stable, it keeps the order of the checks within a line.
    std::stable_sort(m_plan->problems.begin(), m_plan->problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    m_plan->goodRows = std::count(m_plan->rowOk.begin(), m_plan->rowOk.end(), true);
    // Holds all the unknown names in order of first appearance, agreed to or not.
    for (const QString& k : std::as_const(m_newBreedOrder))
        m_plan->newBreeds << m_newBreeds.value(k);
    for (const QString& k : std::as_const(m_newLocationOrder))
        m_plan->newLocations << m_newLocations.value(k);
}

// A second connection to the herd's file, to read beside the writer's: it sees
// what the writer sees, since the writer has changed nothing yet. None for a
// herd that has no file.
sqlite3* openBeside(const HerdAccess& db)
{
    // A null result is not an error. checkRows then reads the tags over the connection it already
    // has, after the row checks instead of beside them.
    if (db.isServer())
        return nullptr;
    // SQLite gives no name, or an empty one, for a database in memory or a temporary one, which a
    // second connection could not open.
    const char* file = sqlite3_db_filename(db.file, "main");
    if (!file || !*file)
        return nullptr;
    sqlite3* reader = nullptr;
    // SQLite's own locking is left out for this connection, so no two threads may use it at the
    // same time. The scan thread reads through it, and checkRows closes it after the join.
    if (sqlite3_open_v2(file, &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(reader);
        return nullptr;
    }
    sqlite3_busy_timeout(reader, Database::busyTimeout());
    return reader;
}

// The one check behind both the trial run and the write. It returns false for a failure and for a
// cancel; *error is empty only for the cancel, and write() tells the two apart by that.
bool checkRows(const HerdAccess& db, const CsvReader::Table& table, const Mapping& mapping,
               const QDate& today, Plan* plan, std::vector<Row>* rows, QString* error,
               const std::atomic<bool>* cancel, const std::function<void(qint64, qint64)>& progress)
{
    Herd herd;
    // Comes before the thread starts, because the scan needs the sire and dam types and the row
    // checks need the names.
    if (!readLists(db, &herd, error))
        return false;
    // The scan of the herd's tags runs beside the checks of the rows, which do
    // not need it: on a big herd each takes about as long as the other.
    HerdTags tags;
    QString tagError;
    bool tagsRead = false;
    sqlite3* reader = openBeside(db);
    std::thread scan;
    // The thread gets its own copies of the type sets. It fills tags, tagError and tagsRead by
    // reference, so nothing here may touch those until the join.
    if (reader)
        scan = std::thread([&, sires = herd.sireTypes, dams = herd.damTypes] {
            HerdAccess beside;
            beside.file = reader;
            tagsRead = readTags(beside, sires, dams, &tags, &tagError);
        });
    *plan = Plan();
    // Refers to herd rather than copying it, so the tags moved in further down are there when
    // finish runs.
    Checker checker(table, mapping, herd, today, plan);
    const bool checked = checker.checkAll(rows, cancel, progress);
    // Also needed after a cancel, since the thread writes into local variables of this function.
    // The scan is not interrupted, so a cancel returns only when it has ended.
    if (scan.joinable())
        scan.join();
    // Only after the join, when the scan no longer reads through the connection. Closing a null
    // one does nothing.
    sqlite3_close(reader);
    if (!checked) {
        error->clear();
        return false;
    }
    // This is for a herd without a second connection. When there was one and its scan failed, the
    // error is reported and the scan is not tried again.
    if (!reader)
        tagsRead = readTags(db, herd.sireTypes, herd.damTypes, &tags, &tagError);
    if (!tagsRead) {
        *error = tagError;
        return false;
    }
    herd.activeTags = std::move(tags.active);
    herd.sires = std::move(tags.sires);
    herd.dams = std::move(tags.dams);
    checker.finish(*rows);
    return true;
}

// The rows' texts stay as they are until the write ends.
void bindText(EngineStatement& s, int i, const QString& text)
{
    s.bindKeptText(i, text);
}

void bindDate(EngineStatement& s, int i, const QDate& d)
{
    s.bindDate(i, d);
}

void bindNumber(EngineStatement& s, int i, const std::optional<double>& v)
{
    // A missing weight is stored as NULL, so that it does not read as a weight of zero.
    if (v)
        s.bindDouble(i, *v);
    else
        s.bindNull(i);
}

// Adds the agreed names that the rows to be written use; *ids gets folded -> id.
bool addNames(HerdWriter& w, const char* sql, const QList<NewValue>& fresh,
              const QSet<QString>& used, QHash<QString, qint64>* ids, QStringList* added)
{
    // Prepared once and run again for each name.
    EngineStatement s(w.access(), sql);
    if (!s.ok())
        return w.fail();
    for (const NewValue& v : fresh) {
        const QString key = ImportValues::fold(v.name);
        // Names found only on rows that are left out are not added, and neither are names not
        // agreed to, since their rows are bad.
        if (!used.contains(key))
            continue;
        s.bindText(1, v.name);
        if (!s.step())
            return w.fail();
        // The insert returns the new id as a row, which has to be read before reset() discards it.
        ids->insert(key, s.intAt(0));
        s.reset();
        *added << v.name;
    }
    return true;
}

} // namespace

// A column of -1 means that the field is not brought in, so a new mapping brings in nothing.
// Month-day-year is the form of a date field until a guess or a choice replaces it.
Mapping::Mapping()
{
    column.fill(-1);
    dateForm.fill(DateColumn::Form::MonthDayYear);
}

Field Mapping::fieldOf(int fileColumn) const
{
    // Starts at 1 to pass over Field::None. The column asked for should be 0 or more, as -1 marks
    // a field without a column.
    for (int f = 1; f < FieldCount; ++f)
        if (column[size_t(f)] == fileColumn)
            return Field(f);
    return Field::None;
}

const FieldInfo& info(Field field)
{
    return table()[int(field)];
}

// Leaves out Field::None, which is the absence of a field and not a choice to check or store.
QList<Field> fields()
{
    QList<Field> all;
    for (int f = 1; f < FieldCount; ++f)
        all << Field(f);
    return all;
}

Field fieldForHeading(const QString& heading)
{
    return headingWords().value(ImportValues::headingKey(heading), Field::None);
}

DateColumn::Guess guessDateForm(const CsvReader::Table& table, int column, const QDate& today)
{
    return DateColumn::guess(
        table.rowCount(), [&](qsizetype r) { return table.cell(r, column); }, today);
}

// Goes through the headings from left to right, and the first column for a field keeps it. With
// the headings Sex and Type, both words for the type of animal, Sex takes the field and Type stays
// without one.
Mapping guessMapping(const CsvReader::Table& table, const QDate& today)
{
    Mapping m;
    QList<int> numbers;
    for (int c = 0; c < table.headings.size(); ++c) {
        const Field f = fieldForHeading(table.headings[c]);
        if (f == Field::None || m.columnOf(f) >= 0)
            continue;
        m.column[size_t(f)] = c;
        const Kind k = info(f).kind;
        if (k == Kind::Date)
            m.dateForm[size_t(f)] = guessDateForm(table, c, today).form;
        if (k == Kind::Weight || k == Kind::Money)
            numbers << c;
    }
    // Comes after the loop because there is one mark for the whole file: all weight and money
    // columns are judged together.
    m.decimal = ImportValues::guessDecimalMark(table, numbers);
    return m;
}

// A trial run that writes nothing: the converted rows are dropped at the end and only the plan is
// handed back. write() checks again for itself, since the herd may change in between.
bool check(const HerdAccess& db, const CsvReader::Table& table, const Mapping& mapping,
           const QDate& today, Plan* plan, QString* error, const std::atomic<bool>* cancel,
           const std::function<void(qint64, qint64)>& progress)
{
    std::vector<Row> rows;
    return checkRows(db, table, mapping, today, plan, &rows, error, cancel, progress);
}

// Only the COMMIT near the end keeps the changes; every earlier return leaves without it. The
// caller can tell an error, a cancel and a refusal apart by the fields of the result.
Written write(const QString& databasePath, const CsvReader::Table& table, const Mapping& mapping,
              const QDate& today, bool goodRowsOnly, const std::atomic<bool>* cancel,
              const std::function<void(qint64, qint64)>& progress)
{
    Written out;
    HerdWriter w(databasePath);
    // Taking the write lock first: nothing can change between the check and the write.
    if (!w.isOpen() || !w.begin()) {
        out.error = w.error();
        return out;
    }
    const qsizetype n = table.rowCount();
    std::vector<Row> rows;
    // The check fills the first half of the bar and the inserts the second. With 3000 rows the
    // check reports 0, 1024 and 2048 of 6000, the inserts 3000, 4024 and 5048, and the end 6000.
    const auto checkProgress = [&](qint64 done, qint64) {
        if (progress)
            progress(done, 2 * n);
    };
    if (!checkRows(w.access(), table, mapping, today, &out.plan, &rows, &out.error, cancel,
                   checkProgress)) {
        // An empty error is how checkRows reports a cancel.
        out.cancelled = out.error.isEmpty();
        return out;
    }
    // With 8 good rows out of 10 the import is refused unless goodRowsOnly is set; with none it is
    // refused in any case. The plan goes back with the problems.
    if (out.plan.goodRows == 0 || (!goodRowsOnly && out.plan.goodRows < out.plan.rows)) {
        out.refused = true;
        return out;
    }

    // Only rows that will be written count here, so a new breed that stands on bad rows alone is
    // not added to the herd.
    QSet<QString> usedBreeds, usedLocations;
    for (qsizetype r = 0; r < n; ++r) {
        if (!out.plan.rowOk[size_t(r)])
            continue;
        if (!rows[size_t(r)].newBreed.isEmpty())
            usedBreeds.insert(rows[size_t(r)].newBreed);
        if (!rows[size_t(r)].newLocation.isEmpty())
            usedLocations.insert(rows[size_t(r)].newLocation);
    }
    QHash<QString, qint64> breedIds, locationIds;
    // Names go in before the animals, which need their ids. A failure with the breeds skips the
    // locations and keeps its own error.
    if (!addNames(w, "INSERT INTO Breed (BreedName, BreedDesc) VALUES (?, '') RETURNING BreedId",
                  out.plan.newBreeds, usedBreeds, &breedIds, &out.addedBreeds) ||
        !addNames(
            w, "INSERT INTO Pasture (PastureName, PastureDesc) VALUES (?, '') RETURNING PastureId",
            out.plan.newLocations, usedLocations, &locationIds, &out.addedLocations)) {
        out.error = w.error();
        return out;
    }

    // The counters the rows will get, in file order: known before the first
    // insert, so a calf can point at a dam further down the file in the same
    // pass. Inside the write lock nothing else takes one.
    qint64 nextId = 1;
    {
        // The counter's last value as the engine keeps it: a number once given
        // is never given again, even when its animal was deleted since.
        EngineStatement next(
            w.access(),
            w.isServer() ? "SELECT greatest(coalesce(pg_sequence_last_value(pg_get_serial_sequence("
                           "'animalheader', 'animalid')), 0), coalesce((SELECT max(AnimalId) FROM "
                           "AnimalHeader), 0)) + 1"
                         : "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = "
                           "'AnimalHeader'), 0), coalesce((SELECT max(AnimalId) FROM "
                           "AnimalHeader), 0)) + 1");
        if (!next.ok() || !next.step()) {
            w.fail();
            out.error = w.error();
            return out;
        }
        // With 57 as the last number given and 40 as the highest animal left, the next is 58. In a
        // herd that has had no animal yet both parts fall back to 0 and the first is 1.
        nextId = next.intAt(0);
    }
    std::vector<qint64> newIds(size_t(n), 0);
    // Rows left out keep 0 and use up no number: with 58 next and the second of three rows bad,
    // the ids are 58, 0 and 59.
    for (qsizetype r = 0; r < n; ++r)
        if (out.plan.rowOk[size_t(r)])
            newIds[size_t(r)] = nextId++;
    // Gives 0 when there is no parent. A parent from the file has a real id here, because
    // resolveParents has dropped every row whose parent in the file is left out.
    auto parent = [&](qint64 herdId, qsizetype fileRow) {
        return herdId > 0 ? herdId : fileRow >= 0 ? newIds[size_t(fileRow)] : 0;
    };

    // On a file the rows go to a staging table first, then into the herd in one
    // statement: one statement opens the animal table's indexes and moves its
    // counter once, where a statement per row did both for every row. A server
    // takes them straight into the herd, the counter moved once at the end.
    const QByteArray columns =
        "Breed, TypeCode, PastureId, Tag, GenealogyCode, DOB, BirthWeight, DateAcquired, "
        "PurchasePrice, WeaningDate, WeaningWeight, YearlingWeight, YearlingWtDate, SireId, DamId, "
        "Color, Grade, Description, User1, User2, AnimalId";
    // A temporary table lies outside the herd's own file. Its columns have no types, so the values
    // stay as they were bound until the herd's table takes them in.
    if (!w.isServer() && !w.exec("CREATE TEMP TABLE ImportedAnimal (" + columns + ")")) {
        out.error = w.error();
        return out;
    }
    // One mark for each name in columns. The names, the marks and the bind numbers 1 to 21 below
    // must keep the same order, or values land in the wrong columns.
    const QByteArray marks = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QByteArray insertSql = w.isServer()
                                     ? "INSERT INTO AnimalHeader (" + columns + ") VALUES " + marks
                                     : "INSERT INTO temp.ImportedAnimal VALUES " + marks;
    EngineStatement insert(w.access(), insertSql.constData());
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
        if (!out.plan.rowOk[size_t(r)])
            continue;
        const Row& row = rows[size_t(r)];
        // A row with an agreed new breed still has 0 as its breed, so the id comes from the insert
        // made above. The location works the same way.
        insert.bindInt(1, row.newBreed.isEmpty() ? row.breed : breedIds.value(row.newBreed));
        insert.bindInt(2, row.type);
        insert.bindInt(3, row.newLocation.isEmpty() ? row.location
                                                    : locationIds.value(row.newLocation));
        bindText(insert, 4, row.tag);
        bindText(insert, 5, row.eid);
        bindDate(insert, 6, row.dob);
        bindNumber(insert, 7, row.birthWeight);
        bindDate(insert, 8, row.purchaseDate);
        // The amount is stored as the whole number that units() gives, and a missing price as NULL
        // rather than 0.
        if (row.price)
            insert.bindInt(9, row.price->units());
        else
            insert.bindNull(9);
        bindDate(insert, 10, row.weaningDate);
        bindNumber(insert, 11, row.weaningWeight);
        bindNumber(insert, 12, row.yearlingWeight);
        bindDate(insert, 13, row.yearlingDate);
        // Columns 14 and 15 are the sire and the dam. No parent is stored as NULL, so that 0 does
        // not stand in the herd as an animal's id.
        for (const auto& [column, id] : {std::pair{14, parent(row.sireId, row.sireRow)},
                                         std::pair{15, parent(row.damId, row.damRow)}}) {
            if (id > 0)
                insert.bindInt(column, id);
            else
                insert.bindNull(column);
        }
        bindText(insert, 16, row.color);
        bindText(insert, 17, row.grade);
        bindText(insert, 18, row.description);
        bindText(insert, 19, row.user1);
        bindText(insert, 20, row.user2);
        // The id is given outright instead of being left to the engine, because calves bound
        // before or after this row may already point at it.
        insert.bindInt(21, newIds[size_t(r)]);
        if (!insert.run()) {
            w.fail();
            out.error = w.error();
            return out;
        }
        ++out.animals;
    }
    // The last chance to cancel: the copy into the herd and the COMMIT that follow do not look at
    // the flag.
    if (cancel && cancel->load()) {
        out.cancelled = true;
        return out;
    }
    // On a server, ids given outright leave the sequence where it was, so it is set to the highest
    // id; otherwise the next animal added would get a number already taken. On a file, the copy
    // follows the order in which the rows were staged.
    const bool moved =
        w.isServer() ? w.exec("SELECT setval(pg_get_serial_sequence('animalheader', 'animalid'), "
                              "(SELECT max(AnimalId) FROM AnimalHeader))")
                     : w.exec("INSERT INTO AnimalHeader (" + columns + ") SELECT " + columns +
                              " FROM temp.ImportedAnimal ORDER BY rowid") &&
                           w.exec("DROP TABLE temp.ImportedAnimal");
    // A failed COMMIT counts as a failed import, even though every insert went through.
    if (!moved || !w.exec("COMMIT")) {
        out.error = w.error();
        return out;
    }
    if (progress)
        progress(2 * n, 2 * n);
    // Set only after the COMMIT, so none of the earlier returns reports success.
    out.ok = true;
    return out;
}

} // namespace AnimalImport
