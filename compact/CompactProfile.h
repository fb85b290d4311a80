#pragma once
// The compact edition's profile: series LQ600, groups P01 to P05 and P07
// (pages for P01 to P05 only), the user versions V2.04, V2.03 and V2.02 of
// the compact catalogue, its eleven drive models, English texts always, and
// its drive's register map.
#include "engine/EditionProfile.h"

EditionProfile CompactProfile();

// One user version of the compact catalogue with its tables.
UserVersion CompactUserVersion(const CompactCatalogueVersion& version);
