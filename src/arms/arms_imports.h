// What the weapon code asks of the layers above it and of the network: the cut-scene
// player and the session's form queue. Every entry starts as a working answer for a game
// without those layers (no cut-scene plays, field objects are drawn, forms go to the
// session's bundles); start-up installs the real ones (arms_install).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct ArmsImports {
    bool (*cutscene_playing)();
    bool (*field_objects_visible)();  // a cut-scene may hide the strike field
    // Every form the weapon code sends, stamped for its owner.
    void (*queue_form)(AbstractNetForm& form, int owner);
};

ArmsImports& arms_imports();
// Start-up: the real implementations of the layers above.
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void arms_install();
void arms_imports_check(ImportsRows& rows);
