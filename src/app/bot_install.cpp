// Start-up: the bots' planner and behaviour library.
#include "base/imports_rows.h"
#include "bot/bot_imports.h"
#include "bot/lifecycle.h"

namespace {

// The state selection and the actions: the planner over rom/bot/bot_data.bin and its action
// scripts, and the behaviour library behind the script functions.
void rows(ImportsRows& r) {
    r.table_of_defaults("bot", bot_imports(), bot_imports_defaults());
}

}  // namespace

void bot_imports_check(ImportsRows& r) { rows(r); }

void bot_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}
