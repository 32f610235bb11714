// The venue file client through the network service's imports, and the fetchers' clock.
#include "netservice/venuelink.h"

#include <ctime>

#include "netservice/netservice_imports.h"

// Forwards venue file requests, update bits and the retry clock to the network service's imports,
// looked up at each call so that no state is kept here. The wall clock and the word splitter work
// locally.
bool venue_available() { return netservice_imports().venue_available(); }
int32_t venue_request(const char* command) { return netservice_imports().venue_request(command); }
int32_t venue_take_response(int32_t id, std::string* answer) {
    return netservice_imports().venue_take_response(id, answer);
}
bool venue_test_update_bit(int bit) { return netservice_imports().venue_test_update_bit(bit); }
void venue_clear_update_bit(int bit) { netservice_imports().venue_clear_update_bit(bit); }

int64_t venue_clock_now() { return netservice_imports().venue_clock(); }
int64_t venue_clock_wall() { return int64_t(std::time(nullptr)); }

std::vector<std::string> venue_split_words(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find(sep, i);
        const size_t end = j == std::string::npos ? text.size() : j;
        // With "," as separator, ",a,,b" gives "a" and "b": the empty fields at 0 and 3 are passed
        // over.
        if (end > i) out.emplace_back(text, i, end - i);
        i = end + 1;
    }
    return out;
}
