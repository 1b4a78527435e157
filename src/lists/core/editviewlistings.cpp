/*
 * Builds and runs the listings of active, dead and sold animals. All three share one SELECT;
 * statement() adds the filter and order for the kind and names the fields to show, in column
 * order. That field list drives the rest: listingRows() passes it on with the SQL, isDateColumn()
 * looks columns up in it, and fetch() reads each cell by it. The headings are kept separately and
 * must match it position by position.
 */
#include "editviewlistings.h"

#include "db/database.h"
#include "db/dates.h"
#include "db/dberror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace EditViewListings {

namespace {

// Ends with a space because a WHERE clause is appended directly. The inner joins drop animals
// without a matching type, breed or pasture.
const char* const Select =
    "SELECT Pasture.PastureName, Type.TypeDesc, Breed.BreedName, AnimalHeader.Tag, "
    "AnimalHeader.Description, AnimalHeader.Color, AnimalHeader.DOB, AnimalHeader.SoldDate, "
    "AnimalHeader.SellPrice, AnimalHeader.DateDied, AnimalHeader.SoldCheckbox, "
    "AnimalHeader.DiedCheckBox, AnimalHeader.AnimalId "
    "FROM Breed INNER JOIN ((Type INNER JOIN AnimalHeader ON Type.TypeId = AnimalHeader.TypeCode) "
    "INNER JOIN Pasture ON AnimalHeader.PastureId = Pasture.PastureId) "
    "ON Breed.BreedId = AnimalHeader.Breed ";

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// For Dead, heading 0 "DateDied" stands over field DateDied and heading 7 "DOB" over field DOB;
// reordering one list without the other mislabels the columns.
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

// Only Active uses pastureId; the other two kinds cover all locations and bind nothing. An animal
// with both flags set matches none of the three filters.
Statement statement(Kind kind, qint64 pastureId)
{
    Statement st;
    st.sql = QString::fromLatin1(Select);
    const QStringList common = {"Tag", "TypeDesc", "BreedName", "Description", "Color"};
    switch (kind) {
    case Kind::Active:
        st.sql += QStringLiteral(
            "WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 "
            "AND AnimalHeader.PastureId = ? "
            "ORDER BY Pasture.PastureDesc COLLATE NAMEORDER, Type.TypeDesc COLLATE NAMEORDER, "
            "Breed.BreedName COLLATE NAMEORDER, AnimalHeader.Tag COLLATE NAMEORDER");
        st.binds << pastureId;
        st.fields << common << QStringLiteral("DOB") << QStringLiteral("AnimalId");
        break;
    case Kind::Dead:
        // Newest death first; an animal without a date of death comes last.
        st.sql +=
            QStringLiteral("WHERE AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 1 "
                           "ORDER BY AnimalHeader.DateDied DESC NULLS LAST");
        st.fields << QStringLiteral("DateDied") << common << QStringLiteral("AnimalId")
                  << QStringLiteral("DOB");
        break;
    case Kind::Sold:
        // Oldest sale first; a sale without a date before them all.
        st.sql +=
            QStringLiteral("WHERE AnimalHeader.SoldCheckbox = 1 AND AnimalHeader.DiedCheckBox = 0 "
                           "ORDER BY AnimalHeader.SoldDate NULLS FIRST");
        st.fields << QStringLiteral("SoldDate") << common << QStringLiteral("AnimalId")
                  << QStringLiteral("DOB");
        break;
    }
    return st;
}

RowReader listingRows(Kind kind, qint64 pastureId)
{
    const Statement st = statement(kind, pastureId);
    return rowReader(st.sql, st.binds, st.fields);
}

bool isDateColumn(Kind kind, int column)
{
    // The id does not affect the fields, so 0 will do. A column out of range yields an empty name
    // and so false. For Active only column 5 is a date; for Dead and Sold, columns 0 and 7 are.
    const QString f = statement(kind, 0).fields.value(column);
    return f == QLatin1String("DOB") || f == QLatin1String("DateDied") ||
           f == QLatin1String("SoldDate");
}

bool fetch(Kind kind, qint64 pastureId, QList<Row>* rows, QString* error)
{
    const Statement st = statement(kind, pastureId);
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (!q.prepare(st.sql)) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    for (const QVariant& b : st.binds)
        q.addBindValue(b);
    if (!q.exec()) {
        if (error)
            *error = DbError::engineWords(q.lastError());
        return false;
    }
    // Cleared only after the query has run, so a failure leaves the caller's previous rows in
    // place.
    rows->clear();
    while (q.next()) {
        Row row;
        for (int c = 0; c < st.fields.size(); ++c) {
            // Read by name, because the display order differs from the SELECT order.
            const QVariant v = q.value(st.fields[c]);
            row << (isDateColumn(kind, c) ? DateForm::displayFromStored(v) : text(v));
        }
        rows->append(row);
    }
    return true;
}

} // namespace EditViewListings
