#pragma once

#include "csvreader.h"
#include "db/datecolumn.h"
#include "importvalues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

struct HerdAccess;

// Weights from a scale file (tag or electronic ID, weight, date): each line
// matched to one active animal, never guessed; the weighings kept as history,
// the animal's current weight following its latest one.
namespace WeightImport {

enum class Field { None, Tag, Eid, Weight, Date };
inline constexpr int FieldCount = int(Field::Date) + 1;
QString caption(Field field);
QList<Field> fields();
Field fieldForHeading(const QString& heading);

struct Mapping {
    std::array<int, FieldCount> column; // -1 none
    DateColumn::Form dateForm = DateColumn::Form::MonthDayYear;
    ImportValues::DecimalMark decimal = ImportValues::DecimalMark::Point;
    QDate dateForAll; // when no column gives the date
    QString source;   // where the weighings came from: the file's name

    Mapping() { column.fill(-1); }
    int columnOf(Field f) const { return column[size_t(f)]; }
    Field fieldOf(int fileColumn) const;
};

Mapping guessMapping(const CsvReader::Table& table, const QDate& today);

struct Plan {
    qsizetype lines = 0;
    qsizetype goodLines = 0;
    qsizetype animals = 0; // animals the good lines weigh
    QList<ImportValues::Problem> problems;
    std::vector<bool> lineOk;
};

// The dry run on a connection to the herd. False and *error when the herd
// cannot be read, or cancelled (*error empty).
bool check(const HerdAccess& db, const CsvReader::Table& table, const Mapping& mapping,
           const QDate& today, Plan* plan, QString* error,
           const std::atomic<bool>* cancel = nullptr,
           const std::function<void(qint64, qint64)>& progress = {});

struct Written {
    bool ok = false;
    bool cancelled = false;
    bool refused = false; // lines have problems: plan lists them, nothing written
    QString error;
    Plan plan;
    qsizetype weighings = 0;
};

// Checks again and writes inside one transaction: every line (or only the
// good ones), or nothing.
Written write(const QString& databasePath, const CsvReader::Table& table, const Mapping& mapping,
              const QDate& today, bool goodLinesOnly, const std::atomic<bool>* cancel = nullptr,
              const std::function<void(qint64, qint64)>& progress = {});

} // namespace WeightImport
