/*
 * Turns a loaded record into the entries its window would hold if nobody changed anything, so that
 * a save can be tested for leaving the data alone.
 */
#include "detailedits.h"
#include "db/money.h"

AnimalDetail::Edits untouched(const AnimalDetail::Record& r)
{
    // NULL becomes an empty entry, as a blank box would give.
    auto str = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    auto date = [&](const QVariant& v) { return AnimalDetail::DateEntry{false, {}, str(v)}; };
    AnimalDetail::Edits e;
    e.typeId = r.typeCode;
    e.breedId = r.breed;
    e.tag = str(r.tag);
    e.weaningDate = date(r.weaningDate);
    e.purchaseDate = date(r.dateAcquired);
    e.dob = date(r.dob);
    e.birthWeight = str(r.birthWeight);
    e.weaningWeight = str(r.weaningWeight);
    e.yearlingWeight = str(r.yearlingWeight);
    e.grade = str(r.grade);
    // Amounts are stored in ten-thousandths, so four decimals keep them whole: 12345678 becomes
    // 1234.5678, where two decimals would lose the 78.
    e.purchasePrice = r.purchasePrice.isNull()
                          ? QString()
                          : Money::fromUnits(r.purchasePrice.toLongLong()).toPlainString(4);
    e.description = str(r.description);
    e.color = str(r.color);
    e.user1 = str(r.user1);
    e.user2 = str(r.user2);
    e.eid = str(r.genealogyCode);
    // Died wins when a record is marked both died and sold; both dates are still copied below.
    e.status = r.died   ? AnimalDetail::Status::Died
               : r.sold ? AnimalDetail::Status::Sold
                        : AnimalDetail::Status::None;
    e.sellPrice = r.sellPrice.isNull()
                      ? QString()
                      : Money::fromUnits(r.sellPrice.toLongLong()).toPlainString(4);
    e.soldDate = date(r.soldDate);
    e.dateDied = date(r.dateDied);
    e.sireId = str(r.sireId);
    e.damId = str(r.damId);
    return e;
}
