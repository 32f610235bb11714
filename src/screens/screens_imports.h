// What the screens between battles ask of the start-up layer above them: the
// unused-game-point prompt (a system-mode screen). Its entries start as the answers for a
// program without that prompt (no prompt runs) until start-up puts the real ones in
// (screens_install.cpp); tests replace entries (tests/support/scoped_imports.h).
#pragma once

struct ScreensImports {
    // The prompt learns that the game-point purchase is shown; false without the prompt.
    bool (*unused_gp_mark_purchase)();
    // The operator asked to start with the game points left unused by the previous play.
    bool (*unused_gp_start_requested)();
};
ScreensImports& screens_imports();
const ScreensImports& screens_imports_defaults();

// Start-up: the real answers into the table, and the check of each entry.
class ImportsRows;
void screens_install();
void screens_imports_check(ImportsRows& rows);
