// GAME_START's battle tasks: every task of the battle opened in the
// order their registrations need, then this cabinet's pilot enters.
#include "attract/battle_tasks.h"

#include <cstring>

#include "arms/arms.h"
#include "arms/bullet.h"
#include "attract/lifecycle.h"
#include "base/task.h"
#include "bot/bot_manager.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "enemy/ene_manager.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "hud/tgif.h"
#include "model/scnobj.h"
#include "gamenet/net_session.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "cmac/cmac.h"
#include "score/score.h"
#include "stgobj/stgobj.h"
#include "screens/gameseq/sortie_watch.h"

namespace {

// The battle's robots (arms, bullets, control points, bots, the player task) and this
// cabinet's pilot entered on the record the game server gave it (record 0 without one).
// Bots the game server places here enter from its dispatch forms in the player update;
// everything is released with the tasks at the battle's end.
void open_battle_robots() {
    if (!arms_task_work()) arms_task_open();
    // The shots: without the bullet task a fired round never leaves the muzzle.
    if (!bullet_pool()) bullet_task_open();
    ctpt_task_open();  // the control points: the bots wait for them before their navigation set-up
    if (!task_is_alive(64)) bot_task_open();
    if (!player_task_create()) return;
    int me = net_get_my_player_id();
    if (me < 0 || me >= kPlayerCount) me = 0;
    PlayerSystem& sys = player_system();
    const PlayerWork* w = sys.get_player_work(me);
    if (!w || ((w->flags & pflag::HERE) && !(w->flags & pflag::BOT) && w->state != 0)) return;
    const int team = w->entry.valid ? w->entry.team : w->team;
    char name[32] = {};
    pdata_get_name(name, sizeof name);
    if (!name[0] && w->entry.valid) std::memcpy(name, w->entry.name, sizeof name - 1);
    if (!sys.enter_local(me, false, team == 1 ? 1 : 0, name[0] ? name : kUnnamedPilot)) return;
    // A test battle's pilot is driven by a bot record of its own (the controls, the aim and
    // the spawn spot a bot chooses); it stays this cabinet's pilot for the view and the HUD.
    if (setup_test_battle_kind() >= 0) player_bot_enter(me, team);
}

}  // namespace

void open_battle_tasks() {
    tgif_task_open();     // the target-info list first: the others register their objects in it
    // The scene-object pool: the stage's placed objects, the zako's and enemy objects' models
    // and the collision bodies shots meet them by. Held until the battle starts.
    oso_task_create(2);
    score_task_create();  // the score task, the enemy task, the field equipment, then the battle HUD
    ene_task_open();
    // The field equipment: items, machines and the machines' vehicle bodies.
    item_task_open();
    machine_open_task();
    vehicle_task_open();
    marker_task_open();     // markers: the stage objects set their spawn points
    // The stage: its objects drawn, its field bodies the robots stand on and bump into.
    if (!task_is_alive(STGOBJ_TID)) stgobj_task_create();
    // Its moving floors' task right after it: each frame the floors' platforms, movement and
    // step offsets follow their motion (without it they kept their first frame's answers, and
    // the bots saw every lift standing at its rest).
    if (!task_is_alive(STGOBJ_FLOOR_TID)) stgobj_floor_task_create();
    happening_task_open();  // happenings: planned from the rule at init
    // The objectives' records the control points and the field objects stand on.
    if (!task_is_alive(PLANT_TID)) plant_task_open();
    if (!stage_info_work()) stage_info_task_open();  // its task id is shared: found by its tag
    if (!task_is_alive(AETHER_TID)) aether_task_open();
    attract_battle_tasks_open();  // cut-scenes, captions, battle-end parts, timed entries
    // Opening the HUD closes a previous battle's HUD first (its exit releases its objects);
    // the record is then cleared for the new battle before the task's init runs. The task
    // lives under the game task.
    if (battle_hud_open()) battle_hud_work() = BattleHudWork{};
    open_battle_robots();
    camera_task_create();  // the pilot's view follows its robot
    // The pilot's sortie screen opens whenever the pilot comes into the battle.
    sortie_watch_open();
}
