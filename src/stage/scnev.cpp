// Scene events: the framework (the event table, the driving calls, the per-unit stage
// effects) and the simple kinds: effects only, birds, looped ambient sounds, sand storms
// and random explosions.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/frametiming.h"
#include "stage/scnenv_data.h"
#include "stage/light_efc.h"
#include "stage/scene.h"
#include "stage/scnev_internal.h"
#include "core/gameflow.h"

namespace scnev {
namespace {

// Ambient loops: the event with the ambient sound step as its update hook.
class EventWaterfall : public Event<Unit> {
public:
    // The events of this class differ only in the cue and range that build_table gives them.
    void on_update() override { ambient_sound(*this, nullptr, false); }
};

// Cycles through four states: 0 shows the bird and starts its idle motion, 1 waits for a player or
// a startle, 2 plays the flight, and 3 keeps it hidden until its place is out of view.
struct UnitBird0 : Unit {
    int32_t state = 0;
    uint8_t startled = 0;
    void start() override {
        const float sp = oso_get_motion_speed(instance);
        oso_play_motion("toria", instance, sp);
        oso_set_draw_value(instance, 3.0f);
    }
    void update() override;
};
struct UnitBird1 : Unit {
    void start() override {
        oso_restart_motion(instance, oso_get_motion_speed(instance));
        oso_set_draw_value(instance, 3.0f);
    }
};

struct SandRow {
    uint8_t active, filter;
    float base, scale;
};
// The effect strength is base plus scale times the calm share. At a share of 0.25, row 1 gives
// 0.75 and row 2 gives 0.25.
const SandRow kSand[5] = {{0, 0, 1, -1}, {1, 0, 1, -1}, {1, 1, 0, 1}, {0, 0, 1, -1}, {0, 0, 1, -1}};

struct UnitSandStorm : Unit {
    int32_t level = 0;
    void start() override {
        level = variant;
        // With this cleared, effect_step leaves the unit's effect alone after the light; the unit
        // spawns the effect itself and sets its rate in update.
        effect_enabled = 0;
        if (effect_id && !effect_suppressed)
            effect = stage_imports().scene_effect_spawn(effect_kind, instance, node, effect_id, false);
    }
    void update() override {
        // Variants outside 0 to 4 use the nearest end row.
        const SandRow& r = kSand[std::clamp(level, 0, 4)];
        if (!r.active) return;
        const float intensity = r.base + r.scale * scnenv_calm_share();
        if (effects_running() && effect)
            stage_imports().scene_effect_rate(effect, intensity < 1e-5f ? 0.0f : intensity, intensity < 1e-5f);
    }
};

class EventSandStorm : public Event<UnitSandStorm> {
public:
    void on_update() override {
        // Source: the point nearest the listener on a segment through the node, 40 behind
        // to 80 ahead along its local Z axis.
        const Vec3 ear = listener();
        bool any = false;
        Vec3 best{0, 0, 0};
        float best_d = 0;
        for (UnitSandStorm& u : units) {
            OsoNode* n = oso_get_node_matrix(u.node, u.instance);
            if (!n) continue;
            const Mat4& m = n->world;
            // The local Z axis is the third column of the matrix. Normalising it makes 40 and 80
            // world distances whatever the node's scale.
            Vec3 axis{m.m[2], m.m[6], m.m[10]};
            vec_normalize(axis);
            const Vec3 c{m.m[3], m.m[7], m.m[11]};
            const Vec3 a = vec3_sub(c, vec3_scale(axis, 40)), b = vec3_add(c, vec3_scale(axis, 80));
            const Vec3 ab = vec3_sub(b, a);
            // Projects the listener onto the segment and clamps to its ends. A listener 20 ahead
            // of the node gives 60 * 120 / 14400 = 0.5, which is the point 20 ahead. The lower
            // bound avoids a division by zero.
            const float t = std::clamp(vec3_dot(vec3_sub(ear, a), ab) / std::max(vec3_dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            const Vec3 p = vec3_add(a, vec3_scale(ab, t));
            const Vec3 d = vec3_sub(p, ear);
            // Squared distances are enough for the comparison, and nearest_sq is stored squared as
            // well.
            const float d2 = vec3_dot(d, d);
            if (!any || d2 < best_d) {
                best = p;
                best_d = d2;
                any = true;
            }
        }
        // With no usable node the held sound and the last distance stay as they were.
        if (!any) return;
        nearest_sq = best_d;
        // A closed gate sets the level to 0 but keeps the request held and moving, so the loop can
        // be heard again without a new request.
        const float level = scnev_sound_gate() ? 1.0f : 0.0f;
        // The request is made on first need and tried again each frame until it yields a handle.
        // Cue -1 means no sound.
        if (!sound && data.cue != -1) {
            sound = snd_se_request(data.cue, 1.0f, 0, 0, 0);
            if (sound) snd_handle_hold(sound);
        }
        if (sound) snd_handle_set_position(&best, 80.0f, sound, level, 0.0f);
    }
};

struct UnitExp : Unit {
    float elapsed = 0, interval = 0;
    void draw_interval() {
        const int lo = int(60.0f * 10), hi = int(60.0f * 25);
        // The remainder limits rand to 0..32767, so both ends can occur: 0 gives 600 units, 32767
        // gives 1500, and 16384 about 1050.
        interval = float(hi - lo) < 1e-5f ? float(lo) : float(lo) + float(std::rand() % 32768) * float(hi - lo) / 32767.0f;
    }
    // Without a first draw the interval would be 0 and the effect would fire on the first update.
    void start() override { draw_interval(); }
    void update() override {
        elapsed += frame_step();
        if (elapsed > interval) {
            stage_imports().scene_effect_spawn(effect_kind, instance, node, 1003, true);
            elapsed = 0;
            draw_interval();
        }
    }
};

Event<Unit> e0;
Event<UnitBird0> e1;
Event<UnitBird1> e2;
EventWaterfall e3, e5, e11, e13, e14, e15, e16, e17, e20, e21, e22, e23;
EventSandStorm e4, e12, e18;
Event<UnitExp> e9;

EventParent* g_table[SCNEV_KINDS] = {};

// Filled on the first call to event, with g_table[0] marking it as done. The position in both
// lists is the kind number, so a new kind needs a row at the same place in each.
void build_table() {
    if (g_table[0]) return;
    EventParent* t[SCNEV_KINDS] = {&e0,  &e1,  &e2,  &e3,  &e4,  &e5,  water_event(), waterfall_event(), gas_event(),
                                   &e9,  snow_event(), &e11, &e12, &e13, &e14, &e15, &e16, &e17,
                                   &e18, weather_event(), &e20, &e21, &e22, &e23, fog_event(), rocket_event()};
    const struct {
        int32_t cue;
        float range;
    } d[SCNEV_KINDS] = {{-1, 80},      {-1, 80},      {-1, 80},      {0x101a7, 80}, {0x101a9, 80}, {0x101a8, 80},
                        {-1, 80},      {-1, 80},      {-1, 80},      {-1, 80},      {-1, 80},      {0x10252, 80},
                        {0x10255, 80}, {0x10254, 80}, {0x102c6, 80}, {0x102c8, 230}, {0x102c4, 150}, {0x102c9, 50},
                        {-1, 80},      {-1, 80},      {0x10361, 400}, {0x103fb, 80}, {0x1028c, 150}, {0x103f9, 80},
                        {-1, 80},      {-1, 80}};
    for (int i = 0; i < SCNEV_KINDS; ++i) {
        g_table[i] = t[i];
        t[i]->data.cue = d[i].cue;
        t[i]->data.range = d[i].range;
    }
}

void UnitBird0::update() {
    OsoInstance* inst = oso_get_instance(instance);
    if (!inst) return;
    OsoNode* root = oso_get_node(0, inst);
    // Without a root node the position falls back to the instance's placement.
    const Vec3 pos = root ? Vec3{root->world.m[3], root->world.m[7], root->world.m[11]} : inst->placement.pos;
    switch (state) {
    case 0:
        if (root) root->flags &= ~uint32_t(OSON_HIDDEN);
        oso_play_motion("toria", instance, 0.0f);
        state = 1;
        break;
    case 1: {
        bool go = startled != 0;
        // Stops at the first of 24 player slots whose position lies within 7 units (49 squared);
        // slots without a position are skipped.
        for (int p = 0; p < 24 && !go; ++p) {
            Vec3 at;
            if (!stage_imports().player_entered_at(p, &at)) continue;
            const Vec3 d = vec3_sub(at, pos);
            go = vec3_dot(d, d) <= 49.0f;
        }
        if (go) {
            // Only the sound depends on the gate; the bird takes off either way.
            if (scnev_sound_gate()) snd_se_play_at(0x101a5, &pos, 80.0f, 1.0f, 0.0f, false);
            oso_play_motion("tobitori", instance, 0.0f);
            state = 2;
        }
        break;
    }
    case 2:
        if (!oso_is_motion_playing(instance)) {
            if (root) root->flags |= OSON_HIDDEN;
            state = 3;
        }
        break;
    case 3:
        // The bird returns only while a sphere of radius 7 around its place is out of view, so it
        // does not pop up on screen.
        if (!stage_imports().sphere_visible(pos, 7.0f)) state = 0;
        break;
    default:
        state = 0;
    }
    // A startle counts only if it arrives before an update in the waiting state; in the other
    // states it is discarded here.
    startled = 0;
}

}  // namespace

bool effects_running() { return stage_imports().effects_running(); }
float frame_step() { return frame_time_factor(); }

Vec3 listener() {
    // The origin is what remains if the import writes nothing.
    Vec3 eye{0, 0, 0};
    stage_imports().camera_eye(&eye);
    return eye;
}

// Returns false for a missing node or one hidden by its channel, and then leaves out untouched.
// Callers use this as their test for whether the node shows.
bool node_world(OsoHandle h, int node, Vec3* out) {
    OsoNode* n = oso_get_node_matrix(node, h);
    if (!n || (n->flags & OSON_HIDDEN_CHANNEL)) return false;
    *out = (n->flags & OSON_WORLD_POS) ? n->pos : Vec3{n->world.m[3], n->world.m[7], n->world.m[11]};
    return true;
}

// Clearing the handle makes a second call do nothing and lets effect_step start the effect again.
void stop_effect(void** e) {
    if (*e) stage_imports().scene_effect_stop(*e);
    *e = nullptr;
}

// Overwrites the handle, so it must be called without a running effect, as effect_step does. The
// node has to show only when effect_enabled is set.
void effect_start(Unit& u) {
    if (!u.effect_id) return;
    if (u.effect_enabled) {
        Vec3 p;
        if (!node_world(u.instance, u.node, &p)) return;
    }
    if (u.effect_suppressed) return;
    u.effect = stage_imports().scene_effect_spawn(u.effect_kind, u.instance, u.node, u.effect_id, false);
}

namespace {
// The unit's light effect at its node while the node shows; a hidden or missing node
// forgets the light (it fades out by itself).
void light_step(Unit& u) {
    if (!u.light_id) return;
    Vec3 p;
    // Without a locator (no effect system) no light starts.
    const int32_t loc = node_world(u.instance, u.node, &p) ? stage_imports().node_locator(u.instance, u.node) : 0;
    if (loc <= 0) {
        u.light = 0;
        return;
    }
    LightEfcRequest q{};
    // The low 12 bits of the locator go into the top 12 bits of the flags: locator 5 gives
    // 0x502000.
    q.flags = uint32_t(loc & 0xFFF) << 20 | 0x2000u;
    q.def_id = u.light_id;
    q.weapon_kind = -1;
    q.position[0] = p.x, q.position[1] = p.y, q.position[2] = p.z;
    q.direction[2] = 1.0f;
    q.intensity = 1.0f;
    light_efc_start(q, &u.light, u.light);
}
}  // namespace

void effect_step(Unit& u) {
    // The light comes before the early return, so units with no effect, or a disabled one, still
    // get theirs.
    light_step(u);
    if (!u.effect_id || !u.effect_enabled) return;
    Vec3 p;
    if (!node_world(u.instance, u.node, &p)) {
        // While effects are not running the handle is kept rather than stopped.
        if (effects_running()) stop_effect(&u.effect);
        return;
    }
    if (!u.effect) {
        effect_start(u);
        // Bit 0 of the effect flags makes the effect follow the node. It is placed at once here
        // and then moved on each later step.
        if (u.effect && (u.effect_flags & 1)) stage_imports().scene_effect_move(u.effect, p);
    } else if (u.effect_flags & 1) {
        stage_imports().scene_effect_move(u.effect, p);
    }
}

// The ambient sound step: the held request follows the nearest unit's node sphere.
void ambient_sound(EventParent& ev, const Vec3*, bool) {
    const int n = ev.unit_count();
    if (n == 0) return;
    const Vec3 ear = listener();
    bool any = false;
    Vec3 best{0, 0, 0};
    float best_d = 0;
    for (int i = 0; i < n; ++i) {
        Unit* u = ev.unit(i);
        // Units whose instance is gone cannot be the source, even if they were the nearest before.
        if (!oso_get_instance(u->instance)) continue;
        float s[4];
        oso_get_node_sphere_world(u->node, u->instance, s);
        const Vec3 c{s[0], s[1], s[2]};
        const Vec3 d = vec3_sub(c, ear);
        const float d2 = vec3_dot(d, d);
        if (!any || d2 < best_d) {
            best = c;
            best_d = d2;
            any = true;
        }
    }
    if (!any) {
        // No live source this frame: the request keeps playing where it was.
        return;
    }
    ev.nearest_sq = best_d;
    const float level = scnev_sound_gate() ? 1.0f : 0.0f;
    // The request is repeated each frame until a handle comes back, and one held handle then
    // serves all units of the event.
    if (!ev.sound && ev.data.cue != -1) {
        ev.sound = snd_se_request(ev.data.cue, 1.0f, 0, 0, 0);
        if (ev.sound) snd_handle_hold(ev.sound);
    }
    if (ev.sound) snd_handle_set_position(&best, ev.data.range, ev.sound, level, 0.0f);
}

// Builds the table if needed, so callers need no set-up step. Kinds outside the table give null,
// which the functions taking a kind from outside must test.
EventParent* event(int kind) {
    build_table();
    return kind >= 0 && kind < SCNEV_KINDS ? g_table[kind] : nullptr;
}

}  // namespace scnev

// Like the three loops that follow, this visits the kinds in number order and relies on
// build_table having filled each slot.
void scnev_init_all() {
    for (int k = 0; k < SCNEV_KINDS; ++k) scnev::event(k)->init();
}
void scnev_update_all() {
    for (int k = 0; k < SCNEV_KINDS; ++k) scnev::event(k)->update();
}
void scnev_draw_all() {
    for (int k = 0; k < SCNEV_KINDS; ++k) scnev::event(k)->draw();
}
void scnev_exit_all() {
    for (int k = 0; k < SCNEV_KINDS; ++k) scnev::event(k)->exit();
}

// Returns false only for a kind outside the table; otherwise the placement is passed to that
// kind's event.
bool scnev_add_unit(const ScnevPlacement& p) {
    scnev::EventParent* e = scnev::event(p.kind);
    if (!e) return false;
    e->add_unit(p);
    return true;
}

int scnev_unit_count(int kind) {
    scnev::EventParent* e = scnev::event(kind);
    return e ? e->unit_count() : 0;
}

// Looped sounds turn a false result into level 0, while the bird's single cry is skipped
// altogether.
bool scnev_sound_gate() {
    if (game_cutscene_playing()) return false;
    return scn_object_sounds_on();
}

// Marks birds of kind 1 nearer than 10 units. An offset of (6, 0, 8) gives exactly 100 and does
// not count. The mark is read and cleared in the bird's next update.
void scnev_bird_startle(const Vec3& point) {
    for (scnev::UnitBird0& u : scnev::e1.units) {
        Vec3 p;
        if (!scnev::node_world(u.instance, u.node, &p)) continue;
        const Vec3 d = vec3_sub(p, point);
        if (vec3_dot(d, d) < 100.0f) u.startled = 1;
    }
}

// Returns -1 for a unit that does not exist, which is distinct from the states 0 to 3.
int scnev_bird_state(int unit) {
    return unit >= 0 && unit < int(scnev::e1.units.size()) ? scnev::e1.units[size_t(unit)].state : -1;
}

