// The hint task's target searches: for each hint of categories 0..30 (all but 9 and 31) the
// first target of its kind that fits the hint and is plainly in view near the aiming sight.
// The battle's objects are read from their owners (hint_world.cpp). Main thread only.
#pragma once
#include <cstdint>
#include <vector>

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
    // Control points: the own team may capture it; it lies on the own team's side of the
    // attacking team's front line.
    bool capturable = false, behind_front = false;
};

// What the searches read of the battle, taken from the owners (`hint_world_read`): once per
// search pass, or afresh for a search outside a pass. A family is read when a search first
// walks it (`family_read` false until then). All but the family lists sit in
// HintWorldState, so a cleared world is one assignment and the lists keep their storage.
struct HintWorldState {
    int own_team = 0;
    bool own_placed = false;                   // the own robot exists (own_pos is valid)
    float own_pos[3] = {};
    bool own_in_battle = false;
    int own_side = -1;                         // the field side at the own robot, -1 none
    bool boss_near_own = false;
    int battle_kind = 0;                       // of the current rule
    bool coop = false;
    // Control points: the owner of every point, the state reported for all points and the
    // own team's entry point.
    int point_owner_all = -1, point_state_all = -1, entry_point = -1;
    // The boss's world matrix (row-major, translation in 3, 7, 11) and where the boss is:
    // [0] the main boss, [1] its scene object.
    bool boss_matrix_valid = false;
    float boss_matrix[16] = {};
    bool boss_valid[2] = {};
    float boss_pos[2][3] = {};
    bool enemies_present = false;
    int enemy_list_state = 0;
    // The view: the camera's eye and the aiming sight in centred screen pixels.
    bool eye_valid = false;
    float eye[3] = {};
    float sight[2] = {};
};
struct HintWorld : HintWorldState {
    std::vector<HintTarget> fam[HINT_FAMILIES];
    bool family_read[HINT_FAMILIES] = {};
};
// Reads the battle's state from its owners; every family left unread.
void hint_world_read(HintWorld* world);
// Empties the world as a new one, its family lists keeping their storage.
void hint_world_clear(HintWorld* world);
// Reads one family from its owners into out (at most 4096 targets); own_team decides the
// control points' capture tests. Answers the count.
int hint_family_read(int family, int own_team, std::vector<HintTarget>& out);

// The search category of a hint (0..31; 9 requested only, 31 never chosen).
int hint_search_category(int hint);
// The line-of-sight filter of a hint: the ignored owner of a target, the filter flags and
// the owner-kind mask.
uint32_t hint_ignored_handle(int hint, const HintTarget& t);
uint32_t hint_filter_flags(int hint);
uint32_t hint_filter_kinds(int hint);
// The point a hint's visibility test looks at for a target; false when there is none.
bool hint_target_point(const HintWorld& world, int hint, const HintTarget& t, float out[3]);
// The line-of-sight query of a hint's target: the owner left out, filter flags, kinds.
struct HintSightLine {
    uint32_t ignore = 0, flags = 0, kinds = 0;
};
HintSightLine hint_sight_line(int hint, const HintTarget& t);
// The visibility test of a target point for a hint: distance from the eye, the current
// camera's projection against the sight, then the collision world's line of sight.
bool hint_target_visible(const HintWorld& world, const float point[3], int hint, const HintTarget& t);
// A pass over the hints' searches in one frame: each family is counted (read) once inside it.
void hint_search_pass(bool open);
// The search of one hint: true with the target id of the first target found.
bool hint_search_target(int hint, int32_t* target);
bool hint_search_in(HintWorld& world, int hint, int32_t* target);
// Where a found target is (for the marker): false when it is gone.
bool hint_search_position(int hint, int32_t target, float out[3]);
bool hint_position_in(HintWorld& world, int hint, int32_t target, float out[3]);
