/*
 * Supplies a report's rows and the values they depend on. readParameters collects the stored
 * dates, the animal and today's date; Data::open binds them to the section's statement and returns
 * a cursor, which the caller reads with next() until it gives false and then checks for an error.
 * The connection decides the kind of cursor: SQLite directly, the server's row stream, or Qt SQL;
 * a section without a statement gets its rows from a named provider. mapColumns then matches the
 * definition's columns to the fields the cursor delivers. The functions at the end are small
 * lookups for the page heading and the parameters dialog.
 */
#include "reportdata.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/serverrows.h"
#include "db/statements.h"
#include "reportproviders.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace Report {

// The name matches in any case. An unknown one gives an invalid QVariant, which the cursors treat
// as null when they bind it.
QVariant Parameters::value(const QString& name) const
{
    const QString n = name.toLower();
    if (n == QLatin1String("datefrom"))
        return DateForm::toStored(dateFrom);
    if (n == QLatin1String("dateto"))
        return DateForm::toStored(dateTo);
    if (n == QLatin1String("animalid"))
        return animalId;
    if (n == QLatin1String("today"))
        return DateForm::toStored(today);
    return QVariant();
}

// The keys are lower case because fillIn lowers a placeholder's name before it looks it up.
QHash<QString, QString> Parameters::texts() const
{
    return {{QStringLiteral("datefrom"), DateForm::display(dateFrom)},
            {QStringLiteral("dateto"), DateForm::display(dateTo)},
            {QStringLiteral("animalid"), animalId.toString()},
            {QStringLiteral("today"), DateForm::display(today)}};
}

// A table without a row is no error: the members it would fill keep what they held before the
// call. After a failure *out may be partly filled, for instance with the dates but no animal.
bool readParameters(QSqlDatabase db, Parameters* out, QString* error)
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT datefrom, dateto FROM DateRangeReports")))
        return fail(DbError::engineWords(q.lastError()));
    if (q.next()) {
        out->dateFrom = DateForm::fromStored(q.value(0));
        out->dateTo = DateForm::fromStored(q.value(1));
    }
    if (!q.exec(QStringLiteral("SELECT animalid FROM AnimalIDLookup")))
        return fail(DbError::engineWords(q.lastError()));
    if (q.next())
        out->animalId = q.value(0);
    out->today = Clock::today();
    return true;
}

bool writeDateRange(const QDate& from, const QDate& to, QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE DateRangeReports SET datefrom = ?, dateto = ?"));
    q.addBindValue(DateForm::toStored(from));
    q.addBindValue(DateForm::toStored(to));
    if (!q.exec()) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    // An UPDATE on an empty table succeeds without storing anything, so only the row count shows
    // that the dates were not kept.
    if (q.numRowsAffected() < 1) {
        if (error)
            *error = QStringLiteral("The parameter table DateRangeReports has no row.");
        return false;
    }
    return true;
}

bool writeAnimal(const QVariant& animalId, QSqlDatabase db, QString* error)
{
    return writeParameter(QStringLiteral("AnimalIDLookup"), QStringLiteral("animalid"), animalId,
                          error, db);
}

Connection::Connection() : m_reader(Database::openReader()) {}

Connection::Connection(ReadConnection reader) : m_reader(std::move(reader)) {}

// The driver hands its handle over in a QVariant whose type name tells which library it belongs
// to. Only an exact "sqlite3*" may be read as one; the handle of a PostgreSQL connection has
// another type and gives null here.
sqlite3* engineHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

namespace {

// A statement's rows straight from the engine: reports read millions of them.
class EngineCursor : public Cursor {
public:
    // The handle belongs to the Qt connection, which has to stay open for as long as this cursor
    // lives.
    explicit EngineCursor(sqlite3* db) : m_db(db) {}
    // Finalizing a null statement does nothing, so a cursor whose start() failed can be destroyed
    // as well.
    ~EngineCursor() override { sqlite3_finalize(m_stmt); }

    bool start(const QString& sql, const Parameters& params, QString* err)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
            SQLITE_OK) {
            *err = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        // One binding for each name is enough: SQLite gives all uses of the same named parameter a
        // single index.
        for (const QString& name : parametersIn(sql)) {
            const int at = sqlite3_bind_parameter_index(
                m_stmt, (QLatin1Char(':') + name).toUtf8().constData());
            if (at <= 0)
                continue;
            const QVariant v = params.value(name);
            // A null QVariant can still carry a type, as one read from a NULL column may, so this
            // test comes before the type tests. Otherwise a missing animal could be bound as 0.
            if (v.isNull()) {
                sqlite3_bind_null(m_stmt, at);
            } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(m_stmt, at, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(m_stmt, at, v.toDouble());
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone at the end of
                // this block, before the first step reads the value.
                sqlite3_bind_text(m_stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i)
            m_fields << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        return true;
    }

    bool next(QVariantList* row) override
    {
        // SQLITE_DONE is the regular end. Any other code except SQLITE_ROW is a failure and has to
        // go into error, since the caller gets false in both cases.
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const int n = int(m_fields.size());
        row->resize(n);
        for (int i = 0; i < n; ++i) {
            QVariant& v = (*row)[i];
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                v = QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
                break;
            case SQLITE_FLOAT:
                v = QVariant(sqlite3_column_double(m_stmt, i));
                break;
            case SQLITE_NULL:
                v = QVariant();
                break;
            default: {
                // The text is asked for before its length because sqlite3_column_text may convert
                // the value, and the length must be that of the converted text. Blobs take this
                // path too and are read as UTF-8.
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
                v = QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)));
                break;
            }
            }
        }
        return true;
    }

    QStringList fields() const override { return m_fields; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QStringList m_fields;
};

// The same through Qt SQL, for a connection that is not a file of this engine.
class SqlCursor : public Cursor {
public:
    // Forward-only has to be set before the query runs; it lets Qt pass the rows through once
    // without caching them.
    explicit SqlCursor(QSqlDatabase db) : m_query(db) { m_query.setForwardOnly(true); }

    bool start(const QString& sql, const Parameters& params, QString* err)
    {
        const QString& text = sql;
        if (!m_query.prepare(text)) {
            *err = DbError::engineWords(m_query.lastError());
            return false;
        }
        for (const QString& name : parametersIn(sql))
            m_query.bindValue(QLatin1Char(':') + name, params.value(name));
        if (!m_query.exec()) {
            *err = DbError::engineWords(m_query.lastError());
            return false;
        }
        // The result's columns are asked for after exec(), when the driver knows them.
        const QSqlRecord rec = m_query.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i);
        return true;
    }

    bool next(QVariantList* row) override
    {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                error = DbError::engineWords(m_query.lastError());
            return false;
        }
        row->resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            (*row)[i] = m_query.value(i);
        return true;
    }

    QStringList fields() const override { return m_fields; }

private:
    QSqlQuery m_query;
    QStringList m_fields;
};

// A server herd's rows as the server sends them, one at a time, so a long
// report never holds its whole result. The report's :name parameters become
// the server's $1, $2, ...
class ServerCursor : public Cursor {
public:
    bool start(const QSqlDatabase& db, const QString& sql, const Parameters& params, QString* err)
    {
        QStringList order;
        // The statement is put into PostgreSQL's dialect first and numbered second, so order lists
        // the parameters of the text that is really sent.
        const QString text =
            numbered(Dialect::statementFor(sql, Dialect::Engine::PostgreSQL), &order);
        QList<QByteArray> values;
        for (const QString& name : std::as_const(order)) {
            const QVariant v = params.value(name);
            values << (v.isNull() ? QByteArray() : v.toString().toUtf8());
        }
        m_sql = sql;
        m_rows = std::make_unique<ServerRows>(db, text.toUtf8(), values);
        // fetch() giving false with an empty error means a result without rows. That is a valid
        // answer: start() succeeds and the first next() reports the end.
        if (!m_rows->ok() || !fetch()) {
            *err = m_rows->error().isEmpty() ? QString() : m_rows->error();
            if (!err->isEmpty())
                return false;
        }
        return true;
    }

    bool next(QVariantList* row) override
    {
        if (!m_pending)
            return false;
        // The pending row is copied out before fetch() moves on to the one after it.
        row->resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            (*row)[i] = m_rows->value(i);
        fetch();
        // A failure met while reading ahead must not cost the row already copied, so this call
        // still returns true. The error is in place when a later call finds nothing pending.
        if (!m_rows->error().isEmpty())
            error = m_rows->error();
        return true;
    }

    QStringList fields() const override { return m_fields; }

private:
    // Reads the next row ahead, so the field names are known before the first.
    bool fetch()
    {
        m_pending = m_rows->next();
        // The names are worked out at the first fetch and kept, as they hold for the whole result.
        if (m_fields.isEmpty()) {
            // The server folds unquoted names to lower case: the names are
            // given back as the report file spells them.
            // An alias (AS Name) first, then a table's column (t.Name), then any word.
            for (const QString& name : m_rows->names()) {
                // Escaped so that a character with a meaning in patterns, such as a plus sign in a
                // column name, is matched as itself.
                const QString word = QRegularExpression::escape(name);
                QString spelled = name;
                // The forms are tried in order and the first hit wins. For "SELECT a.Tag AS
                // EarTag" the server reports eartag, and the AS form gives back EarTag. A name
                // that no form finds stays as the server sent it.
                for (const QString& form :
                     {QStringLiteral("\\bAS\\s+(%1)\\b"), QStringLiteral("\\.(%1)\\b"),
                      QStringLiteral("\\b(%1)\\b")}) {
                    const QRegularExpressionMatch m =
                        QRegularExpression(form.arg(word),
                                           QRegularExpression::CaseInsensitiveOption)
                            .match(m_sql);
                    if (m.hasMatch()) {
                        spelled = m.captured(1);
                        break;
                    }
                }
                m_fields << spelled;
            }
        }
        return m_pending;
    }

    // Replaces each :name by $n and lists the names in lower case, the first one belonging to $1.
    // A repeated name keeps its number: ":datefrom, :dateto, :datefrom" becomes "$1, $2, $1" with
    // two names in *order. Quoted text is copied untouched, so a colon inside it starts no
    // parameter.
    static QString numbered(const QString& sql, QStringList* order)
    {
        QString out;
        const int n = int(sql.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = sql[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                int end = int(sql.indexOf(c, i + 1));
                if (end < 0)
                    end = n - 1;
                out += sql.mid(i, end - i + 1);
                i = end;
            } else if (c == QLatin1Char(':') && i + 1 < n &&
                       (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                       (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
                // A cast such as x::date does not get here: its first colon is followed by a
                // colon, and its second has one before it.
                int j = i + 1;
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1).toLower();
                qsizetype at = order->indexOf(name);
                if (at < 0) {
                    order->append(name);
                    at = order->size() - 1;
                }
                out += QStringLiteral("$%1").arg(at + 1);
                // j stands one past the name and the loop adds 1, so i goes back to the name's
                // last character.
                i = j - 1;
            } else {
                out += c;
            }
        }
        return out;
    }

    std::unique_ptr<ServerRows> m_rows;
    QString m_sql;
    QStringList m_fields;
    bool m_pending = false;
};

} // namespace

// The table sits in a shared_ptr because std::function needs a callable that can be copied, and
// copies then share the rows instead of doubling them. Each row is moved out as it is read, so the
// cursor passes through the table once.
std::unique_ptr<Cursor> tableRows(Table table)
{
    auto shared = std::make_shared<Table>(std::move(table));
    qsizetype at = 0;
    return std::make_unique<GeneratedRows>(shared->fields,
                                           [shared, at](QVariantList* row, QString*) mutable {
                                               if (at >= shared->rows.size())
                                                   return false;
                                               *row = std::move(shared->rows[at++]);
                                               return true;
                                           });
}

Data::Data(const Definition& definition, QSqlDatabase db, Parameters parameters)
    : m_def(definition), m_db(db), m_params(std::move(parameters))
{}

Data::~Data() = default;

// The section counts from 0 and must exist in the definition, and error must not be null. A
// statement goes before a provider when a section holds both, though parse refuses such a file.
std::unique_ptr<Cursor> Data::open(int section, QString* error)
{
    const Section& s = m_def.sections.at(section);
    if (!s.sql.isEmpty()) {
        if (sqlite3* handle = engineHandle(m_db)) {
            auto cursor = std::make_unique<EngineCursor>(handle);
            if (!cursor->start(s.sql, m_params, error))
                return nullptr;
            return cursor;
        }
        if (Dialect::engineOf(m_db) == Dialect::Engine::PostgreSQL) {
            auto cursor = std::make_unique<ServerCursor>();
            if (!cursor->start(m_db, s.sql, m_params, error))
                return nullptr;
            return cursor;
        }
        // Left for connections that are neither SQLite nor PostgreSQL, since both were handled
        // above.
        auto cursor = std::make_unique<SqlCursor>(m_db);
        if (!cursor->start(s.sql, m_params, error))
            return nullptr;
        return cursor;
    }
    const auto provider = ReportProviders::find(s.provider);
    if (!provider) {
        *error = QStringLiteral("no data provider is called \"%1\" (there are: %2)")
                     .arg(s.provider, ReportProviders::names().join(QStringLiteral(", ")));
        return nullptr;
    }
    return provider(m_params, m_db, error);
}

bool Data::mapColumns(int section, const QStringList& fields, QVector<int>* map, QString* error)
{
    return Report::mapColumns(m_def.sections.at(section), section, fields, map, error);
}

// Entry c of the map is the place of column c in the data, so callers read row[map[c]]. With the
// fields Tag, Weight, Id and the columns Id, Tag, the map is 2, 0. Names match in any case and the
// first match wins. After a failure the map may be partly filled.
bool mapColumns(const Section& s, int index, const QStringList& fields, QVector<int>* map,
                QString* error)
{
    map->clear();
    auto indexOf = [&](const QString& f) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(f, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const Column& c : s.columns) {
        const int i = indexOf(c.field);
        if (i < 0) {
            *error = QStringLiteral("the data of section %1 has no field \"%2\"")
                         .arg(index + 1)
                         .arg(c.field);
            return false;
        }
        *map << i;
    }
    // Group fields are only checked. They add nothing to the map, whose size stays the number of
    // columns.
    for (const Group& g : s.groups) {
        if (indexOf(g.field) < 0) {
            *error = QStringLiteral("the data of section %1 has no field \"%2\" to group by")
                         .arg(index + 1)
                         .arg(g.field);
            return false;
        }
    }
    return true;
}

} // namespace Report

namespace Report {
QString farmHeading(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Farm_Name, City, State FROM Farm_Information")) || !q.next())
        return QString();
    const QString name = q.value(0).toString().trimmed();
    QStringList place;
    for (int i = 1; i <= 2; ++i)
        if (!q.value(i).toString().trimmed().isEmpty())
            place << q.value(i).toString().trimmed();
    if (place.isEmpty())
        return name;
    return name.isEmpty() ? place.join(QStringLiteral(", "))
                          : name + QStringLiteral(" \u2014 ") + place.join(QStringLiteral(", "));
}
} // namespace Report

namespace Report {
// The list is empty both for a failed query and for a table without animals; only *error tells the
// two apart.
QStringList animalIds(QSqlDatabase db, QString* error)
{
    QStringList ids;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT AnimalId FROM AnimalHeader ORDER BY AnimalId"))) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return ids;
    }
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

QList<TaggedAnimal> animalsWithTag(QSqlDatabase db, const QString& tag, QString* error)
{
    QList<TaggedAnimal> found;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOIN keeps an animal whose TypeCode has no row in Type; its type text is then
    // empty.
    q.prepare(QStringLiteral("SELECT a.AnimalId, a.Tag, t.TypeDesc, a.SoldCheckbox, a.DiedCheckBox "
                             "FROM AnimalHeader a LEFT JOIN Type t ON t.TypeId = a.TypeCode "
                             "WHERE a.Tag = :tag COLLATE NOCASE ORDER BY a.AnimalId"));
    q.bindValue(QStringLiteral(":tag"), tag.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return found;
    }
    while (q.next()) {
        // Died is tested before sold, so an animal with both boxes ticked is reported as died.
        // NULL converts to 0 and counts as not ticked.
        const QString status = q.value(4).toInt() != 0   ? QStringLiteral("died")
                               : q.value(3).toInt() != 0 ? QStringLiteral("sold")
                                                         : QStringLiteral("active");
        found.append(
            {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), status});
    }
    return found;
}
} // namespace Report
