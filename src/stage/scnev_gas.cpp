// Scene events: gas vents (kind 8). A vent cycles through safe, warning and venting on the
// scene clock (or the battle's shared random table), so every cabinet agrees; robots inside
// a venting volume take damage.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/mtxstack.h"
#include "stage/colworld.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"
#include "stage/scnev_internal.h"

namespace scnev {
namespace {

float (*g_random)(float x) = nullptr;
bool (*g_robot)(uint32_t handle, Vec3* body, float (*spheres)[4], int* count) = nullptr;

const ScnevGasRecord kGas[5] = {
    {0, {-6, 3, -1.25f}, {6, 9, 1.25f}, {0, 0, 0}, 0, 1, 0, 80, 0x10251, 0x10250, {0, 0, 999}, 0.1f, 0.1f, 0.05f, 0.05f},
    {0, {-1.5f, 0, -1.5f}, {1.5f, 8, 1.5f}, {0, 0, 0}, 0, 1, 0, 60, 0x102c0, 0x102c1, {0, 1027, 1028}, 0.15f, 0.2f, 0.075f, 0.1f},
    {0, {-3, -1, -1.5f}, {3, 8, 12}, {0, 0, 0}, 0, 1, 0, 80, -1, 0x104e9, {0, 0, 0}, 0.1f, 0.1f, 0.05f, 0.05f},
    {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 30, 1, 1, 300, 0x105f9, -1, {0, 0, 0}, 3, 3, 3, 3},
    {1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 12, 0, 1, 80, -1, -1, {0, 0, 0}, 1, 1, 1, 1},
};
const int kEffectNodes[4] = {17, 18, 20, 21};

int record_index(int variant) { return variant < 0 ? 0 : std::min(variant, 4); }
float shared_random(float x) { return g_random ? g_random(x) : 0.0f; }

struct UnitGas : Unit {
    OsoHandle vent = 0;
    int32_t gas_variant = 0;
    int32_t state = 0;
    float state_time = 0;
    int32_t prev_state = 0;
    uint8_t touched = 0;
    SoundRequest* held = nullptr;
    void* effects[4] = {nullptr, nullptr, nullptr, nullptr};

    const ScnevGasRecord& rec() const { return kGas[record_index(gas_variant)]; }

    void start() override {
        gas_variant = variant;
        const char* code = oso_stage_file_code(scn_current_stage());
        std::string name = std::string("oso") + (code ? code : "") + "_GAS01";
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        const OsoObjectId id = oso_object_id_by_name(name.c_str());
        if (!id) return;
        OsoNode* n = oso_get_node_matrix(node, instance);
        if (!n) return;
        const Vec3 pos{n->world.m[3], n->world.m[7], n->world.m[11]};
        Vec3 rot = n->rot;
        if (!(n->flags & OSON_WORLD_ROT)) mtx_get_euler_zyx(&n->world, &rot);
        vent = oso_create(id, &pos, &rot);
        oso_play_motion("safe01", vent, 0.0f);
        if (ColBody** slot = oso_get_collision_slot(vent))
            if (*slot) colbody_set_owner(slot, 0x70000000u);
    }
    void set_effects(int32_t id) {
        if (!oso_get_instance(vent)) return;
        for (int k = 0; k < 4; ++k) {
            int nn = -1;
            Mat4 m;
            if (!oso_get_preset_node(0, &m, kEffectNodes[k], &nn, vent) || nn < 0) continue;
            if (effects_running()) stop_effect(&effects[k]);
            if (id && links().effect_spawn) effects[k] = links().effect_spawn(2, vent, nn, id, false);
        }
    }
    void release_sound() {
        if (!held) return;
        snd_handle_stop(&held);
        snd_handle_release(&held);
        held = nullptr;
    }
    void step_state() {
        const int v = gas_variant;
        if (v <= 0 || v > 4) {
            static const float kOffset[3] = {0, 20, 5};
            const float t = scn_timer_seconds() - kOffset[index % 3];
            if (t >= 0) {
                const float phase = std::fmod(t, 25.0f);
                state = phase < 3 ? 1 : phase < 13 ? 2 : 0;
                state_time = phase;
            }
        } else if (v == 1) {
            const float t = scn_timer_seconds();
            float e = float(index);
            if (t <= 0) {
                state = 0;
                state_time = e - t;
                return;
            }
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
    void stop() override {
        if (vent) oso_destroy(&vent);
        for (void*& e : effects) stop_effect(&e);
        release_sound();
    }
    // The overlap factor of a robot (body position and hit spheres) with this vent.
    float overlap(const Vec3& body, const float (*spheres)[4], int count) {
        if (state != 2) return 0;
        Mat4 m;
        if (!vent_matrix(&m)) return 0;
        const ScnevGasRecord& r = rec();
        bool hit = false;
        for (int i = 0; i < count && !hit; ++i) hit = scnev_gas_sphere_touch(r, m, spheres[i]);
        if (!hit) return 0;
        touched = 1;
        if (r.shape == 0) return 1;
        Vec3 c;
        mat_transform_point(m, r.centre, c);
        const Vec3 d = vec3_sub(body, c);
        const float rr = r.radius * r.radius;
        if (std::fabs(r.radius) < 1e-5f) return 1;
        return std::clamp(1.0f - vec3_dot(d, d) / rr, 0.0f, 1.0f);
    }
    bool vent_matrix(Mat4* out) const {
        OsoNode* root = oso_get_node_matrix(0, vent);
        if (!root) return false;
        *out = root->world;
        return true;
    }
};

class EventGas : public Event<UnitGas> {
public:
    std::vector<uint32_t> contacts, prev_contacts;
    void on_init() override {
        contacts.clear();
        prev_contacts.clear();
    }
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
    const Vec3 local{m.m[0] * t.x + m.m[4] * t.y + m.m[8] * t.z, m.m[1] * t.x + m.m[5] * t.y + m.m[9] * t.z,
                     m.m[2] * t.x + m.m[6] * t.y + m.m[10] * t.z};
    const Vec3 q{std::clamp(local.x, r.box_min.x, r.box_max.x), std::clamp(local.y, r.box_min.y, r.box_max.y),
                 std::clamp(local.z, r.box_min.z, r.box_max.z)};
    const Vec3 d = vec3_sub(local, q);
    return vec3_dot(d, d) <= sphere[3] * sphere[3];
}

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

void scnev_gas_set_by_variant(int variant, int state, const Vec3& p) {
    for (scnev::UnitGas& u : scnev::g_gas.units) {
        if (u.gas_variant != variant) continue;
        u.state = state;
        oso_set_node_pos_rot(u.node, u.instance, &p, nullptr);
        oso_set_node_pos_rot(0, u.vent, &p, nullptr);
    }
}

void scnev_gas_set_sources(float (*shared_random)(float x),
                           bool (*robot)(uint32_t handle, Vec3* body, float (*spheres)[4], int* count)) {
    scnev::g_random = shared_random;
    scnev::g_robot = robot;
}

float scnev_gas_damage(uint32_t handle) {
    auto& ev = scnev::g_gas;
    float contact = 0, rate = 0;
    bool decided = false;
    if ((handle >> 28) == 0 && scnev::g_robot) {
        Vec3 body;
        float spheres[32][4];
        int count = 32;
        if (scnev::g_robot(handle, &body, spheres, &count)) {
            count = std::clamp(count, 0, 32);
            for (scnev::UnitGas& u : ev.units) {
                const float f = u.overlap(body, spheres, count);
                if (f <= 1e-5f) continue;
                const ScnevGasRecord& r = u.rec();
                contact = r.robot_contact * (r.scale ? f : 1.0f);
                rate = r.robot_rate * (r.scale ? f : 1.0f);
                decided = true;
                break;
            }
        }
    }
    if (!decided) return 0;
    ev.contacts.push_back(handle);
    const bool before = std::find(ev.prev_contacts.begin(), ev.prev_contacts.end(), handle) != ev.prev_contacts.end();
    return before ? rate * scnev::frame_step() / float(int(60.0f)) : contact;
}
