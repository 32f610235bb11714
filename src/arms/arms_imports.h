// What the weapon code asks of the layers above it and of the network: the timed link
// task of lasting effects ("ATOB"), the cut-scene player, and the session's form queue.
// Every entry starts as a working answer for a game without those layers (no links are
// recorded, no cut-scene plays, field objects are drawn, forms go to the session's
// bundles); start-up installs the real ones (arms_install).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct ArmsImports {
    // Adds a link (target, source, kind, frames, arms id, value, two words; false without
    // the task), counts a target's links of a kind from a source (-1: any) and removes them.
    bool (*atob_link_add)(uint32_t target, uint32_t source, int kind, float frames, int arms_id, int value, int w1,
                          int w2);
    int (*atob_link_count)(int kind, uint32_t target, uint32_t source);
    bool (*atob_link_remove)(uint32_t target, uint32_t source, int kind);
    bool (*cutscene_playing)();
    bool (*field_objects_visible)();  // a cut-scene may hide the strike field
    // Every form the weapon code sends, stamped for its owner.
    void (*queue_form)(AbstractNetForm& form, int owner);
};

ArmsImports& arms_imports();
// Start-up: the real implementations of the layers above.
void arms_install();
