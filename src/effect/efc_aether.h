// Field-object effects: coins flying from one robot to another robot or to a point (split
// into coins of 1, 5 and 10, thrown out around the source, flown on an arc, credited to
// the target on arrival), and the emitter bank of a crystal, sprinkler or gate driven by
// one-frame request bits.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/effect_manager.h"
#include "model/scnobj.h"

struct AetherCoinKind {
    int32_t value;
    float scale1, scale2;
    float extra[2];
    float colour[4];
    int32_t pickup_cue;
};
const AetherCoinKind& efc_aether_coin_kind(int kind);  // kind clamped to 0..2

constexpr int AETHER_FLY_COINS = 12;

// The split of a value into at most 12 coin kinds (0: 1, 1: 5, 2: 10). Returns the coin
// count; `unpaid` (optional) receives what the coins do not carry (nonzero only for values
// above what 12 coins can show; the flight credits it with its last coin).
int efc_aether_coin_split(int value, uint8_t kinds[AETHER_FLY_COINS], int* unpaid = nullptr);

struct EfcAetherFlyArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    int32_t mode = 0;  // 0 robot to robot, 1 robot to point
    int32_t source = -1, target = -1;
    Vec3 point{0, 0, 0};
    int32_t value = 5;
};
uint32_t efc_spawn_aether_fly(const EfcAetherFlyArgs& a);
// Only in battle kinds 5 and 6; nothing for special ids -4..-6, equal players, a player in
// state 3 or in state 4 without flag 0x200000, or a value of 0 or less.
void efc_aether_fly_between(int source, int target, int value);
void efc_aether_fly_to_point(int player, int value, const Vec3& point);
// The direction frame of a flight: yaw about Y, then pitch about X, so that its Z axis
// points along d.
void efc_aether_dir_matrix(const Vec3& d, Mat4* out);

struct AetherFlyCoin {
    uint8_t kind = 0, state = 0, far = 0;
    float timer = 0;
    Vec3 offset{0, 0, 0}, position{0, 0, 0}, start{0, 0, 0}, side{0, 0, 0};
    float heading = 0, scale = 1;
    float colour[4] = {1, 1, 1, 0};
    uint32_t trail = 0;
};

class EfcAetherFly : public Effect {
public:
    explicit EfcAetherFly(const EfcAetherFlyArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int draw() override;
    int finish() override;

    EfcAetherFlyArgs args;
    int32_t coin_count = 0;
    uint8_t sound_pending = 1;
    float far_factor = 1.0f;
    float sound_timer = 3.4e38f;
    float arrival_colour[4] = {1, 1, 1, 1};
    float arrival_scale = 1.0f;
    int32_t unpaid = 0;  // credited with the last coin to arrive
    AetherFlyCoin coins[AETHER_FLY_COINS];

private:
    bool ends(Vec3* s, Vec3* t) const;
};

struct EfcAetherObjArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    Mat4 a = mat_identity_value(), b = mat_identity_value();
    float width = 10, above = 10, below = 10;
    static Mat4 mat_identity_value() {
        Mat4 m;
        mat_identity(m);
        return m;
    }
};
uint32_t efc_spawn_aether_obj(const EfcAetherObjArgs& a);
// ORs one-frame request bits (bit 31 hidden); false when the effect has gone.
bool efc_aether_obj_add_bits(uint32_t id, uint32_t bits);
bool efc_aether_obj_set_matrices(uint32_t id, const Mat4* a, const Mat4* b);

class EfcAetherObj : public Effect {
public:
    explicit EfcAetherObj(const EfcAetherObjArgs& a) : args(a) {}
    int update() override;
    int finish() override;

    EfcAetherObjArgs args;
    uint32_t bits = 0, prev_bits = 0;
    uint32_t emitter[7] = {};  // bits 0, 1, 8, 9, 10, 11, 16
    OsoHandle crystal = 0, burst = 0, gate = 0;
    float light_angle = 0;
    uint32_t light[3] = {};
    float gate_level = 0;
};

// The coin code's emitter: draw layer 2, at the position (on part 2 of the player's robot
// when a player is given; a player without a robot spawns nothing). With keep the handle is
// written out, else the emitter is fired and the handle is 0.
struct EfcAetherEmit {
    float scale = 1.0f;
    const float* colour = nullptr;
    bool keep = false;
};
int efc_aether_emit(const EfcAetherEmit& r, const float position[3], int player, uint32_t* out, int emitter);
