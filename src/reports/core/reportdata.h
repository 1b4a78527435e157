#pragma once

#include "db/readconnection.h"
#include "reportdefinition.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;

// The values a report reads, and where its rows come from.
namespace Report {

// The engine's own handle of a connection to a herd file (null for any other).
sqlite3* engineHandle(const QSqlDatabase& db);

// What the parameter tables hold when a report runs, and today's date.
struct Parameters {
    QDate dateFrom;
    QDate dateTo;
    QVariant animalId;
    QDate today;

    // Bind value of a named parameter: dates as stored (ISO text).
    QVariant value(const QString& name) const;
    // {datefrom}, {dateto} (MM/dd/yyyy), {animalid}, {today} for texts.
    QHash<QString, QString> texts() const;
};

// Reads DateRangeReports and AnimalIDLookup; false and *error when they cannot be read.
bool readParameters(QSqlDatabase db, Parameters* out, QString* error);

// The dialog's writes: both dates in the one row, then committed. Fails
// (and says so) when the table has no row.
bool writeDateRange(const QDate& from, const QDate& to, QSqlDatabase db, QString* error);
bool writeAnimal(const QVariant& animalId, QSqlDatabase db, QString* error);

// A read-only connection of its own to the herd in use, for one thread
// (Database::openReader()). Report statements come from editable files: they
// run where they cannot write.
class Connection {
public:
    Connection();
    // One opened already (TaskRun::openReader() in a background task).
    explicit Connection(ReadConnection reader);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_reader.isOpen(); }
    QString error() const { return m_reader.error(); }
    QSqlDatabase db() const { return m_reader.db(); }

private:
    ReadConnection m_reader;
};

// A table of rows computed in core: the answer of a data provider.
struct Table {
    QStringList fields;
    QVector<QVariantList> rows;
};

// Rows of one section, one at a time, in the section's order.
class Cursor {
public:
    virtual ~Cursor() = default;
    // The next row, values in the order of fields(); false at the end or on error.
    virtual bool next(QVariantList* row) = 0;
    virtual QStringList fields() const = 0;
    QString error; // set when next() stopped on a failure
};

// Rows made one at a time by a function (a provider's): next(row, error)
// returns false at the end, or with *error on a failure.
class GeneratedRows : public Cursor {
public:
    using Next = std::function<bool(QVariantList* row, QString* error)>;
    GeneratedRows(QStringList fields, Next next)
        : m_fields(std::move(fields)), m_next(std::move(next))
    {}
    bool next(QVariantList* row) override { return m_next(row, &error); }
    QStringList fields() const override { return m_fields; }

private:
    QStringList m_fields;
    Next m_next;
};

// The rows of a table computed whole (a short one), one at a time.
std::unique_ptr<Cursor> tableRows(Table table);

// Opens cursors on a report's sections: a statement's rows, or a provider's,
// from the first row, in the section's order.
class Data {
public:
    Data(const Definition& definition, QSqlDatabase db, Parameters parameters);
    ~Data();

    const Definition& definition() const { return m_def; }
    const Parameters& parameters() const { return m_params; }

    // A cursor on section `section`; null and *error on failure.
    std::unique_ptr<Cursor> open(int section, QString* error);

    // Column index of each of the section's columns in the cursor's fields;
    // a column whose field the data lacks is an error naming it.
    bool mapColumns(int section, const QStringList& fields, QVector<int>* map, QString* error);

private:
    Definition m_def;
    QSqlDatabase m_db;
    Parameters m_params;
};

// The same for any section: column indexes of its columns (and a check of its
// groups' fields) in the fields its data gives.
bool mapColumns(const Section& section, int index, const QStringList& fields, QVector<int>* map,
                QString* error);

} // namespace Report

namespace Report {
// The ranch's name and place for the top of every page ("" when none is kept).
QString farmHeading(QSqlDatabase db);
} // namespace Report

namespace Report {
// Every AnimalId in the table's order, for the parameters dialog's list.
QStringList animalIds(QSqlDatabase db, QString* error);

// An animal found by its tag, for the parameters dialog.
struct TaggedAnimal {
    qint64 id = 0;
    QString tag;
    QString type;   // its type's description
    QString status; // "active", "sold" or "died"
};
// Every animal whose tag is the given one, case left aside (leading and
// trailing blanks too), in id order.
QList<TaggedAnimal> animalsWithTag(QSqlDatabase db, const QString& tag, QString* error);
} // namespace Report
