/*
 * Runs a two-type boss's effects for battle and cut-scenes: emitters, lights, sounds, extra
 * models, camera shakes and a shared scene environment record. A caller writes pose, phase and
 * request bits through efc_ene_boss_write; the next update turns them into levels, timers and
 * spawned handles, then clears the bits and keeps them as prev_bits for edge tests. In battle the
 * three body models come from the caller, while in cut-scene mode the effect creates, poses, draws
 * and destroys them itself. Frame matrices come first in an update because the later steps place
 * things by body and bottom. g_env is one record for the whole file, so competing writers are
 * settled by priority.
 */
#include "effect/efc_boss.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arms/bullet.h"
#include "base/rand.h"
#include "render/exposure.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_core.h"
#include "effect/effect_camera.h"
#include "base/enemy_id_fields.h"
#include "render/camera/camera.h"
#include "render/camera/cmac_state.h"
#include "render/shadow.h"
#include "effect/efc_env.h"
#include "effect/efc_oso.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"

namespace {
// Levels and timers count down in float steps, so they are compared with this threshold and not
// with zero. A level at or below it counts as run out.
constexpr float kEps = 0.00001f;
// Shared by every boss effect and handed out by reference. A won request leaves its priority here
// until the record is reset: after a cut-scene boss has asked with 1, a battle boss asking with 0
// is refused until efc_boss_scene_env_reset runs.
EfcBossSceneEnv g_env;
// The phase table, set on the first update of any boss effect: phases 0..2 -> 0, 3 -> 1.
bool g_phase_table_set = false;
uint32_t g_phase_table[4] = {0, 0, 0, 0};

// Row 0 and row 1 are picked by boss type. The values are positional, so adding or moving a field
// in EfcBossType shifts everything after it unless both rows change too. In the main, second and
// third model pairs the index is the variant rule, 0 or 1. A zero id or null format string
// switches the matching feature off where the code tests for it.
const EfcBossType kTypes[2] = {
    {{0x2800000, 0x2801900}, {0x2800300, 0x2801B00}, {0x2800500, 0x2802500}, 0,
     {0x2800100, 0x2801C00}, "WEP_A_%02d_01", {0x2800200, 0x2801D00}, "WEP_B_%02d_01", {0, 0}, nullptr,
     0x2800800, {0x302600, 0x304400}, 0, 0, 1, 1, 0, 1, 0, 120, 2, 1, -50, nullptr, 1626, 1628, 1627, 1011,
     0x302400, 1, 0x1042E, 350, 0, 51, 1073, 1629},
    {{0x2800700, 0x2801E00}, {0x2801300, 0x2802100}, {0x2801100, 0x2802000}, 1,
     {0x2800C00, 0x2802300}, "WEP_D_%02d_01", {0x2800D00, 0x2802400}, "WEP_E_%02d_01", {0x2800B00, 0x2802200},
     "SUBCR%02d", 0x2800A00, {0x302B00, 0x304300}, 0x2801200, 1, 0, 1, 1, 0, 1, 60, 3, 2, -20, "ENTRY01", 1792,
     1794, 1793, 553, 0, 0, 0x104BE, 80, 1814, 71, 1076, 1849},
};

// The part names efc_boss_scene_set_transform accepts for the main model. Each has to match a node
// once it is upper-cased and prefixed, so momo_l_f stands for the node EFC_MOMO_L_F.
const char* const kPartNames[13] = {"bottom",   "momo_l_f", "momo_r_f", "momo_l_b", "momo_r_b", "sune_l_f", "sune_r_f",
                                    "sune_l_b", "sune_r_b", "asi_l_f",  "asi_r_f",  "asi_l_b",  "asi_r_b"};

// Matrices are row-major with column vectors: elements 3, 7 and 11 hold the translation.
Vec3 translation(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }

Mat4 placement(const Vec3& p, const Vec3& a) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, p.x, p.y, p.z);
    mat_rot_zyx(m, a.x, a.y, a.z);
    return m;
}

// Euler angles of a rotation built Z, then Y, then X (M = Rz*Ry*Rx).
Vec3 euler_zyx(const Mat4& m) {
    // Rounding can push the element slightly past 1 in size, and asin would then return NaN, which
    // would spread into every angle taken from this matrix. With a pitch of exactly 90 degrees the
    // other two angles are no longer separable, since both atan2 calls then work on values near
    // zero.
    const float sy = std::clamp(-m.m[8], -1.0f, 1.0f);
    const float y = std::asin(sy);
    const float x = std::atan2(m.m[9], m.m[10]);
    const float z = std::atan2(m.m[4], m.m[0]);
    return Vec3{x, y, z};
}

// Packs a model handle and node index into a locator whose callback is efc_cb_oso_node. Emitters
// spawned with such a locator are given a node to follow instead of a fixed position.
int32_t node_locator(OsoHandle h, int node) {
    LocatorTriple t;
    t.callback = efc_cb_oso_node;
    t.first = h;
    t.second = uint32_t(node);
    return locator_create(t);
}

// Node 0 and negative results count as not found here, so a failed name lookup can be passed
// straight in. Code that wants the root matrix has to ask oso_copy_node_matrix itself, as the
// hatch sound does.
bool node_matrix(OsoHandle h, int node, Mat4* out) { return node > 0 && oso_copy_node_matrix(out, node, h); }
bool named(OsoHandle h, const char* name, Mat4* out) { return node_matrix(h, oso_find_node_exact(h, name), out); }

// Hides a model through the flag on its root node. A dead or zero handle is ignored, so callers
// need not check optional models first.
void set_hidden(OsoHandle h, bool hidden) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* root = inst ? oso_get_node(0, inst) : nullptr;
    if (!root) return;
    if (hidden) root->flags |= OSON_HIDDEN;
    else root->flags &= ~uint32_t(OSON_HIDDEN);
}

// The node-bound emitter record of an effect locator: the emitter at the node, in its space.
const float* node_record(int emitter) {
    // One static buffer serves all calls: the next call overwrites the record an earlier pointer
    // refers to. Use the result at once, as the callers here do, and do not keep two of them.
    static float record[6];
    EfcOsoDesc d;
    d.emitter = emitter;
    d.locator_space = 1;
    efc_oso_desc_write(d, record);
    return record;
}

bool sounds_allowed() { return !efc_cutscene_playing() && efc_field_sounds_audible(); }

bool variant() { return efc_variant_rule(); }

void camera(Vec3* eye, Vec3* view) {
    *eye = efc_camera_eye();
    *view = Vec3{0, 0, -1};
    // Without a scene camera the view stays at the default of straight down negative Z, so callers
    // get a unit direction to work with in that case too.
    if (const Camera* c = effect_scene_camera()) *view = Vec3{c->forward[0], c->forward[1], c->forward[2]};
}
// The collision query at the camera: a boss body's triangle of material 28 puts the camera
// inside, of material 32 or 33 makes it face the boss. The world's point tests do not reach
// mesh bodies, so the query is a segment of 1 through the camera, downwards.
void camera_probe(const Vec3& eye, bool* inside, bool* facing) {
    *inside = *facing = false;
    if (!colworld()) return;
    colquery_set_default_flags(0x10, 0x800);
    const ColSegment seg{Vec3{eye.x, eye.y + 0.5f, eye.z}, 0.0f, Vec3{eye.x, eye.y - 0.5f, eye.z}};
    if (colquery_line(seg, nullptr) <= 0) return;
    ColHit hit{};
    if (colquery_get_result_default(&hit) <= 0) return;
    const auto id = EnemyId(hit.owner);
    // The top four bits of the owner handle tell what kind of thing was hit. Only an enemy of
    // category 2 counts, so stage geometry or another unit around the camera leaves both results
    // false.
    if ((hit.owner >> 28) != ENEMY_HANDLE_KIND || ene_get_kind_category(id) != 2) return;
    const int material = fldcol_hit_material(hit.hit_id, &hit.point);
    if (material == 28) *inside = true;
    if (material == 32 || material == 33) *facing = true;
}

// The camera task's shake: a running one and its elapsed ticks (the counter), and a new one
// above a running shake's priority (the boss only shakes when its own rule allows it), its
// offset in the camera's own frame.
bool shake_running(int* counter) {
    // The counter is written only when a shake is running; on false the caller's value stays as it
    // was. Flag 0x10 of the camera task is what marks a running shake.
    const CmacWork* w = cmac_work();
    if (!w || !(w->camera_flags & 0x10u)) return false;
    *counter = w->shake.elapsed;
    return true;
}
void start_shake(const Vec3& offset, int frames) {
    const CmacWork* w = cmac_work();
    if (!w) return;
    // One above the running priority lets the new request outrank the shake in progress, for
    // example 4 over 3. With nothing running the priority starts again from 0, so it does not
    // climb for ever.
    const int priority = (w->camera_flags & 0x10u) ? w->shake.priority + 1 : 0;
    const float v[3] = {offset.x, offset.y, offset.z};
    camera_shake_request(3, priority, v, frames);
}

// The main gun's glare point: a flash slot of the exposure gain.
uint32_t glare_add(const Vec3& pos, float life, float radius) {
    // The slot functions take plain float arrays. The life is cut to a whole number, and the
    // returned id must be released with the same flashes pool it was taken from.
    const float p[3] = {pos.x, pos.y, pos.z};
    return light_slot_spawn(gain_state().flashes, int(life), p, radius);
}
void glare_move(uint32_t id, const Vec3& pos) {
    const float p[3] = {pos.x, pos.y, pos.z};
    light_slot_move(id, p, gain_state().flashes);
}

bool shadows_on() { return shadow_object() != nullptr; }
}  // namespace

EfcBossSceneEnv& efc_boss_scene_env() { return g_env; }
void efc_boss_scene_env_reset() { g_env = EfcBossSceneEnv(); }
bool efc_boss_env_request(int preset, const Vec3& anchor, const Vec3& angles, int priority) {
    // An equal priority passes, so among equals the last request in a frame wins; only a strictly
    // lower one is refused. The return value tells the caller whether it may write the fields that
    // go with its preset, such as the reference height.
    if (!g_env.feature_on || priority < g_env.priority) return false;
    g_env.preset = std::clamp(preset, 0, 3);
    g_env.priority = priority;
    g_env.anchor = anchor;
    g_env.anchor_angles = angles;
    return true;
}
// A type outside 0 and 1 gets the nearest row instead of reading past the table: type 5 uses row
// 1.
const EfcBossType& efc_boss_type(int type) { return kTypes[std::clamp(type, 0, 1)]; }

uint32_t efc_spawn_ene_boss(const EfcEneBossArgs& a) { return efc_spawn_effect(new EfcEneBoss(a), a.attach); }

// Hands over one frame of input. Returns false when the id no longer names a boss effect, and then
// nothing is stored. Pose, phase, glow and aim are replaced by each call, while bits add up until
// the next update, so two writes before one update keep the requests of both but only the last
// pose.
bool efc_ene_boss_write(uint32_t id, const EfcEneBossInput& in) {
    auto* e = dynamic_cast<EfcEneBoss*>(effect_from_id(id));
    if (!e) return false;
    e->phase = in.phase;
    e->bits |= in.bits;
    e->pos = in.pos;
    e->angles = in.angles;
    e->glow = in.glow;
    e->aim = in.aim;
    // These extra values are taken only together with their request bit. A later write without the
    // bit leaves the stored ones alone, so a drop or impact in progress keeps the numbers it began
    // with. The count is held to 0..6 because six nodes carry pieces.
    if (in.bits & 0x8000u) e->piece_count = std::clamp(in.piece_count, 0, 6);
    if (in.bits & 0x80u) e->muzzle_angle = in.muzzle_angle;
    if ((in.bits & 0x4u) && in.impact) {
        e->impact_matrix = in.impact_matrix;
        e->impact_countdown = in.impact_countdown;
        e->impact_total = in.impact_countdown;
    }
    return true;
}

bool efc_boss_set_fade_level(uint32_t id, float level) {
    auto* e = dynamic_cast<EfcEneBoss*>(effect_from_id(id));
    if (!e) return false;
    e->fade_level = level;
    return true;
}

// Moves the whole boss when part is null, otherwise one named node. The name must be turret, on
// the second model, or one in kPartNames, on the main model. An unknown name, a missing model or a
// missing node returns false with nothing moved.
bool efc_boss_scene_set_transform(uint32_t id, const char* part, const Vec3& p, const Vec3& a) {
    auto* e = dynamic_cast<EfcEneBoss*>(effect_from_id(id));
    if (!e) return false;
    if (!part) {
        e->pos = p;
        e->angles = a;
        return true;
    }
    OsoHandle model = 0;
    if (std::strcmp(part, "turret") == 0) model = e->args.second;
    for (const char* n : kPartNames)
        if (std::strcmp(part, n) == 0) model = e->args.main;
    if (!model) return false;
    char node[32] = "EFC_";
    // The copy starts after the four-character prefix and stops at 26 characters, so it ends at
    // index 29 at most. The rest of the 32-byte array was zeroed by the initialiser, which keeps
    // the name terminated.
    for (size_t i = 0; part[i] && i < 26; ++i) node[4 + i] = char(std::toupper(static_cast<unsigned char>(part[i])));
    const int n = oso_find_node_exact(model, node);
    if (n <= 0) return false;
    oso_set_node_matrix(model, n, placement(p, a));
    return true;
}

void efc_attach_boss_flare(OsoHandle model) {
    const int n = oso_get_indexed_node(model, 17);
    if (!n) return;
    oso_set_effect_locator(n, model, node_record(1845), 2);
}

// Battle mode needs all three caller models and returns 0 if one is missing. Cut-scene mode
// returns 1 after making its own, whatever handles the arguments held before.
int EfcEneBoss::start() {
    mat_identity(body);
    mat_identity(bottom);
    mat_identity(impact_matrix);
    if (args.cutscene) {
        efc_boss_scene_create();
        return 1;
    }
    return args.main && args.second && args.third ? 1 : 0;
}

// Order matters here: edge tests compare this frame's bits with prev_bits, so both are rolled over
// only at the very end. Steps that change bits, such as the camera test with 0x200, must come
// before the steps that read them.
int EfcEneBoss::update() {
    if (!g_phase_table_set) {
        g_phase_table_set = true;
        g_phase_table[0] = g_phase_table[1] = g_phase_table[2] = 0;
        g_phase_table[3] = 1;
    }
    // The phase indexes the phase table and the cut-scene motion names, both of size four, so an
    // out-of-range input is pulled to the nearest valid phase first.
    phase = std::clamp(phase, 0, 3);
    step = efc_frame_time_scale();
    hidden = (bits & 1u) ? 1 : 0;
    efc_boss_frame_matrices();
    if (args.cutscene) efc_boss_scene_update();
    else efc_boss_camera_inside();
    efc_boss_hatch_emitters();
    const EfcBossType& R = row();
    if (R.motion_burst) efc_boss_motion_burst();
    if (R.aura_on) efc_boss_aura();
    efc_boss_ring();
    efc_boss_main_gun();
    efc_boss_searchlight();
    efc_boss_muzzle_models();
    if (R.leg) efc_boss_leg_glow();
    efc_boss_hit_swell();
    efc_boss_drop_pieces();
    efc_boss_environment();
    efc_boss_inside_environment();
    const float eye4[3] = {eye, eye, eye};
    oso_set_material_colour(args.main, eye4, "progEYE");
    // Colour pulses.
    const float g = glow;
    // With any glow the third model pulses between two warm colours, and more glow brightens them
    // but slows the pulse: at 0.5 the first colour is 0.9, 0.625, 0.1 and the speed 1.15. With
    // none, both ends are the same dark grey and the speed is 0.
    const bool warm = g > kEps;
    const float H1[4] = {0.8f + 0.2f * g, 0.25f + 0.75f * g, 0.1f, 1}, H2[4] = {0.2f, 0.15f + 0.05f * g, 0.1f, 1};
    const float C[4] = {0.1f, 0.1f, 0.1f, 1};
    auto set = [](EfcColorPulse& p, const float* a, const float* b, float speed) {
        for (int k = 0; k < 4; ++k) p.a[k] = a[k], p.b[k] = b[k];
        p.speed = speed;
    };
    set(pulse[0], warm ? H1 : C, warm ? H2 : C, warm ? 2.0f - 1.7f * g : 0.0f);
    efc_color_pulse_update(&pulse[0], 1.0f);
    oso_set_material(args.third, pulse[0]);
    // The main model also lights up during its alert motions, even at glow 0, where the first
    // colour is 0.8, 0.25, 0.1.
    const bool alert = oso_node_in_range(args.main, "alert0") || oso_node_in_range(args.main, "alertstart0");
    set(pulse[1], warm || alert ? H1 : C, warm || alert ? H2 : C, 0.0f);
    efc_color_pulse_update(&pulse[1], 1.0f);
    oso_set_material(args.main, pulse[1]);
    const float P3a[4] = {3, 0.2f, 0.2f, 1}, P3b[4] = {1, 0, 0, 1};
    set(pulse[2], P3a, P3b, 0.5f);
    efc_color_pulse_update(&pulse[2], 1.0f);
    oso_set_material_colour(args.main, pulse[2].colour, "progWEPIFF");
    first_update = 0;
    prev_phase = phase;
    // Clearing the bits after saving them makes each request last one update. A caller that wants
    // a state held, such as the ring or a lit leg, has to send its bit again before every update;
    // leaving it out is what ends the state.
    prev_bits = bits;
    bits = 0;
    // Looked up after the steps have run, so the aura reacts to a phase change one update later
    // than the steps that read phase directly.
    phase_word = g_phase_table[phase];
    return 1;
}

// Releases what the effect made for itself. The three body models are destroyed only in cut-scene
// mode, where this effect created them; in battle they belong to the caller and are left standing.
int EfcEneBoss::finish() {
    for (Hatch& h : hatch) {
        h.state = 0;
        emitter_kill(&h.emitter);
        emitter_kill(&h.extra);
    }
    for (uint32_t& b : burst) emitter_kill(&b);
    for (OsoHandle* h : {&aura, &ring, &flash, &leg, &pieces, &muzzle[0], &muzzle[1]}) oso_destroy(h);
    for (uint32_t* e : {&ring_emitter, &beam_emitter, &charge_emitter, &impact_emitter, &searchlight,
                        &warning_emitter, &legs[0].emitter, &legs[1].emitter, &legs[2].emitter, &legs[3].emitter})
        emitter_kill(e);
    efc_sound_release(&impact_sound);
    bullet_end_by_handle(&bullet);
    release_glare();
    beam_light = searchlight_light = flash_light = 0;
    if (args.cutscene) efc_boss_scene_destroy();
    return 1;
}

void EfcEneBoss::efc_boss_frame_matrices() {
    body = placement(pos, angles);
    // If the model has no such node or is gone, bottom falls back to the whole-body placement, so
    // the steps after this one can use it without a check.
    if (!named(args.main, "EFC_BOTTOM", &bottom)) bottom = body;
    bottom_pos = translation(bottom);
    bottom_angles = euler_zyx(bottom);
}

// Starts a short random shake in the camera's plane, with no push along its depth, lasting 7 to 16
// frames. busy_from is the elapsed count from which a running shake blocks a new one: 0 yields to
// any running shake, 2 may still replace one that has only just begun.
void EfcEneBoss::shake(float strength, int busy_from) {
    // The main gun waits for any running shake (busy from counter 0); the legs only for one
    // whose counter has reached 2.
    int counter = 0;
    if (shake_running(&counter) && counter >= busy_from) return;
    Vec3 d{float(game_rand()) * 2.0f / 32767.0f - 1.0f, float(game_rand()) * 2.0f / 32767.0f - 1.0f, 0};
    vec3_normalize(d);
    start_shake(vec3_scale(d, strength), 7 + game_rand() % 10);
}

// ---- camera ----

void EfcEneBoss::efc_boss_camera_inside() {
    // Decides whether the camera counts as inside the boss or facing it, stores that as bit 0x200,
    // and ramps the weight used by the inside environment. It runs in battle only; in a cut-scene
    // bit 0x200 is whatever the caller wrote.
    cam_inside = cam_in_box = 0;
    Vec3 P, view;
    camera(&P, &view);
    const Vec3 dv = vec3_sub(P, last_camera);
    // This is squared distance over the step, not a true speed: at a step of 1 the limit of 100
    // further down is passed when the camera moves more than 10 units. A zero step gives 0, which
    // avoids the division.
    const float speed = step >= kEps ? vec3_dot(dv, dv) / step : 0.0f;
    bool inside = false, facing = false;
    camera_probe(P, &inside, &facing);
    cam_inside = inside ? 1 : 0;
    if (row().camera_boxes) {
        Mat4 inv = bottom;
        mat_rigid_inverse(inv);
        Vec3 q;
        mat_transform_point(inv, P, q);
        // Each box is a minimum corner followed by a maximum corner in the space of the bottom
        // node, hence the inverse transform of the camera position. Points exactly on a face count
        // as outside.
        static const float kBox[3][6] = {{-7.5f, 32, -53.3f, 7.5f, 47, -22.2f},
                                         {-36.83f, 31.7f, -2.4f, -11, 44.4f, 15.7f},
                                         {11, 31.7f, -2.4f, 36.83f, 44.4f, 15.7f}};
        for (const auto& b : kBox)
            if (b[0] < q.x && q.x < b[3] && b[1] < q.y && q.y < b[4] && b[2] < q.z && q.z < b[5]) cam_in_box = 1;
    }
    if (cam_inside || cam_in_box) {
        Mat4 inv = body;
        mat_rigid_inverse(inv);
        Vec3 q, v;
        mat_transform_point(inv, P, q);
        mat_transform_dir(inv, view, v);
        Vec3 d{q.x, 0, q.z};
        vec3_normalize(d);
        // Inside the body, facing is replaced by a view test. The vector runs from the boss's
        // vertical axis out to the camera, flattened to the ground plane, so a dot product below
        // -0.5 means the camera looks back towards the axis.
        facing = vec3_dot(v, d) < -0.5f;
    }
    if (facing) bits |= 0x200u;
    else bits &= ~0x200u;
    const bool was = (prev_bits & 0x200u) != 0;
    // A jump of the camera, such as a cut, skips the 20-tick ramp and sets the timer straight to
    // its end value. Smooth movement lets it ramp, and the weight is the timer over 20, so 10
    // ticks give 0.5.
    if (facing != was && speed > 100.0f) inside_timer = facing ? 20.0f : 0.0f;
    inside_weight = inside_timer * 0.05f;
    if (facing) {
        inside_timer = std::min(inside_timer + step, 20.0f);
        if (!cam_inside && !cam_in_box) g_env.dimming = 0;
    } else {
        inside_timer = std::max(inside_timer - step, 0.0f);
    }
    if (row().inner_switch) {
        const Vec3 d = vec3_sub(P, bottom_pos);
        // The INNER node is shown only to a camera within 70 units of the bottom node and not more
        // than 15 below it. Comparing squared lengths saves the square root.
        const bool near = P.y > bottom_pos.y - 15.0f && vec3_dot(d, d) < 70.0f * 70.0f;
        const int n = oso_find_node_exact(args.main, "INNER");
        if (OsoNode* nd = n > 0 ? oso_get_node_matrix(n, args.main) : nullptr) {
            if (near) nd->flags &= ~uint32_t(OSON_HIDDEN);
            else nd->flags |= OSON_HIDDEN;
        }
    }
    last_camera = P;
}

// ---- hatches, bursts, aura, ring ----

void EfcEneBoss::efc_boss_hatch_emitters() {
    const EfcBossType& R = row();
    const bool t0 = R.hatch_row == 0;
    const OsoHandle owner = t0 ? args.second : args.main;
    const int count = t0 ? 16 : 8;
    const int layer = int(args.spawn_group & 3);
    const bool legs_all = (bits & 0x7800u) == 0x7800u;
    for (int i = 0; i < count; ++i) {
        Hatch& H = hatch[i];
        int state = 1;
        if (t0) {
            // Sixteen nodes share eight motion ranges, so hatch 3 and hatch 11 both open with
            // atkopen3.
            char name[16];
            std::snprintf(name, sizeof name, "atkopen%d", i % 8);
            if (oso_node_in_range(owner, name)) state = 2;
        } else if (legs_all) {
            state = 2;
        }
        const int node = oso_get_named_node(owner, i);
        if (state != H.state) {
            H.state = uint8_t(state);
            emitter_stop(&H.emitter);
            const int particle = t0 ? (state == 1 ? 1622 : 1623) : (state == 2 ? 1813 : 0);
            const int32_t sound = t0 ? (state == 1 ? 0x10421 : 0x10422) : 0;
            EmitterParams p;
            emitter_params_init(&p, layer);
            p.flags |= 1u;
            if (particle && emitter_groups_ready()) emitter_spawn(&H.emitter, particle, node_locator(owner, node), p);
            if (t0) {
                emitter_stop(&H.extra);
                if (emitter_groups_ready()) emitter_spawn(&H.extra, 1624, node_locator(owner, node), p);
            }
            Mat4 m;
            // A boss that appears with its hatches already in some state changes all of them on
            // the first update; the test keeps that from sounding all at once. The root node
            // stands in when the hatch node has no matrix.
            if (!first_update && sound && sounds_allowed() &&
                (node_matrix(owner, node, &m) || oso_copy_node_matrix(&m, 0, owner)))
                efc_sound_play_at(sound, translation(m));
        }
        emitter_set_hidden(&H.emitter, hidden != 0);
        emitter_set_hidden(&H.extra, hidden != 0);
    }
}

void EfcEneBoss::efc_boss_motion_burst() {
    static const char* const kRanges[4] = {"downstart0", "atkstart0", "downend0", "atkend0"};
    const char* now = nullptr;
    for (const char* r : kRanges)
        if (oso_node_in_range(args.main, r)) now = r;
    // Fires when the motion leaves a range, either into another range or into none. Entering a
    // first range only records it, because last_burst is still null then.
    if (now != last_burst && last_burst && !first_update) {
        static const int kNodes[4] = {20, 21, 22, 23};
        for (int k = 0; k < 4; ++k) {
            if (!emitter_groups_ready()) break;
            EmitterParams p;
            emitter_params_init(&p, int(args.spawn_group & 3));
            p.flags |= 1u;
            burst[k] = 0;
            emitter_spawn(&burst[k], 1625, node_locator(args.main, oso_get_indexed_node(args.main, kNodes[k])), p);
        }
    }
    last_burst = now;
    for (uint32_t& b : burst) emitter_set_hidden(&b, hidden != 0);
}

void EfcEneBoss::efc_boss_aura() {
    // Fades in over 30 ticks while the phase word is set and out over 30 after it drops. The model
    // exists only while the level is above zero; at level 15 it is drawn at half alpha.
    aura_level = std::clamp(aura_level + (phase_word ? step : -step), 0.0f, 30.0f);
    if (aura_level > kEps) {
        if (!aura) {
            aura = oso_create(row().aura, &pos, &angles);
            oso_restart_motion(aura, 1.0f);
        }
        oso_set_node_matrix(aura, 0, body);
        oso_set_alpha(aura, aura_level / 30.0f);
        set_hidden(aura, hidden != 0);
    } else {
        oso_destroy(&aura);
    }
}

void EfcEneBoss::efc_boss_ring() {
    const EfcBossType& R = row();
    const bool on = (bits & 0x100u) != 0;
    // The ring fades over 30 ticks like the aura, but its place on the ground is chosen once, when
    // it appears. It does not follow the boss until it has faded out fully and been shown again.
    ring_level = std::clamp(ring_level + (on ? step : -step), 0.0f, 30.0f);
    const float size = args.size;
    if (ring_level > kEps) {
        if (!ring_shown) {
            Mat4 m;
            Vec3 g = pos;
            if (R.ring_node && named(args.main, R.ring_node, &m)) g = translation(m);
            float y = pos.y - 50.0f;
            Vec3 hit;
            // The ring lies at least 50 units below the boss's origin, and lower if the ground is
            // lower. With an origin at 200 and ground at 120 it goes to 120; with ground at 180 it
            // goes to 150. If no ground is hit it keeps the 50-unit drop.
            if (fldcol_segment_query_default(g, hit, Vec3{g.x, g.y - 9999.0f, g.z})) y = std::min(hit.y, y);
            g.y = y;
            oso_destroy(&ring);
            ring = oso_create(0x302700, &g, nullptr);
            oso_restart_motion(ring, 1.0f);
            if (!ring_emitter && emitter_groups_ready()) {
                EmitterParams p;
                emitter_params_init(&p, int(args.spawn_group & 3));
                const float P[3] = {g.x, g.y, g.z}, S[3] = {size / 30.0f, 1.0f, size / 30.0f};
                p.position = P;
                p.size = S;
                emitter_spawn(&ring_emitter, 1631, 0, p);
            }
        }
        if (OsoInstance* inst = oso_get_instance(ring)) inst->placement.scale = Vec3{size, 30.0f, size};
        oso_set_alpha(ring, ring_level / 30.0f);
        ring_shown = 1;
    } else {
        oso_destroy(&ring);
        ring_shown = 0;
    }
    if (!on) emitter_stop(&ring_emitter);
    set_hidden(ring, hidden != 0);
    emitter_set_hidden(&ring_emitter, hidden != 0);
    if (R.ring_rise && rises(0x100u) && emitter_groups_ready()) {
        EmitterParams p;
        emitter_params_init(&p, int(args.spawn_group & 3));
        p.flags |= 1u;
        emitter_spawn(nullptr, R.ring_rise, node_locator(args.main, oso_find_node_exact(args.main, "DMZL01")), p);
    }
}

// ---- main gun ----

void EfcEneBoss::release_glare() {
    // Safe to call repeatedly, since the handle is cleared after the release.
    if (glare) light_slot_release(&glare, gain_state().flashes);
    glare = 0;
}

void EfcEneBoss::efc_boss_main_gun() {
    const EfcBossType& R = row();
    const int layer = int(args.spawn_group & 3);
    const int mn = oso_get_indexed_node(args.second, 0);
    const int32_t loc = node_locator(args.second, mn);
    Mat4 M;
    if (!node_matrix(args.second, mn, &M)) M = body;
    EmitterParams rel;
    emitter_params_init(&rel, layer);
    rel.flags |= 1u;
    // Charge and beam are holds that their bits refill and each step drains. The beam hold drains
    // even while the charge or an impact keeps the beam off, so of a charge of 360 and a beam of
    // 300 asked for together, the beam runs out first and does not show.
    if (bits & 0x8u) charge_level = 360.0f;
    charge_level = std::max(charge_level - step, 0.0f);
    if (charge_level > kEps) {
        if (!charge_emitter && emitter_groups_ready()) emitter_spawn(&charge_emitter, R.charge, loc, rel);
    } else {
        emitter_stop(&charge_emitter);
    }
    if (bits & 0x2u) beam_level = 300.0f;
    beam_level = std::max(beam_level - step, 0.0f);
    if (beam_level > kEps && charge_level < kEps && !(impact_countdown > kEps)) {
        if (!beam_emitter && emitter_groups_ready()) emitter_spawn(&beam_emitter, R.beam, loc, rel);
        LightEfcRequest q{};
        // The low 12 bits of the locator go into the top 12 bits of the flags, which ties the
        // light to the gun node rather than to a position.
        q.flags = uint32_t(loc & 0xFFF) << 20 | 0x2000u;
        q.def_id = R.beam_light;
        q.weapon_kind = -1;
        q.variant = 3;
        q.direction[2] = 1.0f;
        q.intensity = 1.0f;
        light_efc_start(q, &beam_light, beam_light);
    } else {
        emitter_stop(&beam_emitter);
        beam_light = 0;
    }
    if (bits & 0x4u) {
        if (R.flash && !flash) {
            flash = oso_create_from_matrix(M, R.flash);
            oso_restart_motion(flash, 1.0f);
        }
        // The visual bullet from the second model's muzzle.
        if (R.shot_arms != 1011 && !bullet && !args.cutscene) {
            BulletDesc d;
            bullet_desc_init(d);
            d.arms_id = std::clamp(int(R.shot_arms), 0, 1010);
            MuzzleRef muzzle_ref;
            muzzle_ref.user = args.second;
            muzzle_ref.cb[0] = efc_boss_muzzle_node;
            d.attachment = &muzzle_ref;
            d.flags = 0x2400u;
            d.kind = 6;
            d.speed = 10000.0f;
            Mat4 mz;
            if (!efc_boss_muzzle_node(args.second, 0, &mz)) mz = M;
            d.position = translation(mz);
            mat_transform_dir(M, Vec3{0, 0, 1}, d.direction);
            if (BulletWork* b = bullet_spawn(d)) bullet = bullet_get_slot_handle(*b);
        }
        // One glare point for the shot (a second shot moves the one it has).
        if (!glare) glare = glare_add(translation(M), 100000.0f, 25.0f);
        if (!args.cutscene) shot_pending = 1;
    }
    // Two moves in this order: the glare sits at the gun by default, and the later move to the aim
    // point wins as long as the bullet lives. When the anchor update fails the handle is dropped,
    // and the glare returns to the gun.
    if (glare) glare_move(glare, translation(M));
    // The held bullet flies at the shot's aim point (its anchor: description flag bit 10),
    // and the glare with it.
    if (bullet && !bullet_set_anchor_position(bullet, aim)) bullet = 0;
    if (bullet && glare) glare_move(glare, aim);
    if (glare) light_slot_set_active(glare, hidden ? 0 : 1, gain_state().flashes);
    if (flash) {
        oso_set_node_matrix(flash, 0, M);
        if (!oso_is_motion_playing(flash)) oso_destroy(&flash);
        set_hidden(flash, hidden != 0);
    }
    if (shot_pending) {
        // impact_countdown is used twice: first as the time until the shot lands, then, reloaded
        // here, as the length of the impact effect. With 10 written and a step of 1, the tenth
        // update lands the shot, spawns the impact emitter and starts the second count.
        impact_countdown -= step;
        if (impact_countdown <= 0.0f) {
            shot_pending = 0;
            impact_countdown = std::trunc(efc_frames(4.0f));
            bullet_end_by_handle(&bullet);
            const Vec3 at = translation(impact_matrix);
            Vec3 dir;
            mat_transform_dir(impact_matrix, Vec3{0, 0, -1}, dir);
            emitter_kill(&impact_emitter);
            if (emitter_groups_ready()) {
                EmitterParams p;
                emitter_params_init(&p, layer);
                const float P[3] = {at.x, at.y, at.z}, D[3] = {dir.x, dir.y, dir.z};
                p.position = P;
                p.direction = D;
                emitter_spawn(&impact_emitter, R.impact, 0, p);
            }
            if (first_update) {
                // No cue on the first update.
            } else if (R.impact_loop) {
                // A looping cue is held by handle, so the former one is released before a new one
                // is taken. It is moved along with the impact matrix and let go when the second
                // count runs out; a one-shot cue needs none of this.
                efc_sound_release(&impact_sound);
                impact_sound = efc_sound_hold_at(R.impact_cue, at);
            } else if (sounds_allowed()) {
                efc_sound_play_at(R.impact_cue, at);
            }
        }
    } else {
        impact_countdown = std::max(impact_countdown - step, 0.0f);
        if (impact_countdown < kEps) emitter_stop(&impact_emitter);
        emitter_set_hidden(&impact_emitter, hidden != 0);
        if (impact_sound) {
            efc_sound_move(impact_sound, translation(impact_matrix));
            if (impact_countdown < kEps) efc_sound_release(&impact_sound);
        }
        if (impact_countdown < kEps) release_glare();
    }
    // Runs during both counts, so the shaking covers the time before the hit as well as the
    // impact. Each shake must finish before the next begins, because the first argument after the
    // strength is 0.
    if (impact_countdown > kEps) shake(0.05f, 0);
}

void EfcEneBoss::efc_boss_searchlight() {
    const EfcBossType& R = row();
    const int layer = int(args.spawn_group & 3);
    const bool alert = oso_node_in_range(args.main, "alert0") || oso_node_in_range(args.main, "alertstart0");
    Mat4 S;
    // The light follows node 17 along its Z axis during the alert motions. An emitter already
    // running is moved and turned; a new one is spawned only when there is none, which keeps the
    // effect continuous.
    if (alert && node_matrix(args.main, oso_get_indexed_node(args.main, 17), &S)) {
        const Vec3 p = translation(S);
        Vec3 d;
        mat_transform_dir(S, Vec3{0, 0, 1}, d);
        const float P[3] = {p.x, p.y, p.z}, D[3] = {d.x, d.y, d.z};
        if (searchlight) {
            emitter_move(&searchlight, P);
            emitter_set_direction(&searchlight, D);
        } else if (emitter_groups_ready()) {
            EmitterParams e;
            emitter_params_init(&e, layer);
            e.position = P;
            e.direction = D;
            emitter_spawn(&searchlight, 1630, 0, e);
        }
        LightEfcRequest q{};
        q.flags = 0x2000u;
        q.def_id = 1074;
        q.weapon_kind = -1;
        for (int k = 0; k < 3; ++k) q.position[k] = P[k], q.direction[k] = D[k];
        q.intensity = 1.0f;
        light_efc_start(q, &searchlight_light, searchlight_light);
    } else {
        emitter_stop(&searchlight);
        searchlight_light = 0;
    }
    emitter_set_hidden(&searchlight, hidden != 0);
    const int rot_y = oso_find_node_exact(args.main, "ROT_Y");
    if (bits & 0x20u) {
        warning_level = 300.0f;
        if (emitter_groups_ready()) {
            EmitterParams e;
            emitter_params_init(&e, layer);
            e.flags |= 1u;
            emitter_stop(&warning_emitter);
            emitter_spawn(&warning_emitter, R.warning, node_locator(args.main, rot_y), e);
        }
    }
    if (warning_emitter) {
        warning_level = std::max(warning_level - step, 0.0f);
        if (warning_level < kEps) emitter_stop(&warning_emitter);
    }
    const bool inside = (bits & 0x200u) && !hidden;
    emitter_set_hidden(&warning_emitter, inside);
    if (warning_level > kEps && inside) {
        Mat4 m;
        const Vec3 at = named(args.main, "ROT_Y", &m) ? translation(m) : pos;
        g_env.level = 9;
        // The weight falls in a straight line with the 300-tick warning: 150 ticks left give 0.5.
        // It is written only for a camera that has bit 0x200 set and a boss that is not hidden.
        g_env.level_weight = warning_level / 300.0f;
        g_env.level_at = at;
        LightEfcRequest q{};
        q.flags = uint32_t(node_locator(args.main, rot_y) & 0xFFF) << 20 | 0x2000u;
        q.def_id = 1072;
        q.weapon_kind = -1;
        q.variant = 2;
        q.direction[2] = 1.0f;
        q.intensity = 1.0f;
        light_efc_start(q, &flash_light, flash_light);
    } else {
        flash_light = 0;
    }
}

void EfcEneBoss::efc_boss_muzzle_models() {
    const EfcBossType& R = row();
    Mat4 D;
    const bool have = named(args.main, "DMZL01", &D);
    for (int k = 0; k < 2; ++k) {
        // A request while the same muzzle model is still playing is ignored, and the model goes
        // away when its motion ends. Only the second one is turned by muzzle_angle, about the
        // vertical axis of the muzzle node.
        if ((bits & (k ? 0x80u : 0x40u)) && !muzzle[k]) {
            muzzle[k] = oso_create_from_matrix(have ? D : body, R.muzzle[k]);
            oso_restart_motion(muzzle[k], 1.0f);
        }
        if (!muzzle[k]) continue;
        if (!oso_is_motion_playing(muzzle[k])) {
            oso_destroy(&muzzle[k]);
            continue;
        }
        Mat4 m = have ? D : body;
        if (k == 1) mat_rot_y(m, muzzle_angle);
        oso_set_node_matrix(muzzle[k], 0, m);
        set_hidden(muzzle[k], hidden != 0);
    }
}

// Lights the legs whose bits are held, each on its own 30-tick level, and treats the release of a
// bit as the foot coming down: that edge makes the ground burst and may start a shake. The glow is
// a separate model laid over the main one, pose copied node by node.
void EfcEneBoss::efc_boss_leg_glow() {
    static const char* const kLeg[4][3] = {{"EFC_MOMO_L_F", "EFC_ASI_L_F", "progLF"},
                                           {"EFC_MOMO_R_B", "EFC_ASI_R_B", "progRB"},
                                           {"EFC_MOMO_R_F", "EFC_ASI_R_F", "progRF"},
                                           {"EFC_MOMO_L_B", "EFC_ASI_L_B", "progLB"}};
    if (!leg) {
        leg = oso_create_from_matrix(body, row().leg);
        set_hidden(leg, true);
        oso_restart_motion(leg, 1.0f);
    }
    bool any = false;
    const bool all_prev = (prev_bits & 0x7800u) == 0x7800u;
    for (int i = 0; i < 4; ++i) {
        // The rows of kLeg follow this bit order: 0x800, 0x1000, 0x2000 and 0x4000, together the
        // 0x7800 mask that stands for all four legs. Reordering the table would light the wrong
        // leg.
        const uint32_t bit = 0x800u << i;
        Mat4 F;
        if (!named(args.main, kLeg[i][1], &F)) F = body;
        Leg& L = legs[i];
        L.level = std::clamp(L.level + ((bits & bit) ? step : -step), 0.0f, 30.0f);
        if (!(bits & bit) && (prev_bits & bit)) {
            EfcGroundBurst g;
            g.word = uint32_t(args.spawn_group);
            g.variant = 3;
            mat_transform_point(F, Vec3{0, 0, -20}, g.point);
            g.scale = 4.0f;
            g.max_height = -1.0f;
            g.probe = true;
            efc_ground_burst(g);
            // While one shake is dying down, further feet make bursts but no new shake. The shake
            // is strong when all four legs were lit in the update before, so a jump landing on
            // every foot at once is felt further and harder than a single step.
            if (shake_timer < kEps) {
                shake_timer = 60.0f;
                shake_pos = translation(F);
                strong_shake = all_prev ? 1 : 0;
            }
        }
        const int thigh = oso_find_node_exact(leg, kLeg[i][0]);
        OsoNode* tn = thigh > 0 ? oso_get_node_matrix(thigh, leg) : nullptr;
        if (L.level < kEps) {
            if (tn) tn->flags |= OSON_HIDDEN;
            emitter_stop(&L.emitter);
        } else {
            any = true;
            if (tn) tn->flags &= ~uint32_t(OSON_HIDDEN);
            const float v[3] = {L.level / 30.0f, L.level / 30.0f, L.level / 30.0f};
            oso_set_material_colour(leg, v, kLeg[i][2]);
            Vec3 at;
            mat_transform_point(F, Vec3{0, 0, -48}, at);
            const float P[3] = {at.x, at.y, at.z};
            if (L.emitter) {
                emitter_set_origin(&L.emitter, P);
            } else if (emitter_groups_ready()) {
                EmitterParams p;
                emitter_params_init(&p, int(args.spawn_group & 3));
                p.position = P;
                emitter_spawn(&L.emitter, 1791, 0, p);
            }
        }
    }
    if (!hidden && shake_timer > kEps) {
        Vec3 eye, view;
        camera(&eye, &view);
        const Vec3 d3 = vec3_sub(eye, shake_pos);
        const float d = std::sqrt(vec3_dot(d3, d3));
        const float range = strong_shake ? 800.0f : 200.0f, factor = strong_shake ? 0.5f : 0.3f;
        // Strength falls with distance and time. A strong shake at 400 of its 800 range with the
        // full 60 ticks left gives 0.5 times 1 times 0.5, which is 0.25; at 30 ticks it is half
        // that.
        if (d < range) shake((1.0f - d / range) * (shake_timer / 60.0f) * factor, 2);
    }
    shake_timer = std::clamp(shake_timer - step, 0.0f, 60.0f);
    const bool show = any && !hidden;
    set_hidden(leg, !show);
    if (show) {
        oso_set_node_matrix(leg, 0, body);
        static const char* const kNodes[12] = {"EFC_MOMO_L_F", "EFC_SUNE_L_F", "EFC_ASI_L_F", "EFC_MOMO_L_B",
                                               "EFC_SUNE_L_B", "EFC_ASI_L_B",  "EFC_MOMO_R_F", "EFC_SUNE_R_F",
                                               "EFC_ASI_R_F",  "EFC_MOMO_R_B", "EFC_SUNE_R_B", "EFC_ASI_R_B"};
        // The glow model plays no pose of its own that matters here: twelve leg nodes are
        // overwritten with the main model's matrices just before the draw, so it stays on the
        // legs. A node missing from either model is skipped.
        for (const char* n : kNodes) {
            Mat4 m;
            const int to = oso_find_node_exact(leg, n);
            if (to > 0 && named(args.main, n, &m)) oso_set_node_matrix(leg, to, m);
        }
        oso_draw(leg, -1.0f);
    }
    for (Leg& L : legs) emitter_set_hidden(&L.emitter, !show);
}

void EfcEneBoss::efc_boss_hit_swell() {
    if (bits & 0x10000u) swell_level = 120.0f;
    float k = 0.0f;
    if (swell_level > kEps) {
        // Maps the remaining 120 ticks to a parabola that starts at 0, peaks in the middle and
        // returns to 0. With 60 left k is 1 and the scale 2, 2, 1.5; with 30 left k is 0.75.
        const float t = (swell_level / 120.0f - 0.5f) * 2.0f;
        k = 1.0f - t * t;
        swell_level = std::max(swell_level - step, 0.0f);
    }
    for (OsoHandle h : {args.main, args.second})
        if (OsoInstance* inst = oso_get_instance(h)) {
            // Written every update even when k is 0, which returns the models to scale 1 after a
            // swell. A scale set on them elsewhere is therefore lost.
            inst->placement.scale = Vec3{1 + k, 1 + k, 1 + 0.5f * k};
            inst->extra_value = k;
        }
}

void EfcEneBoss::efc_boss_drop_pieces() {
    static const int kNodes[6] = {17, 18, 20, 21, 22, 23};
    const float height = row().pieces_height;
    // Only the first update with the bit starts a drop; holding it does not restart the model. A
    // new drop replaces a running one and clears the record of which pieces have sounded.
    if (rises(0x8000u)) {
        oso_destroy(&pieces);
        Mat4 m = bottom;
        mat_translate(m, 0, height, 0);
        pieces = oso_create_from_matrix(m, 0x2801700);
        oso_restart_motion(pieces, 1.0f);
        for (int i = 0; i < piece_count && i < 6; ++i)
            oso_set_effect_locator(oso_get_indexed_node(pieces, kNodes[i]), pieces, node_record(1817), 2);
        std::memset(piece_played, 0, sizeof piece_played);
    }
    if (!pieces) return;
    if (!oso_is_motion_playing(pieces)) {
        oso_destroy(&pieces);
        return;
    }
    set_hidden(pieces, hidden != 0);
    for (int i = 0; i < piece_count && i < 6; ++i) {
        const int n = oso_get_indexed_node(pieces, kNodes[i]);
        const OsoNode* nd = n ? oso_get_node_matrix(n, pieces) : nullptr;
        // A piece counts as loose once flag 0x800 is off on its node. Its emitter is enabled from
        // then on, and the sound plays once per piece. The piece is marked as played even when the
        // sound is suppressed, so it does not come late.
        const bool loose = nd && !(nd->flags & 0x800u);
        oso_enable_effect_locator(pieces, n, loose);
        if (loose && !piece_played[i]) {
            piece_played[i] = 1;
            if (!hidden && !first_update && sounds_allowed()) {
                Vec3 at;
                mat_transform_point(bottom, Vec3{0, height, 0}, at);
                efc_sound_play_at(0x104CE, at);
            }
        }
    }
}

// ---- environment ----

void EfcEneBoss::efc_boss_environment() {
    const EfcBossType& R = row();
    const int priority = args.cutscene ? 1 : 0;
    if (args.cutscene && shadows_on()) {
        g_env.shadow_light_used = true;
        g_env.shadow_light_pos = Vec3{bottom_pos.x, bottom_pos.y + R.shadow_height, bottom_pos.z};
        g_env.shadow_light_kind = R.shadow_kind;
    }
    if (!args.cutscene && R.shadow_switch) {
        if (hidden) {
            oso_set_shadow(false, args.main);
        } else {
            oso_set_shadow(true, args.main);
            if (OsoInstance* inst = oso_get_instance(args.main)) inst->mode = (inst->mode & 0xFECFFFFFu) | 0xC00000u;
        }
    }
    // Hidden: preset 0 asked for one priority below the boss's own.
    if (hidden && g_env.feature_on && priority - 1 >= g_env.priority) {
        g_env.preset = 0;
        g_env.priority = priority - 1;
    }
    // The reference height is stored only if the request won, so it stays paired with the anchor
    // and preset of the same boss.
    if (efc_boss_env_request(R.env_preset, bottom_pos, bottom_angles, priority))
        g_env.reference_height = bottom_pos.y + R.ref_height;
}

void EfcEneBoss::efc_boss_inside_environment() {
    const int preset = row().inside_light;
    // The scene keeps 126 light presets: a preset above 125 never reaches the override.
    if (inside_weight > kEps && preset >= 0 && preset <= 125) scnenv_request_override(preset, inside_weight, bottom);
    g_env.dimming = inside_weight;
    // The XOR picks out the updates in which bit 0x200 changed, so snow is switched once on each
    // change: off when the bit appears, on again when it goes.
    if ((bits ^ prev_bits) & 0x200u) scnev_snow_enable(!(bits & 0x200u));
}

// ---- cut-scene mode ----

void EfcEneBoss::efc_boss_scene_create() {
    const EfcBossType& R = row();
    const int v = variant() ? 1 : 0;
    auto make = [](uint32_t id) {
        OsoDesc d;
        d.id = id;
        d.flags = 0x400;
        const OsoHandle h = oso_create_desc(d);
        oso_play_motion("default0", h, 1.0f);
        return h;
    };
    args.main = make(R.main[v]);
    args.second = make(R.second[v]);
    args.third = make(R.third[v]);
    char name[32];
    auto attach_set = [&](OsoHandle* out, int n, uint32_t id, const char* fmt) {
        // Attachment node names count from 1, array slots from 0, so slot 0 goes with WEP_A_01. A
        // zero id or null format makes nothing and leaves the slots as they were.
        for (int i = 0; i < n && id && fmt; ++i) {
            std::snprintf(name, sizeof name, fmt, i + 1);
            out[i] = make(id);
        }
    };
    attach_set(weapon_a, 20, R.weapon_a[v], R.weapon_a_fmt);
    attach_set(weapon_b, 4, R.weapon_b[v], R.weapon_b_fmt);
    if (args.boss_type == 1) attach_set(third_att, 4, R.third_att[v], R.third_fmt);
    core_model = make(0x2800400);
    EfcCoreArgs c;
    c.spawn_group = 3;
    c.kind = args.boss_type == 1 ? 3 : 2;
    c.pos_a = c.pos_b = pos;
    c.rot = angles;
    c.core_instance = core_model;
    c.owner_instance = args.main;
    c.enabled = true;
    c.node_emitters = false;
    core_effect = efc_core_spawn(c);
}

// Poses one cut-scene model by its root and applies fade, visibility and shadow. A null fade is
// passed for a fully opaque boss.
void EfcEneBoss::efc_boss_place_model(OsoHandle h, const EfcFade* fade, const Mat4& m) {
    oso_set_node_matrix(h, 0, m);
    oso_set_fade(h, fade);
    set_hidden(h, hidden != 0);
    const bool shadows = shadows_on();
    oso_set_shadow(shadows, h);
    if (shadows)
        if (OsoInstance* inst = oso_get_instance(h)) inst->mode = (inst->mode & 0xFE4FFFFFu) | 0x400000u;
}

void EfcEneBoss::efc_boss_scene_update() {
    EfcFade fade;
    const EfcFade* f = nullptr;
    // A fade record is built only below full opacity. The threshold just under 1 keeps a rounded 1
    // from counting as a fade.
    if (fade_level < 0.99999f) {
        fade.requested = 8;
        fade.flag = 1;
        fade.level = std::clamp(fade_level, 0.0f, 1.0f);
        fade.output = 1.0f;
        efc_fade_update(&fade);
        f = &fade;
    }
    fade_used = f != nullptr;
    last_fade = fade;
    static const char* const kPhase[4] = {"default0", "atkend0", "down0", "atk0"};
    // Motions are started only when the phase changes. Starting them every update would hold them
    // on their first frame.
    const bool change = phase != prev_phase;
    efc_boss_place_model(args.main, f, body);
    if (change) oso_play_motion(kPhase[phase], args.main, 1.0f);
    oso_draw(args.main, -1.0f);
    const Mat4& m2 = row().second_bottom ? bottom : body;
    efc_boss_place_model(args.second, f, m2);
    if (change) oso_play_motion(kPhase[phase], args.second, 1.0f);
    efc_boss_place_model(args.third, f, m2);
    if (change) oso_play_motion(kPhase[phase], args.third, 1.0f);
    oso_set_draw_value(args.third, glow);
    oso_draw(args.second, -1.0f);
    oso_draw(args.third, -1.0f);
    const EfcBossType& R = row();
    char name[32];
    auto follow = [&](OsoHandle* set, int n, const char* fmt) {
        for (int i = 0; i < n && fmt; ++i) {
            // Slots that were never filled hold zero and are skipped, so all three sets can be
            // walked at full length for either boss type.
            if (!set[i]) continue;
            std::snprintf(name, sizeof name, fmt, i + 1);
            Mat4 m;
            if (named(args.main, name, &m)) efc_boss_place_model(set[i], f, m);
            OsoColourAnim a;
            const float A[4] = {3, 0.2f, 0.2f, 1}, B[4] = {1, 0, 0, 1};
            for (int k = 0; k < 4; ++k) a.a[k] = A[k], a.b[k] = B[k];
            a.speed = 1.0f;
            if (OsoInstance* inst = oso_get_instance(set[i])) {
                // The colour animation is given to a model once; the flag then marks it as done.
                // Setting it again every update would restart the animation.
                if (!(inst->flags & OSO_MATERIAL_HOOKS)) oso_set_material(set[i], a);
                inst->flags |= OSO_MATERIAL_HOOKS;
            }
            oso_draw(set[i], -1.0f);
        }
    };
    follow(weapon_a, 20, R.weapon_a_fmt);
    follow(weapon_b, 4, R.weapon_b_fmt);
    follow(third_att, 4, R.third_fmt);
    const int cn = oso_find_node_exact(args.main, "CORE01");
    // The body's own position and angles serve as the fallback when the main model has no CORE01
    // node.
    Vec3 cp = pos, cr = angles, cs;
    if (cn > 0) oso_get_node_world(cn, args.main, &cp, &cr, &cs);
    if (OsoInstance* inst = oso_get_instance(core_model)) {
        inst->placement.pos = cp;
        inst->placement.rot = cr;
    }
    set_hidden(core_model, (bits & 0x200u) != 0);
    if (auto* core = dynamic_cast<EfcCore*>(effect_from_id(core_effect))) {
        core->place_pos = cp;
        core->place_rot = cr;
        core->place2_pos = bottom_pos;
        core->place2_rot = bottom_angles;
        // Bit 0x200 swaps the two looks of the core: without it the core object is shown, with it
        // the nodes are shown and the separate core model is hidden.
        core->in.object_shown = !(bits & 0x200u);
        core->in.nodes_shown = (bits & 0x200u) != 0;
        if (rises(0x400u)) efc_core_set_life(core_effect, 0.01f);
        if (OsoInstance* inst = oso_get_instance(core->object)) {
            inst->colour_anim = pulse[1];
            inst->flags |= OSO_MATERIAL_HOOKS;
        }
        oso_set_fade(core->object, f);
    }
}

void EfcEneBoss::efc_boss_scene_destroy() {
    for (OsoHandle* h : {&args.main, &args.second, &args.third, &core_model}) oso_destroy(h);
    for (OsoHandle& h : weapon_a) oso_destroy(&h);
    for (OsoHandle& h : weapon_b) oso_destroy(&h);
    for (OsoHandle& h : third_att) oso_destroy(&h);
    // At shutdown the manager may already be gone, and the core effect with it, so the kill is
    // skipped then.
    if (effect_manager) effect_kill_ref(&core_effect);
}

bool efc_boss_muzzle_node(uint32_t model, uint8_t n, Mat4* out) {
    // Accepts entries 0 to 7 and a nonzero model. The matrix goes through a local copy, so out is
    // untouched on failure, and out may be null when only the result is wanted. The main gun also
    // uses this function as the bullet's muzzle callback, so its signature has to stay as it is.
    if (n > 7 || !model) return false;
    Mat4 m;
    int node = -1;
    if (!oso_get_preset_node(0, &m, n, &node, model)) return false;  // falls back to entry 0 itself
    if (out) *out = m;
    return true;
}
