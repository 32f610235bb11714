// The walker boss's step list: when each step starts and ends (route progress), which leg
// takes it, its route section, and where the foot comes down. Loaded from the stage's step
// set, or made from the navigation cells along the route; either way ended by resting
// steps drawn from the battle's shared random table, so every cabinet makes the same list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/mat.h"
#include "enemy/boss/ene_walker_leg.h"

struct EneRoute;
struct EneStepSet;

constexpr size_t WALKER_STEP_BYTES = 28;

struct WalkerStep {
    float start = 0, end = 0;
    uint8_t leg = 0, section = 0;
    Vec3 target{0, 0, 0};
    float yaw = 0;
};
// One 28-byte record, little-endian (false: a field is not finite or the leg is beyond 3).
bool walker_step_read(const uint8_t* bytes, size_t size, WalkerStep& out);
void walker_step_write(const WalkerStep& s, uint8_t out[WALKER_STEP_BYTES]);

struct WalkerFloorTri {
    Vec3 corner[3];
    Vec3 normal;
};

// A navigation cell as the foothold search reads it.
struct WalkerCell {
    uint32_t flags = 0;
    float value = 0;   // the largest float when unset
    Vec3 centre{0, 0, 0};
};
struct WalkerCells {
    virtual ~WalkerCells() = default;
    virtual int count() = 0;
    virtual bool cell(int i, WalkerCell& out) = 0;
};
bool walker_cell_may_carry(const WalkerCell& c);

// Walker flag bits of the step list.
constexpr uint32_t WALKER_STEPS_LOADED = 1u << 0, WALKER_FOOT_ERROR = 1u << 3;

// What the step list needs of the walker.
struct WalkerStepper {
    const EneRoute* route = nullptr;
    WalkerLeg legs[4];
    float stride = 20.0f;
    float box_min_x = 0, box_max_x = 0, box_min_z = 0, box_max_z = 0;
    float turn_limit = 0;
    float step_height = 45.0f;
    double progress_rate = 1.0 / 600.0;
    uint32_t flags = 0;
    float error_progress = 0;
    std::vector<WalkerStep> steps;
    int32_t step_count = 0;
    std::vector<WalkerFloorTri> floor;
    int32_t floor_count = 0;
};

bool walker_load_steps(WalkerStepper& w, const EneStepSet* set);
// Makes the list from the cells when the walker has none (cells null: the stage's walking
// mesh, when loaded).
void walker_make_if_needed(WalkerStepper& w, WalkerCells* cells = nullptr);
void walker_make_steps(WalkerStepper& w, WalkerCells& cells);
int walker_step_at(const WalkerStepper& w, float progress);
const WalkerStep* walker_leg_step_at(float progress, const WalkerStepper& w, int leg);
const WalkerStep* walker_prev_leg_step(const WalkerStepper& w, const WalkerStep* step);
int walker_route_step_count(const WalkerStepper& w, float a, float b);
bool walker_foot_search(WalkerStepper& w, WalkerCells* cells, const Vec3& in, Vec3& out, int leg, float f, float g,
                        const Vec3* last_foot, const Vec3* partner_foot);
bool segment_hits_triangle(const Vec3& p, const Vec3& v, const WalkerFloorTri& t);
void walker_build_floor(WalkerStepper& w, const std::vector<float>& floats);
int walker_final_stance(WalkerStepper& w, WalkerCells* cells, WalkerStep out[24]);
void walker_idle_steps(const WalkerStepper& w, std::vector<WalkerStep>& list, const WalkerStep* candidates, int count,
                       const std::vector<int32_t>& table);
