// What the region-name helper of the base services learns about places (imports of the
// base services): this cabinet's identity from the authentication glue, other places
// from the place table.
#pragma once
#include <cstdint>

struct RegionPlace;

// The venue's region received at authentication ("" before).
const char* region_auth_name();
// A place word (the four characters of the place id, lowest byte first) in the place
// table; false for -1 or an unknown place.
bool region_place_lookup(int32_t place, RegionPlace* out);
