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

// Argument record of the cartridge-case effect: the kind word, the three words after it
// (size, owner handle, flag: the part actions put their two words and 1 there), the
// cartridge descriptor's first four words and its fifth, the case's life in seconds, and
// its place and direction.
struct EfcCartridgeArgs {
    int32_t kind = 2;
    int32_t size = 56;
    int32_t handle = -1;
    int32_t flag = 1;
    int32_t desc[4] = {0, 0, 0, 0};
    int32_t desc5 = 0;
    float life = 0.0f;
    Vec3 pos{0, 0, 0};
    Vec3 dir{0, 0, -1};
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
