// The weapon code's imports. Two boundaries: the cut-scene player of the front end above
// (the battle layer may not include it), asked whether it hides the field objects (whether
// one plays is the core's `game_cutscene_playing`); and the session's form queue, kept as an entry so that a test
// can see every form a weapon sends without a network. Defaults: field
// objects are drawn, forms go to the session's bundles (the real queue). Start-up installs
// the real entries (arms_install). Tests replace `queue_form`
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct ArmsImports {
    bool (*field_objects_visible)();  // a cut-scene may hide the strike field
    // Every form the weapon code sends, stamped for its owner.
    void (*queue_form)(AbstractNetForm& form, int owner);
};

ArmsImports& arms_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void arms_install();
void arms_imports_check(ImportsRows& rows);
