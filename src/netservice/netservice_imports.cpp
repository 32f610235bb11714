// The network service's imports: a program without the battle and customise, with the venue
// task's file client, the wall clock and the route tracer.
#include "netservice/netservice_imports.h"

#include "netservice/ah/ahtr.h"
#include "netservice/ntau.h"
#include "netservice/venuelink.h"
#include "venue/venue_task.h"

namespace {
bool no_round(NuplRoundResult*) { return false; }
void nothing_to_clear() {}
bool no_item_row(uint16_t, uint16_t*, uint16_t*, int8_t*) { return false; }
bool nothing_owned(const void*, uint16_t) { return false; }
void no_ownership(uint16_t, bool, uint8_t*) {}
bool no_closing_request(int32_t) { return false; }
uint32_t no_item_flags(uint16_t) { return 0; }
bool item_not_owned(uint16_t, const uint8_t*) { return false; }
// Without the item table a code stands for itself.
void codes_as_items(const uint16_t codes[6], uint16_t ids[6]) {
    for (int i = 0; i < 6; ++i) ids[i] = codes[i];
}
}  // namespace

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
                                        venue_task_available,
                                        venue_task_request,
                                        venue_task_take_response,
                                        venue_task_test_update_bit,
                                        venue_task_clear_update_bit,
                                        venue_clock_wall,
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
