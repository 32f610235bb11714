// The weapon code's imports: the session's form queue, kept as an entry so that a test
// can see every form a weapon sends without a network (whether a cut-scene plays or hides the
// field objects is the core's `game_cutscene_playing` and `game_cutscene_objects_visible`).
// Default: forms go to the session's bundles (the real queue). Start-up installs
// the real entries (arms_install). Tests replace `queue_form`
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct ArmsImports {
    // Every form the weapon code sends, stamped for its owner.
    void (*queue_form)(AbstractNetForm& form, int owner);
};

ArmsImports& arms_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void arms_install();
void arms_imports_check(ImportsRows& rows);
