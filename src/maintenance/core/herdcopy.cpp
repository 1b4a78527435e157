/*
 * Copies a whole herd, row by row, between a herd file and a PostgreSQL server in any pairing, and
 * also backs a server herd up to a file and restores it from one. Each entry point opens the
 * source in one read snapshot and prepares an empty herd as the target inside a transaction. It
 * then hands both to copyRows, which fills the target and checks it against figures taken from the
 * source beforehand. copyRows neither commits nor rolls back; its callers do. A file target is
 * built under a temporary name and moved into place only once it is complete and synced.
 */
#include "herdcopy.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/serverherd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cstdio>

#include <algorithm>

namespace HerdCopy {

namespace {

using Failure = Outcome::Failure;

// Starts from a fresh Outcome, so the rows counted before the failure are not carried along. The
// failure kind matters later: withContext picks its wording from it and leaves a cancelled copy
// without a message.
Outcome failed(Failure failure, const QString& error)
{
    Outcome o;
    o.failure = failure;
    o.error = error;
    return o;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A Qt SQL connection of this copy's own, removed when it goes.
class Connection {
public:
    // The random part of the name lets several connections live side by side in Qt's global
    // registry, as when a source and a target are open during one copy. Two connections under one
    // name would replace each other.
    Connection()
        : m_name(QStringLiteral("ranchly-copy-") + QUuid::createUuid().toString(QUuid::Id128))
    {}
    ~Connection()
    {
        // The name is not registered when openServer failed before adding it, or when nothing was
        // opened.
        if (QSqlDatabase::contains(m_name)) {
            {
                // The handle lives in a block of its own because removeDatabase expects no
                // QSqlDatabase or query of that name to be left. For the same reason, code that
                // takes db() must let its handles and queries go before the Connection does. The
                // false keeps this lookup from opening a closed connection.
                QSqlDatabase db = QSqlDatabase::database(m_name, false);
                if (db.isOpen())
                    db.close();
            }
            QSqlDatabase::removeDatabase(m_name);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool openFile(const QString& path, bool readOnly, QString* error)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // For a read-only file and a busy timeout of 5000 this gives
        // "QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"; for a writable one only the second
        // part remains. The timeout makes SQLite wait for a lock held by another connection
        // instead of failing at once.
        db.setConnectOptions(
            QStringLiteral("%1QSQLITE_BUSY_TIMEOUT=%2")
                .arg(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString())
                .arg(Database::busyTimeout()));
        if (db.open())
            return true;
        *error = DbError::engineWords(db.lastError());
        return false;
    }

    // On a true return the connection is open and its seat prepared, but no transaction has begun;
    // the caller starts the one it needs, read-only for a source and writable for a target.
    bool openServer(const QString& connection, QString* error)
    {
        if (!ServerHerd::addConnection(connection, m_name, error))
            return false;
        QSqlDatabase db = this->db();
        if (!db.open()) {
            *error = DbError::engineWords(db.lastError());
            return false;
        }
        // The parameter tables copied are the copier's seat's rows.
        return ServerHerd::prepareSeat(db, error);
    }

private:
    QString m_name;
};

bool exec(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = DbError::engineWords(q.lastError());
    return false;
}

// Per table: rows, and per column the filled fields and a sum that tells
// when a value changed on the way (whole numbers summed, texts by their
// length in bytes, so a character replaced on the way shows).
struct TableFigures {
    qint64 rows = 0;
    QStringList labels; // what each figure is
    QStringList perColumn;
};

// Gathers the figures of a table in a single SELECT. copyRows calls it with the source's column
// record for both sides, so the column types, and with them the choice of figures, are the same
// for source and target even where the two drivers would report a type differently.
bool figures(QSqlDatabase db, const QString& table, const QSqlRecord& columns, TableFigures* out,
             QString* error)
{
    QStringList parts{QStringLiteral("count(*)")};
    QStringList labels{QStringLiteral("rows")};
    for (int i = 0; i < columns.count(); ++i) {
        const QString c = columns.fieldName(i);
        parts << QStringLiteral("count(%1)").arg(c);
        labels << QStringLiteral("filled fields in %1").arg(c);
        // Columns of type Double get only their filled count: a floating sum can depend on the
        // order of adding and on how the engine prints it, so equal data could look different.
        const QMetaType::Type type = QMetaType::Type(columns.field(i).metaType().id());
        if (type == QMetaType::QString) {
            // The sum is cast to text so that both engines return it in the same form and it can
            // be compared as a string. Text is measured in bytes, not characters: "é" replaced by
            // "e" keeps the length of 1 character but goes from 2 bytes to 1 in UTF-8.
            parts << QStringLiteral("CAST(sum(%1) AS TEXT)")
                         .arg(Dialect::engineOf(db) == Dialect::Engine::PostgreSQL
                                  ? QStringLiteral("octet_length(%1)").arg(c)
                                  : QStringLiteral("length(CAST(%1 AS BLOB))").arg(c));
            labels << QStringLiteral("bytes of text in %1").arg(c);
        } else if (type != QMetaType::Double) {
            parts << QStringLiteral("CAST(sum(%1) AS TEXT)").arg(c);
            labels << QStringLiteral("sum of %1").arg(c);
        }
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QStringLiteral(", ")), table)) ||
        !q.next()) {
        *error = DbError::engineWords(q.lastError());
        return false;
    }
    out->rows = q.value(0).toLongLong();
    // The row count is kept apart in rows, so its label is dropped here; labels[i] then names the
    // figure in perColumn[i].
    out->labels = labels.mid(1);
    out->perColumn.clear();
    // Index 0 is count(*), already taken. A sum is null for an empty table or a column with no
    // filled field, and "none" keeps that apart from a sum of 0.
    for (int i = 1; i < parts.size(); ++i)
        out->perColumn << (q.isNull(i) ? QStringLiteral("none") : q.value(i).toString());
    return true;
}

// A table's columns as the driver lists them; the server's driver takes the
// name as the server folded it.
QSqlRecord recordOf(QSqlDatabase db, const QString& table)
{
    return db.record(Dialect::engineOf(db) == Dialect::Engine::PostgreSQL ? table.toLower()
                                                                          : table);
}

// The column list of a table as the source holds it; the target must have it too.
bool columnsOf(QSqlDatabase from, QSqlDatabase to, const QString& table, QSqlRecord* columns,
               QString* error)
{
    *columns = recordOf(from, table);
    // A server's own row numbers: the copy keeps the rows' order instead.
    const int rowId = columns->indexOf(QStringLiteral("rowid"));
    // The row number must go before the emptiness check and before the names are used, as this
    // record later decides what is selected, inserted and compared.
    if (rowId >= 0)
        columns->remove(rowId);
    if (columns->isEmpty()) {
        *error = QStringLiteral("the source has no table %1").arg(table);
        return false;
    }
    // The check runs one way only: a column the target has beyond the source's passes, is left out
    // of the INSERT and so gets its default.
    const QSqlRecord target = recordOf(to, table);
    for (int i = 0; i < columns->count(); ++i)
        if (target.indexOf(columns->fieldName(i)) < 0) {
            *error = QStringLiteral("the target's table %1 has no column %2")
                         .arg(table, columns->fieldName(i));
            return false;
        }
    return true;
}

// The highest id each numbered key has given, by table; absent when none.
bool readCounters(QSqlDatabase db, QHash<QString, qint64>* counters, QString* error)
{
    QSqlQuery q(db);
    if (Dialect::engineOf(db) == Dialect::Engine::SQLite) {
        if (!q.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) {
            *error = DbError::engineWords(q.lastError());
            return false;
        }
        // sqlite_sequence is filtered by the schema's numbered keys, so a row for some other table
        // is not taken along. Names are lowered on both sides because the server folds them to
        // lower case, and the counters must be found under the same key whichever engine they came
        // from.
        QSet<QString> numbered;
        for (const auto& k : Schema::numberedKeys())
            numbered.insert(k.first.toLower());
        while (q.next())
            if (numbered.contains(q.value(0).toString().toLower()))
                counters->insert(q.value(0).toString().toLower(), q.value(1).toLongLong());
        return true;
    }
    for (const auto& k : Schema::numberedKeys()) {
        if (!q.exec(QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence('%1', "
                                   "'%2')::regclass)")
                        .arg(k.first.toLower(), k.second.toLower())) ||
            !q.next()) {
            *error = DbError::engineWords(q.lastError());
            return false;
        }
        // A sequence that has not given a number yet has a null last value. Its table stays absent
        // from the hash, writeCounters then skips it, and the target's new sequence keeps its own
        // start.
        if (!q.isNull(0))
            counters->insert(k.first.toLower(), q.value(0).toLongLong());
    }
    return true;
}

// Runs after the rows are in, since on SQLite the inserts themselves move the counters and on a
// server the highest id in the table is looked up. A table absent from counters is left without a
// copied value.
bool writeCounters(QSqlDatabase db, const QHash<QString, qint64>& counters, QString* error)
{
    QSqlQuery q(db);
    if (Dialect::engineOf(db) == Dialect::Engine::SQLite) {
        // The inserts of the copy have left rows here already, and the table has no unique key on
        // the name, so adding without deleting first would leave two counters for one table.
        if (!q.exec(QStringLiteral("DELETE FROM sqlite_sequence")))
            return *error = DbError::engineWords(q.lastError()), false;
        q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        for (const auto& k : Schema::numberedKeys()) {
            const auto found = counters.constFind(k.first.toLower());
            if (found == counters.constEnd())
                continue;
            q.addBindValue(k.first);
            q.addBindValue(found.value());
            if (!q.exec())
                return *error = DbError::engineWords(q.lastError()), false;
        }
        return true;
    }
    for (const auto& k : Schema::numberedKeys()) {
        const auto found = counters.constFind(k.first.toLower());
        if (found == counters.constEnd())
            continue;
        // Never below an id in the table, or the next new row would collide.
        const QString sql =
            QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                           "greatest(%3, (SELECT coalesce(max(%2), 0) FROM %1)), true)")
                .arg(k.first.toLower(), k.second.toLower())
                .arg(found.value());
        if (!q.exec(sql))
            return *error = DbError::engineWords(q.lastError()), false;
    }
    return true;
}

// Rows per INSERT on a server: one round trip carries many.
constexpr int ServerBatch = 250;

// Collects rows of one table and writes them with prepared INSERTs, 250 rows at a time on a server
// and one at a time on SQLite. The order of calls is add for each row, then finish once; without
// finish the last, partly filled batch would be lost. With 620 rows on a server, add writes two
// batches of 250 and finish the remaining 120. The target's transaction belongs to the caller.
class TableCopier {
public:
    TableCopier(QSqlDatabase to, const QString& table, const QSqlRecord& columns)
        : m_to(to), m_table(table), m_columns(columns),
          m_batch(Dialect::engineOf(to) == Dialect::Engine::PostgreSQL ? ServerBatch : 1),
          m_full(to), m_rest(to)
    {}

    // The values are taken by position, so the row must come from a SELECT that lists the columns
    // in the order of the record given to the constructor. copyRows builds both from the same
    // record.
    bool add(const QSqlQuery& row, QString* error)
    {
        for (int i = 0; i < m_columns.count(); ++i)
            m_values << row.value(i);
        if (++m_pending < m_batch)
            return true;
        return flush(m_full, m_fullPrepared, error);
    }

    // On SQLite a batch is one row, so add has written everything and nothing is pending here. An
    // empty table ends here too, without any INSERT.
    bool finish(QString* error)
    {
        if (m_pending == 0)
            return true;
        return flush(m_rest, m_restPrepared, error);
    }

private:
    // For two columns a and b and rows = 3 this gives "INSERT INTO t (a,b) VALUES
    // (?,?),(?,?),(?,?)". The placeholders run row by row, in the same order in which add appends
    // to m_values.
    QString insert(int rows) const
    {
        QStringList names;
        for (int i = 0; i < m_columns.count(); ++i)
            names << m_columns.fieldName(i);
        const QString one =
            QLatin1Char('(') +
            QStringList(m_columns.count(), QStringLiteral("?")).join(QLatin1Char(',')) +
            QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_table, names.join(QLatin1Char(',')),
                 QStringList(rows, one).join(QLatin1Char(',')));
    }

    bool flush(QSqlQuery& q, int& preparedFor, QString* error)
    {
        // A prepared statement fits one number of rows only. Full batches share m_full and are
        // prepared once for the table; the shorter remainder has m_rest, so it does not disturb
        // that statement.
        if (preparedFor != m_pending) {
            if (!q.prepare(insert(m_pending)))
                return *error = DbError::engineWords(q.lastError()), false;
            preparedFor = m_pending;
        }
        for (int i = 0; i < m_values.size(); ++i)
            q.bindValue(i, m_values[i]);
        // The batch is emptied before it is executed, so a failed flush cannot be tried again with
        // the same rows. The copy ends at the first failure.
        m_values.clear();
        m_pending = 0;
        if (!q.exec())
            return *error = DbError::engineWords(q.lastError()), false;
        return true;
    }

    QSqlDatabase m_to;
    QString m_table;
    QSqlRecord m_columns;
    int m_batch;
    int m_pending = 0;
    // The pending rows laid end to end: m_pending times the number of columns between calls.
    QVariantList m_values;
    QSqlQuery m_full, m_rest;
    // The number of rows each statement is prepared for; 0 means not prepared yet.
    int m_fullPrepared = 0, m_restPrepared = 0;
};

// The version of a herd file, from its header.
int fileVersion(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Replaces all rows of the target's herd tables with the source's and proves the result. The
// target must already have the schema and be in a transaction, because rows are deleted early and
// every failure or cancel returns with the work half done, left for the caller to roll back. The
// source must stay in one snapshot: its figures are taken first and its rows read later, and a
// change in between would make the check fail.
Outcome copyRows(QSqlDatabase from, QSqlDatabase to, const DatabaseFiles::Progress& progress)
{
    Outcome out;
    QString error;
    // The weighings go first: a weighing added sets its animal's current
    // weight, which must stay as the source holds it (typed since, perhaps).
    QStringList tables = Schema::tableNames();
    // All tables are emptied before the first row is copied, so the weighings go in while no
    // animal rows are there to be altered. The animals come after with their weights as stored.
    // The stable partition leaves the other tables in the schema's order.
    std::stable_partition(tables.begin(), tables.end(),
                          [](const QString& t) { return t == QLatin1String("Weighing"); });
    QList<QSqlRecord> columns;
    QList<TableFigures> source;
    qint64 total = 0;
    for (const QString& t : tables) {
        QSqlRecord c;
        if (!columnsOf(from, to, t, &c, &error))
            return failed(Failure::Target, error);
        TableFigures f;
        if (!figures(from, t, c, &f, &error))
            return failed(Failure::Source, error);
        columns << c;
        source << f;
        // The figures double as the size of the job: the total for the progress calls is known
        // before the first row is read.
        total += f.rows;
    }
    // Read in the same snapshot as the figures, so the counters belong to the rows being copied.
    QHash<QString, qint64> counters;
    if (!readCounters(from, &counters, &error))
        return failed(Failure::Source, error);
    // The new herd's own rows (types, the farm's row, the parameter rows)
    // give way to the source's.
    for (const QString& t : tables)
        if (!exec(to, QStringLiteral("DELETE FROM %1").arg(t), &error))
            return failed(Failure::Target, error);

    qint64 done = 0;
    // Gives the caller the total before the first row, and a first chance to cancel. The target's
    // rows are deleted by now, so cancelling relies on the rollback as well.
    if (progress && !progress(0, total))
        return failed(Failure::Cancelled, {});
    for (int n = 0; n < tables.size(); ++n) {
        const QString& t = tables[n];
        QStringList names;
        for (int i = 0; i < columns[n].count(); ++i)
            names << columns[n].fieldName(i);
        const QString key = Schema::keyColumn(t);
        QSqlQuery read(from);
        // The rows are needed once and in order, so the driver need not keep the ones already
        // passed; a large table is not held in memory as a whole.
        read.setForwardOnly(true);
        // In key order, or as a keyless table's rows were written (its rowid on either engine).
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(names.join(QStringLiteral(", ")), t,
                                key.isEmpty() ? QStringLiteral("rowid") : key)))
            return failed(Failure::Source,
                          QStringLiteral("%1: %2").arg(t, DbError::engineWords(read.lastError())));
        TableCopier copier(to, t, columns[n]);
        qint64 rows = 0;
        while (read.next()) {
            if (!copier.add(read, &error))
                return failed(Failure::Target, QStringLiteral("%1: %2").arg(t, error));
            ++rows;
            // Asks every 1024 rows, counted across tables, to keep the callback from slowing the
            // copy. A herd of 3000 rows reports at 1024 and 2048, and the call after the check
            // reports the end.
            if ((++done & 1023) == 0 && progress && !progress(done, total))
                return failed(Failure::Cancelled, {});
        }
        // next() returns false both at the end and when reading breaks off. Without this test a
        // broken read would pass for a short table until the check at the end, and be blamed on
        // the target.
        if (read.lastError().isValid())
            return failed(Failure::Source,
                          QStringLiteral("%1: %2").arg(t, DbError::engineWords(read.lastError())));
        if (!copier.finish(&error))
            return failed(Failure::Target, QStringLiteral("%1: %2").arg(t, error));
        out.rows << TableRows{t, rows};
        out.totalRows += rows;
    }
    if (!writeCounters(to, counters, &error))
        return failed(Failure::Target, error);

    // The check: what the target now holds against what the source held.
    for (int n = 0; n < tables.size(); ++n) {
        TableFigures f;
        if (!figures(to, tables[n], columns[n], &f, &error))
            return failed(Failure::Target, error);
        if (f.rows != source[n].rows)
            return failed(Failure::Target,
                          QStringLiteral("the table %1 holds %2 rows after the copy, not %3")
                              .arg(tables[n])
                              .arg(f.rows)
                              .arg(source[n].rows));
        // Both lists were built from the same column record, so they have the same length and
        // order. The first difference ends the copy and is named by its label, such as "bytes of
        // text in" a column.
        for (int i = 0; i < f.perColumn.size(); ++i)
            if (f.perColumn[i] != source[n].perColumn[i])
                return failed(
                    Failure::Target,
                    QStringLiteral("the table %1 differs from its source after the "
                                   "copy (%2: %3, not %4)")
                        .arg(tables[n], f.labels[i], f.perColumn[i], source[n].perColumn[i]));
    }
    QHash<QString, qint64> written;
    if (!readCounters(to, &written, &error))
        return failed(Failure::Target, error);
    // A higher counter passes, because writeCounters raises a server's sequence to the highest id
    // in the table. A missing one reads as -1 and so fails against any counter that was given.
    for (auto it = counters.constBegin(); it != counters.constEnd(); ++it)
        if (written.value(it.key(), -1) < it.value())
            return failed(
                Failure::Target,
                QStringLiteral("the id counter of the table %1 was not copied").arg(it.key()));
    // The answer is not looked at: the copy is complete and checked, so a cancel has no effect any
    // more.
    if (progress)
        progress(total, total);
    out.ok = true;
    return out;
}

namespace {

// The source, opened and read in one snapshot; a file of an older version is
// brought up to this one in a copy of its own first.
class Source {
public:
    ~Source()
    {
        if (!m_upgraded.isEmpty())
            QFile::remove(m_upgraded);
    }

    // On true, the connection holds an open read transaction that lasts until close(). On false,
    // out carries a complete message of kind Source, which copy() returns as it is, without
    // withContext.
    bool open(const QString& from, Outcome* out)
    {
        QString error;
        if (ServerHerd::isConnectionString(from)) {
            m_display = ServerHerd::displayName(from);
            if (!m_conn.openServer(from, &error))
                return refuse(out, QStringLiteral("The server herd %1 cannot be reached: %2.")
                                       .arg(m_display, error));
            // Looked at before the snapshot begins, because provideSeatRows below may write and so
            // has to run before the READ ONLY transaction. REPEATABLE READ then lets all later
            // SELECTs see the same state while other seats go on working.
            const ServerHerd::Content content = ServerHerd::inspect(m_conn.db(), &error);
            // Only a seat that opens it brings it up: a copy never writes to its source.
            if (content == ServerHerd::Content::OlderHerd)
                return refuse(out, QStringLiteral("The database %1 holds a herd of an older "
                                                  "Ranchly; open it in Ranchly once, which "
                                                  "brings it up to this version, then copy it.")
                                       .arg(m_display));
            if (content != ServerHerd::Content::Herd)
                return refuse(
                    out, content == ServerHerd::Content::NewerHerd
                             ? QStringLiteral("The database %1 holds a herd of a newer Ranchly, "
                                              "so it cannot be copied.")
                                   .arg(m_display)
                             : QStringLiteral("The database %1 holds no Ranchly herd%2.")
                                   .arg(m_display, error.isEmpty()
                                                       ? QString()
                                                       : QStringLiteral(" (%1)").arg(error)));
            // A seat that never opened this herd gets its parameter rows first, so
            // the file has them as every herd file does.
            if (!ServerHerd::provideSeatRows(m_conn.db(), &error) ||
                !exec(m_conn.db(),
                      QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, "
                                     "READ ONLY"),
                      &error))
                return refuse(
                    out,
                    QStringLiteral("The server herd %1 cannot be read: %2.").arg(m_display, error));
            return true;
        }
        const QString path = Database::pathFor(from);
        m_display = native(path);
        if (!QFileInfo::exists(path))
            return refuse(out, QStringLiteral("There is no herd database at %1.").arg(m_display));
        const Database::Result checked = Database::inspect(path);
        if (!checked.ok)
            return refuse(out, checked.message);
        QString readFrom = path;
        {
            Connection peek;
            if (!peek.openFile(path, true, &error))
                return refuse(out, QStringLiteral("The herd database %1 cannot be read: %2.")
                                       .arg(m_display, error));
            // The user's file is opened read-only and never upgraded itself: an online backup of
            // it goes to the temporary folder, the upgrade runs on that, and readFrom is pointed
            // there. The destructor removes the copy.
            if (fileVersion(peek.db()) < Database::SchemaVersion) {
                m_upgraded = DatabaseFiles::temporaryNameBeside(
                    QDir(QDir::tempPath()).filePath(QFileInfo(path).fileName()),
                    QStringLiteral("upgrade"));
                const DatabaseFiles::Outcome copied = DatabaseFiles::backup(path, m_upgraded);
                if (!copied.ok)
                    return refuse(out, copied.error);
                const Database::Result up = Database::upgradeFile(m_upgraded);
                if (!up.ok)
                    return refuse(out, up.message);
                readFrom = m_upgraded;
            }
        }
        // BEGIN alone takes no lock in SQLite, so another program could still write between it and
        // the first SELECT; the small read that follows pins the state.
        if (!m_conn.openFile(readFrom, true, &error) ||
            !exec(m_conn.db(), QStringLiteral("BEGIN"), &error))
            return refuse(
                out,
                QStringLiteral("The herd database %1 cannot be read: %2.").arg(m_display, error));
        // The snapshot starts with the first read.
        return exec(m_conn.db(), QStringLiteral("SELECT count(*) FROM sqlite_master"), &error) ||
               refuse(out, QStringLiteral("The herd database %1 cannot be read: %2.")
                               .arg(m_display, error));
    }

    QSqlDatabase db() const { return m_conn.db(); }
    const QString& display() const { return m_display; }

    void close()
    {
        // Nothing was written in this transaction, so rolling back only lets the snapshot go, and
        // a failure to do so changes nothing about the copy.
        QString ignored;
        exec(m_conn.db(), QStringLiteral("ROLLBACK"), &ignored);
    }

private:
    // Returns false so that open can fill the outcome and leave in one statement.
    bool refuse(Outcome* out, const QString& why)
    {
        *out = failed(Failure::Source, why);
        return false;
    }

    Connection m_conn;
    QString m_display;
    QString m_upgraded;
};

// Turns the short reason from copyRows into a full sentence naming the herd at fault. It promises
// that nothing was written, so callers roll back or drop the temporary file as well. A success or
// a cancel passes through unchanged.
Outcome withContext(Outcome o, const QString& from, const QString& to)
{
    if (o.ok || o.failure == Failure::Cancelled)
        return o;
    if (o.failure == Failure::Source)
        o.error = QStringLiteral("The herd %1 could not be read: %2. Nothing was written.")
                      .arg(from, o.error);
    else
        o.error = QStringLiteral("The herd could not be written to %1: %2. Nothing was written.")
                      .arg(to, o.error);
    return o;
}

// Does everything in one transaction: look, drop, create, fill, commit. PostgreSQL rolls back
// table changes along with rows, so a herd being replaced is still there if any step before the
// commit fails, and other seats do not see a half-filled one.
Outcome copyToServer(Source& source, const QString& to, const Options& options,
                     const DatabaseFiles::Progress& progress)
{
    const QString display = ServerHerd::displayName(to);
    Connection target;
    QString error;
    if (!target.openServer(to, &error))
        return failed(Failure::Target,
                      QStringLiteral("The server %1 cannot be reached: %2. Nothing was written.")
                          .arg(display, error));
    QSqlDatabase db = target.db();
    if (!db.transaction())
        return failed(Failure::Target, QStringLiteral("The server %1 refused a transaction: %2. "
                                                      "Nothing was written.")
                                           .arg(display, DbError::engineWords(db.lastError())));
    const ServerHerd::Content content = ServerHerd::inspect(db, &error);
    auto refuse = [&](const QString& why) {
        db.rollback();
        return failed(Failure::Target, why);
    };
    switch (content) {
    case ServerHerd::Content::Empty:
        break;
    case ServerHerd::Content::Other:
        return refuse(
            QStringLiteral("The database %1 holds tables of another program%2; "
                           "nothing was written. Choose an empty database.")
                .arg(display, error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
    // Whatever is neither empty nor another program's counts as a herd here, an older or newer one
    // included, and is dropped only when the option asks for it.
    default:
        if (!options.replaceServerHerd)
            return refuse(QStringLiteral("The database %1 holds a herd already; nothing was "
                                         "written. Copy with --replace to replace it.")
                              .arg(display));
        if (!ServerHerd::drop(db, &error))
            return refuse(QStringLiteral("The herd on %1 cannot be replaced: %2. Nothing was "
                                         "written.")
                              .arg(display, error));
        break;
    }
    if (!ServerHerd::create(db, &error))
        return refuse(QStringLiteral("The herd cannot be created on %1: %2. Nothing was written.")
                          .arg(display, error));
    Outcome out = copyRows(source.db(), db, progress);
    if (!out.ok) {
        db.rollback();
        return withContext(out, source.display(), display);
    }
    if (!db.commit())
        return failed(Failure::Target,
                      QStringLiteral("The herd could not be written to %1: %2. Nothing was "
                                     "written.")
                          .arg(display, DbError::engineWords(db.lastError())));
    exec(db, QStringLiteral("ANALYZE"), &error); // the planner's figures; the herd is whole without
    return out;
}

// Builds the herd in a temporary file beside its final place and lets putInPlace swap it in. A
// herd already in that folder is replaced without an option being asked for; keptCopy then tells
// where the old one is.
Outcome copyToFile(Source& source, const QString& folder, const DatabaseFiles::Progress& progress)
{
    const QString database = Database::pathFor(folder);
    const QString dir = QFileInfo(database).absolutePath();
    QStringList made; // folders made here go again when nothing is written
    // Walks upward and so lists the deepest folder first. If /a exists and /a/b/c is wanted, the
    // list is /a/b/c, /a/b, which is the order in which rmdir can remove them.
    for (QString f = dir; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath())
        made << f;
    QLockFile lock(database + QStringLiteral(".lock"));
    // Zero switches off the age limit, so a lock held for a long time is not taken as stale merely
    // for being old.
    lock.setStaleLockTime(0);
    auto giveUp = [&](const QString& why) {
        // The lock file lies in the folder, so it has to go first or rmdir would find the folder
        // not empty.
        if (lock.isLocked())
            lock.unlock();
        for (const QString& f : std::as_const(made))
            QDir().rmdir(f); // only when empty
        return failed(Failure::Target, why);
    };
    if (!QDir().mkpath(dir))
        return giveUp(QStringLiteral("The folder %1 cannot be created. Nothing was written.")
                          .arg(native(dir)));
    if (!Database::tryLockHerd(lock)) {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        return giveUp(QStringLiteral("The herd %1 is open in Ranchly (process %2); nothing was "
                                     "written. Close it there, then try again.")
                          .arg(native(database))
                          .arg(pid));
    }
    // Done only now that the lock is held, so no other copy into this herd is still writing such a
    // file. The new file lies beside the database so that it can be renamed there within one file
    // system.
    DatabaseFiles::removeLeftovers(database, QStringLiteral("copy"));
    const QString temp = DatabaseFiles::temporaryNameBeside(database, QStringLiteral("copy"));
    const Database::Result created = Database::create(temp);
    if (!created.ok)
        return giveUp(created.message);
    Outcome out;
    {
        // The connection lives in this block so that it is closed before the file is synced, moved
        // or removed.
        Connection target;
        QString error;
        if (!target.openFile(temp, false, &error)) {
            out = failed(Failure::Target, error);
        } else {
            QSqlDatabase db = target.db();
            // Skips SQLite's flush at each commit for speed; the whole file is flushed once by
            // syncFile before it gets its real name. SQLite does not accept this setting inside a
            // transaction, so it comes before one is opened.
            exec(db, QStringLiteral("PRAGMA synchronous=OFF"), &error);
            if (!db.transaction()) {
                out = failed(Failure::Target, DbError::engineWords(db.lastError()));
            } else {
                out = copyRows(source.db(), db, progress);
                if (out.ok && !db.commit())
                    out = failed(Failure::Target, DbError::engineWords(db.lastError()));
                if (!out.ok)
                    db.rollback();
                else // the planner's figures for a big herd; the herd is whole without
                    exec(db, QStringLiteral("ANALYZE"), &error);
            }
        }
    }
    if (!out.ok) {
        QFile::remove(temp);
        const Outcome told = withContext(out, source.display(), native(database));
        // Called only to release the lock and remove the folders made; the outcome it returns is
        // dropped in favour of told. The temporary file is already gone, so a new folder can be
        // empty.
        giveUp({});
        return told;
    }
    QString why;
    if (!DatabaseFiles::syncFile(temp, &why)) {
        QFile::remove(temp);
        return giveUp(QStringLiteral("The herd could not be written to %1: %2. Nothing was "
                                     "written.")
                          .arg(native(database), why));
    }
    // Put in place under the herd's lock (taken again there) and an exclusive
    // lock on the file: refused while a Ranchly or another program holds it.
    lock.unlock();
    const DatabaseFiles::Outcome placed = DatabaseFiles::putInPlace(temp, database);
    if (!placed.ok)
        return giveUp(placed.error);
    out.keptCopy = placed.keptCopy;
    return out;
}

} // namespace

// The source stays open, in its snapshot, until the target is finished. The options reach the
// server path only, as a file target keeps the old herd beside the new one.
Outcome copy(const QString& from, const QString& to, const Options& options,
             const DatabaseFiles::Progress& progress)
{
    Outcome refused;
    Source source;
    if (!source.open(from, &refused))
        return refused;
    Outcome out = ServerHerd::isConnectionString(to) ? copyToServer(source, to, options, progress)
                                                     : copyToFile(source, to, progress);
    source.close();
    return out;
}

// Copies the server herd the program has open into a new herd file, in the same way as copyToFile
// but to a name the user chose, with no herd lock and no kept copy. The reader's snapshot lets
// other seats keep working during the backup.
Outcome backupServer(const QString& target, const DatabaseFiles::Progress& progress)
{
    const ReadConnection reader = Database::openReader();
    if (!reader.isOpen())
        return failed(Failure::Source, QStringLiteral("The server herd %1 cannot be read: %2.")
                                           .arg(Database::serverName(), reader.error()));
    QString error;
    if (!exec(reader.db(),
              QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"),
              &error))
        return failed(Failure::Source, QStringLiteral("The server herd %1 cannot be read: %2.")
                                           .arg(Database::serverName(), error));
    DatabaseFiles::removeLeftovers(target, QStringLiteral("copy"));
    const QString temp = DatabaseFiles::temporaryNameBeside(target, QStringLiteral("copy"));
    const Database::Result created = Database::create(temp);
    if (!created.ok)
        return failed(Failure::Target, created.message);
    Outcome out;
    {
        Connection file;
        if (!file.openFile(temp, false, &error)) {
            out = failed(Failure::Target, error);
        } else {
            QSqlDatabase db = file.db();
            exec(db, QStringLiteral("PRAGMA synchronous=OFF"), &error);
            if (!db.transaction()) {
                out = failed(Failure::Target, DbError::engineWords(db.lastError()));
            } else {
                out = copyRows(reader.db(), db, progress);
                if (out.ok && !db.commit())
                    out = failed(Failure::Target, DbError::engineWords(db.lastError()));
                if (!out.ok)
                    db.rollback();
            }
        }
    }
    // Ends the snapshot as soon as the rows are copied; the sync and rename below need only the
    // file. The result is not checked, since the transaction was read-only.
    exec(reader.db(), QStringLiteral("COMMIT"), &error);
    if (out.ok && !DatabaseFiles::syncFile(temp, &error))
        out = failed(Failure::Target, error);
    if (out.ok) {
        // The window says a file of that name is overwritten: replaced in one step.
        if (std::rename(QFile::encodeName(temp).constData(),
                        QFile::encodeName(target).constData()) != 0)
            out = failed(Failure::Target,
                         QStringLiteral("The backup cannot be put at %1.").arg(native(target)));
    }
    if (!out.ok) {
        QFile::remove(temp);
        return withContext(out, Database::serverName(), native(target));
    }
    return out;
}

// Replaces the server herd with the rows of a herd file, all in one transaction, so the old herd
// stays if the drop, the create or the copy fails. Unlike Source, it neither inspects nor upgrades
// the file: it is read as it stands, and its columns must exist in this version's tables.
Outcome restoreServer(const QString& herdFile, const DatabaseFiles::Progress& progress)
{
    Connection file;
    QString error;
    // The error text stays empty when the file opened but its transaction did not start; the
    // message then takes the connection's last error instead.
    if (!file.openFile(herdFile, true, &error) || !file.db().transaction())
        return failed(Failure::Source,
                      QStringLiteral("The herd file %1 cannot be read: %2.")
                          .arg(native(herdFile), error.isEmpty()
                                                     ? DbError::engineWords(file.db().lastError())
                                                     : error));
    const ReadConnection writer = Database::openServerWriter();
    if (!writer.isOpen())
        return failed(Failure::Target, QStringLiteral("The server herd %1 cannot be reached: %2.")
                                           .arg(Database::serverName(), writer.error()));
    QSqlDatabase db = writer.db();
    Outcome out;
    if (!db.transaction()) {
        out = failed(Failure::Target, DbError::engineWords(db.lastError()));
    } else if (!ServerHerd::drop(db, &error) || !ServerHerd::create(db, &error)) {
        out = failed(Failure::Target, error);
    } else {
        out = copyRows(file.db(), db, progress);
        if (out.ok && !db.commit())
            out = failed(Failure::Target, DbError::engineWords(db.lastError()));
    }
    if (!out.ok)
        db.rollback();
    // The file was only read, so its transaction is rolled back whatever became of the server's.
    file.db().rollback();
    return out.ok ? out : withContext(out, native(herdFile), Database::serverName());
}

// Lists the tables in the order they were copied, so the weighings come first, as in "  Weighing:
// 1200 rows". An outcome made by failed() has no tables and gives only the total line.
QString summary(const Outcome& outcome)
{
    QStringList lines;
    for (const TableRows& t : outcome.rows)
        lines << QStringLiteral("  %1: %2 rows").arg(t.table).arg(t.rows);
    lines << QStringLiteral("  In all: %1 rows").arg(outcome.totalRows);
    return lines.join(QLatin1Char('\n'));
}

} // namespace HerdCopy
