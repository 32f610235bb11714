// Attack and repair bits (kind 16): small drones riding in the four slots of a launcher part
// on their owner's robot. A bit leaves its slot, flies to a point by its target, fires a set
// number of shots (repair bits repair) and flies home; attack bits end on arrival, repair bits
// dock first. A slot is held by the live bit that claimed it, so a bit that goes, however it
// goes, gives its slot back.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "core/frametiming.h"
#include "field/objaccess.h"
#include "enemy/boss/ene_boss.h"
#include "field/item_internal.h"
#include "field/machine.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/colworld.h"

using namespace item_detail;

namespace {

constexpr float kDockFrames = 19.0f;  // 0.32 s
// The order matters: bit_update takes every phase below kReturn as outward bound. Attack bits go
// from kLaunch straight to kApproach and from kReturn to kDead; only repair bits pass through
// kUndock, kLeave and kDock.
enum Phase { kLaunch, kUndock, kLeave, kApproach, kAim, kFire, kReturn, kDock, kDead };
// kind_data: [0] slot, [1] shots fired, [2..4] leg start position, [5..7] leg start angles,
// [8] fastened with the owner to an enemy of category 2.
enum { kSlot = 0, kShots = 1, kStartPos = 2, kStartRot = 5, kFastened = 8 };

// The attack offsets by target group (players, vehicles, type-0 plants, six boss kinds, enemy
// objects of target attribute 2 and 1) and slot.
const Vec3 kOffsets[11][4] = {
    {{-3, 4.5f, 3}, {3, 4.5f, -3}, {3, 4.5f, 3}, {-3, 4.5f, -3}},
    {{-6, 9, 6}, {6, 9, -6}, {6, 9, 6}, {-6, 9, -6}},
    {{-3, 13, 3}, {3, 13, -3}, {3, 13, 3}, {-3, 13, -3}},
    {{-1, 4.5f, 1}, {1, 4.5f, -1}, {1, 4.5f, 1}, {-1, 4.5f, -1}},
    {{-3, 3, -12}, {3, 3, -12}, {3, -3, -12}, {-3, -3, -12}},
    {{-15, 25, -25}, {-5, 25, -25}, {5, 25, -25}, {15, 25, -25}},
    {{-3, 3, -8}, {3, 3, -8}, {3, -3, -8}, {-3, -3, -8}},
    {{-5, 5, -15}, {5, 5, -15}, {-5, -5, -15}, {5, -5, -15}},
    {{-3, 3, -7}, {3, 3, -7}, {3, -3, -7}, {-3, -3, -7}},
    {{-3, 20, 3}, {3, 20, -3}, {3, 20, 3}, {-3, 20, -3}},
    {{-3, 10, 3}, {3, 10, 3}, {3, -10, 3}, {-3, -10, 3}},
};

// Seconds to whole frames at 60 a second, held to 0..600 s. A NaN comes out as 0, because fmax
// returns its other argument. 0.32 s gives floor(19.2) = 19 frames.
float frames_of(float seconds) { return std::floor(std::fmin(std::fmax(seconds, 0.0f), 600.0f) * 60.0f); }
bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 get3(const ItemWork& it, int at) { return {it.kind_data[at], it.kind_data[at + 1], it.kind_data[at + 2]}; }
void put3(ItemWork& it, int at, const Vec3& v) {
    it.kind_data[at] = v.x, it.kind_data[at + 1] = v.y, it.kind_data[at + 2] = v.z;
}

bool repair_bit(const ItemWork& it) {
    const int a = it.def->arms_id;
    return a == 944 || a == 945 || a == 946 || a == 999;
}
// The length of the flight out and of the flight home. The minimum of one frame keeps the division
// in bit_update's leg step from dividing by zero.
float leg_frames(const ItemWork& it) { return std::max(1.0f, frames_of(param(it, 2))); }
// The record's rate is in shots per minute: 600 gives 60 * (60 / 600) = 6 frames between shots. A
// rate of zero or less falls back to 9.6 frames.
float shot_interval(const ItemWork& it) {
    const int rate = get_arms_record(it.def->arms_id, (it.flags & IF_ALT_MODE) != 0).fire_rate;
    return rate > 0 ? 60.0f * (60.0f / float(rate)) : 60.0f * 0.16f;
}
int shots_per_sortie(const ItemWork& it) { return std::clamp(int(param(it, 0)), 0, 1000); }

int launcher_type(int arms_id) {
    switch (arms_id) {
    case 292: return 271;
    case 293: return 272;
    case 442: return 378;
    case 619: return 496;
    case 788: return 664;
    case 944: return 797;
    case 945: return 798;
    case 946: return 799;
    case 999: return 849;
    default: return 270;
    }
}

// Looked up afresh on each call from the owner's robot model; 0 when the owner is outside 0..23,
// has no model or carries no such launcher.
uint32_t launcher_of(const ItemWork& it) {
    const PlayerWork* w = it.owner >= 0 && it.owner < 24 ? get_player_work(it.owner) : nullptr;
    return w && w->robot_model ? rob_act_find_by_value(w->robot_model, launcher_type(it.def->arms_id)) : 0;
}

struct SlotScan {
    const ItemWork* self;
    int owner, launcher;
    uint32_t taken;
};

// The slots of the owner's launcher that other live bits hold.
uint32_t slots_taken(const ItemWork& it) {
    // Slots are compared by launcher type, not by arms id, so bits of different arms that share a
    // launcher type also share its four slots.
    SlotScan s{&it, it.owner, launcher_type(it.def->arms_id), 0};
    item_for_each(
        [](ItemWork& other, void* user) {
            auto& s = *static_cast<SlotScan*>(user);
            if (&other == s.self || other.kind != 16 || !(other.flags & IF_LIVE) || (other.flags & IF_DEAD) ||
                other.owner != s.owner || launcher_type(other.def->arms_id) != s.launcher)
                return true;
            // A cleared bit holds slot -1, which fails the range test and so claims nothing.
            const int slot = int(other.kind_data[kSlot]);
            if (slot >= 0 && slot < 4) s.taken |= 1u << slot;
            return true;
        },
        &s);
    return s.taken;
}

// The slot node of the launcher: its world position and angles.
bool home_of(const ItemWork& it, uint32_t launcher, Vec3& pos, Vec3& rot, Vec3& axis) {
    const OsoHandle inst = launcher ? rob_act_get_instance(launcher) : 0;
    if (!inst) return false;
    const int slot = std::clamp(int(it.kind_data[kSlot]), 0, 3);
    const char* names[4] = {"BIT_DUMMY01", "BIT_DUMMY02", "BIT_DUMMY03", "BIT_DUMMY04"};
    const int n = oso_find_node_exact(inst, names[slot]);
    const OsoNode* node = n > 0 ? oso_get_node_matrix(n, inst) : nullptr;
    if (!node) return false;
    const Mat4& m = node->world;
    // The translation sits in elements 3, 7 and 11. Elements 2, 6 and 10 are the node's local z
    // axis, along which repair bits leave and dock.
    pos = {m.m[3], m.m[7], m.m[11]};
    axis = {m.m[2], m.m[6], m.m[10]};
    // Written as a negated comparison so that a NaN length also falls back to straight up.
    if (!(vec_normalize(axis) > 1e-5f)) axis = {0, 1, 0};
    Vec3 scale{};
    oso_get_node_world(n, inst, nullptr, &rot, &scale);
    return finite3(pos) && finite3(rot);
}

// The target's point: a player's chest unless the player is down.
bool target_point(const ItemWork& it, Vec3& out) {
    const uint32_t t = it.aim_target;
    // A handle whose top four bits are all set means no target.
    if (t >= 0xF0000000u) return false;
    if ((t >> 28) == OBJ_KIND_PLAYER) {
        const int p = int(t & 0xFFFFFFFu);
        Mat4 m;
        if (p < 24 && !is_player_down(p) && get_player_bone2_matrix(p, m)) {
            out = {m.m[3], m.m[7], m.m[11]};
            if (finite3(out)) return true;
        }
    }
    return obj_handle_position(t, &out) && finite3(out);
}

// Gives the row of kOffsets. For an enemy it depends on the boss kind present, not on the target
// itself: boss kinds 0..5 take rows 3..8, so kind 2 takes row 5. Whatever is not recognised takes
// row 0.
int target_group(const ItemWork& it) {
    const uint32_t t = it.aim_target;
    switch (t >> 28) {
    case OBJ_KIND_MACHINE:
        if (const MachineWork* m = machine_find_record(t)) return m->cls == 2 ? 1 : 0;
        return 0;
    case OBJ_KIND_FIELD_OBJECT:
        if (const PlantRecord* p = plant_find(int32_t(t))) return p->type == 0 ? 2 : 0;
        return 0;
    case OBJ_KIND_ENEMY: {
        const int boss = ene_present_boss_kind();
        return boss >= 0 && boss < 6 ? 3 + boss : 0;
    }
    default:
        return 0;
    }
}

void look_at(ItemWork& it, const Vec3& at) {
    Vec3 d = vec3_sub(at, it.pos);
    // With the target practically on top of the bit there is no direction to take, so the old
    // heading stays.
    if (!(vec_normalize(d) > 1e-5f)) return;
    it.dir = d;
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    // Pitch is negative for a target above, and yaw is 0 along +z. A direction of (1, 0, 0) gives
    // a pitch of 0 and a yaw of 90 degrees.
    it.rot = {-std::atan2(d.y, h), std::atan2(d.x, d.z), 0};
}

// A leg is interpolated from this stored start rather than stepped, so it must be called while
// it.pos and it.rot still hold the place the bit leaves from.
void start_leg(ItemWork& it, int phase, float frames) {
    put3(it, kStartPos, it.pos);
    put3(it, kStartRot, it.rot);
    it.phase = phase;
    it.timer = frames;
}

void turn_home(ItemWork& it, bool report) {
    start_leg(it, kReturn, leg_frames(it));
    if (report) {
        // Cleared before the report goes out: on a cabinet that does not control the owner,
        // bit_update turns an outward bit home when it finds no target.
        it.aim_target = ITEM_KEY_NONE;
        item_report_update(it, true);
    }
}

// On the owner's cabinet: whether the target is no longer worth the sortie.
bool target_done(const ItemWork& it) {
    const uint32_t t = it.aim_target;
    if ((t >> 28) == OBJ_KIND_PLAYER && t < 0xF0000000u) {
        // The low 28 bits are the player number. A number of 24 or more gets no work record and so
        // counts as done.
        const int p = int(t & 0xFFFFFFFu);
        const PlayerWork* w = p < 24 ? get_player_work(p) : nullptr;
        if (!w) return true;
        if (player_no_support(p) || player_is_state7(p)) return true;
        if (w->state == 4 && !(w->flags2 & pflag2::IN_HITS)) return true;
        if (!repair_bit(it) && is_player_down(p)) return true;
        // The test on life_max keeps a player whose maximum is still zero from passing as fully
        // repaired.
        if (repair_bit(it) && w->life_max > 0 && w->life >= w->life_max) return true;
    }
    return repair_bit(it) && it.owner >= 0 && player_arms_exhausted(it.owner);
}

void fire_shot(ItemWork& it) {
    // Only the controlling cabinet fires, but the caller counts the shot everywhere, so each copy
    // of the bit reaches its last shot by its own count.
    if (!controlled_here(it.owner)) return;
    Vec3 at{};
    ArmsUnit* u = static_cast<ArmsUnit*>(it.arms);
    if (!u) u = player_current_arms_unit(it.owner);
    if (!u || !target_point(it, at)) return;
    TargetSet none;
    target_set_init(none);
    arms_unit_fire_at_point(*u, at, none);
    it.flags |= IF_FIRED;
}

void bit_init(ItemWork& it) {
    const uint32_t taken = slots_taken(it);
    int slot = -1;
    for (int s = 0; s < 4 && slot < 0; ++s)
        if (!(taken & (1u << s))) slot = s;
    if (slot < 0 || !launcher_of(it)) mark_dead(it);  // no slot to be had: it ends at once
    // Without a free slot, -1 is clamped to 0 here. That takes slot 0 from nobody, since
    // slots_taken passes over dead items.
    it.kind_data[kSlot] = float(std::clamp(slot, 0, 3));
    it.scale = 0.8f;
}

void bit_clear(ItemWork& it) { it.kind_data[kSlot] = -1; }  // the slot is free again

void bit_update(ItemWork& it) {
    const uint32_t launcher = launcher_of(it);
    Vec3 home{}, home_rot{}, axis{0, 1, 0};
    // Home is worked out anew each frame because the robot moves. If the launcher or its slot node
    // is gone, the bit has nowhere to return to and ends in whatever phase it is.
    if (!launcher || !home_of(it, launcher, home, home_rot, axis)) {
        mark_dead(it);
        it.phase = kDead;
        return;
    }
    const bool here = controlled_here(it.owner);
    const bool repair = repair_bit(it);
    const bool out_phase = it.phase == kApproach || it.phase == kAim || it.phase == kFire;
    if (!here && out_phase && it.aim_target >= 0xF0000000u) turn_home(it, false);
    // Checked only while hovering: a target that is done during the approach does not stop the
    // flight, and the bit turns back after it arrives.
    if (here && (it.phase == kAim || it.phase == kFire) && target_done(it)) turn_home(it, true);

    Vec3 target{};
    const bool have_target = target_point(it, target);
    Vec3 goal = it.pos;
    bool leg = false;
    switch (it.phase) {
    case kLaunch:
        it.kind_data[kShots] = 0;
        put3(it, kStartPos, home);
        put3(it, kStartRot, home_rot);
        it.pos = home;
        if (here) {
            player_arms_notify(it.owner, it.def->arms_id, 1, false, false);
            item_report_update(it, false);
        }
        rob_act_bit_launch(launcher, have_target ? target : home, true);
        if (repair) {
            it.phase = kUndock;
            it.timer = kDockFrames;
        } else {
            play_cue(65923, it.pos);
            it.phase = kApproach;
            it.timer = leg_frames(it);
        }
        break;
    case kUndock:
        it.pos = vec3_add(home, vec3_scale(axis, 0.7f));
        it.timer -= it.step;
        // Both conditions must hold: the dock time has run out and the launcher has left state 1.
        // Until then the bit keeps riding on the moving slot.
        if (it.timer <= 0 && rob_act_bit_state(launcher) != 1) {
            put3(it, kStartPos, it.pos);
            it.phase = kLeave;
            it.timer = kDockFrames;
        }
        break;
    case kLeave:
        goal = vec3_add(home, vec3_scale(axis, 0.25f));
        leg = true;
        it.timer -= it.step;
        // start_leg changes phase and timer before the leg step below runs, so that step sees a
        // fraction of 0 and the bit stays where it is for this frame. turn_home works the same
        // way.
        if (it.timer <= 0) start_leg(it, kApproach, leg_frames(it));
        break;
    case kApproach: {
        // Worked out again each frame, so the leg bends towards a target that moves and still ends
        // on its point.
        goal = bit_attack_point(it, int(it.kind_data[kSlot]), it.kind_data[kFastened] != 0);
        leg = true;
        it.timer -= it.step;
        if (here && colworld()) {
            // Something between the bit and where it was: back home at once.
            const ColSegment seg{it.prev_pos, 0.5f, it.pos};
            if (colquery_swept_sphere(seg, nullptr) > 0) {
                turn_home(it, true);
                break;
            }
        }
        // The leg step still runs this frame with the fraction clamped to 1, which puts the bit
        // exactly on its attack point before it hovers.
        if (it.timer <= 0) {
            it.phase = kAim;
            it.hover_wait = frames_of(param(it, 3));
            it.kind_data[kShots] = 0;
        }
        break;
    }
    case kAim:
        it.hover_wait -= it.step;
        if (it.hover_wait <= 0) {
            it.phase = kFire;
            it.hover_wait = frames_of(param(it, 4));
        }
        break;
    case kFire:
        it.hover_wait -= it.step;
        if (it.hover_wait > 0) break;
        // The count is tested after the wait, so a bit with three shots fires three times, waits
        // one more interval and only then turns home.
        if (it.kind_data[kShots] < float(shots_per_sortie(it))) {
            fire_shot(it);
            it.kind_data[kShots] += 1;
            it.hover_wait = shot_interval(it);
        } else {
            turn_home(it, false);
        }
        break;
    case kReturn:
        // Repair bits stop short, 0.95 out along the slot's axis, and leave the rest to kDock;
        // attack bits fly right into the slot.
        goal = repair ? vec3_add(home, vec3_scale(axis, 0.95f)) : home;
        leg = true;
        it.timer -= it.step;
        if (it.timer <= 0) {
            if (repair) {
                it.phase = kDock;
                it.timer = kDockFrames;
            } else {
                it.phase = kDead;
                model_set_hidden(it.model, true);
                rob_act_bit_launch(launcher, home, false);
                mark_dead(it);
            }
        }
        break;
    case kDock:
        it.pos = home;
        it.timer -= it.step;
        if (it.timer <= 0) {
            rob_act_bit_launch(launcher, home, false);
            mark_dead(it);
            it.phase = kDead;
        }
        break;
    default:
        break;
    }
    if (it.phase < kReturn && it.owner >= 0) {
        arms_task_add_hud_flags(it.owner, it.phase == kAim || it.phase == kFire ? 0x30u : 0x10u);
        const uint32_t t = it.aim_target;
        // Marks the player under attack, or the first rider when the target is a vehicle. Repair
        // bits mark nobody.
        if (!repair && t < 0xF0000000u) {
            int marked = -1;
            if ((t >> 28) == OBJ_KIND_PLAYER) marked = int(t & 0xFFFFFFFu);
            else if ((t >> 28) == OBJ_KIND_MACHINE)
                marked = machine_get_first_rider(t);
            if (marked >= 0 && marked < 24) player_mark_bit_target(marked);
        }
    }
    if (leg) {
        const float T = leg_frames(it);
        const float total = it.phase == kLeave ? kDockFrames : T;
        // Runs from 0 at the start to 1 on arrival: with a total of 60 frames and 45 left on the
        // timer, it is 0.25.
        const float f = std::clamp((total - it.timer) / total, 0.0f, 1.0f);
        const Vec3 start = get3(it, kStartPos);
        const Vec3 p = vec3_add(start, vec3_scale(vec3_sub(goal, start), f));
        if (finite3(p)) it.pos = p;
        // On its legs a repair bit turns from its starting angles to those of the slot, so that it
        // is aligned when it docks.
        if (repair && it.phase != kAim && it.phase != kFire) {
            const Vec3 r0 = get3(it, kStartRot);
            it.rot = vec3_add(r0, vec3_scale(vec3_sub(home_rot, r0), f));
        }
    }
    if (it.phase == kAim || it.phase == kFire) {
        const Vec3 amp{1, 1, 1};
        item_bob(&amp, nullptr, it);
        if (colworld()) {
            Vec3 out{};
            // The test sphere is centred 0.5 above the bit's position, so the same 0.5 comes off
            // the pushed-out centre again.
            if (colquery_sphere_push(vec3_add(it.pos, {0, 0.5f, 0}), &out, 0.5f) && finite3(out))
                it.pos = vec3_sub(out, {0, 0.5f, 0});
        }
    }
    // Comes last so that it aims from the final position. Repair bits are left out on their legs,
    // where it would overwrite the angles just blended.
    if (have_target && (!repair || it.phase == kAim || it.phase == kFire)) look_at(it, target);
}

}  // namespace

// The offset is added along the world axes and does not turn with the target. Without a target the
// bit's own position stands in, and a slot outside 0..3 uses the first offset of row 0.
Vec3 bit_attack_point(const ItemWork& it, int slot, bool fastened) {
    Vec3 at{};
    if (!target_point(it, at)) at = it.pos;
    const int group = target_group(it);
    Vec3 off = slot >= 0 && slot <= 3 ? kOffsets[group][slot] : kOffsets[0][0];
    if (fastened) {
        // Fastened bits draw in to a fifth sideways and in height, but keep their z. For a player
        // in slot 0, (-3, 4.5, 3) becomes (-0.6, -0.1, 3) once the extra 1.0 is taken off the
        // height.
        off.x *= 0.2f, off.y *= 0.2f;
        if ((it.aim_target >> 28) == OBJ_KIND_PLAYER) off.y -= 1.0f;
    }
    return vec3_add(at, off);
}

// The kind must match the 16 tested in slots_taken, or bits would no longer see each other's
// slots.
void item_bit_register() { item_kind_set_hooks(16, bit_init, bit_update, bit_clear); }
