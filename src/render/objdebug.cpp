// Debug shapes of the object queue (type-3 entries): simple immediate-mode geometry drawn
// with texturing and programs off, lit or not, coloured by the shape's colour. Not for
// anything the player sees in a normal game.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/objdraw.h"
#include "render/gl_api.h"
#include "render/shader.h"

namespace {

// Draws one debug shape per call with OpenGL's fixed pipeline. objdraw_draw_debug_shape saves the
// state it changes, turns programs and textures off, sets colour and material, picks the geometry
// by d.kind and restores the saved state. The meaning of the parameters depends on the kind; those
// that are counts pass through steps() before a routine divides by them. The shape routines only
// emit vertices and normals around the local origin, under whatever matrices are current.
constexpr float kPi = 3.14159265f;

// Truncates, then clamps: 7.9 gives 7, and 0 with lo 3 gives 3. NaN and infinities give lo, since
// converting them to int is undefined. The lower bounds keep the later divisions by a count away
// from zero.
int steps(float v, int lo, int hi) {
    if (!std::isfinite(v)) return lo;
    return std::clamp(int(v), lo, hi);
}

void sphere(float r, int slices, int stacks, bool wire) {
    for (int i = 0; i < stacks; ++i) {
        const float a0 = kPi * (float(i) / float(stacks) - 0.5f), a1 = kPi * (float(i + 1) / float(stacks) - 0.5f);
        glBegin(wire ? GL_LINE_STRIP : GL_QUAD_STRIP);
        // Runs one past the last slice, so the first meridian is repeated and the band closes.
        for (int j = 0; j <= slices; ++j) {
            const float b = 2 * kPi * float(j) / float(slices);
            for (float a : {a0, a1}) {
                const float n[3] = {std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b)};
                glNormal3fv(n);
                glVertex3f(r * n[0], r * n[1], r * n[2]);
            }
        }
        glEnd();
    }
}

// The apex is at height h over a rim at y 0, and the base is left open. In wire mode each slice
// gives a single line from apex to rim.
void cone(float r, float h, int slices, bool wire) {
    glBegin(wire ? GL_LINES : GL_TRIANGLES);
    for (int j = 0; j < slices; ++j) {
        const float b0 = 2 * kPi * float(j) / float(slices), b1 = 2 * kPi * float(j + 1) / float(slices);
        // The slope's normal is (h, r) in the radial plane, here divided by h; the floor of 1e-6
        // avoids a division by zero for a flat cone.
        glNormal3f(std::cos(b0), r / std::max(h, 1e-6f), std::sin(b0));
        glVertex3f(0, h, 0);
        glVertex3f(r * std::cos(b0), 0, r * std::sin(b0));
        if (!wire) glVertex3f(r * std::cos(b1), 0, r * std::sin(b1));
    }
    glEnd();
}

void cube(float s, bool wire) {
    // Corner k of the unit cube: bit 0 x, bit 1 y, bit 2 z; faces counter-clockwise outside.
    static const uint8_t kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    // Row f is the outward normal of row f in kFaces, so both tables must keep the same order.
    // Corner 5 (binary 101), for instance, is +x, -y, +z.
    static const float kN[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float h = s / 2;
    for (int f = 0; f < 6; ++f) {
        glBegin(wire ? GL_LINE_LOOP : GL_QUADS);
        glNormal3fv(kN[f]);
        for (uint8_t k : kFaces[f]) glVertex3f((k & 1) ? h : -h, (k & 2) ? h : -h, (k & 4) ? h : -h);
        glEnd();
    }
}

// An arc of 0, 360 or anything outside that range means a full turn; 90 gives a quarter whose cut
// sides stay open. The rings matter only in wire mode.
void cylinder(float r, float h, int sides, int rings, float arc_deg, bool wire) {
    const float arc = (arc_deg > 0 && arc_deg < 360) ? arc_deg * kPi / 180 : 2 * kPi;
    auto at = [&](int j) { return arc * float(j) / float(sides); };
    if (wire) {
        glBegin(GL_LINES);
        for (int j = 0; j <= sides; ++j) glVertex3f(r * std::cos(at(j)), 0, r * std::sin(at(j))), glVertex3f(r * std::cos(at(j)), h, r * std::sin(at(j)));
        glEnd();
        for (int k = 0; k <= rings; ++k) {
            glBegin(GL_LINE_STRIP);
            for (int j = 0; j <= sides; ++j) glVertex3f(r * std::cos(at(j)), h * float(k) / float(rings), r * std::sin(at(j)));
            glEnd();
        }
        return;
    }
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= sides; ++j) {
        glNormal3f(std::cos(at(j)), 0, std::sin(at(j)));
        glVertex3f(r * std::cos(at(j)), h, r * std::sin(at(j)));
        glVertex3f(r * std::cos(at(j)), 0, r * std::sin(at(j)));
    }
    glEnd();
    for (float y : {0.f, h}) {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0, y > 0 ? 1.f : -1.f, 0);
        glVertex3f(0, y, 0);
        for (int j = 0; j <= sides; ++j) glVertex3f(r * std::cos(at(j)), y, r * std::sin(at(j)));
        glEnd();
    }
}

}  // namespace

void objdraw_draw_debug_shape(const ObjDebugShape& d) {
    const float* p = d.param;
    shader_end();
    // These groups hold the enables, write mask, materials and line width changed below, so the
    // shape cases need no clean-up of their own.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
    for (int u = 0; u < 4; ++u) {
        if (gle.ActiveTexture) gle.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    if (gle.ActiveTexture) gle.ActiveTexture(GL_TEXTURE0);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // Keeps the target's alpha channel untouched, while colour channels that were already masked
    // stay masked.
    glColorMask(mask[0], mask[1], mask[2], GL_FALSE);
    // The colour is packed as 0xAARRGGBB: 0x80ff0000 gives red 1 and alpha 128/255, about 0.5.
    const float c[4] = {float((d.colour >> 16) & 255) / 255.f, float((d.colour >> 8) & 255) / 255.f,
                        float(d.colour & 255) / 255.f, float(d.colour >> 24) / 255.f};
    // Fixed-function lighting takes its alpha from the diffuse material, so black has to carry the
    // shape's alpha too.
    const float black[4] = {0, 0, 0, c[3]};
    if (d.lit) {
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d.emissive ? black : c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, d.emissive ? black : c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, d.emissive ? c : black);
    } else {
        glDisable(GL_LIGHTING);
    }
    glColor4fv(c);
    switch (d.kind) {
        case 0:  // the teapot of the original: a solid sphere of its size
            glDisable(GL_CULL_FACE);
            sphere(p[0], 16, 8, false);
            break;
        case 1: {
            const float w = p[0], dd = p[1];
            // These are cells, not lines: 4 cells across the width give 5 lines along z, both
            // borders included.
            const int nx = steps(p[2], 1, 1024), nz = steps(p[3], 1, 1024);
            glBegin(GL_LINES);
            for (int i = 0; i <= nx; ++i) glVertex3f(-w / 2 + w * float(i) / float(nx), 0, -dd / 2), glVertex3f(-w / 2 + w * float(i) / float(nx), 0, dd / 2);
            for (int i = 0; i <= nz; ++i) glVertex3f(-w / 2, 0, -dd / 2 + dd * float(i) / float(nz)), glVertex3f(w / 2, 0, -dd / 2 + dd * float(i) / float(nz));
            glEnd();
            glLineWidth(2);
            glBegin(GL_LINES);
            glVertex3f(-w / 2, 0, 0), glVertex3f(w / 2, 0, 0), glVertex3f(0, 0, -dd / 2), glVertex3f(0, 0, dd / 2);
            glEnd();
            break;
        }
        case 2: sphere(p[0], steps(p[1], 3, 256), steps(p[2], 2, 256), d.wire); break;
        case 3:
            glBegin(GL_QUADS);
            glNormal3f(0, 1, 0);
            glVertex3f(-p[0] / 2, 0, -p[1] / 2), glVertex3f(-p[0] / 2, 0, p[1] / 2);
            glVertex3f(p[0] / 2, 0, p[1] / 2), glVertex3f(p[0] / 2, 0, -p[1] / 2);
            glEnd();
            break;
        case 4: cone(p[0], p[1], steps(p[2], 3, 256), d.wire); break;
        case 5:
            glBegin(GL_LINES);
            glVertex3fv(p), glVertex3fv(p + 3);
            glEnd();
            break;
        case 6:
            glBegin(GL_LINES);
            glVertex3f(-p[0], 0, 0), glVertex3f(p[0], 0, 0), glVertex3f(0, -p[0], 0), glVertex3f(0, p[0], 0);
            glVertex3f(0, 0, -p[0]), glVertex3f(0, 0, p[0]);
            glEnd();
            break;
        case 7: cube(p[0], d.wire); break;
        case 8:
            // The corners are p[0] to p[11] and the normal p[12] to p[14]. Both sides show unless
            // the shape asks for one.
            if (!d.single_sided) glDisable(GL_CULL_FACE);
            glBegin(d.wire ? GL_LINE_LOOP : GL_QUADS);
            glNormal3fv(p + 12);
            for (int k = 0; k < 4; ++k) glVertex3fv(p + 3 * k);
            glEnd();
            break;
        case 9: cylinder(p[0], p[1], steps(p[2], 3, 256), steps(p[3], 1, 256), p[4], d.wire); break;
        default: break;
    }
    glPopAttrib();
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}
