// The hint task's target searches: for each hint of categories 0..30 (all but 9 and 31) the
// first target of its kind that fits the hint and is plainly in view near the aiming sight.
// The battle's objects are read through `HintWorldLinks`; a family nobody answers has no
// targets. Main thread only.
#pragma once
#include <cstdint>

// The target families the searches walk.
enum HintFamily : int {
    HINT_FAM_POINT,         // control points (id: point index)
    HINT_FAM_CORE,          // the two cores (id: team)
    HINT_FAM_FIELD_OBJECT,  // field objects (kind: object kind, team: owner; test1: a boss plant)
    HINT_FAM_STAGE_POINT,   // stage-object points
    HINT_FAM_STAGE_UNIT,    // stage-object units (active)
    HINT_FAM_STAGE_SPOT,    // stage-object spots (test1: the first flag; kind 1: the second kind)
    HINT_FAM_STAGE_OBJECT,  // stage objects (test1: the check flag)
    HINT_FAM_STAGE_INFO,    // stage-information entries
    HINT_FAM_MACHINE,       // machines (cls: class, team: owner, active: an active vehicle)
    HINT_FAM_MARKER,        // markers (type: marker type, cls: class, team, distance)
    HINT_FAM_HAPPENING,     // happenings (kind: 16, 32 ..., active: placed and active)
    HINT_FAM_ENEMY_TARGET,  // enemy targets (type, kind: attribute)
    HINT_FAM_AETHER_1,      // the Aether task's lists 0..2 (test1..test3: active, pending, landed)
    HINT_FAM_AETHER_2,
    HINT_FAM_AETHER_3,
    HINT_FAMILIES
};

struct HintTarget {
    float pos[3] = {};
    int32_t id = -1;           // what the hint keeps as its target
    uint32_t handle = 0;       // the collision owner to leave out of the line of sight (0: none)
    int32_t team = -1;         // owning team, -1 none
    int32_t kind = 0, cls = 0, type = 0, status = 0;
    uint32_t flags = 0;
    float distance = 0;
    bool active = false, test1 = false, test2 = false, test3 = false;
};

// What the searches read of the battle. Every hook may stay null: no targets, tests false.
struct HintWorldLinks {
    int (*count)(int family) = nullptr;
    bool (*target)(int family, int index, HintTarget* out) = nullptr;
    int (*own_team)() = nullptr;                       // null: 0
    bool (*own_position)(float out[3]) = nullptr;      // the own robot (null: none)
    bool (*own_in_battle)() = nullptr;                 // null: yes
    int (*battle_kind)() = nullptr;                    // of the current rule (null: 0)
    bool (*coop)() = nullptr;                          // a co-operative battle (null: no)
    // Control points: the own team's capture test and second point test, its entry point,
    // the owner and the state reported for point -1.
    bool (*capture_test)(int team, int point) = nullptr;
    bool (*second_point_test)(int team, int point) = nullptr;
    int (*entry_point)(int team) = nullptr;            // null: -1
    int (*point_owner_all)() = nullptr;                // null: -1
    int (*point_state_all)() = nullptr;                // null: -1
    int (*side_at)(const float pos[3]) = nullptr;      // the field side, -1 none (null: none)
    bool (*boss_near)(const float pos[3]) = nullptr;   // null: no
    // The boss's world matrix (row-major, translation in 3, 7, 11) and where the boss is:
    // which 0 the main boss, 1 its scene object (null: no boss).
    bool (*boss_matrix)(float out[16]) = nullptr;
    bool (*boss_position)(int which, float out[3]) = nullptr;
    bool (*enemies_present)() = nullptr;               // null: no
    int (*enemy_list_state)() = nullptr;               // null: 0
    // The view: the camera's eye, a point's screen position in pixels (false behind the
    // camera), the aiming sight in pixels, and whether the line of sight is clear with the
    // owner left out and the query's filter flags and owner-kind mask.
    bool (*eye)(float out[3]) = nullptr;
    bool (*project)(const float p[3], float out[2]) = nullptr;
    bool (*sight)(float out[2]) = nullptr;
    bool (*line_clear)(const float from[3], const float to[3], uint32_t ignore, uint32_t flags, uint32_t kinds) = nullptr;
};
void hint_world_set_links(const HintWorldLinks& links);
const HintWorldLinks& hint_world_links();

// The search category of a hint (0..31; 9 requested only, 31 never chosen).
int hint_search_category(int hint);
// The line-of-sight filter of a hint: the ignored owner of a target, the filter flags and
// the owner-kind mask.
uint32_t hint_ignored_handle(int hint, const HintTarget& t);
uint32_t hint_filter_flags(int hint);
uint32_t hint_filter_kinds(int hint);
// The visibility test of a target point for a hint.
bool hint_target_visible(const float point[3], int hint, const HintTarget& t);
// A pass over the hints' searches in one frame: each family is counted (read) once inside it.
void hint_search_pass(bool open);
// The search of one hint: true with the target id of the first target found.
bool hint_search_target(int hint, int32_t* target);
// Where a found target is (for the marker): false when it is gone.
bool hint_search_position(int hint, int32_t target, float out[3]);
