// What the field equipment asks of the cut-scene player above it and of the battle clock:
// whether field objects may be drawn (a cut-scene may hide them) and the battle clock in
// ms, which tests set. The entries start as a game without cut-scenes and as the network's
// clock; start-up installs the real ones (field_install).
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
