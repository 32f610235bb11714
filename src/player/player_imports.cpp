/*
 * Keeps one shared, writable table whose do-nothing defaults make each entry callable before
 * start-up fills it.
 */
#include "player/player_imports.h"

namespace {

void no_event(uint32_t, int) {}
bool no_tutorial(int) { return false; }
bool no_hint(int32_t) { return false; }
bool no_parts(int, uint16_t[4][2]) { return false; }
bool no_loadout(int, ArmsLoadout&) { return false; }
bool no_assembly(int, RobotAssembly*) { return false; }

}  // namespace

PlayerImports& player_imports() {
    // Built on first call, whatever the static initialisation order.
    static PlayerImports t = {no_event, no_tutorial, no_hint, no_parts, no_loadout, no_assembly};
    return t;
}
