/*
 * Checks and converts a Jet 4 herd database into a new SQLite one through mdbtools. openJet4 vets
 * the file before mdbtools sees it, and userTables and missingDataTables decide whether it is a
 * herd database. checkFile then counts readable rows and writes nothing, while build has an
 * Importer create the target and copy table after table inside one transaction. Each value goes
 * from readCell into a Cell and through convert into the form its new column takes. The first
 * failure or cancel ends the import, and the half-built target is removed.
 */
#include "legacyimport.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/money.h"
#include "db/schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <memory>

// glib first: mdbtools.h relies on its types.
#include <glib.h>

#include <mdbtools.h>

namespace LegacyImport {

namespace {

// The herd data tables; the one-row parameter tables come along when present.
const QStringList DataTables = {"AnimalHeader",   "Type",       "Breed",           "Pasture",
                                "EventTypeTable", "EventTable", "Farm_Information"};

// Names stand here in lower case because targetColumns lowers a column's name before looking it
// up; an entry with a capital would not match. Both sets go before the declared SQL type, which
// cannot tell money from a plain whole number or a date from plain text.
const QSet<QString> MoneyColumns = {"purchaseprice", "sellprice", "eventcost"};
const QSet<QString> DateColumns = {"dob",          "weaningdate", "yearlingwtdate",
                                   "dateacquired", "solddate",    "datedied",
                                   "eventdate",    "datefrom",    "dateto"};

// Memo values longer than this are refused rather than cut short.
constexpr size_t BindSize = 1 << 20;
// Offset bits of a row pointer on a data page.
constexpr int RowOffsetMask = 0x1fff;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The reason is set into the middle of a sentence that ends in its own full stop, so callers pass
// a clause such as "it is a folder", with no capital and no stop.
QString refusal(const QString& path, const QString& why)
{
    return QStringLiteral("The file %1 cannot be brought in: %2.").arg(native(path), why);
}

// The handle owns the catalog entries that userTables hands out, so an MdbPtr has to outlive each
// use of those pointers. unique_ptr does not call the closer for a null handle, so a failed
// mdb_open needs no check here.
struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

// Each mdb_read_table gives a definition that must be freed on its own; the wrapper does so on the
// early returns too.
struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableCloser>;

// Jet header: "Standard Jet DB" / "Standard ACE DB" at byte 4, version at 0x14.
int headerVersion(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // 0x15 is 21 bytes, just enough to take in offset 0x14, the version byte. A shorter file
    // cannot hold a whole header and counts as no database.
    const QByteArray head = f.read(0x15);
    if (head.size() < 0x15)
        return -1;
    // The mark is 15 letters and a closing zero byte. The length 16 is given outright, since a
    // QByteArray made from the bare literal would stop at the zero and never equal these 16 bytes.
    const QByteArray magic = head.mid(4, 16);
    if (magic != QByteArray("Standard Jet DB\0", 16) &&
        magic != QByteArray("Standard ACE DB\0", 16))
        return -1;
    // Taken as unsigned, so that a version byte above 127 does not turn negative and pass for the
    // -1 that means "not a database". Zero is a real version, which is why callers test for below
    // zero.
    return quint8(head[0x14]);
}

// Opens a Jet 4 file and reads its table list, or says why not.
MdbPtr openJet4(const QString& path, QString* error)
{
    // The tests run from the general to the particular, so that the user gets the nearest reason:
    // folder, pipe, missing, unreadable, not Access, wrong version, damaged. On each refusal error
    // is filled and the result is null.
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = refusal(path, QStringLiteral("it is a folder"));
        return nullptr;
    }
    // A pipe or a device would be waited on, not read.
    if (info.exists() && !info.isFile()) {
        *error = refusal(path, QStringLiteral("it is not a file but a pipe or a device"));
        return nullptr;
    }
    if (!info.exists()) {
        *error = refusal(path, QStringLiteral("it does not exist"));
        return nullptr;
    }
    // Opened once only to get the system's own words for a refusal, such as a lack of permission;
    // headerVersion would fold that into its -1 and the file would be called no Access database.
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly)) {
        *error =
            refusal(path, QStringLiteral("it cannot be read (%1)").arg(readable.errorString()));
        return nullptr;
    }
    readable.close();
    const int version = headerVersion(path);
    if (version < 0) {
        *error = refusal(path, QStringLiteral("it is not an Access database"));
        return nullptr;
    }
    if (version == MDB_VER_JET3) {
        *error = refusal(path, QStringLiteral("it is an Access 97 (Jet 3) database; the herd "
                                              "databases of the older program are Access 2000 "
                                              "(Jet 4) files"));
        return nullptr;
    }
    if (version != MDB_VER_JET4) {
        *error = refusal(path, QStringLiteral("it is an Access 2007 or later database; the herd "
                                              "databases of the older program are Access 2000 "
                                              "(Jet 4) files"));
        return nullptr;
    }
    MdbPtr mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        *error = refusal(path, QStringLiteral("its list of tables cannot be read (the file is "
                                              "damaged)"));
        return nullptr;
    }
    // mdbtools sizes its text buffers by this value, so it must be set before readCell reads a
    // field; the length test there relies on the same constant.
    mdb_set_bind_size(mdb.get(), BindSize);
    return mdb;
}

// The user tables of the file by lower-case name.
QHash<QString, MdbCatalogEntry*> userTables(MdbHandle* mdb)
{
    // Lower-case keys let a table be found however the old file spells it, so each lookup must
    // lower its name too. The entries belong to the handle and are not to be freed or kept past
    // it.
    QHash<QString, MdbCatalogEntry*> tables;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            tables.insert(QString::fromUtf8(entry->object_name).toLower(), entry);
    }
    return tables;
}

// Gives the names in the spelling of DataTables, ready for the message. Empty means that the herd
// tables are present by name; nothing is said yet of their rows or columns.
QStringList missingDataTables(const QHash<QString, MdbCatalogEntry*>& tables)
{
    QStringList missing;
    for (const QString& t : DataTables)
        if (!tables.contains(t.toLower()))
            missing << t;
    return missing;
}

// One value as the old file holds it, before it meets its new field.
struct Cell {
    // The kind tells which member holds the value: i for Int and MoneyUnits, d for Double and
    // DateTime, text for Text. Null uses none of them.
    enum Kind { Null, Int, Double, MoneyUnits, DateTime, Text } kind = Null;
    qint64 i = 0;
    double d = 0;
    QString text;

    // For error messages: the raw value, not a tidied one, so money shows as its stored units and
    // a date as its day count. 17 digits tell any two doubles apart, and long text is cut to 40
    // characters.
    QString shown() const
    {
        switch (kind) {
        case Null:
            return QStringLiteral("Null");
        case Int:
        case MoneyUnits:
            return QString::number(i);
        case Double:
        case DateTime:
            return QString::number(d, 'g', 17);
        case Text:
            return text.left(40);
        }
        return {};
    }
};

// What the new column wants, as against Cell::Kind, which is what the old file held; convert is
// the table between the two.
enum class Target { Integer, Real, Text, Money, Date };

struct TargetColumn {
    QString name;
    Target kind;
};

// Reads the columns from the new database itself, so the import follows the schema as created.
// Fields 1 and 2 of a table_info row are the name and the declared type. A type other than exactly
// INTEGER or REAL, case aside, counts as text.
QList<TargetColumn> targetColumns(QSqlDatabase& db, const QString& table)
{
    QList<TargetColumn> cols;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next()) {
        const QString name = q.value(1).toString();
        const QString type = q.value(2).toString().toUpper();
        Target kind = Target::Text;
        if (MoneyColumns.contains(name.toLower()))
            kind = Target::Money;
        else if (DateColumns.contains(name.toLower()))
            kind = Target::Date;
        else if (type == QLatin1String("INTEGER"))
            kind = Target::Integer;
        else if (type == QLatin1String("REAL"))
            kind = Target::Real;
        cols << TargetColumn{name, kind};
    }
    return cols;
}

QString kindWords(Target kind)
{
    switch (kind) {
    case Target::Integer:
        return QStringLiteral("whole number");
    case Target::Real:
        return QStringLiteral("number");
    case Target::Text:
        return QStringLiteral("text");
    case Target::Money:
        return QStringLiteral("money");
    case Target::Date:
        return QStringLiteral("date");
    }
    return {};
}

// Jet dates count days from 1899-12-30; the fraction is the time of day,
// which a herd date does not keep.
QString isoFromJet(double days)
{
    // Truncation is toward zero because in this date format the fraction is a time of day even
    // before the start day. So 36526.75 gives 2000-01-01, and -1.25 gives 1899-12-29, where
    // rounding down would give a day too early.
    return QDate(1899, 12, 30).addDays(qint64(std::trunc(days))).toString(Qt::ISODate);
}

// The value for a field of the given kind, or an invalid QVariant when it
// does not fit.
QVariant convert(const Cell& c, Target kind)
{
    // A Null becomes a typed null QVariant, which is still valid and is stored as NULL. An invalid
    // QVariant means "does not fit" and makes importTable refuse the file, so the two must not be
    // mixed up.
    const QMetaType intType(QMetaType::LongLong);
    if (c.kind == Cell::Null) {
        switch (kind) {
        case Target::Real:
            return QVariant(QMetaType(QMetaType::Double));
        case Target::Text:
        case Target::Date:
            return QVariant(QMetaType(QMetaType::QString));
        default:
            return QVariant(intType);
        }
    }
    switch (kind) {
    case Target::Integer:
        if (c.kind == Cell::Int)
            return c.i;
        // Below 9e15 a double still holds each whole number exactly (the limit is 2^53, about
        // 9.007e15), so the cast loses nothing. 12.0 becomes 12; 12.5, infinity and NaN are
        // refused.
        if (c.kind == Cell::Double && std::isfinite(c.d) && c.d == std::trunc(c.d) &&
            std::fabs(c.d) < 9e15)
            return qint64(c.d);
        // Money fits a whole-number field only when no fraction would be lost: at 10,000 units to
        // the dollar, 50,000 units become 5, while 12,500 units (1.25) are refused.
        if (c.kind == Cell::MoneyUnits && c.i % Money::UnitsPerDollar == 0)
            return c.i / Money::UnitsPerDollar;
        if (c.kind == Cell::Text) {
            bool ok = false;
            const qint64 v = c.text.trimmed().toLongLong(&ok);
            if (ok)
                return v;
        }
        return {};
    case Target::Real:
        if (c.kind == Cell::Int)
            return double(c.i);
        if (c.kind == Cell::Double)
            return c.d;
        if (c.kind == Cell::MoneyUnits)
            return double(c.i) / Money::UnitsPerDollar;
        if (c.kind == Cell::Text) {
            bool ok = false;
            const double v = c.text.trimmed().toDouble(&ok);
            if (ok)
                return v;
        }
        return {};
    case Target::Money:
        if (c.kind == Cell::MoneyUnits)
            return c.i;
        // A whole number is taken as dollars and scaled up to units, unlike MoneyUnits above,
        // which is already in units and passes unchanged.
        if (c.kind == Cell::Int)
            return c.i * Money::UnitsPerDollar;
        // Rounded, since a product such as 12.34 * 10,000 may land a hair under 123,400 and a
        // plain cast would then drop a unit. The bound of 9e11 dollars keeps the product below
        // 9e15, where doubles are still exact to the unit.
        if (c.kind == Cell::Double && std::isfinite(c.d) && std::fabs(c.d) < 9e11)
            return qint64(std::llround(c.d * Money::UnitsPerDollar));
        if (c.kind == Cell::Text) {
            if (const auto m = Money::parse(c.text))
                return m->units();
        }
        return {};
    case Target::Date:
        if (c.kind == Cell::DateTime)
            return isoFromJet(c.d);
        // ISO is tried first, then month before day: "3/7/1998" becomes 1998-03-07. Text that
        // reads neither way, empty text among it, falls through to the invalid result. Plain
        // numbers are not taken for day counts.
        if (c.kind == Cell::Text) {
            QDate d = QDate::fromString(c.text.trimmed(), Qt::ISODate);
            if (!d.isValid())
                d = QDate::fromString(c.text.trimmed(), QStringLiteral("M/d/yyyy"));
            if (d.isValid())
                return d.toString(Qt::ISODate);
        }
        return {};
    case Target::Text:
        switch (c.kind) {
        case Cell::Text:
            return c.text;
        case Cell::Int:
            return QString::number(c.i);
        // 15 digits give 0.1 back as "0.1"; the 17 used in Cell::shown would store
        // 0.10000000000000001.
        case Cell::Double:
            return QString::number(c.d, 'g', 15);
        case Cell::MoneyUnits:
            return Money::fromUnits(c.i).toPlainString(4);
        case Cell::DateTime:
            return isoFromJet(c.d);
        case Cell::Null:
            break;
        }
        return {};
    }
    return {};
}

// Reads one field of the current row (fields from mdb_crack_row).
bool readCell(MdbHandle* mdb, MdbColumn* col, const MdbField& f, Cell* cell, QString* why)
{
    *cell = Cell();
    // A Yes/No value lives in the row's null mask: "null" there means No.
    if (col->col_type == MDB_BOOL) {
        cell->kind = Cell::Int;
        cell->i = f.is_null ? 0 : 1;
        return true;
    }
    if (f.is_null)
        return true;
    // The start offset counts from the handle's page buffer, which the next fetch may overwrite,
    // so a cell must be read before the loop moves to another row.
    const unsigned char* p = mdb->pg_buf + f.start;
    switch (col->col_type) {
    case MDB_BYTE:
        cell->kind = Cell::Int;
        cell->i = p[0];
        return true;
    case MDB_INT:
        cell->kind = Cell::Int;
        cell->i = qFromLittleEndian<qint16>(p);
        return true;
    case MDB_LONGINT:
        cell->kind = Cell::Int;
        cell->i = qFromLittleEndian<qint32>(p);
        return true;
    case MDB_MONEY:
        // Ten-thousandths of a currency unit, exactly as stored.
        cell->kind = Cell::MoneyUnits;
        cell->i = qFromLittleEndian<qint64>(p);
        return true;
    case MDB_FLOAT: {
        // Copied rather than cast, because a field can begin at any byte of the page and need not
        // be aligned for a float.
        cell->kind = Cell::Double;
        float v;
        std::memcpy(&v, p, sizeof v);
        cell->d = qFromLittleEndian(v);
        return true;
    }
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        cell->kind = col->col_type == MDB_DATETIME ? Cell::DateTime : Cell::Double;
        double v;
        std::memcpy(&v, p, sizeof v);
        cell->d = qFromLittleEndian(v);
        return true;
    }
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_NUMERIC: {
        char* s = col->col_type == MDB_NUMERIC
                      ? mdb_numeric_to_string(mdb, f.start, col->col_scale, col->col_prec)
                      : mdb_col_to_string(mdb, mdb->pg_buf, f.start, col->col_type, f.siz);
        if (!s) {
            *why = QStringLiteral("cannot be read");
            return false;
        }
        // Measured before the buffer is freed, and the text is copied first, so both ways out
        // below leave nothing behind to free.
        const size_t length = std::strlen(s);
        cell->kind = Cell::Text;
        cell->text = QString::fromUtf8(s, qsizetype(length));
        g_free(s);
        // Text that comes this close to the buffer's size may have been cut by it, and cut text
        // looks no different from whole text. With 1,048,576 bytes the refusal starts at a length
        // of 1,048,568.
        if (length + 8 >= BindSize) {
            *why = QStringLiteral("is longer than this program can bring in");
            return false;
        }
        // A decimal arrives as digits and goes on as a Double, so that convert treats it as a
        // number. If it does not parse it stays Text, and convert decides.
        if (col->col_type == MDB_NUMERIC) {
            bool ok = false;
            const double d = cell->text.toDouble(&ok);
            if (ok) {
                cell->kind = Cell::Double;
                cell->d = d;
            }
        }
        return true;
    }
    default:
        *why = QStringLiteral("is of a kind (%1) that has no place in a herd database")
                   .arg(col->col_type);
        return false;
    }
}

// Good for one run: m_out gathers rows, column lists and the failure as the tables go by and is
// not reset at the start. The three failure helpers return false so that a step can record its
// reason and leave in one statement.
class Importer {
public:
    Importer(const QString& mdbPath, const DatabaseFiles::Progress& progress)
        : m_path(mdbPath), m_progress(progress)
    {}

    Outcome run(const QString& target);

private:
    bool importTable(MdbHandle* mdb, MdbCatalogEntry* entry, const QString& table,
                     QSqlDatabase& db);
    // For faults of the old file; failWriting is for those of the new one. The difference reaches
    // the caller through Outcome::failure, and only this one wraps its reason in the refusal
    // sentence.
    bool fail(const QString& why)
    {
        m_out.error = refusal(m_path, why);
        m_out.failure = Outcome::Failure::OldFile;
        return false;
    }
    bool cancelled()
    {
        m_out.cancelled = true;
        m_out.failure = Outcome::Failure::Cancelled;
        m_out.error = QStringLiteral("The import was cancelled; nothing was brought in.");
        return false;
    }
    bool failWriting(const QString& message)
    {
        m_out.error = message;
        m_out.failure = Outcome::Failure::Writing;
        return false;
    }

    QString m_path;
    DatabaseFiles::Progress m_progress;
    Outcome m_out;
    // Both counts run across the tables and not per table, so the progress bar moves once from
    // start to end.
    qint64 m_done = 0;
    qint64 m_total = 0;
};

// Matches columns by name, empties the new table, then copies row by row through one prepared
// INSERT. It runs inside the transaction opened by run and leaves commit and rollback to it, so on
// false the rows already stored are still pending.
bool Importer::importTable(MdbHandle* mdb, MdbCatalogEntry* entry, const QString& table,
                           QSqlDatabase& db)
{
    TablePtr t(mdb_read_table(entry));
    if (!t || !mdb_read_columns(t.get()))
        return fail(QStringLiteral("its table %1 cannot be read (the file is damaged or cut short)")
                        .arg(table));

    // Our columns, each with the old column of the same name (any case).
    const QList<TargetColumn> targets = targetColumns(db, table);
    QHash<QString, int> oldByName;
    for (guint j = 0; j < t->num_cols; ++j) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, j));
        oldByName.insert(QString::fromUtf8(col->name).toLower(), int(j));
    }
    // Three lists in step: entry k is the old column's index, the kind wanted and the new name for
    // placeholder k of the INSERT.
    QList<int> sourceOf;
    QList<Target> kinds;
    QStringList names;
    for (const TargetColumn& c : targets) {
        const QString key = c.name.toLower();
        if (!oldByName.contains(key)) {
            const QString column = QStringLiteral("%1.%2").arg(table, c.name);
            if (!Schema::ranchlyOnlyColumns().contains(column, Qt::CaseInsensitive))
                m_out.notInOld << column;
            continue;
        }
        // take removes the matched column from the map, so what remains after the loop is exactly
        // what the old file has and the new table does not.
        const int j = oldByName.take(key);
        sourceOf << j;
        kinds << c.kind;
        names << c.name;
    }
    for (auto it = oldByName.cbegin(); it != oldByName.cend(); ++it)
        m_out.leftOut << QStringLiteral("%1.%2").arg(
            table, QString::fromUtf8(
                       static_cast<MdbColumn*>(g_ptr_array_index(t->columns, it.value()))->name));

    QSqlQuery q(db);
    // Rows the new database was made with make way for the old file's own.
    if (!q.exec(QStringLiteral("DELETE FROM %1").arg(table)))
        return failWriting(DbError::engineWords(q.lastError()));
    QStringList marks;
    for (int k = 0; k < names.size(); ++k)
        marks << QStringLiteral("?");
    if (!names.isEmpty() && !q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(table, names.join(QStringLiteral(", ")),
                                                marks.join(QStringLiteral(", ")))))
        return failWriting(DbError::engineWords(q.lastError()));

    // Sized for the most columns a table can have, since mdb_crack_row fills one entry per old
    // column, including those that are not brought in.
    QVector<MdbField> fields(MDB_MAX_COLS);
    qint64 fetched = 0;
    mdb_rewind_table(t.get());
    while (mdb_fetch_row(t.get())) {
        // mdb_fetch_row has already moved cur_row past the row it found, hence the minus one. The
        // start that mdb_find_row gives still carries flag bits above the offset, so it is masked
        // before use.
        int rowStart = 0;
        size_t rowSize = 0;
        if (mdb_find_row(mdb, int(t->cur_row) - 1, &rowStart, &rowSize) != 0)
            return fail(QStringLiteral("a row of its table %1 cannot be read").arg(table));
        if (mdb_crack_row(t.get(), rowStart & RowOffsetMask, rowSize, fields.data()) <
            int(t->num_cols))
            return fail(QStringLiteral("a row of its table %1 cannot be read").arg(table));
        ++fetched;
        // With no column in common there is nothing to insert, but the rows are still fetched and
        // counted so that the check after the loop holds.
        if (names.isEmpty())
            continue;
        for (int k = 0; k < sourceOf.size(); ++k) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, sourceOf[k]));
            Cell cell;
            QString why;
            if (!readCell(mdb, col, fields[sourceOf[k]], &cell, &why))
                return fail(QStringLiteral("the value of %1.%2 in row %3 %4")
                                .arg(table, names[k])
                                .arg(fetched)
                                .arg(why));
            const QVariant v = convert(cell, kinds[k]);
            if (!v.isValid())
                return fail(QStringLiteral("%1.%2 holds \"%3\" in row %4, which is not a %5")
                                .arg(table, names[k], cell.shown())
                                .arg(fetched)
                                .arg(kindWords(kinds[k])));
            q.bindValue(k, v);
        }
        if (!q.exec())
            return fail(QStringLiteral("row %1 of its table %2 cannot be stored (%3)")
                            .arg(fetched)
                            .arg(table, DbError::engineWords(q.lastError())));
        ++m_done;
        // Asked once in 256 rows, to keep the callback cheap. It may be empty, so it is tested
        // before the call; a false answer cancels.
        if ((m_done & 255) == 0 && m_progress && !m_progress(m_done, m_total))
            return cancelled();
    }
    // The fetch loop ends the same way at the last row and at a page that cannot be read, so only
    // the count tells a whole table from a cut one. If the table declares 500 rows and 480 come
    // out, the file is refused.
    if (fetched != qint64(t->num_rows))
        return fail(QStringLiteral("the file is damaged or cut short (its table %1 says it holds "
                                   "%2 rows, but %3 can be read)")
                        .arg(table)
                        .arg(t->num_rows)
                        .arg(fetched));
    m_out.rows << TableRows{table, fetched};
    m_out.totalRows += fetched;
    if (m_progress && !m_progress(m_done, m_total))
        return cancelled();
    return true;
}

Outcome Importer::run(const QString& target)
{
    QString error;
    MdbPtr mdb = openJet4(m_path, &error);
    if (!mdb) {
        m_out.error = error;
        m_out.failure = Outcome::Failure::OldFile;
        return m_out;
    }
    const auto tables = userTables(mdb.get());
    const QStringList missing = missingDataTables(tables);
    if (!missing.isEmpty()) {
        fail(QStringLiteral("it is not a herd database of the older program (it has no table "
                            "%1)")
                 .arg(missing.join(QStringLiteral(", "))));
        return m_out;
    }
    // The import order is that of Schema::requiredTables, not of the old file. Tables outside
    // DataTables may be absent and are then passed over, which leaves them as Database::create
    // made them.
    QList<QPair<QString, MdbCatalogEntry*>> order;
    for (const QString& table : Schema::requiredTables())
        if (MdbCatalogEntry* e = tables.value(table.toLower()))
            order << qMakePair(table, e);
    // The row counts the tables declare, for the progress bar.
    for (const auto& [name, entry] : order) {
        TablePtr t(mdb_read_table(entry));
        if (t)
            m_total += t->num_rows;
    }

    // Comes before the copying because targetColumns reads the column list from the created
    // tables. On failure here the target path is left alone; the removal further down is for a
    // file this run has made.
    const Database::Result created = Database::create(target);
    if (!created.ok) {
        failWriting(created.message);
        return m_out;
    }
    // Qt's connection names are shared by the whole program, so a fresh id keeps this one from
    // replacing a connection in use.
    const QString connection =
        QStringLiteral("ranchly-import-") + QUuid::createUuid().toString(QUuid::Id128);
    // The inner block ends the life of db before removeDatabase is called; Qt warns and leaves
    // queries unusable if a connection is removed while a copy of it still exists.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(target);
        if (!db.open()) {
            ok = failWriting(QStringLiteral("The new database %1 cannot be opened: %2.")
                                 .arg(native(target), DbError::engineWords(db.lastError())));
        } else {
            // Has to come before the transaction, as SQLite does not change this setting inside
            // one. It drops the waits for the disk while rows are written; syncFile is called for
            // the finished file after it is closed.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
            db.transaction();
            for (const auto& [name, entry] : order) {
                ok = importTable(mdb.get(), entry, name, db);
                if (!ok)
                    break;
            }
            if (ok && !db.commit())
                ok = failWriting(QStringLiteral("The new database %1 cannot be written: %2.")
                                     .arg(native(target), DbError::engineWords(db.lastError())));
            if (!ok)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok && !DatabaseFiles::syncFile(target))
        ok = failWriting(
            QStringLiteral("The new database %1 cannot be written.").arg(native(target)));
    // The journal goes with the database, because SQLite could otherwise try to roll it back into
    // a later file of the same name. Row counts are cleared since nothing was kept; the error and
    // the kind of failure stay for the caller.
    if (!ok) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        m_out.rows.clear();
        m_out.totalRows = 0;
        return m_out;
    }
    // The answer is not looked at: the database is complete by now, so it is too late to cancel.
    if (m_progress)
        m_progress(m_total, m_total);
    // The names came out of a hash in no fixed order; sorting makes the summary the same each
    // time. notInOld needs none, as it follows the order of the tables and their columns.
    m_out.leftOut.sort();
    m_out.ok = true;
    return m_out;
}

} // namespace

bool looksLikeAccessFile(const QString& path)
{
    return headerVersion(path) >= 0;
}

// Goes through the same tables as the import and compares the same counts, but does not read the
// values. A file that passes can therefore still be refused by build over a value that does not
// fit its field.
Check checkFile(const QString& path, const DatabaseFiles::Progress& progress)
{
    Check check;
    MdbPtr mdb = openJet4(path, &check.error);
    if (!mdb)
        return check;
    const auto tables = userTables(mdb.get());
    const QStringList missing = missingDataTables(tables);
    if (!missing.isEmpty()) {
        check.error = refusal(path, QStringLiteral("it is not a herd database of the older "
                                                   "program (it has no table %1)")
                                        .arg(missing.join(QStringLiteral(", "))));
        return check;
    }
    // A file cut short keeps its list of tables; its rows tell. Counted here
    // so that it is refused before the user is asked to bring it in.
    qint64 total = 0; // the rows the tables say they hold, for progress
    // A table that cannot be opened adds nothing to the total here; the loop below meets it again
    // and reports it.
    for (const QString& table : Schema::requiredTables())
        if (MdbCatalogEntry* entry = tables.value(table.toLower()))
            if (TablePtr t(mdb_read_table(entry)); t)
                total += qint64(t->num_rows);
    qint64 done = 0;
    if (progress && !progress(0, total)) {
        check.cancelled = true;
        return check;
    }
    for (const QString& table : Schema::requiredTables()) {
        MdbCatalogEntry* entry = tables.value(table.toLower());
        if (!entry)
            continue;
        TablePtr t(mdb_read_table(entry));
        if (!t || !mdb_read_columns(t.get())) {
            check.error = refusal(path, QStringLiteral("its table %1 cannot be read (the file is "
                                                       "damaged or cut short)")
                                            .arg(table));
            return check;
        }
        qint64 readable = 0;
        mdb_rewind_table(t.get());
        while (mdb_fetch_row(t.get())) {
            ++readable;
            // done runs on from table to table and is raised only when there is a callback. With
            // 4,500 rows in all, progress is called at 2,000 and 4,000.
            if (progress && ++done % 2000 == 0 && !progress(done, total)) {
                check.cancelled = true;
                return check;
            }
        }
        if (readable != qint64(t->num_rows)) {
            check.error = refusal(path, QStringLiteral("the file is damaged or cut short (its "
                                                       "table %1 says it holds %2 rows, but %3 "
                                                       "can be read)")
                                            .arg(table)
                                            .arg(t->num_rows)
                                            .arg(readable));
            return check;
        }
    }
    check.ok = true;
    return check;
}

Outcome build(const QString& mdbPath, const QString& newDatabase,
              const DatabaseFiles::Progress& progress)
{
    return Importer(mdbPath, progress).run(newDatabase);
}

// The two column paragraphs appear only when their lists hold something. It does not look at ok or
// error, so it is meant for an outcome that succeeded.
QString summary(const Outcome& outcome)
{
    QStringList lines;
    for (const TableRows& t : outcome.rows)
        lines << QStringLiteral("%1: %2 %3")
                     .arg(t.table)
                     .arg(t.rows)
                     .arg(t.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    QString text = lines.join(QLatin1Char('\n'));
    if (!outcome.leftOut.isEmpty())
        text += QStringLiteral("\n\nColumns of the old file that have no place here and were "
                               "left out: %1")
                    .arg(outcome.leftOut.join(QStringLiteral(", ")));
    if (!outcome.notInOld.isEmpty())
        text += QStringLiteral("\n\nColumns the old file does not have, left empty: %1")
                    .arg(outcome.notInOld.join(QStringLiteral(", ")));
    return text;
}

} // namespace LegacyImport
