#pragma once
// The full edition's profile: series LQ610, groups P00 to P18 with the
// alternative tables of P08, P09 and P15, the eight user versions of its
// catalogue, the block-diagram pages and the monitor, and its drive's
// register map.
#include "engine/EditionProfile.h"

EditionProfile FullProfile();

// One user version of the full edition's catalogue with its tables.
UserVersion FullUserVersion(const FullCatalogueVersion& version);
