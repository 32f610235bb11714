// The robot effect controller: one long-lived effect per robot that turns the robot's
// state of each frame into emitters, lights and small scene objects around its body: dust
// and ripples at the feet, footstep and skid puffs, landing bursts, boosters, weapon
// effects and glints. The owner ors one-frame request bits into words A and B and writes
// a few values every frame; the update reads them once and clears them.
#pragma once
#include <cfloat>
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"

struct RobModel;

struct EfcRobArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    RobModel* model = nullptr;  // kept as a checked reference, never as the address
    int32_t player = -1;
    int32_t show_weapon = 0;
};
uint32_t efc_spawn_rob(const EfcRobArgs& a);
void efc_rob_set_flags(uint32_t ref, uint32_t a, uint32_t b);
void efc_rob_set_mode(uint32_t ref, int show, int item);
// The second arms the robot carries (1011 none) and its part action, written every frame
// by the owner with the held arms.
void efc_rob_set_second_arms(uint32_t ref, int arms, uint32_t action);
// The held arms an owner without an arms unit (a cut-scene robot) hands over: the previous
// one is kept beside it and the colour column starts again at 0.
void efc_rob_set_held_arms(uint32_t ref, int arms);
// What the owner knows of its robot and writes when it changes (kept until written again;
// nothing written: no level words, part flags 0, no hold position). Level words 1..3 of the
// player's status block (-1 none); the flag word of the robot's current part data (the
// booster profile's offsets); where a held item is drawn and its hold scale (null: none).
void efc_rob_set_levels(uint32_t ref, const int32_t levels[3]);
void efc_rob_set_part_flags(uint32_t ref, uint32_t flags);
void efc_rob_set_item_hold(uint32_t ref, const Vec3* pos, float scale);

// The robot surface-effect row of a body kind and surface class (20 words; the all-zero
// row for kinds without a table).
const int32_t* efc_rob_surface_row(int body_kind, int surface_class);

// Glints: streaks behind a robot's lights while it moves through the camera's view.
struct EfcGlintRequest {
    uint32_t flags = 0;  // bit 0 active, 1 near mode, 2 alternate emitter, 3 reset
    bool enemy = false;
    int32_t spawn_group = 2;
    float range = 100.0f;
    float scale = 1.0f;
    Vec3 position{0, 0, 0};
    int32_t light_count = 0;
    Mat4 lights[16];
};
struct EfcGlintState {
    Vec3 last{0, 0, 0};
    uint32_t handle[16] = {};
    Vec3 view_pos[16];
    EmitterSpawnPoint points[16][8];
};
void efc_glint_update(EfcGlintState* s, const EfcGlintRequest& r);

enum : uint32_t {
    ER_HANDS = 1u << 0,
    ER_THRUST = 1u << 1,
    ER_NODE_PAIR = 1u << 2,
    ER_CONTACT_FREE = 1u << 3,
    ER_GLINT_REQ = 1u << 4,
    ER_GLINT = 1u << 5,
    ER_ITEM = 1u << 6,
};

class EfcRob : public Effect {
public:
    explicit EfcRob(const EfcRobArgs& a);
    int start() override;
    int update() override;
    int finish() override;

    RobModel* model() const { return efc_rob_model_from_ref(model_ref); }

    EfcRobArgs args;
    uint32_t model_ref = 0;
    uint32_t req_a = 0, req_b = 0, prev_a = 0, prev_b = 0;
    uint32_t state = ER_CONTACT_FREE;
    int32_t below = 0;
    int32_t held_arms = 1011, prev_held_arms = 1011, held_column = 0, shown_arms = 1011, second_arms = 1011;
    uint32_t second_action = 0;
    const int32_t* row = nullptr;
    Vec3 ground{0, 0, 0}, foot[2]{{0, 0, 0}, {0, 0, 0}};
    Vec3 foot_move[2]{{0, 0, 0}, {0, 0, 0}};
    Vec3 move_dir{0, 0, 0}, kick{0, 0, 0};
    float plane_ground[4] = {0, 1, 0, 0}, plane_foot[2][4] = {{0, 1, 0, 0}, {0, 1, 0, 0}}, plane_below[4] = {0, 1, 0, 0};
    // Ground contact of this update: ground, left and right hits, below height and hit.
    uint32_t hit[3] = {0, 0, 0};
    float below_height = FLT_MAX;
    uint32_t below_hit = 0;
    float speed = 0.0f, speed_threshold = 1.0f;
    uint32_t ground_attr = 0;
    int32_t ground_material = 0;
    bool first = true;

    // Foot dust and ripple.
    uint32_t dust[2] = {0, 0}, ripple = 0;
    int32_t dust_id = 0;
    float ripple_timer = 0.0f;
    // Footsteps.
    uint32_t step[2] = {0, 0}, skid[2] = {0, 0};
    int32_t step_id = 0, skid_id = 0;
    float skid_timer = 0.0f;
    // Boosters and body.
    int32_t booster_id = 0;
    struct Nozzles {
        int count = 0;
        LocatorTriple triple[2];
        uint32_t handle[2] = {0, 0};
    } nozzles[3];
    uint32_t hands[2] = {0, 0}, thrust[2] = {0, 0}, side[2] = {0, 0}, hover = 0, node_pair[2] = {0, 0};
    int32_t side_id = 0, hover_id = 0;
    EfcPartEffectRow profile_row{0, 0, 0, 0, 0};  // this update's booster profile
    Vec3 profile_offset{0, 0, 0};
    uint32_t booster_light = 0;
    uint32_t glow = 0, glow_light = 0;
    // Weapons.
    uint32_t firing_light = 0, wash = 0;
    uint32_t node_handle[2][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    uint32_t muzzle_handle[2][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    uint32_t node_light[2] = {0, 0};
    uint32_t node22[2] = {0, 0};
    EfcGlintState glint;
    int32_t levels[3] = {-1, -1, -1};
    uint32_t part_flags = 0;
    bool hold_known = false;
    Vec3 hold_pos{0, 0, 0};
    float hold_scale = 1.0f;
    int32_t item = 0;
    float item_timer = 0.0f;
    uint32_t item_object = 0;  // OsoHandle
    bool item_growing = false;
    // Weapon glow (two slots a hand) and muzzle idle emitters, with the node records that
    // feed their counts (the emitters keep pointers to these tables).
    uint32_t glow_slot[2][2] = {{0, 0}, {0, 0}};
    EmitterSpawnPoint glow_points[2][2][8] = {};
    EmitterSpawnPoint muzzle_points[2][5][8] = {};
    // Action objects: the body action (0 none, 1..11), its object and position emitter.
    int32_t action = 0;
    uint32_t action_object = 0, action_emitter = 0;  // OsoHandle, emitter handle
    bool action_keep = false;
    float action_timer = 0.0f, action_factor = 1.2f;

private:
    void sample();
    void foot_dust();
    bool footsteps();
    void foot_oneshots();
    void boosters(bool stepping);
    void weapons();
    void glints();
    void pairs();
    void flash(int kind, uint32_t action = 0, uint32_t object = 0);
    void triggers_and_pose();
    void weapon_nodes();
    void weapon_idle();
    void held_item();
    void action_objects();
    void arms_glow();
    void level_burst();
    int level_value(int n) const;
    void nozzle_triples();
    bool own_player() const;
    uint32_t weapon_action() const;
};

constexpr uint32_t EFC_HELD_ITEM_OBJECT = 0x428700;
