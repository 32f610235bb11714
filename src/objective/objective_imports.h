// The objectives' imports: the cut-scene player of the front end above (whether field objects
// may be drawn, whether a cut-scene plays: the points' sounds and the core hits' reactions
// wait for it), and the clock the timers run on, kept as an entry because tests set the
// time. Defaults: a game without cut-scenes and the machine's monotonic clock. Start-up
// installs the real ones (objective_install): the battle's network clock, which every
// cabinet shares. Tests replace `clock_ms` (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct ObjectiveImports {
    bool (*objects_visible)();
    bool (*cutscene_playing)();
    int32_t (*clock_ms)();
};

ObjectiveImports& objective_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void objective_install();
void objective_imports_check(ImportsRows& rows);
