// Start-up: the enemy imports (the cut-scene player, the session's forms and clock, the boss
// motions).
#include "attract/hint.h"
#include "base/imports_rows.h"
#include "enemy/enemy_imports.h"
#include "enemy/lifecycle.h"

namespace {

// An enemy event's announcement is the help window of its number (a request the hint task
// takes when it is free).
bool announce_hint(int announcement) {
    if (hint_busy()) return false;
    hint_request(HINT_TRIGGER_NONE, announcement);
    return true;
}

void rows(ImportsRows& r) {
    EnemyImports& t = r.table("enemy", enemy_imports());
    const EnemyImports& real = enemy_imports_defaults();
    r.row("send_now", t.send_now, real.send_now);
    r.row("queue", t.queue, real.queue);
    r.row("queue_as", t.queue_as, real.queue_as);
    r.row("net_task_exists", t.net_task_exists, real.net_task_exists);
    r.row("battle_clock_ms", t.battle_clock_ms, real.battle_clock_ms);
    r.row("own_spid", t.own_spid, real.own_spid);
    r.row("make_boss_motion", t.make_boss_motion, real.make_boss_motion);
    r.row("announce", t.announce, announce_hint);
}

}  // namespace

void enemy_imports_check(ImportsRows& r) { rows(r); }

void enemy_install() {
    {
        ImportsRows r(ImportsRows::kInstall);
        rows(r);
    }
}
