// Game points block, game-points task, cabinet id and the game-mode hook.
#include "card/gamepoints.h"

#include <cmath>
#include <cstring>

#include "base/localtime.h"
#include "base/log.h"
#include "base/task_open.h"
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "core/launch.h"
#include "platform/clock.h"
#include "base/task.h"

namespace {

GamePointsBlock g_block{};

void gp_task_init(void*) {}
// The player data's step each frame: the menu time past its free seconds and the battle's
// time cost game points (the test battle is no credit's play); a play with nothing left to
// pay with runs the continue phase, and one whose notice ran out has run out of points.
void gp_task_update(void*) {
    int steps = int(frame_step_scale + 0.5f);
    if (steps < 0) steps = 0;
    const bool in_game = sysmode_mode() == SM_GAME;
    const uint64_t now = plat_usec();
    cardimpl::pdata_menu_time_step(in_game, steps, now);
    const bool in_battle = in_game && (game_flow().flags & cflag::IN_BATTLE) && setup_test_battle_kind() < 0;
    cardimpl::pdata_play_time_step(in_battle, now, steps);
    for (int i = 0; i < steps; ++i) gp_continue_step();
    if (cardimpl::pdata_points_ran_out()) g_block.state |= GP_STATE_RAN_OUT;
    else g_block.state &= ~GP_STATE_RAN_OUT;
}


}  // namespace

GamePointsBlock& game_point_state() { return g_block; }

int game_points_reset(int cabinet_id) {
    if (cabinet_id == -1) {
        const OperatorSetting& op = operator_settings();
        cabinet_id = op.startup_mode >= 2 ? 0 : op.satellite_id - 1;
    }
    g_block = GamePointsBlock{};
    g_block.cabinet_id = cabinet_id;
    g_block.start_time = time_now_utc();
    return cabinet_id;
}

void game_points_task_open() {
    TaskInfo* t = open_task_with(0, GAME_POINTS_TASK_ID, GAME_POINTS_TASK_ID, 5,
                                 {gp_task_init, gp_task_update, nullptr, nullptr}, "game points", 11);
    if (!t) return;
    t->work = &g_block;
    t->flags |= TASK_RUN_PAUSED;
    task_init_now(t);
}

int game_points_current() {
    if (!pdata_is_loaded()) return 1;
    const float gp = pdata_get_game_points();
    if (!std::isfinite(gp)) return 0;
    if (gp >= 2147483647.0f) return 2147483647;
    return gp <= 0.0f ? 0 : int(gp);
}

void game_points_update() {
    pdata_game_points_update();
    ++g_block.updates;
    if (cardimpl::pdata_points_ran_out()) g_block.state |= GP_STATE_RAN_OUT;
    else g_block.state &= ~GP_STATE_RAN_OUT;
}

int card_backup_init() {
    int r = backup_setup();
    launch_block.cabinet_id = game_points_reset(launch_block.cabinet_id);
    return r;
}
