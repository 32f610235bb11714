// What the enemy manager needs of neighbours that stand above it or are not built yet:
// the network session, the game setting's situation snapshot, the HUD and the units that
// carry enemies (robots in player slots, zako units). Every entry may be null: the
// neutral answer named beside it is taken. Installed once at start-up (enemy_install.cpp);
// tests install their own.
#pragma once
#include <cstdint>

class AbstractNetForm;
struct EneRecord;
struct Vec3;

// The part of the game setting a cabinet receives when it enters a running battle.
struct EneSnapshot {
    uint8_t enabled = 0;   // non-zero: enemies in this battle
    uint8_t highest_key = 0;
    uint8_t serial = 0;
    uint8_t base_appearances = 0, counted_key = 0, base_successes = 0;
    uint32_t conquered_mask = 0;   // bits 0..19
    uint32_t failed_mask = 0;      // bits 0..19
    uint8_t join[14] = {};
    // The boss values of a running battle: route progress, event keys and confirmed
    // counts, down count (0 at the battle's start).
    float boss_progress = 0;
    uint8_t boss_keys[4] = {}, boss_counts[4] = {};
    int32_t boss_downs = 0;
};

struct EneLinks {
    // Network (null: nothing sent; battle clock 0; spid 0).
    bool (*send_now)(AbstractNetForm& form) = nullptr;   // stamped, to the game server at once
    void (*queue)(AbstractNetForm& form) = nullptr;      // stamped, into this frame's bundle
    // The same under another player id than this cabinet's own (a damage form goes under
    // its attacker's, which the answer names as the killer).
    void (*queue_as)(AbstractNetForm& form, int player) = nullptr;
    bool (*net_task_exists)() = nullptr;
    bool (*net_closing)() = nullptr;
    uint32_t (*battle_clock_ms)() = nullptr;
    uint32_t (*own_spid)() = nullptr;
    // Game (null: the control-point task runs; no snapshot; no hold; not over).
    bool (*control_point_task_running)() = nullptr;
    bool (*snapshot)(EneSnapshot& out) = nullptr;
    bool (*hold)() = nullptr;
    bool (*game_over)() = nullptr;
    void (*request_time_up)() = nullptr;
    // Control points (null: none usable, no cores). spawn_weight: 0 not usable for the
    // enemy team's spawns, 1 a neutral point, 2 a point the enemy team holds.
    int (*cp_spawn_weight)(int control_point) = nullptr;
    int (*players_core_point)() = nullptr;
    int (*boss_core_point)() = nullptr;
    // HUD: an enemy-panel message with a value, an announcement (null: not shown).
    void (*panel_message)(int message, int value) = nullptr;
    void (*announce)(int announcement) = nullptr;
    // Units (robots through the player code, zako units through the zako list).
    // spawn: puts the unit into play here (local: simulated here); false when refused.
    // despawn: takes it out. present: 0 not yet in play, 1 in play, 2 gone.
    // Null: spawning succeeds, and a unit is in play from its spawn to its despawn.
    bool (*unit_spawn)(const EneRecord& record, bool local) = nullptr;
    void (*unit_despawn)(const EneRecord& record) = nullptr;
    int (*unit_present)(const EneRecord& record) = nullptr;
    // Forms of the enemy-object list (null: the object's record only, see ene_forms.cpp).
    void (*object_form)(AbstractNetForm& form) = nullptr;
    // The marker list: the class of the marker that names the id (null or -1: none).
    int (*marker_class)(uint32_t id) = nullptr;
    // The battle camera: a world point in screen pixels (x, y, depth negative in front;
    // false behind the eye) and the eye's position. Null: nothing is picked on screen.
    bool (*project)(const Vec3& world, float out[3]) = nullptr;
    bool (*camera_position)(Vec3& out) = nullptr;
};

void ene_set_links(const EneLinks& links);
const EneLinks& ene_links();

// Shorthands over the links with their neutral answers.
uint32_t ene_now_ms();
int ene_own_player();   // clamped to 0..23; -1 none
bool ene_send_now(AbstractNetForm& form);
void ene_queue(AbstractNetForm& form);
void ene_queue_as(AbstractNetForm& form, int player);
