// The player record as its readers see it: 24 of them, index 0..23, owned by the
// player robot subsystem (player/player.h says how to reach them). The
// flag words are kept raw; the named bits below are the ones every reader agrees on.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "netform/forms.h"
#include "player/robot_assembly.h"

struct RobModel;
struct RobCtrl;
struct ArmsUnit;
struct CockpitHud;

namespace pflag {
constexpr uint32_t OWN = 0x10;               // this cabinet's own player
constexpr uint32_t REMOTE = 0x20;
constexpr uint32_t BOT = 0x40;               // computer-driven
constexpr uint32_t HERE = 0x80;              // simulated on this cabinet
constexpr uint32_t CPU = 0x100;
constexpr uint32_t GAME_IN = 0x200;
constexpr uint32_t REPAIRED = 0x40000;
constexpr uint32_t PRESENCE = 0x200000;
constexpr uint32_t ENTERED = 0x4000000;
constexpr uint32_t OWN_ENTRY_SEEN = 0x8000000;
constexpr uint32_t LEAVE_PENDING = 0x40000000;
constexpr uint32_t SNAPSHOT = 0x80000000;
}  // namespace pflag

namespace pflag2 {
constexpr uint32_t SYNCED = 0x1;
constexpr uint32_t SHIELD_HELD = 0x8;     // equipment group 39
constexpr uint32_t DEVICE_WORN = 0x10;    // equipment group 55: the search device
constexpr uint32_t REPAIR_FIELD = 0x80;   // equipment group 74
constexpr uint32_t COOP_SIDE = 0x200;     // the player's co-operative side (not its team)
constexpr uint32_t IN_HITS = 0x200000;  // may be hit and marked
}  // namespace pflag2

// The 40-byte last-damage record: attacker id, kind, six more words, word 6 = -1
// after init.
struct DamageRecord {
    int32_t words[10] = {0, 0, 0, 0, 0, 0, -1, 0, 0, 0};
    uint8_t flag = 0;
};

struct CustomBlock {
    uint8_t bytes[928] = {};
};

struct PlayerEntryEmblem {
    uint16_t item = 0;
    uint8_t b[2] = {};
};

// The entry profile, filled from the entry forms and by the bot set-up.
struct PlayerEntryProfile {
    uint8_t valid = 0;
    int32_t count = 0;
    char name[65] = {};
    char clan_name[65] = {};
    uint32_t clan = 0;
    uint32_t card_id = 0;
    uint32_t place_id = 0;
    uint16_t rob_parts[8] = {};
    uint16_t avatar[6] = {};
    uint16_t arms[4][4] = {};
    uint16_t chip[16] = {};
    PlayerEntryEmblem emblem[2] = {};
    int16_t nickname[2] = {};
    int16_t req_arms = 0;
    uint8_t voice_pitch = 0;
    int32_t team = 0, rank = 0, advance_round = 0, scrm_rank = 0, team_scrm_rank = 0, general = 0;
    uint8_t is_bot = 0;
    uint8_t flag2 = 0;
    int32_t tag = -1;
    int16_t ribbon[3] = {};
};


// A recoil request: flag byte, the two kicks, three working words, two constants.
struct PlayerRecoil {
    uint8_t flag = 0;
    float yaw_kick = 0.0f, pitch_kick = 0.0f;
    float work[3] = {};
    float decay = 0.0f, rate = 0.0f;
};

// A relocation asked for by the tutorial or the bots, carried out by the next update of a
// robot run here: to the position and facing given, or back to a spawn spot without one.
struct PlayerWarp {
    uint8_t pending = 0, has_pos = 0, has_rot = 0, revive = 0;
    Vec3 pos{}, rot{};
    int32_t mode = 0;
};

// Frames a robot run here lies down before it comes back at a spawn spot: the battle rule's
// respawn interval (player_restart_wait_frames), or these 5 s under a rule without one.
constexpr int32_t kPlayerRestartFrames = 5 * 60;
constexpr int kPlayerRestartMaxSeconds = 60;  // a longer interval is held to this
int32_t player_restart_wait_frames();
// A downed robot stands up after 3 seconds' worth of repair by others.
constexpr float kReviveFrames = 3.0f * 60.0f;

struct PlayerWork {
    int32_t id = -1;  // first word: the player id (its index once set up)
    // identity and flags
    int32_t bot_index = -1;
    uint32_t flags = 0, flags2 = 0, flags3 = 0;
    uint32_t status_bits = 0, alert_flags = 0, out_flags = 0;
    // state
    int32_t state = 0, net_state = 0;
    int32_t next_state = -1;  // a state requested for the next update
    int32_t vehicle_state = 0;
    uint32_t vehicle_flags = 0;
    int32_t ride_state = 0;
    int32_t lift_id = -1, catapult_id = -1;  // what it hangs on in state 12, rides in state 13
    // body
    Vec3 pos{}, view_angles{}, aim_angles{};
    Vec3 velocity{}, prev_pos{}, move_vector{};
    float motion_speed = 0.0f;
    float life = 0.0f, life_max = 0.0f;
    int32_t team = -1, team2 = -1;
    int32_t side = -1;           // owner number the stage and field objects carry
    float spotted[2] = {0, 0};   // seconds the robot stays spotted (two sensor kinds)
    float chat_timer = 0.0f;     // seconds the chat balloon still shows
    uint32_t object_handle = 0;
    int32_t ridden_object = -1;
    RobModel* robot_model = nullptr;
    RobCtrl* robctrl = nullptr;  // the movement controller this record drives
    uint32_t rob_effect = 0;     // the robot's effect controller (dust, boosters, weapon glow)
    RobotAssembly assembly{};
    CustomBlock custom{};
    PlayerEntryProfile entry{};
    // arms
    ArmsUnit* arms_unit = nullptr;
    int32_t last_special_arms = 0;
    int32_t net_arms_id = 1011;
    uint32_t arms_marks = 0;
    float field_gauge = 0.0f, field_gauge_max = 0.0f;
    // network
    NetForm_Player net_snapshot;
    uint8_t net_snapshot_used = 0;
    int32_t net_lockon = -1;
    float presence_scale = 1.0f;
    Vec3 down_velocity{};
    int32_t down_parts = 0;
    int32_t core_damage_points = 0, kill_bot = 0;
    int32_t entry_count_seen = 0;
    uint8_t leave_pending = 0, leave_notice = 0;
    int32_t leave_count = 0;
    uint8_t bot_join_request = 0, bot_leave_request = 0;
    int32_t bot_request_team = 0, bot_request_tag = 0;
    int32_t soldier = -1, soldier_last = -1;
    int32_t target_cp = -1, target_cp_timer = 0;
    uint8_t target_cp_bits = 0;
    // detection and locks
    uint32_t lockon_by_mask = 0, multilock_by_mask = 0;
    int32_t detect_timer[20] = {};  // per detection slot, frames
    // hits and reactions
    uint8_t damaged_by_local = 0;
    int32_t hit_flash_timer = 0;
    int32_t reaction_timer = 0, reaction_kind = 0, reaction_pending = 0;
    DamageRecord last_damage{};
    int32_t last_damage_arg = 0;
    int32_t damage_timer = 0;
    uint8_t cockpit_hit = 0;  // damage taken since the cockpit last looked (its hit frame)
    uint8_t combo_active = 0;
    int32_t combo_shooter = -1, combo_arms = 0, combo_flag = 0;
    uint32_t combo_time = 0;
    float combo_damage = 0.0f;
    float hit_reaction_value = 0.0f;  // the last hit's reaction value after the combo rules        // frames since the last damage, counting down
    int32_t down_timer = 0;          // frames spent down
    float revive_gauge = 0.0f;       // frames of repair received while down
    uint8_t down_pending = 0;        // the down form is still to be sent
    // Placement at a spawn spot: still to be done for a robot run here that entered or is
    // coming back (retried each frame until the control points can answer).
    uint8_t spawn_pending = 0;
    int32_t player_restart_frames = 0;  // restart countdown while down, frames
    PlayerWarp warp{};
    PlayerRecoil recoil{};
    // kills
    int32_t kill_reaction[3] = {0, -1, 0};  // kind, victim index, frames
    int32_t kill_acquire_rate = 100;        // percent
    float kill_drop[2] = {};                // drop chance 0..1 of an ammo box, a repair kit
    int32_t aether_shown = 0;               // the last aether gain shown
    int32_t coin_value = 0;                 // what flying coins credited (this cabinet's pilot)
    // repair and support
    uint32_t repair_target = 0;
    int32_t support_state = 0, support_timer = 0, support_count = 0, support_actor = -1;
    uint32_t support_target = 0xF0000000u;  // handle kind 15: none
    uint32_t support_flags = 0;
    struct RepairSlot {
        int32_t state = 0;  // 3 being repaired, 5 ended
        float param = 0.0f;
        int32_t actor = -1;
        uint32_t target = 0;
    } repair_slots[24];
    // communication and HUD marks
    int32_t comm_message = 0;
    float comm_timer = 0.0f;
    int32_t comm_a = 0, comm_b = 0, comm_timer2 = 0;
    uint32_t hud_flags = 0;  // the HUD object's flag word
    int32_t hud_value = 0;   // and its value word
    uint32_t target_handle = 0xFFFFFFFFu;
    int32_t flag13_timer = 0, reaction_timer2 = 0;
    int32_t mate_counter = 0;
    int32_t gauge_counter = 0, counter_word = -1, cleared_word = 0;
    float gauge_duration = 0.0f;
    float event_value = 0.0f;
    uint8_t locker_search_enabled = 0;
    uint8_t voice_type = 0;
    int8_t voice_step = 0;
    int32_t leave_reason = 0;
    // enemy link and bots
    int32_t enemy_id = -1;
    // display
    char name[65] = {};
    int32_t rank = 0;
    // The second class value: the ace level (0 below ace rank), set by the results' class page.
    int32_t ace_level = 0;
    int32_t clan = 0;
    // The pilot's cockpit HUD (shows only for this cabinet's own, entered player).
    CockpitHud* cockpit = nullptr;
};
