// The field equipment's imports (whether a cut-scene hides the field objects is the core's
// `game_cutscene_objects_visible`): the battle clock in ms and the network's
// send queue, kept as entries because tests set the time and read what is sent. Defaults: the network's clock and its queue. Start-up installs the real ones
// (field_install). Tests replace `battle_clock_ms` and `queue_form`
// (tests/support/scoped_imports.h, tests/fakes/fake_field_links.h).
#pragma once
#include <cstdint>

class AbstractNetForm;

struct FieldImports {
    uint32_t (*battle_clock_ms)();
    void (*queue_form)(AbstractNetForm& form, int player_id);  // nothing without a network task
};

FieldImports& field_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void field_install();
void field_imports_check(ImportsRows& rows);
