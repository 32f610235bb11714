// Start-up's check of the imports tables, lowest layer first.
#include "app/app_imports.h"

#include "arms/arms_imports.h"
#include "base/base_imports.h"
#include "base/imports_rows.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "bot/bot_imports.h"
#include "card/card_imports.h"
#include "core/core_imports.h"
#include "customize/customize_imports.h"
#include "effect/effect_imports.h"
#include "enemy/enemy_imports.h"
#include "field/field_imports.h"
#include "gamenet/gamenet_imports.h"
#include "battle/battle_imports.h"
#include "hud/hud_imports.h"
#include "model/model_imports.h"
#include "netservice/netservice_imports.h"
#include "objective/objective_imports.h"
#include "player/player_imports.h"
#include "render/render_imports.h"
#include "result/result_imports.h"
#include "score/score_imports.h"
#include "screens/screens_imports.h"
#include "sound/sound_imports.h"
#include "stage/stage_imports.h"
#include "testmenu/testmenu_imports.h"
#include "ui2d/ui2d_imports.h"
#include "venue/venue_imports.h"

namespace {

// One ImportsRows object passes through the modules' check functions in turn, so its lists and
// counts build up across all the tables and are read only after close(). app_imports_check then
// logs each entry that is not real as an error, followed by a line of totals and the names of the
// neutral entries. It has to run after the installs, because it compares what they left in the
// tables. app_run calls it once the subsystems are initialised and before the main loop, and goes
// on whatever the result.
void each(ImportsRows& r) {
    base_imports_check(r);
    core_imports_check(r);
    card_imports_check(r);
    sound_imports_check(r);
    render_imports_check(r);
    model_imports_check(r);
    stage_imports_check(r);
    ui2d_imports_check(r);
    netservice_imports_check(r);
    gamenet_imports_check(r);
    venue_imports_check(r);
    score_imports_check(r);
    player_imports_check(r);
    bot_imports_check(r);
    arms_imports_check(r);
    effect_imports_check(r);
    field_imports_check(r);
    objective_imports_check(r);
    enemy_imports_check(r);
    hud_imports_check(r);
    battle_imports_check(r);
    cstm_imports_check(r);
    screens_imports_check(r);
    result_imports_check(r);
    testmenu_imports_check(r);
    r.close();
}

}  // namespace

bool app_imports_check() {
    ImportsRows r(ImportsRows::kCheck);
    // kCheck makes the modules' row lists compare; their install functions run the same lists with
    // kInstall.
    each(r);
    for (const std::string& e : r.not_real())
        log_print(LOG_STAMP | LOG_SEV_ERROR, "qvd: imports: %s is not the real function\n", e.c_str());
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: imports: %d tables, %d entries, %d real, %d neutral\n", r.tables(),
              r.entries(), r.real(), r.neutral());
    // The entries that answer as a cabinet without the service, named so none passes for real.
    std::string names;
    // The separator is empty before the first name, so "a" and "b" give "a, b".
    for (const std::string& e : r.neutral_names()) names += (names.empty() ? "" : ", ") + e;
    if (!names.empty()) log_print(LOG_STAMP | LOG_SEV_NOTICE, "qvd: imports: neutral answers: %s\n", names.c_str());
    // Neutral entries are only reported; the not_real() list alone decides the result.
    return r.not_real().empty();
}
