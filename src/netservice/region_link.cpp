#include "netservice/region_link.h"

#include <cstdio>

#include "base/base64.h"
#include "netservice/ntau.h"
#include "netservice/placeinfo.h"

const char* region_auth_name() {
    const ntau::AuthState& s = ntau_state();
    return s.region_name[0];
}

bool region_place_lookup(int32_t place, RegionPlace* out) {
    if (place == -1 || !out) return false;
    char id[5];
    for (int i = 0; i < 4; ++i) id[i] = char((uint32_t(place) >> (8 * i)) & 0xFF);
    id[4] = 0;
    PlaceInfo info;
    if (!place_info_get(id, &info)) return false;
    std::snprintf(out->region, sizeof out->region, "%s", info.region_name.c_str());
    std::snprintf(out->country, sizeof out->country, "%s", info.country_name.c_str());
    return true;
}
