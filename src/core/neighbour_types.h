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

using EffectRef = void*;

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
