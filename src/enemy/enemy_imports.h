// The enemy code's imports: the network session, a boundary so that tests can see every
// form the enemies send and drive the battle clock without a network. Every entry starts
// as the session's real function and start-up installs the same (enemy_install.cpp).
// Tests replace them (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct EnemyImports {
    bool (*send_now)(AbstractNetForm& form);   // stamped, to the game server at once
    void (*queue)(AbstractNetForm& form);      // stamped, into this frame's bundle
    // The same under another player id than this cabinet's own (a damage form goes under
    // its attacker's, which the answer names as the killer).
    void (*queue_as)(AbstractNetForm& form, int player);
    bool (*net_task_exists)();
    uint32_t (*battle_clock_ms)();
    uint32_t (*own_spid)();
};

EnemyImports& enemy_imports();
const EnemyImports& enemy_imports_defaults();

// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void enemy_imports_check(ImportsRows& rows);
