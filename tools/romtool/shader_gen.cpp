// Program texts of the shader families. Conventions shared by every family:
//  vertex outputs: colour = lit diffuse (or the vertex colour), secondary = specular,
//  texcoord 0/1 = the mesh's coordinate sets, 2 = reflection vector (eye space),
//  3 = eye normal, 4 = eye position, 5 = clip position, fogcoord = eye distance.
//  Screen-space lookups use the window position of the fragment.
//  Texture units: 0, 1 layers; 2 environment (cube or sphere); 3 normal map; 4 detail /
//  light map; 11 and 13 shadow maps; 12 light projector; 14 screen copy; 15 scene depth.
//  Receiving surfaces (lit opaque families) darken by the shadow maps and multiply by the
//  projected light texture, all addressed from the eye position (texcoord 4).
// The meaning of each shader parameter for each family is listed in docs/decisions/render.md.
#include <algorithm>
#include "shader_gen.h"

#include <cstdio>

#include "render/shader.h"
#include "render/shader_table.h"

namespace {
struct Params {
    int p[SHADER_PARAM_COUNT] = {};
    int operator[](int i) const { return p[i]; }
};

struct Text {
    std::string s;
    Text& operator<<(const char* line) {
        s += line;
        s += '\n';
        return *this;
    }
    Text& operator<<(const std::string& line) { return *this << line.c_str(); }
};

// ---------------------------------------------------------------- vertex programs
struct VertexOpts {
    // Deformation (switch 21): 1 bone blending, up to four bones (bone rows in env
    // 112..255); 2 a two-weight morph toward attributes 6/7 by env 20 = (1 - w, w).
    bool skin = false;
    bool morph = false;
    void deform(int sw21) {
        skin = sw21 == 1;
        morph = sw21 == 2;
    }
    bool tex_matrix = false;
    bool lighting = true;
    bool reflect = false;  // reflection vector to texcoord 2
    bool sphere = false;   // sphere-map coordinates to texcoord 2 instead
    bool wave = false;     // sea/tree sway: offset by sin of env 24 time
};

std::string vertex_program(const VertexOpts& o) {
    Text t;
    t << "!!ARBvp1.0";
    t << "ATTRIB ipos = vertex.position;";
    t << "ATTRIB inrm = vertex.normal;";
    t << "PARAM mvp[4] = { state.matrix.mvp };";
    t << "PARAM mv[4] = { state.matrix.modelview };";
    t << "PARAM mvit[4] = { state.matrix.modelview.invtrans };";
    t << "TEMP pos, nrm, eye, ep, tmp, l, h, d;";
    t << "MOV pos, ipos;";
    t << "MOV nrm, inrm;";
    if (o.morph) {
        t << "PARAM mw = program.env[20];";
        t << "MUL pos, pos, mw.x;";
        t << "MAD pos, vertex.attrib[6], mw.y, pos;";
        t << "MUL nrm, nrm, mw.x;";
        t << "MAD nrm, vertex.attrib[7], mw.y, nrm;";
        t << "MOV pos.w, 1.0;";
    }
    if (o.skin) {
        // Bones are three rows each; attribute 5 holds four bone numbers, attribute 1 their
        // weights. A mesh with one bone per vertex weighs it by 1 and the rest by 0.
        t << "PARAM bones[144] = { program.env[112..255] };";
        t << "ADDRESS a0;";
        t << "TEMP bi, bw, sp, sn, bp, bn;";
        t << "MUL bi, vertex.attrib[5], 3.0;";
        t << "MOV bw, vertex.attrib[1];";
        const char* lane = "xyzw";
        for (int k = 0; k < 4; ++k) {
            const std::string c(1, lane[k]);
            t << "ARL a0.x, bi." + c + ";";
            t << "DP4 bp.x, bones[a0.x + 0], pos;";
            t << "DP4 bp.y, bones[a0.x + 1], pos;";
            t << "DP4 bp.z, bones[a0.x + 2], pos;";
            t << "DP3 bn.x, bones[a0.x + 0], nrm;";
            t << "DP3 bn.y, bones[a0.x + 1], nrm;";
            t << "DP3 bn.z, bones[a0.x + 2], nrm;";
            if (k == 0) {
                t << "MUL sp.xyz, bp, bw.x;";
                t << "MUL sn.xyz, bn, bw.x;";
            } else {
                t << "MAD sp.xyz, bp, bw." + c + ", sp;";
                t << "MAD sn.xyz, bn, bw." + c + ", sn;";
            }
        }
        t << "MOV pos.xyz, sp;";
        t << "MOV pos.w, 1.0;";
        t << "MOV nrm.xyz, sn;";
    }
    if (o.wave) {
        t << "PARAM wv = program.env[24];";
        // A triangle wave over x + z moving with time (env 24 = (time, height)).
        t << "MAD tmp.x, pos.x, 0.5, wv.x;";
        t << "ADD tmp.x, tmp.x, pos.z;";
        t << "FRC tmp.x, tmp.x;";
        t << "MAD tmp.x, tmp.x, 2.0, -1.0;";
        t << "ABS tmp.x, tmp.x;";
        t << "MAD tmp.y, tmp.x, 2.0, -1.0;";
        t << "MAD pos.y, tmp.y, wv.y, pos.y;";
    }
    t << "DP4 result.position.x, mvp[0], pos;";
    t << "DP4 result.position.y, mvp[1], pos;";
    t << "DP4 result.position.z, mvp[2], pos;";
    t << "DP4 result.position.w, mvp[3], pos;";
    t << "DP4 tmp.x, mvp[0], pos;";
    t << "DP4 tmp.y, mvp[1], pos;";
    t << "DP4 tmp.z, mvp[2], pos;";
    t << "DP4 tmp.w, mvp[3], pos;";
    t << "MOV result.texcoord[5], tmp;";
    t << "DP4 ep.x, mv[0], pos;";
    t << "DP4 ep.y, mv[1], pos;";
    t << "DP4 ep.z, mv[2], pos;";
    t << "DP4 ep.w, mv[3], pos;";
    t << "DP3 eye.x, mvit[0], nrm;";
    t << "DP3 eye.y, mvit[1], nrm;";
    t << "DP3 eye.z, mvit[2], nrm;";
    t << "DP3 eye.w, eye, eye;";
    t << "RSQ eye.w, eye.w;";
    t << "MUL eye.xyz, eye, eye.w;";
    t << "MOV eye.w, 0.0;";
    t << "MOV result.texcoord[3], eye;";
    t << "MOV result.texcoord[4], ep;";
    t << "ABS result.fogcoord.x, ep.z;";
    if (o.tex_matrix) {
        t << "PARAM tm[4] = { state.matrix.texture[0] };";
        t << "DP4 result.texcoord[0].x, tm[0], vertex.texcoord[0];";
        t << "DP4 result.texcoord[0].y, tm[1], vertex.texcoord[0];";
        t << "DP4 result.texcoord[0].z, tm[2], vertex.texcoord[0];";
        t << "DP4 result.texcoord[0].w, tm[3], vertex.texcoord[0];";
    } else {
        t << "MOV result.texcoord[0], vertex.texcoord[0];";
    }
    t << "MOV result.texcoord[1], vertex.texcoord[1];";
    if (o.reflect || o.sphere) {
        // r = v - 2 (n.v) n with v the unit view direction.
        t << "DP3 d.w, ep, ep;";
        t << "RSQ d.w, d.w;";
        t << "MUL d.xyz, ep, d.w;";
        t << "DP3 tmp.x, eye, d;";
        t << "MUL tmp.xyz, eye, tmp.x;";
        t << "MAD d.xyz, tmp, -2.0, d;";
        if (o.sphere) {
            t << "ADD tmp.z, d.z, 1.0;";
            t << "MUL tmp.xy, d, d;";
            t << "ADD tmp.x, tmp.x, tmp.y;";
            t << "MAD tmp.x, tmp.z, tmp.z, tmp.x;";
            t << "RSQ tmp.x, tmp.x;";
            t << "MUL tmp.x, tmp.x, 0.5;";
            t << "MAD d.xy, d, tmp.x, 0.5;";
        }
        t << "MOV d.w, 1.0;";
        t << "MOV result.texcoord[2], d;";
    } else {
        t << "MOV result.texcoord[2], vertex.texcoord[0];";
    }
    if (o.lighting) {
        // Blinn: diffuse n.l, specular (n.h)^shininess through LIT with light 0.
        t << "PARAM lpos = state.light[0].position;";
        t << "PARAM lhalf = state.light[0].half;";
        t << "PARAM ambient = state.lightprod[0].ambient;";
        t << "PARAM diffuse = state.lightprod[0].diffuse;";
        t << "PARAM specular = state.lightprod[0].specular;";
        // The scene colour: the material's emission plus the scene ambient on its ambient,
        // so a face turned from the sun keeps its own colour instead of a flat grey.
        t << "PARAM scene = state.lightmodel.scenecolor;";
        t << "PARAM shine = state.material.shininess;";
        t << "DP3 l.x, eye, lpos;";
        t << "DP3 l.y, eye, lhalf;";
        t << "MOV l.w, shine.x;";
        t << "LIT l, l;";
        t << "MAD tmp, l.y, diffuse, ambient;";
        t << "ADD tmp, tmp, scene;";
        t << "MUL tmp.xyz, tmp, vertex.color;";
        t << "MOV tmp.w, vertex.color.w;";
        t << "MOV result.color, tmp;";
        t << "MUL result.color.secondary, l.z, specular;";
    } else {
        t << "MOV result.color, vertex.color;";
        t << "MOV result.color.secondary, 0.0;";
    }
    t << "END";
    return t.s;
}

// -------------------------------------------------------------- fragment programs
// Fragment texts are built from the base colour c; each step adds to it.
struct Frag {
    Text t;
    // Linear fog over the fixed-function range towards program.env[11], scaled by its alpha
    // (0 while the stage has no fog), so no shader switch is spent on it.
    bool fog = false;
    bool mrt = false;
    bool receive = false;  // samples the shadow maps and the light projector
    Frag() {
        t << "!!ARBfp1.0";
    }
    void begin() {
        if (mrt) t << "OPTION ARB_draw_buffers;";
        if (receive) t << "OPTION ARB_fragment_program_shadow;";
        t << "TEMP c, s, x, y, n;";
        t << "MOV c, fragment.color;";
        t << "MOV s, fragment.color.secondary;";
        t << "MOV n, fragment.texcoord[3];";
    }
    // The material's texture slots 0..3 sit on units 0..3: switch 7 turns slot 0 on
    // (modulate), switches 8, 9, 10 give the layer kinds of slots 1, 2, 3. Unit 2 is also
    // the environment unit and unit 3 the normal map's: a family passes what is free.
    void material_layers(const Params& p, bool unit2, bool unit3) {
        layer(0, 0, p[7] ? 1 : 0);
        layer(1, 1, p[8]);
        if (unit2) layer(2, 0, p[9]);
        if (unit3) layer(3, 0, p[10]);
    }
    // Layer kinds: 1 modulate, 2 add, 3 modulate twice (detail).
    void layer(int unit, int coord, int kind, const char* target = "2D") {
        if (kind <= 0) return;
        char b[128];
        std::snprintf(b, sizeof b, "TEX x, fragment.texcoord[%d], texture[%d], %s;", coord, unit, target);
        t << b;
        if (kind == 1) t << "MUL c, c, x;";
        if (kind == 2) t << "ADD_SAT c.xyz, c, x;";
        if (kind == 3) t << "MUL x.xyz, x, 2.0;" << "MUL_SAT c.xyz, c, x;";
    }
    void normal_map() {
        t << "TEX x, fragment.texcoord[0], texture[3], 2D;";
        t << "MAD x.xyz, x, 2.0, -1.0;";
        t << "ADD n.xyz, n, x;";
        t << "DP3 n.w, n, n;";
        t << "RSQ n.w, n.w;";
        t << "MUL n.xyz, n, n.w;";
    }
    // Per-fragment Blinn with light 0 from the interpolated normal and position.
    void lighting() {
        t << "PARAM lpos = state.light[0].position;";
        t << "PARAM amb = state.lightprod[0].ambient;";
        t << "PARAM dif = state.lightprod[0].diffuse;";
        t << "PARAM spe = state.lightprod[0].specular;";
        t << "PARAM shine = state.material.shininess;";
        t << "DP3 n.w, n, n;";
        t << "RSQ n.w, n.w;";
        t << "MUL n.xyz, n, n.w;";
        t << "DP3 y.w, fragment.texcoord[4], fragment.texcoord[4];";
        t << "RSQ y.w, y.w;";
        t << "MUL y.xyz, fragment.texcoord[4], -y.w;";
        t << "ADD y.xyz, y, lpos;";
        t << "DP3 y.w, y, y;";
        t << "RSQ y.w, y.w;";
        t << "MUL y.xyz, y, y.w;";
        t << "DP3 x.x, n, lpos;";
        t << "DP3 x.y, n, y;";
        t << "MOV x.w, shine.x;";
        t << "LIT x, x;";
        t << "MAD y, x.y, dif, amb;";
        // With the scene colour (emission and scene ambient): without it a face turned from
        // the sun is black whatever its material.
        t << "ADD y.xyz, y, state.lightmodel.scenecolor;";
        t << "MUL c.xyz, c, y;";
        t << "MUL s, x.z, spe;";
    }
    void specular_map() { t << "TEX x, fragment.texcoord[0], texture[0], 2D;" << "MUL s, s, x.w;"; }
    void add_specular() { t << "ADD_SAT c.xyz, c, s;"; }
    // Environment: 1 cube map by the reflection vector, 2 sphere map; added by the layer 0 alpha.
    void environment(int kind, float amount) {
        if (kind <= 0) return;
        t << (kind == 1 ? "TEX x, fragment.texcoord[2], texture[2], CUBE;" : "TEX x, fragment.texcoord[2], texture[2], 2D;");
        char b[96];
        std::snprintf(b, sizeof b, "MUL x.xyz, x, %.3f;", double(amount));
        t << b << "ADD_SAT c.xyz, c, x;";
    }
    // The screen copy and the scene depth are rectangle textures addressed in pixels:
    // the fragment's window position is its own coordinate there.
    void screen_uv(const char* dst) { t << (std::string("MOV ") + dst + ", fragment.position;"); }
    // Fades alpha where the surface nears the scene depth (unit 15).
    void soft_edge() {
        screen_uv("y");
        t << "TEX x, y, texture[15], RECT;";
        t << "SUB x.x, x.x, fragment.position.z;";
        t << "MUL_SAT x.x, x.x, 64.0;";
        t << "MUL c.w, c.w, x.x;";
    }
    // Shadows: group 0 (unit 11, program matrix 2) and group 1 (unit 13, matrix 4) each
    // darken by density x fade x (1 - depth compare); the densities are scene colour x and
    // z (env 9), the fades 1 - saturate(plane . eye position) with the planes env 19 (group
    // 0), env 23 times env 25 (group 1: distance and height). A group that does not receive
    // has a plane of (0, 0, 0, 1): no darkening whatever its unit holds.
    // Light projector: unit 12 through program matrix 3 (x, y), mixed in by
    // (1 - saturate(env 22 . eye position)) x (1 - scene colour y).
    void receive_light() {
        if (!receive) return;
        t << "PARAM rcv_m2[4] = { state.matrix.program[2] };";
        t << "PARAM rcv_m3[4] = { state.matrix.program[3] };";
        t << "PARAM rcv_m4[4] = { state.matrix.program[4] };";
        t << "PARAM rcv_scene = program.env[9];";
        t << "PARAM rcv_fade0 = program.env[19];";
        t << "PARAM rcv_proj = program.env[22];";
        t << "PARAM rcv_fade1 = program.env[23];";
        t << "PARAM rcv_height1 = program.env[25];";
        t << "TEMP rcv_p, rcv_c, rcv_w;";
        t << "MOV rcv_p, fragment.texcoord[4];";
        t << "MOV rcv_p.w, 1.0;";
        // Marked blocks ("#[name" .. "#]name", comments to the driver) that the run time leaves
        // out while their term is exactly 1 (render/shader_reduce.h): both groups with the
        // multiply, group 1 alone, the projector; the fog in finish().
        t << "#[shadows";
        t << "DP4 rcv_c.x, rcv_m2[0], rcv_p;" << "DP4 rcv_c.y, rcv_m2[1], rcv_p;";
        t << "DP4 rcv_c.z, rcv_m2[2], rcv_p;" << "DP4 rcv_c.w, rcv_m2[3], rcv_p;";
        t << "TXP x, rcv_c, texture[11], SHADOW2D;";
        t << "DP4_SAT rcv_w.x, rcv_fade0, rcv_p;";
        t << "SUB rcv_w.x, 1.0, rcv_w.x;" << "MUL rcv_w.x, rcv_w.x, rcv_scene.x;";
        t << "SUB x.x, 1.0, x.x;" << "MAD rcv_w.x, -rcv_w.x, x.x, 1.0;";
        t << "#[shadow1";
        t << "DP4 rcv_c.x, rcv_m4[0], rcv_p;" << "DP4 rcv_c.y, rcv_m4[1], rcv_p;";
        t << "DP4 rcv_c.z, rcv_m4[2], rcv_p;" << "DP4 rcv_c.w, rcv_m4[3], rcv_p;";
        t << "TXP x, rcv_c, texture[13], SHADOW2D;";
        t << "DP4_SAT rcv_w.y, rcv_fade1, rcv_p;" << "DP4_SAT rcv_w.z, rcv_height1, rcv_p;";
        t << "SUB rcv_w.yz, 1.0, rcv_w;" << "MUL rcv_w.y, rcv_w.y, rcv_w.z;" << "MUL rcv_w.y, rcv_w.y, rcv_scene.z;";
        t << "SUB x.x, 1.0, x.x;" << "MAD rcv_w.y, -rcv_w.y, x.x, 1.0;";
        t << "MUL rcv_w.x, rcv_w.x, rcv_w.y;";
        t << "#]shadow1";
        t << "MUL c.xyz, c, rcv_w.x;";
        t << "#]shadows";
        t << "#[projector";
        t << "DP4 rcv_c.x, rcv_m3[0], rcv_p;" << "DP4 rcv_c.y, rcv_m3[1], rcv_p;";
        t << "TEX x, rcv_c, texture[12], 2D;";
        t << "DP4_SAT rcv_w.z, rcv_proj, rcv_p;";
        t << "SUB rcv_w.z, 1.0, rcv_w.z;" << "SUB rcv_w.w, 1.0, rcv_scene.y;" << "MUL rcv_w.z, rcv_w.z, rcv_w.w;";
        t << "LRP x.xyz, rcv_w.z, x, 1.0;";
        t << "MUL c.xyz, c, x;";
        t << "#]projector";
    }
    std::string finish() {
        receive_light();
        if (fog) {
            t << "#[fog";
            t << "PARAM fog_c = program.env[11];" << "PARAM fog_p = state.fog.params;";
            t << "SUB x.w, fog_p.z, fragment.fogcoord.x;" << "MUL_SAT x.w, x.w, fog_p.w;";
            t << "SUB x.w, 1.0, x.w;" << "MUL x.w, x.w, fog_c.w;" << "LRP c.xyz, x.w, fog_c, c;";
            t << "#]fog";
        }
        if (mrt) {
            t << "MOV result.color[0], c;";
            t << "MAD x.xyz, n, 0.5, 0.5;";
            t << "MOV x.w, fragment.position.z;";
            t << "MOV result.color[1], x;";
            // The surface colour lights added by the deferred pass work on.
            t << "MOV result.color[2], state.material.diffuse;";
            t << "MOV result.color[3], {1.0, 1.0, 1.0, 0.0};";
        } else {
            t << "MOV result.color, c;";
        }
        t << "END";
        return t.s;
    }
};

// ---------------------------------------------------------------- per family
std::string blinn(int key, int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.deform(p[21]);
        o.lighting = p[4] != 0 && key == 1;  // the per-fragment variants light in the fragment stage
        o.reflect = p[13] == 1 || key == 3;
        o.sphere = p[13] == 2;
        o.tex_matrix = p[2] != 0;
        return vertex_program(o);
    }
    Frag f;
    f.fog = true;
    f.mrt = p[3] != 0;
    f.receive = true;
    f.begin();
    if (p[17]) f.normal_map();
    if (key != 1 && (key == 3 ? p[4] : 1)) f.lighting();
    f.material_layers(p, p[13] == 0 && key != 3, false);
    if (p[18]) f.specular_map();
    f.add_specular();
    f.environment(key == 3 ? 1 : p[13], 0.5f);
    return f.finish();
}

std::string sky(int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.deform(p[21]);
        o.lighting = false;
        return vertex_program(o);
    }
    Frag f;
    f.fog = true;
    f.mrt = p[3] != 0;
    f.begin();
    if (p[16]) {
        // Vertical gradient between env 30 (horizon) and env 31 (zenith) by the view height.
        f.t << "PARAM horizon = program.env[30];" << "PARAM zenith = program.env[31];";
        f.t << "DP3 y.w, fragment.texcoord[4], fragment.texcoord[4];" << "RSQ y.w, y.w;";
        f.t << "MUL_SAT y.x, fragment.texcoord[4].y, y.w;";
        f.t << "LRP c.xyz, y.x, zenith, horizon;";
        if (p[16] == 2) {
            // Sun glow around the light 0 direction: the cosine to the 16th power.
            f.t << "PARAM sun = state.light[0].position;";
            f.t << "MUL y.xyz, fragment.texcoord[4], y.w;";
            f.t << "DP3_SAT y.x, y, sun;" << "MUL y.x, y.x, y.x;" << "MUL y.x, y.x, y.x;" << "MUL y.x, y.x, y.x;" << "MUL y.x, y.x, y.x;" << "ADD_SAT c.xyz, c, y.x;";
        }
    }
    f.material_layers(p, true, true);
    return f.finish();
}

std::string sea(int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.wave = true;
        o.reflect = true;
        return vertex_program(o);
    }
    Frag f;
    f.fog = true;
    f.mrt = p[3] != 0;
    f.begin();
    f.material_layers(p, false, false);
    f.environment(1, 0.35f);
    f.add_specular();
    return f.finish();
}

std::string refrac(int key, int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.deform(p[21]);
        o.lighting = false;
        o.reflect = key == 8 && p[2] != 0;
        return vertex_program(o);
    }
    Frag f;
    f.fog = true;
    f.begin();
    // The screen copy, sampled at this fragment's screen position shifted by the noise
    // (unit 1) or the normal map.
    f.screen_uv("y");
    f.t << "MOV s, y;";
    f.t << "TEX x, fragment.texcoord[0], texture[1], 2D;";
    if (p[17]) f.t << "TEX x, fragment.texcoord[0], texture[3], 2D;";
    f.t << "MAD x.xy, x, 2.0, -1.0;" << "MAD s.xy, x, 8.0, s;";
    f.t << "TEX c, s, texture[14], RECT;";
    f.t << "MUL c, c, fragment.color;";
    if (key == 8 || key == 6) f.environment(1, 0.25f);
    if (p[18]) f.soft_edge();
    return f.finish();
}

std::string refrac_simple(int stage) {
    if (stage == 0) {
        VertexOpts o;
        o.lighting = false;
        return vertex_program(o);
    }
    Frag f;
    f.begin();
    f.screen_uv("y");
    f.t << "TEX x, fragment.texcoord[0], texture[0], 2D;" << "MAD x.xy, x, 2.0, -1.0;" << "MAD y.xy, x, 6.0, y;";
    f.t << "TEX c, y, texture[14], RECT;" << "MUL c, c, fragment.color;";
    return f.finish();
}

std::string ground(int key, int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.reflect = key == 12;
        o.tex_matrix = p[2] != 0;
        return vertex_program(o);
    }
    Frag f;
    f.receive = true;
    f.begin();
    // Base layer 0; p5 more layers (units 1, 2) blended by vertex alpha and secondary alpha.
    f.t << "TEX y, fragment.texcoord[0], texture[0], 2D;";
    if (p[5] >= 1) f.t << "TEX x, fragment.texcoord[1], texture[1], 2D;" << "LRP y.xyz, fragment.color.w, x, y;";
    if (p[5] >= 2) f.t << "TEX x, fragment.texcoord[1], texture[2], 2D;" << "LRP y.xyz, fragment.color.secondary.w, x, y;";
    f.t << "MUL c.xyz, c, y;";
    f.t << "MOV c.w, y.w;";
    f.layer(3, 0, p[11] == 2 ? 3 : p[11]);  // detail
    f.layer(4, 1, p[12] == 2 ? 3 : p[12]);  // light map
    if (key == 12 && p[9]) {
        // Cube reflection on unit 5 (unit 2 holds a layer): 1 faint, 2 strong, 3 by base alpha.
        f.t << "TEX x, fragment.texcoord[2], texture[5], CUBE;";
        if (p[9] == 3) f.t << "MUL x.xyz, x, y.w;";
        else f.t << (p[9] == 1 ? "MUL x.xyz, x, 0.25;" : "MUL x.xyz, x, 0.5;");
        f.t << "ADD_SAT c.xyz, c, x;";
    }
    return f.finish();
}

std::string nomaterial(int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.deform(p[21]);
        return vertex_program(o);
    }
    Frag f;
    f.receive = true;
    f.begin();
    return f.finish();
}

std::string aether(int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.deform(p[21]);
        o.lighting = p[4] != 0;
        return vertex_program(o);
    }
    Frag f;
    f.fog = true;
    f.mrt = p[3] != 0;
    f.begin();
    // Rim glow: brighter where the surface turns away from the viewer.
    f.t << "DP3 y.w, fragment.texcoord[4], fragment.texcoord[4];" << "RSQ y.w, y.w;";
    f.t << "MUL y.xyz, fragment.texcoord[4], y.w;" << "DP3 y.x, y, n;" << "ABS y.x, y.x;";
    f.t << "SUB_SAT y.x, 1.0, y.x;";
    if (p[4]) f.t << "MAD_SAT c.xyz, y.x, state.material.emission, c;";
    f.t << "MUL c.w, c.w, y.x;";
    f.material_layers(p, true, false);
    return f.finish();
}

std::string mist(int key, int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.lighting = p[4] != 0 && key == 15;
        o.reflect = key == 17 || p[13] == 1;
        o.sphere = p[13] == 2;
        return vertex_program(o);
    }
    Frag f;
    f.fog = true;
    f.begin();
    if (p[17]) f.normal_map();
    if (key != 15 && p[4]) f.lighting();
    f.material_layers(p, p[13] == 0 && key != 17, false);
    f.add_specular();
    f.environment(key == 17 ? 1 : p[13], 0.3f);
    if (key != 15 && p[18]) f.soft_edge();
    if (key == 15) f.soft_edge();
    return f.finish();
}

std::string tree(int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.wave = p[17] != 0;
        return vertex_program(o);
    }
    Frag f;
    f.mrt = p[3] != 0;
    f.receive = true;
    f.begin();
    f.layer(0, 0, 1);
    // Leaves cut by alpha.
    f.t << "SUB x.x, c.w, 0.5;" << "KIL x.x;";
    if (p[17]) f.normal_map();
    return f.finish();
}

std::string sprite(int stage, const Params& p) {
    if (stage == 0) {
        VertexOpts o;
        o.lighting = false;
        return vertex_program(o);
    }
    Frag f;
    f.begin();
    // Layer 0 (p19): 0 and 1 modulate (the plain textured sprite every sprite draws with, as
    // the sprite code sets none of these values), 2 alpha only (glyph or mask). Layer 1 (p20):
    // 0 none, 1 modulate, 2 alpha only.
    for (int layer = 0; layer < 2; ++layer) {
        const int kind = layer == 0 ? std::max(p[19], 1) : p[20];
        if (!kind) continue;
        f.t << (layer == 0 ? "TEX x, fragment.texcoord[0], texture[0], 2D;" : "TEX x, fragment.texcoord[1], texture[1], 2D;");
        f.t << (kind == 1 ? "MUL c, c, x;" : "MUL c.w, c.w, x.w;");
    }
    // Colour (p14): 1 adds local 0, 2 greyscale.
    if (p[14] == 1) f.t << "ADD_SAT c.xyz, c, program.local[0];";
    if (p[14] == 2) f.t << "DP3 c.xyz, c, {0.299, 0.587, 0.114, 0.0};";
    // Tone (p15): 1 toward local 1 by its alpha, 2 inverted.
    if (p[15] == 1) f.t << "LRP c.xyz, program.local[1].w, program.local[1], c;";
    if (p[15] == 2) f.t << "SUB c.xyz, 1.0, c;";
    // Alpha test (p6): fragments at or under local 3's x are dropped.
    if (p[6]) f.t << "SUB x.x, c.w, program.local[3].x;" << "CMP x.x, -x.x, x.x, -1.0;" << "KIL x.x;";
    return f.finish();
}

// Single-program families: fixed passes with textures as their drawing code sets them.
std::string single(const char* stem, int stage, const Params& p) {
    const std::string s = stem;
    if (stage == 0) {
        VertexOpts o;
        o.lighting = false;
        o.deform(p[21]);
        return vertex_program(o);
    }
    Frag f;
    f.begin();
    if (s.rfind("deferred_", 0) == 0) {
        // Resolve passes over the multi-target buffer: unit 0 colour, unit 1 normal + depth.
        const int n = s.back() - '0';
        f.t << "TEX c, fragment.texcoord[0], texture[0], 2D;";
        if (n == 1 || n == 3 || n == 5) {
            f.t << "TEX y, fragment.texcoord[0], texture[1], 2D;" << "MAD y.xyz, y, 2.0, -1.0;";
            f.t << "DP3_SAT y.x, y, state.light[0].position;" << "MUL c.xyz, c, y.x;";
        }
        if (n >= 2) f.t << "MUL c, c, fragment.color;";
    } else if (s == "splash_default" || s.rfind("custom_", 0) == 0) {
        f.layer(0, 0, 1);
        f.soft_edge();
    } else if (s == "misc_2") {
        f.screen_uv("y");
        f.t << "TEX c, y, texture[14], RECT;" << "MUL c, c, fragment.color;";
        f.soft_edge();
    } else {
        f.layer(0, 0, 1);
    }
    return f.finish();
}
}  // namespace

std::string shader_gen_program(int family_id, int variant_index, int stage, int index) {
    const ShaderFamily* f = shader_family(family_id);
    if (!f || variant_index < 0 || variant_index >= f->variant_count || stage < 0 || stage > 1) return {};
    const ShaderVariant& v = f->variants[variant_index];
    int digits[SHADER_MAX_FAMILY_PARAMS] = {};
    if (!shader_index_digits(*f, v, stage, index, digits)) return {};
    Params p;
    for (int k = 0; k < f->param_count; ++k) p.p[f->params[k]] = digits[k];
    switch (family_id) {
        case SHADER_BLINN: return blinn(v.key, stage, p);
        case SHADER_SKY: return sky(stage, p);
        case SHADER_SEA: return sea(stage, p);
        case SHADER_REFRAC: return refrac(v.key, stage, p);
        case SHADER_REFRACS: return refrac_simple(stage);
        case SHADER_GROUND: return ground(v.key, stage, p);
        case SHADER_NOMATERIAL: return nomaterial(stage, p);
        case SHADER_AETHER: return aether(stage, p);
        case SHADER_MIST: return mist(v.key, stage, p);
        case SHADER_TREE: return tree(stage, p);
        case SHADER_SPRITE: return sprite(stage, p);
        default: return single(v.stem, stage, p);
    }
}
