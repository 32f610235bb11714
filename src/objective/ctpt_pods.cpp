// Repair pods at control points: building, machine creation and the master's
// announcement, per-frame placement and life tracking, the display, and the queries.
#include "core/gamerule.h"
#include "objective/ctpt_pods.h"

#include <algorithm>
#include <cmath>

#include "base/mtxstack.h"
#include "core/gameflow.h"
#include "effect/effect.h"
#include "field/item.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "effect/shockwave.h"
#include "model/colworld.h"

using namespace objective_detail;

namespace {

constexpr float kStart = -1000.0f;  // "sit0" from its start, however long

// Matches a machine key to its pod. Pods whose machine was not created hold -1 and are passed
// over. The pointer goes into w->pods and is good until that list is rebuilt or cleared.
PointPod* find_pod(uint32_t key) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || key == MACHINE_KEY_NONE) return nullptr;
    for (PointPod& p : w->pods)
        if (p.pod_machine != -1 && uint32_t(p.pod_machine) == key) return &p;
    return nullptr;
}

// -1 means no owner, and also that the stage has no such entry.
int point_owner(int n) {
    const StageInfoEntry* e = stage_info_entry(n);
    return e ? e->owner : -1;
}

void play_sit(uint32_t model, float speed) {
    if (!model) return;
    oso_play_motion("sit0", model, speed);
    // A reverse play is not rewound, since jumping to the start would leave nothing to play
    // backwards.
    if (speed >= 0.0f) oso_set_motion_time(model, kStart);
}

ColBody** body_of(uint32_t model) { return model ? oso_get_collision_slot(model) : nullptr; }

// The pod's own explosion spares its own machine.
void explode(const PointPod& p, int destroyer) {
    int32_t attack[10] = {destroyer, 3, 1011, 0, 0, 0, 0, 0, 0, 0};
    const float at[3] = {p.pod_pos.x, p.pod_pos.y, p.pod_pos.z};
    ShockWave* w = shockwave_spawn(at, attack, 15.0f, 800, 0, 1.0f, 1.0f);
    // Entering the machine in the wave's hit list makes it count as already hit. The count check
    // keeps the write inside the array.
    if (w && w->hit_count < SKWV_HITS) w->hits[w->hit_count++] = uint32_t(p.pod_machine);
}

// Runs once per update after the life flags are set. It turns the one-frame events and the open
// requests into motions, items, the explosion and the damage effect's input.
void display(PointPod& p, int own) {
    const uint32_t key = uint32_t(p.pod_machine);
    // 1. Colour set.
    int set;
    // In a solo battle the colour follows the rider: an empty pod or a rider of the viewer's team
    // gives 0, another team's rider 1. In other battles it follows the point's owner: 2 without an
    // owner, 1 for the other side, 0 for the viewer's own.
    if (battle_kind() == kBattleKindSolo) {
        const int rider = machine_get_first_rider(key);
        set = rider < 0 ? 0 : (get_player_team(rider) != own ? 1 : 0);
    } else {
        set = p.pod_team < 0 ? 2 : p.pod_team != own ? 1 : 0;
    }
    if (p.pod_model) oso_set_material_scale(p.pod_model, set, 1.0f);
    // 2-3. Revived or destroyed.
    if (p.pod_flags & POD_REVIVED) {
        p.pod_flags |= POD_OPEN;
        if (p.pod_model) oso_resume_motion(p.pod_model);
        play_sit(p.pod_model, 1.0f);
        item_remove_attached(key, nullptr);
        p.pod_effect_on = 1;
    } else if (p.pod_flags & POD_DESTROYED) {
        p.pod_flags &= ~POD_OPEN;
        if (p.pod_model) oso_pause_motion(p.pod_model);
        item_remove_attached(key, nullptr);
        explode(p, machine_get_destroyer(p.pod_handle));
        p.pod_effect_on = 0;
    } else if (p.pod_state == 1 && p.pod_life_ratio <= 0.0f) {
        // First display after the machine's first update: a pod that is already dead is shut
        // quietly, without the explosion, because it was not destroyed just now.
        p.pod_flags &= ~POD_OPEN;
        if (p.pod_model) oso_pause_motion(p.pod_model);
    }
    // 4. Opening and closing while a robot uses it.
    if (p.pod_flags & POD_OPEN) {
        const bool req = (p.pod_flags & POD_REQ) != 0, prev = (p.pod_flags & POD_REQ_PREV) != 0;
        // Compares this frame's request with the last one. A new request plays "sit0" forwards, a
        // dropped one plays it backwards, and a held one goes on to "scan" once the motion has
        // finished.
        if (req != prev) {
            if (p.pod_model) {
                // If "sit0" is current, just its speed changes, so a pod caught half open reverses
                // from where it stands. From "scan" the motion has to be started again.
                if (oso_is_motion(p.pod_model, "sit0")) oso_set_motion_speed(p.pod_model, req ? 1.0f : -1.0f);
                else play_sit(p.pod_model, req ? 1.0f : -1.0f);
            }
        } else if (req && p.pod_model && !oso_is_motion_playing(p.pod_model)) {
            oso_play_motion("scan", p.pod_model, 1.0f);
        }
        // The request becomes the previous one and is cleared, so a user must ask again each
        // frame; one frame without a call starts the closing.
        p.pod_flags = (p.pod_flags & ~(POD_REQ | POD_REQ_PREV)) | (req ? POD_REQ_PREV : 0u);
    } else {
        p.pod_flags &= ~(POD_REQ | POD_REQ_PREV);
    }
    // 5. The damage effect: on (active) or off (destroyed), and the life ratio.
    if (p.pod_effect && efc_available()) {
        EfcDamageInput in;
        in.life = std::clamp(p.pod_life_ratio, 0.0f, 1.0f);
        in.state = p.pod_effect_on ? 1 : 0;
        efc_damage_write(p.pod_effect, in);
    }
}

}  // namespace

// Can be called repeatedly. A pod that has its machine is not given a second one; with announce
// set it is warped to its current pose instead. A failed spawn leaves -1, so a later call tries
// again.
void ctpt_pods_create_machines(ControlPointTaskWork& w, bool announce) {
    for (PointPod& p : w.pods) {
        if (p.pod_machine == -1) {
            MachineSpawnParam s;
            s.key = -1;
            s.owner = -1;
            // The serial is the pod's index in build order, which depends on the order of the
            // points and of their pod definitions.
            s.serial = p.pod_index;
            s.type = 0;
            s.team = -1;
            s.seat_count = 1;
            s.pos = p.pod_pos;
            s.rot = p.pod_rot;
            s.send = announce ? 1 : 0;
            s.link = p.pod_object;
            const uint32_t key = machine_spawn(s);
            if (key == MACHINE_KEY_NONE) continue;
            p.pod_machine = int32_t(key);
            // It belongs to its point's owner from the start: the team came only with a
            // machine form from another cabinet or an owner change, so alone (or on the master,
            // whose own forms do not come back) a base's pod stayed without a team and no
            // robot of the base could board it.
            machine_set_team(key, point_owner(p.pod_point));
            // The handle must be filled before the life ratio is read through it. Taking the ratio
            // here gives the update a starting value.
            machine_find(key, p.pod_handle);
            p.pod_life_ratio = machine_get_life_ratio(p.pod_handle);
        } else if (announce) {
            machine_warp(uint32_t(p.pod_machine), -1, -1, &p.pod_pos, &p.pod_rot);
        }
    }
}

// Sends the pods' machines once, from the master's own machine. Returns true when it did so, which
// tells ctpt_pods_build that the machines already exist.
bool ctpt_pods_master_announce(ControlPointTaskWork& w) {
    if (!has_local_player() || get_local_player_index() != get_master_player()) return false;
    // The flag word of the last master form, as the stage objects read it (the player
    // services' own word was never filled, so the pods were never announced and the game
    // server seated nobody in them).
    uint16_t& flags = game_flow().master_flags;
    // Bit 0x40 has to be set and 0x80 still clear. Flags 0x40 pass and become 0xC0 below, so the
    // next frame's call stops here.
    if (!(flags & 0x40u) || (flags & 0x80u)) return false;
    ctpt_pods_create_machines(w, true);
    // Set before the form is filled, so the form carries the new bit.
    flags = uint16_t(flags | 0x80u);
    NetForm_Master f;
    f.master = int8_t(get_master_player());
    f.flag = uint16_t(flags);
    send_form(f, get_local_player_index());
    return true;
}

void ctpt_pods_build(ControlPointTaskWork& w) {
    w.pods.clear();
    size_t total = 0;
    // Counting first makes the reserve exact. Growing the vector during the loop below would move
    // the pods and break the pointers the points hold.
    for (const ControlPointWork& pt : w.points)
        if (pt.def) total += pt.def->pods.size();
    if (total == 0) return;
    w.pods.reserve(total);  // the points keep pointers into it
    int index = 0;
    for (ControlPointWork& pt : w.points) {
        pt.pods.clear();
        if (!pt.def) continue;
        for (const PodDef& d : pt.def->pods) {
            PointPod p;
            p.pod_index = index++;
            p.pod_def = &d;
            p.pod_pos = d.pos;
            p.pod_rot = {0.0f, d.facing, 0.0f};
            p.pod_point = pt.index;
            p.pod_team = point_owner(pt.index);
            // The pod rides the point's object when bit 0 of its flags is set and the point has
            // one; -1 stands for none from here on.
            p.pod_object = (d.flags & 1u) && pt.def->object != 0 ? pt.def->object : -1;
            w.pods.push_back(p);
            pt.pods.push_back(&w.pods.back());
        }
    }
    // Machines come before the models, because each collision body below takes its machine's key
    // as owner. If the master's announcement is not due, they are created without sending.
    if (!ctpt_pods_master_announce(w)) ctpt_pods_create_machines(w, false);
    for (PointPod& p : w.pods) {
        p.pod_model = oso_create(POD_OBJ_MODEL, &p.pod_pos, &p.pod_rot);
        if (!p.pod_model) continue;
        play_sit(p.pod_model, 1.0f);
        if (ColBody** slot = body_of(p.pod_model); slot && *slot) {
            colbody_set_matrix(&p.pod_pos, &p.pod_rot, slot);
            colbody_set_owner(slot, uint32_t(p.pod_machine));
            colbody_set_flags(slot, 0x200000u);
        }
        // The pod's damage effect follows its scene object.
        EfcDamageArgs a;
        a.owner_kind = 3;
        a.owner = int32_t(p.pod_model);
        p.pod_effect = efc_spawn_damage(a);
    }
}

void ctpt_pods_update(ControlPointTaskWork& w) {
    // Tried again each frame, since the master flags may become ready after the pods were built.
    ctpt_pods_master_announce(w);
    const int own = get_player_team(has_local_player() ? get_local_player_index() : 0);
    const bool visible = game_cutscene_objects_visible();
    for (PointPod& p : w.pods) {
        if (p.pod_point < 0 || p.pod_point >= w.point_count || !p.pod_def) continue;  // skipped
        // 1. Team and pose.
        p.pod_team = point_owner(p.pod_point);
        // The pose starts from the definition each frame. For a riding pod these values are an
        // offset in the object's frame, and the result below overwrites them with world values;
        // starting from last frame's result would add the object's movement again and again.
        p.pod_pos = p.pod_def->pos;
        p.pod_rot = {0.0f, p.pod_def->facing, 0.0f};
        Mat4 m;
        // If the object has no matrix the definition's values are used as the world pose.
        if (p.pod_object != -1 && objective_detail::object_matrix(p.pod_object, m)) {
            mat_translate(m, p.pod_pos.x, p.pod_pos.y, p.pod_pos.z);
            mat_rot_zyx(m, p.pod_rot.x, p.pod_rot.y, p.pod_rot.z);
            // The translation sits in the fourth column of the row-major matrix, at elements 3, 7
            // and 11.
            p.pod_pos = {m.m[3], m.m[7], m.m[11]};
            mtx_get_euler_zyx(&m, &p.pod_rot);
        }
        if (p.pod_model) oso_set_node_transform(0, p.pod_model, &p.pod_pos, &p.pod_rot, nullptr);
        ColBody** slot = body_of(p.pod_model);
        if (slot && *slot) colbody_set_matrix(&p.pod_pos, &p.pod_rot, slot);
        if (p.pod_machine != -1) machine_set_pose(p.pod_rot, p.pod_pos, uint32_t(p.pod_machine));
        // 2. Visibility.
        if (OsoInstance* inst = p.pod_model ? oso_get_instance(p.pod_model) : nullptr) {
            if (visible) inst->flags &= ~OSO_NO_TASK_DRAW;
            else inst->flags |= OSO_NO_TASK_DRAW;
        }
        if (slot && *slot) {
            if (visible) colbody_clear_flags(COL_DISABLED, slot);
            else colbody_set_flags(slot, COL_DISABLED);
        }
        // 3. Life changes.
        if (p.pod_machine == -1) continue;
        // Cleared before the comparison, so a revival or destruction lasts for one display call
        // and cannot explode twice.
        p.pod_flags &= ~(POD_REVIVED | POD_DESTROYED);
        machine_find(uint32_t(p.pod_machine), p.pod_handle);
        const float ratio = machine_get_life_ratio(p.pod_handle);
        // pod_state is 0 until the machine's first update, 1 for the first display after it, then
        // 2. Changes count in state 2 alone: 0.2 to 0 is a destruction, 0 to 1 a revival. The
        // earlier ratios are just taken over, so an initial value is not mistaken for an event.
        if (p.pod_state == 2) {
            if (p.pod_life_ratio > 0.0f && ratio <= 0.0f) p.pod_flags |= POD_DESTROYED;
            if (p.pod_life_ratio <= 0.0f && ratio > 0.0f) p.pod_flags |= POD_REVIVED;
        }
        p.pod_life_ratio = ratio;
        display(p, own);
        // Moved on after display, which needs to see state 1 once.
        if (p.pod_state == 1) p.pod_state = 2;
    }
}

void ctpt_pods_free(ControlPointTaskWork& w) {
    for (PointPod& p : w.pods) {
        // The damage effect was bound to the model's handle, so it goes first.
        if (p.pod_effect) effect_kill(p.pod_effect);
        if (p.pod_model) oso_destroy(&p.pod_model);
    }
    // The points' pointers are dropped before the pods they refer to.
    for (ControlPointWork& pt : w.points) pt.pods.clear();
    w.pods.clear();
}

// Gives the machine its point's current owner and, the first time, starts the life tracking by
// moving state 0 to 1. Returns true whenever the task exists, even if the key is not a pod's.
bool ctpt_pod_on_machine_update(uint32_t key) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return false;
    if (PointPod* p = find_pod(key)) {
        machine_set_team(key, point_owner(p->pod_point));
        if (p->pod_state == 0) p->pod_state = 1;
    }
    return true;
}

bool ctpt_pod_request_open(uint32_t key) {
    PointPod* p = find_pod(key);
    if (!p) return false;
    // Just records the wish; the next display call acts on it if the pod is open and clears it
    // either way.
    p->pod_flags |= POD_REQ;
    return true;
}

int ctpt_pod_point(uint32_t key) {
    const PointPod* p = find_pod(key);
    return p ? p->pod_point : -1;
}

bool ctpt_pod_target_point(Vec3& out, uint32_t key, int row) {
    // Height above the pod for each target row. Row 1 of a pod at height 10 gives 13.5; rows
    // outside 0..5 are refused.
    static constexpr float kHeights[6] = {0.5f, 3.5f, 4.5f, 4.5f, 4.8f, 3.5f};
    const PointPod* p = find_pod(key);
    if (!p || row < 0 || row > 5) return false;
    out = {p->pod_pos.x, p->pod_pos.y + kHeights[row], p->pod_pos.z};
    return true;
}

bool ctpt_pod_matrix(Mat4& out, uint32_t key, int node) {
    const PointPod* p = find_pod(key);
    if (!p) return false;
    if (p->pod_model && oso_copy_node_matrix(&out, node, p->pod_model)) return true;
    // Without a model, or if the node cannot be copied, the pod's own pose stands in and the node
    // number is ignored. An unknown key returns earlier and leaves out untouched.
    mat_identity(out);
    mat_translate(out, p->pod_pos.x, p->pod_pos.y, p->pod_pos.z);
    mat_rot_zyx(out, p->pod_rot.x, p->pod_rot.y, p->pod_rot.z);
    return true;
}

// Changes the machines at once. pod_team is not written here, since the next update reads it again
// from the stage entry.
void ctpt_pods_set_team(int n, int team) {
    const ControlPointWork* pt = ctpt_point(n);
    if (!pt) return;
    for (const PointPod* p : pt->pods)
        if (p->pod_machine != -1) machine_set_team(uint32_t(p->pod_machine), team);
}
