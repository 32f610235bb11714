// The lobby's and the client game setting's imports: the loading screen between the
// screens and the battle belongs to the front end above the battle layer. Defaults are the
// answers of a program without the front end (no loading screen to hold or hand over);
// start-up puts the real ones in (battle_install.cpp). Tests replace them
// (tests/support/scoped_imports.h).
#pragma once

struct BattleImports {
    // The loading screen task "GSLD": held while a screen shows, released, handed over to
    // the battle's set-up.
    void (*loading_hold)();
    void (*loading_release)();
    void (*loading_handover)();
};
BattleImports& battle_imports();
const BattleImports& battle_imports_defaults();

// Start-up: the front end's loading screen into the table, and the check of each entry.
class ImportsRows;
void battle_install();
void battle_imports_check(ImportsRows& rows);
