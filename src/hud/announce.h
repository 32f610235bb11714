// Operator announcements: the driver, its one-shot flag words and timers, the queue of
// delayed messages, the team-battle rules (kinds 0 and 2) and the free-for-all (kind 5)
// and point-battle (kind 6) rules; co-op battles get their gauge, countdown and final
// result notices. Requests of other parts arrive in hud_request_work (alert_a: the
// second flag word's request bits, alert_b: the third's) and are taken over each update.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct BattleHudWork;

struct HudVoiceEntry {
    int32_t message;
    int32_t player;
    uint8_t event;
};

struct HudAnnounce {
    uint32_t announce_flags = 0, announce_flags2 = 0, announce_flags3 = 0;
    int32_t request_cooldown = 0;
    int32_t own_low_timer = 0, enemy_low_timer = 0;
    int32_t alert_quiet[2] = {}, alert_repeat[2] = {}, alert_count[2] = {};
    int32_t ace_alert_timer = 0, lead_timer = 0, extension_timer = 0;
    int32_t first_np_player = -1, second_np_player = -1;
    int32_t ffa_repeat = 0, trend_timer = 0, prev_point_diff = 0, behind_frames = 0;
    int32_t np_timer_high = 0, np_timer_full = 0;
    int32_t own_majority_frames = 0, own_majority_timer = 0, enemy_majority_frames = 0, enemy_majority_timer = 0;
    bool queue_made = false;
    std::vector<HudVoiceEntry> voice_queue;
    int32_t voice_delay = 0;
    int32_t operator_notice = -1;  // the operator panel's notice index
};
HudAnnounce& hud_announce();

// A guard record of the information panel, as the co-op rules read and mark it.
struct HudGuardEntry {
    int32_t point = -1;        // control point index, -1 none
    uint32_t created_ms = 0;   // on the battle clock
    uint32_t flags = 0;        // 2 old, 4 watched, 8 watched notice given
};
// The enemy manager's current order.
struct HudCoopOrder {
    int32_t kind = 0;          // 2, 3 or 4 have messages
    int32_t count = 0;
    int32_t total = 0, left = 0;
    int32_t done = 0, required = 0;
    float limit_sec = 0, elapsed_sec = 0;
    int32_t remaining_ms = 0;  // to its end on the battle clock (0 open-ended or past)
};
struct HudPoint3 {
    float x, y, z;
};


// The stage's scene-event predicates P1..P4 as bits 0..3 (none without their source).
uint32_t hud_scene_events();

void hud_announce_init(BattleHudWork* w);
void hud_announce_update(BattleHudWork* w);
// Says a message through the team table, redirected to the event table for co-op and
// battle kinds 5 and 6 as the tables require.
void hud_operator_say(int32_t message, int player);
bool hud_queue_operator_message(BattleHudWork* w, int32_t message, int player, bool event);

// Request hooks.
enum : uint32_t {
    ANN2_ALERT = 1u << 13, ANN2_ALERT_A = 1u << 15, ANN2_ALERT_B = 1u << 16, ANN2_FINAL = 1u << 19,
};
void hud_announce_request2(uint32_t bits);
void hud_announce_request3(uint32_t bits);
void hud_announce_set_lead_timer(int frames);
