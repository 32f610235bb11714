// Stage sets: loading, per-frame culling, mutual occlusion by occluder
// quads, LOD choice and instanced drawing in groups.
#include "stage/scene_stage.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "base/stable_sort.h"
#include "core/gameflow.h"
#include "render/objdraw.h"
#include "render/objfile.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "render/camera/camera.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/shadow.h"
#include "model/colworld.h"
#include "stage/scene.h"
#include "stage/scnobj_stage.h"
#include "stage/stage_imports.h"

namespace {

// Holds the loaded stage sets and turns them into draw calls. Loading parses up to two files and
// makes one record per placed object; a separate setup step then creates the instances of the
// scene objects among them. Each frame the update prepares tints and tile projection, and the draw
// culls, sorts and groups the remaining records for the renderer. Afterwards the surviving
// occluders answer queries from elsewhere. Everything shares one global state, kept by a reference
// count until the last release.
struct State {
    ScnsFile files[2];
    int file_count = 0;
    // Sized once per load and not resized while in use: the visible, sorted and occluder lists
    // point into it, and each record points into the objects of its file.
    std::vector<ScnsObject> records;
    std::vector<ScnsObject*> visible, sorted, occluders;
    std::vector<float> occluder_quads;  // the occluders' corners handed to the occlusion queries
    std::vector<ScnsObject*> sort_scratch;  // the sorts' merge space, kept from frame to frame
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The first three separate LOD 0, 1 and 2 by size on screen, and the fourth is the smallest
    // size drawn. A reset leaves them alone, so distances set by a caller outlast a stage change.
    float thresholds[5] = {200, 100, 30, 30, FLT_MAX};
    // 2 takes the side from the game's own team; another value is used as the side itself.
    int tint_mode = 2;
    // 5 lets each record choose its LOD; another value forces that LOD on all of them.
    int lod_mode = 5;
    // Set 0 stays white; sets 1 and 2 belong to the two sides. The ninth float of a set is its
    // weight.
    float tint[3][9] = {};
    ObjTexOverride overrides;
    int references = 0;
    // Tile projection.
    float focal = 1, cx = 0, cy = 0, half_w = -0.5f, half_h = -0.5f, inv_w = 32, inv_h = 32;
    bool test_enabled = false;
    bool loaded = false;
};
State g;
// The renderer's values: the LOD scale base of codes 9..15 (fragment parameter 21) and the
// line width of the other side's tint.
constexpr float kScaleBase = 8;
constexpr float kLineWidth = 1;

// The global game-mode value that shows the "haisin_kanban" override: 0 until the game
// modes set one.
int game_mode_value() { return 0; }

// The tint set coloured for the own side: the side's own set until the control points name
// another.
int tint_set_of_side(int side) { return side + 1; }

// The effects' pulse over the two tint sets: they stay as set until the effects animate them.
void tint_effect_step(const float*, const float*) {}

// The renderer's reference-height ratio for the LOD thresholds: 1 until the renderer asks
// for the scaling.
float reference_height_ratio() { return 1.0f; }

const float kWhite[9] = {1, 1, 1, 1, 0, 0, 0, 0, 0};

void white(float* set, float weight) {
    std::memcpy(set, kWhite, sizeof kWhite);
    set[8] = weight;
}

// Does not destroy scene-object instances, so free_all does that first. The reference count is
// left to the load and the release.
void reset_state() {
    g.files[0] = ScnsFile{};
    g.files[1] = ScnsFile{};
    g.file_count = 0;
    g.records.clear();
    g.visible.clear();
    g.sorted.clear();
    g.occluders.clear();
    occlusion_set_frame_occluders(nullptr, 0);
    g.sort_scratch.clear();
    g.tint_mode = 2;
    g.lod_mode = 5;
    for (auto& t : g.tint) white(t, 0);
    g.overrides = ObjTexOverride{};
    g.test_enabled = false;
    g.loaded = false;
}


// Matrices are row-major with the translation in elements 3, 7 and 11.
void xform(const float* m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}
// Leaves out the translation, as normals must not move with the camera's position.
void xform_dir(const float* m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2];
}
float column_length(const float* m, int c) { return std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]); }
// The largest axis scale keeps a bounding sphere large enough when the matrix scales its axes
// differently.
float max_axis(const float* m) { return std::max(column_length(m, 0), std::max(column_length(m, 1), column_length(m, 2))); }
float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross3(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Only the low four bits count. Codes 0 and 8 give 1, codes 1 to 7 give 0.125 to 0.875, and 9 to
// 15 give 1.5 to 4.5.
float lod_scale(uint32_t code) {
    code &= 15;
    if (code == 0 || code == 8) return 1;
    if (code < 8) return float(code) * 0.125f;
    return (float(code) - kScaleBase) * 0.5f + 1;
}

std::string lower(const std::string& s) {
    std::string out = s;
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Ids of the placed objects: scene objects by the stage's own file code, else the test
// file's; other objects by the object dictionary.
void resolve_ids(ScnsFile& f) {
    const int stage = scn_current_stage();
    const char* code = oso_stage_file_code(stage);
    for (ScnsPlaced& p : f.objects) {
        // Nameless objects keep the id they came with.
        if (p.name.empty()) continue;
        if (p.bits & SCNS_SCENE_OBJECT) {
            OsoObjectId id = 0;
            // With file code "abc", an object named "Door" is looked up as "osoabc_door", then as
            // "osotest_door".
            if (code && *code) id = oso_object_id_by_name(("oso" + std::string(code) + "_" + lower(p.name)).c_str());
            if (id == 0) id = oso_object_id_by_name(("osotest_" + lower(p.name)).c_str());
            // An unresolved id becomes -1, which both the draw and the instance setup skip.
            p.id = id ? int32_t(id) : -1;
        } else {
            p.id = objset_find_object_id(p.name.c_str());
            // Marks the objects that scnstg_show_switchable hides and shows.
            if (p.name.find("ftr_base_kyoten02_tank_a") != std::string::npos) p.bits |= SCNS_SWITCHABLE;
        }
    }
}

// Projects a view-space sphere onto a grid of 32 by 32 screen tiles and returns one bit per
// touched column and row. Two spheres whose masks share no column or no row cannot overlap on the
// grid, which spares the exact test.
void tile_masks(const float c[3], float r, uint32_t* cols, uint32_t* rows) {
    // The view looks down negative z. A centre at or behind the eye has no usable projection, so
    // it counts as touching every tile.
    if (c[2] >= -1e-5f) {
        *cols = *rows = 0xffffffffu;
        return;
    }
    // With focal 640, width 1280 and no shift, a sphere at x 0, z -100 with radius 10 has s = 6.4.
    // Its edges come to 13.9 and 17.1, so columns 14 to 17 are set: 0x3C000.
    const float s = g.focal / -c[2];
    auto range = [&](float v, float centre, float half, float inv) {
        int lo = int(std::lround(((v - r) * s + centre - half) * inv - 0.5f));
        int hi = int(std::lround(((v + r) * s + centre - half) * inv - 0.5f));
        // Clamping puts a sphere beyond the screen's side into the edge tile instead of giving it
        // an empty mask.
        lo = std::clamp(lo, 0, 31);
        hi = std::clamp(hi, 0, 31);
        // Bits lo..hi (none when hi < lo); 2u << 31 wraps to 0, so hi = 31 sets the top bit.
        return lo > hi ? 0u : ((2u << hi) - 1u) & ~((1u << lo) - 1u);
    };
    *cols = range(c[0], g.cx, g.half_w, g.inv_w);
    *rows = range(c[1], g.cy, g.half_h, g.inv_h);
}

// True only when the whole sphere lies behind the quad and inside the pyramid from the eye through
// its edges. A sphere that pokes out on one side stays visible.
bool frustum_hides(const ScnsFrustum& f, const float c[3], float r) {
    // Larger z is nearer. If even the sphere's farthest point is nearer than the quad's nearest
    // corner, the quad cannot hide it.
    if (c[2] - r > f.z) return false;
    if (dot3(f.plane, c) - f.plane[3] < r) return false;
    for (const auto& e : f.edge)
        if (dot3(e, c) < r) return false;
    return true;
}

// One quad has to hide the sphere alone; a sphere covered only by two quads together stays
// visible.
bool record_hides(const ScnsObject& o, const float c[3], float r) {
    for (const ScnsFrustum& f : o.frusta)
        if (frustum_hides(f, c, r)) return true;
    return false;
}

// Rebuilds the record's frusta in view space from g.view, so they hold only for the frame whose
// view is set there.
void build_frusta(ScnsObject& o) {
    const auto& occ = o.placed->occluders;
    o.frusta.resize(occ.size());
    for (size_t k = 0; k < occ.size(); ++k) {
        ScnsFrustum& f = o.frusta[k];
        float vc[4][3], n[3];
        for (int i = 0; i < 4; ++i) {
            const float w[3] = {occ[k].corner[i].x, occ[k].corner[i].y, occ[k].corner[i].z};
            xform(g.view, w, vc[i]);
        }
        const float wn[3] = {occ[k].normal.x, occ[k].normal.y, occ[k].normal.z};
        xform_dir(g.view, wn, n);
        f.z = std::max(std::max(vc[0][2], vc[1][2]), std::max(vc[2][2], vc[3][2]));
        // The eye is the origin, so a negative product means the normal faces the eye. Flipping it
        // makes the plane point away, and "beyond the quad" becomes a positive distance.
        const float sign = dot3(n, vc[0]) < 0 ? -1.f : 1.f;
        for (int i = 0; i < 3; ++i) f.plane[i] = n[i] * sign;
        f.plane[3] = dot3(f.plane, vc[0]);
        // Edge planes through the eye, facing into the quad (checked against its centre,
        // whichever way its corners run).
        float centre[3];
        for (int i = 0; i < 3; ++i) centre[i] = 0.25f * (vc[0][i] + vc[1][i] + vc[2][i] + vc[3][i]);
        for (int e = 0; e < 4; ++e) {
            const float* next = vc[(e + 1) & 3];
            const float dir[3] = {(next[0] - vc[e][0]) * sign, (next[1] - vc[e][1]) * sign, (next[2] - vc[e][2]) * sign};
            float* en = f.edge[e];
            // The plane holds the eye and both ends of the edge. It passes through the origin, so
            // a normal without a distance is enough.
            cross3(next, dir, en);
            const float len = std::sqrt(dot3(en, en));
            // Two equal corners leave a zero normal. Its product with any centre is 0, below any
            // positive radius, so such a quad hides nothing.
            if (len > 0) {
                for (int i = 0; i < 3; ++i) en[i] /= len;
            }
            if (dot3(en, centre) < 0)
                for (int i = 0; i < 3; ++i) en[i] = -en[i];
        }
    }
}

const Camera* camera() { return camera_table.current; }

// ---- render side: the entry callbacks of a group ----

struct GroupBlock {
    // Instances still in the group; falls as the occlusion prune removes some.
    uint32_t count;
    uint32_t draw;
    uint32_t removed;  // instances the occlusion prune took out so far
    float rgba[4];
    // Fragment parameter 21 as it was before the group, put back afterwards.
    float saved21[4];
    float tiles[SCNSTG_GROUP_MAX_TILED][4];
};

// Called with a negative node before the group is drawn, and with an instance's place when the
// prune removes that instance.
void group_before(uint32_t word, int node) {
    auto* b = static_cast<GroupBlock*>(objdraw_word_block(word));
    if (!b) return;
    if (node >= 0) {
        // The occlusion prune removed this instance (it names nodes by their place before
        // any removal, in order): its vector leaves the block.
        const uint32_t at = uint32_t(node) - std::min(uint32_t(node), b->removed);
        // If instances 1 and 3 are removed, the second call has removed = 1 and so at = 2, where
        // instance 3's vector now lies. Closing the gap keeps vector i with the i-th remaining
        // instance.
        if ((b->draw & 0x40) && at < b->count && b->count <= SCNSTG_GROUP_MAX_TILED) {
            for (uint32_t i = at; i + 1 < b->count; ++i) std::memcpy(b->tiles[i], b->tiles[i + 1], 16);
        }
        if (b->count) --b->count;
        ++b->removed;
        return;
    }
    if (b->draw & 0x40) {
        program_env_set(false, 6, 1, 0, 0, 0);
        for (uint32_t i = 0; i < b->count && i < SCNSTG_GROUP_MAX_TILED; ++i)
            program_env_set(false, 38 + int(i), b->tiles[i][0], b->tiles[i][1], b->tiles[i][2], b->tiles[i][3]);
    }
    // Bits 7 and 8 are the tint, so this covers the groups of either side.
    if (b->draw & 0x180) {
        objdraw_set_forced_offset(true, -0.25f);
        // Cleared first, so the values put back later are defined even when the GL entry point is
        // absent.
        b->saved21[0] = b->saved21[1] = b->saved21[2] = b->saved21[3] = 0;
        if (gle.GetProgramEnvParameterfvARB) gle.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 21, b->saved21);
        program_env_set(true, 21, kScaleBase, 0, 0, 0);
    }
}

// Undoes what group_before set for the group. Calls for a removed instance changed only the block,
// so they need nothing here.
void group_after(uint32_t word, int node) {
    auto* b = static_cast<GroupBlock*>(objdraw_word_block(word));
    if (!b || node >= 0) return;
    if (b->draw & 0x40) {
        program_env_set(false, 6, 0, 0, 0, 0);
        // Resets every slot rather than the current count, which the prune may have lowered. The
        // neutral value is offset 0 and size 1.
        for (int i = 0; i < SCNSTG_GROUP_MAX_TILED; ++i) program_env_set(false, 38 + i, 0, 0, 1, 1);
    }
    if (b->draw & 0x180) {
        objdraw_set_forced_offset(false, 0);
        program_env_set(true, 21, b->saved21[0], b->saved21[1], b->saved21[2], b->saved21[3]);
    }
}

const ObjEntryCallbacks kGroupCallbacks{group_before, group_after};

// The instances go before the reset, because the records it clears hold their handles.
void free_all() {
    for (ScnsObject& o : g.records)
        if ((o.placed->bits & SCNS_SCENE_OBJECT) && o.oso) oso_destroy(&o.oso);
    reset_state();
}

}  // namespace


// While a set is loaded, a further call only adds a reference and ignores its indices. Each call
// that returns true needs its own scnstg_dest.
bool scnstg_load(const int* indices, int count) {
    if (!indices || count <= 0) return false;
    log_print(14, "scene_stage: scnstg_load(): set_index %d, reference %d\n", indices[0], g.references);
    if (g.references > 0) {
        ++g.references;
        return true;
    }
    reset_state();
    // Sets and texture replacements are registered again further down for the new files.
    objset_registry_clear();
    size_t total = 0;
    // A file that is missing or refused does not advance file_count, so the next index uses the
    // same slot.
    for (int i = 0; i < count && g.file_count < 2; ++i) {
        const char* name = scnstg_file_name(indices[i]);
        if (!name) {
            // Index 0 means "no set" and passes without a log line.
            if (indices[i] != 0) log_print(11, "scene_stage: no stage set %d\n", indices[i]);
            continue;
        }
        uint8_t* img = load_file(name);
        if (!img) {
            log_print(11, "scene_stage: cannot read %s\n", name);
            continue;
        }
        ScnsFile& f = g.files[g.file_count];
        std::string err;
        // The size is that of the last file read, so the parse has to come before the next
        // load_file.
        const bool ok = scnstg_parse(img, fs_state()->file_last_size, f, err);
        mem_free(img);
        if (!ok) {
            log_print(11, "scene_stage: %s refused: %s\n", name, err.c_str());
            continue;
        }
        resolve_ids(f);
        total += f.objects.size();
        ++g.file_count;
    }
    // With no objects at all the load fails and the count stays 0, so no release is due.
    if (total == 0) {
        reset_state();
        return false;
    }
    g.records.resize(total);
    // Room for every record up front, so the per-frame lists never reallocate while drawing.
    g.visible.reserve(total);
    g.sorted.reserve(total);
    g.occluders.reserve(total);
    g.sort_scratch.reserve(total);
    if (const Camera* c = camera()) std::memcpy(g.view, c->view, sizeof g.view);
    g.tint_mode = 2;
    g.overrides = ObjTexOverride{};
    if (game_mode_value() == 4)
        tex_override_add(&g.overrides, uint32_t(objset_find_texture_id("haisin_kanban")), 0x10C80000u);
    g.references = 1;
    g.loaded = true;
    const int32_t dummy = objset_find_texture_id("st_cmn_sdwdummy");
    size_t k = 0;
    for (int fi = 0; fi < g.file_count; ++fi) {
        bool registered = false;
        for (const ScnsPlaced& p : g.files[fi].objects) {
            ScnsObject& o = g.records[k++];
            o = ScnsObject{};
            o.placed = &p;
            // The low four bits hold the LOD request, 5 meaning by size. Bit 0x40 marks a record
            // that occlusion must not remove.
            o.state = 5 | ((p.bits & SCNS_ALWAYS) ? 0x40u : 0u);
            // The tint bits move up three places to where the draw reads them, bits 7 and 8; the
            // tile bit keeps its place.
            o.draw = (uint32_t(p.bits & SCNS_TINT) << 3) | (p.bits & SCNS_BAKED_TILE);
            // Scene objects are drawn through their own instances, so they need no mesh set or
            // shadow texture here.
            if (p.bits & SCNS_SCENE_OBJECT) continue;
            // An id carries its set in the upper 16 bits: 0x00230005 belongs to set 0x23. Each
            // file registers one set, that of its first mesh object with a valid id.
            if (!registered && p.id != -1) {
                objset_register_set(int(uint32_t(p.id) >> 16));
                registered = true;
            }
            if ((p.bits & SCNS_BAKED_TILE) && !(p.bits & SCNS_NO_TILE_TEXTURE) && dummy != -1) {
                const int32_t sdw = objset_find_texture_id((p.name + "_sdw").c_str());
                // Without its own "_sdw" texture the object loses the tile flag and is drawn as an
                // ordinary mesh.
                if (sdw == -1) o.draw &= ~0x40u;
                else objset_register_texture_replacement(p.id, uint32_t(dummy), uint32_t(sdw));
            }
        }
    }
    return true;
}

// Calls beyond the last reference do nothing; the one that brings the count to 0 frees the set.
void scnstg_dest() {
    if (g.references <= 0) return;
    log_print(14, "scene_stage: scnstg_dest(): reference %d\n", g.references - 1);
    if (--g.references > 0) return;
    free_all();
}

// Creates the instances of the scene objects after a load. Records that already have one are
// skipped, so a repeated call only retries those that failed.
void scnstg_setup_objects() {
    for (ScnsObject& o : g.records) {
        const ScnsPlaced& p = *o.placed;
        if (!(p.bits & SCNS_SCENE_OBJECT) || o.oso || p.id == -1) continue;
        OsoDesc desc;
        desc.id = OsoObjectId(p.id);
        desc.name = p.name.c_str();
        desc.pos = {p.matrix[3], p.matrix[7], p.matrix[11]};
        // The scale is taken from the matrix's columns, written through the address of x to reach
        // y and z.
        for (int c = 0; c < 3; ++c) (&desc.scale.x)[c] = column_length(p.matrix, c);
        Mat4 rot;
        std::memcpy(rot.m, p.matrix, sizeof rot.m);
        for (int c = 0; c < 3; ++c) {
            const float l = (&desc.scale.x)[c];
            // A collapsed axis is left undivided to avoid dividing by zero. The others become unit
            // length, which the Euler extraction below needs.
            if (l > 1e-6f)
                for (int r = 0; r < 3; ++r) rot.m[4 * r + c] /= l;
        }
        mtx_get_euler_zyx(&rot, &desc.rot);
        o.oso = oso_create_desc(desc);
        if (!o.oso) continue;
        // The instance's collision body belongs to the stage set, as the stage's own objects'.
        if (ColBody** body = oso_get_collision_slot(o.oso); body && *body) colbody_set_owner(body, 0x70000000u);
        bool flag = false;
        const uint32_t value = uint32_t(oso_stage_object_value(p.id, &flag));
        // Only an instance with a non-zero value and no flag keeps its motion as created.
        if (value == 0 || flag) oso_restart_motion(o.oso, 0);
        if (g.overrides.count && p.name == "eff_all") {
            OsoTexOverride list;
            list.count = g.overrides.count;
            std::memcpy(list.pair, g.overrides.pair, sizeof list.pair);
            oso_set_texture_override(o.oso, &list);
        }
    }
}

// Has to run before scnstg_occludes can answer, since it sets up the tile projection and enables
// the test.
void scnstg_update() {
    if (!g.loaded) return;
    int side = game_own_team();
    if (g.tint_mode != 2) side = g.tint_mode;
    // Without a side of 0 or 1, as for a spectator value, both sets turn white with no weight.
    if (side < 0 || side > 1) {
        white(g.tint[1], 0);
        white(g.tint[2], 0);
    } else {
        int own = tint_set_of_side(side);
        // Forced to 1 or 2 so that 3 - own is always the opposite set: side 0 gives own 1 and
        // other 2.
        own = own == 2 ? 2 : 1;
        const int other = 3 - own;
        if (stage_imports().core_open(side)) {
            white(g.tint[own], 0);
        } else {
            float colour[8] = {1, 1, 1, 1, 0, 0, 0, 0}, weight = 1;
            stage_imports().team_colour(side, colour, &weight);
            std::memcpy(g.tint[own], colour, sizeof colour);
            g.tint[own][8] = weight * 0.25f;
        }
        if (stage_imports().core_open(1 - side)) {
            white(g.tint[other], 0);
        } else {
            const float w = kLineWidth;
            const float fixed[9] = {3.0f, w, w, 1.0f, 1.0f, 0, 0, 1.0f, 0.5f};
            std::memcpy(g.tint[other], fixed, sizeof fixed);
        }
    }
    tint_effect_step(g.tint[1], g.tint[2]);
    if (const Camera* c = camera()) {
        // A size of zero or less is replaced by 1, as both values become divisors below.
        const float w = c->width > 0 ? c->width : 1, h = c->height > 0 ? c->height : 1;
        g.focal = c->focal;
        g.cx = c->shift_px[0];
        g.cy = c->shift_px[1];
        g.half_w = -0.5f * w;
        g.half_h = -0.5f * h;
        g.inv_w = 32.f / w;
        g.inv_h = 32.f / h;
    }
    g.test_enabled = true;
}

// Works in fixed steps, each relying on the last: visible records, depth order, mutual occlusion,
// shadow flags, then groups. Without a camera it goes on with the last view.
void scnstg_draw() {
    if (!g.loaded) return;
    const Camera* cam = camera();
    if (cam) std::memcpy(g.view, cam->view, sizeof g.view);
    float th[5];
    std::memcpy(th, g.thresholds, sizeof th);
    if (const float k = reference_height_ratio(); k != 1.0f) {
        for (float& t : th)
            if (t < FLT_MAX) t *= k;
    }
    // 1. Camera test, LOD and tile masks.
    g.visible.clear();
    for (ScnsObject& o : g.records) {
        const ScnsPlaced& p = *o.placed;
        if ((o.state & 0x20) || (p.bits & SCNS_HIDDEN) || p.id == -1 || (p.bits & SCNS_SCENE_OBJECT)) continue;
        // The mesh and its world sphere are looked up once and kept, since placed matrices stay
        // fixed. A mesh not yet available is tried again next frame.
        if (!o.object) {
            o.object = objset_get_object(p.id);
            if (!o.object) continue;
            xform(p.matrix, o.object->sphere, o.world);
            o.radius = o.object->sphere[3] * max_axis(p.matrix);
        }
        xform(g.view, o.world, o.view);
        o.view_radius = o.radius;
        // Size on screen times the record's LOD scale, the measure that the thresholds are
        // compared with.
        const float e = camera_sphere_visible(o.view, o.radius) * lod_scale(p.bits);
        // The huge sphere reaches around the eye, so it touches every tile, sorts first and is not
        // fully behind a quad. The size above came from the real sphere, so a small record can
        // still be dropped.
        if (o.state & 0x40) {
            o.view[0] = o.view[1] = 0;
            o.view[2] = 100000;
            o.view_radius = 100001;
        }
        if (e < th[3]) continue;
        int lod;
        const int mode = int(o.state & 15);
        if (g.lod_mode == 5 && mode == 5) {
            // With the default thresholds a size of 250 gives LOD 0, 150 gives 1 and 50 gives 2.
            // Exactly 30 passes the test above but is not over the third threshold, so it is
            // dropped.
            if (e > th[0]) lod = 0;
            else if (e > th[1]) lod = 1;
            else if (e > th[2]) lod = 2;
            else continue;
        } else {
            lod = g.lod_mode == 5 ? mode : g.lod_mode;
        }
        lod = objset_lod_for(p.id, lod);
        o.draw = (o.draw & ~0xfu) | uint32_t(lod & 15);
        // Last frame's "hidden" mark has to go before the occlusion pass sets it anew.
        o.state &= ~0x10u;
        tile_masks(o.view, o.view_radius, &o.tile_cols, &o.tile_rows);
        g.visible.push_back(&o);
    }
    // 2. Nearest first; each occluder's frustum in view space.
    base::stable_sort_with(g.visible, g.sort_scratch,
                           [](const ScnsObject* a, const ScnsObject* b) { return a->view[2] > b->view[2]; });
    // Frusta depend on this frame's view, so they are rebuilt each time, but only for records that
    // passed the camera test.
    for (ScnsObject* o : g.visible)
        if (!o->placed->occluders.empty()) build_frusta(*o);
    // 3. Mutual occlusion.
    for (size_t i = 0; i < g.visible.size(); ++i) {
        ScnsObject* a = g.visible[i];
        // A record already hidden does not hide others.
        if (a->frusta.empty() || (a->state & 0x10)) continue;
        // Only later entries are tested, as the order puts nearer centres first.
        for (size_t j = i + 1; j < g.visible.size(); ++j) {
            ScnsObject* b = g.visible[j];
            if ((b->state & 0x10) || !(a->tile_cols & b->tile_cols) || !(a->tile_rows & b->tile_rows)) continue;
            if (record_hides(*a, b->view, b->view_radius)) b->state |= 0x10;
        }
    }
    // Removed before the occluders are gathered, so later queries meet only occluders that
    // survived.
    g.visible.erase(std::remove_if(g.visible.begin(), g.visible.end(), [](const ScnsObject* o) { return o->state & 0x10; }),
                    g.visible.end());
    g.occluders.clear();
    for (ScnsObject* o : g.visible)
        if (!o->frusta.empty()) g.occluders.push_back(o);
    // Kept at full capacity because the corners are written straight into it.
    g.occluder_quads.resize(size_t(OCCLUSION_MAX_VERTICES) * 3);
    occlusion_set_frame_occluders(g.occluder_quads.data(),
                                  scnstg_get_occluder_quads(g.occluder_quads.data(), OCCLUSION_MAX_VERTICES));
    // 4. Shadow casters; always-drawn records get their real sphere back.
    for (ScnsObject* o : g.visible) {
        if (o->state & 0x40) {
            if (o->object) {
                xform(g.view, o->world, o->view);
                o->view_radius = max_axis(o->placed->matrix) * o->object->sphere[3];
            } else {
                o->view[0] = o->view[1] = 0;
                o->view[2] = -500;
                o->view_radius = 501;
            }
        }
        if (!o->object) continue;
        const bool casts = shadow_sphere_in_maps(o->world, o->radius, 0);
        // The shadow bit is part of the draw flags, so casters and non-casters of the same object
        // fall into separate groups.
        o->draw = (o->draw & ~0x30u) | 0x10u | (casts ? 0x20u : 0u);
    }
    // 5. Groups of equal objects and flags.
    g.sorted.assign(g.visible.begin(), g.visible.end());
    // Equal id and flags become neighbours, which the grouping needs. The stable sort keeps
    // nearest first within a group.
    base::stable_sort_with(g.sorted, g.sort_scratch, [](const ScnsObject* a, const ScnsObject* b) {
        if (a->placed->id != b->placed->id) return a->placed->id < b->placed->id;
        return a->draw < b->draw;
    });
    const float* mats[SCNSTG_GROUP_MAX];
    for (size_t i = 0; i < g.sorted.size();) {
        const ScnsObject* first = g.sorted[i];
        // Tiled groups are smaller because each instance needs its own tile vector in the block. A
        // longer run is split over several calls.
        const int limit = (first->draw & 0x40) ? SCNSTG_GROUP_MAX_TILED : SCNSTG_GROUP_MAX;
        size_t n = 0;
        while (i + n < g.sorted.size() && int(n) < limit && g.sorted[i + n]->placed->id == first->placed->id &&
               g.sorted[i + n]->draw == first->draw) {
            mats[n] = g.sorted[i + n]->placed->matrix;
            ++n;
        }
        put_obj_instance_immediate(th, g.sorted.data(), int(i), mats, int(n));
        i += n;
    }
    // 6. The drawing state back to its defaults.
    ObjDrawState& s = objdraw_state;
    // The renderer's state is shared, so the last group's sphere, LOD and shadow flag must not
    // reach other draws.
    s.view_sphere[3] = 0;
    s.lod_request = 5;
    s.cull_size = 1.6f;
    s.feature_a = false;
}

// Draws one group with the id, flags and sphere of its first record, so the caller must pass only
// records equal in id and flags. The state set here is undone before it returns.
void put_obj_instance_immediate(const float* thresholds, ScnsObject* const* list, int first,
                                const float* const* matrices, int count) {
    if (!thresholds || !list || !matrices || count < 1 || first < 0) return;
    const ScnsObject& r = *list[first];
    const ScnsPlaced& p = *r.placed;
    ObjDrawState& s = objdraw_state;
    const float scale = lod_scale(p.bits);
    float cull = thresholds[3];
    // Dividing moves the record's scale to the threshold's side: with code 4 the scale is 0.5, so
    // a threshold of 30 becomes 60 for the unscaled size.
    if (scale >= 1e-5f) cull /= scale;
    s.cull_size = cull < 0 ? 1.6f : cull;
    const int lod = int(r.draw & 15);
    s.lod_request = lod > 4 ? 5 : lod;
    std::memcpy(s.view_sphere, r.view, 12);
    s.view_sphere[3] = r.view_radius;
    const bool casts = r.draw & 0x20;
    s.feature_a = casts;
    // Paired with the pop at the end; an early return in between would leave a caster on the
    // stack.
    if (casts) shadow_push_caster(0, 1);
    const uint32_t tint = (r.draw >> 7) & 3;
    if ((r.draw & 0x40) || tint) {
        void* mem = nullptr;
        const uint32_t word = objdraw_alloc_word(sizeof(GroupBlock), &mem);
        // Without a block the group is still drawn, only without the callbacks' tile and tint
        // settings.
        if (word && mem) {
            auto* b = static_cast<GroupBlock*>(mem);
            // The removed count has to start at 0, as group_before subtracts it from the node's
            // place.
            std::memset(b, 0, sizeof *b);
            b->count = uint32_t(count);
            b->draw = r.draw;
            std::memcpy(b->rgba, g.tint[tint < 3 ? tint : 0], 16);
            if (r.draw & 0x40)
                for (int i = 0; i < count && i < SCNSTG_GROUP_MAX_TILED; ++i) {
                    const ScnsPlaced& q = *list[first + i]->placed;
                    // The offset is the tile's place times its size: column 2 with size 0.25
                    // starts at 0.5.
                    b->tiles[i][0] = float(q.tile_col) * q.tile_size[0];
                    b->tiles[i][1] = float(q.tile_row) * q.tile_size[1];
                    b->tiles[i][2] = q.tile_size[0];
                    b->tiles[i][3] = q.tile_size[1];
                }
            s.entry_cb = &kGroupCallbacks;
            s.callback_word = word;
            s.extra_word = word;
        }
        if (tint) objdraw_set_colour(g.tint[tint < 3 ? tint : 0]);
    }
    const bool overrides = r.draw & 0x200;
    if (overrides) s.overrides = g.overrides;
    const ObjObject* o = objset_get_object(p.id);
    // An unknown object is reported and not drawn, but the clean-up below still runs.
    if (!o) {
        const char* name = objset_get_object_name(p.id);
        dbg_print((r.draw & 0x10) ? "put_obj_instance_immediate: invalid object(0x%08x:%s).\n"
                                  : "put_obj_instance: invalid object(0x%08x:%s).\n",
                  uint32_t(p.id), name ? name : "");
    } else if (r.draw & 0x10) {
        put_obj_instance_immediate_raw(p.id, o, matrices, count);
    } else {
        put_obj_instance_raw(p.id, o, matrices, count);
    }
    if (overrides) s.overrides = ObjTexOverride{};
    objdraw_set_colour(nullptr);
    s.entry_cb = nullptr;
    s.callback_word = s.extra_word = 0;
    if (casts) shadow_pop_caster();
}

// Takes a sphere in the view space of the last draw and tests it against the occluders left by
// that draw. Before the first update it answers false.
bool scnstg_occludes(const float c[3], float r) {
    if (!g.loaded || !g.test_enabled || !c) return false;
    uint32_t cols, rows;
    // The same masks as in the draw, so occluders elsewhere on the screen are passed over cheaply.
    tile_masks(c, r, &cols, &rows);
    for (const ScnsObject* o : g.occluders)
        if ((o->tile_cols & cols) && (o->tile_rows & rows) && record_hides(*o, c, r)) return true;
    return false;
}

// A volume counts when it shares at least one bit with the mask. The point is inside when no plane
// has it on its positive side; a point exactly on a plane is inside.
bool scnstg_point_in_volume(const float point[3], uint32_t mask) {
    if (!g.loaded || !point) return false;
    for (int fi = 0; fi < g.file_count; ++fi)
        for (const ScnsVolume& v : g.files[fi].volumes) {
            if (!(v.mask & mask)) continue;
            bool inside = true;
            for (const auto& pl : v.plane)
                if (pl[0] * point[0] + pl[1] * point[1] + pl[2] * point[2] - pl[3] > 0) {
                    inside = false;
                    break;
                }
            if (inside) return true;
        }
    return false;
}

void scnstg_show_switchable(bool show) {
    for (ScnsObject& o : g.records)
        if (o.placed->bits & SCNS_SWITCHABLE) {
            if (show) o.state &= ~0x20u;
            else o.state |= 0x20u;
        }
}

// Writes world-space corners, three floats each, and returns their number, a multiple of four.
int scnstg_get_occluder_quads(float* out, int max_corners) {
    if (!out || max_corners < 4) return 0;
    int n = 0;
    for (const ScnsObject* o : g.occluders)
        for (const ScnsOccluder& q : o->placed->occluders) {
            // Checked before each quad, so a quad is written whole or not at all.
            if (n >= SCNSTG_OCCLUDER_CORNERS || n + 4 > max_corners) return n;
            for (int c = 0; c < 4; ++c) {
                out[3 * n] = q.corner[c].x;
                out[3 * n + 1] = q.corner[c].y;
                out[3 * n + 2] = q.corner[c].z;
                ++n;
            }
        }
    return n;
}

bool scnstg_loaded() { return g.loaded; }
// Reads five floats; null leaves the current distances in place.
void scnstg_set_draw_distances(const float d[5]) {
    if (d) std::memcpy(g.thresholds, d, sizeof g.thresholds);
}
void scnstg_draw_distances(float out[5]) {
    if (out) std::memcpy(out, g.thresholds, sizeof g.thresholds);
}
int scnstg_reference_count() { return g.references; }
int scnstg_object_count() { return int(g.records.size()); }
// The pointer holds only until the set is freed; an index out of range gives null.
ScnsObject* scnstg_object(int i) { return i >= 0 && i < int(g.records.size()) ? &g.records[size_t(i)] : nullptr; }
int scnstg_visible_count() { return int(g.visible.size()); }
void scnstg_tile_masks(const float c[3], float r, uint32_t* cols, uint32_t* rows) {
    if (c && cols && rows) tile_masks(c, r, cols, rows);
}
const float* scnstg_tint_set(int i) { return i >= 0 && i < 3 ? g.tint[i] : nullptr; }

// Returns the group's full tile count even when max is smaller or out is null, so a caller can ask
// for the count first.
int scnstg_group_tiles(uint32_t word, float (*out)[4], int max) {
    const auto* b = static_cast<const GroupBlock*>(objdraw_word_block(word));
    if (!b || !(b->draw & 0x40)) return 0;
    const int n = int(std::min<uint32_t>(b->count, SCNSTG_GROUP_MAX_TILED));
    for (int i = 0; i < n && i < max && out; ++i) std::memcpy(out[i], b->tiles[i], 16);
    return n;
}
