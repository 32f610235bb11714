// Shader program selection: the run-time table over the constant family table, the
// loader that compiles program texts from the archive, and the family callbacks.
#include "render/shader.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/filearc.h"
#include "base/log.h"
#include "render/objset.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/shader_internal.h"
#include "render/shader_reduce.h"
#include "render/shader_table.h"
#include "render/target.h"

// Turns a family id, a key and the levels in shader_params into one vertex and one fragment ARB
// program and binds them. shader_init must run first: it lays out the table, gives each program a
// GL name and compiles the preloaded ones, while the rest compile when first selected. A begin
// stores the family's end callback, lets its key callback bind textures and pick the variant key,
// then selects by that key; shader_end undoes this. g_bound mirrors the GL bindings so that
// repeated binds can be skipped, and code here that binds a program must keep it in step.
ShaderParams shader_params;

namespace {
struct ShaderProgramEntry {
    uint32_t gl_name = 0;
    // Set once a load has been asked for, whatever came of it, so it does not mean that the
    // program compiled.
    bool loaded = false;
    bool failed = false;  // its text could not be read or compiled: never bound
    int8_t blocks = -1;   // the steps its text marks (render/shader_reduce.h); -1 not read yet
};

// A fragment program compiled without some of its marked steps.
struct Reduced {
    // base and drop together are the key: the same base program may have several reduced forms,
    // one for each set of dropped steps.
    uint32_t base, drop, gl_name;
    bool failed;
};

struct VariantState {
    // Weight of each parameter in the index into the vertex list, filled by shader_init;
    // fragment_stride does the same for the fragment list.
    int32_t vertex_stride[SHADER_MAX_FAMILY_PARAMS] = {};
    int32_t fragment_stride[SHADER_MAX_FAMILY_PARAMS] = {};
    std::vector<ShaderProgramEntry> vertex;
    std::vector<ShaderProgramEntry> fragment;
};

struct FamilyState {
    std::vector<VariantState> variants;
    // A null key callback passes the caller's key through unchanged, and a null end callback
    // leaves shader_end with only its common work.
    int (*key)(int) = nullptr;
    void (*end)() = nullptr;
};

struct Deferred {
    uint32_t gl_name;
    // An owned copy, because shader_select_variant passes a name built in a local buffer that is
    // gone when the queue is flushed.
    std::string name;
    int stage;
};

FamilyState g_family[SHADER_FAMILY_COUNT];
// Indexed by stage, 0 vertex and 1 fragment. Zero means that nothing is assumed bound, so the next
// selection binds afresh.
uint32_t g_bound[2];
bool g_depth_only = false;
// There is one slot and no stack: a second begin without a shader_end between them replaces the
// first family's callback, and its texture units would stay bound.
void (*g_pending_end)() = nullptr;
std::deque<Deferred> g_deferred;
std::string g_archive = "rom/shader.pfa";
std::vector<Reduced> g_reduced;
// The fragment program this thread bound, and its place in the table, for choosing again when
// its rows change: per thread, as the rows are kept per thread (each draws on its own context).
struct BoundFragment {
    // Points into the vectors of g_family, so it must be cleared whenever these are emptied. Null
    // while the fragment stage is switched off.
    ShaderProgramEntry* entry = nullptr;
    int family = 0, variant = 0, index = 0;
};
thread_local BoundFragment g_bound_fragment;

int key_unchanged(int key) { return key; }
void end_nothing() { }

struct CallbackRow {
    const char* family;
    int (*key)(int);
    void (*end)();
};
// Matched by family name in shader_init. A family with no row here gets null for both callbacks.
const CallbackRow kCallbacks[] = {
    {"BLINN", shader_key_blinn, nullptr},
    {"SEA", key_unchanged, end_nothing},
    {"GROUND", shader_key_ground, nullptr},
    {"REFRAC", shader_key_refrac, shader_end_refrac},
    {"REFRACS", shader_key_refracs, shader_end_refracs},
    {"MIST", shader_key_mist, shader_end_depth},
    {"AETHER", key_unchanged, end_nothing},
    {"SPLASH", shader_key_depth, shader_end_depth},
    {"CSTM_00", shader_key_depth, shader_end_depth},
    {"CSTM_01", shader_key_depth, shader_end_depth},
    {"CSTM_02", shader_key_depth, shader_end_depth},
    {"MISC_2", shader_key_misc2, shader_end_misc2},
};

uint32_t stage_target(int stage) { return stage == SHADER_STAGE_VERTEX ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB; }

// These entry points are null when the driver lacks ARB programs. Every program call depends on
// this test or on a check of the single pointer.
bool gl_programs_usable() {
    return gle.GenProgramsARB && gle.BindProgramARB && gle.ProgramStringARB && gle.DeleteProgramsARB;
}

void disable_targets() {
    if (!gl_programs_usable()) return;
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

bool cube_param() { return shader_params.value[13] == 1; }

// Fixed-function enables exist only on the fixed units; higher units are reached by
// programs through their bindings alone.
void unit_enable(int unit, uint32_t target, bool on) {
    if (unit >= gl_fixed_texture_units()) return;
    if (on) glEnable(target);
    else glDisable(target);
}

// A texture name of 0 leaves the unit untouched. A wrap of 0 keeps the texture's own wrap modes;
// any other value is written into the texture object and so outlasts the binding. The unit stays
// active afterwards, so callers finish with unit0.
void bind_unit(int unit, uint32_t target, uint32_t name, int wrap) {
    if (!gle.ActiveTexture || !name) return;
    gle.ActiveTexture(GL_TEXTURE0 + unit);
    unit_enable(unit, target, true);
    glBindTexture(target, name);
    if (wrap) {
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    }
}

void unbind_unit(int unit) {
    if (!gle.ActiveTexture) return;
    gle.ActiveTexture(GL_TEXTURE0 + unit);
    // Clears all three targets, so the end callbacks need not remember which one the key callback
    // used on the unit.
    const uint32_t targets[] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_RECTANGLE_ARB};
    for (uint32_t t : targets) {
        unit_enable(unit, t, false);
        glBindTexture(t, 0);
    }
}

// Texture calls elsewhere that do not choose a unit act on the active one, so the callbacks put
// unit 0 back once they are done.
void unit0() {
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
}

void bind_screen_copy() {
    const RenderTarget* rt = rt_get(RT_ACCUM_640X480);
    if (!rt) return;
    screen_copy_note_read();
    bind_unit(14, rt->fb.texture_target, rt->fb.colour_textures[0], GL_CLAMP_TO_EDGE);
}

void bind_scene_depth() {
    const RenderTarget* rt = rt_get(RT_DEPTHSTENCIL);
    if (rt) bind_unit(15, rt->tex.target, rt->tex.gl_name, 0);
}

uint32_t find_texture(const char* name) { return objset_texture_gl_name(name); }

void program_name_of(int family, const ShaderVariant& v, int stage, int index, char* out, int size) {
    shader_program_name(*shader_family(family), v, stage, index, out, size);
}

// Needed because shader_select_variant returns 0 both when it binds and when no usable program
// exists; shader_begin_with_key reports this flag instead.
bool g_last_bound = false;  // the last selection bound a variant

}  // namespace

// Succeeds only when the archive's shared read slot is free on entry. The bytes are copied out
// before the slot is closed, and on failure the output string is left as it was.
bool shader_read_program_text(const char* program_name, std::string* out) {
    FileArcRead** slot = arc_shared_read_slot();
    bool ok = false;
    if (arc_manager_exists() && !*slot && open_archive_member(g_archive.c_str(), slot, program_name)) {
        const uint8_t* bytes = read_archive_member(*slot);
        if (bytes) {
            out->assign(reinterpret_cast<const char*>(bytes), arc_shared_read_size());
            ok = true;
        }
    }
    if (arc_manager_exists()) arc_shared_read_close();
    return ok;
}

namespace {

// The GL name to bind for a loaded fragment entry: the program without the steps whose
// factor the rows make exactly 1, compiled at its first use; the entry's own otherwise. A
// display list being recorded keeps the whole program (the rows may differ when it runs).
uint32_t fragment_name_for(ShaderProgramEntry& e, int family, int variant, int index) {
    if (e.blocks == 0 || shader_params.deferral || program_env_recording_on()) return e.gl_name;
    // One bit per step. With idle steps 0b110 and a program that marks 0b101, drop becomes 0b100:
    // only steps that are both idle and present in the text count, so equal results share one
    // compiled program.
    unsigned drop = shader_reduce_idle_blocks();
    if (e.blocks > 0) drop &= unsigned(e.blocks);
    if (!drop) return e.gl_name;
    char program_name[64];
    program_name_of(family, shader_family(family)->variants[variant], SHADER_STAGE_FRAGMENT, index, program_name,
                    sizeof program_name);
    std::string text;
    // The marks are read from the text once and cached in the entry. An unreadable text is stored
    // as 0 marks, which makes later calls return at the first test instead of opening the archive
    // again.
    if (e.blocks < 0) {
        if (!shader_read_program_text(program_name, &text)) {
            e.blocks = 0;
            return e.gl_name;
        }
        e.blocks = int8_t(shader_reduce_blocks_of(text));
        drop &= unsigned(e.blocks);
        if (!drop) return e.gl_name;
    }
    for (const Reduced& r : g_reduced)
        if (r.base == e.gl_name && r.drop == drop) return r.failed ? e.gl_name : r.gl_name;
    // Starts out as failed, so an unreadable text or missing GL support is recorded as well. The
    // entry is kept either way, and the same combination is not tried again but falls back to the
    // whole program.
    Reduced r{e.gl_name, drop, 0, true};
    if (text.empty() && !shader_read_program_text(program_name, &text)) text.clear();
    if (!text.empty() && gle.GenProgramsARB) {
        gle.GenProgramsARB(1, &r.gl_name);
        const std::string reduced = shader_reduce_text(text, drop);
        // Compiling also binds the new name and updates g_bound[1]. On success the caller sees it
        // already bound; on failure the returned base name differs from g_bound[1], so the caller
        // binds the base again.
        r.failed = shader_compile_program(SHADER_STAGE_FRAGMENT, r.gl_name, reduced.c_str()) < 0;
    }
    g_reduced.push_back(r);
    return r.failed ? e.gl_name : r.gl_name;
}

// The end callback is stored before the key callback binds textures, so shader_end releases the
// units even if no variant is found for the key.
void select_family(int id, int key) {
    const FamilyState& fs = g_family[id];
    g_pending_end = fs.end;
    if (fs.key) key = fs.key(key);
    shader_select_variant(id, key);
}
}  // namespace

// Ignores the caller's key: 1 without per-fragment shading, otherwise 3 when parameter 13 is
// exactly 1, and 2 for any other value.
int shader_key_blinn(int) { return !shader_params.per_fragment ? 1 : cube_param() ? 3 : 2; }
int shader_key_ground(int) { return !shader_params.per_fragment ? 10 : cube_param() ? 12 : 11; }

int shader_key_refrac(int) {
    const int key = !shader_params.per_fragment ? 6 : cube_param() ? 8 : 7;
    bind_screen_copy();
    bind_scene_depth();
    bind_unit(1, GL_TEXTURE_2D, find_texture("ef_opt_si_noise"), GL_REPEAT);
    // Key 8 is the cube-parameter variant, the one case where unit 2 is not bound here.
    // shader_end_refrac clears unit 2 in every case.
    if (key != 8) bind_unit(2, GL_TEXTURE_CUBE_MAP, find_texture("ef_opt_si_optcamo_e"), 0);
    unit0();
    return key;
}

int shader_key_refracs(int key) {
    bind_screen_copy();
    unit0();
    return key;
}

int shader_key_misc2(int key) {
    bind_screen_copy();
    bind_scene_depth();
    unit0();
    return key;
}

int shader_key_mist(int) {
    bind_scene_depth();
    unit0();
    return !shader_params.per_fragment ? 15 : cube_param() ? 17 : 16;
}

int shader_key_depth(int key) {
    bind_scene_depth();
    unit0();
    return key;
}

// Must list every unit that shader_key_refrac can bind; a unit added there has to be added here
// too.
void shader_end_refrac() {
    for (int u : {14, 15, 1, 2}) unbind_unit(u);
    unit0();
}
void shader_end_refracs() {
    unbind_unit(14);
    unit0();
}
void shader_end_misc2() {
    unbind_unit(14);
    unbind_unit(15);
    unit0();
}
void shader_end_depth() {
    unbind_unit(15);
    unit0();
}

// Returns 0 on success and -1 on failure. The program stays bound to its stage's target even when
// the text is rejected, so compiling in the middle of drawing replaces the current binding.
int shader_compile_program(int stage, uint32_t gl_name, const char* text) {
    if (!gl_programs_usable() || !text) return -1;
    const uint32_t target = stage_target(stage);
    gle.BindProgramARB(target, gl_name);
    g_bound[stage == SHADER_STAGE_VERTEX ? 0 : 1] = gl_name;  // the target now holds it
    gle.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
    gl_empty_batch();
    GLint pos = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &pos);
    // GL reports position -1 when the last program text was accepted; any other value is the
    // offset of the error.
    if (pos == -1) return 0;
    dbg_print("shader program error '%s'\n", reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB)));
    return -1;
}

// Any failure gives -1: no archive manager, a slot already in use, a missing member, no bytes or a
// compile error.
int shader_load_program(uint32_t gl_name, const char* program_name, int stage) {
    FileArcRead** slot = arc_shared_read_slot();
    int rc = -1;
    if (arc_manager_exists() && !*slot && open_archive_member(g_archive.c_str(), slot, program_name)) {
        const uint8_t* bytes = read_archive_member(*slot);
        const uint32_t size = arc_shared_read_size();
        if (bytes) {
            std::string text(reinterpret_cast<const char*>(bytes), size);  // zero-terminated copy
            rc = shader_compile_program(stage, gl_name, text.c_str());
        }
    }
    if (arc_manager_exists()) arc_shared_read_close();
    return rc;
}

// Touches only the bookkeeping here and makes no GL call. Unlike shader_reset_params it clears the
// locks too, and parameter 4 becomes 0 rather than 1.
void shader_reset_state() {
    std::memset(&shader_params, 0, sizeof shader_params);
    g_depth_only = false;
    g_bound[0] = g_bound[1] = 0;
    g_pending_end = nullptr;
    g_deferred.clear();
    g_bound_fragment = {};
}

void shader_init() {
    const bool gl = gl_programs_usable();
    char name[64];
    // Starts at 1 because id 0 is fixed-function drawing and has no family.
    for (int id = 1; id < SHADER_FAMILY_COUNT; ++id) {
        const ShaderFamily& f = *shader_family(id);
        FamilyState& fs = g_family[id];
        fs.variants.assign(size_t(f.variant_count), VariantState{});
        for (int vi = 0; vi < f.variant_count; ++vi) {
            const ShaderVariant& v = f.variants[vi];
            VariantState& vs = fs.variants[size_t(vi)];
            // Strides form a mixed-radix index. With maxima 3, 1 and 2 they are 1, 4 and 8, so
            // levels 2, 1, 1 give 2 + 4 + 8 = 14 of 24 programs. The variant's program count must
            // cover the product of (maximum + 1), since selection indexes the list directly.
            int32_t sv = 1, sf = 1;
            for (int k = 0; k < f.param_count; ++k) {
                vs.vertex_stride[k] = sv;
                vs.fragment_stride[k] = sf;
                sv *= v.vertex_max[k] + 1;
                sf *= v.fragment_max[k] + 1;
            }
            for (int stage = 0; stage < 2; ++stage) {
                auto& list = stage == 0 ? vs.vertex : vs.fragment;
                list.assign(size_t(stage == 0 ? v.vertex_count : v.fragment_count), ShaderProgramEntry{});
                // Without program support the entries keep GL name 0, which shader_select_variant
                // treats as not found.
                if (!gl) continue;
                std::vector<GLuint> names(list.size());
                gle.GenProgramsARB(GLsizei(names.size()), names.data());
                for (size_t i = 0; i < list.size(); ++i) {
                    list[i].gl_name = names[i];
                    shader_program_name(f, v, stage, int(i), name, sizeof name);
                    if (!shader_is_preloaded(name)) continue;
                    shader_load_program(names[i], name, stage);
                    list[i].loaded = true;
                }
            }
        }
        fs.key = nullptr;
        fs.end = nullptr;
        for (const CallbackRow& r : kCallbacks)
            if (!std::strcmp(r.family, f.name)) {
                fs.key = r.key;
                fs.end = r.end;
            }
    }
    // The deferred-shading families are bound once so that the driver finishes their set-up.
    for (const char* n : {"DEFERRED_0", "DEFERRED_1", "DEFERRED_2"}) {
        shader_begin_by_name(n);
        shader_end();
    }
    disable_targets();
    g_bound[0] = g_bound[1] = 0;
}

void shader_term() {
    if (*arc_shared_read_slot() && arc_manager_exists()) arc_shared_read_close();
    for (FamilyState& fs : g_family) {
        for (VariantState& vs : fs.variants)
            for (auto* list : {&vs.vertex, &vs.fragment})
                for (ShaderProgramEntry& e : *list) {
                    if (e.gl_name && gle.DeleteProgramsARB) gle.DeleteProgramsARB(1, &e.gl_name);
                    e = ShaderProgramEntry{};
                }
        fs.variants.clear();
    }
    // Reduced programs are generated outside the family table, so the loop above does not reach
    // them.
    for (const Reduced& r : g_reduced)
        if (r.gl_name && gle.DeleteProgramsARB) gle.DeleteProgramsARB(1, &r.gl_name);
    g_reduced.clear();
    g_bound_fragment = {};
    g_bound[0] = g_bound[1] = 0;
    g_deferred.clear();
}

// Unlocked parameters go back to 0, except number 4, whose resting value is 1. The per-fragment
// switch has no lock and is always cleared; deferral is left alone.
void shader_reset_params() {
    for (int i = 0; i < SHADER_PARAM_COUNT; ++i)
        if (!shader_params.lock[i]) shader_params.value[i] = i == 4 ? 1 : 0;
    shader_params.per_fragment = false;
}

void shader_begin(int id) {
    if (id < 1 || id >= SHADER_FAMILY_COUNT) return;
    // The first variant's key is only a default: a family whose key callback works out its own key
    // ignores it.
    select_family(id, shader_family(id)->variants[0].key);
}

bool shader_begin_with_key(int id, int key) {
    g_last_bound = false;
    if (id < 1 || id >= SHADER_FAMILY_COUNT) return false;
    select_family(id, key);
    return g_last_bound;
}


void shader_begin_by_name(const char* family_name) {
    if (!family_name) return;
    for (int id = 1; id < SHADER_FAMILY_COUNT; ++id)
        if (!std::strcmp(shader_family(id)->name, family_name)) {
            shader_begin(id);
            return;
        }
}

// Returns -1 for a bad id or unknown key, and 0 otherwise, even when nothing was bound. The key
// must already have gone through the family's key callback, which is not called here.
int shader_select_variant(int id, int key) {
    if (id < 1 || id >= SHADER_FAMILY_COUNT) return -1;
    const ShaderFamily& f = *shader_family(id);
    FamilyState& fs = g_family[id];
    int vi = -1;
    for (int i = 0; i < f.variant_count; ++i)
        if (f.variants[i].key == key) {
            vi = i;
            break;
        }
    g_last_bound = false;
    if (vi < 0) return -1;
    const ShaderVariant& v = f.variants[vi];
    VariantState* vs = vi < int(fs.variants.size()) ? &fs.variants[size_t(vi)] : nullptr;  // null before init
    int vindex = 0, findex = 0;
    for (int k = 0; vs && k < f.param_count; ++k) {
        // Levels are clamped for each stage separately. A level of 3 counts as 1 where the maximum
        // is 1, and a maximum of 0 makes that stage ignore the parameter. This keeps the index
        // inside the table.
        const int val = std::max(0, shader_params.value[f.params[k]]);
        vindex += std::min(val, int(v.vertex_max[k])) * vs->vertex_stride[k];
        findex += std::min(val, int(v.fragment_max[k])) * vs->fragment_stride[k];
    }
    ShaderProgramEntry* ve = vs ? &vs->vertex[size_t(vindex)] : nullptr;
    ShaderProgramEntry* fe = vs ? &vs->fragment[size_t(findex)] : nullptr;
    if (!ve || !fe || !ve->gl_name || !fe->gl_name) {
        char vn[64], fn[64];
        program_name_of(id, v, 0, vindex, vn, sizeof vn);
        program_name_of(id, v, 1, findex, fn, sizeof fn);
        dbg_print("shader '%s' for param '%s','%s' is not found.\n", f.name, vn, fn);
        return 0;
    }
    char name[64];
    ShaderProgramEntry* entries[2] = {ve, fe};
    const int indexes[2] = {vindex, findex};
    const bool fragment_on = !(g_depth_only && id == SHADER_NOMATERIAL);
    for (int stage = 0; stage < 2; ++stage) {
        ShaderProgramEntry* e = entries[stage];
        // Only the vertex stage may stop this early. The fragment stage must go on, because the
        // environment rows may now call for another reduced program and g_bound_fragment has to be
        // refreshed.
        if (stage == 0 && e->gl_name == g_bound[stage]) continue;
        if (!e->loaded) {
            // Set before the request so that a program that fails is not read and compiled again
            // at each selection. A deferred request returns 1 and so does not count as failed.
            e->loaded = true;
            program_name_of(id, v, stage, indexes[stage], name, sizeof name);
            e->failed = shader_request_program(name, stage, e->gl_name) < 0;
        }
        if (e->failed) return 0;  // the family has no usable program here
        // With the fragment stage off no reduced program is worth choosing. The whole one is still
        // bound but stays disabled below, and the null entry makes shader_env_row_changed skip it.
        const uint32_t gl = stage == 1 && fragment_on ? fragment_name_for(*e, id, vi, findex) : e->gl_name;
        if (stage == 1) g_bound_fragment = {fragment_on ? e : nullptr, id, vi, findex};
        if (gl == g_bound[stage]) continue;
        gle.BindProgramARB(stage_target(stage), gl);
        g_bound[stage] = gl;
    }
    glEnable(GL_VERTEX_PROGRAM_ARB);
    if (!fragment_on) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    else glEnable(GL_FRAGMENT_PROGRAM_ARB);
    g_last_bound = true;
    return 0;
}

void shader_set_depth_only(bool on) { g_depth_only = on; }

void shader_env_row_changed(int index) {
    const BoundFragment& b = g_bound_fragment;
    if (!b.entry || !g_bound[1] || b.entry->blocks == 0) return;
    // Other rows do not lead to a new choice, while a negative index always does. If the idle test
    // in shader_reduce_idle_blocks comes to depend on another row, that row must be added here.
    if (index >= 0 && index != 9 && index != 11 && index != 19 && index != 22 && index != 23 && index != 25) return;
    const uint32_t gl = fragment_name_for(*b.entry, b.family, b.variant, b.index);
    if (gl == g_bound[1]) return;
    gle.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, gl);
    g_bound[1] = gl;
}
bool shader_depth_only() { return g_depth_only; }

void shader_end() {
    void (*end)() = g_pending_end;
    // Cleared before the call, so a second shader_end in a row does not run the family's callback
    // again.
    g_pending_end = nullptr;
    if (end) end();
    disable_targets();
    // Forgetting the names makes the next begin bind both programs again, even if they are the
    // same ones.
    g_bound[0] = g_bound[1] = 0;
    g_bound_fragment = {};
}

int shader_request_program(const char* program_name, int stage, uint32_t gl_name) {
    if (!program_name) return -1;
    if (shader_params.deferral) {
        g_deferred.push_back({gl_name, program_name, stage});
        return 1;
    }
    return shader_load_program(gl_name, program_name, stage);
}

// Loads in the order of the requests and goes straight to shader_load_program, so nothing is
// queued again even if deferral is still on. Each compile binds its program, so bindings made
// before the flush do not survive it.
void shader_flush_deferred() {
    while (!g_deferred.empty()) {
        Deferred d = std::move(g_deferred.front());
        g_deferred.pop_front();
        shader_load_program(d.gl_name, d.name.c_str(), d.stage);
    }
}

// A null or empty path restores the default. Programs already compiled are kept; only later reads
// use the new archive.
void shader_set_archive_path(const char* path) { g_archive = path && *path ? path : "rom/shader.pfa"; }
uint32_t shader_bound_vertex() { return g_bound[0]; }
uint32_t shader_bound_fragment() { return g_bound[1]; }

uint32_t shader_program_gl_name(const char* program_name) {
    if (!program_name) return 0;
    char name[64];
    for (int id = 1; id < SHADER_FAMILY_COUNT; ++id) {
        const ShaderFamily& f = *shader_family(id);
        for (int vi = 0; vi < f.variant_count && vi < int(g_family[id].variants.size()); ++vi) {
            const ShaderVariant& v = f.variants[vi];
            // Compares the stem first, so full names are built only for variants that can match.
            // The dot test stops a stem "ab" from accepting "abc.x".
            if (std::strncmp(program_name, v.stem, std::strlen(v.stem)) || program_name[std::strlen(v.stem)] != '.')
                continue;
            const VariantState& vs = g_family[id].variants[size_t(vi)];
            for (int stage = 0; stage < 2; ++stage) {
                const auto& list = stage == 0 ? vs.vertex : vs.fragment;
                for (size_t i = 0; i < list.size(); ++i) {
                    shader_program_name(f, v, stage, int(i), name, sizeof name);
                    // The name returned was reserved by shader_init, so a nonzero result does not
                    // show that the program's text has been compiled.
                    if (!std::strcmp(name, program_name)) return list[i].gl_name;
                }
            }
        }
    }
    return 0;
}
