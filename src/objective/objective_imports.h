// The objectives' imports: the cut-scene player of the front end above (whether field objects
// may be drawn, whether a cut-scene plays: the points' sounds and the core hits' reactions
// wait for it), and the clock the timers run on, kept as an entry because tests set the
// time, and the network's send queue, kept as an entry because tests read what is sent.
// Defaults: a game without cut-scenes, the machine's monotonic clock and the network's
// queue. Start-up installs the real ones (objective_install): the battle's network clock,
// which every cabinet shares. Tests replace `clock_ms` and `queue_form`
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct ObjectiveImports {
    bool (*objects_visible)();
    bool (*cutscene_playing)();
    int32_t (*clock_ms)();
    void (*queue_form)(AbstractNetForm& form, int player_id);  // nothing without a network task
};

ObjectiveImports& objective_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void objective_install();
void objective_imports_check(ImportsRows& rows);
