// What the attract asks of the title server: the link level (the event ids of the ranking
// pages are read once the cabinet is linked). Every entry starts as the real one; tests
// replace entries (tests/support/scoped_imports.h).
#pragma once

struct AttractImports {
    int (*title_link_level)();  // 0: no title-server link
};
AttractImports& attract_imports();
const AttractImports& attract_imports_defaults();
// Start-up's check: every entry still its real function.
class ImportsRows;
void attract_imports_check(ImportsRows& rows);
