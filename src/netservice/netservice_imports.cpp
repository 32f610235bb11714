// The network service's imports: a program without the battle, customise and the venue file
// service, with the wall clock and the route tracer.
#include "netservice/netservice_imports.h"

#include "netservice/ah/ahtr.h"
#include "netservice/ntau.h"
#include "netservice/venuelink.h"

namespace {
// Gives each import an answer, so callers can call through the table without a null test. The
// small functions here report failure or do nothing, while the clock and tracer entries point at
// real functions. netservice_imports_defaults() keeps the constant table, and netservice_imports()
// copies it on first use and hands out that copy by reference. An entry replaced there is seen by
// later calls through it, and the constant table stays unchanged.
bool no_round(NuplRoundResult*) { return false; }
void nothing_to_clear() {}
// The false result is the whole answer: the three outputs are left unwritten, so a caller must not
// read them.
bool no_item_row(uint16_t, uint16_t*, uint16_t*, int8_t*) { return false; }
bool nothing_owned(const void*, uint16_t) { return false; }
void no_ownership(uint16_t, bool, uint8_t*) {}
bool no_closing_request(int32_t) { return false; }
uint32_t no_item_flags(uint16_t) { return 0; }
// Without the venue file service no list can be fetched and no folder holds its files.
bool no_venue() { return false; }
int32_t venue_refused(const char*) { return -1; }
// Negative means failed. A positive code would keep ngword_fetch_step() polling, and 0 would make
// it take the string as the answer.
int32_t no_venue_response(int32_t, std::string*) { return -1; }
bool no_update_bit(int) { return false; }
void no_update_bit_to_clear(int) {}
bool item_not_owned(uint16_t, const uint8_t*) { return false; }
// Without the item table a code stands for itself.
void codes_as_items(const uint16_t codes[6], uint16_t ids[6]) {
    for (int i = 0; i < 6; ++i) ids[i] = codes[i];
}
}  // namespace

// The initialisers follow the field order of NetserviceImports. Several neighbours share one
// signature, such as the three tracer settings, so the compiler does not notice if two of them are
// swapped.
const NetserviceImports& netservice_imports_defaults() {
    static const NetserviceImports t = {no_round,
                                        nothing_to_clear,
                                        no_item_row,
                                        nothing_owned,
                                        nothing_owned,
                                        no_ownership,
                                        no_item_flags,
                                        item_not_owned,
                                        codes_as_items,
                                        no_closing_request,
                                        no_venue,
                                        venue_refused,
                                        no_venue_response,
                                        no_update_bit,
                                        no_update_bit_to_clear,
                                        venue_clock_wall,
                                        nothing_to_clear,
                                        ahtrInit,
                                        ahtrSetMaxTimeToLive,
                                        ahtrSetProbes,
                                        ahtrSetEachTimeout,
                                        ntau_trace_start,
                                        ahtrProcess,
                                        ntau_trace_hops,
                                        ahtrStopTraceroute,
                                        ahtrExit};
    return t;
}

NetserviceImports& netservice_imports() {
    static NetserviceImports t = netservice_imports_defaults();
    return t;
}
