// Boarding, riding and leaving machines from the player's side: on foot, the action button
// with a usable machine in reach asks the game server for a seat; the granted seat (applied
// by the field's machine code) puts the robot in the machine, where it sits at its seat and
// moves with it; the driver's stick drives the vehicle and a seat's weapon turns with the
// rider's aim and fires with its trigger; the action button again (or losing the seat) sets
// it down beside it.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/log.h"
#include "base/quat.h"
#include "field/machine.h"
#include "objective/ctpt_pods.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "player/player_move.h"
#include "player/player_system.h"
#include "model/fldcol.h"

namespace {
constexpr int kStateActive = 5;
constexpr int kStateDownA = 6, kStateDownB = 7;
constexpr int kStateInPod = 10;   // inside a repair pod (a machine of class 0)
constexpr int kStateSeated = 11;  // on a vehicle's seat (classes 1 and 2)
// Where a robot stands after leaving: this far to the machine's right, on its ground.
constexpr float kStepOffSide = 3.0f;
// The ground under that spot is probed from this high above it (the body's centre).
constexpr float kGroundProbeRise = 1.5f;
// The controller's jump and dash buttons: a hovering vehicle's climb and descent.
constexpr uint32_t kBtnJump = 1u << 0, kBtnDash = 1u << 1;
// A seat weapon turns at most this much a frame at full aim stick (radians), and the look
// stick's travel (-1..1) is this much pitch either way, as the robot's own look.
constexpr float kSeatTurnRate = 0.035f;
constexpr float kSeatPitchTravel = 0.5f;

// The machine each player last sat in: where it steps off when the seat is taken away.
std::array<uint32_t, kPlayerCount> g_last_machine = [] {
    std::array<uint32_t, kPlayerCount> keys;
    keys.fill(MACHINE_KEY_NONE);
    return keys;
}();

uint32_t& last_machine(int i) { return g_last_machine[size_t(i)]; }

// A seat asked for and not yet given: the machine, and the frames left in which the action
// button takes the ask back instead of asking again (a robot that turned to something else
// while it waited is not seated later).
constexpr int kAskFrames = 180;
std::array<uint32_t, kPlayerCount> g_asked{};
std::array<int, kPlayerCount> g_ask_frames{};

// Each rider's seat-weapon yaw from the seat's rest (radians), turned by its aim stick.
std::array<float, kPlayerCount> g_seat_yaw{};

bool riding_state(int state) { return state == kStateInPod || state == kStateSeated; }

// A repair pod gives its rider its full life back in this many seconds of riding.
constexpr float kPodRepairSeconds = 4.0f;
constexpr float kPodRepairPerFrame = 1.0f / (kPodRepairSeconds * 60.0f);

// The rider's place: the seat's node on a vehicle, else the machine's own position.
bool seat_pose(uint32_t key, int player, Vec3& pos, float& yaw) {
    const MachineWork* m = machine_find_record(key);
    if (!m) return false;
    pos = m->pos;
    yaw = m->rot.y;
    if (const Vehicle* v = vehicle_find(key)) {
        const int seat = vehicle_find_seat(v, player);
        Vec3 p, a;
        if (seat >= 0 && vehicle_seat_node_pose(seat, 0, v, p, a) && std::isfinite(p.x) && std::isfinite(p.y) &&
            std::isfinite(p.z))
            pos = p;
    }
    return std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z) && std::isfinite(yaw);
}

// A driver giving up its seat lets go of the vehicle's controls: an empty vehicle is still
// simulated by the cabinet that drove it, and would go on with the last stick.
void let_go(uint32_t key, int player) {
    Vehicle* v = vehicle_find(key);
    if (v && v->seat_count >= 1 && (v->seats[0].rider == player || v->seats[0].rider == -1))
        vehicle_set_input(v, VehicleInput{});
}

// The rider's controls in its vehicle: the driver's stick and buttons become the vehicle's
// control block (a fixed type has none), and a seat with a weapon takes the rider's aim and
// trigger.
void ride_controls(uint32_t key, int player, const PlayerCtrlInput& in) {
    Vehicle* v = vehicle_find(key);
    const int seat = vehicle_find_seat(v, player);
    if (seat < 0) return;
    if (seat == 0 && v->block && !(v->block->flags & VTF_IMMOVABLE)) {
        VehicleInput vi;
        vi.axis[0] = in.stick[0];
        vi.axis[1] = in.stick[1];
        vi.axis[2] = in.stick[2];
        vi.ascend = (in.on & kBtnJump) ? 1 : 0;
        vi.descend = (in.on & kBtnDash) ? 1 : 0;
        vehicle_set_input(v, vi);
    } else if (v->seat_count >= 1 && v->seats[0].rider == -1) {
        let_go(key, player);  // moved over from the driver's seat
    }
    if (!vehicle_get_seat_weapon(v, seat)) return;
    float& yaw = g_seat_yaw[size_t(player)];
    const float turn = std::isfinite(in.stick[2]) ? std::clamp(in.stick[2], -1.0f, 1.0f) : 0.0f;
    const float look = std::isfinite(in.stick[3]) ? std::clamp(in.stick[3], -1.0f, 1.0f) : 0.0f;
    yaw = angle_wrap_pi(yaw - turn * kSeatTurnRate);  // the stick to the right turns it right
    // The look's pitch is positive downwards; the seat's aim pitch upwards.
    const float aim[2] = {-look * kSeatPitchTravel, yaw};
    vehicle_seat_aim(seat, aim, *v);
    vehicle_seat_fire(*v, seat, 1, (in.on & PLAYER_BTN_FIRE) ? 1 : 0, VehicleTarget{});
}

}  // namespace

bool PlayerSystem::machine_controls(int i, const PlayerCtrlInput& in) {
    PlayerWork& w = records_[size_t(i)];
    const int32_t key = machine_of_player(i);
    const bool pressed = (in.trigger & PLAYER_BTN_ACTION) != 0;
    int& ask_left = g_ask_frames[size_t(i)];
    if (key == -1) {
        // The seat was taken away (the machine destroyed, another player seated over us).
        if (riding_state(w.state)) let_go(last_machine(i), i), machine_step_off(i);
        if (ask_left > 0) --ask_left;
        if (w.state == kStateActive && pressed) {
            if (ask_left > 0) {
                machine_withdraw(g_asked[size_t(i)], i);
                ask_left = 0;
                log_print(14, "player %d: takes back its ask for machine %08x\n", i, unsigned(g_asked[size_t(i)]));
                return false;
            }
            const int32_t k = machine_find_enterable(i);
            if (k != -1 && machine_is_available(uint32_t(k), i)) {
                machine_enter(uint32_t(k), i);
                g_asked[size_t(i)] = uint32_t(k);
                ask_left = kAskFrames;
                log_print(14, "player %d: asks to board machine %08x\n", i, unsigned(k));
            }
        }
        return false;
    }
    ask_left = 0;
    last_machine(i) = uint32_t(key);
    if (w.state == kStateDownA || w.state == kStateDownB) {
        // A robot downed in its seat falls out of the machine.
        let_go(uint32_t(key), i);
        machine_leave(uint32_t(key), i);
        return false;
    }
    // A press on the frame the seat arrives asked for it (a bot presses while it waits): it
    // does not take the robot straight out again.
    bool boarding = false;
    if (w.state == kStateActive) {
        boarding = true;
        w.state = machine_type_class(uint32_t(key)) == 0 ? kStateInPod : kStateSeated;
        w.velocity = Vec3{};
        g_seat_yaw[size_t(i)] = 0.0f;
        log_print(14, "player %d: boards machine %08x\n", i, unsigned(key));
    }
    if (!riding_state(w.state)) return false;
    if (pressed && !boarding) {
        let_go(uint32_t(key), i);
        machine_leave(uint32_t(key), i);
        machine_step_off(i);
        return false;
    }
    ride_controls(uint32_t(key), i, in);
    if (w.state == kStateInPod) pod_tend(i, uint32_t(key));
    Vec3 pos;
    float yaw = 0.0f;
    if (seat_pose(uint32_t(key), i, pos, yaw)) {
        w.prev_pos = w.pos;
        w.pos = pos;
        w.view_angles.y = yaw;
    }
    return true;
}

void PlayerSystem::pod_tend(int i, uint32_t key) {
    const PlayerWork& w = records_[size_t(i)];
    ctpt_pod_request_open(key);  // the pod opens for as long as it is used
    // A destroyed pod mends nothing; a whole robot stays as it is.
    MachineRef ref = machine_ref_none();
    if (!machine_find(key, ref) || !(machine_get_life_ratio(ref) > 0.0f)) return;
    if (w.life < w.life_max) player_repair_ratio(i, kPodRepairPerFrame, 1.0f);
}

void PlayerSystem::machine_step_off(int i) {
    PlayerWork& w = records_[size_t(i)];
    w.state = kStateActive;
    Vec3 pos = w.pos;
    float yaw = w.view_angles.y;
    if (const MachineWork* m = machine_find_record(last_machine(i))) {
        yaw = m->rot.y;
        // The machine's right side, level with its base.
        pos = Vec3{m->pos.x + std::cos(yaw) * kStepOffSide, m->pos.y, m->pos.z - std::sin(yaw) * kStepOffSide};
    }
    last_machine(i) = MACHINE_KEY_NONE;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z) || !std::isfinite(yaw)) pos = w.pos, yaw = 0.0f;
    // No ground below the spot (a vehicle driven off the field's edge and destroyed under
    // it): set down there the robot would only fall on, so it goes back to a spawn spot, as
    // a relocation does.
    float ground = 0.0f;
    if (!fldcol_ground_height(Vec3{pos.x, pos.y + kGroundProbeRise, pos.z}, &ground)) {
        w.velocity = Vec3{};
        w.spawn_pending = 1;
        log_print(14, "player %d: leaves its machine over no ground at (%.1f, %.1f, %.1f): back to a spawn spot\n", i,
                  double(pos.x), double(pos.y), double(pos.z));
        return;
    }
    robot_place(i, pos, yaw);
    log_print(14, "player %d: leaves its machine at (%.1f, %.1f, %.1f)\n", i, double(pos.x), double(pos.y), double(pos.z));
}

void PlayerSystem::machine_give_up(int i) {
    const PlayerWork& w = records_[size_t(i)];
    const int32_t key = machine_of_player(i);
    if (key != -1) {
        let_go(uint32_t(key), i);
        machine_leave(uint32_t(key), i);
    } else if (g_ask_frames[size_t(i)] > 0) {
        machine_withdraw(g_asked[size_t(i)], i);  // a seat on its way would seat it again
    }
    g_ask_frames[size_t(i)] = 0;
    if (riding_state(w.state)) machine_step_off(i);
}

void PlayerSystem::machine_forget(int i) {
    const PlayerWork& w = records_[size_t(i)];
    const int32_t key = machine_of_player(i);
    if (key != -1 && (w.flags & pflag::HERE)) machine_leave(uint32_t(key), i);
    last_machine(i) = MACHINE_KEY_NONE;
    g_ask_frames[size_t(i)] = 0;
}

int32_t player_machine_at(int i) {
    if (i < 0 || i >= kPlayerCount) return -1;
    if (const int32_t in = machine_of_player(i); in != -1) return in;
    const int state = player_system().records()[size_t(i)].state;
    return state == 2 || state == kStateActive ? machine_find_enterable(i) : -1;
}
