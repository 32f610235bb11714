// The player side of the cockpit HUD: every record owns one object, made when the
// record is set up, fed a copy of this frame's values and updated by the player
// update, drawn by the player task's draw step and destroyed with the record. Only the
// own, entered player's object is active, so on a cabinet only the pilot's shows.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/cockpit.h"
#include "movectrl/robctrl.h"
#include "player/player_system.h"

namespace {
constexpr int kStateWarping = 4;

constexpr int32_t kNoArms = 1011;

// Who defeated the robot, from its last damage (source, then the shot's arms): a player as
// the source names the killer and its weapon; any other source (an enemy, a field object)
// names none. The defeat window reads it once, as the robot goes down.
CockpitDefeat defeat_of(const PlayerWork& w, const CockpitDefeat& constructed) {
    CockpitDefeat d = constructed;
    const int32_t source = w.last_damage.words[0], value = w.last_damage.words[1];
    if (w.last_damage.flag || source < 0 || source >= kPlayerCount) return d;
    d.killer = source;
    d.defeat_kind = 1;
    d.defeat_weapon = value >= 0 && value < kNoArms ? value : kNoArms;
    return d;
}

// The side of the robot a hit came from, by where its attacker stands: a player attacker
// more than 30 degrees off the robot's line of sight is on its right (1) or left (2), one
// ahead or behind 0; another attacker (an enemy, a field object) 0, the cockpit finding its
// place; no attacker at all 3 (no direction).
int hit_side_of(const PlayerWork& w, int attacker, const PlayerWork* by) {
    if (attacker == -1) return 3;
    if (!by) return 0;
    const float pos[3] = {w.pos.x, w.pos.y, w.pos.z};
    const float d = cockpit_heading_difference(pos, w.view_angles.y, by->pos);  // above 0: to the left
    constexpr float kSide = 0.5235988f, kBack = 2.6179939f;                    // 30 and 150 degrees
    const float a = std::fabs(d);
    if (!(a > kSide && a < kBack)) return 0;
    return d > 0 ? 2 : 1;
}

// Detected: a detection countdown of another side than the robot's own runs (a detection
// marks the robot for every side's slot, or for the detector's).
bool detected(const PlayerWork& w) {
    for (int k = 0; k < int(sizeof w.detect_timer / sizeof w.detect_timer[0]); ++k)
        if (k != w.team && w.detect_timer[k] > 0) return true;
    return false;
}

uint32_t cockpit_flags(const PlayerWork& w) {
    uint32_t f = 0;
    if (w.flags & pflag::OWN) f |= CKF_OWN;
    if (w.flags & pflag::ENTERED) f |= CKF_ENTERED;
    if (detected(w)) f |= CKF_DETECTED;
    return f;
}
}  // namespace

void PlayerSystem::cockpit_create(int i) {
    PlayerWork& w = records_[size_t(i)];
    hud_destroy(&w.cockpit);
    // A zeroed input with only the own-player and entered bits: the object decides once,
    // here, whether it is active for its whole life.
    CockpitHudInput in{};
    in.flags = cockpit_flags(w) & (CKF_OWN | CKF_ENTERED);
    hud_create(&in, &w.cockpit);
}

void PlayerSystem::cockpit_update(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!w.cockpit) return;
    CockpitHudInput in;
    cockpit_input_construct(&in);
    in.player = i;
    in.team = w.team;
    in.state = w.state;
    in.armor = in.armor_trail = w.life;
    in.armor_max = w.life_max;
    in.name_text = w.name;
    // Every player holding a lock or a multi-lock on the robot: the cockpit's lock-on status
    // and warning.
    in.lock_mask = w.lockon_by_mask | w.multilock_by_mask;
    // The boost gauge is the movement's energy; while it is locked after running out, the
    // frames of the lock left are the overheat. A record without a controller shows it full.
    in.boost = 1.0f;
    if (const RobCtrl* c = w.robctrl) {
        in.boost = c->energy_max > 0.0f ? std::clamp(c->energy / c->energy_max, 0.0f, 1.0f) : 0.0f;
        in.overheat = std::max(0, c->energy_lock);
    }
    in.position[0] = w.pos.x, in.position[1] = w.pos.y, in.position[2] = w.pos.z;
    in.rotation[0] = w.view_angles.x, in.rotation[1] = w.view_angles.y, in.rotation[2] = w.view_angles.z;
    in.item_target = in.player_target = -1;
    in.warp_target = -1;
    // Nothing in reach to board or set up (a zero would name machine, lift or bunker 0).
    in.machine_ok = in.machine_ng = in.lift_key = in.catapult_key = in.bunker_ok = in.bunker_ng = -1;
    // The machine within reach of a robot on foot: the prompt to board it, or the refusal
    // when it cannot be used now (full, or held by the other side).
    if ((w.state == 2 || w.state == 5) && machine_of_player(i) == -1) {
        const int32_t key = machine_find_enterable(i);
        if (key != -1) (machine_is_available(uint32_t(key), i) ? in.machine_ok : in.machine_ng) = key;
    }
    if (w.state == 5 && machine_of_player(i) == -1) in.catapult_key = player_system().launcher_at(i);
    // The satellite bunker within reach of a robot on foot: "ok" when a pick-up would be
    // taken (the marker's own rule: vital left, neutral or of our side, lying in the field),
    // else the refusal, whose reason the cockpit reads from the marker. The one this robot
    // carries is not offered.
    if ((w.state == 2 || w.state == 5) && machine_of_player(i) == -1) {
        const int32_t key = marker_find_pickable(i);
        MarkerRef m = nullptr;
        if (key != -1 && marker_get_carrier(uint32_t(key)) != i && marker_find(m, uint32_t(key))) {
            const bool usable = m->vital > 0 && (m->team == -1 || m->team == w.team) && marker_get_class(m) == 1;
            (usable ? in.bunker_ok : in.bunker_ng) = key;
        }
    }
    in.defeat = defeat_of(w, in.defeat);
    // The last hit's attacker (the damage record's source) and, on the frame after damage,
    // the hit itself: the cockpit's damage ring turns towards the attacker and the screen
    // flashes red.
    in.attacker = w.last_damage.words[0];
    in.hit = w.cockpit_hit;
    const bool by_player = in.attacker >= 0 && in.attacker < kPlayerCount && in.attacker != i;
    in.hit_side = hit_side_of(w, in.attacker, by_player ? &records_[size_t(in.attacker)] : nullptr);
    w.cockpit_hit = 0;
    in.flags = cockpit_flags(w);
    cockpit_input_copy(&w.cockpit->input, &in);
    cockpit_hud_update(w.cockpit);
    // This cabinet's pilot's weapons are the ones the weapon display and the sight show
    // (hud bits 0, 1 and 2: the panel, the sight with its gauges, and the weapon's name
    // popping up under the sight when the pilot changes weapon).
    if ((in.flags & (CKF_OWN | CKF_ENTERED)) == (CKF_OWN | CKF_ENTERED) && w.arms_unit) {
        arms_task_set_hud_units(nullptr, &w.arms_unit);
        arms_task_set_hud_bits(7u);
    }
    // The robot warps by a state of its own; our player code starts no warp from the
    // button, so the HUD is told only whether one runs.
    if (w.state == kStateWarping) {
        w.cockpit->warp_countdown = 0;
        w.cockpit->warp_accepted = 1;
    }
}

void PlayerSystem::draw_frame() {
    for (PlayerWork& w : records_)
        if (w.cockpit && w.state != 0) cockpit_hud_draw(w.cockpit);
}

PlayerSystem::~PlayerSystem() {
    release_all_robots();
    for (PlayerWork& w : records_) hud_destroy(&w.cockpit);
}
