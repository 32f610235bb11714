// The field equipment's imports: the cut-scene player of the front end above (whether field
// objects may be drawn: a cut-scene may hide them), and the battle clock in ms, kept as an
// entry because tests set the time. Defaults: a game without cut-scenes and the network's
// clock. Start-up installs the real ones (field_install). Tests replace `battle_clock_ms`
// (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct FieldImports {
    bool (*objects_visible)();
    uint32_t (*battle_clock_ms)();
};

FieldImports& field_imports();
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void field_install();
void field_imports_check(ImportsRows& rows);
