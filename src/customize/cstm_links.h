// What customise needs of neighbours that are not built yet, or whose calls do not have
// this shape: one small table of hooks, installed at start-up (core/wiring.cpp). Every
// hook may stay null; the answer given then is the neutral one noted beside it.
#pragma once
#include <cstdint>

struct CstmBox;
struct PlayerSaveRecord;
struct CstmTransferRequest;

// A medal record as the material and medal view reads it (medals 0..168).
struct CstmMedalInfo {
    uint32_t flags = 0;       // 0x8 / 0x10 the page, 0x800 hidden, 0x40..0x400 the category
    int16_t order = 0;        // display order
    int32_t value = 0;
    const char* name = nullptr;
    const char* text = nullptr;
    int32_t icon = -1;
    const char* unit = nullptr;  // the unit of its progress count
};

// A counter record (counters 1..34) as the exchange and the shared routines read it.
struct CstmCounterInfo {
    int8_t family = -1;        // 0..3, -1 seeds
    int8_t rarity = 1;         // 1..6
    int32_t icon = -1;         // sprite id
    const char* name = nullptr;
    const char* text = nullptr;  // description
    uint8_t token_index = 0xFF;  // what a token exchange of it costs
    uint16_t token_amount = 0;
    int32_t points_price = 0;    // game points of a points exchange
};

// One trade entry the title-server session received.
struct CstmTradeEntry {
    int32_t type = 0, value = 0, days = 0;
};

// The 16-byte purchase request handed to the session.
struct CstmPurchaseRequest {
    uint32_t player1 = 0;
    uint16_t item = 0;
    uint8_t counter = 255;
    uint8_t units = 0;
    uint32_t player2 = 0, player3 = 0;
};

// A chip-table row (chips 0..318).
struct CstmChipRow {
    int32_t cost = 0;
    uint8_t grade = 0;
    uint8_t family = 0;  // rows with bit 0x2 have an action group
    float effects[4] = {};
    int32_t type = 0;    // the system key
    int8_t group = 0;    // the chip tab it is listed under (0..2)
    // What the chip's texts and icons show.
    int8_t stars = 0;
    int32_t power_source = -1;  // an arms id, or -2 for the fixed power below
    float power = 0;
    int32_t action_kind = -1;   // 0..2 of a chip with an action group, -1 none
    int32_t icon_type = 0;      // 0..141, the type icons
    const char* name = nullptr;
    const char* text = nullptr;
};

// A robot part record as customise reads it (by a part item's kind value).
struct CstmPartRecord {
    int32_t slot = 0;          // 0 head, 1 body, 2 arm, 3 leg
    float values[26] = {};     // by value slot; multipliers as offsets from 1.0
    float chip_capacity = 0;   // the part's chip-capacity parameter
    uint16_t set_id = 0;
};

struct CstmLinks {
    // Scoring. Boxes 1..47 (null: the boxes of the item table file); counter records
    // (null: none, so counter exchanges have no cost); the cap of a counter (null: 9999).
    const CstmBox* (*box_info)(int box) = nullptr;
    bool (*counter_info)(int index, CstmCounterInfo* out) = nullptr;
    int (*counter_cap)(int index) = nullptr;
    // Field equipment: a career condition (null: never met).
    bool (*career_condition_met)(uint16_t flags, uint16_t value) = nullptr;
    // Player robot: the counter statistics rows (null: not counted).
    bool (*add_counter_stat)(int row, int index, int amount) = nullptr;
    // Game rule: the required- and blocked-items sets (756 bytes each; null: empty), the
    // token limit (null: the general parameter block's byte 109) and the flag word (null: 0).
    const uint8_t* (*rule_required_items)() = nullptr;
    const uint8_t* (*rule_blocked_items)() = nullptr;
    int (*rule_token_limit)() = nullptr;
    uint32_t (*rule_flags)() = nullptr;
    // Title-server session: link level (null: 0), the trade list (null: none), the
    // purchase slot (null: never accepted, never busy, never succeeded) and the save
    // slot's identity words (null: zeros).
    int (*link_level)() = nullptr;
    int (*trade_list)(const CstmTradeEntry** out) = nullptr;
    bool (*request_purchase)(const CstmPurchaseRequest& req) = nullptr;
    bool (*purchase_busy)() = nullptr;
    bool (*purchase_succeeded)() = nullptr;
    void (*player_words)(uint32_t out[3]) = nullptr;
    // Game-sequence overlay: hide it for one update (null: nothing).
    void (*hide_overlay_once)() = nullptr;
    // Bookkeeping of a purchase (null: not counted).
    void (*count_purchase)(uint16_t item, int price) = nullptr;
    // Tuning of a robot part's record named by an item row's kind value (null: ignored).
    void (*part_tune)(uint32_t kind_value, int param, float value) = nullptr;
    // The chip table (null: no chip rows), the robot part records (null: none) and the
    // set bonus of four robot parts (null: never a set).
    bool (*chip_row)(int chip, CstmChipRow* out) = nullptr;
    bool (*part_record)(uint32_t kind_value, CstmPartRecord* out) = nullptr;
    bool (*set_bonus)(const uint16_t part_ids[4], float out[26]) = nullptr;
    // Customise visit. The web service's material transfer request (null: none); a copy
    // of save slot 0's record (null: none, so no answer can be recorded); the title-server
    // session's 288-byte block (null: no session); the four 84-byte net sets of the
    // player's web page (null: none); a medal record (null: none); the two material
    // exchange settings, needed count and highest rank (null: 3 and 8).
    bool (*transfer_request)(CstmTransferRequest* out) = nullptr;
    bool (*save_record)(PlayerSaveRecord& out) = nullptr;
    bool (*session_block)(uint8_t out[288]) = nullptr;
    bool (*net_sets)(uint8_t out[4][84]) = nullptr;
    bool (*medal_info)(int index, CstmMedalInfo* out) = nullptr;
    void (*exchange_settings)(int* needed, int* highest_rank) = nullptr;
    // Field equipment: how many more a medal of page 2 needs (null: 0).
    int (*medal_remaining)(int medal) = nullptr;
    // Names the node texts show: a pilot class 0..45, a colour number of the robot parts'
    // colour table, a robot part series and an avatar part (null: no name, nothing drawn).
    const char* (*class_name)(int cls) = nullptr;
    const char* (*series_name)(int series) = nullptr;  // robot part series 0..30
    const char* (*colour_name)(int colour) = nullptr;
    const char* (*avatar_part_name)(int part) = nullptr;
    // Sub-monitor frame: the background movie started and stopped with the screen (null:
    // no movie), the scene-object instance task opened at its start (null: none), the
    // object drawing's detail level (null: not changed) and the current player's time
    // allowance (null: 0).
    void (*sub_movie_start)() = nullptr;
    void (*sub_movie_stop)() = nullptr;
    void (*scene_objects_open)() = nullptr;
    void (*draw_detail_level)(int level) = nullptr;
    int (*time_allowance)() = nullptr;
};

void cstm_set_links(const CstmLinks& links);
const CstmLinks& cstm_links();
