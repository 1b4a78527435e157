#pragma once

#include "register/core/animaldetail.h"

// The entries of a Cattle Detail window that loaded the record and was saved untouched.
AnimalDetail::Edits untouched(const AnimalDetail::Record& r);
