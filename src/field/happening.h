// Battle happenings: timed events drawn from the battle rule's five happening slots
// (radar failure, faster control-point access, core shield failure, repair-box and
// capsule drops). Every cabinet plans the same happenings from the same seed at battle
// set-up; the master's cabinet confirms the plan and places the drop units. The task
// (id 73) runs the timeline: notices 20 s ahead, at the start, 15 s before the end and at
// the end; the active-kind mask; the drop units. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/mat.h"

class AbstractNetForm;

constexpr int HAPPENING_TASK_ID = 73;
constexpr int HAPPENING_TASK_PRIORITY = 6;
constexpr int HAPPENING_SLOTS = 5;
constexpr int HAPPENING_KINDS = 6;  // kinds 1..5
constexpr int HAPPENING_POINTS_MAX = 256;
constexpr int HAPPENING_UNITS_MAX = 127;  // unit ids keep the index in 7 bits

struct HappeningSlot {
    uint8_t kind = 0, weight = 0;
    uint8_t shortest = 0, longest = 0;  // units of 10 s
    uint8_t earliest = 0, latest = 0;   // units of 10 s from the battle start
    uint8_t param = 0, reserved = 0;
};

// The happening settings of the current game rule.
struct HappeningRule {
    int32_t time_limit = 0;     // seconds
    uint32_t battle_start = 0;  // battle clock ms
    HappeningSlot slots[HAPPENING_SLOTS];
    uint8_t fewest = 0, most = 0;
    int8_t chance = 0;  // percent
    uint32_t flags = 0; // bit 3 or 19: no happenings
};

// A drop point of the stage (the array ends at a record whose flag word is negative).
struct HappeningPoint {
    Vec3 pos{0, 0, 0};
    int32_t flags = -1;  // bits 0..2 unit types, bit 3 repair boxes, bit 4 capsules
    uint32_t link = 0;   // linked stage object, 0 none
};

struct HappeningUnit {
    int32_t index = 0;
    int32_t id = 0;
    int32_t point = -1;
    int32_t respawn_timer = 0;  // frames
    int32_t type = 1;
    uint32_t collected_by = 0;
    int32_t state = 0;  // 0 idle, 1 placed, 2 dropping, 3 landed, 4 collected
    uint32_t model = 0;
    float anim = 0;
    Vec3 pose{0, 0, 0};
    uint8_t collected = 0;
    int32_t collector = -1;
    Vec3 flight_start{0, 0, 0};
    uint8_t placed_by_form = 0;
};

struct Happening {
    uint8_t id = 0;
    uint8_t kind = 0;
    uint16_t start = 0;  // seconds after the battle start
    uint8_t length = 0;  // seconds
    uint8_t param = 0;
    float value = 0;
    uint8_t confirmed = 0;
    uint32_t key = 0;
    float remaining = 0;
    std::vector<HappeningUnit> units;
    int32_t state = 0;  // 0 waiting, 1 active, 2 finished, 3 ending
    uint8_t done = 0;
};

struct HappeningForecastRow {
    uint8_t kind = 0;
    float chance = 0;
    const char* name = nullptr;
    uint8_t active = 0;
    float remaining = 0;
};
struct HappeningForecast {
    int32_t count = 0;
    HappeningForecastRow rows[HAPPENING_SLOTS];
    uint8_t order[HAPPENING_SLOTS] = {};
    int32_t order_count = 0;
};

struct HappeningPlace {
    const HappeningPoint* point = nullptr;
    uint8_t taken = 0;
};

struct HappeningData;
struct HappeningTaskWork {
    uint32_t flags = 0;  // bit 0 all confirmed, bit 1 silent pass
    HappeningData* data = nullptr;
    int32_t sync_countdown = 0;
    uint32_t prev_clock = 0;
    uint32_t battle_start = 0;
    uint32_t active = 0;
    HappeningForecast forecast;
};

// The kind's name as the forecast shows it; null outside 1..5.
const char* happening_kind_name(int kind);

// Plans a battle's happenings from the rule and the seed (the game server's id plus the
// battle start); identical inputs give identical plans. Returns the number planned.
int happening_plan(const HappeningRule& rule, uint32_t seed, std::vector<Happening>& out, HappeningForecast& forecast);
// The unit key fields of a happening.
uint32_t happening_key(int id, int kind);

// ---- the task --------------------------------------------------------------------------
void happening_task_open();
HappeningTaskWork* happening_task_work();
void happening_task_init(void* work);
void happening_task_update(void* work);
void happening_task_exit(void* work);
void happening_task_draw(void* work);
// The planned list (null without the task).
std::vector<Happening>* happening_list();

// ---- queries ---------------------------------------------------------------------------
bool happening_is_active(int kind);
float happening_active_param(int kind);
bool happening_core_shield_value(float* out);
int happening_get_forecast(HappeningForecast* out);
bool rule_has_happenings(int rule_index);

struct HappeningUnitIter {
    uint32_t mask = 0x30;
    int happening = -1;
    int unit = -1;
    HappeningUnit* current = nullptr;
};
bool happening_unit_first(HappeningUnitIter& it, uint32_t kind_mask);
bool happening_unit_next(HappeningUnitIter& it);
HappeningUnit* happening_unit_by_id(int unit_id);
bool happening_unit_position(const HappeningUnit& unit, Vec3& out);
bool happening_unit_can_collect(int player, const HappeningUnit& unit, const Vec3& body, float radius);
bool happening_unit_collect(int player, HappeningUnit& unit);
// Places a unit on a random free point of its types (the game's generator); false when
// no point matches after one round.
bool happening_unit_place_random(HappeningUnit& unit, int kind, int happening_id);

// ---- forms -------------------------------------------------------------------------------
bool happening_on_form(const AbstractNetForm& form);
bool happening_hand_to_server();

// ---- the drop points file ------------------------------------------------------------------
// rom/happening.bin (our own file): "HPNT", a u32 record count (at most 4096), then per
// record the stage id (i32), the position (3 x f32), the flags (i32) and the linked stage
// object (u32), little-endian. A stage's points are its records in file order.
constexpr int HAPPENING_FILE_MAX = 4096;
struct HappeningStagePoint {
    int32_t stage = 0;
    HappeningPoint point;
};
std::vector<uint8_t> happening_points_write(const std::vector<HappeningStagePoint>& points);
bool happening_points_parse(const uint8_t* data, size_t size, std::vector<HappeningStagePoint>& out);
// The demo stage's points (stage 0): three repair-box and three capsule points.
std::vector<HappeningStagePoint> happening_points_demo();
// The points of a stage from rom/happening.bin (read on the first call), at most `max`.
int happening_stage_points(int stage, HappeningPoint* out, int max);

// The happening settings of a game rule record (its detail block, from the rule template);
// the store writes the slots, counts and chance back (the time, start and flags stay).
struct GameRuleRecord;
HappeningRule happening_rule_of(const GameRuleRecord& rule);
void happening_rule_store(const HappeningRule& happenings, GameRuleRecord& rule);
// Forgets the drop points read from rom/happening.bin, so the next ask reads it again;
// or takes the points of every stage as given, in place of the file.
void happening_points_reset();
void happening_points_set(std::vector<HappeningStagePoint> points);
