/*
 * Builds the queries for the animals that can be picked as sire or dam, and pairs each with the
 * names of the columns its reader hands out.
 */
#include "parentcandidates.h"

namespace ParentCandidates {

RowReader sires(bool includeInactive)
{
    // Sires are the three bull types: Bull, Leased Bull, AI Bull.
    QString sql =
        QStringLiteral("SELECT AnimalHeader.TypeCode, AnimalHeader.*, Type.TypeDesc AS Type "
                       "FROM Type INNER JOIN AnimalHeader ON Type.TypeId = AnimalHeader.TypeCode "
                       "WHERE (AnimalHeader.TypeCode = 2 OR AnimalHeader.TypeCode = 10 OR "
                       "AnimalHeader.TypeCode = 11) ");
    // Active means that both flags are 0; a Null flag fails the comparison, so such a row is left
    // out too.
    if (!includeInactive)
        sql +=
            QStringLiteral("AND AnimalHeader.SoldCheckbox = 0 AND AnimalHeader.DiedCheckBox = 0 ");
    // The id settles ties, so animals with equal tags keep a fixed order.
    sql += QStringLiteral("ORDER BY AnimalHeader.Tag COLLATE NAMEORDER, AnimalHeader.AnimalId");
    return rowReader(sql, {},
                     {QStringLiteral("Tag"), QStringLiteral("AnimalId"),
                      QStringLiteral("Description"), QStringLiteral("DOB"),
                      QStringLiteral("SoldDate"), QStringLiteral("DateDied")});
}

RowReader dams()
{
    // Adds no order of its own to that of QueryDam.
    return rowReader(QStringLiteral("SELECT Tag, DOB, Description, animalid FROM QueryDam"), {},
                     {QStringLiteral("Tag"), QStringLiteral("animalid"),
                      QStringLiteral("Description"), QStringLiteral("DOB")});
}

} // namespace ParentCandidates
