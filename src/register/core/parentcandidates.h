#pragma once

#include "db/statements.h"

// The animals the sire and dam pickers offer, as stored values.
namespace ParentCandidates {

// Bulls, leased bulls and AI bulls by tag: the active ones, or all of them
// (dead and sold too). Columns: Tag, AnimalId, Description, DOB, SoldDate,
// DateDied.
RowReader sires(bool includeInactive);

// The rows of the saved dam query. Columns: Tag, AnimalId, Description, DOB.
RowReader dams();

} // namespace ParentCandidates
