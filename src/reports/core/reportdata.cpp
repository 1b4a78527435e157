#include "reportdata.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/statements.h"
#include "reportproviders.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Report {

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

QHash<QString, QString> Parameters::texts() const
{
    return {{QStringLiteral("datefrom"), DateForm::display(dateFrom)},
            {QStringLiteral("dateto"), DateForm::display(dateTo)},
            {QStringLiteral("animalid"), animalId.toString()},
            {QStringLiteral("today"), DateForm::display(today)}};
}

bool readParameters(QSqlDatabase db, Parameters* out, QString* error)
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT datefrom, dateto FROM DateRangeReports")))
        return fail(q.lastError().text());
    if (q.next()) {
        out->dateFrom = DateForm::fromStored(q.value(0));
        out->dateTo = DateForm::fromStored(q.value(1));
    }
    if (!q.exec(QStringLiteral("SELECT animalid FROM AnimalIDLookup")))
        return fail(q.lastError().text());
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
            *error = q.lastError().text();
        return false;
    }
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

namespace {

class SqlCursor : public Cursor {
public:
    explicit SqlCursor(QSqlDatabase db) : m_query(db) { m_query.setForwardOnly(true); }

    bool start(const QString& sql, const Parameters& params, qint64 offset, QString* err)
    {
        QString text = sql;
        if (offset > 0)
            text += QStringLiteral("\nLIMIT -1 OFFSET ") + QString::number(offset);
        if (!m_query.prepare(text)) {
            *err = m_query.lastError().text();
            return false;
        }
        for (const QString& name : parametersIn(sql))
            m_query.bindValue(QLatin1Char(':') + name, params.value(name));
        if (!m_query.exec()) {
            *err = m_query.lastError().text();
            return false;
        }
        const QSqlRecord rec = m_query.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i);
        return true;
    }

    bool next(QVariantList* row) override
    {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                error = m_query.lastError().text();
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

class TableCursor : public Cursor {
public:
    TableCursor(std::shared_ptr<Table> table, qint64 offset)
        : m_table(std::move(table)), m_at(offset)
    {}
    bool next(QVariantList* row) override
    {
        if (m_at >= m_table->rows.size())
            return false;
        *row = m_table->rows[m_at++];
        return true;
    }
    QStringList fields() const override { return m_table->fields; }

private:
    std::shared_ptr<Table> m_table;
    qint64 m_at;
};

} // namespace

Data::Data(const Definition& definition, QSqlDatabase db, Parameters parameters)
    : m_def(definition), m_db(db), m_params(std::move(parameters))
{}

Data::~Data() = default;

std::unique_ptr<Cursor> Data::open(int section, qint64 offset, QString* error)
{
    const Section& s = m_def.sections.at(section);
    if (!s.sql.isEmpty()) {
        auto cursor = std::make_unique<SqlCursor>(m_db);
        if (!cursor->start(s.sql, m_params, offset, error))
            return nullptr;
        return cursor;
    }
    std::shared_ptr<Table> table = m_tables.value(section);
    if (!table) {
        const auto provider = ReportProviders::find(s.provider);
        if (!provider) {
            *error = QStringLiteral("no data provider is called \"%1\" (there are: %2)")
                         .arg(s.provider, ReportProviders::names().join(QStringLiteral(", ")));
            return nullptr;
        }
        table = std::make_shared<Table>();
        if (!provider(m_params, m_db, table.get(), error))
            return nullptr;
        m_tables.insert(section, table);
    }
    return std::make_unique<TableCursor>(table, offset);
}

bool Data::mapColumns(int section, const QStringList& fields, QVector<int>* map, QString* error)
{
    const Section& s = m_def.sections.at(section);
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
                         .arg(section + 1)
                         .arg(c.field);
            return false;
        }
        *map << i;
    }
    for (const Group& g : s.groups) {
        const int i = indexOf(g.field);
        if (i < 0) {
            *error = QStringLiteral("the data of section %1 has no field \"%2\" to group by")
                         .arg(section + 1)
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
QStringList animalIds(QSqlDatabase db, QString* error)
{
    QStringList ids;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT AnimalId FROM AnimalHeader ORDER BY AnimalId"))) {
        if (error)
            *error = q.lastError().text();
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
        const QString status = q.value(4).toInt() != 0   ? QStringLiteral("died")
                               : q.value(3).toInt() != 0 ? QStringLiteral("sold")
                                                         : QStringLiteral("active");
        found.append(
            {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), status});
    }
    return found;
}
} // namespace Report
