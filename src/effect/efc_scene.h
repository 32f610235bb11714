// Effects of callers outside the battle effects: the cut-scene player's general effect
// (an emitter with an optional light at a point or an actor, a scene object at an actor,
// a coin drawn at an actor, a held object), the tutorial's guide emitter and the emitter
// on a node of a stage object for the stage's scene events.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "effect/effect_manager.h"
#include "model/scnobj.h"

// The argument record of a scene effect (an effect by id with a place, a turn, a colour
// and a scale).
struct EfcAsArgs {
    int32_t base[3] = {0, 0, 0};
    int32_t base_word0 = 2, base_word1 = 0, base_word2 = 3;
    int32_t effect_id = 0;
    float pos[3] = {0, 0, 0};
    float rot[3] = {0, 0, 0};
    float colour[4] = {1, 1, 1, 1};
    float scale = 1.0f;
    uint8_t flag[4] = {0, 0, 0, 0};  // flag[1]: valid (the effect follows)
    int32_t object_id = 0;           // the spare word after the flag bytes
    int32_t flag_word = 0x281;
    int32_t spare[2] = {0, 0};
};

// The words of the argument record map onto these fields.
struct EfcAsFields {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    int32_t kind = 0;       // 0 emitter, 1 motion object, 2 coin, 3 held object
    int32_t coin_kind = 3;  // 0..2 take that coin's scale and colour
    int32_t emitter = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float colour[4] = {1, 1, 1, 1};
    float scale = 1.0f;
    uint8_t local = 0, keep = 0, kill_on_finish = 0, follow = 0;
    int32_t actor = 0;
    int32_t arms = 641;
    int32_t object = 0;
    int32_t light_def = 0;
};
EfcAsFields efc_as_fields(const EfcAsArgs& a);
uint32_t efc_spawn_as(const EfcAsArgs& a);
uint32_t efc_spawn_as_fields(const EfcAsFields& a);
// Marks a kept effect's time in the scene as over (a coin stops being drawn and fed).
bool efc_as_release(uint32_t id);

class EfcAs : public Effect {
public:
    explicit EfcAs(const EfcAsFields& a) : args(a) {}
    int start() override;
    int update() override;
    int draw() override;
    int finish() override;

    EfcAsFields args;
    uint32_t emitter = 0;
    uint32_t light = 0;
    OsoHandle object = 0;
    uint8_t release = 0;
    uint8_t follow_enabled = 1;
    Vec3 prev_camera{0, 0, 0};

private:
    void light_request(const Vec3& p);
    void follow_step();
    bool attach_matrix(Mat4* out) const;
};

struct EfcTutArgs {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, -1};
};
uint32_t efc_spawn_tut(const EfcTutArgs& a);
// The guide's emitter handle (0 without the effect), which the tutorial moves and turns.
uint32_t efc_tut_emitter(uint32_t id);

class EfcTut : public Effect {
public:
    explicit EfcTut(const EfcTutArgs& a) : args(a) {}
    int start() override;
    int finish() override;
    EfcTutArgs args;
    uint32_t emitter = 0;
};

struct EfcStageFields {
    LocatorTriple attach;
    int32_t spawn_group = 2;
    OsoHandle instance = 0;
    int32_t node = 0;
    int32_t emitter = 0;
    uint8_t one_shot = 0;
};
uint32_t efc_spawn_stage(const EfcStageFields& a);

class EfcStage : public Effect {
public:
    explicit EfcStage(const EfcStageFields& a) : args(a) {}
    int start() override;
    int finish() override;
    EfcStageFields args;
    uint32_t emitter = 0;
};
