/*
 * Connects the provider names that report files use to the functions that supply rows, and
 * implements one of them, a single animal's record. A caller gets a function by name through find
 * and runs it with the report's parameters and a database to receive a cursor. The animal's record
 * is turned on its side: one database row becomes many report rows, each a label and its value.
 */
#include "reportproviders.h"

#include "cowcalfproviders.h"

#include "db/dates.h"
#include "db/dberror.h"
#include "db/money.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ReportProviders {

namespace {

// Every provider, by the name a report file gives. One line per provider.
const QHash<QString, Provider>& registry()
{
    // Built once, on the first call, and shared by both lookups below. The keys must match the
    // names in report files exactly, including case.
    static const QHash<QString, Provider> providers = {
        {QStringLiteral("animalRecord"), &animalRecord},
        {QStringLiteral("cowsByLocation"), &CowCalfProviders::cowsByLocation},
        {QStringLiteral("fieldSheet"), &CowCalfProviders::fieldSheet},
        {QStringLiteral("cowPerformance"), &CowCalfProviders::cowPerformance},
        {QStringLiteral("weanedCalves"), &CowCalfProviders::weanedCalves},
        {QStringLiteral("calvingSeasons"), &CowCalfProviders::calvingSeasons},
        {QStringLiteral("heiferReplacements"), &CowCalfProviders::heiferReplacements},
    };
    return providers;
}

} // namespace

Provider find(const QString& name)
{
    // An unknown name gives an empty Provider, so test the result before calling it.
    return registry().value(name);
}

QStringList names()
{
    QStringList n = registry().keys();
    // QHash keeps its keys in no fixed order; sorting makes the list the same on every run.
    n.sort();
    return n;
}

// A null return means the query failed and *error is set. An unknown animal is no failure: the
// cursor then has both columns but no rows.
std::unique_ptr<Report::Cursor> animalRecord(const Report::Parameters& parameters, QSqlDatabase db,
                                             QString* error)
{
    Report::Table out;
    Report::Table* table = &out;
    table->fields = {QStringLiteral("Field"), QStringLiteral("Value")};
    QSqlQuery q(db);
    // The left joins keep the animal when its type, breed, pasture or parents aren't found. Values
    // are read below by position, from 0, so a column added or removed mid-list shifts the later
    // numbers: the sire's tag is 25, the dam's 26.
    q.prepare(QStringLiteral(
        "SELECT a.AnimalId, a.Tag, Type.TypeDesc, Breed.BreedName, Pasture.PastureName,"
        " a.DOB, a.BirthWeight, a.WeaningDate, a.WeaningWeight, a.YearlingWtDate,"
        " a.YearlingWeight, a.CurrentWeight, a.Color, a.Grade, a.Description, a.User1, a.User2,"
        " a.GenealogyCode, a.DateAcquired, a.PurchasePrice, a.SoldCheckbox, a.DiedCheckBox,"
        " a.SoldDate, a.SellPrice, a.DateDied, s.Tag, d.Tag"
        " FROM AnimalHeader AS a"
        " LEFT JOIN Type ON Type.TypeId = a.TypeCode"
        " LEFT JOIN Breed ON Breed.BreedId = a.Breed"
        " LEFT JOIN Pasture ON Pasture.PastureId = a.PastureId"
        " LEFT JOIN AnimalHeader AS s ON s.AnimalId = a.SireId"
        " LEFT JOIN AnimalHeader AS d ON d.AnimalId = a.DamId"
        " WHERE a.AnimalId = ?"));
    q.addBindValue(parameters.animalId);
    if (!q.exec()) {
        *error = DbError::engineWords(q.lastError());
        return nullptr;
    }
    if (!q.next())
        return Report::tableRows(out); // no such animal: the report says so
    // These helpers read the query's current row, so q must stay on it until the list below is
    // built.
    auto text = [&](int i) { return q.value(i).toString(); };
    auto date = [&](int i) { return DateForm::displayFromStored(q.value(i)); };
    auto money = [&](int i) {
        const auto m = Money::fromStored(q.value(i));
        return m ? m->roundedToCents().format(MoneyFormat::Entry) : QString();
    };
    // Both flags are tested first; otherwise an animal with 1 in each would show only as "Sold".
    QString status = QStringLiteral("Active");
    if (q.value(20).toInt() == 1 && q.value(21).toInt() == 1)
        status = QStringLiteral("Sold and died");
    else if (q.value(20).toInt() == 1)
        status = QStringLiteral("Sold");
    else if (q.value(21).toInt() == 1)
        status = QStringLiteral("Died");
    // The order here is the order of the report's rows. A field without a value still gets its
    // row.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("Id"), text(0)},
        {QStringLiteral("Tag"), text(1)},
        {QStringLiteral("Type"), text(2)},
        {QStringLiteral("Breed"), text(3)},
        {QStringLiteral("Location"), text(4)},
        {QStringLiteral("Status"), status},
        {QStringLiteral("Date of birth"), date(5)},
        {QStringLiteral("Sire"), text(25)},
        {QStringLiteral("Dam"), text(26)},
        {QStringLiteral("Color"), text(12)},
        {QStringLiteral("Grade"), text(13)},
        {QStringLiteral("Description"), text(14)},
        {QStringLiteral("EID or Unique ID #"), text(17)},
        {QStringLiteral("User Field 1"), text(15)},
        {QStringLiteral("User Field 2"), text(16)},
        {QStringLiteral("Date acquired"), date(18)},
        {QStringLiteral("Purchase price"), money(19)},
        {QStringLiteral("Sold date"), date(22)},
        {QStringLiteral("Sell price"), money(23)},
        {QStringLiteral("Date died"), date(24)},
    };
    for (const auto& f : fields)
        table->rows << QVariantList{f.first, f.second};
    return Report::tableRows(out);
}

} // namespace ReportProviders
