// Object drawing, render side: materials to GL state, vertex binding, the full and
// geometry handlers, and the per-kind draw passes over the render slot's lists.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "render/objdraw.h"
#include "render/render_imports.h"
#include "render/objdraw_internal.h"
#include "render/objfile.h"
#include "render/objset.h"
#include "render/camera/camera.h"
#include "render/buffers.h"
#include "render/display.h"
#include "render/gl_api.h"
#include "render/occlusion.h"
#include "render/render_core.h"
#include "render/render_thread.h"
#include "render/shader.h"
#include "render/target.h"
#include "render/texture.h"
#include "render/scnlight.h"

using namespace objdraw_detail;

namespace {

// Generic attributes of the programs: weights 1, bone numbers 5, tangent 6; a morph
// target's positions 6 and normals 7 (a morphed mesh binds no tangent).
constexpr GLuint kAttrWeights = 1, kAttrBones = 5, kAttrTangent = 6, kAttrMorphPos = 6, kAttrMorphNormal = 7;
constexpr int kGeometryProgram = SHADER_NOMATERIAL;

struct Handler {
    const ObjMaterial* current = nullptr;
    const ObjMeshPayload* current_payload = nullptr;
    bool series = false;
    ObjTexOverride overrides;
    int program_override = 0;
    bool forced_offset = false;
    float offset_factor = 0;
    bool colour_scale = false;
    float scale[3] = {1, 1, 1};
    bool tint = false;
    float tint_rgb[3] = {1, 1, 1};
    float material_scale = 0;
    // What the last bind enabled, to undo exactly that.
    uint32_t attrs_enabled = 0;
    uint32_t units_coords = 0;  // units whose coordinate array is on
    uint32_t units_matrix = 0;  // units whose texture matrix was loaded
    bool colour_array = false;
    uint32_t triangles = 0;
    // The vertex binding a draw left in place for the next submesh of the same mesh in the
    // series (undone before anything else binds or at the series' end).
    bool bound = false;
    const ObjMeshPayload* bound_pay = nullptr;
    const ObjMesh* bound_mesh = nullptr;
    uint32_t bound_vb = 0, bound_ib = 0;
    bool bound_full = false;
    bool compiling = false;  // a display list records: every draw binds and unbinds its own
    // The nodes of one entry are being drawn: a binding stays from node to node, with the
    // vertex and normal arrays on, until drop_binding at the entry's end.
    bool entry_nodes = false;
    // A material left applied at a series' end because the next series draws the same
    // one-submesh object with the same textures under another matrix (the entry's next node,
    // or the next entry of the same object): its release and the series' end wait for what
    // draws next, so a row of like draws applies it once.
    bool hold_next = false;  // the series about to end may hold its material
    const ObjMeshPayload* hold_pay = nullptr;
    int hold_lod = 0;
    uint32_t hold_light = 0;
    const ObjMaterial* held = nullptr;
    const ObjMeshPayload* held_pay = nullptr;
    int held_lod = 0;
    uint32_t held_light = 0;
    uintptr_t unit_offset[8] = {};
    float unit_matrix[8][16] = {};
};
Handler g_h;

uint32_t u32(const ObjMaterial& m, size_t at) { return bytes::get_u32le(m.raw.data() + at); }
float f32(const ObjMaterial& m, size_t at) { return bytes::get_f32le(m.raw.data() + at); }

void set_switch(int index, int value) {
    if (index > 0 && index < SHADER_PARAM_COUNT && !shader_params.lock[index]) shader_set_param(index, value);
}

bool has_texture(const ObjMaterial& m, int slot) { return m.texture[slot] != -1; }

uint32_t texture_id_of(const ObjMeshPayload& p, const ObjMaterial& m, int slot) {
    const int32_t idx = m.texture[slot];
    if (idx < 0 || !p.tex_ids || idx >= p.tex_count) return 0xffffffffu;
    uint32_t id = p.tex_ids[idx];
    for (uint32_t i = 0; i < g_h.overrides.count && i < 6; ++i)
        if (g_h.overrides.pair[i][0] == id) {
            id = g_h.overrides.pair[i][1];
            break;
        }
    return id;
}

GLenum blend_factor(uint32_t i) {
    static const GLenum k[11] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                 GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
    return i < 11 ? k[i] : GL_ONE;
}

GLenum blend_equation(uint32_t i) {
    switch (i) {
    case 1: case 6: return GL_FUNC_SUBTRACT;
    case 2: return GL_FUNC_REVERSE_SUBTRACT;
    case 3: return GL_MIN;
    case 4: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

struct Preset {
    uint8_t bits;
    float f[8];
};
const Preset& preset_of(uint32_t n) {
    static const Preset none{0, {}};
    static const Preset table[16] = {
        none, none, none, none, none,
        {3, {1, 1, 0.6667f, 1000, 0, 1, 0, 0}},
        {2, {0, 0, 0, 0, 5, -1, 0, 0}},
        {3, {1, 1, 1.3333f, 1000, 0, 1, 0, 0}},
        {3, {1, 1, 1000, 1000, 5, -1, 0, 0}},
        {1, {1, 1, 0.2f, 0.33f, 0, 0, 0, 0}},
        none, none,
        {3, {1, 1, 0.1667f, 0.33f, 0, 1, 0, 0}},
        {4, {}},
        none, none,
    };
    return table[n & 15];
}

void release_material(const ObjMaterial& m) {
    for (int s = 0; s < 8; ++s) {
        if (!has_texture(m, s)) continue;
        if (gle.ActiveTexture) gle.ActiveTexture(GLenum(GL_TEXTURE0 + s));
        const bool cube = (u32(m, 20 + 88 * size_t(s) + 8) & 15) == 9;
        if (s < 4) glDisable(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 0);
        if ((u32(m, 20 + 88 * size_t(s)) >> 22) & 0x7f) glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0);
    }
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    const uint32_t rf = m.render_flags;
    if (!(rf & 4) && (rf & 3)) {
        if (gle.BlendEquation) gle.BlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    const Preset& p = preset_of(rf >> 28);
    if (p.bits & 1) program_env_set(true, 14, 1, 1, 1, 0.33f);
    if (p.bits & 2) program_env_set(false, 55, 3, -1, 0, 0);
    if (p.bits & 4) program_env_set(false, 57, 0, 0, 1, 0);
}

// Whether the material draws through fixed function: no program bound now, none to come
// (step 8 of `apply_material`: the override, the material's program name, or the lit family
// for a deformed mesh). Not while a display list records: the state read here is now's,
// not that of the list's later calls.
bool fixed_function_material(const ObjMesh& mesh, const ObjMaterial& m, bool morph) {
    if (g_h.compiling) return false;
    if (g_h.program_override > 0 || (g_h.program_override == 0 && (m.raw[8] || (mesh.format & 0x400) || morph)))
        return false;
    return !glIsEnabled(GL_FRAGMENT_PROGRAM_ARB) && !glIsEnabled(GL_VERTEX_PROGRAM_ARB);
}

// A white texture (every texel 255 with alpha 255) on a fixed-function unit that modulates
// multiplies by exactly 1: the unit is left off, the same bytes without the texture's
// filtering for every fragment (the demo props and robot parts carry one).
bool white_modulate_unit(const Texture& t, GLenum target, int unit) {
    if (!t.white || target != GL_TEXTURE_2D || unit >= gl_fixed_texture_units()) return false;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode == GL_MODULATE;
}

void apply_material(const ObjMeshPayload& pay, const ObjMesh& mesh, const ObjMaterial& m, bool morph) {
    // 1. Texture slots.
    const bool fixed = fixed_function_material(mesh, m, morph);
    for (int s = 0; s < 8; ++s) {
        if (!has_texture(m, s)) continue;
        const size_t slot = 20 + 88 * size_t(s);
        const uint32_t flags = u32(m, slot), kind = u32(m, slot + 8) & 15;
        if (gle.ActiveTexture) gle.ActiveTexture(GLenum(GL_TEXTURE0 + s));
        const Texture* t = texture_find(texture_id_of(pay, m, s));
        if (!t || !t->gl_name) continue;  // the lookup failed: nothing bound on this unit
        const GLenum target = kind == 9 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        if (fixed && white_modulate_unit(*t, target, s)) {
            glDisable(GL_TEXTURE_2D);  // whatever an earlier draw left here is not read either
            continue;
        }
        if (s < gl_fixed_texture_units()) glEnable(target);
        glBindTexture(target, t->gl_name);
        const GLint ws = (flags & 4) ? GL_MIRRORED_REPEAT : (flags & 1) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        const GLint wt = (flags & 8) ? GL_MIRRORED_REPEAT : (flags & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(target, GL_TEXTURE_WRAP_S, ws);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wt);
        const uint32_t bias = (flags >> 22) & 0x7f;
        if (bias) glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, -0.1f * float(bias));
    }
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    // 2. Blending (switched on and off by the pass).
    const uint32_t rf = m.render_flags;
    if (!(rf & 4) && (rf & 3)) {
        if (gle.BlendEquation) gle.BlendEquation(blend_equation((rf >> 13) & 7));
        if (pay.flags & 4) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(blend_factor((rf >> 5) & 15), blend_factor((rf >> 9) & 15));
    }
    // 3. Culling.
    if (rf & 8) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // 4. Morph index from the material flags.
    const uint32_t mflags = u32(m, 16), mi = (mflags >> 10) & 15;
    if (mi) program_env_set(false, 21, float(mi - 1), 0, 0, 0);
    // 5. Polygon offset.
    const uint32_t step = (rf >> 16) & 15;
    if (g_h.forced_offset || step) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(g_h.forced_offset ? g_h.offset_factor : -0.25f * float(step), 0);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // 6. Effect preset.
    const Preset& p = preset_of(rf >> 28);
    if (p.bits & 1) program_env_set(true, 14, p.f[0], p.f[1], p.f[2], p.f[3]);
    if (p.bits & 2) program_env_set(false, 55, p.f[4], p.f[5], p.f[6], p.f[7]);
    if (p.bits & 4) program_env_set(false, 57, 0, 0, 0, 0);
    // 7. Shader switches.
    if (mesh.format & 0x400) set_switch(21, 1);
    else if (morph) set_switch(21, 2);
    if (!(mflags & 0x10)) set_switch(4, 0);
    if (mi) set_switch(2, 1);
    program_env_set(false, 54, (rf & (1u << 20)) ? 0.f : 1.f, 0, 0, 0);
    if (mesh.format & 0x100) set_switch(1, 1);
    int counted = 0;
    for (int s = 0; s < 8; ++s) {
        if (!has_texture(m, s)) continue;
        const size_t slot = 20 + 88 * size_t(s);
        const uint32_t kind = u32(m, slot + 8) & 15, op = (u32(m, slot) >> 5) & 31;
        if (kind == 1 || kind == 9) ++counted;
        if (kind == 8) set_switch(13, 2);
        if (kind == 9) set_switch(13, 1);
        if (kind == 11) set_switch(5, counted == 3 ? 1 : counted == 4 ? 2 : 0);
        if (s == 0) set_switch(7, 1);
        if (s >= 1 && s <= 3) set_switch(7 + s, op == 1 ? 3 : op == 4 ? 2 : 1);
        if (s == 4) set_switch(11, op == 1 ? 2 : 1);
        if (s == 7) set_switch(12, op == 1 ? 2 : 1);
        if (s == 5) set_switch(18, 1);
        if (s == 3) {
            const uint32_t opt = (u32(m, slot + 8) >> 11) & 3;
            if (opt == 1 || opt == 2) set_switch(16, int(opt));
        }
    }
    // 8. Program: by the material's name, or the override.
    if (g_h.program_override == 0) {
        char name[9] = {};
        std::memcpy(name, m.raw.data() + 8, 8);
        if (name[0]) shader_begin_by_name(name);
        // The fixed-function path cannot blend bones or morph: a deformed mesh whose
        // material names no program takes the lit family, which does both.
        else if ((mesh.format & 0x400) || morph) shader_begin(SHADER_BLINN);
    } else if (g_h.program_override > 0) {
        shader_begin(g_h.program_override);
    }
    // 9. Lighting material.
    float c[4][4];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) c[k][i] = f32(m, 728 + 16 * size_t(k) + 4 * size_t(i));
    if (g_h.colour_scale)
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] *= g_h.scale[k];
    if (g_h.tint)
        for (auto& k : c)
            for (int i = 0; i < 3; ++i) k[i] *= g_h.tint_rgb[i];
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c[0]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c[1]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c[2]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c[3]);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(f32(m, 792), 0.f, 128.f));
}

// Byte offset of a format bit's attribute inside the interleaved vertex.
uintptr_t attr_offset(uint32_t format, int bit) {
    static const uint8_t kSize[14] = {12, 6, 8, 6, 8, 8, 8, 8, 8, 8, 16, 4, 8, 2};
    uintptr_t at = 0;
    for (int b = 0; b < bit; ++b)
        if (format & (1u << b)) at += kSize[b];
    return at;
}

void attrib(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, uintptr_t offset) {
    if (!gle.VertexAttribPointer || !gle.EnableVertexAttribArray) return;
    gle.VertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset));
    gle.EnableVertexAttribArray(index);
    g_h.attrs_enabled |= 1u << index;
}

// The texture coordinate arrays a material's units read: per unit the coordinates' offset in
// the vertex and the texture matrix loaded for it.
struct UnitCoords {
    uint32_t units = 0;
    uintptr_t offset[8];
    float matrix[8][16];
};

void unit_coords_of(const ObjMesh& mesh, const ObjSubmesh& sub, const ObjMaterial& m, UnitCoords& out) {
    int unit_set[2] = {-1, -1};
    for (int s = 0; s < 8; ++s) {
        if (!has_texture(m, s)) continue;
        const uint32_t kind = u32(m, 20 + 88 * size_t(s) + 8) & 15;
        const uint8_t set = sub.uv_set[s];
        if (kind == 8 || kind == 9 || set > 3 || !(mesh.format & (0x10u << set))) continue;
        int unit = s;
        if (kind == 3)
            for (int u = 0; u < 2; ++u)
                if (unit_set[u] == set &&
                    !std::memcmp(m.raw.data() + 20 + 88 * size_t(u) + 24, m.raw.data() + 20 + 88 * size_t(s) + 24, 64)) {
                    unit = u;
                    program_env_set(true, 8, float(u), 0, 0, 0);
                    break;
                }
        if (unit < 2) unit_set[unit] = set;
        if (out.units & (1u << unit)) continue;
        out.units |= 1u << unit;
        out.offset[unit] = attr_offset(mesh.format, 4 + set);
        for (int i = 0; i < 16; ++i) out.matrix[unit][i] = f32(m, 20 + 88 * size_t(s) + 24 + 4 * size_t(i));
    }
}

// Brings the units' coordinate arrays and texture matrices from what is bound to `want`,
// touching only the units that differ: each array switched on or off, and each matrix
// loaded, makes the driver validate its vertex state again at the next draw.
void set_unit_coords(const UnitCoords& want, GLsizei stride) {
    bool texture_mode = false;
    for (int u = 0; u < 8; ++u) {
        const uint32_t bit = 1u << u;
        const bool on = want.units & bit, was = g_h.units_coords & bit;
        if (!on && !was) continue;
        if (on && (!was || g_h.unit_offset[u] != want.offset[u])) {
            gle.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(want.offset[u]));
            if (!was) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            g_h.unit_offset[u] = want.offset[u];
        } else if (!on) {
            gle.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        const bool load = on && (!(g_h.units_matrix & bit) ||
                                 std::memcmp(g_h.unit_matrix[u], want.matrix[u], sizeof want.matrix[u]) != 0);
        const bool identity = !on && (g_h.units_matrix & bit);
        if (!load && !identity) continue;
        if (!texture_mode) glMatrixMode(GL_TEXTURE), texture_mode = true;
        if (gle.ActiveTexture) gle.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        if (load) {
            glLoadMatrixf(want.matrix[u]);
            std::memcpy(g_h.unit_matrix[u], want.matrix[u], sizeof want.matrix[u]);
        } else {
            glLoadIdentity();
        }
    }
    g_h.units_coords = g_h.units_matrix = want.units;
    glMatrixMode(GL_MODELVIEW);
    gle.ClientActiveTexture(GL_TEXTURE0);
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
}

void unbind_vertices();

// Binds the mesh's vertices for a submesh. A binding left in place by the draw before, of
// the same mesh, is kept: only the material's coordinate arrays are brought up to date.
void bind_vertices(const ObjMeshPayload& pay, const ObjMesh& mesh, const ObjSubmesh& sub, const ObjMaterial& m,
                   uint32_t vb, uint32_t ib, bool full) {
    if (!gle.BindBuffer) return;
    const GLsizei stride = GLsizei(mesh.stride);
    const bool kept = g_h.bound && g_h.bound_pay == &pay && g_h.bound_mesh == &mesh && g_h.bound_vb == vb &&
                      g_h.bound_ib == ib && g_h.bound_full == full;
    if (kept) {
        if (full && gle.ClientActiveTexture) {
            UnitCoords want;
            unit_coords_of(mesh, sub, m, want);
            set_unit_coords(want, stride);
        }
        return;
    }
    if (g_h.bound) unbind_vertices();
    g_h.bound = true;
    g_h.bound_pay = &pay;
    g_h.bound_mesh = &mesh;
    g_h.bound_vb = vb;
    g_h.bound_ib = ib;
    g_h.bound_full = full;
    gle.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
    gle.BindBuffer(GL_ARRAY_BUFFER, vb);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    if (mesh.format & 2) glNormalPointer(GL_HALF_FLOAT, stride, reinterpret_cast<const void*>(attr_offset(mesh.format, 1)));
    const bool morph = pay.morph_vbs != nullptr;
    if (full && !morph && (mesh.format & 4)) attrib(kAttrTangent, 4, GL_HALF_FLOAT, false, stride, attr_offset(mesh.format, 2));
    if (full && gle.ClientActiveTexture) {
        UnitCoords want;
        unit_coords_of(mesh, sub, m, want);
        set_unit_coords(want, stride);
    }
    if (full && (mesh.format & 0x100)) {
        glColorPointer(4, GL_HALF_FLOAT, stride, reinterpret_cast<const void*>(attr_offset(mesh.format, 8)));
        glEnableClientState(GL_COLOR_ARRAY);
        g_h.colour_array = true;
    } else {
        // The programs multiply the lit colour by the vertex colour: a mesh without colours
        // is white, not whatever colour the last drawing left current (the 2D layers end
        // their frame on dark ones, which turned every skinned part black).
        glColor4f(1, 1, 1, 1);
    }
    if ((mesh.format & 0xc00) == 0xc00) {
        attrib(kAttrWeights, 4, GL_FLOAT, false, stride, attr_offset(mesh.format, 10));
        attrib(kAttrBones, 4, GL_UNSIGNED_BYTE, false, stride, attr_offset(mesh.format, 11));
    } else if (mesh.format & 0x2000) {
        attrib(kAttrBones, 1, GL_UNSIGNED_SHORT, false, stride, attr_offset(mesh.format, 13));
    }
    if (morph && pay.morph_object) {
        // The target's mesh of the same index; queueing checked that it has the vertices.
        const size_t mi = size_t(&mesh - pay.object->meshes.data());
        const uint32_t tvb = mi < pay.morph_object->meshes.size() ? pay.morph_vbs[mi] : 0;
        if (tvb) {
            const ObjMesh& t = pay.morph_object->meshes[mi];
            gle.BindBuffer(GL_ARRAY_BUFFER, tvb);
            attrib(kAttrMorphPos, 3, GL_FLOAT, false, GLsizei(t.stride), 0);
            if (t.format & 2) attrib(kAttrMorphNormal, 3, GL_HALF_FLOAT, false, GLsizei(t.stride), attr_offset(t.format, 1));
            gle.BindBuffer(GL_ARRAY_BUFFER, vb);
        }
    }
}

void unbind_vertices() {
    if (gle.DisableVertexAttribArray)
        for (GLuint i = 0; i < 16; ++i)
            if (g_h.attrs_enabled & (1u << i)) gle.DisableVertexAttribArray(i);
    g_h.attrs_enabled = 0;
    if (g_h.units_coords && gle.ClientActiveTexture) {
        for (int u = 0; u < 8; ++u)
            if (g_h.units_coords & (1u << u)) {
                gle.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        gle.ClientActiveTexture(GL_TEXTURE0);
    }
    if (g_h.units_matrix && gle.ActiveTexture) {
        glMatrixMode(GL_TEXTURE);
        for (int u = 0; u < 8; ++u)
            if (g_h.units_matrix & (1u << u)) {
                gle.ActiveTexture(GLenum(GL_TEXTURE0 + u));
                glLoadIdentity();
            }
        glMatrixMode(GL_MODELVIEW);
    }
    g_h.units_coords = g_h.units_matrix = 0;
    g_h.bound = false;
    if (g_h.colour_array) glDisableClientState(GL_COLOR_ARRAY);
    g_h.colour_array = false;
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    if (gle.BindBuffer) {
        gle.BindBuffer(GL_ARRAY_BUFFER, 0);
        gle.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void draw_elements(const ObjSubmesh& sub, int instances) {
    static const GLenum kPrim[10] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_TRIANGLES,
                                     GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP, GL_POLYGON};
    if (sub.indices.empty() || sub.index_format != 1 || sub.primitive > 9) return;
    const GLsizei count = GLsizei(sub.indices.size());
    const void* at = reinterpret_cast<const void*>(uintptr_t(sub.index_offset));
    if (instances > 1 && gle.DrawElementsInstanced)
        gle.DrawElementsInstanced(kPrim[sub.primitive], count, GL_UNSIGNED_SHORT, at, instances);
    else
        glDrawElements(kPrim[sub.primitive], count, GL_UNSIGNED_SHORT, at);
    const uint32_t n = sub.primitive == 4 ? uint32_t(count) / 3 : sub.primitive == 5 && count > 2 ? uint32_t(count) - 2 : 0;
    g_h.triangles += n * uint32_t(instances < 1 ? 1 : instances);
}

// Whether a draw's binding may stay for the next submesh: only inside a series and not while
// a display list records. The material hooks run in between: they set program rows and
// render state, never vertex arrays, buffers or texture matrices.
bool keep_binding() { return g_h.series && !g_h.compiling; }

// Undoes a binding kept over an entry's nodes, with the arrays the series' end left on.
void drop_binding() {
    g_h.entry_nodes = false;
    if (!g_h.bound) return;
    unbind_vertices();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void arrays_on() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
}

void full_handler(const ObjMeshPayload& pay, const ObjMesh& mesh, const ObjSubmesh& sub, uint32_t vb, uint32_t ib,
                  int instances) {
    const ObjMaterial& m = pay.object->materials[sub.material];
    arrays_on();
    g_h.overrides = pay.overrides;
    const uint32_t rf = m.render_flags;
    if (pay.material_cb && pay.material_cb->before) pay.material_cb->before(pay.material_user, rf >> 28, (rf >> 23) & 31);
    if (g_h.current != &m) {
        if (g_h.current) release_material(*g_h.current);
        apply_material(pay, mesh, m, pay.morph_vbs != nullptr);
        g_h.current = &m;
    }
    bind_vertices(pay, mesh, sub, m, vb, ib, true);
    draw_elements(sub, instances);
    if (!keep_binding()) unbind_vertices();
    if (pay.material_cb && pay.material_cb->after) pay.material_cb->after(pay.material_user, rf >> 28, (rf >> 23) & 31);
    if (!g_h.series) objdraw_end_meshes();
}

void geometry_handler(const ObjMeshPayload& pay, const ObjMesh& mesh, const ObjSubmesh& sub, uint32_t vb, uint32_t ib,
                      int instances) {
    arrays_on();
    if (mesh.format & 0x400) set_switch(21, 1);
    else if (pay.morph_vbs) set_switch(21, 2);
    bind_vertices(pay, mesh, sub, pay.object->materials[sub.material], vb, ib, false);
    if (g_h.program_override > 0) shader_begin(g_h.program_override);
    draw_elements(sub, instances);
    if (g_h.program_override > 0) shader_end();
    if (!keep_binding()) unbind_vertices();
    if (!g_h.series) objdraw_end_meshes();
}

// The node's first matrix (row-major) applied to a point.
void xform(const float* m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

float axis_scale(const float* m) {
    float best = 0;
    for (int c = 0; c < 3; ++c)
        best = std::max(best, std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]));
    return best;
}

}  // namespace

void objdraw_set_program_override(int program) { g_h.program_override = program; }
void objdraw_set_forced_offset(bool on, float factor) {
    g_h.forced_offset = on;
    g_h.offset_factor = factor;
}
void objdraw_set_colour_scale(bool on, const float scale[3]) {
    g_h.colour_scale = on;
    for (int i = 0; i < 3; ++i) g_h.scale[i] = scale ? scale[i] : 1.f;
}

void objdraw_set_tint(bool on, const float rgb[3]) {
    g_h.tint = on;
    for (int i = 0; i < 3; ++i) g_h.tint_rgb[i] = on && rgb ? rgb[i] : 1.f;
}
bool objdraw_tint(float rgb[3]) {
    if (rgb)
        for (int i = 0; i < 3; ++i) rgb[i] = g_h.tint_rgb[i];
    return g_h.tint;
}
void objdraw_set_material_scale(float scale) {
    g_h.material_scale = scale;
    set_fragment_scalar(scale);
}
float objdraw_material_scale() { return g_h.material_scale; }

bool objdraw_submesh_visible(const ObjSubmesh& sub, const ObjDrawNode* node, float cull_size) {
    if (!node || !node->matrices || node->matrix_count == 0) return false;
    float centre[3], radius;
    if (sub.bones.empty()) {
        const float* m = node->matrices;
        if (m[3] > 99999.f) return false;
        xform(m, sub.sphere, centre);
        radius = sub.sphere[3] * axis_scale(m);
    } else if (sub.bones.size() == 1) {
        if (sub.bones[0] >= node->matrix_count) return false;
        const float* m = node->matrices + 16 * size_t(sub.bones[0]);
        xform(m, sub.sphere, centre);
        radius = sub.sphere[3] * axis_scale(m);
    } else {
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        bool any = false;
        for (uint16_t b : sub.bones) {
            if (b >= node->matrix_count) continue;
            const float* m = node->matrices + 16 * size_t(b);
            if (m[3] > 99999.f) continue;
            float c[3];
            xform(m, sub.sphere, c);
            const float r = sub.sphere[3] * axis_scale(m);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i] - r);
                hi[i] = std::max(hi[i], c[i] + r);
            }
            any = true;
        }
        if (!any) return false;
        radius = 0;
        for (int i = 0; i < 3; ++i) {
            centre[i] = 0.5f * (lo[i] + hi[i]);
            radius = std::max(radius, 0.5f * (hi[i] - lo[i]));
        }
    }
    const Camera* cam = render_thread_is_current() && render_core.camera_table ? render_core.camera_table->current
                                                                               : camera_table.current;
    if (!cam) return true;
    float v[3];
    xform(cam->view, centre, v);
    if (v[2] >= 0) return true;  // behind the eye: never culled by size
    return cam->focal / -v[2] * 2.f * radius >= cull_size;
}

void fbuffer_share_depth(const FBuffer* target, const FBuffer* source) {
    if (!target || !source || !gle.FramebufferTexture2DEXT) return;
    gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GLenum(target->depth_target),
                                source->depth_texture, 0);
    if (target->stencil)
        gle.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GLenum(target->depth_target),
                                    source->depth_texture, 0);
}

namespace {

// What a series' end does to its material: released, culling back on, no program bound.
void end_material() {
    if (g_h.current) release_material(*g_h.current);
    g_h.current = nullptr;
    glEnable(GL_CULL_FACE);
    shader_reset_params();
    shader_end();
}

void release_held() {
    if (!g_h.held) return;
    g_h.current = g_h.held;
    g_h.held = nullptr;
    g_h.held_pay = nullptr;
    end_material();
}

// Whether two mesh payloads draw the same material state: the same object, textures,
// replacements and feature bits, no material hooks and no morph.
bool like_payloads(const ObjMeshPayload& a, const ObjMeshPayload& b) {
    return a.object == b.object && a.tex_ids == b.tex_ids && a.tex_count == b.tex_count && a.flags == b.flags &&
           !a.material_cb && !b.material_cb && !a.morph_vbs && !b.morph_vbs && a.overrides.count == b.overrides.count &&
           std::memcmp(a.overrides.pair, b.overrides.pair, sizeof a.overrides.pair) == 0;
}

// Whether the object's level draws one submesh: every series of it applies that material.
bool one_submesh(const ObjObject& o, int lod) {
    if (lod < 0 || lod > 3) return false;
    size_t n = 0;
    for (uint32_t mi = o.lod_first[lod]; mi < o.lod_first[lod] + o.lod_count[lod] && mi < o.meshes.size(); ++mi)
        n += o.meshes[mi].submeshes.size();
    return n == 1;
}

}  // namespace

void objdraw_end_meshes() {
    const bool keep = g_h.entry_nodes && g_h.bound;
    if (g_h.bound && !keep) unbind_vertices();
    g_h.series = false;
    if (g_h.hold_next && g_h.current) {
        g_h.held = g_h.current;
        g_h.held_pay = g_h.hold_pay;
        g_h.held_lod = g_h.hold_lod;
        g_h.held_light = g_h.hold_light;
        g_h.current = nullptr;
    } else {
        end_material();
    }
    if (keep) return;  // the next node's series turns them on again
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void objdraw_draw_object_lod(int lod, int handler, uint32_t pass_mask, const ObjMeshPayload* pay, int instances,
                             const ObjDrawNode* nodes) {
    if (!pay || !pay->object || lod < 0 || lod > 3) return;
    const ObjObject& o = *pay->object;
    const bool culling = instances <= 1 && nodes && ((o.lod_summary >> (3 * lod)) & 4u);
    bool drawn = false;
    const uint32_t first = o.lod_first[lod], count = o.lod_count[lod];
    for (uint32_t mi = first; mi < first + count && mi < o.meshes.size(); ++mi) {
        const ObjMesh& mesh = o.meshes[mi];
        const uint32_t vb = pay->vbs ? pay->vbs[mi] : 0, ib = pay->ibs ? pay->ibs[mi] : 0;
        if (!vb || !ib) continue;
        for (const ObjSubmesh& sub : mesh.submeshes) {
            const bool trans = o.materials[sub.material].translucent();
            if (!((trans && (pass_mask & 0x52)) || (!trans && (pass_mask & 0xad)))) continue;
            if (culling && !objdraw_submesh_visible(sub, nodes, pay->cull_size)) continue;
            if (!drawn) {
                arrays_on();
                if (g_h.held && lod == g_h.held_lod && like_payloads(*g_h.held_pay, *pay)) {
                    g_h.current = g_h.held;  // applied and left for this series
                    g_h.held = nullptr;
                } else {
                    release_held();
                    g_h.current = nullptr;
                }
                g_h.series = true;
                drawn = true;
            }
            if (handler == 2) geometry_handler(*pay, mesh, sub, vb, ib, instances);
            else full_handler(*pay, mesh, sub, vb, ib, instances);
        }
    }
    if (drawn) objdraw_end_meshes();
}

uint32_t objdraw_drawn_triangles() { return g_h.triangles; }

void objdraw_compile_lists(int lod, const ObjMeshPayload* pay, ObjDisplayList* e, bool shadow) {
    if (!pay || !pay->object || !e || lod < 0 || lod > 3 || !e->list[0]) return;
    // Each list starts with no program bound, so it binds what it needs itself.
    shader_end();
    // The environment rows the lists set are stored in them, not set now.
    program_env_recording(true);
    g_h.compiling = true;
    for (int i = 0; i < 2; ++i) {
        const uint32_t before = g_h.triangles;
        glNewList(e->list[i], GL_COMPILE);
        objdraw_draw_object_lod(lod, 1, i == 0 ? 0x1u : 0x2u, pay, 1, nullptr);
        glEndList();
        e->prims[i] = g_h.triangles - before;
    }
    e->prims[2] = 0;
    if (!shadow) {
        program_env_recording(false);
        g_h.compiling = false;
        return;
    }
    int slod = lod > 1 ? 1 : lod;
    while (slod > 0 && pay->object->lod_count[slod] == 0) --slod;
    const int saved = g_h.program_override;
    g_h.program_override = kGeometryProgram;
    const uint32_t before = g_h.triangles;
    glNewList(e->list[2], GL_COMPILE);
    objdraw_draw_object_lod(slod, 2, 0x1, pay, 1, nullptr);
    glEndList();
    program_env_recording(false);
    g_h.compiling = false;
    g_h.program_override = saved;
    e->prims[2] = g_h.triangles - before;
}

// ---- the draw passes ----

namespace {

Queue& render_queue() { return g_queue[g_game_slot ^ 1]; }

void set_alpha_ref(float ref, bool alpha_writes) {
    glAlphaFunc(GL_GREATER, ref);
    if (gle.ProgramLocalParameter4fvARB) {
        const float v[4] = {ref, alpha_writes ? 1.f : 0.f, 0, 0};
        gle.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 3, v);
    }
}

void setup(int kind, uint32_t m) {
    bool blend, dtest, dwrite, rgb, a;
    float ref;
    if (kind == 1) {
        const bool op = m & 0x81;
        blend = !op, dtest = false, dwrite = false, rgb = true, a = op, ref = op ? 0.5f : 0.004f;
    } else if (kind == 5) {
        blend = false, dtest = true, dwrite = false, rgb = false, a = true, ref = 0.004f;
    } else if (kind >= 6) {
        blend = false, dtest = true, dwrite = true, rgb = false, a = false, ref = 0.5f;
    } else if (m & 0x81) {
        blend = false, dtest = true, dwrite = true, rgb = true, a = true, ref = 0.5f;
    } else if (m & 0x8) {
        blend = true, dtest = true, dwrite = true, rgb = true, a = false, ref = 0.5f;
    } else {
        blend = true, dtest = true, dwrite = false, rgb = true, a = false, ref = 0.0004f;
    }
    if (blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    if (dtest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthMask(dwrite ? GL_TRUE : GL_FALSE);
    glColorMask(rgb, rgb, rgb, a);
    set_alpha_ref(ref, a);
}

// Matrices of the entry's nodes into the program rows 112 + 3k (3 rows each).
void load_node_matrices(const ObjDrawEntry& e) {
    int k = 0;
    for (const ObjDrawNode* n = e.first; n && k < 48; n = n->next)
        for (int i = 0; i < n->matrix_count && k < 48; ++i, ++k)
            for (int r = 0; r < 3; ++r) {
                const float* row = n->matrices + 16 * i + 4 * r;
                program_env_set(false, 112 + 3 * k + r, row[0], row[1], row[2], row[3]);
            }
}

void mult_matrix(const float* m) {
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[4 * c + r] = m[4 * r + c];
    glMultMatrixf(t);
}

uint8_t g_last_key = 0;
bool g_mrt = false;  // the opaque sub-pass draws into the light frame buffer

// Whether entry `e` draws its nodes through the material state a series of `pay` at `lod`
// leaves (see Handler::held).
bool draws_held(const ObjDrawEntry& e, uint32_t mask, const ObjMeshPayload* pay, int lod, uint32_t light_word) {
    // The same light: applying another sets the bound program's local rows.
    return pay && e.type == 1 && (e.pass_bits & mask) && !e.callbacks && e.lod == lod &&
           (e.light_word & 0xFF) == (light_word & 0xFF) &&
           objset_get_object(e.object_id) && like_payloads(*pay, *static_cast<const ObjMeshPayload*>(e.payload));
}

void draw_entry(const ObjDrawEntry& e, int kind, uint32_t mask, const ObjDrawEntry* prev, const ObjDrawEntry* next) {
    if (!(e.pass_bits & mask)) return;
    if (e.type <= 1 && !objset_get_object(e.object_id)) return;  // its set went away
    if (g_h.held && !draws_held(e, mask, g_h.held_pay, g_h.held_lod, g_h.held_light)) release_held();
    if (e.type == 4) {
        const ObjEffectBatch* before = prev && prev->type == 4 ? static_cast<const ObjEffectBatch*>(prev->payload) : nullptr;
        render_imports().effect_draw(static_cast<const ObjEffectBatch*>(e.payload), before);
        return;
    }
    const bool shadow = kind >= 6;
    // The light word is a light set {main, extra, extra, reserved}, 0xFF for none: the
    // forward path applies its main light (the whole word named no light at all).
    const uint32_t main_light = e.light_word & 0xFF;
    if (!shadow && main_light != 0xFF) light_apply_gl(main_light);
    if (e.matrix_key == 0 || e.matrix_key != g_last_key) load_node_matrices(e);
    g_last_key = e.matrix_key;
    if (!shadow) {
        int i = 0;
        for (const ObjDrawNode* n = e.first; n && i < 48; n = n->next, ++i)
            if (n->flags & 1) program_env_set(false, 59 + i, n->colour[0], n->colour[1], n->colour[2], n->colour[3]);
        if (e.callbacks && e.callbacks->before) e.callbacks->before(e.callback_word, -1);
    }
    if (e.type == 1) {
        const auto* p = static_cast<const ObjMeshPayload*>(e.payload);
        if (p->morph_vbs) program_env_set(false, 20, 1.f - e.morph_weight, e.morph_weight, 0, 0);
        // Nodes of one matrix are drawn one by one under their matrix; a blended node's
        // palette is in the program rows and drawn once. A node's matrix may scale its mesh
        // (the stand-in parts are one box stretched to size): fixed-function lighting
        // renormalises the normals, or a stretched part goes dark and a shrunk one glares.
        const GLboolean normalize = glIsEnabled(GL_NORMALIZE);
        if (!shadow) glEnable(GL_NORMALIZE);
        glMatrixMode(GL_MODELVIEW);
        // The nodes draw the same meshes: the vertex binding stays from one to the next.
        g_h.entry_nodes = true;
        // A one-submesh object's material stays applied from node to node, and on to the next
        // entry when it draws the same.
        const bool holds = !shadow && !e.callbacks && like_payloads(*p, *p) && one_submesh(*p->object, e.lod);
        const bool next_holds = holds && next && draws_held(*next, mask, p, e.lod, e.light_word);
        for (const ObjDrawNode* n = e.first; n; n = n->next) {
            glPushMatrix();
            if (n->matrix_count == 1) mult_matrix(n->matrices);
            if (shadow) {
                int lod = e.lod > 1 ? 1 : e.lod;
                while (lod > 0 && p->object->lod_count[lod] == 0) --lod;
                const int saved = g_h.program_override;
                g_h.program_override = kGeometryProgram;
                objdraw_draw_object_lod(lod, 2, 0x1, p, 1, n);
                g_h.program_override = saved;
            } else {
                if ((p->flags & 1) || g_mrt) shader_set_param(3, 1);
                g_h.hold_next = holds && (n->next || next_holds);
                g_h.hold_pay = p;
                g_h.hold_lod = e.lod;
                g_h.hold_light = e.light_word;
                objdraw_draw_object_lod(e.lod, 1, e.pass_bits & mask, p, 1, n);
                g_h.hold_next = false;
            }
            glPopMatrix();
        }
        drop_binding();
        if (!shadow && !normalize) glDisable(GL_NORMALIZE);
    } else if (e.type == 0) {
        // Looked up again rather than through the payload: the set may have been reloaded
        // since the entry was queued.
        const ObjDisplayList* dl = objset_get_display_lists(e.lod, e.object_id);
        glMatrixMode(GL_MODELVIEW);
        shader_end();  // the lists bind their programs and end with none bound
        // The driver stores a list's half-float normals at another length: fixed-function
        // lighting renormalises them (the programs normalise their own).
        const GLboolean normalize = glIsEnabled(GL_NORMALIZE);
        if (dl) glEnable(GL_NORMALIZE);
        for (const ObjDrawNode* n = dl ? e.first : nullptr; n; n = n->next) {
            glPushMatrix();
            if (n->matrix_count == 1) mult_matrix(n->matrices);
            if (shadow) {
                if (dl->prims[2]) glCallList(dl->list[2]), g_h.triangles += dl->prims[2];
            } else {
                if ((e.pass_bits & mask & 0xadu) && dl->prims[0]) glCallList(dl->list[0]), g_h.triangles += dl->prims[0];
                if ((e.pass_bits & mask & 0x52u) && dl->prims[1]) glCallList(dl->list[1]), g_h.triangles += dl->prims[1];
            }
            glPopMatrix();
        }
        if (dl) program_env_forget();  // the lists set rows of their own
        if (dl && !normalize) glDisable(GL_NORMALIZE);
    } else if (e.type == 3) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        if (e.first) mult_matrix(e.first->matrices);
        objdraw_draw_debug_shape(*static_cast<const ObjDebugShape*>(e.payload));
        glPopMatrix();
    } else if (e.type == 5) {
        const auto* p = static_cast<const CallbackPayload*>(e.payload);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        if (e.first) mult_matrix(e.first->matrices);
        p->fn(p->user);
        glPopMatrix();
    }
    if (!shadow) {
        if (e.callbacks && e.callbacks->after) e.callbacks->after(e.callback_word, -1);
        int i = 0;
        for (const ObjDrawNode* n = e.first; n && i < 48; n = n->next, ++i)
            if (n->flags & 1) program_env_set(false, 59 + i, 1, 1, 1, 1);
    }
}

void draw_list(std::vector<ObjDrawEntry*>& list, int kind, uint32_t mask) {
    const ObjDrawEntry* prev = nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        draw_entry(*list[i], kind, mask, prev, i + 1 < list.size() ? list[i + 1] : nullptr);
        prev = list[i];
    }
    release_held();
}

void sort_desc(std::vector<ObjDrawEntry*>& l) {
    std::stable_sort(l.begin(), l.end(), [](const ObjDrawEntry* a, const ObjDrawEntry* b) { return a->depth > b->depth; });
}
void sort_asc(std::vector<ObjDrawEntry*>& l) {
    std::stable_sort(l.begin(), l.end(), [](const ObjDrawEntry* a, const ObjDrawEntry* b) { return a->depth < b->depth; });
}

}  // namespace

void objdraw_sort_opaque(std::vector<ObjDrawEntry*>& l) {
    std::stable_sort(l.begin(), l.end(),
                     [](const ObjDrawEntry* a, const ObjDrawEntry* b) { return a->opaque_depth > b->opaque_depth; });
}

bool objdraw_translucent_before(const ObjDrawEntry* a, const ObjDrawEntry* b) {
    if (a->type == 4 && b->type == 4 && std::fabs(a->depth - b->depth) < 1e-5f) {
        const uint32_t ma = static_cast<const ObjEffectBatch*>(a->payload)->material;
        const uint32_t mb = static_cast<const ObjEffectBatch*>(b->payload)->material;
        if ((ma & 0xff) != (mb & 0xff)) return (ma & 0xff) < (mb & 0xff);
        if ((ma >> 24) != (mb >> 24)) return (ma >> 24) < (mb >> 24);
        return a->payload < b->payload;
    }
    return a->depth < b->depth;
}

void objdraw_merge_effect_batches(std::vector<ObjDrawEntry*>& list) {
    ObjDrawEntry* head = nullptr;
    size_t out = 0;
    for (ObjDrawEntry* e : list) {
        if (e->type == 4 && head &&
            static_cast<const ObjEffectBatch*>(e->payload)->material ==
                static_cast<const ObjEffectBatch*>(head->payload)->material) {
            static_cast<ObjEffectBatch*>(head->payload)->count += static_cast<const ObjEffectBatch*>(e->payload)->count;
            continue;
        }
        head = e->type == 4 ? e : nullptr;
        list[out++] = e;
    }
    list.resize(out);
}

namespace {

}  // namespace

// ---- occlusion queries ----

namespace {

bool inside(const float p[3], const float lo[3], const float hi[3], float grow) {
    for (int i = 0; i < 3; ++i)
        if (p[i] < lo[i] - grow || p[i] > hi[i] + grow) return false;
    return true;
}

// Draws a box (8 corners) inside a new occlusion query; 0 when no query was left.
uint16_t query_box(const float corners[8][3]) {
    static const uint8_t kFaces[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    const int q = occlusion_begin_query();
    if (q <= 0) return 0;
    glBegin(GL_QUADS);
    for (uint8_t k : kFaces) glVertex3fv(corners[k]);
    glEnd();
    occlusion_end_query();
    return uint16_t(q);
}

bool occlusion_candidate(const ObjDrawEntry& e) { return e.type == 1 && !(e.kind_mask & (0xcu | 0x1c0u)); }

}  // namespace

void objdraw_occlusion_pass() {
    Queue& q = render_queue();
    if (q.main.empty()) return;
    float eye[3] = {};
    render_get_camera_eye_rt(eye);
    for (int l = 0; l < 12; ++l) {
        auto& list = q.main[size_t(l)];  // kind 0
        sort_desc(list);
        for (ObjDrawEntry* e : list) {
            if (!occlusion_candidate(*e)) continue;
            const ObjObject* o = static_cast<const ObjMeshPayload*>(e->payload)->object;
            const float lo[3] = {o->sphere[0] - o->box[0], o->sphere[1] - o->box[1], o->sphere[2] - o->box[2]};
            const float hi[3] = {o->sphere[0] + o->box[0], o->sphere[1] + o->box[1], o->sphere[2] + o->box[2]};
            for (ObjDrawNode* n = e->first; n; n = n->next) {
                if (!occlusion_can_query()) return;
                float corners[8][3];
                if (n->matrix_count == 1) {
                    float inv[16];
                    std::memcpy(inv, n->matrices, sizeof inv);
                    if (std::fabs(mat_determinant(inv)) < 1e-5f || !mat4_inverse(inv)) continue;
                    float local[3];
                    xform(inv, eye, local);
                    if (inside(local, lo, hi, 0.11f)) continue;  // the eye is in the box: no test
                    box_corners(corners, o->sphere, o->box, n->matrices);
                } else {
                    float wlo[3] = {1e30f, 1e30f, 1e30f}, whi[3] = {-1e30f, -1e30f, -1e30f};
                    bool any = false;
                    for (int i = 0; i < n->matrix_count; ++i) {
                        const float* m = n->matrices + 16 * i;
                        if (m[3] > 99999.f) continue;
                        float bmax[3], bmin[3];
                        aabb_transform(bmax, bmin, hi, lo, m);
                        for (int k = 0; k < 3; ++k) {
                            wlo[k] = std::min(wlo[k], bmin[k]);
                            whi[k] = std::max(whi[k], bmax[k]);
                        }
                        any = true;
                    }
                    if (!any) continue;
                    // The eye inside a blended box: this node and the entry's others go untested.
                    if (inside(eye, wlo, whi, 0.11f)) break;
                    const float c[3] = {(wlo[0] + whi[0]) / 2, (wlo[1] + whi[1]) / 2, (wlo[2] + whi[2]) / 2};
                    const float ext[3] = {(whi[0] - wlo[0]) / 2, (whi[1] - wlo[1]) / 2, (whi[2] - wlo[2]) / 2};
                    static const float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
                    box_corners(corners, c, ext, kIdentity);
                }
                n->query = query_box(corners);
            }
        }
    }
}

void objdraw_occlusion_prune() {
    Queue& q = render_queue();
    if (q.main.empty()) return;
    for (int l = 0; l < 12; ++l) {
        auto& list = q.main[size_t(l)];
        for (ObjDrawEntry* e : list) {
            if (!occlusion_candidate(*e)) continue;
            ObjDrawNode* prev = nullptr;
            int index = 0, kept = 0;
            for (ObjDrawNode* n = e->first; n; ++index) {
                ObjDrawNode* next = n->next;
                if (n->query && occlusion_is_hidden(n->query)) {
                    if (prev) prev->next = next;
                    else e->first = next;
                    if (e->last == n) e->last = prev;
                    if (e->callbacks && e->callbacks->before) e->callbacks->before(e->callback_word, index);
                } else {
                    prev = n;
                    ++kept;
                }
                n->query = 0;
                n = next;
            }
            e->node_count = uint8_t(kept);
        }
        list.erase(std::remove_if(list.begin(), list.end(), [](const ObjDrawEntry* e) { return !e->first; }),
                   list.end());
    }
}

bool objdraw_kind_pending(int group, int kind) {
    Queue& q = render_queue();
    if (kind < 0 || kind >= OBJDRAW_KINDS || q.main.empty()) return false;
    const int base = group == 1 ? 12 : 0;
    for (int l = base; l < base + 12; ++l)
        if (!q.main[size_t(kind * OBJDRAW_LAYERS + l)].empty()) return true;
    return false;
}

bool objdraw_has_second_group() {
    for (int k = 0; k < OBJDRAW_KINDS; ++k)
        if (objdraw_kind_pending(1, k)) return true;
    return false;
}

void objdraw_draw_bucket(int group, int kind) { objdraw_draw_kind(group, kind, group == 0 && kind == 0); }

void objdraw_draw_kind(int group, int kind, bool lighting) {
    Queue& q = render_queue();
    if (kind < 0 || kind >= OBJDRAW_KINDS || q.main.empty()) return;
    const int base = group == 1 ? 12 : 0;
    auto list = [&](int l) -> std::vector<ObjDrawEntry*>& { return q.main[size_t(kind * OBJDRAW_LAYERS + l)]; };
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    light_forget_applied();
    g_last_key = 0;
    if (kind == 2) {
        setup(kind, 1);
        for (int l = base; l < base + 12; ++l) {
            objdraw_sort_opaque(list(l));
            draw_list(list(l), kind, 0x21);
        }
    } else if (kind == 3) {
        setup(kind, 2);
        for (int l = base; l < base + 12; ++l) {
            std::reverse(list(l).begin(), list(l).end());
            draw_list(list(l), kind, 0x46);
        }
    } else if (kind == 5) {
        setup(kind, 2);
        for (int l = base; l < base + 12; ++l) {
            sort_asc(list(l));
            draw_list(list(l), kind, 0x2);
        }
    } else if (kind >= 6) {
        setup(kind, 0xff);
        for (int l = base; l < base + 12; ++l) draw_list(list(l), kind, 0xff);
    } else {
        if (objdraw_kind_pending(group, kind)) {
            if (lighting) light_gbuffer_begin();
            g_mrt = lighting && light_gbuffer_active();
            setup(kind, 1);
            for (int l = base; l < base + 12; ++l) {
                objdraw_sort_opaque(list(l));
                draw_list(list(l), kind, 0x1);
            }
            g_mrt = false;
            if (lighting) light_pass();
        }
        setup(kind, 0x80);
        for (int l = base; l < base + 12; ++l) draw_list(list(l), kind, 0x80);
        for (int l = base; l < base + 12; ++l) {
            auto& v = list(l);
            if (v.empty()) continue;
            setup(kind, 1);
            draw_list(v, kind, 0x20);
            setup(kind, 0x8);
            std::reverse(v.begin(), v.end());
            draw_list(v, kind, 0x8);
            v.erase(std::remove_if(v.begin(), v.end(), [](const ObjDrawEntry* e) { return !(e->pass_bits & ~0xa9u); }),
                    v.end());
            setup(kind, 2);
            std::stable_sort(v.begin(), v.end(), objdraw_translucent_before);
            objdraw_merge_effect_batches(v);
            draw_list(v, kind, 0x56);
        }
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}
