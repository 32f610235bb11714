/*
 * Keeps a constant set of default entries and a live copy, which callers reach by reference and
 * can overwrite without losing the defaults.
 */
#include "enemy/enemy_imports.h"

#include "enemy/boss/ene_boss.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"

namespace {

bool net_task_exists() { return net_get_task() != nullptr; }
uint32_t own_spid() { return net_get_sender()->own_spid(); }
// Without the front end's help windows an announcement is taken and shows nothing.
bool no_announce(int) { return true; }

// Positional: keep the member order of EnemyImports. battle_clock_ms and own_spid share a type, so
// swapping them would still compile.
const EnemyImports kDefaults = {net_send_my_form, net_queue_my_form,
                                net_queue_form,  net_task_exists,   net_get_sync_time, own_spid,
                                ene_boss_make_motion, no_announce};
EnemyImports g_imports = kDefaults;

}  // namespace

EnemyImports& enemy_imports() { return g_imports; }
const EnemyImports& enemy_imports_defaults() { return kDefaults; }
