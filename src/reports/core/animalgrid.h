#pragma once

#include "db/readconnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The animal grid's rows: which animals a status lists, their twelve columns,
// and a compact in-memory copy of up to MaxRows of them.
namespace AnimalGrid {

enum class Status { Active, Dead, Sold, All };

enum Column {
    Location,
    Type,
    Tag,
    Breed,
    Description,
    Id,
    Color,
    Dob,
    User1,
    User2,
    SireId,
    DamId,
    ColumnCount
};

enum class Kind { Text, Number, Date };

struct ColumnInfo {
    QString heading;
    QString field; // field of the statement
    Kind kind;
};
const ColumnInfo& column(int c);
QStringList headings();

constexpr qsizetype MaxRows = 250000;

// The grid's statement for a status; its one bound value is the row limit.
QString statement(Status status);
// The same as a server herd is asked it: ordered by the animal's id (a file
// gives that order as it stands), the limit as $1.
QString serverStatement(Status status);
// How many animals the status lists, without the limit.
QString countStatement(Status status);

// Rows held column by column. Text and date columns keep each value once (up
// to a limit of distinct values) and a 32-bit code per row; numbers are held
// as numbers.
class Rows {
public:
    qsizetype size() const { return m_size; }
    // Animals the status holds; above size() when the limit cut the list.
    qsizetype total() const { return m_total; }

    // The cell as shown, in UTF-8. Numbers and dates may be formed in
    // `scratch`, which the view then points into.
    QByteArrayView cellUtf8(qsizetype row, int col, QByteArray& scratch) const;
    QString cell(qsizetype row, int col) const;
    qint64 animalId(qsizetype row) const { return m_numbers[0].values[size_t(row)]; }

    // What matching and ordering work on.
    bool isDictionary(int col) const { return column(col).kind != Kind::Number; }
    quint32 code(qsizetype row, int col) const;
    quint32 distinctCount(int col) const;
    // Value k of a text or date column, folded for matching
    // without case (dates as shown).
    QByteArrayView folded(int col, quint32 k) const;
    // Order position of value k (0 first), text without case; equal values
    // have the same rank.
    quint32 rank(int col, quint32 k) const;
    // A number cell; NullNumber when empty.
    qint64 number(qsizetype row, int col) const;
    static constexpr qint64 NullNumber = std::numeric_limits<qint64>::min();

    // Filling (the loader): begin, add a row of stored values, finish.
    void begin();
    void addRow(const QVariant* values); // ColumnCount values in column order
    void finish(qsizetype total);

private:
    struct Pool {
        QByteArray bytes;
        std::vector<quint32> offsets{0};
        void add(QByteArrayView v)
        {
            bytes.append(v);
            offsets.push_back(quint32(bytes.size()));
        }
        QByteArrayView at(quint32 k) const
        {
            return QByteArrayView(bytes.constData() + offsets[k], offsets[k + 1] - offsets[k]);
        }
        quint32 count() const { return quint32(offsets.size() - 1); }
    };
    struct Dictionary {
        int col = 0;
        Pool shown;
        Pool folded; // empty when every value is its own folded form
        std::vector<quint32> codes;
        std::vector<quint32> ranks;
        std::unique_ptr<QHash<QString, quint32>> lookup; // while filling
        Pool stored;                                     // dates as stored, while filling
    };
    struct Numbers {
        int col = 0;
        std::vector<qint64> values;
    };
    const Dictionary& dict(int col) const { return m_dicts[size_t(m_slot[col])]; }

    qsizetype m_size = 0;
    qsizetype m_total = 0;
    std::vector<Dictionary> m_dicts;
    std::vector<Numbers> m_numbers;
    int m_slot[ColumnCount] = {};
};

// Reads a status's rows on a reader of the herd (so it can run off the GUI
// thread). `progress` is told the rows read so far now and then; `cancel`
// stops the read. False and *error when the read fails or was cancelled.
bool load(const ReadConnection& reader, Status status, Rows* out, QString* error,
          const std::function<void(qsizetype)>& progress = {},
          const std::atomic_bool* cancel = nullptr);

// The folder the grid exports to: `user` beside the herd's `databases` folder.
QString exportFolder();

// Writes the animal into AnimalIDLookup for the detail report.
bool writeReportAnimal(qint64 animalId, QString* error = nullptr);

} // namespace AnimalGrid
