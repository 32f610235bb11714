/*
 * Holds scoring's one import table, usable before score_install runs: its default item entries
 * refuse, its warning does nothing, and its clock fails unless the reading is positive.
 */
#include "score/score_imports.h"

#include "base/localtime.h"

namespace {

bool no_chip(int) { return false; }
int32_t no_cost(int) { return -1; }
bool not_owned(const uint8_t*, int) { return false; }
bool no_owner(uint8_t*, int) { return false; }
void no_warning() {}
ScoreImports g_imports = {no_chip, no_cost, not_owned, no_owner, no_warning, score_machine_clock};

}  // namespace

bool score_machine_clock(int64_t* out) {
    *out = time_now_utc();
    return *out > 0;
}

ScoreImports& score_imports() { return g_imports; }
