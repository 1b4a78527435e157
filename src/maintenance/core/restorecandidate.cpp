#include "restorecandidate.h"

#include "db/database.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace RestoreCandidate {

namespace {

const QString Unchanged = QStringLiteral("\n\nYour herd database was not changed.");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

QString text(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
}

// One object of a schema and its form: a table by its columns (name, type,
// NOT NULL, default, key), so a column added by an upgrade matches one made
// with the table; anything else by its SQL, blanks made one.
struct SchemaObject {
    QString type;
    QString name;
    QString form;
};
using Objects = QMap<QString, SchemaObject>; // by type and lower-case name

QString tableForm(sqlite3* db, const QString& table, QString* error)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT name, upper(type), \"notnull\", dflt_value, pk, hidden FROM "
                           "pragma_table_xinfo(?)";
    QStringList columns;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            columns << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(text(st, 0).toLower(), text(st, 1), text(st, 2), text(st, 3),
                                text(st, 4), text(st, 5));
    }
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return columns.join(QStringLiteral(", "));
}

Objects schemaOf(sqlite3* db, QString* error)
{
    Objects out;
    sqlite3_stmt* st = nullptr;
    // The engine's own objects (autoindexes, sqlite_sequence, statistics) are
    // not the schema's.
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, sql FROM sqlite_master "
                           "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return out;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<SchemaObject> objects;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        objects.append(
            {text(st, 0), text(st, 1), text(st, 2).replace(blanks, QStringLiteral(" "))});
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    for (SchemaObject& o : objects) {
        if (o.type == QLatin1String("table"))
            o.form = tableForm(db, o.name, error);
        out.insert(o.type + QLatin1Char(' ') + o.name.toLower(), o);
    }
    return out;
}

// The schema a new herd of this version has, built once in memory.
const Objects& reference()
{
    static const Objects schema = [] {
        Connection c;
        sqlite3_open_v2(":memory:", &c.db, SQLITE_OPEN_READWRITE, nullptr);
        for (const QString& sql : ::Schema::createStatements())
            sqlite3_exec(c.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        QString error;
        return schemaOf(c.db, &error);
    }();
    return schema;
}

QString describe(const SchemaObject& o)
{
    return QStringLiteral("%1 %2").arg(o.type, o.name);
}

int fileVersion(const QString& path)
{
    Connection c;
    sqlite3_stmt* st = nullptr;
    int version = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(c.db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

} // namespace

QString schemaProblem(const QString& path, bool complete)
{
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(c.db));
    sqlite3_busy_timeout(c.db, Database::busyTimeout());
    QString error;
    const Objects found = schemaOf(c.db, &error);
    if (!error.isEmpty())
        return error;
    const Objects& expected = reference();
    QStringList problems;
    for (const SchemaObject& o : found) {
        const auto it = expected.constFind(o.type + QLatin1Char(' ') + o.name.toLower());
        if (it == expected.cend())
            problems
                << QStringLiteral("it holds the %1, which is no part of a herd").arg(describe(o));
        else if (it->form != o.form)
            problems
                << QStringLiteral("its %1 is not made as this version makes it").arg(describe(o));
    }
    if (complete)
        for (const SchemaObject& o : expected)
            if (!found.contains(o.type + QLatin1Char(' ') + o.name.toLower()))
                problems << QStringLiteral("it has no %1").arg(describe(o));
    // The first few say enough.
    if (problems.size() > 3)
        problems = problems.mid(0, 3) << QStringLiteral("and more");
    return problems.join(QStringLiteral("; "));
}

namespace {

// The engine's check takes about this many of its steps per page of a herd
// file (measured on sample herds: 1,000 to 1,300); progress is told against
// it and held below the end until the check is done.
constexpr qint64 CheckStepsPerPage = 1200;
constexpr int StepsPerCall = 1000;

struct CheckProgress {
    const DatabaseFiles::Progress* progress;
    qint64 total;
    qint64 done = 0;
    bool stopped = false;
};

int checkStep(void* context)
{
    auto* p = static_cast<CheckProgress*>(context);
    p->done = std::min(p->done + StepsPerCall, p->total * 99 / 100);
    if (!(*p->progress)(p->done, p->total))
        p->stopped = true;
    return p->stopped ? 1 : 0; // non-zero interrupts the statement
}

} // namespace

QString integrityProblem(const QString& path, const DatabaseFiles::Progress& progress,
                         bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(c.db));
    sqlite3_busy_timeout(c.db, 5000);
    sqlite3_stmt* st = nullptr;
    qint64 pages = 0;
    if (sqlite3_prepare_v2(c.db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    st = nullptr;
    CheckProgress told{&progress, std::max<qint64>(1, pages) * CheckStepsPerPage};
    if (progress) {
        if (!progress(0, told.total)) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
        sqlite3_progress_handler(c.db, StepsPerCall, checkStep, &told);
    }
    QString problem;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(c.db));
    } else {
        const int rc = sqlite3_step(st);
        if (told.stopped) {
            if (cancelled)
                *cancelled = true;
        } else if (rc == SQLITE_ROW) {
            const QString first = text(st, 0);
            if (first != QLatin1String("ok"))
                problem = first;
        } else {
            problem = QString::fromUtf8(sqlite3_errmsg(c.db));
        }
    }
    sqlite3_finalize(st);
    sqlite3_progress_handler(c.db, 0, nullptr, nullptr);
    if (progress && !told.stopped)
        progress(told.total, told.total);
    return problem;
}

Verdict check(const QString& pathText, const DatabaseFiles::Progress& progress)
{
    const QString path = pathText.trimmed();
    const QFileInfo info(path);
    auto refused = [](const QString& why) { return Verdict{Kind::Refused, why + Unchanged}; };
    if (!info.exists())
        return refused(QStringLiteral("The file %1 does not exist.").arg(native(path)));
    if (info.isDir())
        return refused(QStringLiteral("%1 is a folder, not a backup file.").arg(native(path)));
    // A pipe or a device would be waited on, not read: refused before it is opened.
    if (!info.isFile())
        return refused(QStringLiteral("%1 is not a file but a pipe or a device, not a backup file.")
                           .arg(native(path)));

    if (LegacyImport::looksLikeAccessFile(path)) {
        const LegacyImport::Check legacy = LegacyImport::checkFile(path, progress);
        if (legacy.cancelled)
            return {Kind::Refused, {}, true};
        if (!legacy.ok)
            return refused(legacy.error);
        return {Kind::Legacy, {}};
    }

    const Database::Result inspected = Database::inspect(path);
    if (!inspected.ok)
        return refused(inspected.message);
    // Only what this version makes: a table of other columns would fail every
    // read, a trigger of its own could change the herd behind the user's back.
    // A file of an older version is held to the whole schema once brought up
    // to this one (prepare()).
    const QString different = schemaProblem(path, fileVersion(path) == Database::SchemaVersion);
    if (!different.isEmpty())
        return refused(QStringLiteral("The file %1 does not hold a herd as Ranchly keeps one: %2.")
                           .arg(native(path), different));
    bool cancelled = false;
    const QString problem = integrityProblem(path, progress, &cancelled);
    if (cancelled)
        return {Kind::Refused, {}, true};
    if (!problem.isEmpty())
        return refused(QStringLiteral("The file %1 is damaged: %2.").arg(native(path), problem));
    return {Kind::Backup, {}};
}

Prepared prepare(const QString& pathText, Kind kind, const QString& databasePath,
                 const DatabaseFiles::Progress& progress)
{
    const QString path = pathText.trimmed();
    Prepared out;
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        out.error = QStringLiteral("The folder %1 cannot be created.").arg(native(folder));
        return out;
    }
    // What a restore stopped midway left goes first (this program holds the herd).
    DatabaseFiles::removeLeftovers(databasePath, QStringLiteral("new"));
    const QString temp = DatabaseFiles::temporaryNameBeside(databasePath, QStringLiteral("new"));
    if (kind == Kind::Backup) {
        const DatabaseFiles::Outcome copied = DatabaseFiles::backup(path, temp, progress);
        out.ok = copied.ok;
        out.cancelled = copied.cancelled;
        out.error = copied.error;
    } else if (kind == Kind::Legacy) {
        out.imported = LegacyImport::build(path, temp, progress);
        out.ok = out.imported.ok;
        out.cancelled = out.imported.cancelled;
        out.error = out.imported.error;
    } else {
        out.error = QStringLiteral("The file %1 cannot be restored.").arg(native(path));
    }
    if (out.ok) {
        // The new file is brought up to this version and must then open as a
        // herd database of exactly this version's making before it may replace one.
        Database::Result ready = Database::upgradeFile(temp);
        if (ready.ok)
            ready = Database::inspect(temp);
        QString different;
        if (ready.ok)
            different = schemaProblem(temp, true);
        if (!ready.ok || !different.isEmpty()) {
            out.ok = false;
            out.error = ready.ok ? QStringLiteral("The file %1 does not hold a herd as Ranchly "
                                                  "keeps one: %2.")
                                       .arg(native(path), different)
                                 : ready.message;
        }
    }
    if (!out.ok) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return out;
    }
    out.newFile = temp;
    return out;
}

} // namespace RestoreCandidate
