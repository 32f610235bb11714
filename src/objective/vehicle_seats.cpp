// Vehicle seats: riders read from the machine every frame, the arms units of the seats
// that carry a weapon, the seats' aim (driven here for local riders, eased over 13 frames
// for remote ones), the turret-turn sound event, and the seat questions of the player code.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "arms/arms_held.h"
#include "arms/armstable.h"
#include "base/mtxstack.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "effect/effect.h"
#include "field/machine.h"
#include "model/scnobj.h"
#include "objective/objective_internal.h"
#include "objective/vehicle.h"
#include "player/player.h"

using namespace objective_detail;

namespace {

// Ties riders, weapons and aim together for each seat. vehicle_seat_arms_setup comes first: it
// sets each seat's definition, which seat_ok demands, creates the weapon and takes the rest aim.
// vehicle_seats_update then reads riders from the machine and hands owner lists to the weapons,
// while vehicle_seats_aim_update exchanges aim with the machine and turns the model's nodes. The
// muzzle hooks find the vehicle by key and read its current model.
constexpr float kPi = 3.14159265f;

// The definition is null until vehicle_seat_arms_setup has run, so seat questions fail before
// that.
bool seat_ok(const Vehicle* v, int seat) {
    return v && vehicle_manager() && seat >= 0 && seat < v->seat_count && seat < VEHICLE_SEATS && v->seats[seat].def;
}

// The owner list handed to every seat weapon: up to four (handle, kind) pairs.
struct OwnerList {
    int count = 0;
    uint32_t handle[4] = {};
    int kind[4] = {};
    void add(uint32_t h, int k) {
        // A fifth pair is dropped silently, so the order of adding decides who is kept: the
        // vehicle's key first, then gunners, then the seat's own rider.
        if (count >= 4) return;
        handle[count] = h;
        kind[count++] = k;
    }
};

OwnerList owner_start(const Vehicle& v) {
    OwnerList l;
    // A key with all four top bits set names no object and gets no entry.
    const bool valid = (v.key >> 28) != 0xFu;
    // A flagged type lists its key twice, as kind 0 and kind 1, which leaves room for two riders.
    if ((v.block->flags & VTF_KEY_IN_OWNERS) && valid) l.add(v.key, 0);
    if (valid) l.add(v.key, 1);
    return l;
}

void hand_owner_list(VehicleSeat& s, const OwnerList& l) {
    if (!s.weapon) return;
    HandleList4 list{};
    for (int i = 0; i < l.count && i < 4; ++i) list.pairs[i] = {l.handle[i], uint32_t(l.kind[i])};
    list.count = uint32_t(l.count);
    arms_unit_set_exclusions(&s.weapon, list);
}

void node_turn(const Vehicle& v, const VehicleSeat& s) {
    if (!v.body || !s.def) return;
    // Node id 0 means the seat has no such node; the low byte is the index within the body.
    if (s.def->pitch_node) {
        const Vec3 r{s.aim[0], 0, 0};
        oso_set_node_transform(s.def->pitch_node & 0xFF, v.body, nullptr, &r, nullptr);
    }
    if (s.def->yaw_node) {
        const Vec3 r{0, s.aim[1], 0};
        oso_set_node_transform(s.def->yaw_node & 0xFF, v.body, nullptr, &r, nullptr);
    }
}

// The inverse of a rotation-and-translation matrix.
void rigid_inverse(const Mat4& m, Mat4& out) {
    // Transposes the rotation and turns the negated translation by it: with no rotation, a
    // translation of (1, 2, 3) becomes (-1, -2, -3). A scaled matrix would give a wrong result,
    // since a transpose undoes rotation only.
    mat_identity(out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] = m.m[4 * c + r];
    for (int r = 0; r < 3; ++r)
        out.m[4 * r + 3] = -(out.m[4 * r] * m.m[3] + out.m[4 * r + 1] * m.m[7] + out.m[4 * r + 2] * m.m[11]);
}

// Zero angles give (0, 0, -1). The result serves to measure how far the aim has moved, not to
// fire.
Vec3 aim_dir(float pitch, float yaw) {
    Mat4 m;
    mat_identity(m);
    mat_rot_y(m, yaw);
    mat_rot_x(m, pitch);
    Vec3 d;
    mat_transform_dir(m, {0, 0, -1}, d);
    return d;
}

// The muzzle callback carries only key and index, so each preset table needs a function of its
// own.
bool node_hook0(uint32_t key, uint8_t index, Mat4* out) { return vehicle_seat_node_lookup(0, key, index, out); }
bool node_hook1(uint32_t key, uint8_t index, Mat4* out) { return vehicle_seat_node_lookup(1, key, index, out); }
bool node_hook2(uint32_t key, uint8_t index, Mat4* out) { return vehicle_seat_node_lookup(2, key, index, out); }

// The sub model, where there is one, carries the muzzles; otherwise the body does.
uint32_t weapon_model(const Vehicle& v) { return v.sub ? v.sub : v.body; }

// The seat weapon's model record: its owner, exclusions and muzzles on the vehicle's model.
void mount_weapon(Vehicle& v, VehicleSeat& s) {
    arms_unit_set_owner_id(&s.weapon, v.key);
    hand_owner_list(s, owner_start(v));
    // The weapon's muzzles are the vehicle model's preset nodes.
    MuzzleRef mz;
    mz.user = v.key;
    const uint32_t model = weapon_model(v);
    // At least one muzzle is reported, even with no model or no preset nodes.
    mz.count = uint8_t(std::max(1, model ? oso_count_preset_nodes(0, model) : 0));
    mz.cb[0] = node_hook0;
    mz.cb[1] = node_hook1;
    mz.cb[2] = node_hook2;
    arms_unit_set_muzzle(0, mz, &s.weapon);
}

}  // namespace

// The muzzle count is taken from the model when a weapon is mounted, so a replaced model instance
// needs its held weapons mounted again.
void vehicle_seat_models_rebuild(Vehicle& v) {
    for (int i = 0; i < v.seat_count && i < VEHICLE_SEATS; ++i) {
        VehicleSeat& s = v.seats[i];
        if (s.has_weapon && s.weapon && arms_unit_held(s.weapon)) mount_weapon(v, s);
    }
}

bool vehicle_seat_node_lookup(int table, uint32_t key, int index, Mat4* out) {
    // The vehicle is looked up by key on each call, so the weapon keeps no pointer that could
    // outlive it.
    const Vehicle* v = vehicle_manager() ? vehicle_find(key) : nullptr;
    if (!v || index < 0 || index > 7 || table < 0 || table > 2) return false;
    const uint32_t model = weapon_model(*v);
    return model && oso_get_preset_node(table, out, index, nullptr, model) != 0;
}

// Acts only for seat 0 of types 5 and 9 and returns false for the rest, so vehicle_seats_update
// can call it for whichever seat has fired.
bool vehicle_seat_shot(uint32_t key, int seat, int flag, int value, uint8_t byte) {
    Vehicle* v = vehicle_manager() ? vehicle_find(key) : nullptr;
    if (!v || (v->type != 5 && v->type != 9) || seat != 0 || !seat_ok(v, 0)) return false;
    VehicleSeat& s = v->seats[0];
    if (v->body && efc_available()) {
        static const EfcStateNode kNodes[3] = {{60, 0}, {61, 1}, {62, 1}};
        EfcStateRequest r;
        r.arms = value;
        r.state = std::clamp(flag, 0, 4);
        r.hidden = byte;
        r.instance = v->body;
        r.list_a = kNodes;
        r.count_a = 3;
        efc_state_request(&s.fx_state, r);
    }
    constexpr float kDeg = kPi / 180.0f;
    // Up one degree per call with the flag set, down three without, held between 0 and 80 degrees.
    // Ten flagged calls from rest reach 10 degrees, and four unflagged ones bring it back through
    // 7, 4 and 1 to 0.
    s.barrel = std::clamp(s.barrel + (flag ? 1.0f : -3.0f) * kDeg, 0.0f, 1.3962635f);
    if (v->body && s.def->barrel_node) {
        const Vec3 r{s.barrel, 0, 0};
        oso_set_node_transform(s.def->barrel_node & 0xFF, v->body, nullptr, &r, nullptr);
    }
    return true;
}

int vehicle_find_seat(const Vehicle* v, int player) {
    // Empty seats hold rider -1, so a search for -1 would otherwise find the first empty seat.
    if (!v || !vehicle_manager() || player == -1) return -1;
    for (int i = 0; i < v->seat_count && i < VEHICLE_SEATS; ++i)
        if (v->seats[i].rider == player) return i;
    return -1;
}

void vehicle_seat_arms_setup(Vehicle& v) {
    const VehicleType& t = *v.block;
    for (int i = 0; i < v.seat_count && i < VEHICLE_SEATS; ++i) {
        VehicleSeat& s = v.seats[i];
        s.def = &t.seats[i];
        // An arms value of 1011 leaves the seat without a weapon. A seat that already has one
        // keeps it, so a second call creates no duplicate.
        if (s.def->arms != 1011 && !s.weapon && arms_unit_create(&s.weapon, -1)) {
            ArmsLoadout lo;
            lo.arms[0] = s.def->arms;
            lo.count = 1;
            arms_unit_setup_loadout(&s.weapon, lo, true);
            mount_weapon(v, s);
            s.has_weapon = 1;
        }
        // Node data: the base node relative to the vehicle, the rest aim from its rotation.
        mat_identity(s.node);
        s.rest[0] = s.rest[1] = 0;
        if (v.body && s.def->base_node) {
            Mat4 world, inv;
            if (oso_copy_node_matrix(&world, s.def->base_node & 0xFF, v.body)) {
                // World matrix of the base node seen from the vehicle; vehicle_seat_view_angles
                // later puts the current vehicle rotation back in front of it.
                rigid_inverse(v.matrix, inv);
                mat_mul(inv, world, s.node);
            }
            Vec3 r{0, 0, 0};
            oso_get_node_transform(s.def->base_node & 0xFF, v.body, nullptr, &r, nullptr);
            s.rest[0] = r.x, s.rest[1] = r.y;
        }
        for (int k = 0; k < 2; ++k) s.aim[k] = s.target[k] = s.prev[k] = s.rest[k];
    }
}

// Works in two passes, because a gunner in a late seat belongs in the weapon lists of the earlier
// seats too. The first pass reads all riders, the second hands out the finished list.
void vehicle_seats_update(Vehicle& v) {
    OwnerList list = owner_start(v);
    // Cleared each time and set again below, so the flag goes away once the rider has left.
    v.flags &= ~VF_LOCAL_RIDER;
    bool any = false;
    const int me = has_local_player() ? get_local_player_index() : -1;
    for (int i = 0; i < v.seat_count && i < VEHICLE_SEATS; ++i) {
        VehicleSeat& s = v.seats[i];
        const int r = machine_get_rider(i, v.key);
        // Must compare before the next lines overwrite the old rider.
        s.changed = r != s.rider;
        any |= s.changed != 0;
        s.rider = int8_t(r);
        // Clearing the top four bits keeps a negative rider from looking like an invalid key: -2
        // becomes 0x0FFFFFFE, while player 3 stays 3.
        if (s.def && (s.def->flags & VSF_GUNNER) && r != -1) list.add(uint32_t(r) & 0x0FFFFFFFu, 0);
        // Riders -1, -4, -5 and -6 never count as local and -2 always does. Another value must
        // equal the local player's index, or there must be no local player at all.
        if ((v.block->flags & VTF_WATCH_RIDERS) && r != -1 && r != -4 && r != -5 && r != -6 &&
            (r == -2 || r == me || me < 0))
            v.flags |= VF_LOCAL_RIDER;
    }
    for (int i = 0; i < v.seat_count && i < VEHICLE_SEATS; ++i) {
        VehicleSeat& s = v.seats[i];
        if (!s.has_weapon || !s.weapon) continue;
        // One changed seat refreshes the lists of all seat weapons, since gunners are shared
        // between them.
        if (any) {
            // A seat's own rider never takes its weapon's shots, gunner seat or not: the barrel
            // of a gun seat can pass through the seated robot.
            OwnerList own = list;
            // Gunners are already in the shared list; adding them again would waste one of its
            // four places.
            if (s.rider >= 0 && !(s.def && (s.def->flags & VSF_GUNNER))) own.add(uint32_t(s.rider) & 0x0FFFFFFFu, 0);
            hand_owner_list(s, own);
        }
        if (s.changed) {
            // Ownership moves to the new rider and the trigger is let go, so the new rider doesn't
            // inherit a pull or a half-finished charge release.
            s.weapon->owner = s.rider;
            arms_unit_release(*s.weapon);
            s.trigger_held = 0;
        }
        // With trigger 0 only the charge branch can act; an ordinary weapon does nothing.
        if (s.rider == -1) vehicle_seat_fire(v, i, 0, 0, VehicleTarget{});
        // A shot of the previous frame moves the barrel (held trigger: up, else down).
        if (s.weapon->flags & aflag::FIRED_NOW) vehicle_seat_shot(v.key, i, s.trigger_held, s.def->arms);
    }
}

void vehicle_seat_fire(Vehicle& v, int seat, uint8_t mode, uint8_t trigger, const VehicleTarget&) {
    if (!seat_ok(&v, seat)) return;
    VehicleSeat& s = v.seats[seat];
    if (!s.has_weapon || !s.weapon) return;
    ArmsUnit& u = *s.weapon;
    const ArmsSlot* slot = u.current;
    const bool charge = slot && slot->record && (slot->record->flags & ARMS_FLAG_CHARGE);
    if (charge) {
        uint8_t t = trigger;
        // Once a charge is counted or the unit reports its trigger ready, the held state is
        // dropped in the same call, so the release test on the next line can't fire.
        if (slot->charge_count >= 1 || arms_unit_trigger_ready(u)) t = s.trigger_held = 0;
        // A charge weapon is pulled on release: triggers 1, 1, 0 over three calls pull it on the
        // third.
        if (s.trigger_held && !t) arms_unit_pull_trigger(u, true);
        s.trigger_held = t;
    } else if (trigger) {
        // The shot leaves from the muzzle along the gun's barrel: the vehicle's orientation
        // turned by the seat's yaw and pitch (the node matrices carry the model's scales,
        // which would bend the direction).
        Mat4 m;
        mat_identity(m);
        mat_rot_yxz(m, v.rot.x, v.rot.y, v.rot.z);
        // The half turn makes the model's forward the firing direction: with all angles zero the
        // shot leaves along (0, 0, -1), as in aim_dir.
        mat_rot_y(m, kPi);
        mat_rot_y(m, s.aim[1]);
        mat_rot_x(m, s.aim[0]);
        Vec3 fwd;
        mat_transform_dir(m, {0, 0, 1}, fwd);
        // A direction of almost no length can't be aimed along, so the weapon then gets a plain
        // trigger pull.
        if (vec_normalize(fwd) >= 1e-5f)
            arms_unit_fire_at(u, mode != 0 || trigger != 0, fwd, TargetSet{});
        else
            arms_unit_pull_trigger(u, mode != 0 || trigger != 0);
    }
}

// The aim has two sources. A rider controlled here drives it and sends it to the machine; for
// other riders the machine's value is eased in. A vehicle just placed or brought back to life
// takes the machine's value at once.
void vehicle_seats_aim_update(Vehicle& v) {
    MachineRef h = machine_ref_none();
    machine_find(v.key, h);
    // Easing here would swing the gun visibly from its old aim to the new one.
    const bool placed = v.placement == 1 || (v.life_ratio_prev <= 0 && v.life_ratio > 0);
    for (int i = 0; i < v.seat_count && i < VEHICLE_SEATS; ++i) {
        VehicleSeat& s = v.seats[i];
        bool turn = false;
        float ma = 0, mb = 0;
        const bool have = machine_get_seat_aim(i, ma, mb, h);
        if (s.has_weapon && placed && have) {
            // The machine keeps aim with the rest angles added: with a rest of 0.2 its 0.5 is an
            // aim of 0.3, and the send for local riders adds the 0.2 back.
            const float a = ma - s.rest[0], b = mb - s.rest[1];
            s.aim[0] = s.target[0] = s.prev[0] = a;
            s.aim[1] = s.target[1] = s.prev[1] = b;
            turn = true;
        }
        if (s.has_weapon && s.rider != -1) {
            if (is_player_controlled_here(s.rider)) {
                // Target and start follow the live aim, so a later remote rider eases from where
                // the gun really points.
                for (int k = 0; k < 2; ++k) s.target[k] = s.prev[k] = s.aim[k];
                s.ease = 0;
                machine_set_seat_aim(i, v.key, s.rest[0] + s.aim[0], s.rest[1] + s.aim[1]);
                turn = true;
            } else if (have) {
                const float a = ma - s.rest[0], b = mb - s.rest[1];
                // Only a changed value starts an ease; an unchanged one must not restart the
                // count, or the aim would never arrive.
                if (std::fabs(a - s.target[0]) >= 1e-5f || std::fabs(b - s.target[1]) >= 1e-5f) {
                    s.prev[0] = s.target[0], s.prev[1] = s.target[1];
                    s.target[0] = a, s.target[1] = b;
                    s.ease = 13;
                }
            }
            if (s.ease > 0) {
                // The count runs from 13 to 1, so the weight goes 0, 1/12, 2/12 and so on to 1,
                // and the last step lands on the target.
                const float w = float(12 - s.ease + 1) / 12.0f;
                pitch_yaw_lerp(s.prev, s.target, std::min(w, 1.0f), s.aim);
                --s.ease;
                turn = true;
            }
        }
        if (turn) node_turn(v, s);
        if (s.has_weapon && s.def && !(s.def->flags & VSF_NO_TURN_SOUND)) {
            const Vec3 d = aim_dir(s.aim[0], s.aim[1]);
            // The stored direction changes only when the limit is passed, so a slow turn adds up
            // over several frames until it raises the event.
            if (std::fabs(d.x - s.last_dir.x) >= 0.01f || std::fabs(d.y - s.last_dir.y) >= 0.01f ||
                std::fabs(d.z - s.last_dir.z) >= 0.01f) {
                v.events |= VSE_TURRET;
                s.last_dir = d;
            }
        }
    }
}

bool vehicle_seat_aim(int seat, const float aim[2], Vehicle& v) {
    if (!seat_ok(&v, seat) || !aim) return false;
    VehicleSeat& s = v.seats[seat];
    // Pitch is stored with its sign turned: 0.3 in becomes -0.3, and vehicle_get_seat_aim gives
    // 0.3 back. A component that isn't finite leaves the old one in place.
    if (std::isfinite(aim[0])) s.aim[0] = -aim[0];
    if (!(s.def->flags & VSF_YAW_FIXED) && std::isfinite(aim[1])) s.aim[1] = aim[1];
    node_turn(v, s);
    return true;
}

bool vehicle_seat_node_pose(int seat, int node, const Vehicle* v, Vec3& pos, Vec3& angles) {
    if (!seat_ok(v, seat) || (node != 0 && node != 1)) return false;
    const VehicleSeatDef& d = *v->seats[seat].def;
    const int id = node == 0 ? d.pitch_node : d.yaw_node;
    if (!id || !v->body) return false;
    Mat4 m;
    if (!oso_copy_node_matrix(&m, id & 0xFF, v->body)) return false;
    pos = {m.m[3], m.m[7], m.m[11]};
    // The half turn brings the node's axes to the facing of the returned angles; it leaves the
    // position read above untouched.
    mat_rot_y(m, kPi);
    Vec3 a{0, 0, 0};
    mtx_get_euler_yxz(&m, &a);
    angles = a;
    return true;
}

bool vehicle_seat_view_angles(Vec3& out, const Vehicle* v, int seat) {
    if (!seat_ok(v, seat)) return false;
    const VehicleSeat& s = v->seats[seat];
    // Without this flag the stored view is returned as it is; with it the view is built from
    // vehicle, base node and aim.
    if (!(s.def->flags & VSF_VIEW_FROM_AIM)) {
        out = s.view;
        return true;
    }
    Mat4 m;
    mat_identity(m);
    mat_rot_yxz(m, v->rot.x, v->rot.y, v->rot.z);
    mat_mul(m, s.node, m);
    // Only orientation is wanted, so the base node's offset is dropped.
    m.m[3] = m.m[7] = m.m[11] = 0;
    mat_rot_y(m, s.aim[1]);
    mat_rot_x(m, s.aim[0]);
    // The half turn comes after yaw and pitch here, while vehicle_seat_fire makes it before them;
    // swapping the order changes the sense of the pitch.
    mat_rot_y(m, kPi);
    mtx_get_euler_yxz(&m, &out);
    return true;
}

bool vehicle_get_seat_aim(int seat, Vec3& out, const Vehicle* v) {
    if (!seat_ok(v, seat)) return false;
    out = {-v->seats[seat].aim[0], v->seats[seat].aim[1], 0};
    return true;
}

// Returns the address of the seat's own field, so it is valid only as long as the vehicle is, and
// a replaced weapon shows through it.
ArmsUnit* const* vehicle_get_seat_weapon(const Vehicle* v, int seat) {
    if (!seat_ok(v, seat) || !v->seats[seat].has_weapon || !v->seats[seat].weapon) return nullptr;
    return &v->seats[seat].weapon;
}
