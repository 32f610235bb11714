// The installed venue link and the fetchers' clock.
#include "netservice/venuelink.h"

#include <ctime>

namespace {
VenueLink g_link;
int64_t (*g_now)() = nullptr;
}  // namespace

void venue_link_install(const VenueLink* link) { g_link = link ? *link : VenueLink{}; }
bool venue_available() { return g_link.is_available && g_link.is_available(); }
int32_t venue_request(const char* command) { return g_link.request ? g_link.request(command) : -1; }
int32_t venue_take_response(int32_t id, std::string* answer) {
    return g_link.take_response ? g_link.take_response(id, answer) : -1;
}
bool venue_test_update_bit(int bit) { return g_link.test_update_bit && g_link.test_update_bit(bit); }
void venue_clear_update_bit(int bit) {
    if (g_link.clear_update_bit) g_link.clear_update_bit(bit);
}

int64_t venue_clock_now() { return g_now ? g_now() : int64_t(std::time(nullptr)); }
void venue_clock_install(int64_t (*now)()) { g_now = now; }

std::vector<std::string> venue_split_words(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find(sep, i);
        const size_t end = j == std::string::npos ? text.size() : j;
        if (end > i) out.emplace_back(text, i, end - i);
        i = end + 1;
    }
    return out;
}
