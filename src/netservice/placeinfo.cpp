// Place information table and its fetch.
#include "netservice/placeinfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "netservice/venuelink.h"

namespace {

struct PlaceRecord {
    std::string name;
    int32_t region = 0;
    int32_t country = 0;
    bool marker = false;
};

struct PlaceTable {
    std::map<std::string, PlaceRecord> places;
    std::map<int32_t, std::string> regions;
    std::map<int32_t, std::string> countries;
    int state = 0;
    int32_t request_id = -1;
    int64_t last_request = 0;
    bool started = false;
};

PlaceTable g_table;

constexpr int kUpdateBit = 18;
constexpr int64_t kRetrySeconds = 300;

int32_t to_int(const std::string& s) { return int32_t(std::strtol(s.c_str(), nullptr, 10)); }

}  // namespace

void place_table_parse(const std::string& text) {
    PlaceTable& t = g_table;
    t.places.clear();
    t.regions.clear();
    t.countries.clear();
    const std::vector<std::string> items = venue_split_words(text, ':');
    int section = 1;
    bool want_count = true;
    int32_t remaining = 0;
    int32_t index = 0;
    for (const std::string& item : items) {
        if (section > 3) break;
        if (want_count) {
            remaining = to_int(item);
            index = 0;
            want_count = false;
            if (remaining <= 0) {
                ++section;
                want_count = true;
            }
            continue;
        }
        if (section == 1) {
            const std::vector<std::string> f = venue_split_words(item, ',');
            if (f.size() < 4) continue;
            PlaceRecord r;
            r.name = f[1];
            r.marker = f[2] != "1";
            r.region = to_int(f[3]);
            // A record of four fields names no country: one that matches none.
            r.country = f.size() > 4 ? to_int(f[4]) : -1;
            t.places.emplace(f[0], r);
        } else if (section == 2) {
            t.regions[index] = item;
        } else {
            t.countries[index] = item;
        }
        ++index;
        if (--remaining <= 0) {
            ++section;
            want_count = true;
        }
    }
}

bool place_info_get(const char* place_id, PlaceInfo* out) {
    if (!place_id || !out) return false;
    const auto it = g_table.places.find(place_id);
    if (it == g_table.places.end()) return false;
    out->place_name = it->second.name;
    out->marker = it->second.marker;
    if (const auto r = g_table.regions.find(it->second.region); r != g_table.regions.end()) out->region_name = r->second;
    if (const auto c = g_table.countries.find(it->second.country); c != g_table.countries.end())
        out->country_name = c->second;
    return true;
}

void place_fetch_step() {
    PlaceTable& t = g_table;
    if (!t.started) {
        t.started = true;
        t.last_request = venue_clock_now();
    }
    switch (t.state) {
    case 0:
        if (!venue_available()) break;
        t.state = 1;
        [[fallthrough]];
    case 1:
        t.last_request = venue_clock_now();
        t.request_id = venue_request("get_place");
        if (t.request_id < 0) {
            t.state = 3;
            break;
        }
        t.state = 2;
        [[fallthrough]];
    case 2: {
        std::string answer;
        const int32_t rc = venue_take_response(t.request_id, &answer);
        if (rc > 0) break;
        if (rc < 0) {
            t.state = 3;
            break;
        }
        std::string body = answer.size() > 8 ? answer.substr(8) : std::string();
        body.resize(strnlen(body.c_str(), body.size()));
        place_table_parse(body);
        t.state = 4;
        break;
    }
    case 3:
        if (venue_clock_now() - t.last_request >= kRetrySeconds) t.state = 0;
        break;
    case 4:
        if (venue_test_update_bit(kUpdateBit)) {
            venue_clear_update_bit(kUpdateBit);
            t.state = 3;
        }
        break;
    default:
        t.state = 0;
        break;
    }
}

void place_table_reset() { g_table = PlaceTable{}; }
int place_fetch_state() { return g_table.state; }
size_t place_table_size() { return g_table.places.size(); }
