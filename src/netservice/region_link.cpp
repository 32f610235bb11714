#include "netservice/region_link.h"

#include <cstdio>

#include "base/base64.h"
#include "netservice/ntau.h"
#include "netservice/placeinfo.h"

namespace {

const char* auth_region_name() {
    const ntau::AuthState& s = ntau_state();
    return s.region_name[0];
}

// A place word holds the four characters of the place id, lowest byte first.
bool lookup(int32_t place, RegionPlace* out) {
    if (place == -1) return false;
    char id[5];
    for (int i = 0; i < 4; ++i) id[i] = char((uint32_t(place) >> (8 * i)) & 0xFF);
    id[4] = 0;
    PlaceInfo info;
    if (!place_info_get(id, &info)) return false;
    std::snprintf(out->region, sizeof out->region, "%s", info.region_name.c_str());
    std::snprintf(out->country, sizeof out->country, "%s", info.country_name.c_str());
    return true;
}

const RegionSource kSource = {net_get_place_id_word, ntau_is_authenticated, auth_region_name, ntau_is_country_jpn,
                              lookup};

}  // namespace

void region_link_install() { region_set_source(&kSource); }
