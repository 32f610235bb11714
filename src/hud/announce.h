// Operator announcements: the driver, its one-shot flag words and timers, the queue of
// delayed messages, the team-battle rules (kinds 0 and 2) and the free-for-all (kind 5)
// and point-battle (kind 6) rules; co-op battles get their gauge, countdown and final
// result notices. Requests of other parts arrive in hud_request_work (alert_a: the
// second flag word's request bits, alert_b: the third's) and are taken over each update.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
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
};
struct HudPoint3 {
    float x, y, z;
};

struct AnnounceLinks {
    std::function<bool(int32_t id, int player)> say_team;   // operator_message_play
    std::function<bool(int32_t id, int player)> say_event;  // operator_message_play_event
    std::function<int()> own_player;                        // -2 (the own player) by default
    std::function<int()> own_team;                          // 0
    std::function<int()> play_type;                         // the game flow's play type
    std::function<bool()> coop;                             // is_coop_battle
    std::function<int()> point_owner;                       // ctpt_get_point_owner(-1)
    std::function<int()> team_place;                        // the pilot's place in its team's order
    std::function<int()> overall_place;                     // place in the overall order (kind 5)
    std::function<float()> scene_seconds;                   // the scene timer
    std::function<bool()> enemy_ace;                        // an enemy with status bits 21 and 31
    std::function<uint32_t()> scene_events;                 // bit 0 P1, 1 P2, 2 P3, 3 P4
    std::function<bool()> holds_selected_item;
    // Free-for-all.
    std::function<bool(int* leader, float* ratio)> leader_aether;
    std::function<bool(int player)> controlled_here;
    std::function<void(int message, int leader)> send_arise;
    std::function<void(int* high, int* half)> np_counts;    // other entered players with NP
    // Point battles.
    std::function<float()> own_np_ratio;
    std::function<void(int* own, int* enemy)> point_counts; // control points owned per team
    // Co-op battles; null members answer as noted.
    std::function<bool()> post_allowed;                     // own record word = the flow's current player (true)
    std::function<void(int message, int parameter)> comm_post_all;
    std::function<int()> enemy_mode;                        // the battle-enemy mode 0..3 (0)
    std::function<bool()> gauge_latch;                      // the enemy side's gauge latch (false)
    std::function<std::vector<HudGuardEntry>*()> guards;    // null: no list
    std::function<int(int point)> point_team;               // a control point's owner (-1)
    std::function<bool(HudCoopOrder* out)> current_order;   // false: no order
    std::function<bool(float* health, float* max)> boss_health;  // false: no boss manager
    std::function<float()> boss_sub_value;                  // the boss sub-record's value (0)
    // The order record of a key: its flags, state and seconds to its end; false: none.
    std::function<bool(int key, uint32_t* flags, int* state, float* to_end)> order_record;
    std::function<int()> state3_entries;                    // ene_count_state3_entries (0)
    std::function<int()> living_kind5;                      // enemy objects of kind 5 with life (0)
    // Living kind-5 enemies the boss manager reports active, and entered pilots who are not bots.
    std::function<void(std::vector<HudPoint3>& enemies, std::vector<HudPoint3>& pilots)> kind5_and_pilots;
};
void hud_announce_set_links(const AnnounceLinks& links);
void hud_announce_links_reset();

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
