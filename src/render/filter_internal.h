// The filter kind table shared by the filter task and the kind drawings.
#pragma once
#include "render/filter.h"

struct FilterKind {
    void (*draw)(FilterWork& w, const FilterEntry& e);   // render thread (kind 33: main thread)
    void (*update)(FilterWork& w, const FilterEntry& e); // main thread; null: none
    int group;                                           // draw order 0..6
    bool draws_over;                                     // the draw writes over the screen
    const char* fragment[3];
    // Render thread: true when the draw would draw nothing this frame (null: it always draws),
    // so that the pass takes no screen copy for it.
    bool (*idle)(const FilterWork& w, const FilterEntry& e);
};

const FilterKind& filter_kind(int kind);  // a neutral row outside 0..39

struct Texture;
// Set by the task's init: the blur programs (kind 15's first, kind 11's second) and a
// white texel that stands in for missing fill art.
void filter_set_blur_programs(uint32_t ghost, uint32_t plain);
void filter_set_white(Texture* white);
