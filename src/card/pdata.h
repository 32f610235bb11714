// The current player's data: the record of the player in play, or the default
// record when none is loaded (never null). Loaded from and stored to save slot 0.
#pragma once
#include "card/card_services.h"
#include <cstddef>
#include <cstdint>

#include "card/cardrec.h"

constexpr size_t PDATA_STATS_SIZE = 1772;
constexpr size_t PDATA_CUSTOM_SIZE = 928;

struct PlayerStats {
    uint8_t b[PDATA_STATS_SIZE] = {};
};
struct CustomData {
    uint8_t b[PDATA_CUSTOM_SIZE] = {};
};

constexpr size_t PDATA_ITEMS_SIZE = 3092;
constexpr size_t PDATA_ITEMS_NEW = 3028;   // 24 x u16 new items inside the item block
constexpr size_t PDATA_ITEMS_HELD = 4;     // held-item info inside the item block
constexpr size_t PDATA_ITEMS_DEVELOPED = 1516;
constexpr size_t PDATA_ITEM_INFO_SIZE = 756;
constexpr size_t PDATA_CUSTOM_ITEM_INFO = 172;   // the developed set's copy inside the customise block
constexpr int PDATA_TOKEN_KINDS = 35;
constexpr int PDATA_FRIENDS = 34;
constexpr int PDATA_COUNTERS = 35;

// The player's item block (held bitmap at 4, developed bitmap at 1516, new items at 3028).
struct CustomItemWork {
    uint8_t b[PDATA_ITEMS_SIZE] = {};
};

struct PdataFriend {
    uint32_t id = 0;
    uint8_t flag = 0;     // bit 1: second mark
    uint32_t data = 0;    // what the title server keeps with the friend
};

// Timed boost tickets: up to 30 entries and a count.
constexpr int BOOST_ENTRIES = 30;
struct BoostEntry {
    int8_t type = 0;       // ticket type 1..19
    uint8_t kind = 0;
    int16_t value = 0;     // a percent, or a count
    uint8_t target = 0;    // category, or grade mask
    uint16_t uses = 0;     // plays it was counted in
    char name[32] = {};
};
struct BoostList {
    BoostEntry e[BOOST_ENTRIES];
    int32_t count = 0;
};
struct MissionBlock {
    int32_t mission = 0;   // rank mission 1..118, 0 none
    int32_t seconds = 0;
    int32_t points = 0;
    BoostList boosts;
};
struct RankMission {
    uint8_t number = 0;
    uint16_t timer = 0;
    uint16_t point = 0;
};
// One row of the mission table: three tasks and a time value.
struct MissionRow {
    struct Task {
        uint16_t badges = 0;
        uint16_t condition = 0;
        int32_t parameter = 0;
    } task[3];
    uint16_t seconds = 0;
};
constexpr int MISSION_COUNT = 118;

// A server-sent event result.
struct EventResult {
    uint8_t state = 0;
    uint16_t event_id = 0;
    uint32_t place = 0;
    uint32_t score = 0;
    uint16_t day = 0;
    struct Row {
        int32_t count = 0;
        int32_t value = 0;
        uint8_t tier = 0;
        uint8_t sub_tier = 0;
    } rows[3];
};
constexpr int PDATA_EVENTS = 6;

// A ranking of the player (0 national, 1 store, 2 event, 3 unit).
struct RankingRecord {
    uint8_t valid = 0;
    uint8_t no_data = 0;
    uint16_t event_code = 0;
    int32_t rank = 0;         // below 1: the out-of-rank reason
    int32_t previous = 0;
    int32_t points = 0;
    int32_t change = 0;
};

// A friend request sent to the title server: 1 or 2 pending, 3 done.
struct FriendRequest {
    int32_t status = 0;
    uint32_t id = 0;
    bool add = true;          // else a removal
};

constexpr int PDATA_HISTORY_ROWS = 34;
constexpr size_t PDATA_HISTORY_ROW = 220;
// A history row: id u32 at 0 (0 = empty), byte 4 bit 0 = finished.
struct PdataHistoryRow {
    uint8_t b[PDATA_HISTORY_ROW] = {};
};

// The pilot's clan and clan group as the title server's card information gives them (the
// card does not carry them): the mode select's team word and team record, the clan battle's
// entry. A clan id of 0 is no clan, a group id of 0 no group.
struct PdataTeam {
    char clan_name[33] = {};
    char group_name[33] = {};
    uint32_t clan_id = 0, clan_flag = 0;
    uint32_t group_id = 0, group_flag = 0;
    uint8_t clan_rule = 0, group_rule = 0;  // rule template indexes
};
// The team record's words (the 96-byte ranking-battle block as its readers index it): the
// clan's flag and id at 0 and 1, the group's at 9 and 10 (the second set, in force when the
// group id is not 0), the clan's and the group's rule indexes at 19 and 20.
namespace pdteam {
constexpr int WORDS = 24, CLAN_FLAG = 0, CLAN_ID = 1, GROUP_FLAG = 9, GROUP_ID = 10, CLAN_RULE = 19, GROUP_RULE = 20;
}

// The material transfer the player asked for on the web service, as the card information
// gives it (its "mattrans" keys, which every answer carries): the request's sequence bit,
// four material counters (an index above 34 is unused) and their amounts. The card does not
// keep it: like the clan, it stays while the same card is reloaded.
struct PdataTransfer {
    uint8_t flags = 0;  // bit 0: a request is present (a card information answer gave one)
    uint8_t seq = 0;    // bit 0: the request's sequence bit
    uint16_t index[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t amount[4] = {};
};

constexpr int PDATA_STATS_EVENT_SLOTS = 6;
constexpr size_t PDATA_STATS_EVENTS = 756;   // six 16-byte slots: id u16, battle count u16, ...

struct PlayerData {
    uint32_t state = 0;    // non-zero: loaded; bit 6 blocks the start
    int32_t player_id = 0;
    uint32_t status = 0;   // raw status word; callers use the named helpers
    char name[32] = {};
    char nick[44] = {};
    char second_name[64] = {};
    float game_points = 0.0f;
    float free_time = 0.0f;          // the free-time reserve (seconds)
    uint32_t per_play = 0;           // per-play status word
    int32_t continue_countdown = 0;  // frames
    PlayerStats stats;
    CustomData custom;
    CustomItemWork items;
    uint32_t tokens[3][PDATA_TOKEN_KINDS] = {};   // gained, paid, bought
    PdataFriend friends[PDATA_FRIENDS];
    int32_t friend_capacity = 10;    // 0, 4 or 10
    int32_t misconduct = 0;
    int32_t material_totals[PDATA_COUNTERS] = {};
    int32_t allowances[PDATA_COUNTERS] = {};      // daily purchase allowance, -1 unlimited
    uint16_t wish_list[5] = {};
    PdataTeam team;                       // the clan (from the title server)
    PdataTransfer transfer;               // the web service's material transfer request
    // The four net sets A..D the player registered on the web service (the card information's
    // web-service customs): 84 bytes each as customise reads them; known once an answer came.
    uint8_t net_sets[4][84] = {};
    bool net_sets_known = false;
    // Events, missions, boosts, rankings and music (from the title server).
    uint16_t reported_events[PDATA_EVENTS] = {};
    EventResult event_results[PDATA_EVENTS];
    BoostList boosts;
    bool boosts_started = false;
    RankingRecord rankings[4];
    int16_t team_music[2] = {-1, -1};     // music id 1..158, -1 none
    uint8_t team_music_variant[2] = {};
    uint8_t team_music_kind[2] = {};      // music family 1..3 of each choice
    bool music_shared = false;            // side 0's choice serves both
    FriendRequest friend_requests[2];
    int32_t friend_panel = 0;
    PdataHistoryRow history[PDATA_HISTORY_ROWS];
    // Play state.
    uint32_t play_request = 0;            // bit 1: continue purchase requested
    int32_t continue_result = -1;         // -1 nothing pending, else a code
    bool continue_open = false;           // the continue phase runs
    float gp_play_spent = 0.0f;           // game points spent in this battle
    uint16_t rule_plays[2] = {};
    bool result_write = false;            // the card takes a result write
    bool penalty = false;                 // today's play restriction
    uint16_t selected_item = 0;           // the item the customise selection picks
    // The save record this player was loaded from: the fields the player data does not
    // interpret go back unchanged.
    PlayerSaveRecord source;
};

// Status word bits with one meaning for every caller.
namespace pdstatus {
constexpr uint32_t SESSION = 1u << 9, CUSTOMISE = 1u << 11, NAME_REFUSED = 0x8000,
                   FORCED_RENAME = 0x80000, WEB_APPLIED = 0x100000, END_REQUESTED = 0x8,
                   START_BLOCKED = 0x1000, QUEST = 1u << 21;
// The menu's time: a menu screen ran this frame, the frame was free, the free-time reserve
// pays before the game points (a card credit); with SESSION (the menu is open).
constexpr uint32_t MENU_FRAME = 0x100, MENU_FREE = 0x400, RESERVE_FIRST = 0x800, FRAME_BITS = 0x80 | 0x100 | 0x400;
}
// One game point a second of charged time; a frame is a sixtieth of a second.
constexpr float GP_PER_FRAME = 1.0f / 60.0f;
// Per-play status word bits.
namespace pdplay {
constexpr uint32_t CONTINUE_PENDING = 0x4, HURRY = 0x40, CONTINUE_TIMED_OUT = 0x10000;
}
// Stats block offsets read by name.
namespace pdstats {
constexpr size_t FLAGS = 0, MATERIALS = 12, MISSION_SECONDS = 604, MISSION_POINTS = 606, MISSION = 608,
                 RANK = 609, RANK_HIGHEST = 637, EXPERIENCE = 648, GRADES = 655, SCRM_RANK_HIGHEST = 670,
                 TEAM_SCRM_RANK_HIGHEST = 671, SCRM_RANK = 682, TEAM_SCRM_RANK = 692, AA_ROUND = 710,
                 AA_ROUND_HIGHEST = 711, EVENT_ENTRY = 852, EVENT_POINT = 856;
constexpr uint8_t FLAG_MISCONDUCT = 0x40;
constexpr size_t SOLDIERS = 860, SOLDIER_STEP = 28;  // the four loadout types' records
}
// The four loadout types' use counts: the first byte of each type record.
inline void pdstats_type_use(const PlayerStats& st, uint8_t out[4]) {
    for (size_t t = 0; t < 4; ++t) out[t] = st.b[pdstats::SOLDIERS + pdstats::SOLDIER_STEP * t];
}
// More stats block fields, by the names the results pages gave them (the results, the mode
// select's first-win marks and the card check's pilot panel read them).
namespace rsltstats {
constexpr int FLAGS = 0;           // bit 7 exempt from a class drop, bit 1 the mission notice was seen
constexpr int PLATE_VALUE = 4;     // the 32-bit value after the first word
constexpr int CLASS_POINTS = 8;    // signed 32-bit
constexpr int MISSION = 608;
constexpr int CLASS = 609;
constexpr int ACE_LEVEL = 1760;     // ours, in the unused tail
constexpr int LEVEL = 1762;         // 16-bit, ours
constexpr int LEVEL_HIGHEST = 1764; // ours
constexpr int FIRST_WIN = 1766;     // ours: the two first-win award counters (bytes)
constexpr int GRADES = 655;        // five bytes
constexpr int BANDS = 660;         // five 16-bit counters
constexpr int SCRM_RANK = 682;
}  // namespace rsltstats
constexpr int MATERIAL_CAP = 9999;

namespace cardimpl {
// The default record (a play without a card) starts afresh; a loaded player stays.
void pdata_guest_reset();
// Takes the points left (the record keeps 0); false when there were none.
// The game points a play leaves unused: kept at the play's end (the player data's points move
// into the cabinet's record, replacing an earlier one), read by the unused-game-point prompt,
// and taken into the current player data by a start with them (false: none; taken once).
void pdata_keep_unused_game_points();

// Raises the highest-reached bytes of a stats block to the current ones.
void pdata_refresh_derived(PlayerStats& st);

bool pdata_item_held(int item_id); // bit item_id of the held-item info
// The player data's frame step: in the game (`in_game`), a frame of `steps` in which a menu
// screen of an open menu ran without free time costs that time, from the free-time reserve
// first where the card credit's menu asked for it; then the frame's bits are cleared.
void pdata_menu_time_step(bool in_game, int steps, uint64_t now_us);
// The battle's step: a point a second of the battle (`in_battle`) while the play's session is
// open, from the free-time reserve first as the menu time; from the second step on, the
// smaller of the time on the microsecond clock `now_us` and the `steps` frames' time.
void pdata_play_time_step(bool in_battle, uint64_t now_us, int steps);
// The play has nothing left to pay with and its continue notice ran out.
bool pdata_points_ran_out();
void mission_table_install(const MissionRow* rows); // 118 rows, or null for the empty table
void bgm_title_install(const char* const* titles, int count);
int pdata_event_result_find(EventResult* out, int event_id);
void pdata_set_seed_limit(int limit);   // the holding limit of materials 29..34

}  // namespace cardimpl
