// The stage's control-point definitions and plant rows: per stage id the control points
// (zones, spawn spots, repair pods, render words) and the plants the stage sets at battle
// start. Kept in rom/ctpt.bin (written by romtool), read once on first use. Main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/mat.h"

constexpr int CTPT_MAX_POINTS = 20;
constexpr int CTPT_MAX_ZONES = 3;
constexpr int CTPT_MAX_SPOTS = 32;
constexpr int CTPT_MAX_PODS = 8;
constexpr int CTPT_MAX_STAGE_PLANTS = 64;
constexpr int CTPT_STAGE_COUNT = 237;

// Definition flags (also ControlPointWork::flags).
enum : uint32_t {
    CPF_TEAM0 = 1u << 0,
    CPF_TEAM1 = 1u << 1,
    CPF_CLOSED = 1u << 2,
    CPF_NOT_ORDINARY = 1u << 3,
    CPF_CORE = 1u << 4,
    CPF_BASE = 1u << 5,
    CPF_BASE_TEAM0 = 1u << 6,
    CPF_BASE_TEAM1 = 1u << 7,
    CPF_MODEL_VARIANT = 1u << 9,
    CPF_HOME = 1u << 10,
    CPF_RING_ZONES = 1u << 12,
    CPF_WARN_LOOP = 1u << 13,
    CPF_CORE_MODEL_VARIANT = 1u << 14,
};

struct CtptSubZone {
    Vec3 pos{0, 0, 0};
    float radius = 0, extra = 0;
    int32_t object = 0;  // attached stage object, 0 none
};
struct SpawnSpot {
    Vec3 pos{0, 0, 0};
    float facing = 0, bearing = 0;
    uint32_t flags = 0;
};
struct PodDef {
    Vec3 pos{0, 0, 0};
    float facing = 0;
    uint32_t flags = 0;
};

struct ControlPointDef {
    Vec3 pos{0, 0, 0};
    float facing = 0;
    float radius = 0;
    uint32_t flags = 0;
    int32_t object = 0;
    int32_t zone_count = 0;
    CtptSubZone zones[CTPT_MAX_ZONES];
    std::vector<SpawnSpot> spots;
    std::vector<PodDef> pods;
    uint32_t render[10] = {};
};

// A plant the stage sets at battle start (type, serial, team, vitality; 0 = the type's).
struct StagePlantDef {
    int32_t type = 0, serial = 0, team = -1;
    float vital = 0;
};

// A recon facility row: a capture sphere, its initial owner (flags bit 0 team 0, bit 1
// team 1, bit 1 winning) and the stage object it rides on (0 none). A row whose flags are
// 0xFFFFFFFF ends the stage's list.
struct FacilityRow {
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float radius = 0, second = 0;
    uint32_t flags = 0;
    int32_t object = 0;
};
constexpr int CTPT_MAX_FACILITY_ROWS = 16;

// A field object of the Aether battles placed by the stage (a negative type ends a list).
struct AetherPlacement {
    int32_t type = -1;  // 0 crystal, 1 sprinkler, 2 gate
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float radius = 0, height_above = 0, height_below = 0;
    uint32_t flags = 0;  // bit 0 team 0, bit 1 team 1, bit 2 gate always open, bit 3 gate on the ground
    int32_t spare = 0;
};
constexpr int CTPT_MAX_AETHER_ROWS = 64;

struct CtptStageData {
    std::vector<ControlPointDef> points;
    std::vector<StagePlantDef> plants;
    std::vector<FacilityRow> facilities;
    std::vector<AetherPlacement> aether;
};

// The definitions of a stage id; an empty set outside 0..236 or without data. The file
// is read on the first call (ctpt_data_load), or installed by tests.
const CtptStageData& ctpt_stage_data(int stage);
void ctpt_data_load();
void ctpt_data_install(const std::vector<CtptStageData>& stages);  // index = stage id
void ctpt_data_clear();

// rom/ctpt.bin: "CTPD", stage count, then per stage its point count, the points field by
// field, its plant count and the plants; then, optionally, "FACL" and per stage the count
// of recon facility rows (at most 16) and the rows; then, optionally, "AETP" and per stage
// the count of Aether placements (at most 64) and the placements (12 words each). Counts
// beyond the limits refuse the file.
std::vector<uint8_t> ctpt_data_write(const std::vector<CtptStageData>& stages);
bool ctpt_data_parse(const uint8_t* data, size_t size, std::vector<CtptStageData>& out, std::string& error);

// The demo stage (stage 0): two cores, points A..C with sub-zones, one repair pod, two plants
// and two recon facilities (one neutral, one team 1's); for the Aether battles three
// crystals, two sprinklers and a gate.
std::vector<CtptStageData> ctpt_data_demo();
