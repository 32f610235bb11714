// The enemy code's imports. One boundary: the network session, kept as entries so that tests can see
// every form the enemies send and drive the battle clock without a network (whether a
// cut-scene plays or hides the field objects is the core's `game_cutscene_playing` and
// `game_cutscene_objects_visible`). And one service a
// test replaces: the boss motion a set-up creates (tests drive a scripted motion). The
// announcements go up to the help windows of the front end (the default shows none). Defaults:
// the session's real functions, the real walker and
// citadel motions. Start-up installs the real entries (enemy_install.cpp). Tests replace the
// session's (tests/support/scoped_imports.h) and the motion.
#pragma once
#include <cstdint>

class AbstractNetForm;
namespace ene {
class EneBossMotion;
}

struct EnemyImports {
    bool (*send_now)(AbstractNetForm& form);   // stamped, to the game server at once
    void (*queue)(AbstractNetForm& form);      // stamped, into this frame's bundle
    // The same under another player id than this cabinet's own (a damage form goes under
    // its attacker's, which the answer names as the killer).
    void (*queue_as)(AbstractNetForm& form, int player);
    bool (*net_task_exists)();
    uint32_t (*battle_clock_ms)();
    uint32_t (*own_spid)();
    ene::EneBossMotion* (*make_boss_motion)(int kind);
    // The HUD's announcement of an event's kind (the help window of that number, at most once
    // a battle); false while the help window is busy, so the event asks again next frame.
    bool (*announce)(int announcement);
};

EnemyImports& enemy_imports();
const EnemyImports& enemy_imports_defaults();

// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void enemy_imports_check(ImportsRows& rows);
