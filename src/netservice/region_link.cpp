#include "netservice/region_link.h"

#include <cstdio>
#include <cstring>

#include "netservice/ntau.h"
#include "netservice/placeinfo.h"

namespace {

// Bounded, terminated copy that never leaves half a UTF-8 character at the end.
void copy_utf8_bounded(char* out, size_t size, const char* text) {
    const size_t len = std::strlen(text);
    size_t n = len < size - 1 ? len : size - 1;
    if (n < len) {
        size_t start = n;
        while (start > 0 && (uint8_t(text[start]) & 0xC0) == 0x80) --start;
        n = start;  // text[n] begins the character that did not fit
    }
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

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

bool get_region_name(int32_t place, char* out, size_t size) {
    static const char kJapan[] = "日本";
    char text[256] = "";
    bool final_text = false;
    const int32_t own = net_get_place_id_word();
    if (place == -1) {
        place = own;
        if (ntau_is_authenticated()) {
            const char* r = region_auth_name();
            std::snprintf(text, sizeof text, "%s", r ? r : "");
        }
    }
    RegionPlace info{};
    auto lookup = [&]() {
        if (!region_place_lookup(place, &info)) return false;
        info.region[sizeof info.region - 1] = 0;
        info.country[sizeof info.country - 1] = 0;
        return true;
    };
    if (place == own && !ntau_is_country_jpn()) {
        text[0] = 0;
        final_text = true;
        if (lookup() && std::strcmp(info.country, kJapan) != 0)
            std::snprintf(text, sizeof text, "%s", info.country);
    } else if (lookup()) {
        std::snprintf(text, sizeof text, "%s", info.region);
        if (info.country[0] && std::strcmp(info.country, kJapan) != 0) {
            std::snprintf(text, sizeof text, "%s", info.country);
            final_text = true;
        }
    }
    if (text[0] && !final_text) {
        for (const char* suffix : {"府", "県", "都"}) {
            if (char* at = std::strstr(text, suffix)) {
                *at = 0;
                break;
            }
        }
    }
    if (out && size > 0) copy_utf8_bounded(out, size, text);
    return text[0] != 0;
}
