// Types shared by the service interfaces of subsystems 15..21 (field equipment,
// objectives, effects, HUD, scoring, bots, enemies), their null versions, fakes and
// callers. Declarations only; the id helpers are inline.
#pragma once
#include <cstdint>

#include "base/mat.h"

using PlayerId = int;
using Key = int32_t;

// The two-word reference to a record of a family (key, record).
struct Handle {
    Key key = -1;
    void* record = nullptr;
};

// An effect: the effect manager's generation-checked effect id (0 none); a reference kept
// after its effect died reaches nothing.
using EffectRef = uint32_t;

// Argument record of the cartridge-case effect the part actions spawn: the spawn group, the
// owner (a player id, -1 none), the arms id and the shot number, the ejection port as the
// words of the firing slot's muzzle reference (its user word, the part action, and its muzzle
// bytes first, current, count, spare; its callbacks are not words: the part action's muzzle
// answers), and the delay of the case's late emitter in frames.
struct EfcCartridgeArgs {
    int32_t group = 2;
    int32_t owner = -1;
    int32_t arms = 56;
    int32_t shot = 0;
    int32_t port[4] = {0, 0, 0, 0};
    int32_t port5 = 0;
    float delay = 0.0f;
};

// A hit handed to a family's hit entry.
struct HitArgs {
    bool alt = false;
    PlayerId owner = -1;
    Key key = -1;
    int arms_id = 1011;
    float multiplier = 1.0f;
    uint32_t source = 0xFFFFFFFFu;
    uint32_t flags = 0;
};

// Type or kind in bits 12..19 of machine, item and field-object keys.
inline int key_class(Key key) { return int((uint32_t(key) >> 12) & 0xFF); }

// Keeps a subset of items: the callback gets an item's position and the user word.
struct ItemFilter {
    bool (*callback)(const Vec3& pos, uintptr_t user) = nullptr;
    uintptr_t user = 0;
};
