// The pool behind the avatars and the emblems: N keyed, reference-counted instances and N
// render canvases (ids first..first+N-1) handed to them. `Inst` has `flags`, `key` and
// `refs`, and its default value is the free state; kInUse and kPooled are its flag bits.
// A canvas given back remembers the render thread's kick count at that time, so a
// composition at the frame swap can keep off a canvas the frame about to be handed over
// may still draw.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "render/target.h"

template <class Inst, int N, uint32_t kInUse, uint32_t kPooled>
struct InstPool {
    Inst items[N];
    bool enabled = false;
    bool canvas_used[N] = {};
    // Per canvas: 0 (never given back), or 1 << 32 | the kick count when it was given back.
    uint64_t canvas_freed_at[N] = {};

    // Every instance and canvas free, the pool closed.
    void reset() {
        for (Inst& i : items) i = Inst{};
        enabled = false;
        std::fill(std::begin(canvas_used), std::end(canvas_used), false);
        std::fill(std::begin(canvas_freed_at), std::end(canvas_freed_at), 0);
    }
    int used() const {
        int n = 0;
        for (const Inst& i : items) n += (i.flags & kInUse) != 0;
        return n;
    }
    // A free instance for `key` with one reference; null when the pool is closed or full.
    Inst* create(int32_t key) {
        if (!enabled) return nullptr;
        for (Inst& i : items)
            if (!(i.flags & kInUse)) {
                i = Inst{};
                i.flags = kInUse | kPooled;
                i.key = key;
                i.refs = 1;
                return &i;
            }
        return nullptr;
    }
    // The live instance of `key`, with one more reference; null when none.
    Inst* find(int32_t key) {
        for (Inst& i : items)
            if ((i.flags & kInUse) && i.key == key) {
                ++i.refs;
                return &i;
            }
        return nullptr;
    }
    // The id of a free canvas that exists, now taken; -1 when none.
    int take_canvas(int first) {
        for (int i = 0; i < N; ++i)
            if (!canvas_used[i] && rt_canvas(first + i)) {
                canvas_used[i] = true;
                return first + i;
            }
        return -1;
    }
    // The same, passing over a canvas given back at kick count `kicks`: at the frame swap
    // that is one the frame about to be handed over (built since that kick) may draw.
    int take_canvas_settled(int first, uint32_t kicks) {
        const uint64_t recent = uint64_t(1) << 32 | kicks;
        for (int i = 0; i < N; ++i)
            if (!canvas_used[i] && canvas_freed_at[i] != recent && rt_canvas(first + i)) {
                canvas_used[i] = true;
                return first + i;
            }
        return -1;
    }
    // Gives canvas `id` back at kick count `kicks`; false when it is not one of the pool's
    // or not taken.
    bool free_canvas(int first, int id, uint32_t kicks) {
        const int i = id - first;
        if (i < 0 || i >= N || !canvas_used[i]) return false;
        canvas_used[i] = false;
        canvas_freed_at[i] = uint64_t(1) << 32 | kicks;
        return true;
    }
};
