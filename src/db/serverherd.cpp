/*
 * Turns a libpq connection string into a Qt SQL connection and manages the herd schema in the
 * database behind it. addConnection() registers the connection; once the caller has opened it,
 * prepareSeat() sets the session's seat, inspect() classifies what the database holds, and
 * create(), upgrade() or drop() run statements built from Schema. provideSeatRows() relies on the
 * seat that prepareSeat() has set. create(), upgrade() and drop() stop at the first failed
 * statement and start no transaction of their own, so the caller must roll back.
 */
#include "serverherd.h"
#include "database.h"
#include "dberror.h"
#include "schema.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <libpq-fe.h>

namespace ServerHerd {

namespace {

// Written unquoted in the statements here, where PostgreSQL folds it to lower case; inspect()
// lowers both sides before comparing.
const QString versionTable = QStringLiteral("RanchlySchema");

// A connection string taken apart: the values QSqlDatabase has setters for, and the rest as text
// for its connect options. The values count only when ok is true; otherwise error says why.
struct Options {
    QString host, port, dbname, user, password;
    QStringList others; // key='value' for the driver's connect options
    bool ok = false;
    QString error;
};

// libpq reads the string as it would when connecting.
Options parse(const QString& connection)
{
    Options o;
    char* message = nullptr;
    // No defaults are filled in: an option the string leaves out has a null value and is skipped
    // below. The array ends at the entry with a null keyword. The array and the message are
    // libpq's memory, so they go back through its own functions.
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &message);
    if (!options) {
        o.error = message ? QString::fromUtf8(message).trimmed()
                          : QStringLiteral("the connection string cannot be read");
        PQfreemem(message);
        return o;
    }
    for (PQconninfoOption* opt = options; opt->keyword; ++opt) {
        if (!opt->val)
            continue;
        const QString key = QString::fromUtf8(opt->keyword);
        const QString value = QString::fromUtf8(opt->val);
        if (key == QLatin1String("host"))
            o.host = value;
        else if (key == QLatin1String("port"))
            o.port = value;
        else if (key == QLatin1String("dbname"))
            o.dbname = value;
        else if (key == QLatin1String("user"))
            o.user = value;
        else if (key == QLatin1String("password"))
            o.password = value;
        else {
            QString quoted = value;
            // Backslashes are doubled before quotes are escaped; the other way round, the
            // backslash added for a quote would be doubled too and the quote would end the value
            // early. The value a'b\c becomes a\'b\\c.
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
            o.others << QStringLiteral("%1='%2'").arg(key, quoted);
        }
    }
    PQconninfoFree(options);
    o.ok = true;
    return o;
}

// The names of the objects a herd's schema creates, by kind.
QStringList schemaObjects(const QString& kind)
{
    // Matches at the start of a statement only: "CREATE VIEW Foo AS" gives the kind VIEW and the
    // name Foo, while an index or a trigger gives nothing. Because drop() finds its objects this
    // way, a schema statement worded differently, such as CREATE OR REPLACE, would be passed over.
    static const QRegularExpression created(
        QStringLiteral("^\\s*CREATE (TABLE|VIEW|FUNCTION|AGGREGATE|COLLATION) (\\w+)"));
    QStringList names;
    for (const QString& sql : Schema::createStatements(Dialect::Engine::PostgreSQL)) {
        const QRegularExpressionMatch m = created.match(sql);
        if (m.hasMatch() && m.captured(1) == kind)
            names << m.captured(2);
    }
    return names;
}

bool run(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = DbError::engineWords(q.lastError());
    return false;
}

} // namespace

// Judges by the text alone, so a string accepted here can still be refused by parse(). What
// connectionString() builds is recognised by its equals signs.
bool isConnectionString(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://")) || text.contains(QLatin1Char('='));
}

bool addConnection(const QString& connection, const QString& name, QString* error,
                   const QString& password)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        if (error)
            *error = QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package "
                                    "libqt6sql6-psql)");
        return false;
    }
    const Options o = parse(connection);
    if (!o.ok) {
        if (error)
            *error = o.error;
        return false;
    }
    // Qt replaces a connection that already has this name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(o.host);
    db.setDatabaseName(o.dbname);
    db.setUserName(o.user);
    // A password passed in wins over one in the string, so the user can be asked again after
    // wantsPassword() without the string being rebuilt.
    db.setPassword(password.isEmpty() ? o.password : password);
    // A port left out is empty text, which toInt() rejects, so the connection's port stays unset.
    bool portOk = false;
    const int port = o.port.toInt(&portOk);
    if (portOk)
        db.setPort(port);
    QStringList options = o.others;
    // The server's list of sessions says which program each seat runs.
    if (!connection.contains(QLatin1String("application_name")))
        options << QStringLiteral("application_name='Ranchly'");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return true;
}

bool wantsPassword(const QString& serverWords)
{
    return serverWords.contains(QLatin1String("no password supplied")) ||
           serverWords.contains(QLatin1String("password authentication failed"));
}

QString seatId()
{
    // Runs once per process, at the first call; later calls return the same id without reading the
    // settings. An empty stored value counts as none and is replaced by a new UUID.
    static const QString id = [] {
        QSettings settings(QStringLiteral("Ranchly"), QStringLiteral("Ranchly"));
        QString seat = settings.value(QStringLiteral("server/seat")).toString();
        if (seat.isEmpty()) {
            seat = QUuid::createUuid().toString(QUuid::WithoutBraces);
            settings.setValue(QStringLiteral("server/seat"), seat);
        }
        return seat;
    }();
    return id;
}

bool prepareSeat(QSqlDatabase db, QString* error, const QString& seat)
{
    QSqlQuery q(db);
    // The server's notices (a drop that cascades) are no news to the user.
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    // set_config() is used because SET takes no bound values. The false makes the setting last for
    // the session instead of ending with the transaction, so a reopened connection needs this call
    // again.
    q.prepare(QStringLiteral("SELECT set_config('ranchly.seat', ?, false)"));
    q.addBindValue(seat);
    if (q.exec())
        return true;
    if (error)
        *error = DbError::engineWords(q.lastError());
    return false;
}

// Call after prepareSeat(): the statements work for the seat set on the connection.
bool provideSeatRows(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    for (const QString& sql : Schema::seatRowStatements())
        if (!run(q, sql, error))
            return false;
    return true;
}

QString connectionString(const QString& host, int port, const QString& database,
                         const QString& user, bool requireTls)
{
    // The same escaping as in parse(), so spaces, quotes and backslashes in a value survive being
    // read back.
    auto quoted = [](QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QStringLiteral("'%1'").arg(v);
    };
    // Host office, port 5433, database herd and no user give host='office' port=5433 dbname='herd'
    // sslmode=prefer. A port of 0 or less is left out, as are parts that are blank after trimming.
    QStringList parts;
    if (!host.trimmed().isEmpty())
        parts << QStringLiteral("host=") + quoted(host.trimmed());
    if (port > 0)
        parts << QStringLiteral("port=%1").arg(port);
    if (!database.trimmed().isEmpty())
        parts << QStringLiteral("dbname=") + quoted(database.trimmed());
    if (!user.trimmed().isEmpty())
        parts << QStringLiteral("user=") + quoted(user.trimmed());
    // libpq's own default (prefer) uses TLS whenever the server offers it.
    parts << (requireTls ? QStringLiteral("sslmode=require") : QStringLiteral("sslmode=prefer"));
    return parts.join(QLatin1Char(' '));
}

// For example "herd on office:5433 as rancher"; the port and the user appear only if the string
// gives them.
QString displayName(const QString& connection)
{
    const Options o = parse(connection);
    if (!o.ok)
        return connection.section(QLatin1Char('@'), -1);
    QString where = o.host.isEmpty() ? QStringLiteral("this computer") : o.host;
    if (!o.port.isEmpty())
        where += QLatin1Char(':') + o.port;
    QString text =
        QStringLiteral("%1 on %2")
            .arg(o.dbname.isEmpty() ? QStringLiteral("the user's database") : o.dbname, where);
    if (!o.user.isEmpty())
        text += QStringLiteral(" as %1").arg(o.user);
    return text;
}

Content inspect(QSqlDatabase db, QString* error)
{
    // information_schema.tables lists views as well, so a schema holding only views is not Empty
    // either.
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT lower(table_name) FROM information_schema.tables "
                            "WHERE table_schema = current_schema()"),
             error))
        return Content::Other;
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    if (tables.isEmpty())
        return Content::Empty;
    if (!tables.contains(versionTable.toLower()))
        return Content::Other;
    if (!run(q, QStringLiteral("SELECT Version, ApplicationId FROM %1").arg(versionTable), error))
        return Content::Other;
    // The table's name alone does not prove a herd: its row must also carry this program's
    // application id. A version table without a row counts as Other.
    if (!q.next() || q.value(1).toLongLong() != Database::ApplicationId)
        return Content::Other;
    const int version = q.value(0).toInt();
    if (version > Database::SchemaVersion)
        return Content::NewerHerd;
    return version < Database::SchemaVersion ? Content::OlderHerd : Content::Herd;
}

bool create(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    // The version table comes last, after the whole schema, and its row records the version that
    // inspect() and upgrade() read later.
    QStringList statements = Schema::createStatements(Dialect::Engine::PostgreSQL);
    statements << Dialect::schemaStatement(
                      QStringLiteral("CREATE TABLE %1 (Version INTEGER NOT NULL, "
                                     "ApplicationId INTEGER NOT NULL)")
                          .arg(versionTable),
                      Dialect::Engine::PostgreSQL)
               << QStringLiteral("INSERT INTO %1 VALUES (%2, %3)")
                      .arg(versionTable)
                      .arg(Database::SchemaVersion)
                      .arg(Database::ApplicationId);
    for (const QString& sql : statements)
        if (!run(q, sql, error))
            return false;
    return true;
}

bool upgrade(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    // The row lock lasts until the caller's transaction ends. A second seat waits here and, at
    // PostgreSQL's default isolation level, then reads the version the first one committed, so it
    // returns before any step.
    if (!run(q, QStringLiteral("SELECT Version FROM %1 FOR UPDATE").arg(versionTable), error))
        return false;
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("its table %1 holds no version").arg(versionTable);
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version >= Database::SchemaVersion)
        return true;
    // Each step starts from the result of the one before, so none may be skipped: a herd at
    // version 2 under a program at version 5 runs steps 3, 4 and 5. The version row is updated
    // only after the last step.
    for (int step = version + 1; step <= Database::SchemaVersion; ++step)
        for (const QString& sql : Schema::upgradeStatements(step, Dialect::Engine::PostgreSQL))
            if (!run(q, sql, error))
                return false;
    q.prepare(QStringLiteral("UPDATE %1 SET Version = ?").arg(versionTable));
    q.addBindValue(Database::SchemaVersion);
    if (q.exec())
        return true;
    if (error)
        *error = DbError::engineWords(q.lastError());
    return false;
}

qint64 sizeInBytes(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT pg_database_size(current_database())")) && q.next()
               ? q.value(0).toLongLong()
               : 0;
}

bool drop(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    // Tables, views and routines are dropped by the names the current schema gives them. CASCADE
    // may already have removed an object listed later, hence IF EXISTS in each statement.
    QStringList statements;
    for (const QString& v : schemaObjects(QStringLiteral("VIEW")))
        statements << QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(v);
    for (const QString& t : schemaObjects(QStringLiteral("TABLE")) + QStringList{versionTable})
        statements << QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(t);
    // Functions by their signatures: a name may stand for several.
    QStringList routines =
        schemaObjects(QStringLiteral("FUNCTION")) + schemaObjects(QStringLiteral("AGGREGATE"));
    // Turned into lower-case SQL literals for the IN list, to match lower(p.proname) in the
    // catalogue.
    for (QString& r : routines)
        r = QLatin1Char('\'') + r.toLower() + QLatin1Char('\'');
    // Casting the oid to regprocedure yields the name with its argument types, which DROP needs to
    // tell overloads apart. The query runs before anything is dropped, while the catalogue still
    // lists them all.
    if (!run(
            q,
            QStringLiteral("SELECT CASE WHEN p.prokind = 'a' THEN 'AGGREGATE' ELSE 'FUNCTION' END, "
                           "CAST(CAST(p.oid AS regprocedure) AS TEXT) FROM pg_proc AS p JOIN "
                           "pg_namespace AS n ON n.oid = p.pronamespace WHERE n.nspname = "
                           "current_schema() AND lower(p.proname) IN (%1) ORDER BY p.prokind")
                .arg(routines.join(QLatin1Char(','))),
            error))
        return false;
    QStringList drops;
    while (q.next())
        drops << QStringLiteral("DROP %1 IF EXISTS %2 CASCADE")
                     .arg(q.value(0).toString(), q.value(1).toString());
    // Aggregates ('a') first: they use their step functions.
    statements << drops;
    // Collations go last, once the tables and routines that may use them are gone.
    for (const QString& c : schemaObjects(QStringLiteral("COLLATION")))
        statements << QStringLiteral("DROP COLLATION IF EXISTS %1 CASCADE").arg(c);
    for (const QString& sql : statements)
        if (!run(q, sql, error))
            return false;
    return true;
}

} // namespace ServerHerd
