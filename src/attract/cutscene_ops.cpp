// Shared small operations of the cut-scene code.
#include "attract/cutscene_ops.h"

#include "effect/effect.h"
#include "model/avatar.h"
#include "model/emblem.h"

// Multiplying from the right mixes just two columns of each row, entry m[4 * r + c] being row r,
// column c. With a sine of 1 and a cosine of 0, the first step moves old column 2 into column 1
// and minus old column 1 into column 2. Both old values are copied first because the first write
// would spoil the second.
void mtx_rotate_xyz(Mat4& mt, float ax, float ay, float az) {
    float sc[2];
    float* m = mt.m;
    if (ax != 0.0f) {
        math_sincos(ax, sc);
        const float s = sc[0], c = sc[1];
        for (int r = 0; r < 4; ++r) {
            const float m1 = m[4 * r + 1], m2 = m[4 * r + 2];
            m[4 * r + 1] = m1 * c + m2 * s;
            m[4 * r + 2] = m2 * c - m1 * s;
        }
    }
    if (ay != 0.0f) {
        math_sincos(ay, sc);
        const float s = sc[0], c = sc[1];
        for (int r = 0; r < 4; ++r) {
            const float m0 = m[4 * r + 0], m2 = m[4 * r + 2];
            m[4 * r + 0] = m0 * c - m2 * s;
            m[4 * r + 2] = m2 * c + m0 * s;
        }
    }
    if (az != 0.0f) {
        math_sincos(az, sc);
        const float s = sc[0], c = sc[1];
        for (int r = 0; r < 4; ++r) {
            const float m0 = m[4 * r + 0], m1 = m[4 * r + 1];
            m[4 * r + 0] = m0 * c + m1 * s;
            m[4 * r + 1] = m1 * c - m0 * s;
        }
    }
}

// With effects not running the reference keeps its value, so a later call can still end that
// effect.
void effect_kill_ref(uint32_t& ref) {
    if (!efc_available() || ref == 0) return;
    EffectRef r = ref;
    effect_kill(r);
    ref = 0;
}

// These two only null the pointer; an instance that is still held is released by the functions
// below.
AvatarInst* holder_clear(AvatarInst*& holder) { return holder = nullptr; }
EmblemInst* holder_clear(EmblemInst*& holder) { return holder = nullptr; }
void avatar_holder_release(AvatarInst*& holder) { avatar_release(&holder); }
void emblem_holder_release(EmblemInst*& holder) { emblem_release(&holder); }

namespace {
AetherFinder g_aether = nullptr;
}
void cutscene_set_aether_finder(AetherFinder f) { g_aether = f; }
// The result is also stored through out, which may be null; a failed lookup overwrites it with
// null.
void* aether_lookup(int32_t key, void** out) {
    void* found = g_aether ? g_aether(key) : nullptr;
    if (out) *out = found;
    return found;
}

// One record, built at first use and shared by all callers.
CutsceneSwitches& cutscene_switches() {
    static CutsceneSwitches s;
    return s;
}
void cutscene_switches_reset() { cutscene_switches() = CutsceneSwitches(); }
bool cutscene_stage_volume_bit() { return false; }
