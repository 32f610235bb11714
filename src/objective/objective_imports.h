// What the objectives ask of the cut-scene player above them: whether field objects may be
// drawn (a cut-scene may hide them) and whether a cut-scene plays (the points' sounds and
// the core hits' reactions wait for it); and the clock their timers run on. The entries
// start as the answers of a game without cut-scenes and the machine's monotonic clock;
// start-up installs the real ones (objective_install): the battle's network clock, which
// every cabinet shares.
#pragma once
#include <cstdint>

struct ObjectiveImports {
    bool (*objects_visible)();
    bool (*cutscene_playing)();
    int32_t (*clock_ms)();
};

ObjectiveImports& objective_imports();
// Start-up: the real implementations of the layers above.
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void objective_install();
void objective_imports_check(ImportsRows& rows);
