#include "editviewlistings.h"

#include "db/database.h"
#include "db/dates.h"

#include <QSqlError>
#include <QSqlQuery>

namespace EditViewListings {

namespace {

const char* const Select =
    "SELECT Pasture.PastureName, Type.TypeDesc, Breed.BreedName, AnimalHeader.Tag, "
    "AnimalHeader.Description, AnimalHeader.Color, AnimalHeader.DOB, AnimalHeader.SoldDate, "
    "AnimalHeader.SellPrice, AnimalHeader.DateDied, AnimalHeader.SoldCheckbox, "
    "AnimalHeader.DiedCheckBox, AnimalHeader.AnimalId "
    "FROM Breed INNER JOIN ((Type INNER JOIN AnimalHeader ON Type.TypeId = AnimalHeader.TypeCode) "
    "INNER JOIN Pasture ON AnimalHeader.PastureId = Pasture.PastureId) "
    "ON Breed.BreedId = AnimalHeader.Breed ";

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

QStringList headings(Kind kind)
{
    switch (kind) {
    case Kind::Active:
        return {"Tag", "Type", "Breed", "Description", "Color", "DOB", "AnimalID"};
    case Kind::Dead:
        return {"DateDied", "Tag", "Type", "Breed", "Description", "Color", "AnimalID", "DOB"};
    case Kind::Sold:
        return {"Date Sold", "Tag", "Type", "Breed", "Description", "Color", "AnimalID", "DOB"};
    }
    return {};
}

bool fetch(Kind kind, qint64 pastureId, QList<Row>* rows, QString* error)
{
    QString sql = QString::fromLatin1(Select);
    QVariantList binds;
    switch (kind) {
    case Kind::Active:
        sql += QStringLiteral("WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 "
                              "AND AnimalHeader.PastureId = ? "
                              "ORDER BY Pasture.PastureDesc COLLATE NOCASE, Type.TypeDesc COLLATE NOCASE, "
                              "Breed.BreedName COLLATE NOCASE, AnimalHeader.Tag COLLATE NOCASE");
        binds << pastureId;
        break;
    case Kind::Dead:
        // Newest death first; an animal without a date of death comes last.
        sql += QStringLiteral("WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 1 "
                              "ORDER BY AnimalHeader.DateDied DESC NULLS LAST");
        break;
    case Kind::Sold:
        sql += QStringLiteral("WHERE AnimalHeader.SoldCheckbox = 1 AND AnimalHeader.DiedCheckBox = 0 "
                              "ORDER BY AnimalHeader.SoldDate");
        break;
    }
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Columns of Select: 0 PastureName, 1 TypeDesc, 2 BreedName, 3 Tag, 4 Description,
    // 5 Color, 6 DOB, 7 SoldDate, 8 SellPrice, 9 DateDied, 12 AnimalId.
    rows->clear();
    while (q.next()) {
        const QString dob = DateForm::displayFromStored(q.value(6));
        const QString id = text(q.value(12));
        Row common = {text(q.value(3)), text(q.value(1)), text(q.value(2)), text(q.value(4)),
                      text(q.value(5))};
        Row row;
        switch (kind) {
        case Kind::Active:
            row = common;
            row << dob << id;
            break;
        case Kind::Dead:
            row << DateForm::displayFromStored(q.value(9)) << common << id << dob;
            break;
        case Kind::Sold:
            row << DateForm::displayFromStored(q.value(7)) << common << id << dob;
            break;
        }
        rows->append(row);
    }
    return true;
}

} // namespace EditViewListings
