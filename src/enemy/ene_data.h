// The enemy data file "rom/enemy.bin" and the built-in enemy parameters.
//
// The file is read once at start-up into the records below. Every offset and count is
// checked against the file while it is read; the records then hold values, never
// addresses into the image, so nothing later can follow a bad offset. Lookups read the
// loaded data (none loaded: null, 0 or the stated default).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"
#include "ui2d/curve.h"

constexpr uint32_t ENE_DATA_MAGIC = 0x14061116u;
constexpr int ENE_PARAM_COUNT = 110;
constexpr int ENE_STAGE_MAX = 236;         // stage ids 0..236; others read as stage 5
constexpr int ENE_FALLBACK_STAGE = 5;
constexpr int ENE_GROUPS_MAX = 127;        // groups per level pair (the id holds 7 bits)
constexpr int ENE_ROUTE_CURVES = 11;
constexpr size_t ENE_WALKER_STEP_SIZE = 28;

struct EneRouteWindow {
    int32_t type = 0, first = 0, end = 0;
};

struct EneCurve {
    std::vector<SplineKey> keys;   // empty: a curve without keys (reads 0)
};

struct EneRoute {
    int32_t length = 0;    // L, frames
    int32_t divisor = 0;   // D; D <= 0 counts as no route
    bool has_curves = false;
    std::array<EneCurve, ENE_ROUTE_CURVES> curves;
    std::vector<EneRouteWindow> windows;
};

// Placement entry of blocks B (plants) and D (hoppers).
struct EnePlacement {
    float pos[3] = {0, 0, 0};
    float rot[3] = {0, 0, 0};   // radians about X, Y, Z
    uint8_t group = 0, step = 0;
};

struct EnePlacementBlock {
    int32_t count = 0;   // the stored count (0 when negative); entries.size() == max(count, 0)
    std::vector<EnePlacement> entries;
};

struct EneRouteBlock {
    std::vector<EneRoute> routes;
};

// One route's walker steps: the raw 28-byte step records, read by the walker.
struct EneStepSet {
    std::vector<std::array<uint8_t, ENE_WALKER_STEP_SIZE>> steps;
};

struct EneStageRow {
    int32_t stage = 0;
    int32_t enemy_team = 0;   // as stored: 0 team 0, else team 1
    int32_t stage_mode = 0;   // as stored: 1 mode 1, else mode 0
    std::vector<EneRoute> routes;   // the main route list
    std::vector<float> floor;       // nine floats per triangle
    bool has_b = false, has_c = false, has_d = false, has_e = false;
    EnePlacementBlock b;
    EneRouteBlock c;
    EnePlacementBlock d;
    std::vector<EneStepSet> e;   // entry n for main route n
};

struct EneGroupMember {
    int32_t unit = 0;
    int32_t type = 0;   // 0..4
    int32_t state = 0;  // 0..7
    int32_t variant = 0;
};

struct EneGroup {
    std::vector<EneGroupMember> members;
    int32_t event_type = 0;
    uint8_t flags = 0;   // bit 0 plain-robot (variant) group, bit 1 reserved
    uint8_t level = 0;
    uint8_t weight = 0;
    uint8_t size = 0;
    uint8_t side = 0;          // 0 any, 1 mode-0 stages, 2 mode-1 stages
    uint8_t subkind_mask = 0;  // 0 any; bit k-1 allows sub-kind k
    int member_count() const { return int(members.size()); }
};

// One (count, groups) pair: the groups of one enemy level of one group set.
struct EneGroupTable {
    std::vector<EneGroup> groups;
    int count() const { return int(groups.size()); }
};

struct EneGroupSet {
    std::array<EneGroupTable, 4> levels;
};

struct EneData {
    std::vector<EneStageRow> stages;
    std::vector<EneGroupSet> group_sets;
};

// Reads a file image. False with a reason (the data left empty) when the image is not a
// sound enemy data file: short, wrong magic, a missing table offset, any offset or count
// that runs outside the image, or a level pair with more than 127 groups.
bool ene_data_parse(const uint8_t* data, size_t size, EneData* out, std::string* why);
// Writes the records as an image the parser reads back (romtool and tests).
std::vector<uint8_t> ene_data_write(const EneData& data);

// Start-up: the parameters from their defaults; the file "rom/enemy.bin". False (logged)
// leaves no data loaded: no enemy is ever sent.
void ene_param_init();
bool ene_load_enemy_data();
bool ene_data_loaded();
const EneData* ene_data();
// Installs parsed data directly (tests); null unloads.
void ene_data_install(const EneData* data);
void ene_data_unload();

float ene_get_param(int index);

const EneStageRow* ene_find_stage_entry(int stage);
// The current stage's row, for the boss and the director's blocks (a stage outside 0..236
// reads as 5).
const EneStageRow* ene_boss_stage_row();
int ene_get_enemy_team(int stage);
int ene_get_stage_mode(int stage);
bool ene_is_stage_mode_1();
bool ene_is_variant_rule();
int ene_get_battle_enemy_mode();
const EneGroupTable* ene_get_group_table(int set, int level);
int ene_group_set_count();
const EnePlacementBlock* ene_stage_block_b();
const EneRouteBlock* ene_stage_block_c();
const EnePlacementBlock* ene_stage_block_d();
void ene_fill_robot_variants();

// Group pick: `random` is the caller's random number. Null when no group qualifies.
struct EnePickArgs {
    int event_type = 0;
    int free_capacity = 0;
    int level_min = 0, level_max = 0;
    bool flag_filter = false, flag_wanted = false;
    int stage_mode = 0;
    int sub_kind = 0;
};
const EneGroup* ene_pick_group(const EneGroupTable* table, const EnePickArgs& args, uint32_t random);
const EneGroup* ene_find_phase_group(const EneGroupTable* table);

bool ene_route_eval(const EneRoute* route, float t, Vec3* pos, Vec3* rot);
bool ene_route_matrix(const EneRoute* route, float t, Mat4* out);
bool ene_route_matrix_flipped(const EneRoute* route, float t, Mat4* out);
bool ene_window_contains(const EneRoute* route, float t);
bool ene_point_matrix(int n, Mat4* out, const EnePlacementBlock* block);

// What the lookups take as the current stage and the game rule's flag word; tests set
// them, the battle set-up's values are read when no override is set.
void ene_data_set_context_override(bool on, int stage, uint32_t rule_flags);
