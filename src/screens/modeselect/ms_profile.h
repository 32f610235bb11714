// The main mode-select screen's profile panel as plain data and rules: the player's own
// profile and up to four friends (records 0..3 friends, 4 the player), the three lines that
// alternate every three seconds, the friend list with its yes/no and OK windows, and the
// equipment tab. The screen binds the records to its layout nodes.
#pragma once
#include <cstdint>
#include <functional>

struct CustomData;

namespace msprof {
constexpr uint32_t TEAM = 0x1, TITLE = 0x2, CP = 0x4, LEVEL = 0x8, EVENT = 0x10, SCRAMBLE = 0x20, UNION = 0x40,
                   RUSH = 0x80;
constexpr int OWN = 4;
constexpr uint32_t TITLE_COLOUR = 0xff24ff00;
}  // namespace msprof

struct MsProfileRecord {
    uint32_t flags = 0;
    int32_t loadout_type = 0;  // 0..3
    int32_t cls = 0;
    int32_t cp = 0;
    int32_t level = 0;
    int32_t union_level = 0;  // shown plus 1
    int32_t scramble_rank = 0;
    int8_t condition = 0;
    uint16_t ribbons[3] = {};
    bool event_set = false;
    int32_t event_score = 0;
    bool union_set = false;
    int32_t union_exp = 0;
    bool rush_set = false;
    int32_t rush_score = 0;
    uint16_t rush_day = 0;
    uint8_t rush_suffix = 0;
    char name[64] = {};
    char team_line[114] = {};
    uint32_t team_colour = 0;
    char title_line[114] = {};
    // Lines shown: team 0 team, 1 title; CP 0 CP, 1 level; third 0 event, 1 union, 2 rush;
    // -1 none.
    int32_t team_mode = -1, cp_mode = -1, third_mode = -1;
};

// The display modes from the flags (the first line present of each).
void ms_profile_set_modes(MsProfileRecord& r);
// One step of the three-second alternation; true when a mode changed.
bool ms_profile_advance(MsProfileRecord& r);
// The loadout type with the largest first byte of the four type records (the first wins).
int ms_profile_loadout_type(const uint8_t first_bytes[4]);

// What the player's own profile is made of.
struct MsOwnProfileSource {
    uint8_t type_first[4] = {};
    int32_t cls = 0, cp = 0, level = 0, union_level = 0, scramble_rank = 0;
    int8_t condition = 0;
    uint16_t ribbons[3] = {};
    char name[64] = {};
    char team_text[114] = {};
    uint32_t team_colour = 0;
    char title_text[114] = {};
    // Events: display states (-1 none), the regular event's category and the player's
    // entries (found = the player has one).
    int regular_state = -1, coop_state = -1, rush_state = -1;
    int regular_category = 0;
    bool regular_found = false;
    uint16_t regular_points[5] = {};  // five best points
    uint8_t coop_flags[3] = {};       // union EXP counts when [0] and [1] are set and [2] is 0
    int32_t coop_exp = 0;
    bool rush_found = false;
    uint16_t rush_entry_day = 0, rush_event_day = 0;
    uint8_t rush_window_flags[3] = {};
    uint16_t rush_window_scores[3] = {};
};
MsProfileRecord ms_profile_fill_own(const MsOwnProfileSource& s);

// A friend entry as the friend list gives it.
struct MsFriendEvent {
    uint16_t id = 0;  // 0: empty
    int32_t value = 0;
    uint16_t day = 0;
    uint8_t suffix = 0;
};
struct MsFriendEntry {
    uint32_t key = 0;  // 0: empty
    uint8_t comrade = 0, other_card = 0, details = 0, info_icon = 0;
    char name[64] = {};
    int32_t cls = 0, level = 0, cp = 0, union_level = 0, scramble_rank = 0, loadout_type = 0;
    int8_t condition = 0;
    char title[114] = {};
    uint16_t nickname[2] = {};
    MsFriendEvent events[6];
    uint16_t avatar[6] = {};  // the avatar part list (all 0: none)
};
struct MsEventIds {
    uint16_t regular = 0, coop = 0, rush = 0;
    bool regular_scramble = false;  // the regular event is of category 3
};
// nickname: the team line's text and colour of a nickname id pair (null: no team line).
using MsNicknameFn = std::function<bool(const uint16_t ids[2], char* out, int cap, uint32_t* colour)>;
MsProfileRecord ms_profile_fill_friend(const MsFriendEntry& e, const MsEventIds& ids, const MsNicknameFn& nickname);

// The texts of the CP line and the third line of a record.
struct MsProfileLines {
    const char* cp_label = "";  // "CP：" or "Lv：" or empty
    bool cp_number = false;
    int32_t cp_value = 0;
    const char* ul_label = "";
    bool ul_number = false;
    int32_t ul_value = 0;
    bool rank_icon = false;
    const char* rp_label = "";
    bool rp_number = false;
    int32_t rp_value = 0;
};
MsProfileLines ms_profile_lines(const MsProfileRecord& r, bool own);
// How a friend's text object is bound: 0 the full profile, 1 the avatar and team line only
// (details missing), 2 the name only (another card).
int ms_friend_binding(const MsFriendEntry& e);

// The friend panel block.
struct MsFriendSlot {
    uint32_t key = 0;
    uint8_t comrade = 0, other_card = 0, details_missing = 0, info_icon = 0;
};
struct MsFriendPanel {
    bool available = false;
    int32_t window_state = 0;  // 0 none, 1 open, 2 answered, 3 closing
    MsFriendSlot slots[4];
    bool loading = false;
    int32_t chosen = -1;
    uint8_t window_kind = 0;  // 1 the OK window of a comrade, 0 yes/no
    int32_t count = 0;
    MsProfileRecord records[5];
    int32_t rotation = 180;  // frames to the next alternation
};
bool ms_friend_requests_pending(const int32_t status[2]);  // either is 1 or 2
// The panel's state at the screen's start; returns the tab (0 friends, 1 equipment).
int ms_panel_begin(MsFriendPanel& p, int32_t panel_word, const int32_t request_status[2], uint16_t display_flags);
// Fills the four slots from up to four entries; returns the friend count.
int ms_friend_build(MsFriendPanel& p, const MsFriendEntry* entries, int n, const MsEventIds& ids,
                    const MsNicknameFn& nickname);
// Counts the rotation timer down; every 180 frames all five records alternate. Returns the
// mask of the records that changed (bit k for record k).
int ms_profile_tick(MsFriendPanel& p);

// One frame of the friend windows.
struct MsFriendWindowIn {
    bool selecting = false;    // the screen's selection state
    bool inside_info = false;  // the touch is inside the information window
    int tab = 0;
    int touched_slot = -1;     // the first friend region touched
    bool yes = false, no = false, ok = false;
    bool buttons_done = false;   // the pressed buttons have finished animating
    bool window_closed = false;  // the window object has finished its closing part
};
struct MsFriendWindowOut {
    int32_t cue = 0;       // sound to play, 0 none
    bool open = false;     // the window opens at slot `chosen` (kind `window_kind`)
    bool close = false;    // the buttons close and the regions go
    bool remove = false;   // take `key` off the friend list and build the list again
    uint32_t key = 0;
};
MsFriendWindowOut ms_friend_window_step(MsFriendPanel& p, const MsFriendWindowIn& in,
                                        const std::function<bool(uint32_t)>& can_add);

// The equipment tab.
struct MsEquipmentView {
    bool unlocked[4] = {};          // the loadout type's unlock item (1..4) is owned
    uint16_t weapons[4][4] = {};    // main, sub, extra, special of each type
    bool category_owned[4][4] = {}; // items 5 + 4 * type + slot
    uint16_t parts[4] = {};         // head, body, arm, leg
    bool has_requested = false;
    uint16_t requested = 0;
};
// owned: whether the player owns a customise item (null: the block's own ownership bits).
MsEquipmentView ms_equipment_view(const CustomData& cd, bool has_requested,
                                  const std::function<bool(uint32_t id)>& owned = nullptr);

// Binds a profile record to a profile object's nodes ("name_DM", "torina_DM", the loadout,
// class, CP, third-line, condition, ribbon and, for a comrade, information nodes). binding:
// 0 the full profile, 1 the team line only, 2 the name only (ms_friend_binding); the nodes a
// binding or mode leaves out draw nothing. `day` keeps the rush day the third line shows and
// must outlive the binding, as must the record.
// `avatar` (may be null) holds the record's avatar, drawn in "chara_DM" once it is ready.
struct AetObj;
struct AvatarInst;
struct MsDayDate;
void ms_profile_bind(AetObj** slot, const MsProfileRecord& r, bool own, int binding, bool comrade, uint8_t info_icon,
                     MsDayDate& day, AvatarInst* const* avatar);
