// The chain effect: one throw of an arms unit that casts a head on a beam. The head flies
// out from the owner's muzzle and comes back when it hits something or has flown half the
// arms' range; a throw aimed at a target latches on, drains an enemy or recovers an ally
// with looping motions and sounds, and is pulled back when the owner lets go (or the
// target goes). The owner writes hold through the id and kills the effect once
// efc_chain_retracted says so.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"
#include "model/scnobj.h"

struct SoundRequest;

uint32_t efc_chain_spawn(const EfcChainArgs& a);
bool efc_chain_write(uint32_t id, bool hold, bool shown = true);
bool efc_chain_retracted(uint32_t id);  // false for a stale id too
bool efc_chain_done(uint32_t id);

enum EfcChainPhase { ECP_FLYING, ECP_PULLING, ECP_LATCHING, ECP_LATCHED, ECP_RELEASING, ECP_FINISHED };

class EfcChain : public Effect {
public:
    explicit EfcChain(const EfcChainArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcChainArgs args;
    OsoHandle chain = 0, head_object = 0;
    bool hold = true, hold_prev = true;
    bool retracted = false, done = false, shown = true;
    Vec3 head{0, 0, 0}, muzzle{0, 0, 0}, rot{0, 0, 0}, velocity{0, 0, 1};
    Vec3 target_pos{0, 0, 0};
    float timer = 0.0f, distance = 0.0f;
    float head_scale = 1.0f, latch_scale = 1.0f;
    SoundRequest* recover = nullptr;
    SoundRequest* drain = nullptr;
    int32_t phase = ECP_FLYING;
    float pull_t = 0.0f;

private:
    bool has_target() const;
    bool muzzle_now(Vec3* pos, Vec3* dir) const;
};
