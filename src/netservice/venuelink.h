// The venue file client as the title-server client's list fetchers see it: a
// request/poll pair for the server's lists and the server's update bits. The venue
// subsystem installs its client; until then every fetcher finds it unavailable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VenueLink {
    bool (*is_available)() = nullptr;
    // A request id (negative when refused).
    int32_t (*request)(const char* command) = nullptr;
    // Above 0 pending, 0 answered (the answer's bytes in *answer), below 0 failed.
    int32_t (*take_response)(int32_t id, std::string* answer) = nullptr;
    bool (*test_update_bit)(int bit) = nullptr;
    void (*clear_update_bit)(int bit) = nullptr;
};

// Null restores the unavailable default.
void venue_link_install(const VenueLink* link);
bool venue_available();
int32_t venue_request(const char* command);
int32_t venue_take_response(int32_t id, std::string* answer);
bool venue_test_update_bit(int bit);
void venue_clear_update_bit(int bit);

// Seconds for the fetchers' retry timers (wall clock unless a test installs one).
int64_t venue_clock_now();
void venue_clock_install(int64_t (*now)());

// Splits at `sep`, skipping empty fields (runs of separators count as one).
std::vector<std::string> venue_split_words(const std::string& text, char sep);
