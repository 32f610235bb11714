// The demo arena: layout, meshes from primitives with bevels and flat face normals,
// procedural textures (value noise, tiles, panels, windows, rings, a sky gradient).
#include "arena.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "stage/scene_stage.h"

namespace {

constexpr float kPi = 3.14159265f;

// ---- textures ----

enum : int { T_GROUND, T_CONCRETE, T_FACADE, T_SKY, T_PAD, T_PANEL, T_COUNT };

uint32_t hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float rnd(int x, int y, int seed) { return float(hash(x, y, seed) & 0xffff) / 65535.0f; }

// Value noise over a lattice of `cell` texels, tiling every `period` texels.
float noise(float x, float y, float cell, int period, int seed) {
    const float fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    const int p = std::max(1, int(float(period) / cell));
    auto at = [&](int a, int b) { return rnd(((a % p) + p) % p, ((b % p) + p) % p, seed); };
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const float bot = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bot - top) * sy;
}

// Three octaves, 0..1.
float fbm(float x, float y, int period, int seed) {
    return (noise(x, y, 16, period, seed) * 0.55f + noise(x, y, 8, period, seed + 1) * 0.3f +
            noise(x, y, 4, period, seed + 2) * 0.15f);
}

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// An RGBA texture with its mip levels down to 1x1 (box filtered), from a texel function.
TexsetTexture texture(uint32_t w, uint32_t h, const std::function<Rgb(int, int)>& at) {
    TexsetTexture t;
    TexsetLevel lv{w, h, 2, {}};
    lv.data.reserve(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const Rgb c = at(int(x), int(y));
            for (uint8_t v : {byte(c.r), byte(c.g), byte(c.b), uint8_t(255)}) lv.data.push_back(v);
        }
    t.levels.push_back(lv);
    while (lv.width > 1 || lv.height > 1) {
        const uint32_t nw = std::max(1u, lv.width / 2), nh = std::max(1u, lv.height / 2);
        TexsetLevel next{nw, nh, 2, std::vector<uint8_t>(size_t(nw) * nh * 4)};
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    unsigned sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx) {
                            const uint32_t sx = std::min(lv.width - 1, 2 * x + dx), sy = std::min(lv.height - 1, 2 * y + dy);
                            sum += lv.data[(size_t(sy) * lv.width + sx) * 4 + size_t(c)];
                        }
                    next.data[(size_t(y) * nw + x) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
                }
        t.levels.push_back(next);
        lv = std::move(next);
    }
    return t;
}

// Paving: 4 x 4 slabs with dark joints, each slab its own shade, fine grain and wear.
TexsetTexture ground_texture() {
    return texture(128, 128, [](int x, int y) {
        const Rgb slab{0.74f, 0.72f, 0.66f}, joint{0.36f, 0.35f, 0.33f};
        const int sx = x / 32, sy = y / 32;
        const bool seam = (x % 32) < 2 || (y % 32) < 2;
        const float shade = 0.92f + 0.16f * rnd(sx, sy, 7);
        const float grain = 0.85f + 0.3f * fbm(float(x), float(y), 128, 11);
        const float speck = 0.94f + 0.12f * rnd(x, y, 3);
        return seam ? scale(joint, speck) : scale(slab, shade * grain * speck);
    });
}

// Poured concrete: 4 m panels (64 texels) with seams and tie holes, stained.
TexsetTexture concrete_texture() {
    return texture(128, 128, [](int x, int y) {
        const Rgb base{0.72f, 0.71f, 0.68f};
        const bool seam = (x % 64) < 2 || (y % 64) < 2;
        const bool hole = ((x % 32) == 16 || (x % 32) == 17) && ((y % 32) == 16 || (y % 32) == 17);
        const float stain = 0.8f + 0.3f * fbm(float(x), float(y), 128, 21);
        if (seam || hole) return scale(base, 0.5f);
        return scale(base, stain * (0.95f + 0.1f * rnd(x, y, 5)));
    });
}

// Facade: a 4 m storey per 64 texels, two windows a storey per 4 m, glass reflecting the sky.
TexsetTexture facade_texture() {
    return texture(128, 128, [](int x, int y) {
        const Rgb wall{0.8f, 0.79f, 0.76f}, glass_low{0.16f, 0.22f, 0.32f}, glass_high{0.42f, 0.55f, 0.7f};
        const int lx = x % 64, ly = y % 64;
        const bool window = lx >= 8 && lx < 56 && ly >= 20 && ly < 50 && (lx < 31 || lx > 33);
        const bool frame = !window && lx >= 6 && lx < 58 && ly >= 18 && ly < 52;
        if (window) return mix(glass_low, glass_high, float(ly - 20) / 30.0f * 0.8f + 0.2f * rnd(x / 8, y / 64, 9));
        if (frame) return Rgb{0.35f, 0.36f, 0.38f};
        const bool band = ly < 4;
        return scale(wall, (band ? 0.7f : 1.0f) * (0.9f + 0.15f * fbm(float(x), float(y), 128, 31)));
    });
}

// Sky, v from 10 degrees below the horizon (0) to the zenith (1): haze at the horizon,
// deep blue above, soft clouds between.
TexsetTexture sky_texture() {
    return texture(64, 128, [](int x, int y) {
        const Rgb below{0.64f, 0.68f, 0.72f}, horizon{0.74f, 0.8f, 0.87f}, zenith{0.2f, 0.4f, 0.78f};
        const float v = (float(y) + 0.5f) / 128.0f, horizon_v = 0.1f;
        if (v < horizon_v) return mix(below, horizon, v / horizon_v);
        const float up = (v - horizon_v) / (1 - horizon_v);
        Rgb c = mix(horizon, zenith, std::pow(up, 0.6f));
        const float cloud = std::clamp((fbm(float(x), float(y) * 2.0f, 64, 41) - 0.5f) * 3.0f, 0.0f, 1.0f);
        const float band = up > 0.05f && up < 0.7f ? std::sin((up - 0.05f) / 0.65f * kPi) : 0.0f;
        return mix(c, Rgb{0.96f, 0.96f, 0.97f}, cloud * band * 0.8f);
    });
}

// A capture pad seen from above: dark deck, a ring of hazard stripes, a white rim, a cross.
TexsetTexture pad_texture() {
    return texture(128, 128, [](int x, int y) {
        const float u = (float(x) + 0.5f) / 64.0f - 1, v = (float(y) + 0.5f) / 64.0f - 1;
        const float r = std::sqrt(u * u + v * v), a = std::atan2(v, u);
        const Rgb deck{0.24f, 0.25f, 0.27f}, yellow{0.95f, 0.78f, 0.15f}, black{0.08f, 0.08f, 0.08f};
        if (r > 0.92f) return Rgb{0.92f, 0.92f, 0.92f};
        if (r > 0.7f && r < 0.86f) return (int(std::floor((a + kPi) / (2 * kPi) * 24)) & 1) ? yellow : black;
        if (r < 0.6f && (std::fabs(u) < 0.04f || std::fabs(v) < 0.04f)) return Rgb{0.9f, 0.9f, 0.9f};
        if (r > 0.22f && r < 0.27f) return yellow;
        return scale(deck, 0.9f + 0.2f * fbm(float(x), float(y), 128, 51));
    });
}

// Painted metal panels (tinted by their material): 2 m plates with dark seams and rivets.
TexsetTexture panel_texture() {
    return texture(64, 64, [](int x, int y) {
        const bool seam = (x % 32) < 1 || (y % 32) < 1;
        const bool rivet = ((x % 32) == 3 || (x % 32) == 28) && ((y % 32) == 3 || (y % 32) == 28);
        const bool stripe = (y % 32) >= 12 && (y % 32) < 18;
        const float wear = 0.9f + 0.15f * fbm(float(x), float(y), 64, 61);
        if (seam) return Rgb{0.35f, 0.35f, 0.35f};
        if (rivet) return Rgb{0.55f, 0.55f, 0.55f};
        return scale(Rgb{0.95f, 0.95f, 0.95f}, wear * (stripe ? 0.75f : 1.0f));
    });
}

// ---- meshes ----

enum class Uv { Planar, Disc, Sky };

struct Mapping {
    Uv kind = Uv::Planar;
    float size = 8.0f;  // metres a texture repeat covers (Planar), the disc's radius (Disc)
};

Vec3 v3(float x, float y, float z) { return {x, y, z}; }

std::array<float, 2> uv_of(const Vec3& p, const Vec3& n, const Mapping& map) {
    if (map.kind == Uv::Disc) return {p.x / (2 * map.size) + 0.5f, p.z / (2 * map.size) + 0.5f};
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az) return {p.x / map.size, p.z / map.size};
    if (ax >= az) return {p.z / map.size, p.y / map.size};
    return {p.x / map.size, p.y / map.size};
}

ObjWriteSubmesh& submesh(ObjWriteMesh& m, uint32_t material) {
    for (ObjWriteSubmesh& s : m.submeshes)
        if (s.material == material) return s;
    m.submeshes.push_back({material, {}, {}});
    return m.submeshes.back();
}

// One flat polygon (convex, corners in order), turned so it faces away from `ref` (or
// towards it when `inward`), fanned into triangles.
void poly(ObjWriteMesh& m, uint32_t material, std::vector<Vec3> pts, const Vec3& ref, const Mapping& map,
          bool inward = false) {
    Vec3 n{0, 0, 0}, c{0, 0, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3& a = pts[i];
        const Vec3& b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
        c = vec3_add(c, a);
    }
    c = vec3_scale(c, 1.0f / float(pts.size()));
    const float len = std::sqrt(vec3_dot(n, n));
    if (len < 1e-9f) return;
    n = vec3_scale(n, 1.0f / len);
    const bool away = vec3_dot(n, vec3_sub(c, ref)) >= 0;
    if (away == inward) {
        std::reverse(pts.begin(), pts.end());
        n = vec3_scale(n, -1.0f);
    }
    ObjWriteSubmesh& s = submesh(m, material);
    const uint16_t base = uint16_t(m.positions.size());
    for (const Vec3& p : pts) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv_of(p, n, map));
    }
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        s.indices.insert(s.indices.end(), {base, uint16_t(base + i), uint16_t(base + i + 1)});
}

// A box standing on y = 0 (footprint centred on the origin) with chamfered edges of width b;
// faces turned up (normal y > 0.5) take the top material.
ObjWriteMesh bevel_box(float hx, float hy, float hz, float b, uint32_t side, uint32_t top, const Mapping& map) {
    ObjWriteMesh m;
    const float h[3] = {hx, hy, hz};
    const Vec3 centre = v3(0, hy, 0);
    // The corner point of corner (s0, s1, s2) lying on the face of axis a.
    auto corner = [&](const int s[3], int a) {
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = float(s[k]) * (k == a ? h[k] : h[k] - b);
        return v3(p[0], p[1] + hy, p[2]);
    };
    auto material = [&](const std::vector<Vec3>& pts) {
        float y = 0;
        for (const Vec3& p : pts) y += p.y;
        return y / float(pts.size()) > 2 * hy - b * 0.5f ? top : side;
    };
    auto add = [&](std::vector<Vec3> pts) { poly(m, material(pts), pts, centre, map); };
    for (int a = 0; a < 3; ++a)
        for (int sa : {-1, 1}) {
            const int u = (a + 1) % 3, w = (a + 2) % 3;
            std::vector<Vec3> q;
            for (const auto& k : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                int s[3];
                s[a] = sa, s[u] = k.first, s[w] = k.second;
                q.push_back(corner(s, a));
            }
            add(q);
        }
    for (int a = 0; a < 3; ++a) {
        const int c = (a + 1) % 3, d = (a + 2) % 3;
        for (int sa : {-1, 1})
            for (int sc : {-1, 1}) {
                int lo[3], hi[3];
                lo[a] = hi[a] = sa, lo[c] = hi[c] = sc, lo[d] = -1, hi[d] = 1;
                add({corner(lo, a), corner(hi, a), corner(hi, c), corner(lo, c)});
            }
    }
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1}) {
                const int s[3] = {sx, sy, sz};
                add({corner(s, 0), corner(s, 1), corner(s, 2)});
            }
    return m;
}

// A flat n-sided disc standing on y = 0: radius r, height ht, a bevel b round its top edge.
ObjWriteMesh pad_mesh(float r, float ht, float b, int sides, uint32_t side, uint32_t top) {
    ObjWriteMesh m;
    const Vec3 centre = v3(0, ht * 0.5f, 0);
    const Mapping disc{Uv::Disc, r}, planar{Uv::Planar, 4.0f};
    auto ring = [&](float rad, float y) {
        std::vector<Vec3> pts;
        for (int i = 0; i < sides; ++i) {
            const float a = 2 * kPi * (float(i) + 0.5f) / float(sides);
            pts.push_back(v3(rad * std::cos(a), y, rad * std::sin(a)));
        }
        return pts;
    };
    const std::vector<Vec3> crown = ring(r - b, ht), shoulder = ring(r, ht - b), foot = ring(r, 0);
    poly(m, top, crown, v3(0, -1, 0), disc);
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        poly(m, top, {crown[size_t(i)], crown[size_t(j)], shoulder[size_t(j)], shoulder[size_t(i)]}, centre, disc);
        poly(m, side, {shoulder[size_t(i)], shoulder[size_t(j)], foot[size_t(j)], foot[size_t(i)]}, centre, planar);
    }
    return m;
}

// Ground: a grid of quads at y = 0 over [-half, half] square, facing up.
ObjWriteMesh ground_mesh(float half, int tiles) {
    ObjWriteMesh m;
    const float step = 2 * half / float(tiles);
    const Mapping map{Uv::Planar, 8.0f};
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j) {
            const float x0 = -half + step * float(i), z0 = -half + step * float(j);
            poly(m, 0, {v3(x0, 0, z0), v3(x0 + step, 0, z0), v3(x0 + step, 0, z0 + step), v3(x0, 0, z0 + step)},
                 v3(x0 + step / 2, -1, z0 + step / 2), map);
        }
    return m;
}

// The sky: a dome of radius r from 10 degrees below the horizon to the zenith, seen from
// inside; u goes four times round, v climbs with the elevation.
ObjWriteMesh sky_mesh(float r, int segments, int rings) {
    ObjWriteMesh m;
    ObjWriteSubmesh& s = submesh(m, 0);
    const float low = -10.0f * kPi / 180.0f;
    for (int k = 0; k <= rings; ++k) {
        const float e = low + (kPi / 2 - low) * float(k) / float(rings);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments);
            const Vec3 p = v3(r * std::cos(e) * std::cos(a), r * std::sin(e), r * std::cos(e) * std::sin(a));
            m.positions.push_back(p);
            m.normals.push_back(vec3_scale(p, -1.0f / r));
            m.uvs.push_back({4.0f * float(i) / float(segments), (e - low) / (kPi / 2 - low)});
        }
    }
    const int row = segments + 1;
    for (int k = 0; k < rings; ++k)
        for (int i = 0; i < segments; ++i) {
            const uint16_t a = uint16_t(k * row + i), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            // Counter-clockwise seen from the centre; the top ring closes on the zenith with
            // one triangle a segment.
            s.indices.insert(s.indices.end(), {a, b, c});
            if (k + 1 < rings) s.indices.insert(s.indices.end(), {b, d, c});
        }
    return m;
}

// A quarter of the colour glows of itself, so faces turned from the sun keep their texture.
ObjWriteColour colour(float r, float g, float b) {
    ObjWriteColour c;
    c.diffuse[0] = r, c.diffuse[1] = g, c.diffuse[2] = b, c.diffuse[3] = 1;
    c.emission[0] = 0.25f * r, c.emission[1] = 0.25f * g, c.emission[2] = 0.25f * b;
    return c;
}

ObjWriteObject object(const std::string& name, ObjWriteMesh mesh, std::vector<int32_t> textures,
                      std::vector<ObjWriteColour> colours) {
    ObjWriteObject o;
    o.name = name;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Vec3& p : mesh.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 c = vec3_scale(vec3_add(lo, hi), 0.5f), e = vec3_scale(vec3_sub(hi, lo), 0.5f);
    o.sphere[0] = c.x, o.sphere[1] = c.y, o.sphere[2] = c.z;
    o.sphere[3] = std::sqrt(vec3_dot(e, e));
    o.box[0] = e.x, o.box[1] = e.y, o.box[2] = e.z;
    o.meshes.push_back(std::move(mesh));
    o.material_textures = std::move(textures);
    o.material_colours = std::move(colours);
    return o;
}

// ---- layout ----

struct Kind {
    const char* name;
    float hx, hy, hz, bevel;
    int side_tex, top_tex;
    ObjWriteColour side, top;
    float tile;
};

const ObjWriteColour kConcrete = colour(0.85f, 0.84f, 0.82f), kRoof = colour(0.62f, 0.62f, 0.64f),
                     kFacade = colour(0.95f, 0.95f, 0.95f), kSand = colour(0.86f, 0.66f, 0.34f),
                     kTeam0 = colour(0.3f, 0.5f, 1.0f), kTeam1 = colour(1.0f, 0.3f, 0.32f);

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"stg_demo_wall_x", kArenaHalf + 2, 6.0f, 1.0f, 0.3f, T_CONCRETE, T_CONCRETE, kConcrete, kRoof, 8},
        {"stg_demo_wall_z", 1.0f, 6.0f, kArenaHalf, 0.3f, T_CONCRETE, T_CONCRETE, kConcrete, kRoof, 8},
        {"stg_demo_tower", 9, 11, 9, 0.6f, T_FACADE, T_CONCRETE, kFacade, kRoof, 8},
        {"stg_demo_block", 7, 7, 13, 0.6f, T_FACADE, T_CONCRETE, kFacade, kRoof, 8},
        {"stg_demo_hall", 12, 5, 7, 0.5f, T_CONCRETE, T_CONCRETE, kConcrete, kRoof, 8},
        {"stg_demo_cover", 3, 1.5f, 1.5f, 0.25f, T_PANEL, T_PANEL, kSand, kSand, 4},
        {"stg_demo_deck", 7.5f, 4, 5, 0.3f, T_CONCRETE, T_CONCRETE, kConcrete, kRoof, 8},
        {"stg_demo_base_wall_0", 24, 6, 2.5f, 0.5f, T_PANEL, T_CONCRETE, kTeam0, kRoof, 4},
        {"stg_demo_base_wall_1", 24, 6, 2.5f, 0.5f, T_PANEL, T_CONCRETE, kTeam1, kRoof, 4},
        {"stg_demo_base_tower_0", 3, 9, 3, 0.4f, T_PANEL, T_CONCRETE, kTeam0, kRoof, 4},
        {"stg_demo_base_tower_1", 3, 9, 3, 0.4f, T_PANEL, T_CONCRETE, kTeam1, kRoof, 4},
    };
    return k;
}

const Kind* kind_of(const std::string& name) {
    for (const Kind& k : kinds())
        if (name == k.name) return &k;
    return nullptr;
}

ArenaBlock block(const char* name, float x, float z) {
    const Kind* k = kind_of(name);
    return {name, x, z, k->hx, k->hy, k->hz};
}

// The pads: the control points A, B (its two zones side by side) and C and the two cores,
// where the objectives place them on the demo field.
struct Pad {
    const char* name;
    float x, z;
};
const Pad kPads[] = {{"stg_demo_pad", -27, -36},        {"stg_demo_pad_wide", 0, 27}, {"stg_demo_pad", 27, 36},
                     {"stg_demo_base_pad_0", 0, -90}, {"stg_demo_base_pad_1", 0, 90}};

}  // namespace

const std::vector<ArenaBlock>& arena_blocks() {
    // Buildings and cover stand on the flanks, clear of the lanes from the cores to the
    // points; each base has a wall behind its core and a tower either side.
    static const std::vector<ArenaBlock> b = {
        block("stg_demo_wall_x", 0, -(kArenaHalf + 1)), block("stg_demo_wall_x", 0, kArenaHalf + 1),
        block("stg_demo_wall_z", -(kArenaHalf + 1), 0), block("stg_demo_wall_z", kArenaHalf + 1, 0),
        block("stg_demo_tower", -80, -70),              block("stg_demo_tower", 80, 70),
        block("stg_demo_block", -86, 30),               block("stg_demo_block", 86, -30),
        block("stg_demo_hall", -65, 100),               block("stg_demo_hall", 65, -100),
        block("stg_demo_cover", 45, -70),               block("stg_demo_cover", -45, 70),
        block("stg_demo_cover", -55, -15),              block("stg_demo_cover", 55, 15),
        block("stg_demo_cover", 50, 50),                block("stg_demo_cover", -50, -50),
        // The deck west of point A, 8 m high: the moving floor at its east side is the way up
        // (tools/romtool/navi_writer.cpp links its top to the ground through the floor).
        block("stg_demo_deck", -47.5f, -25),
        block("stg_demo_base_wall_0", 0, -108),         block("stg_demo_base_wall_1", 0, 108),
        block("stg_demo_base_tower_0", -28, -100),      block("stg_demo_base_tower_0", 28, -100),
        block("stg_demo_base_tower_1", -28, 100),       block("stg_demo_base_tower_1", 28, 100),
    };
    return b;
}

void arena_objects(int first, std::vector<ObjWriteObject>& objects, std::vector<TexsetTexture>& textures) {
    textures.push_back(ground_texture());
    textures.push_back(concrete_texture());
    textures.push_back(facade_texture());
    textures.push_back(sky_texture());
    textures.push_back(pad_texture());
    textures.push_back(panel_texture());
    auto tex = [first](int t) { return int32_t(first + t); };
    objects.push_back(object("stg_demo_ground", ground_mesh(420, 14), {tex(T_GROUND)}, {colour(0.9f, 0.9f, 0.88f)}));
    ObjWriteColour sky = colour(0, 0, 0);  // lit by nothing but itself
    sky.emission[0] = sky.emission[1] = sky.emission[2] = 1;
    objects.push_back(object("stg_demo_sky", sky_mesh(400, 24, 8), {tex(T_SKY)}, {sky}));
    for (const Kind& k : kinds())
        objects.push_back(object(k.name, bevel_box(k.hx, k.hy, k.hz, k.bevel, 0, 1, {Uv::Planar, k.tile}),
                                 {tex(k.side_tex), tex(k.top_tex)}, {k.side, k.top}));
    const ObjWriteColour white = colour(1, 1, 1);
    objects.push_back(object("stg_demo_pad", pad_mesh(8, 0.08f, 0.04f, 16, 0, 1), {tex(T_CONCRETE), tex(T_PAD)},
                             {kConcrete, white}));
    objects.push_back(object("stg_demo_pad_wide", pad_mesh(14, 0.08f, 0.04f, 24, 0, 1),
                             {tex(T_CONCRETE), tex(T_PAD)}, {kConcrete, white}));
    objects.push_back(object("stg_demo_base_pad_0", pad_mesh(12, 0.08f, 0.04f, 24, 0, 1),
                             {tex(T_CONCRETE), tex(T_PAD)}, {kConcrete, kTeam0}));
    objects.push_back(object("stg_demo_base_pad_1", pad_mesh(12, 0.08f, 0.04f, 24, 0, 1),
                             {tex(T_CONCRETE), tex(T_PAD)}, {kConcrete, kTeam1}));
}

std::vector<ScnsWriteObject> arena_placements() {
    std::vector<ScnsWriteObject> out;
    auto place = [&](const std::string& name, float x, float z, uint16_t bits) {
        ScnsWriteObject o;
        o.name = name;
        o.matrix[3] = x;
        o.matrix[11] = z;
        o.bits = bits;
        out.push_back(o);
    };
    // The ground and the sky surround the camera: always drawn.
    place("stg_demo_ground", 0, 0, SCNS_ALWAYS);
    place("stg_demo_sky", 0, 0, SCNS_ALWAYS);
    for (const ArenaBlock& b : arena_blocks()) place(b.object, b.x, b.z, 0);
    for (const Pad& p : kPads) place(p.name, p.x, p.z, 0);
    return out;
}

FldWriteMesh arena_collision() {
    FldWriteMesh m;
    m.name = "fld_arena";
    m.cell_size = 16;
    for (const ArenaBlock& b : arena_blocks())
        fldw_add_box(m, {b.x - b.hx, 0, b.z - b.hz}, {b.x + b.hx, 2 * b.hy, b.z + b.hz}, 1);
    return m;
}
