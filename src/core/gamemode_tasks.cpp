// GAME_START's battle tasks: the start-up layer opens every task of the battle in the
// order their registrations need, then this cabinet's pilot enters.
#include "attract/lifecycle.h"
#include "base/task.h"
#include "core/gamemode.h"
#include "core/wiring.h"
#include "enemy/ene_manager.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "hud/tgif.h"
#include "model/scnobj.h"
#include "objective/aether.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "objective/vehicle.h"
#include "render/camera/cmac.h"
#include "score/score.h"
#include "stage/stgobj.h"
#include "screens/gameseq/sortie_watch.h"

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
