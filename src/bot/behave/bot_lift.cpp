// Lifts on the way to a destination: the lift choice and the riding state machine.
#include <atomic>

#include "base/log.h"
#include "bot/bot_world_real.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_move_links.h"
#include "bot/bot_stage.h"
#include "bot/bot_navi_setup.h"
#include "bot/navi/navi.h"
#include "stgobj/stgobj.h"

using namespace bbh;

namespace {

constexpr int kLiftsMax = 1024;

bool has_navi(const BotActionContext& c) { return c.navi && c.navi->cell_count > 0; }

// The route's lift mode: bits 1..2 of its flag word (1 up, 2 down, 0 none).
int lift_mode(const BotActionContext& c) { return int((c.route.flags >> 1) & 3u); }

// The first route cell the navigation set-up gave a lift, -1 none.
int32_t route_lift(const BotActionContext& c) {
    const auto& cells = bot_navi_lists().cells;
    for (int32_t cell : c.route.cells)
        if (cell >= 0 && size_t(cell) < cells.size() && cells[size_t(cell)].lift_id != -1) return cells[size_t(cell)].lift_id;
    return -1;
}

// The position of the field-object lift with that id.
bool lift_position(int32_t id, float out[3]) {
    const int n = bot_stage_lift_count();
    for (int i = 0; i < n && i < kLiftsMax; ++i) {
        float p[3];
        int lid = -1;
        if (bot_stage_lift(i, p, &lid) && lid == id) {
            copy3(out, p);
            return true;
        }
    }
    return false;
}

struct LiftView {
    bool known = false;   // the lift answered its movement and platform
    bool on = false;      // the robot hangs on it
    float move[3] = {}, platform[3] = {};
};
LiftView read_lift(int32_t id, const BotSelfState& s) {
    LiftView v;
    if (id < 0) return v;
    v.known = bot_lift_motion(id, v.move, v.platform);
    if (v.known)
        for (int k = 0; k < 3; ++k) v.move[k] = fin(v.move[k]), v.platform[k] = fin(v.platform[k]);
    v.on = s.lift_id >= 0 && s.lift_id == id;
    return v;
}

// What a ride does, in the log: the bot on the lift and which way, at the other stop, off it.
void ride_log(const BotActionContext& c, const BotSelfState& s, const char* what) {
    const bool up = (c.lift_state >= 1 && c.lift_state <= 3) || (c.lift_state == 7 && c.lift_dir == 4);
    log_print(14, "bot %d: %s the lift going %s (lift %d) at (%.1f, %.1f, %.1f)\n", int(c.player), what, up ? "up" : "down",
              int(c.lift_id), double(s.position[0]), double(s.position[1]), double(s.position[2]));
}

void leave_lift(BotActionContext& c) {
    c.lift_state = 0;
    c.lift_id = -1;
    c.lift_dir = 0;
}

}  // namespace

int32_t bot_lift_choice(BotActionContext& c, float out[3]) {
    if (!(c.flags & BCTX_DEST)) return -1;
    const int32_t recorded = route_lift(c);
    if (recorded != -1) {
        float p[3];
        if (lift_position(recorded, p) && out) copy3(out, p);
        return recorded;
    }
    if (!has_navi(c)) return -1;
    int32_t target = -1;
    c.navi->locate(c.dest_pos, 0, &target);
    if (target < 0 || target >= c.navi->cell_count) return -1;
    const int n = stgobj_point_count();
    const BotSelfState& s = self_of(c);
    int32_t best = -1;
    float bd = BOT_FLT_MAX, bp[3] = {};
    for (int i = 0; i < n && i < kLiftsMax; ++i) {
        float a[3], b[3];
        if (!bot_stage_lift_stop_pair(i, a, b)) continue;
        const float d = d2(a, s.position);
        if (!(d < bd)) continue;
        int32_t far_cell = -1;
        if (!c.navi->locate(b, 0, &far_cell)) continue;   // the far end must lie in a cell
        if (far_cell < 0 || far_cell >= c.navi->cell_count) continue;
        BotNaviRoute r;
        if (!c.navi->route(&r, far_cell, target) || r.cells.empty()) continue;
        bd = d, best = i;
        copy3(bp, a);
    }
    if (best >= 0 && out) copy3(out, bp);
    return best;
}

void bot_lift_riding(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    LiftView v = read_lift(c.lift_id, s);
    const int mode = lift_mode(c);
    if (mode == 0) {
        leave_lift(c);
        return;
    }
    auto stopped = [&] { return std::fabs(v.move[1]) <= 1e-5f; };
    // A stopped lift met on boarding: 3 when its platform is far from the waypoint's height.
    auto stopped_dir = [&] { return std::fabs(v.platform[1] - c.waypoint[1]) > 6.0f ? 3 : 4; };
    if (c.lift_state == 0) {
        if (s.lift_id < 0) {
            c.lift_dir = 0;
            return;
        }
        c.lift_id = s.lift_id;
        v = read_lift(c.lift_id, s);
        c.lift_dir = v.move[1] < 0 ? 2 : 1;
        if (mode == 1 || mode == 2) {
            c.lift_state = mode == 1 ? 3 : 6;
            if (v.known && stopped()) c.lift_dir = stopped_dir();
            ride_log(c, s, "on");
        }
        return;
    }
    if (!v.known) {
        // A lift nobody answers for would keep the bot waiting (its arrival timer rests while
        // it rides): give the lift up.
        static std::atomic<int> logged{0};
        if (logged.fetch_add(1) < 8)
            log_print(4, "bot %d: lift %d does not answer in riding state %d; the lift is given up\n", int(c.player),
                      int(c.lift_id), int(c.lift_state));
        leave_lift(c);
        return;
    }
    if (v.move[1] > 1e-5f) c.lift_dir = 1;
    else if (v.move[1] < -1e-5f) c.lift_dir = 2;
    else if (c.lift_dir == 2) c.lift_dir = 3;
    else if (c.lift_dir == 1) c.lift_dir = 4;
    const float dy = v.platform[1] - s.position[1];
    const bool near = std::fabs(dy) <= 6.0f;
    switch (c.lift_state) {
    case 1:
        if ((stopped() || !(dy > 0)) && near) c.lift_state = 2;
        break;
    case 2:
        if (v.on) c.lift_state = 3, ride_log(c, s, "on");
        break;
    case 3:
        if (stopped() && near && c.lift_dir == 4) c.lift_state = 7, ride_log(c, s, "at the other stop of");
        else if (!v.on) c.lift_state = 1;
        break;
    case 4:
        if (v.move[1] < -1e-5f) c.lift_state = 5;
        break;
    case 5:
        if (v.on) c.lift_state = 6, ride_log(c, s, "on");
        break;
    case 6:
        if (stopped() && near && c.lift_dir == 3) c.lift_state = 7, ride_log(c, s, "at the other stop of");
        else if (!v.on) c.lift_state = 4;
        break;
    case 7:
        if (!v.on) {
            ride_log(c, s, "walks off");
            leave_lift(c);
        }
        break;
    default:
        leave_lift(c);
        break;
    }
}

bool bot_lift_step(BotActionContext& c, BotAction* a) {
    if (c.flags & BCTX_ROUTE) bot_lift_riding(c);
    if (c.lift_state != 1 && c.lift_state != 3 && c.lift_state != 4 && c.lift_state != 6) return false;
    bot_watch_player(c, a, 60, 120, 2);
    return true;
}
