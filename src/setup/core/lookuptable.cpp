/*
 * Describes the pasture, breed and event type lists as data, and answers whether a row of one of
 * them is still referred to. Each description is a static built on the first call, so the
 * references stay valid while the program runs. checkInUse works for all of them because the table
 * and query names come from the description.
 */
#include "lookuptable.h"

#include "db/statements.h"

namespace LookupTables {

// The initialisers go by position, so they must keep the order of LookupTable's members. The extra
// field is left out here and stays empty.
const LookupTable& pasture()
{
    static const LookupTable t{
        QStringLiteral("SELECT Pasture.PastureId, Pasture.PastureName, Pasture.PastureDesc\r\n"
                       "FROM Pasture\r\n"
                       "ORDER BY Pasture.PastureName COLLATE NAMEORDER, Pasture.PastureId;\r\n"),
        QStringLiteral("Pasture"),
        QStringLiteral("PastureId"),
        QStringLiteral("PastureName"),
        QStringLiteral("PastureDesc"),
        QStringLiteral("PastureLookup"),
        QStringLiteral("PastureLookup"),
        QStringLiteral("QueryPasturelookup"),
        QStringLiteral("AnimalId")};
    return t;
}

const LookupTable& breed()
{
    static const LookupTable t{
        QStringLiteral("SELECT Breed.Breedid, Breed.BreedName, Breed.BreedDesc\r\n"
                       "FROM Breed\r\n"
                       "ORDER BY Breed.BreedName COLLATE NAMEORDER, Breed.Breedid;\r\n"),
        QStringLiteral("Breed"),
        QStringLiteral("BreedId"),
        QStringLiteral("BreedName"),
        QStringLiteral("BreedDesc"),
        QStringLiteral("BreedLookup"),
        QStringLiteral("Breednum"),
        QStringLiteral("QueryBreedLookup"),
        QStringLiteral("AnimalId")};
    return t;
}

// WithdrawalDays appears twice: as the fourth column of the list, where the reader looks for the
// extra value, and as extraField, which makes adding and changing write it.
const LookupTable& eventType()
{
    static const LookupTable t{
        QStringLiteral(
            "SELECT EventTypeTable.EventTypeID, EventTypeTable.EventType, "
            "EventTypeTable.EventDescription, EventTypeTable.WithdrawalDays\r\n"
            "FROM EventTypeTable\r\n"
            "ORDER BY EventTypeTable.EventType COLLATE NAMEORDER, EventTypeTable.EventTypeID;\r\n"),
        QStringLiteral("EventTypeTable"),
        QStringLiteral("EventTypeID"),
        QStringLiteral("EventType"),
        QStringLiteral("EventDescription"),
        QStringLiteral("EventLookup"),
        QStringLiteral("EventId"),
        QStringLiteral("QueryEventLookup"),
        QStringLiteral("EventId"),
        QStringLiteral("WithdrawalDays")};
    return t;
}

} // namespace LookupTables

// The id must be written before the query runs, since the query takes it from the parameter table.
// If either step fails the answer is Failed, not No.
InUse checkInUse(const LookupTable& table, const QVariant& id, QString* error)
{
    if (!writeParameter(table.parameterTable, table.parameterField, id, error))
        return InUse::Failed;
    // The saved query's first row tells; reading one row is enough.
    bool inUse = false;
    QString why;
    const bool read = readRows(
        QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(table.inUseField, table.inUseQuery), {},
        [&inUse](const QVariantList& row) {
            // A row whose field is Null does not count as a reference.
            if (!row.value(0).isNull())
                inUse = true;
        },
        &why);
    if (!read) {
        if (error)
            *error = why;
        return InUse::Failed;
    }
    return inUse ? InUse::Yes : InUse::No;
}
