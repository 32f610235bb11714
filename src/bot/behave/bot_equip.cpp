// Field equipment use (catapults, repair pods, lifts), relocation and the respawn choice.
#include "base/log.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_links.h"
#include "bot/bot_team.h"
#include "player/player_services.h"
#include "player/player_work.h"

using namespace bbh;

namespace {

constexpr uint32_t kLaunched = 0x200u, kHanging = 0x400u, kInPod = 0x800u, kAction = 0x20000u;

void press_once(BotAction* a, uint32_t bit) {
    if (a && a->cmd[0] && !(a->cmd[2] && (a->cmd[2]->buttons & bit))) a->cmd[0]->buttons |= bit;
}
void drop_destination(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return;
    c.route_state = 0;
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
}

}  // namespace

int bot_use_catapult(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    int r;
    if (!(c.flags & kLaunched)) {
        if (s.state == 13) {
            c.flags |= kLaunched;
            drop_destination(c);
            return 1;
        }
        if (s.catapult_id != c.dest_id) return 0;
        press_once(a, kAction);
        return 1;
    }
    if (s.state != 13 && s.height > 4.0f && s.height < 10.0f) r = 1;   // the special's charge decides (not built)
    else r = (s.status & BSELF_AIRBORNE) ? 1 : 2;
    if (r == 2) c.flags &= ~kLaunched;
    if (c.flags & (BCTX_WATER | 0x400000u)) bot_boost(c, a, 0.0f, 0.3f);
    return r;
}

int bot_use_repairpod(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    if (c.flags & kInPod) {
        if (s.state == 10) return 1;
        c.flags &= ~kInPod;
        return 2;
    }
    if (s.state == 10) {
        c.flags |= kInPod;
        drop_destination(c);
        return 1;
    }
    if (s.machine_id >= 0 && bot_machine_is_class0(c)) {
        press_once(a, kAction);
        return 1;
    }
    return 0;
}

int bot_use_lift(BotActionContext& c, BotAction* a) {
    const BotSelfState& s = self_of(c);
    if (!(c.flags & kHanging)) {
        if (s.state == 12) {
            c.flags |= kHanging;
            drop_destination(c);
            return 1;
        }
        if (s.lift_id != c.dest_id) return 0;
        press_once(a, kAction);
        return 1;
    }
    if (s.state == 12) return 1;
    c.flags &= ~kHanging;
    return 2;
}

bool bot_relocation_allowed(const BotActionContext& c) {
    const int bk = battle_kind();
    if (bk != 5 && bk != 6) return true;
    return bot_time_left() > 30.0f && !(self_of(c).status & 0x800000u);
}

void bot_request_relocation(BotActionContext& c) {
    PlayerWork* w = c.player >= 0 && c.player < 24 ? player_services().get_player_work(c.player) : nullptr;
    if (w) w->flags2 |= 0x10000u;
}

int bot_select_respawn_point(BotActionContext& c) {
    BotWork* w = work_of(c);
    if (!w) return 0;
    if (w->respawn_spot >= 0 || w->respawn_marker >= 0) return 1;
    const BotSelfState& s = self_of(c);
    const int team = s.team;
    int choice = -1;
    // The friendly point nearest to the enemy core, else a random own point, else the base.
    float core[3], p[3];
    int32_t id = -1;
    if (bot_target_find_nearest(BTK_ENEMY_CORE, c, s.position, core, &id) &&
        bot_target_find_nearest(BTK_FRIEND_CP, c, core, p, &id))
        choice = id;
    if (choice < 0) choice = bot_random_cp(team == 0 ? 1u : team == 1 ? 2u : 0u, -1);
    if (choice < 0 && (team == 0 || team == 1) && cp_team(team) == team) choice = team;
    w->respawn_spot = choice;
    w->respawn_marker = -1;
    return choice >= 0 ? 1 : 0;
}

void bot_down_step(BotWork* w, int32_t limit) {
    if (!w) return;
    const BotSelfState& s = w->self;
    if (s.state != 3 && s.state != 4) {
        w->down_ticks = 0;
        w->down_logged = 0;
        w->respawn_spot = w->respawn_marker = -1;
        return;
    }
    w->down_ticks += w->d.elapsed > 0 ? w->d.elapsed : 1;
    if (w->respawn_spot < 0 && w->respawn_marker < 0) bot_select_respawn_point(w->runner.ctx);
    if (w->down_ticks > limit && !w->down_logged) {
        w->down_logged = 1;
        log_print(4, "bot %d: down for %d ticks with no respawn point (at %.1f, %.1f, %.1f)\n", int(w->player),
                  int(w->down_ticks), double(s.position[0]), double(s.position[1]), double(s.position[2]));
    }
}
