// The HUD information panel: timed announcements (minutes left, core damage), field
// happenings with their remaining time, the time extension of control-point battles, the
// ND port of battle kind 6 and, in co-operative battles, the union and order messages.
// One of the battle HUD's panels; its state lives in HudInfoPanelWork beside
// BattleHudWork. Everything is drawn with layout animations of layout bank 2 and node
// callbacks. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "hud/announce.h"
#include "ui2d/aet_obj.h"

struct BattleHudWork;

constexpr uint32_t kInfoLayout = 0x20003;
constexpr int kInfoSlots = 8;
constexpr int kHappeningMax = 5;
constexpr int kUnionNone = 18;

struct HudHappening {
    int32_t kind;     // 1..5 (the icon)
    bool running;
    float seconds;    // remaining
};

struct HudHappeningNode {
    bool used;
    int32_t kind;
    int32_t index;    // into this frame's happening list
    AetObj* obj;
    int32_t state;    // 0 new, 1 counting, 2 playing out
    float target_y, y;
    float seconds;
};

// A co-operative order the enemy manager runs, and an invasion point with time left.
struct HudOrderInfo {
    int32_t kind;          // 2, 3, 4 show their information; others none
    int32_t enemies_left;
    int32_t remaining_ms;
};
struct HudInvasion {
    int32_t point;         // point id
    int32_t remaining_ms;
};
constexpr int kInvasionMax = 8;

struct HudInvasionNode {
    bool used;
    int32_t point;
    AetObj* obj;
    int32_t state;         // 0 counting, 1 playing out
    float y, stop_y;
    int32_t remaining_ms;
};

struct HudInfoPanelWork {
    AetSlot slots[kInfoSlots];
    int32_t play_state[kInfoSlots];
    int32_t announce_current, announce_request, announce_queued;
    int32_t union_current, union_request, union_request2, union_record;
    uint8_t union_hold, union_second;
    int32_t happening_current, happening_request;
    uint8_t trigger, busy;
    HudHappeningNode happenings[kHappeningMax];
    int32_t port_state;
    float port_seconds;
    int32_t countdown_value;  // the "count_down" frame shown
    // Co-operative part.
    int32_t union_cue_delay;  // frames until the first union messages' cue, -1 none
    uint8_t order_loop;       // "union_mes08" loops on the union state slot
    int32_t order_kind;       // the order information shown, 0 none
    HudOrderInfo order;
    HudInvasionNode invasions[kInvasionMax];
};
HudInfoPanelWork& hud_info_panel_work();

// The guard records of co-op battles: a point, its creation time and flag bits that the
// co-op announcements age and mark. Nothing in the battle posts one yet; a battle's init clears them.
std::vector<HudGuardEntry>& hud_info_guard_records();

// The invasion points with time left that the enemy side posts (held to 8; null or 0 clears).
void hud_info_set_invasions(const HudInvasion* list, int count);

// The composition of an announcement id (null: none), of a happening-information id, and
// the two compositions of a union/order message index (second null: none).
const char* hud_info_announce_comp(int id);
const char* hud_info_happening_comp(int id);
const char* hud_info_union_comp(int index, int which);

void hud_info_panel_init(BattleHudWork* w);
bool hud_info_panel_update(BattleHudWork* w);
void hud_info_panel_exit(BattleHudWork* w);
void hud_info_panel_draw(BattleHudWork* w);
bool hud_set_union_message(BattleHudWork* w, int index, int record_id);
void hud_info_panel_request_announcement(int id);
// The reward text of a packed value (EXP in the low 16 bits, union cubes in the high);
// false (empty) when both are below 1.
bool hud_info_reward_text(uint32_t packed, char* out, int size);
// Node callbacks of the co-operative part (user value in brackets): point name and letter
// [point id], success [flag], reward [packed], residue [count], remaining label, seconds
// and hundredths [milliseconds].
// The name and the letter a point shows (its control point's, for letters A..T); null for
// a core, a point lettered otherwise or no point.
const char* hud_info_point_name(int point);
const char* hud_info_point_letter(int point);
bool hud_info_draw_point_name(struct SprDraw* sprite, uintptr_t point);
bool hud_info_draw_point_letter(struct SprDraw* sprite, uintptr_t point);
bool hud_info_draw_success(struct SprDraw* sprite, uintptr_t flag);
bool hud_info_draw_reward(struct SprDraw* sprite, uintptr_t packed);
bool hud_info_draw_residue(struct SprDraw* sprite, uintptr_t count);
bool hud_info_draw_remaining_label(struct SprDraw* sprite, uintptr_t ms);
bool hud_info_draw_remaining_seconds(struct SprDraw* sprite, uintptr_t ms);
bool hud_info_draw_remaining_hundredths(struct SprDraw* sprite, uintptr_t ms);
void hud_info_panel_request_happening(int id);
