#pragma once

#include "csvreader.h"
#include "db/datecolumn.h"
#include "importvalues.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

struct HerdAccess;

// Bringing a herd in from a spreadsheet's CSV file: each column mapped to a
// field of the animal, every row checked as Add Cattle checks an animal
// (and more: a tag already in the herd, a sire or dam tag that names no
// animal or more than one, a number or date that does not read), then all
// rows written in one transaction, or none.
namespace AnimalImport {

enum class Field {
    None,
    Tag,
    Eid,
    Type,
    Breed,
    Location,
    Dob,
    BirthWeight,
    PurchaseDate,
    PurchasePrice,
    WeaningDate,
    WeaningWeight,
    YearlingWeight,
    YearlingDate,
    SireTag,
    DamTag,
    Color,
    Grade,
    Description,
    User1,
    User2,
};
inline constexpr int FieldCount = int(Field::User2) + 1;

enum class Kind { Text, Lookup, Type, Date, Weight, Money, Parent };

struct FieldInfo {
    Field field;
    QString caption; // as the windows call it
    Kind kind;
    int limit; // most characters of a text (0: none)
};
const FieldInfo& info(Field field);
// Every field but None, in the order the windows list them.
QList<Field> fields();
// The field the heading names, by its usual spellings; None when it names none.
Field fieldForHeading(const QString& heading);

// Which column feeds which field, and how the file's dates and numbers read.
struct Mapping {
    std::array<int, FieldCount> column; // index into the file's columns; -1 none
    std::array<DateColumn::Form, FieldCount> dateForm;
    ImportValues::DecimalMark decimal = ImportValues::DecimalMark::Point;
    // Breed, type and location for every row when no column gives them.
    qint64 breedForAll = 0;
    qint64 typeForAll = 0;
    qint64 locationForAll = 0;
    // New breeds and locations the user agreed to add (folded names).
    QSet<QString> acceptedBreeds;
    QSet<QString> acceptedLocations;

    Mapping();
    int columnOf(Field f) const { return column[size_t(f)]; }
    Field fieldOf(int fileColumn) const;
};

// A mapping guessed from the file's headings; date forms and the decimal
// mark guessed from the cells.
Mapping guessMapping(const CsvReader::Table& table, const QDate& today);
// The date form of one column, from its cells.
DateColumn::Guess guessDateForm(const CsvReader::Table& table, int column, const QDate& today);

// A breed or location the file names that the herd's list does not hold.
struct NewValue {
    QString name; // as the file first spells it
    qsizetype rows = 0;
};

// What the dry run found.
struct Plan {
    qsizetype rows = 0;
    qsizetype goodRows = 0;
    QList<ImportValues::Problem> problems; // by line, then column
    QList<NewValue> newBreeds;
    QList<NewValue> newLocations;
    std::vector<bool> rowOk;
};

// The dry run, on a connection to the herd (a reader, or the writer inside
// its transaction). False and *error when the herd cannot be read or the run
// was cancelled (*error empty then).
bool check(const HerdAccess& db, const CsvReader::Table& table, const Mapping& mapping,
           const QDate& today, Plan* plan, QString* error,
           const std::atomic<bool>* cancel = nullptr,
           const std::function<void(qint64, qint64)>& progress = {});

struct Written {
    bool ok = false;
    bool cancelled = false;
    bool refused = false; // rows have problems: *plan lists them and nothing was written
    QString error;
    Plan plan;
    qsizetype animals = 0;
    QStringList addedBreeds;
    QStringList addedLocations;
};

// Checks again inside one transaction on a connection of its own to the herd
// file (an empty path: the open server herd), then writes every row (or only the good ones) and the
// breeds and locations agreed to; all of it or nothing.
Written write(const QString& databasePath, const CsvReader::Table& table, const Mapping& mapping,
              const QDate& today, bool goodRowsOnly, const std::atomic<bool>* cancel = nullptr,
              const std::function<void(qint64, qint64)>& progress = {});

} // namespace AnimalImport
