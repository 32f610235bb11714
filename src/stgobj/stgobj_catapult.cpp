// Catapults from the player's side: on foot, the action button on a launcher's pad throws the
// robot along the launcher's path (the movement's launch request with the launcher's facing,
// elevation and speed); the robot flies in the catapult state until it is on the ground again.
#include <cmath>

#include "base/log.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "player/player.h"
#include "player/player_move.h"
#include "player/player_system.h"
#include "stgobj/stgobj.h"

namespace {
constexpr int kStateActive = 5;
constexpr int kStateCatapult = 13;
// A flight is over once the robot stands again after at least this many frames in the air
// (the launch frame itself may still read the ground), or after the longest flight.
constexpr int kLeaveGroundFrames = 10;
constexpr int kLongestFlight = 600;

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

int PlayerSystem::launcher_at(int i) const {
    const PlayerWork& w = records_[size_t(i)];
    if (w.state != kStateActive || !w.robctrl) return -1;
    const int n = stgobj_launcher_touch(i);
    const StgLauncher* l = stgobj_launcher(n);
    // A launcher that throws nothing (no speed) is no catapult to ride.
    return l && std::isfinite(l->launch_speed) && l->launch_speed > 0.0f && finite3(l->rot) && finite3(l->aim_pos) ? n : -1;
}

void PlayerSystem::launcher_controls(int i, const PlayerCtrlInput& in) {
    PlayerWork& w = records_[size_t(i)];
    if (w.state != kStateCatapult) {
        w.catapult_id = -1;
        flight_frames_[size_t(i)] = 0;
    }
    if (w.state != kStateActive || !(in.trigger & PLAYER_BTN_ACTION)) return;
    const int n = launcher_at(i);
    const StgLauncher* l = stgobj_launcher(n);
    if (!l) return;
    RobCtrlHolder h = w.robctrl;
    if (!robctrl_request_launch(&h, &l->aim_pos, &l->rot, l->launch_elevation, l->launch_speed)) {
        log_print(14, "player %d: launcher %d refused the throw\n", i, n);
        return;
    }
    w.state = kStateCatapult;
    w.catapult_id = n;
    flight_frames_[size_t(i)] = 0;
    log_print(14, "player %d: thrown by launcher %d from (%.1f, %.1f, %.1f)\n", i, n, double(w.pos.x), double(w.pos.y),
              double(w.pos.z));
}

void PlayerSystem::launcher_flight_step(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (w.state != kStateCatapult) return;
    int& frames = flight_frames_[size_t(i)];
    ++frames;
    const bool landed = frames > kLeaveGroundFrames && w.robctrl && !robctrl_airborne(*w.robctrl);
    if (!landed && frames < kLongestFlight) return;
    log_print(14, "player %d: lands from launcher %d at (%.1f, %.1f, %.1f) after %d frames\n", i, int(w.catapult_id),
              double(w.pos.x), double(w.pos.y), double(w.pos.z), frames);
    w.state = kStateActive;
    w.catapult_id = -1;
    frames = 0;
}

int32_t player_catapult_at(int i) {
    if (i < 0 || i >= kPlayerCount) return -1;
    const PlayerWork& w = player_system().records()[size_t(i)];
    return w.state == kStateCatapult ? w.catapult_id : player_system().launcher_at(i);
}
