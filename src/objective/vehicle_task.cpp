// The vehicle task: the manager and its list, creation, set-up from a stage object or a
// machine learned over the network, warping, release and purge, and the per-frame update
// with its sound pass and animated parts.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "arms/arms.h"
#include "arms/arms_held.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "base/rand.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "effect/effect.h"
#include "field/item.h"
#include "field/machine.h"
#include "model/scnobj.h"
#include "objective/objective_internal.h"
#include "objective/vehicle.h"
#include "objective/vehicle_damage.h"
#include "objective/vehicle_table.h"
#include "player/player.h"
#include "render/shadow.h"
#include "model/colworld.h"

using namespace objective_detail;

// Keeps a heap-allocated list of vehicles behind one global manager and advances each of them once
// per task update. A vehicle enters through vehicle_create and gets its type block, machine key
// and models from vehicle_setup. From then on the key is what links it to its machine record,
// whose life, team and barrier are read back every frame. vehicle_update turns that state into
// flags, events and move bits, which the later passes for sound, effects, shadows and parts
// consume, so the order of its steps matters. Removal is deferred: VF_REMOVE marks a vehicle, and
// vehicle_purge releases and deletes it after the update loop.
struct VehicleList {
    std::vector<Vehicle*> items;
};

namespace {

constexpr float kPi = 3.14159265f;
// The alarm's three cues and the frames between two alarms.
const int kAlarmCues[3] = {0x10170, 0x10171, 0x10172};
constexpr float kAlarmInterval = 180.0f;

// Set by vehicle_task_init and cleared by vehicle_task_exit. It is null while no task is open, so
// the lookups test it before they touch the list.
VehicleManager* g_manager = nullptr;

// Frames covered by this update, used by every countdown here. A zero or negative scale counts as
// one frame, so timers cannot stall or run backwards.
float step() { return frame_step_scale > 0 ? frame_step_scale : 1.0f; }

// The reference is looked up from the key on each call rather than stored in the vehicle. It
// starts as the none reference, the value prepared for a key that is not found.
MachineRef machine_of(const Vehicle& v) {
    MachineRef h = machine_ref_none();
    machine_find(v.key, h);
    return h;
}

// Model angles of a world matrix (x, y, z read back as the model placement wants them).
Vec3 model_angles(const Mat4& mat) {
    const float* m = mat.m;
    Vec3 a{0, 0, 0};
    const float s = -m[8];
    // The limits are handled before asin because rounding can push a matrix element slightly past
    // 1, where asin gives NaN.
    a.y = s >= 1.0f ? kPi / 2 : s <= -1.0f ? -kPi / 2 : std::asin(s);
    // With y at a quarter turn, x and z turn about the same axis and cannot be told apart. x is
    // fixed at 0 and z takes the whole turn; its sign flips when y is -90 degrees because m[6]
    // then carries the opposite sine.
    if (std::fabs(m[8]) >= 0.99999f) {
        a.x = 0;
        a.z = std::atan2(m[6], m[5]);
        if (s < 0) a.z = -a.z;
    } else {
        // Both arguments of each atan2 share the factor cos(y), which is positive in this branch,
        // so it cancels out without a division.
        a.x = std::atan2(m[9], m[10]);
        a.z = std::atan2(m[4], m[0]);
    }
    return a;
}

// Changes only the draw flag, so a hidden model keeps its instance and placement. Model id 0 means
// the vehicle has no such model and is skipped.
void set_hidden(uint32_t model, bool hidden) {
    if (OsoInstance* inst = model ? oso_get_instance(model) : nullptr) {
        if (hidden) inst->flags |= OSO_NO_TASK_DRAW;
        else inst->flags &= ~OSO_NO_TASK_DRAW;
    }
}

// Moves a model in three places that must agree: the placement record, root node 0 and the
// collision body. The translation is read from elements 3, 7 and 11 of the matrix.
void place_model(uint32_t model, const Mat4& m) {
    if (OsoInstance* inst = model ? oso_get_instance(model) : nullptr) {
        inst->placement.pos = {m.m[3], m.m[7], m.m[11]};
        inst->placement.rot = model_angles(m);
        // The root node carries the model with its nodes (the seats, the gun's muzzle, what
        // is drawn); the placement record alone left them where the model was made.
        Vec3 pos, rot;
        // The current root transform is read first so that the node is written only when position
        // or rotation really differs, as for a vehicle at rest.
        oso_get_node_transform(0, model, &pos, &rot, nullptr);
        const Vec3& np = inst->placement.pos;
        const Vec3& nr = inst->placement.rot;
        if (pos.x != np.x || pos.y != np.y || pos.z != np.z || rot.x != nr.x || rot.y != nr.y || rot.z != nr.z)
            oso_set_node_transform(0, model, &np, &nr, nullptr);
        // The model's collision body goes where the model goes (bullets and the reach test
        // meet it there, not at the origin).
        if (ColBody** slot = oso_get_collision_slot(model); slot && *slot)
            colbody_set_matrix(&inst->placement.pos, &inst->placement.rot, slot);
    }
}

uint32_t make_model(int id, const Mat4& m) { return id ? oso_create_from_matrix(m, OsoObjectId(id)) : 0; }

}  // namespace

// ---- the task ----------------------------------------------------------------------------------

VehicleManager* vehicle_manager() { return g_manager; }

// The table is loaded before the task is opened because vehicle_setup takes the model and node ids
// from the type blocks that the load fills in.
void vehicle_task_open() {
    vehicle_table_load();
    // The work block is the manager as this build lays it out (the original's 8 bytes
    // were a 32-bit layout).
    open_task_once(int(sizeof(VehicleManager)), VEHICLE_TASK_ID, VEHICLE_TASK_ID, VEHICLE_TASK_PRIORITY,
                   {vehicle_task_init, vehicle_task_update, vehicle_task_exit, vehicle_task_draw}, "vehicle");
}

void vehicle_task_init(void* work) {
    // The manager is built inside the task's own work block. That is why vehicle_task_exit calls
    // the destructor by hand and never deletes the manager, while the list is an ordinary heap
    // object and is deleted.
    auto* m = new (work) VehicleManager();
    m->list = new VehicleList();
    g_manager = m;
}

void vehicle_task_update(void* work) {
    auto* m = static_cast<VehicleManager*>(work);
    if (!m || !m->list) return;
    // The size is read again on every turn and vehicles are reached by index, so the loop stays
    // valid if an update appends to the list. Deletion waits for the purge below, so no pointer
    // disappears during the loop.
    for (size_t i = 0; i < m->list->items.size(); ++i) vehicle_update(*m->list->items[i]);
    vehicle_purge(*m);
}

void vehicle_task_exit(void* work) {
    auto* m = static_cast<VehicleManager*>(work);
    if (!m || !m->list) return;
    // Marking every vehicle and purging sends shutdown through the same release path as normal
    // removal. This has to happen before the list is deleted.
    for (Vehicle* v : m->list->items) v->flags |= VF_REMOVE;
    vehicle_purge(*m);
    delete m->list;
    m->list = nullptr;
    if (g_manager == m) g_manager = nullptr;
    m->~VehicleManager();
}

void vehicle_task_draw(void*) {}  // vehicles draw through their model instances

// Releases, unlinks and deletes each marked vehicle and keeps count equal to the list's length.
// Pointers to a purged vehicle are dead afterwards, and the list positions behind it shift down by
// one.
void vehicle_purge(VehicleManager& m) {
    auto& items = m.list->items;
    for (size_t i = 0; i < items.size();) {
        Vehicle* v = items[i];
        if (v->flags & VF_REMOVE) {
            vehicle_release(*v);
            items.erase(items.begin() + std::ptrdiff_t(i));  // the next one moves up: same position
            delete v;
            --m.count;
        } else {
            ++i;
        }
    }
}

// The list holds the only owning pointer; callers borrow the result until a purge. Without a
// manager or memory it returns null. The vehicle has no type yet, so vehicle_setup must follow.
Vehicle* vehicle_create(VehicleManager* m) {
    if (!m || !m->list) return nullptr;
    auto* v = new (std::nothrow) Vehicle();
    if (!v) return nullptr;
    vehicle_init(*v);
    v->flags |= VF_LIVE;
    m->list->items.push_back(v);
    ++m->count;
    return m->list->items.back();
}

// Linear search in which the first match wins. 0xFFFFFFFF is the key of a vehicle whose machine
// could not be spawned, so it is refused instead of matching such a vehicle.
Vehicle* vehicle_find(uint32_t key) {
    if (!g_manager || !g_manager->list || key == 0xFFFFFFFFu) return nullptr;
    for (Vehicle* v : g_manager->list->items)
        if (v->key == key) return v;
    return nullptr;
}

// Writes null through out when the key is unknown. The return value is out itself, so callers must
// test the pointer it refers to and not just the result.
Vehicle** vehicle_get(uint32_t key, Vehicle** out) {
    if (out) *out = vehicle_find(key);
    return out;
}

int vehicle_count() { return g_manager ? g_manager->count : 0; }

// The index is a position in the list, not an identity: it may name another vehicle after a purge.
// Use the key to remember a vehicle.
Vehicle* vehicle_at(int index) {
    if (!g_manager || !g_manager->list || index < 0 || size_t(index) >= g_manager->list->items.size()) return nullptr;
    return g_manager->list->items[size_t(index)];
}

void vehicle_init(Vehicle& v) {
    const uint32_t keep = v.flags;
    v = Vehicle{};
    // Everything is reset except the flag bits outside 0x3BFF, which are bit 10 and bits 14
    // upward. They are saved first because the assignment above overwrites them.
    v.flags = (keep & ~0x3BFFu) | VF_RESTING;
    mat_identity(v.matrix);
    for (VehicleSeat& s : v.seats) mat_identity(s.node);
}

// Binds a created vehicle to its type, pose, machine record and models, in that order: the record
// needs the pose, the models need the matrix, and the collision bodies need the key. Returns false
// when no machine key was obtained.
bool vehicle_setup(const Vec3& pos, Vehicle& v, int type, int stage_index, const Vec3& rot, float value, bool send,
                   int32_t attached, uint32_t known) {
    if (player_master_here()) v.flags |= VF_SIMULATED;
    else v.flags &= ~VF_SIMULATED;
    v.type = type;
    v.block = &vehicle_type(type);
    const VehicleType& t = *v.block;
    v.stage_object = -1;
    v.flags |= VF_RESTING;
    v.spawn = pos;
    for (int i = 0; i < 4; ++i) {
        // Order entries are 1-based: a value of 3 picks t.exits[2]. Values outside 1 to 5 leave
        // that slot at its default, and the fifth exit is always copied directly.
        const int c = t.exit_order[i];
        if (c >= 1 && c <= 5) v.exits[i] = t.exits[c - 1];
    }
    v.exits[4] = t.exits[4];
    // Must run before the attachment, the spawn parameters and the models below, which all read
    // the resulting position, rotation or matrix.
    vehicle_set_pose(pos, v, rot);
    if (attached != -1) {
        v.attached = attached;
        v.attach_pos = v.pos;
        v.attach_rot = v.rot;
    }
    MachineSpawnParam p;
    p.key = -1;
    p.owner = -1;
    p.serial = stage_index;
    p.type = type;
    p.team = -1;
    p.seat_count = t.seat_count;
    p.life = 0;
    p.pos = v.pos;
    p.rot = v.rot;
    p.auto_revive = value;
    p.send = send ? 1 : 0;
    p.link = attached;
    // Only these two types pass barrier values to the machine record, taken from entries 22 to 25
    // of their parameter block.
    if (type == 5 || type == 9) {
        p.barrier_max = int(t.params[22]), p.barrier_recharge = int(t.params[23]);
        p.barrier_drain = int(t.params[24]), p.barrier_regen = int(t.params[25]);
    }
    // A machine learned from a form keeps the state the form brought (life, riders): its
    // body is made for it, the record is not set up again.
    v.key = known != 0xFFFFFFFFu && machine_find_record(known) ? known : machine_spawn(p);
    // The life it starts with is no repair and no revival.
    v.life_ratio = v.life_ratio_prev = machine_get_life_ratio(machine_of(v));
    // May be 0 when the type has no body model, for instance after a failed table load. The
    // vehicle then still exists with its machine record, but without body effects.
    v.body = make_model(t.body_model, v.matrix);
    if (v.body) {
        oso_play_motion("default0", v.body, 1.0f);
        v.effect = efc_spawn_vehicle(v.body);
        // The damage effect is owned by the body's scene object.
        EfcDamageArgs d;
        d.owner_kind = 3;
        d.owner = int32_t(v.body);
        v.damage_effect = efc_spawn_damage(d);
    }
    if (t.sub_model) {
        // The sub-model starts at the body's attach node, whose index is the low byte of the id.
        // If there is no node or its matrix cannot be copied, it starts at the vehicle's own
        // matrix.
        Mat4 at = v.matrix;
        if (t.attach_node && v.body) {
            const int n = t.attach_node & 0xFF;
            Mat4 node;
            if (oso_copy_node_matrix(&node, n, v.body)) at = node;
        }
        v.sub = make_model(t.sub_model, at);
    }
    if (t.third_model) {
        v.third = make_model(t.third_model, v.matrix);
        if (v.third) oso_restart_motion(v.third, 1.0f);
    }
    for (uint32_t model : {v.body, v.sub, v.third}) {
        ColBody** slot = model ? oso_get_collision_slot(model) : nullptr;
        if (!slot || !*slot) continue;
        // Storing the key on each body lets a collision be traced back to this vehicle. Models
        // without a collision body were skipped just above.
        colbody_set_owner(slot, v.key);
        colbody_set_moving(slot);
        if (t.flags & VTF_SOLID) colbody_set_flags(slot, 0x10u);
    }
    v.seat_count = t.seat_count;
    vehicle_seat_arms_setup(v);
    return v.key != 0xFFFFFFFFu;
}

// Creates the vehicle on first sight of its key, reading the type from the key and the stage index
// from its low 12 bits, so a key ending in 0x005 gives index 5. A vehicle that already exists
// ignores pos and rot here; only its placement can change.
bool vehicle_place_from_net(uint32_t key, bool placed, const Vec3& pos, const Vec3& rot) {
    if (!g_manager) return false;
    Vehicle* v = vehicle_find(key);
    if (!v) {
        v = vehicle_create(g_manager);
        if (!v) return false;
        vehicle_setup(pos, *v, machine_key_type(key), int(key & 0xFFFu), rot, 0.0f, false, -1, key);
    }
    // Placement goes from 0 (waiting) to 1 (first full update) and then 2. Only 0 is raised, so a
    // repeated message does not replay the first-update handling.
    if (placed && v->placement == 0) v->placement = 1;
    return true;
}

uint32_t vehicle_spawn_stage(const Vec3& pos, const Vec3& rot, int type, int index, float value, bool send,
                             int32_t link, bool suppressed) {
    Vehicle* v = vehicle_create(g_manager);
    if (!v) return 0xFFFFFFFFu;
    vehicle_setup(pos, *v, type, index, rot, value, send, link);
    if (suppressed) {
        v->flags |= VF_SUPPRESSED;
        // The flag keeps the vehicle out of play locally, and this marks its machine record
        // inactive as well.
        machine_set_inactive(v->key, 1);
    }
    return v->key;
}

// Moves an existing vehicle and makes it rest there: drive, move bits and visual timers are
// cleared so nothing from the old place carries over. The new position also becomes its spawn
// point. An unknown key returns 0xFFFFFFFF.
uint32_t vehicle_warp(const Vec3& pos, uint32_t key, const Vec3& rot) {
    Vehicle* v = vehicle_find(key);
    if (!v) return 0xFFFFFFFFu;
    vehicle_set_pose(pos, *v, rot);
    v->drive[0] = v->drive[1] = v->drive[2] = 0;
    v->flags |= VF_RESTING;
    v->move_bits = v->move_bits_prev = 0;
    v->repair_glow = v->barrier_pulse = 0;
    v->spawn = v->pos;
    // Stays -1 if the lookup does not fill it in.
    int team = -1;
    machine_get_team_by_key(key, team);
    return machine_warp(key, -1, team, &v->pos, &v->rot);
}

// Frees what the vehicle holds (weapons, sounds, effects, models) and zeroes the handles. It
// neither unlinks nor deletes the vehicle, which vehicle_purge does, and it does not touch the
// machine record.
void vehicle_release(Vehicle& v) {
    for (VehicleSeat& s : v.seats) {
        if (s.weapon && arms_unit_held(s.weapon)) arms_unit_destroy(&s.weapon);
        s.weapon = nullptr;
        loop_stop(s.sound);
    }
    // Effects go before the models because both were spawned on the body's scene object.
    if (v.effect) effect_kill(v.effect);
    v.effect = 0;
    if (v.damage_effect) effect_kill(v.damage_effect);
    v.damage_effect = 0;
    vehicle_sounds_stop(v);
    for (uint32_t* model : {&v.body, &v.sub, &v.third}) {
        if (*model) oso_destroy(model);
        *model = 0;
    }
    v.flags &= ~VF_LIVE;
}

// ---- per-frame update -----------------------------------------------------------------------------

void vehicle_emitter_levels(uint8_t b, int32_t out[9]) {
    // Exhausted (bit 2): climbing and sinking no longer raise the thrusters to level 3.
    const bool up = (b & 1u) && !(b & 4u), down = (b & 2u) && !(b & 4u);
    const bool b3 = b & 8u, b4 = b & 16u, b5 = b & 32u, b6 = b & 64u;
    // For example, 0x09 (climb and bit 3) gives 3,3,3,2,1,1,0,0,0. Adding the exhausted bit, 0x0D,
    // cancels the climb and lights the last three: 2,1,1,2,1,1,1,1,1.
    out[0] = up ? 3 : (b3 || b5 || b6) ? 2 : 1;
    out[1] = up ? 3 : (b4 || b5 || b6) ? 2 : 1;
    out[2] = up ? 3 : b6 ? 2 : 1;
    out[3] = down ? 3 : b3 ? 2 : 1;
    out[4] = down ? 3 : b4 ? 2 : 1;
    out[5] = down ? 3 : 1;
    out[6] = out[7] = out[8] = (b & 4u) ? 1 : 0;
}

void vehicle_sounds_stop(Vehicle& v) {
    for (void*& h : v.sounds) loop_stop(h);
    // Without this, the next sound pass would take its hold branch and try to move loops that were
    // just stopped.
    for (float& t : v.hold) t = 0;
}

void vehicle_sound_pass(Vehicle& v) {
    const VehicleType& t = *v.block;
    if (v.flags & VF_SHOWN) {
        const uint8_t b = v.move_bits, was = v.move_bits_prev;
        const bool water = (v.flags & VF_ON_WATER) != 0;
        if (b & 0x78u) v.events |= water ? VSE_MOVE_WATER : VSE_MOVE_GROUND;
        if (b & 1u) v.events |= VSE_ASCEND;
        if (b & 2u) v.events |= VSE_DESCEND;
        if (b & 4u) v.events |= VSE_EXHAUSTED;
        if (v.life_ratio > 0) v.events |= water ? VSE_IDLE_WATER : VSE_IDLE_GROUND;
        // Looks for a move bit that is set now and was clear last frame. From 0x08 to 0x18, bit 4
        // is new and raises the event once; holding 0x18 raises nothing more. Bit 2, exhaustion,
        // is not a move and is left out.
        for (int bit : {3, 5, 4, 6, 0, 1})
            if ((b & (1u << bit)) && !(was & (1u << bit))) {
                v.events |= VSE_NEW_MOVE;
                break;
            }
    }
    // The small margin keeps float noise from counting as a repair.
    if (v.life_ratio > 0 && v.life_ratio > v.life_ratio_prev + 1e-5f) v.events |= VSE_REPAIRED;
    const float level = 1.0f;  // the sound layer keeps no pause flag to read
    for (int i = 0; i < VEHICLE_SOUND_SLOTS; ++i) {
        const VehicleSoundSlot& s = t.sounds[i];
        if (s.id <= 0) continue;
        // Event bit i drives sound slot i, so the event flags and the type's sound table must keep
        // the same order.
        if (v.events & (1u << i)) {
            if (s.looping) {
                if (v.sounds[i]) loop_move(v.sounds[i], v.pos, 80.0f, level);
                else v.sounds[i] = loop_start(s.id, v.pos, 80.0f, level);
                // Refilled on every frame with the event, so the loop outlasts it by this many
                // frames. A hold of 30 bridges gaps shorter than about 30 frames without
                // restarting the sound.
                v.hold[i] = s.hold;
            } else {
                play_cue(s.id, v.pos);
            }
        } else if (v.hold[i] > 0) {
            loop_move(v.sounds[i], v.pos, 80.0f, level);
            v.hold[i] -= step();
        } else {
            loop_stop(v.sounds[i]);
        }
    }
    // The alarm sounds when life drops or is below a quarter, then stays silent for the interval.
    // Requiring life in the previous frame as well keeps a revival at low life from setting it off
    // at once.
    if (v.alarm > 0) {
        v.alarm = std::max(0.0f, v.alarm - step());
    } else if (v.life_ratio > 0 && (v.life_ratio < v.life_ratio_prev || v.life_ratio < 0.25f) &&
               v.life_ratio_prev > 0) {
        const int k = std::clamp(game_rand() * 3 / (GAME_RAND_MAX + 1), 0, 2);
        play_cue(kAlarmCues[k], v.pos);
        v.alarm = kAlarmInterval;
    }
    // Events gather from anywhere during the frame, such as VSE_DESTROYED in vehicle_update, and
    // are consumed once here.
    v.events = 0;
}

void vehicle_parts_pass(Vehicle& v) {
    const VehicleType& t = *v.block;
    if (!v.body) return;
    Vec3 local{0, 0, 0};
    {
        // At yaw 0 the added half turn makes the cosine -1, so a velocity of +z becomes local z =
        // -1. Source 0 below negates it again and reads +1.
        const float c = std::cos(v.rot.y + kPi), s = std::sin(v.rot.y + kPi);
        // World to body about y: the inverse of the yaw turn.
        local = {c * v.vel.x - s * v.vel.z, v.vel.y, s * v.vel.x + c * v.vel.z};
    }
    const float len = std::sqrt(vec3_dot(local, local));
    // Only the direction matters from here on. Below 0.02 the vehicle counts as still, which also
    // avoids dividing by zero.
    if (len >= 0.02f) local = vec3_scale(local, 1.0f / len);
    else local = {0, 0, 0};
    // Blend weight towards the target pose: 0.08 at normal speed, so a part closes about 8% of the
    // remaining angle per frame.
    const float w = step() * frame_speed_factor * 0.08f;
    for (int i = 0; i < t.part_count && i < VEHICLE_PARTS; ++i) {
        const VehiclePartDef& p = t.parts[i];
        float d;
        if (p.mask) d = (v.move_bits & uint32_t(p.mask)) ? 1.0f : 0.0f;
        else d = p.source == 0 ? -local.z : p.source == 1 ? local.y : p.source == 2 ? local.x : 0.0f;
        // Maps the input to a fraction between the two angles. With scale 0.5 and offset 0.5, an
        // input of -1 gives angle0, 0 the midpoint and +1 angle1.
        const float k = std::clamp(p.scale * d + p.offset, 0.0f, 1.0f);
        // Starting from the current angles leaves the two axes that this part does not drive
        // unchanged.
        Vec3 target = v.part_angles[i];
        const float a = p.angle0 + (p.angle1 - p.angle0) * k;
        if (p.target == 0) target.x = a;
        else if (p.target == 1) target.y = a;
        else target.z = a;
        euler_lerp_zyx(v.part_angles[i], target, w, v.part_angles[i]);
        if (p.node) oso_set_node_transform(p.node & 0xFF, v.body, nullptr, &v.part_angles[i], nullptr);
    }
    vehicle_emitter_levels(v.move_bits, v.emitters);
    EfcVehicleState fx;
    fx.visible = (v.flags & VF_SHOWN) != 0;
    std::copy(v.emitters, v.emitters + 9, fx.levels);
    // The huge negative value stands for no floor found. Ground effects need a floor less than 13
    // units below the vehicle.
    if (v.contact.floor > -3.0e38f && v.pos.y - v.contact.floor < 13.0f) {
        fx.ground = true;
        fx.ground_hit = v.contact.ground_id;
        fx.ground_point = {v.pos.x, v.contact.floor, v.pos.z};
        if (v.contact.surface & 0x20u) v.flags |= VF_ON_WATER;
    }
    if (v.effect) efc_vehicle_state(v.effect, fx);
}

void vehicle_light_pass(Vehicle& v) {
    OsoInstance* inst = v.body ? oso_get_instance(v.body) : nullptr;
    if (!inst) return;
    oso_set_shadow(true, v.body);
    // Shadow bits of the instance's mode word: bit 22 casts (kind 4), bit 23 into the
    // camera's cascades rather than the map around this cabinet's robot.
    inst->mode &= ~(0x1Fu << 20);
    // Types without this flag stop here with all five shadow mode bits cleared.
    if (!(v.block->flags & VTF_WATCH_RIDERS)) return;
    if (v.flags & VF_LOCAL_RIDER) {
        // This cabinet's player rides it: the map around the player follows the vehicle.
        inst->mode |= 1u << 22;
        const float at[3] = {v.pos.x, v.pos.y, v.pos.z};
        shadow_set_fixed_target(at);
    } else {
        inst->mode |= (1u << 22) | (1u << 23);
    }
}

void vehicle_update(Vehicle& v) {
    if (!v.block) return;
    const VehicleType& t = *v.block;
    const MachineRef h = machine_of(v);
    v.flags &= ~VF_ON_WATER;
    // The old ratio must be saved before the new one is read: repair glow, destruction, revival
    // and the alarm all compare the two.
    v.life_ratio_prev = v.life_ratio;
    v.life_ratio = machine_get_life_ratio(h);
    v.barrier_pulse = std::max(0.0f, v.barrier_pulse - step());
    const bool barrier = machine_barrier_is_up(h);
    const bool barrier_changed = barrier != ((v.flags & VF_BARRIER) != 0);
    if (barrier_changed) v.barrier_pulse = 8;
    v.flags = barrier ? v.flags | VF_BARRIER : v.flags & ~VF_BARRIER;
    if (v.life_ratio > v.life_ratio_prev + 1e-5f) v.repair_glow = 60;
    else v.repair_glow = std::max(0.0f, v.repair_glow - step());
    // Visibility.
    const bool out = (v.life_ratio <= 0 && !(t.flags & VTF_IMMOVABLE)) || (v.flags & VF_SUPPRESSED);
    v.flags &= ~(VF_SHOWN | VF_SUB_SHOWN | VF_THIRD_SHOWN);
    if (out) {
        v.flags &= ~VF_IN_PLAY;
    } else {
        v.flags |= VF_IN_PLAY;
        if (!cutscene_playing()) {
            v.flags |= VF_SHOWN;
            if (v.life_ratio > 0) v.flags |= VF_SUB_SHOWN;
            // The barrier model stays visible while the pulse runs, so its collapse can be seen
            // after the barrier is already down.
            if (barrier || v.barrier_pulse > 1e-5f) v.flags |= VF_THIRD_SHOWN;
        }
    }
    set_hidden(v.body, !(v.flags & VF_SHOWN));
    set_hidden(v.sub, !(v.flags & VF_SUB_SHOWN));
    set_hidden(v.third, !(v.flags & VF_THIRD_SHOWN));
    if (v.effect && !(v.flags & VF_SHOWN)) {
        EfcVehicleState hidden;
        efc_vehicle_state(v.effect, hidden);
    }
    // Team colour: an enemy's machine shows the other material variant.
    {
        // A machine without a team keeps variant 0. With no local player mine is -1, so every
        // machine that has a team shows variant 1.
        const int team = machine_get_team(h);
        const int mine = has_local_player() ? get_player_team(get_local_player_index()) : -1;
        v.material = team != -1 && team != mine ? 1 : 0;
        if (v.body) oso_set_material_scale(v.body, v.material, 1.0f);   // the team's colour set
    }
    // Until it is placed, a vehicle only refreshes its state and visibility; it does not move,
    // sound or take part in damage.
    if (v.placement == 0) return;
    vehicle_seats_update(v);
    // Must come before vehicle_motion, so the sound pass can compare this frame's bits with the
    // last frame's.
    v.move_bits_prev = v.move_bits;
    vehicle_motion(v);
    vehicle_seats_aim_update(v);
    vehicle_damage_pass(v);
    vehicle_item_repair_pass(v);
    // Life transitions.
    const bool destroyed = v.life_ratio_prev > 0 && v.life_ratio <= 0;
    const bool revived = v.life_ratio_prev <= 0 && v.life_ratio > 0;
    // A vehicle that is already dead on its first full update has no life transition to detect, so
    // its motion is paused here too.
    if ((v.placement == 1 && v.life_ratio <= 0) || destroyed)
        if (v.body) oso_pause_motion(v.body);
    if (destroyed) {
        item_remove_attached(v.key, nullptr);
        if (!cutscene_playing()) v.events |= VSE_DESTROYED;
        v.wobble_timer = 0;
        v.burning = 0;
    }
    if (revived && v.placement != 1) {
        if (v.body) oso_resume_motion(v.body), oso_restart_motion(v.body, 1.0f);
        item_remove_attached(v.key, nullptr);
        v.repair_glow = 0;
        v.revive_fade = 120;
        v.burning = 1;
        vehicle_seat_models_rebuild(v);
    }
    vehicle_light_pass(v);
    // Collision bodies follow what is shown.
    const uint32_t models[3] = {v.body, v.sub, v.third};
    // The barrier's body follows VF_BARRIER, not its visibility: it stops colliding as soon as the
    // barrier falls, although the model lingers for the pulse.
    const uint32_t shown[3] = {VF_SHOWN, VF_SUB_SHOWN, VF_BARRIER};
    for (int i = 0; i < 3; ++i) {
        ColBody** slot = models[i] ? oso_get_collision_slot(models[i]) : nullptr;
        if (!slot || !*slot) continue;
        if (v.flags & shown[i]) colbody_clear_flags(COL_DISABLED, slot);
        else colbody_set_flags(slot, COL_DISABLED);
        if (i == 2) {
            // The barrier lets its own team's shots and robots through.
            const int team = machine_get_team(h);
            // Both teams' bits are cleared first, so a machine that changes team does not keep
            // letting the former team through.
            colbody_clear_flags(0x402000u | 0x804000u, slot);
            if (team == 0) colbody_set_flags(slot, 0x402000u);
            else if (team == 1) colbody_set_flags(slot, 0x804000u);
        }
    }
    vehicle_sound_pass(v);
    // The damage effect: life, wrecked or standing, out of play (end of display), the
    // frame's blast and a repair of the previous frame.
    if (v.damage_effect && efc_available()) {
        EfcDamageInput in;
        in.life = std::clamp(v.life_ratio, 0.0f, 1.0f);
        in.state = v.burning ? 1 : 0;
        if (!(v.flags & VF_SHOWN)) in.events |= 0x1u;
        if (v.flags & VF_BLAST) in.events |= 0x200u;
        if (machine_was_repaired(h)) in.events |= 0x40000u;
        efc_damage_write(v.damage_effect, in);
    }
    v.flags &= ~VF_BLAST;
    // Done late so that every check above sees 1 during the whole first update.
    if (v.placement == 1) v.placement = 2;
    if (machine_class_of_type(v.type) == 2 && v.revive_fade > 1e-5f) {
        OsoFade f;
        // Fades in over 120 frames: 120 left gives level 0, 60 gives 0.5. The fade is removed once
        // the timer runs out.
        f.level = std::clamp(1.0f - v.revive_fade / 120.0f, 0.0f, 1.0f);
        if (v.body) oso_set_fade(v.body, &f);
        v.revive_fade = std::max(0.0f, v.revive_fade - step());
        if (v.revive_fade <= 1e-5f && v.body) oso_set_fade(v.body, nullptr);
    }
    // The barrier model swells out as it goes down and pulses on every change.
    if (v.third) {
        // A change sets the pulse to 8. Going up, the scale runs from 0.9 to 1.0 as the pulse
        // drains; going down, from 1.0 to 1.1.
        const float sc = (barrier ? 1.0f : 1.1f) - 0.1f * (v.barrier_pulse * 0.125f);
        const int mdl = oso_find_node_exact(v.third, "MDL");
        const Vec3 scale{sc, sc, sc};
        if (mdl > 0) oso_set_node_transform(mdl, v.third, nullptr, nullptr, &scale);
        if (OsoInstance* inst = oso_get_instance(v.third)) inst->extra_value = v.repair_glow;
    }
    // Barrier motions on the body.
    if (v.body && t.third_model) {
        if (barrier_changed) {
            // If shield1 is already active only its speed is reversed, so a barrier that switches
            // halfway turns back from its current pose instead of jumping to an end.
            if (oso_is_motion(v.body, "shield1")) oso_set_motion_speed(v.body, barrier ? 1.0f : -1.0f);
            else oso_play_motion("shield1", v.body, barrier ? 1.0f : -1.0f);
        } else if (!oso_is_motion_playing(v.body)) {
            oso_play_motion(barrier ? "shield0" : "default0", v.body, 0.0f);
        }
    }
    place_model(v.body, v.matrix);
    place_model(v.third, v.matrix);
    if (v.sub) {
        Mat4 at = v.matrix;
        Mat4 node;
        // Read after the body has been placed, so the sub-model follows this frame's pose rather
        // than the last one. Without a usable node it sits at the vehicle's matrix.
        if (t.attach_node && v.body && oso_copy_node_matrix(&node, t.attach_node & 0xFF, v.body)) at = node;
        place_model(v.sub, at);
    }
    vehicle_parts_pass(v);
}
