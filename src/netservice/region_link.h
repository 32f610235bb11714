// The display names of places' regions: this cabinet's identity from the authentication
// glue, other places from the place table.
#pragma once
#include <cstddef>
#include <cstdint>

// A row of the place table, as get_region_name reads it.
struct RegionPlace {
    char region[64];   // e.g. a prefecture, UTF-8
    char country[64];  // "日本" at home
};

// Display name of a place's region (place -1: this cabinet), UTF-8: the prefecture
// without its suffix, or the country name abroad. Copies it into out (bounded,
// terminated) when out is given; true when a name was found.
bool get_region_name(int32_t place, char* out, size_t size);

// The venue's region received at authentication ("" before).
const char* region_auth_name();
// A place word (the four characters of the place id, lowest byte first) in the place
// table; false for -1 or an unknown place.
bool region_place_lookup(int32_t place, RegionPlace* out);
