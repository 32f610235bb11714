// The demo stage's map picture, drawn from the arena itself: the paving with a faint grid
// every 20 m, the lanes between the cores and the points, each block's footprint as seen
// from above (its roof, outline and shadow; the bases' walls and towers in their team's
// colour) and the pads the points and cores stand on. The map window draws it under the
// points' and cores' own icons, on the briefing map of the sortie and on the battle's minimap.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "arena.h"
#include "hud/map_art.h"
#include "romtool.h"
#include "render/spr_write.h"

namespace {

// Where the map places the world: pixel = offset + scale * metres (the stage row of stage 0).
constexpr float kScale = 2.5f, kOffset = 255.0f;
constexpr int kSize = kMapArtSize;

uint32_t argb(int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}
int red(uint32_t c) { return int(c >> 16 & 0xFF); }
int green(uint32_t c) { return int(c >> 8 & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }
uint32_t shade(uint32_t c, int d) { return argb(red(c) + d, green(c) + d, blue(c) + d); }
uint32_t blend(uint32_t a, uint32_t b, float t) {
    return argb(int(float(red(a)) + (float(red(b)) - float(red(a))) * t), int(float(green(a)) + (float(green(b)) - float(green(a))) * t),
                int(float(blue(a)) + (float(blue(b)) - float(blue(a))) * t));
}
float px(float metres) { return kOffset + kScale * metres; }

struct Canvas {
    std::vector<uint32_t> p;
    int w, h;
    void rect(float x0, float y0, float x1, float y1, uint32_t c) {
        for (int y = std::max(0, int(std::floor(y0))); y < std::min(kSize, int(std::ceil(y1))); ++y)
            for (int x = std::max(0, int(std::floor(x0))); x < std::min(w, int(std::ceil(x1))); ++x) p[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    // A ring between radii r0 and r1 (r0 0: a disc) about (cx, cy).
    void ring(float cx, float cy, float r0, float r1, uint32_t c) {
        for (int y = std::max(0, int(cy - r1) - 1); y <= std::min(kSize - 1, int(cy + r1) + 1); ++y)
            for (int x = std::max(0, int(cx - r1) - 1); x <= std::min(w - 1, int(cx + r1) + 1); ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                if (d >= r0 && d <= r1) p[size_t(y) * size_t(w) + size_t(x)] = c;
            }
    }
};

// Team colours of the bases' blocks, by their objects' names.
uint32_t roof_of(const std::string& object) {
    if (object.find("_0") != std::string::npos && object.find("base") != std::string::npos) return 0xFF3C64C8u;
    if (object.find("_1") != std::string::npos && object.find("base") != std::string::npos) return 0xFFC83C40u;
    if (object.find("cover") != std::string::npos) return 0xFFB89A5Cu;   // sand-coloured panels
    if (object.find("wall") != std::string::npos) return 0xFF9CA0A4u;    // the perimeter
    return 0xFFB4B8BEu;                                                  // concrete roofs
}

float pad_radius(const std::string& object) {
    if (object == "stg_demo_pad_wide") return 14;
    if (object.rfind("stg_demo_base_pad", 0) == 0) return 12;
    return 8;
}

void paint_map(Canvas& c) {
    // The paving: the map's ground colour, a faint grid every 20 m through the origin (a
    // line a shade off the ground's colour, so that it reads as paving too).
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float mx = (float(x) + 0.5f - kOffset) / kScale, mz = (float(y) + 0.5f - kOffset) / kScale;
            const bool grid = std::fabs(std::remainder(mx, 20.0f)) < 0.25f || std::fabs(std::remainder(mz, 20.0f)) < 0.25f;
            c.p[size_t(y) * size_t(c.w) + size_t(x)] = grid ? shade(MAP_ART_GROUND, 8) : MAP_ART_GROUND;
        }
    // The lanes: from each core to the points, 6 m wide, a little lighter than the paving.
    std::vector<ScnsWriteObject> pads;
    for (const ScnsWriteObject& o : arena_placements())
        if (o.name.find("_pad") != std::string::npos) pads.push_back(o);
    const uint32_t lane = blend(MAP_ART_GROUND, 0xFF707860u, 0.35f);
    for (const ScnsWriteObject& a : pads)
        for (const ScnsWriteObject& b : pads) {
            if (&a == &b || a.name.find("base") == std::string::npos || b.name.find("base") != std::string::npos) continue;
            const float ax = px(a.matrix[3]), az = px(a.matrix[11]), bx = px(b.matrix[3]), bz = px(b.matrix[11]);
            const float len = std::hypot(bx - ax, bz - az);
            for (float t = 0; t <= len; t += 1.0f) c.ring(ax + (bx - ax) * t / len, az + (bz - az) * t / len, 0, 3.0f * kScale, lane);
        }
    // The blocks: a shadow to the lower right, the roof, a dark outline and a lit upper edge.
    const float shadow = 1.2f * kScale;
    for (const ArenaBlock& b : arena_blocks())
        c.rect(px(b.x - b.hx) + shadow, px(b.z - b.hz) + shadow, px(b.x + b.hx) + shadow, px(b.z + b.hz) + shadow, shade(MAP_ART_GROUND, -18));
    for (const ArenaBlock& b : arena_blocks()) {
        const float x0 = px(b.x - b.hx), z0 = px(b.z - b.hz), x1 = px(b.x + b.hx), z1 = px(b.z + b.hz);
        const uint32_t roof = roof_of(b.object);
        c.rect(x0, z0, x1, z1, shade(roof, -90));
        c.rect(x0 + 1.5f, z0 + 1.5f, x1 - 1.5f, z1 - 1.5f, roof);
        c.rect(x0 + 1.5f, z0 + 1.5f, x1 - 1.5f, z0 + 3.0f, shade(roof, 30));
        if (b.hx > 5 && b.hz > 5)  // a roof's plant in the middle of the larger buildings
            c.rect(px(b.x - b.hx * 0.3f), px(b.z - b.hz * 0.3f), px(b.x + b.hx * 0.3f), px(b.z + b.hz * 0.3f), shade(roof, -30));
    }
    // The pads: a concrete disc with a light rim (the bases' in their team's colour).
    for (const ScnsWriteObject& o : pads) {
        const float x = px(o.matrix[3]), z = px(o.matrix[11]), r = pad_radius(o.name) * kScale;
        const uint32_t rim = o.name == "stg_demo_base_pad_0" ? 0xFF6090FFu : o.name == "stg_demo_base_pad_1" ? 0xFFFF6870u : 0xFFD8DCD0u;
        c.ring(x, z, 0, r, 0xFF58605Cu);
        c.ring(x, z, r - 2.0f, r, rim);
        c.ring(x, z, r * 0.55f - 1.0f, r * 0.55f, shade(rim, -40));
    }
    // The map's edge: the ground goes on past it to the walls.
    c.rect(0, 0, float(kSize), 2, shade(MAP_ART_GROUND, 30));
    c.rect(0, float(kSize) - 2, float(kSize), float(kSize), shade(MAP_ART_GROUND, 30));
    c.rect(0, 0, 2, float(kSize), shade(MAP_ART_GROUND, 30));
    c.rect(float(kSize) - 2, 0, float(kSize), float(kSize), shade(MAP_ART_GROUND, 30));
}

}  // namespace

SprWriteBank stage_map_bank() {
    SprWriteBank bank = map_art_stage_bank();
    if (bank.textures.empty() || bank.textures[0].levels.empty()) return bank;
    TexsetLevel& lv = bank.textures[0].levels[0];
    Canvas c{std::vector<uint32_t>(size_t(lv.width) * lv.height), int(lv.width), int(lv.height)};
    // Read the picture back top row first (the level stores rows from the bottom), so that
    // the core pictures below the map stay as the map art drew them.
    for (uint32_t y = 0; y < lv.height; ++y)
        for (uint32_t x = 0; x < lv.width; ++x) {
            const uint8_t* q = lv.data.data() + (size_t(lv.height - 1 - y) * lv.width + x) * 4;
            c.p[size_t(y) * lv.width + x] = uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
        }
    paint_map(c);
    lv = spr_rgba_level(lv.width, lv.height, c.p);
    return bank;
}
