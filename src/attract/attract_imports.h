// The attract's imports: the title server's link level (the ranking pages read their event
// ids once the cabinet is linked). The title server is the outside world, so the entry
// stays a boundary a test can replace; it starts as the real link level (no install step).
// Tests replace `title_link_level` to play a linked or an unlinked cabinet
// (tests/support/scoped_imports.h).
#pragma once

struct AttractImports {
    int (*title_link_level)();  // 0: no title-server link
};
AttractImports& attract_imports();
const AttractImports& attract_imports_defaults();
// Start-up's check: every entry still its real function.
class ImportsRows;
void attract_imports_check(ImportsRows& rows);
// Start-up: the cut-scene player's neighbours, the robot assembly's chip effects.
void attract_install();
