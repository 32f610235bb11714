// Shared between the game and render halves of object drawing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/objdraw.h"

namespace objdraw_detail {

// One render slot's queue: the per-(kind, layer) lists and the frame's draw buffer.
struct Queue {
    std::vector<std::vector<ObjDrawEntry*>> main, deferred;
    std::vector<uint8_t> buffer;
    size_t used = 0;
    uint32_t entries = 0, nodes = 0, matrices = 0;
};

struct CallbackPayload {
    void (*fn)(void* user);
    void* user;
};

extern Queue g_queue[2];
extern int g_game_slot;  // the render side reads g_game_slot ^ 1
extern uint8_t g_pass_switch;
extern bool g_pass_switch9;

}  // namespace objdraw_detail

// The opaque order: nearest first by each entry's opaque key (a sphere around the eye by its
// far side), stable.
void objdraw_sort_opaque(std::vector<ObjDrawEntry*>& list);

// The translucent order (farthest first; effect batches of equal depth by their material's
// first, then fourth byte) and the joining of runs of batches with one material.
bool objdraw_translucent_before(const ObjDrawEntry* a, const ObjDrawEntry* b);
void objdraw_merge_effect_batches(std::vector<ObjDrawEntry*>& list);
