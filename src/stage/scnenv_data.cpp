// Scene environment: the file, the stage-record lookup, the per-frame phase and blend, the
// requests, the animation matrices and the scene clock.
#include "stage/scnenv_data.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "stage/stage_imports.h"
#include "core/frametiming.h"
#include "core/modes.h"
#include "render/render_core.h"
#include "stage/scene.h"

namespace {

// Once per update the scene clock and the stage record select a phase and a blend factor, the
// phase's entry is copied into the working block, and that block is blended towards the next one.
// At most one of the forced entries, the override or the fog band is applied on top, and the
// result is copied to the renderer's side. The request functions only store values and set flag
// bits in the shared state, so they take effect at the next scnenv_update. Forced entries persist
// until cleared; the other requests are dropped after one update.
constexpr float kPi = 3.14159265358979f;

// Single instance shared by the functions below. have_file tells a loaded file from the empty
// default, and now, start and limit keep the last clock words between readings.
struct State {
    ScnEnvFile file;
    bool have_file = false;
    ScnEnv env;
    uint32_t now = 0, start = 0;
    int32_t limit = 0;
    Mat4 scratch;
};
State s;

// Assembles little-endian bytes by hand, so neither host byte order nor the alignment of p
// matters.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
float rdf(const uint8_t* p) {
    float v;
    const uint32_t u = rd32(p);
    std::memcpy(&v, &u, 4);
    return v;
}

// Built-in lists: mode 4 (stages 0..4 and the end record name entry 1), every other mode
// without the file table (the end record names entry 0).
const ScnEnvStageRecord kMode4[6] = {{0, 0, 0, 0, 0, {1, 1, 1}}, {1, 0, 0, 0, 0, {1, 1, 1}},
                                     {2, 0, 0, 0, 0, {1, 1, 1}}, {3, 0, 0, 0, 0, {1, 1, 1}},
                                     {4, 0, 0, 0, 0, {1, 1, 1}}, {-1, 0, 0, 0, 0, {1, 1, 1}}};
// Its zero start times mean no transitions, so a stage that falls back to it stays on entry 0 in
// phase 0.
const ScnEnvStageRecord kDefault = {-1, 0, 0, 0, 0, {0, 0, 0}};

// A record with stage -1 matches every stage and so ends the list: records placed after it are not
// reached. In kMode4, stage 2 finds the third record, while stage 9 falls through to the last one.
const ScnEnvStageRecord& search(const ScnEnvStageRecord* list, size_t n, int stage) {
    for (size_t i = 0; i < n; ++i)
        if (list[i].stage == stage || list[i].stage == -1) return list[i];
    return kDefault;
}

// The entry of an index; entry 0 when the index names no entry; null without entries.
const ScnEnvEntry* entry_at(int index) {
    if (!s.have_file || s.file.entries.empty()) return nullptr;
    // A negative, too large or absent index is redirected to entry 0, so the next line must test
    // whether entry 0 itself is present.
    if (index < 0 || size_t(index) >= s.file.entries.size() || !s.file.present[size_t(index)]) index = 0;
    if (!s.file.present[0] && size_t(index) == 0) return nullptr;
    return &s.file.entries[size_t(index)];
}

// Flags 0x4 give class 1 and 0xC give class 3; a missing entry counts as class 0.
int weather_class(const ScnEnvEntry* e) { return e ? int((e->flags >> 2) & 3) : 0; }

float lerp(float a, float b, float t) { return a + t * (b - a); }

// A light record holds its id at byte 0, the direction at 8, 12 and 16, and sixteen colour floats
// from byte 32.
Vec3 light_dir(const uint8_t* rec) { return {rdf(rec + 8), rdf(rec + 12), rdf(rec + 16)}; }
void set_light_dir(uint8_t* rec, const Vec3& v) {
    scnenv_block_set_float(rec, 8, v.x);
    scnenv_block_set_float(rec, 12, v.y);
    scnenv_block_set_float(rec, 16, v.z);
}

// Direction interpolated as a rotation: normalised ends, spherical interpolation.
Vec3 slerp_dir(Vec3 a, Vec3 b, float t) {
    // A near-zero vector has no direction to normalise, so it is replaced by +Z.
    const bool za = std::fabs(a.x) < 1e-5f && std::fabs(a.y) < 1e-5f && std::fabs(a.z) < 1e-5f;
    const bool zb = std::fabs(b.x) < 1e-5f && std::fabs(b.y) < 1e-5f && std::fabs(b.z) < 1e-5f;
    if (za) a = {0, 0, 1};
    if (zb) b = {0, 0, 1};
    vec_normalize(a);
    vec_normalize(b);
    const float d = std::clamp(vec3_dot(a, b), -1.0f, 1.0f);
    const float th = std::acos(d);
    // Nearly equal directions would make the division by the sine below blow up, so the first one
    // is returned as it is.
    if (th < 1e-5f) return a;
    const float sn = std::sin(th);
    if (sn < 1e-5f) {  // opposite: turn about an axis across them
        // The cross product needs a helper axis not parallel to a: Y normally, X once a itself
        // lies close to Y.
        Vec3 ax = std::fabs(a.y) < 0.9f ? vec3_cross(a, Vec3{0, 1, 0}) : vec3_cross(a, Vec3{1, 0, 0});
        vec_normalize(ax);
        const float ang = kPi * t;
        const Vec3 c = vec3_cross(ax, a);
        // Since the axis is perpendicular to a, this turns a by 180 degrees times t and ends at -a
        // when t is 1.
        return vec3_add(vec3_scale(a, std::cos(ang)), vec3_scale(c, std::sin(ang)));
    }
    // The weights keep the result at unit length. For ends 90 degrees apart and t 0.5 both weights
    // are about 0.707.
    const float wa = std::sin((1 - t) * th) / sn, wb = std::sin(t * th) / sn;
    return vec3_add(vec3_scale(a, wa), vec3_scale(b, wb));
}

// Writes the sixteen floats at bytes 32 to 95 of a light record and leaves the rest alone. With
// factor 0.25, a value of 0.8 becomes 0.6 when fading out (mode 1) and 0.2 when fading in (mode
// 2). A factor below 1e-5 yields the exact start value.
void blend_colours(uint8_t* dst, const uint8_t* from, const uint8_t* to, float b, int mode) {
    for (int k = 0; k < 16; ++k) {
        const uint32_t off = 32 + 4 * uint32_t(k);
        const float f = from ? rdf(from + off) : 0.0f, t = to ? rdf(to + off) : 0.0f;
        float v;
        if (mode == 0)
            v = b < 1e-5f ? f : lerp(f, t, b);  // both present
        else if (mode == 1)
            v = b < 1e-5f ? f : f * (1 - b);  // fading out
        else
            v = b < 1e-5f ? 0.0f : t * b;  // fading in
        scnenv_block_set_float(dst, off, v);
    }
}

// Blends the current block (F) towards T with factor b.
void block_blend(uint8_t* cur, const uint8_t* to, float b) {
    // Results go into cur while the start values are read from this copy, so no step reads an
    // already blended value.
    uint8_t from[SCNENV_BLOCK];
    std::memcpy(from, cur, SCNENV_BLOCK);
    int out = 0;
    int from_ids[6];
    int nf = 0;
    for (int i = 0; i < 6; ++i) {
        const uint8_t* fr = from + SCNENV_LIGHT * uint32_t(i);
        const int32_t id = int32_t(rd32(fr));
        // Id 255 ends a light list; a full list of six has no end mark.
        if (id == 255) break;
        from_ids[nf++] = id;
        const uint8_t* match = nullptr;
        for (int j = 0; j < 6; ++j) {
            const uint8_t* tr = to + SCNENV_LIGHT * uint32_t(j);
            const int32_t tid = int32_t(rd32(tr));
            if (tid == 255) break;
            if (tid == id) {
                match = tr;
                break;
            }
        }
        uint8_t* dst = cur + SCNENV_LIGHT * uint32_t(out++);
        scnenv_block_set_int(dst, 0, id);
        // Lights are paired by id, not by slot. Blending {3, 7} towards {7, 9} at 0.25 gives 3 at
        // 75 percent, 7 interpolated and 9 at 25 percent.
        if (match) {
            set_light_dir(dst, slerp_dir(light_dir(fr), light_dir(match), b));
            blend_colours(dst, fr, match, b, 0);
        } else {
            set_light_dir(dst, light_dir(fr));
            blend_colours(dst, fr, nullptr, b, 1);
        }
    }
    // Lights found only in the target are appended while slots remain; once six are in use the
    // rest are dropped.
    for (int j = 0; j < 6 && out < 6; ++j) {
        const uint8_t* tr = to + SCNENV_LIGHT * uint32_t(j);
        const int32_t tid = int32_t(rd32(tr));
        if (tid == 255) break;
        if (std::find(from_ids, from_ids + nf, tid) != from_ids + nf) continue;
        uint8_t* dst = cur + SCNENV_LIGHT * uint32_t(out++);
        scnenv_block_set_int(dst, 0, tid);
        set_light_dir(dst, light_dir(tr));
        blend_colours(dst, nullptr, tr, b, 2);
    }
    // The new list can be longer than the old one, so the end mark has to be written again after
    // the last light.
    if (out < 6) scnenv_block_set_int(cur + SCNENV_LIGHT * uint32_t(out), 0, 255);
    // Outside the light records only the ranges listed below are interpolated; other bytes keep
    // the start block's values.
    auto mix = [&](uint32_t off, int n) {
        for (int k = 0; k < n; ++k) {
            const uint32_t o = off + 4 * uint32_t(k);
            scnenv_block_set_float(cur, o, lerp(rdf(from + o), rdf(to + o), b));
        }
    };
    mix(820, 4);   // fog colour
    mix(836, 3);   // start, end, density
    mix(852, 2);   // band top and bottom
    mix(864, 4);   // sky
    mix(884, 11);
    mix(1124, 4);
}

// Turns the directions in all six slots in place, without looking for the end mark. A caller
// holding a file entry must therefore pass a copy.
void rotate_lights(uint8_t* block, const Mat4& m) {
    for (int i = 0; i < 6; ++i) {
        uint8_t* rec = block + SCNENV_LIGHT * uint32_t(i);
        Vec3 d = light_dir(rec), o;
        mat_transform_dir(m, d, o);
        set_light_dir(rec, o);
    }
}

// The whole block is copied with one memcpy, so a change to only one of the two sizes must stop
// the build.
static_assert(SCNENV_BLOCK == SCENE_ENV_PARAMS_SIZE, "the renderer takes the whole parameter block");
// The renderer reads the block from its game side at the frame swap and in a direct set-up.
void hand_block_to_renderer() { std::memcpy(game_display.scene_env, s.env.block, SCNENV_BLOCK); }

// Resets the requests, angles and matrices but keeps the loaded file and the clock words. Id -1
// means that no entry has been applied yet.
void env_defaults() {
    s.env = ScnEnv();
    s.env.id = -1;
    mat_identity(s.env.light_rotation);
    mat_identity(s.env.override_rotation);
    for (ScnEnvAnim& a : s.env.anim) mat_identity(a.matrix);
    s.env.extra = 1.0f;
    hand_block_to_renderer();
}

void task_update(void*) { scnenv_update(); }
void task_noop(void*) {}

}  // namespace

// Stores a copy. The entries and present lists must be equally long, because entry_at bounds an
// index by the first and then reads the second.
void scnenv_set_file(const ScnEnvFile& f) {
    s.file = f;
    s.have_file = true;
}
const ScnEnvFile* scnenv_file() { return s.have_file ? &s.file : nullptr; }

bool scnenv_load() {
    uint8_t* img = load_file("rom/scnenv_data.bin");
    if (!img) return false;
    std::string err;
    ScnEnvFile f;
    // The parser copies everything it needs, so the image is freed right after it, on success and
    // failure alike. Parsing into a local leaves the file already held untouched when the new one
    // is refused.
    const bool ok = scnenv_parse(img, fs_state()->file_last_size, f, err);
    mem_free(img);
    if (!ok) {
        log_print(11, "scnenv: rom/scnenv_data.bin refused: %s\n", err.c_str());
        return false;
    }
    scnenv_set_file(f);
    return true;
}

// Later updates find no entry and leave the last block and id as they were. References from
// scnenv_find_stage_record into the file's table become invalid.
void scnenv_free() {
    s.file = ScnEnvFile();
    s.have_file = false;
}

// The defaults and the file must be in place before the first update, which builds the first block
// from them. A failed load is only reported: without a file already held, the zeroed default block
// stays.
void scnenv_init() {
    env_defaults();
    scn_table_load();  // the per-stage rows are start-up data of the same kind
    if (!scnenv_load()) dbg_print("Failure loading scene environment parameter.\n");
    scnenv_update();
    scrfx_reset();
}

void scene_env_task_open() {
    TaskInfo* t = open_task_with(0, 59, 59, 7, {nullptr, task_update, nullptr, task_noop});
    if (!t) return;
    task_init_now(t);
}

int scnenv_system_mode() { return sysmode_state().mode; }

// Only modes 8, 15, 16 and 17 use the file's stage table. The reference may point into that table,
// so it must not be kept across a file change.
const ScnEnvStageRecord& scnenv_find_stage_record(int stage, int mode) {
    if (mode == 8 || mode == 15 || mode == 16 || mode == 17) {
        if (!s.have_file || s.file.stages.empty()) return kDefault;
        return search(s.file.stages.data(), s.file.stages.size(), stage);
    }
    if (mode == 4) return search(kMode4, 6, stage);
    return kDefault;
}

ScnEnv& scnenv_current() { return s.env; }

float scnenv_calm_share() {
    const int c = s.env.class_current, n = s.env.class_next;
    const float b = s.env.blend;
    if (c == 1 && n == 1) return 0;
    if (c == 1) return b;
    if (n == 1) return 1 - b;
    return 1;
}

void scnenv_update() {
    ScnEnv& e = s.env;
    // This reading also refreshes the stored clock words from the stage imports.
    const float t = scn_timer_seconds();
    const ScnEnvStageRecord& rec = scnenv_find_stage_record(scn_current_stage(), scnenv_system_mode());
    int p = 0;
    float blend = 0;
    bool in_transition = false;
    const float starts[2] = {rec.t1_start, rec.t2_start}, ends[2] = {rec.t1_end, rec.t2_end};
    // With transitions at 60 to 70 and 120 to 130 seconds, t 65 gives phase 0 and blend 0.5, t 90
    // gives phase 1 and blend 0, and t 200 gives phase 2. A start time of zero ends the search, so
    // a second transition needs a first.
    for (int k = 0; k < 2; ++k) {
        if (starts[k] < 1e-5f || t < starts[k]) break;
        if (t <= ends[k]) {
            in_transition = true;
            const float span = ends[k] - starts[k];
            blend = span < 1e-5f ? 0.0f : (t - starts[k]) / span;
            break;
        }
        p = k + 1;
        blend = 0;
    }
    // The requested factor replaces the clock's blend, pulling the block towards the next phase's
    // entry even outside a transition. The bit is used up here, so the request must be repeated
    // every frame.
    if (e.flags & SCNENV_COVERED) {
        e.flags &= ~SCNENV_COVERED;
        in_transition = true;
        blend = e.covered;
    }
    e.phase = p;
    e.blend = blend;
    const ScnEnvEntry* cur = entry_at(rec.entry[std::min(p, 2)]);
    if (cur) {
        e.id = cur->id;
        std::memcpy(e.block, cur->block, SCNENV_BLOCK);
        // Setting both classes first makes the calm share exactly 0 or 1 outside a transition.
        e.class_current = e.class_next = weather_class(cur);
        if (in_transition) {
            // Phase 2 has no successor and names its own entry again; the equal ids then skip the
            // blend.
            const ScnEnvEntry* next = entry_at(rec.entry[p == 0 ? 1 : 2]);
            e.class_next = weather_class(next);
            if (next && next->id != e.id) block_blend(e.block, next->block, blend);
        }
        // Forced entries win over the override, and the override over the fog band. The forced
        // entry replaces the whole block, so the stage blend made above is discarded.
        if (e.flags & SCNENV_FORCED) {
            const int fi = e.forced[p] > 125 ? 0 : e.forced[p];
            if (const ScnEnvEntry* f = entry_at(fi)) {
                e.id = fi;
                std::memcpy(e.block, f->block, SCNENV_BLOCK);
                const int nf = e.forced[std::min(p + 1, 2)];
                if (in_transition && nf != e.id)
                    if (const ScnEnvEntry* n = entry_at(nf > 125 ? 0 : nf)) block_blend(e.block, n->block, blend);
            }
            // The rotation comes after the blend, so it turns the interpolated directions.
            if (e.flags & SCNENV_ROTATE) rotate_lights(e.block, e.light_rotation);
        } else if (e.flags & SCNENV_OVERRIDE) {
            const int oi = (e.override_index < 0 || e.override_index > 125) ? 0 : e.override_index;
            if (const ScnEnvEntry* o = entry_at(oi)) {
                // The file's entry is reused every frame; rotating it in place would add up from
                // one update to the next.
                uint8_t copy[SCNENV_BLOCK];
                std::memcpy(copy, o->block, SCNENV_BLOCK);
                rotate_lights(copy, e.override_rotation);
                block_blend(e.block, copy, e.override_blend);
            }
        } else if (e.flags & SCNENV_FOG_BAND) {
            // The block is copied afresh from its entry in the next update, so this change lasts
            // one frame.
            scnenv_block_set_float(e.block, 852, e.fog_eye);
            scnenv_block_set_float(e.block, 856, e.fog_bottom);
        }
    } else {
        e.flags &= ~SCNENV_COVERED;
    }
    // These bits are dropped even when no entry was found, so an old request cannot surface later.
    // The rotation of forced entries also has to be passed again for each update.
    e.flags &= ~(SCNENV_ROTATE | SCNENV_OVERRIDE | SCNENV_FOG_BAND);
    const float step = frame_time_factor();
    const float speeds[2] = {1.0f, 3.0f};
    for (int i = 0; i < 2; ++i) {
        ScnEnvAnim& a = e.anim[i];
        // The first angle advances by pi per 1200 units of step and the second by pi per 420; the
        // second record turns three times as fast.
        a.angle[0] += step / float(int(60.0f * 20)) * speeds[i] * kPi;
        a.angle[1] += step / float(int(60.0f * 7)) * speeds[i] * kPi;
        for (int k = 0; k < 2; ++k) {
            // One correction is enough while a single step stays below a full turn, and it keeps
            // the angles small enough for float precision.
            if (a.angle[k] > kPi) a.angle[k] -= 2 * kPi;
            if (a.angle[k] < -kPi) a.angle[k] += 2 * kPi;
        }
        mat_identity(a.matrix);
        mat_rot_zyx(a.matrix, a.angle[1], a.angle[0], 0.0f);
    }
    hand_block_to_renderer();
    scrfx_update();
}

void scnenv_load_anim_matrix(int record) {
    if (record < 0 || record > 1) return;
    s.scratch = s.env.anim[record].matrix;
    float col[16];
    // Transposes the row-ordered matrix, because glLoadMatrixf expects columns: element 3 moves to
    // position 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) col[4 * c + r] = s.scratch.m[4 * r + c];
    glMatrixMode(0x88C5);
    glLoadMatrixf(col);
    // Later matrix calls expect the modelview stack to be current.
    glMatrixMode(GL_MODELVIEW);
}

void scnenv_request_covered(float ratio) {
    s.env.covered = std::clamp(ratio, 0.0f, 1.0f);
    s.env.flags |= SCNENV_COVERED;
}
void scnenv_request_fog_band(float eye, float bottom) {
    s.env.fog_eye = eye;
    s.env.fog_bottom = bottom;
    s.env.flags |= SCNENV_FOG_BAND;
}
// The blend is stored as given and should lie in 0 to 1. An index outside 0 to 125 is read as
// entry 0 by the update.
void scnenv_request_override(int index, float blend, const Mat4& rotation) {
    s.env.override_index = index;
    s.env.override_blend = blend;
    s.env.override_rotation = rotation;
    s.env.flags |= SCNENV_OVERRIDE;
}
void scnenv_force_entries(const int32_t index[3], const Mat4* rotation) {
    for (int i = 0; i < 3; ++i) s.env.forced[i] = index[i];
    s.env.flags |= SCNENV_FORCED;
    if (rotation) {
        s.env.light_rotation = *rotation;
        s.env.flags |= SCNENV_ROTATE;
    }
}
// Only the bit is cleared; the next update returns to the stage record's entries.
void scnenv_clear_forced() { s.env.flags &= ~SCNENV_FORCED; }

void scn_timer_set(uint32_t now, uint32_t start, int32_t limit) {
    s.now = now;
    s.start = start;
    s.limit = limit;
}

float scn_timer_seconds() {
    uint32_t now = 0, start = 0;
    int32_t limit = 0;
    if (stage_imports().scene_clock(&now, &start, &limit)) scn_timer_set(now, start, limit);
    // The subtraction is unsigned, so without the test a start later than now would wrap to a huge
    // time. With now 95000, start 5000 and limit 60, the 90 seconds are cut to 60.
    float t = s.now >= s.start ? float(s.now - s.start) * 0.001f : 0.0f;
    if (s.limit > 0) t = std::min(t, float(s.limit));
    return t;
}

float scn_timer_fraction() {
    // The seconds must be read first, because that call may replace the limit used below.
    const float t = scn_timer_seconds();
    return s.limit > 0 ? t / float(s.limit) : 0.0f;
}
