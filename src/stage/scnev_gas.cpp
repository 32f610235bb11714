// Scene events: gas vents (kind 8). A vent cycles through safe, warning and venting on the
// scene clock (or the battle's shared random table), so every cabinet agrees; robots inside
// a venting volume take damage.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/mtxstack.h"
#include "core/battlesetup.h"
#include "model/robmodel.h"
#include "model/robbody.h"
#include "model/colworld.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"
#include "stage/scnev_internal.h"

namespace scnev {
namespace {


// Steps gas vents through state 0 (safe), 1 (warning) and 2 (venting), and turns contact with a
// venting volume into damage. The kGas row picked by a unit's variant gives the volume, sounds,
// effects and damage values. UnitGas spawns a vent object of its own, whose root matrix places
// that volume in the world. One update per frame first ages the contact lists in g_gas and then
// steps the units; the damage queries read those states and add to the same lists. The questions
// for the bots test a record under a matrix and leave the vents as they are.
const ScnevGasRecord kGas[5] = {
    {0, {-6, 3, -1.25f}, {6, 9, 1.25f}, {0, 0, 0}, 0, 1, 0, 80, 0x10251, 0x10250, {0, 0, 999}, 0.1f, 0.1f, 0.05f, 0.05f},
    {0, {-1.5f, 0, -1.5f}, {1.5f, 8, 1.5f}, {0, 0, 0}, 0, 1, 0, 60, 0x102c0, 0x102c1, {0, 1027, 1028}, 0.15f, 0.2f, 0.075f, 0.1f},
    {0, {-3, -1, -1.5f}, {3, 8, 12}, {0, 0, 0}, 0, 1, 0, 80, -1, 0x104e9, {0, 0, 0}, 0.1f, 0.1f, 0.05f, 0.05f},
    {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 30, 1, 1, 300, 0x105f9, -1, {0, 0, 0}, 3, 3, 3, 3},
    {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 12, 0, 1, 80, -1, -1, {0, 0, 0}, 1, 1, 1, 1},
};
const int kEffectNodes[4] = {17, 18, 20, 21};

// Clamps instead of failing, so rec() can hand out a reference for whatever variant a placement
// carries: -3 reads row 0, 9 reads row 4. scnev_gas_get_record answers null for the same inputs.
int record_index(int variant) { return variant < 0 ? 0 : std::min(variant, 4); }
float shared_random(float x) { return float(setup_random_at_time(x)); }

struct UnitGas : Unit {
    OsoHandle vent = 0;
    int32_t gas_variant = 0;
    int32_t state = 0;
    // Its meaning depends on the variant: the fixed cycle stores the time elapsed in the 25-second
    // cycle, the random schedule stores the time left in the present state, and the others keep 0.
    float state_time = 0;
    int32_t prev_state = 0;
    uint8_t touched = 0;
    // The one sound this unit has running, for a warning or for venting. It must be released
    // before another is started.
    SoundRequest* held = nullptr;
    void* effects[4] = {nullptr, nullptr, nullptr, nullptr};

    const ScnevGasRecord& rec() const { return kGas[record_index(gas_variant)]; }

    // Spawns the vent at the attachment node. gas_variant is set before the early returns, so a
    // unit without a vent object still has a record and keeps stepping its state; it just has no
    // volume to touch, since vent_matrix fails.
    void start() override {
        gas_variant = variant;
        const char* code = oso_stage_file_code(scn_current_stage());
        std::string name = std::string("oso") + (code ? code : "") + "_GAS01";
        // Object names are looked up in lower case: a stage code of "ABC" gives "osoabc_gas01".
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        const OsoObjectId id = oso_object_id_by_name(name.c_str());
        if (!id) return;
        OsoNode* n = oso_get_node_matrix(node, instance);
        if (!n) return;
        const Vec3 pos{n->world.m[3], n->world.m[7], n->world.m[11]};
        Vec3 rot = n->rot;
        // The node's own angles are used as they stand only with OSON_WORLD_ROT set; otherwise the
        // angles come out of its world matrix, so that the vent faces the way the node really
        // does.
        if (!(n->flags & OSON_WORLD_ROT)) mtx_get_euler_zyx(&n->world, &rot);
        vent = oso_create(id, &pos, &rot);
        // Played here because state and prev_state both start at 0: update() sees no change on the
        // first frame and would not start the safe motion.
        oso_play_motion("safe01", vent, 0.0f);
        if (ColBody** slot = oso_get_collision_slot(vent))
            if (*slot) colbody_set_owner(slot, 0x70000000u);
    }
    // Replaces the effects on the four effect nodes. An id of 0 only stops the old ones, which is
    // how a state without an effect clears the one before it. A node the vent lacks is passed over
    // and its slot stays as it was.
    void set_effects(int32_t id) {
        if (!oso_get_instance(vent)) return;
        for (int k = 0; k < 4; ++k) {
            int nn = -1;
            Mat4 m;
            if (!oso_get_preset_node(0, &m, kEffectNodes[k], &nn, vent) || nn < 0) continue;
            if (effects_running()) stop_effect(&effects[k]);
            if (id) effects[k] = stage_imports().scene_effect_spawn(2, vent, nn, id, false);
        }
    }
    void release_sound() {
        if (!held) return;
        snd_handle_stop(&held);
        snd_handle_release(&held);
        held = nullptr;
    }
    // Sets state for this frame. Variants 0 to 2 derive it afresh from the clock or a constant, so
    // a value written from outside lasts only until the next step. Variants 3 and 4 keep whatever
    // scnev_gas_set_by_variant last wrote.
    void step_state() {
        const int v = gas_variant;
        if (v <= 0 || v > 4) {
            static const float kOffset[3] = {0, 20, 5};
            // Staggers neighbouring vents. Unit 1 at 30 seconds has t = 10, which falls in 3..13,
            // so it is venting, while unit 0 has phase 5 and vents too; at 40 seconds unit 0 is at
            // 15 and safe, unit 1 at 20 and safe.
            const float t = scn_timer_seconds() - kOffset[index % 3];
            if (t >= 0) {
                const float phase = std::fmod(t, 25.0f);
                state = phase < 3 ? 1 : phase < 13 ? 2 : 0;
                state_time = phase;
            }
        } else if (v == 1) {
            const float t = scn_timer_seconds();
            // The unit's index is both the start of its schedule and its first random argument, so
            // vents of one stage run differently.
            float e = float(index);
            if (t <= 0) {
                state = 0;
                state_time = e - t;
                return;
            }
            // Replays the schedule from its start on each call instead of keeping a position, so
            // the state depends on nothing but the clock, the index and the table. One pass is
            // venting, safe, then three seconds of warning. With a table value of 0 and index 0,
            // venting lasts until 5, safe until 10 and warning until 13, where the next pass
            // begins. The guard bounds the loop.
            for (int guard = 0; guard < 100000; ++guard) {
                const float g = e + 5 + shared_random(e) * 22 / 32767;
                if (t < g) {
                    state = 2;
                    state_time = g - t;
                    return;
                }
                e = g + 5 + shared_random(g) * 15 / 32767;
                if (t < e) {
                    state = 0;
                    state_time = e - t;
                    return;
                }
                e += 3;
                if (t < e) {
                    state = 1;
                    state_time = e - t;
                    return;
                }
            }
        } else if (v == 2) {
            state = 2;
            state_time = 0;
        } else {
            state_time = 0;
        }
    }
    void update() override {
        Vec3 src{0, 0, 0};
        if (OsoNode* n = oso_get_node_matrix(node, instance)) src = {n->world.m[3], n->world.m[7], n->world.m[11]};
        step_state();
        // Motion, effects and sound are touched only when the state changes; restarting them each
        // frame would keep them at their beginning. Because the comparison is with prev_state,
        // changes made from outside are picked up here as well.
        if (state != prev_state) {
            const ScnevGasRecord& r = rec();
            release_sound();
            if (state == 0) {
                oso_play_motion("safe01", vent, 0.0f);
                set_effects(r.effect[0]);
            } else if (state == 1) {
                set_effects(r.effect[1]);
                if (r.warning_cue != -1) scn_sound_play_at(r.warning_cue, &held, src, true, 1.0f, r.sound_range, 0.0f);
            } else {
                oso_play_motion("alert01", vent, 0.0f);
                set_effects(r.effect[2]);
                if (r.venting_cue != -1) scn_sound_play_at(r.venting_cue, &held, src, true, 1.0f, r.sound_range, 0.0f);
            }
        }
        scn_sound_update_at(held, 1.0f, 80.0f, src, 0.0f);
        prev_state = state;
    }
    // Event::exit stops only the base class's effect, so the vent, the four node effects and the
    // held sound have to be given back here.
    void stop() override {
        if (vent) oso_destroy(&vent);
        for (void*& e : effects) stop_effect(&e);
        release_sound();
    }
    // The overlap factor of a robot with this vent: its hit spheres tested against the
    // volume, and for a sphere how near its body stands to the centre.
    float overlap(const RobModel& robot, const Vec3& body) {
        if (state != 2) return 0;
        Mat4 m;
        if (!vent_matrix(&m)) return 0;
        const ScnevGasRecord& r = rec();
        struct Probe {
            const ScnevGasRecord& r;
            const Mat4& m;
        } probe{r, m};
        const bool hit = rob_hit_spheres_callback(
            [](const RobQuery& q, void* user) {
                const Probe& p = *static_cast<const Probe*>(user);
                const float sphere[4] = {q.c.x, q.c.y, q.c.z, q.r};
                return scnev_gas_sphere_touch(p.r, p.m, sphere);
            },
            &probe, &robot);
        if (!hit) return 0;
        touched = 1;
        if (r.shape == 0) return 1;
        Vec3 c;
        mat_transform_point(m, r.centre, c);
        const Vec3 d = vec3_sub(body, c);
        const float rr = r.radius * r.radius;
        if (std::fabs(r.radius) < 1e-5f) return 1;
        // Falls off with the squared distance of the body, not of the sphere that touched. With a
        // radius of 30 and the body 15 from the centre it gives 1 - 225/900 = 0.75. A limb may
        // touch while the body stands outside the radius; the clamp then gives 0, which
        // scnev_gas_damage treats as no contact.
        return std::clamp(1.0f - vec3_dot(d, d) / rr, 0.0f, 1.0f);
    }
    // Leaves *out alone and returns false when the vent has no root node.
    bool vent_matrix(Mat4* out) const {
        OsoNode* root = oso_get_node_matrix(0, vent);
        if (!root) return false;
        *out = root->world;
        return true;
    }
};

class EventGas : public Event<UnitGas> {
public:
    // Handles touched since the last update, and those of the update before. Robots and objects
    // share both lists, and the lists do not say which vent was touched, so stepping from one vent
    // straight into another is not a new contact.
    std::vector<uint32_t> contacts, prev_contacts;
    void on_init() override {
        contacts.clear();
        prev_contacts.clear();
    }
    // Runs before the units are stepped. Contacts reported after this point belong to the new
    // frame; a second call within one frame would make a lasting contact look new again.
    void on_update() override {
        prev_contacts = contacts;
        contacts.clear();
    }
};
EventGas g_gas;

}  // namespace

EventParent* gas_event() { return &g_gas; }
float shared_random_at(float x) { return shared_random(x); }

}  // namespace scnev

const ScnevGasRecord* scnev_gas_get_record(int variant) {
    return variant >= 0 && variant <= 4 ? &scnev::kGas[variant] : nullptr;
}

// Touching exactly at the surface counts, for both shapes. For a box of x -1.5..1.5, a sphere of
// radius 1 centred at local x 2.5 and otherwise within the box has its nearest point at 1.5, so 1
// <= 1 is a hit.
bool scnev_gas_sphere_touch(const ScnevGasRecord& r, const Mat4& m, const float sphere[4]) {
    if (r.shape == 1) {
        Vec3 c;
        mat_transform_point(m, r.centre, c);
        const Vec3 d{sphere[0] - c.x, sphere[1] - c.y, sphere[2] - c.z};
        const float s = r.radius + sphere[3];
        return vec3_dot(d, d) <= s * s;
    }
    // Box: the sphere's centre taken into the box's space (rigid matrix), nearest box point.
    const Vec3 t{sphere[0] - m.m[3], sphere[1] - m.m[7], sphere[2] - m.m[11]};
    // Multiplies by the columns of the rotation, that is by its transpose, which is its inverse
    // only while the matrix holds no scale.
    const Vec3 local{m.m[0] * t.x + m.m[4] * t.y + m.m[8] * t.z, m.m[1] * t.x + m.m[5] * t.y + m.m[9] * t.z,
                     m.m[2] * t.x + m.m[6] * t.y + m.m[10] * t.z};
    const Vec3 q{std::clamp(local.x, r.box_min.x, r.box_max.x), std::clamp(local.y, r.box_min.y, r.box_max.y),
                 std::clamp(local.z, r.box_min.z, r.box_max.z)};
    const Vec3 d = vec3_sub(local, q);
    return vec3_dot(d, d) <= sphere[3] * sphere[3];
}

// Reports 0 for a record whose bots field is 0 even while it vents; the last kGas row is such a
// record. scnev_gas_unit_state gives the plain state.
int scnev_gas_state(int i) {
    scnev::EventParent* e = scnev::event(8);
    if (!e || i < 0 || i >= e->unit_count()) return 0;
    const auto* u = static_cast<scnev::UnitGas*>(e->unit(i));
    return u->rec().bots ? u->state : 0;
}

int scnev_gas_unit_state(int i) {
    scnev::EventParent* e = scnev::event(8);
    if (!e || i < 0 || i >= e->unit_count()) return -1;
    return static_cast<scnev::UnitGas*>(e->unit(i))->state;
}

// Sets all units of a variant at once and moves both the attachment node and the vent's root to p.
// Only the state number changes here; sounds, effects and motion follow in the unit's next update.
void scnev_gas_set_by_variant(int variant, int state, const Vec3& p) {
    for (scnev::UnitGas& u : scnev::g_gas.units) {
        if (u.gas_variant != variant) continue;
        u.state = state;
        oso_set_node_pos_rot(u.node, u.instance, &p, nullptr);
        oso_set_node_pos_rot(0, u.vent, &p, nullptr);
    }
}

namespace {

// Object damage (handle kind 1) from the first venting unit whose volume touches the shape.
bool object_gas(const float shape[4], float& contact, float& rate) {
    for (scnev::UnitGas& u : scnev::g_gas.units) {
        Mat4 m;
        if (u.state != 2 || !u.vent_matrix(&m)) continue;
        const ScnevGasRecord& r = u.rec();
        if (!scnev_gas_sphere_touch(r, m, shape)) continue;
        u.touched = 1;
        contact = r.object_contact;
        rate = r.object_rate;
        return true;
    }
    return false;
}

// A contact of this frame: the contact damage on its first frame, then the rate per frame.
float contact_damage(uint32_t handle, float contact, float rate) {
    auto& ev = scnev::g_gas;
    ev.contacts.push_back(handle);
    const bool before = std::find(ev.prev_contacts.begin(), ev.prev_contacts.end(), handle) != ev.prev_contacts.end();
    return before ? rate * scnev::frame_step() / float(int(60.0f)) : contact;
}

}  // namespace

float scnev_gas_damage(uint32_t handle, const RobModel* robot) {
    // The top four bits of a handle hold its kind, and anything but 0 is turned away before it can
    // enter the contact lists.
    if ((handle >> 28) != 0 || !robot || !robot->in_use) return 0.0f;
    const Mat4* b = rob_body_world_matrix(robot->body, 2);
    if (!b) return 0.0f;
    const Vec3 body{b->m[3], b->m[7], b->m[11]};
    // The first venting unit the robot stands in decides.
    for (scnev::UnitGas& u : scnev::g_gas.units) {
        const float f = u.overlap(*robot, body);
        // A unit with no noticeable effect does not end the search, so a later one can still
        // decide. Damage from several vents is never added up.
        if (f <= 1e-5f) continue;
        const ScnevGasRecord& r = u.rec();
        const float k = r.scale ? f : 1.0f;
        return contact_damage(handle, r.robot_contact * k, r.robot_rate * k);
    }
    return 0.0f;
}

float scnev_hazard_strength_at(const Vec3& p, float radius, uint32_t handle) {
    // An infinite radius would touch every venting volume, so values that are not finite are
    // refused here. A negative radius is later taken as 0, a bare point.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(radius)) return 0.0f;
    const float shape[4] = {p.x, p.y, p.z, std::max(radius, 0.0f)};
    float contact = 0, rate = 0;
    return object_gas(shape, contact, rate) ? contact_damage(handle, contact, rate) : 0.0f;
}


// ---- the bots' questions ----

namespace {
scnev::UnitGas* gas_unit(int i) {
    scnev::EventParent* e = scnev::event(8);
    if (!e || i < 0 || i >= e->unit_count()) return nullptr;
    return static_cast<scnev::UnitGas*>(e->unit(i));
}

// A point taken into the rigid space of m.
Vec3 to_local(const Mat4& m, const Vec3& p) {
    const Vec3 t{p.x - m.m[3], p.y - m.m[7], p.z - m.m[11]};
    return {m.m[0] * t.x + m.m[4] * t.y + m.m[8] * t.z, m.m[1] * t.x + m.m[5] * t.y + m.m[9] * t.z,
            m.m[2] * t.x + m.m[6] * t.y + m.m[10] * t.z};
}
Vec3 dir_to_world(const Mat4& m, const Vec3& v) {
    return {m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
            m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z};
}
}  // namespace

// A record comes back even when the vent is gone and *matrix was not written, so the caller should
// fill the matrix beforehand. A null matrix asks for the record alone.
const ScnevGasRecord* scnev_gas_unit_record(int unit, Mat4* matrix) {
    scnev::UnitGas* u = gas_unit(unit);
    if (!u) return nullptr;
    if (matrix) {
        Mat4 m;
        if (u->vent_matrix(&m)) *matrix = m;
    }
    return &u->rec();
}

const ScnevGasRecord* scnev_gas_record(int unit, Mat4* matrix) { return scnev_gas_unit_record(unit, matrix); }

// Reads the box corners whatever r.shape says, so the answer has meaning for shape 0 only. A
// segment lying wholly inside counts as a hit.
bool scnev_gas_segment_box(const ScnevGasRecord& r, const Mat4& m, const Vec3& a, const Vec3& b) {
    // Slab test of the segment in the box's space.
    const Vec3 p = to_local(m, a), q = to_local(m, b);
    const float from[3] = {p.x, p.y, p.z}, to[3] = {q.x, q.y, q.z};
    const float lo[3] = {r.box_min.x, r.box_min.y, r.box_min.z}, hi[3] = {r.box_max.x, r.box_max.y, r.box_max.z};
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        const float d = to[k] - from[k];
        // Parallel to this pair of faces: dividing by d would blow up, and the segment either lies
        // between them all along or misses the box.
        if (std::fabs(d) < 1e-9f) {
            if (from[k] < lo[k] || from[k] > hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - from[k]) / d, tb = (hi[k] - from[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        // t0..t1 is the stretch of the segment inside all slabs so far. Going from x = -3 to 3
        // through -1.5..1.5 narrows it to 0.25..0.75; an empty stretch means a miss.
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Uses centre and radius without looking at r.shape, unlike scnev_gas_sphere_touch.
bool scnev_gas_sphere_overlap(const ScnevGasRecord& r, const Mat4& m, const float sphere[4]) {
    Vec3 c;
    mat_transform_point(m, r.centre, c);
    const Vec3 d{sphere[0] - c.x, sphere[1] - c.y, sphere[2] - c.z};
    const float s = r.radius + sphere[3];
    return vec3_dot(d, d) <= s * s;
}

bool scnev_gas_sphere_hit(const ScnevGasRecord& r, const Mat4& m, const float sphere[4]) {
    return scnev_gas_sphere_overlap(r, m, sphere);
}

// The result is squared, so compare it with a squared distance.
float scnev_gas_box_centre_dist2(const ScnevGasRecord& r, const Mat4& m, const Vec3& p) {
    const Vec3 mid{(r.box_min.x + r.box_max.x) * 0.5f, (r.box_min.y + r.box_max.y) * 0.5f,
                   (r.box_min.z + r.box_max.z) * 0.5f};
    Vec3 c;
    mat_transform_point(m, mid, c);
    const Vec3 d = vec3_sub(p, c);
    return vec3_dot(d, d);
}

// For a sphere or a nearly square box it returns true wherever p is, and *dist turns negative once
// p is outside; only the elongated box reports outside with false.
bool scnev_gas_escape(const ScnevGasRecord& r, const Mat4& m, const Vec3& p, Vec3* dir, float* dist) {
    auto cylinder = [&](const Vec3& c, float radius) {
        Vec3 h{p.x - c.x, 0, p.z - c.z};
        const float len = std::sqrt(h.x * h.x + h.z * h.z);
        const float dy = p.y - c.y;
        // The radius of the sphere's section at p's height. With radius 30 and p 18 above the
        // centre the reach is 24; standing 10 from the axis leaves 14 to go. Above or below the
        // sphere the reach is 0.
        const float reach = radius * radius > dy * dy ? std::sqrt(radius * radius - dy * dy) : 0.0f;
        *dir = len > 1e-6f ? Vec3{h.x / len, 0, h.z / len} : Vec3{1, 0, 0};
        *dist = reach - len;
        return true;
    };
    if (!dir || !dist) return false;
    if (r.shape == 1) {
        Vec3 c;
        mat_transform_point(m, r.centre, c);
        return cylinder(c, r.radius);
    }
    const float wx = r.box_max.x - r.box_min.x, wz = r.box_max.z - r.box_min.z;
    if (wx > 0 && wz > 0 && wx <= 2 * wz && wz <= 2 * wx) {
        // Nearly square: a vertical cylinder through the box's corners.
        const Vec3 mid{(r.box_min.x + r.box_max.x) * 0.5f, (r.box_min.y + r.box_max.y) * 0.5f,
                       (r.box_min.z + r.box_max.z) * 0.5f};
        Vec3 c;
        mat_transform_point(m, mid, c);
        const float half_y = (r.box_max.y - r.box_min.y) * 0.5f;
        // Half the height is added so that the section still covers the corners at the top and
        // bottom of the box. A 3 by 3 box 8 high gives 2.12 + 4 = 6.12, and 4 above the middle the
        // reach is still about 4.6.
        return cylinder(c, std::sqrt(wx * wx + wz * wz) * 0.5f + half_y);
    }
    // An elongated box grown by one unit: out through the nearest side of the two long ones.
    const Vec3 l = to_local(m, p);
    const Vec3 lo = vec3_sub(r.box_min, {1, 1, 1}), hi = vec3_add(r.box_max, {1, 1, 1});
    if (l.x < lo.x || l.x > hi.x || l.y < lo.y || l.y > hi.y || l.z < lo.z || l.z > hi.z) {
        *dist = 0;
        *dir = {0, 0, 0};
        return false;  // outside: nothing to escape
    }
    // For x -3..3 and z -1.5..12 the way out is along x. At local x = 2 the grown sides lie 6 and
    // 2 away, so the result is +x with a distance of 2, the margin included.
    const bool along_x = wx < wz;  // the short axis is the way out
    float to_lo, to_hi;
    Vec3 out_lo, out_hi;
    if (along_x) {
        to_lo = l.x - lo.x, to_hi = hi.x - l.x, out_lo = {-1, 0, 0}, out_hi = {1, 0, 0};
    } else {
        to_lo = l.z - lo.z, to_hi = hi.z - l.z, out_lo = {0, 0, -1}, out_hi = {0, 0, 1};
    }
    *dir = dir_to_world(m, to_lo < to_hi ? out_lo : out_hi);
    *dist = std::min(to_lo, to_hi);
    return true;
}
