// The network service's imports: the play-end upload reads the round the scoring tally (in the
// battle layer above) kept of the last battle, and clears it once the title server took it; the
// session marks the sealed items in a customise ownership block; the
// nickname table reads the customise item rows and a player's item block (the front end above);
// the operator's closing-time command goes to the application's closing-time request (start-up);
// the list fetchers ask the venue task's file client (sockets to the venue's server cabinet),
// and the server data reset empties the venue file service's folders: the venue file service
// calls the session for its jobs, so it sits above and is reached here. The fetchers' wall
// clock and the route tracer of the authentication's hop measurement (raw sockets) are
// services tests replace: their defaults are the real ones. The other defaults are the answers
// of a program without the battle, customise and the venue service: no round played, no item
// row, nothing owned, no ownership bit set, no closing request taken, no venue server. Start-up puts the
// real ones in (netservice_install.cpp). Tests replace them (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>
#include <string>

struct NuplRoundResult;

struct NetserviceImports {
    bool (*round_result)(NuplRoundResult* out);  // false: no round since the last clear
    void (*clear_round_result)();
    // False when the id has no item row; word0 carries the nickname flag 0x800, word1 the
    // part index, grade the row's signed grade byte.
    bool (*nickname_item)(uint16_t id, uint16_t* word0, uint16_t* word1, int8_t* grade);
    // The player is the player's item block.
    bool (*nickname_owned)(const void* player, uint16_t id);
    bool (*nickname_ownership_changed)(const void* player, uint16_t id);
    // The sealed items' ownership bits in a customise ownership block (756 bytes).
    void (*item_set_owned)(uint16_t item, bool owned, uint8_t* ownership_block);
    // The customise item table as the web card data merge reads it: an item's row flags (0
    // without a row), its bit in an ownership block, and six avatar part codes as item ids.
    uint32_t (*item_flags)(uint16_t item);
    bool (*item_is_owned)(uint16_t item, const uint8_t* ownership_block);
    void (*avatar_items_from_codes)(const uint16_t codes[6], uint16_t ids[6]);
    // The closing-time request (hours x 100 + minutes; negative clears it); false when the
    // time cannot be read.
    bool (*request_closing_time)(int32_t hhmm);

    // The venue task's file client (netservice/venuelink.h: not available, requests refused
    // without it) and the wall clock's seconds.
    bool (*venue_available)();
    int32_t (*venue_request)(const char* command);
    int32_t (*venue_take_response)(int32_t id, std::string* answer);
    bool (*venue_test_update_bit)(int bit);
    void (*venue_clear_update_bit)(int bit);
    int64_t (*venue_clock)();
    // Empties the venue file service's server and client folders (the server data reset).
    void (*venue_clear_folders)();

    // The route tracer (netservice/ah/ahtr.h): init gives 0, or 2 already initialised;
    // the settings and the start 0, or 4 busy; process 2 running, 3 finished, else
    // failed; the hop count once finished.
    int (*trace_init)(void* work, uint32_t bytes);
    int (*trace_set_max_ttl)(int ttl);
    int (*trace_set_probes)(int probes);
    int (*trace_set_each_timeout)(int ms);
    int (*trace_start)(uint32_t target_net_order);
    int (*trace_process)();
    int (*trace_get_hops)();
    void (*trace_stop)();
    void (*trace_exit)();
};
NetserviceImports& netservice_imports();
const NetserviceImports& netservice_imports_defaults();

// Start-up: the check of each entry (netservice_install.cpp).
class ImportsRows;
void netservice_imports_check(ImportsRows& rows);
