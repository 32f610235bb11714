// The venue file client as the title-server client's list fetchers see it: a
// request/poll pair for the server's lists and the server's update bits. The client talks
// to the venue's server cabinet over sockets, so these go through the network service's
// imports (venue_*), whose defaults are the venue task's client (venue/venue_task.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool venue_available();
// A request id (negative when refused).
int32_t venue_request(const char* command);
// Above 0 pending, 0 answered (the answer's bytes in *answer), below 0 failed.
int32_t venue_take_response(int32_t id, std::string* answer);
bool venue_test_update_bit(int bit);
void venue_clear_update_bit(int bit);

// Seconds for the fetchers' retry timers: the imports' venue_clock, the wall clock.
int64_t venue_clock_now();
int64_t venue_clock_wall();

// Splits at `sep`, skipping empty fields (runs of separators count as one).
std::vector<std::string> venue_split_words(const std::string& text, char sep);
