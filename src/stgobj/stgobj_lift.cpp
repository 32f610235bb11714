// Lifts from the player's side: a robot on foot that stands on a lift's platform (a moving
// floor's collision body is the ground under it) hangs on that lift: the hanging state (12)
// with the lift's key, the state the bots read as riding it. The platform's body carries it
// as any ground it stands on (the movement's ground probe follows the moved body). It steps
// off by standing on other ground, or by staying in the air past a short jump's time.
#include <cmath>

#include "base/log.h"
#include "field/machine.h"
#include "movectrl/robctrl.h"
#include "player/player.h"
#include "player/player_system.h"
#include "stgobj/stgobj.h"

namespace {
constexpr int kStateActive = 5;
constexpr int kStateLift = 12;
// A robot in the air this long (a jump on the platform lands within it) has left the lift.
constexpr int kAirFrames = 40;

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

int32_t PlayerSystem::lift_under(int i) const {
    const PlayerWork& w = records_[size_t(i)];
    if (!w.robctrl || !w.robctrl->on_ground || machine_of_player(i) != -1) return -1;
    return stgobj_lift_of_ground(uint32_t(w.robctrl->ground_hit));
}

void PlayerSystem::lift_step(int i) {
    PlayerWork& w = records_[size_t(i)];
    int& air = lift_air_[size_t(i)];
    if (w.state != kStateLift) {
        w.lift_id = -1;
        air = 0;
    }
    if (w.state == kStateActive) {
        const int32_t key = lift_under(i);
        Vec3 at{};
        if (key == -1 || !stgobj_lift_platform(key, &at) || !finite3(at)) return;
        w.state = kStateLift;
        w.lift_id = key;
        log_print(14, "player %d: on lift %d at (%.1f, %.1f, %.1f)\n", i, int(key), double(w.pos.x), double(w.pos.y),
                  double(w.pos.z));
        return;
    }
    if (w.state != kStateLift) return;
    Vec3 at{};
    const bool lift_here = stgobj_lift_platform(w.lift_id, &at);
    const bool standing = w.robctrl && w.robctrl->on_ground;
    if (lift_here && standing && lift_under(i) == w.lift_id) {
        air = 0;
        return;
    }
    if (lift_here && !standing && ++air <= kAirFrames) return;
    log_print(14, "player %d: off lift %d at (%.1f, %.1f, %.1f)\n", i, int(w.lift_id), double(w.pos.x), double(w.pos.y),
              double(w.pos.z));
    w.state = kStateActive;
    w.lift_id = -1;
    air = 0;
}

int32_t player_lift_at(int i) {
    if (i < 0 || i >= kPlayerCount) return -1;
    const PlayerWork& w = player_system().records()[size_t(i)];
    if (w.state == kStateLift) return w.lift_id;
    return w.state == kStateActive ? player_system().lift_under(i) : -1;
}
