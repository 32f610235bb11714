#include "score/class_art.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui2d/txt.h"
#include "score/score_tables.h"
#include "render/spr.h"
#include "ui2d/text_art.h"

namespace {

// The plates' ids by class: these descending and ascending stretches of 0x200E8..0x20118,
// in the order the cockpit's table uses.
struct Stretch {
    uint32_t from, to;  // inclusive; from > to runs downwards
};
constexpr Stretch kPlates[] = {{0x20107, 0x20103}, {0x20101, 0x200F8}, {0x200EC, 0x200E8}, {0x20113, 0x2010F},
                               {0x20118, 0x20114}, {0x2010C, 0x20108}, {0x200ED, 0x200F7}};

template <size_t N>
uint32_t id_of(const Stretch (&table)[N], int cls) {
    int n = std::clamp(cls, 0, kClassCount - 1);
    for (const Stretch& s : table) {
        const int len = int(s.from > s.to ? s.from - s.to : s.to - s.from) + 1;
        if (n < len) return s.from > s.to ? s.from - uint32_t(n) : s.from + uint32_t(n);
        n -= len;
    }
    return table[N - 1].to;
}

void put_at(SprWriteBank& bank, uint32_t id, SprWriteSprite sprite) {
    const size_t at = size_t(spr_id_index(id));
    if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    SprWriteSprite& slot = bank.sprites[at];
    if (!slot.name.empty() || slot.width > 0) return;  // another art's sprite stays
    slot = std::move(sprite);
}

uint32_t darker(uint32_t c) {
    auto ch = [c](int s) { return ((c >> s) & 0xFFu) * 5 / 8; };
    return 0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// A five-pointed star (inner radius 0.4 of the outer) around its centre, radius r, a point up.
bool in_star(float u, float v, float r) {
    constexpr float kStep = 1.2566371f, kHalf = 0.6283185f;  // 72 and 36 degrees
    const float d = std::sqrt(u * u + v * v);
    if (d < 1e-4f) return true;
    float k = std::fmod(std::atan2(u, -v) + 6.2831853f + kHalf, kStep) - kHalf;
    k = std::fabs(k);
    // The edge from the point (0, r) to the inner corner at 36 degrees, met along angle k.
    const float ri = 0.4f * r, ex = ri * std::sin(kHalf), ey = ri * std::cos(kHalf) - r;
    const float dx = std::sin(k), dy = std::cos(k);
    const float t = (0.0f * ey - r * ex) / (dx * ey - dy * ex);
    return d <= t;
}

}  // namespace

uint32_t class_art_plate_id(int cls) { return id_of(kPlates, cls); }
uint32_t class_art_icon_id(int cls) { return uint32_t(class_emblem_sprite(cls)); }

uint32_t class_art_colour(int cls) {
    static const uint32_t k[8] = {0xFF5A6270u, 0xFF2A7A48u, 0xFF2858B0u, 0xFFB02828u,
                                  0xFF287890u, 0xFF9A7418u, 0xFF6A34A0u, 0xFF801830u};
    return k[std::clamp(class_row(cls).group, 0, 7)];
}

bool class_art_add_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    // Eight to a row with a clear texel between cells against filtering: the plates' rows
    // above, the icons' below.
    constexpr int kCols = 8, kRows = (kClassCount + kCols - 1) / kCols;
    constexpr int pw = CLASS_ART_PLATE_W + 2, ph = CLASS_ART_PLATE_H + 2, iw = CLASS_ART_ICON + 2;
    constexpr uint32_t tw = uint32_t(kCols * std::max(pw, iw)), th = uint32_t(kRows * (ph + iw));
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    auto ink_line = [&](const char* text, int cell, int cx, int top, int box_w) {
        std::vector<uint8_t> a(size_t(box_w) * size_t(cell), 0);
        if (!f) return;
        ok = text_art_draw(f, text, cell, 0, 0, a, box_w, cell) && ok;
        const int w = std::clamp(text_art_width(f, text, cell), 1, box_w);
        const int x0 = cx - w / 2;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < w; ++x)
                if (const uint32_t v = a[size_t(y) * size_t(box_w) + size_t(x)]) {
                    uint32_t& d = px[size_t(top + y) * tw + size_t(x0 + x)];
                    // White over the plate, mixed by the glyph's cover.
                    auto mix = [&](int s) { return (((d >> s) & 0xFFu) * (255 - v) + 255 * v) / 255; };
                    d = 0xFF000000u | mix(16) << 16 | mix(8) << 8 | mix(0);
                }
    };
    const int icons_top = kRows * ph;
    for (int c = 0; c < kClassCount; ++c) {
        const uint32_t fill = class_art_colour(c), rim = darker(fill);
        const char* name = class_row(c).name;
        // The plate: a bar with a darker rim, the name centred.
        const int px0 = (c % kCols) * pw + 1, py0 = (c / kCols) * ph + 1;
        for (int y = 0; y < CLASS_ART_PLATE_H; ++y)
            for (int x = 0; x < CLASS_ART_PLATE_W; ++x) {
                const bool edge = x < 2 || y < 2 || x >= CLASS_ART_PLATE_W - 2 || y >= CLASS_ART_PLATE_H - 2;
                px[size_t(py0 + y) * tw + size_t(px0 + x)] = edge ? rim : fill;
            }
        ink_line(name, CLASS_ART_PLATE_CELL, px0 + CLASS_ART_PLATE_W / 2, py0 + (CLASS_ART_PLATE_H - CLASS_ART_PLATE_CELL) / 2,
                 CLASS_ART_PLATE_W);
        put_at(bank, class_art_plate_id(c),
               {std::string("class_plate_") + name, 0, float(px0), float(py0), float(CLASS_ART_PLATE_W), float(CLASS_ART_PLATE_H)});
        // The icon: a badge with rounded corners, a light rim, the star above the name.
        const int ix0 = (c % kCols) * iw + 1, iy0 = icons_top + (c / kCols) * iw + 1;
        constexpr float R = 6.0f, S = float(CLASS_ART_ICON);
        for (int y = 0; y < CLASS_ART_ICON; ++y)
            for (int x = 0; x < CLASS_ART_ICON; ++x) {
                const float u = float(x) + 0.5f, v = float(y) + 0.5f;
                const float dx = std::max({R - u, u - (S - R), 0.0f}), dy = std::max({R - v, v - (S - R), 0.0f});
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > R) continue;
                uint32_t colour = d > R - 2.0f || u < 2 || v < 2 || u > S - 2 || v > S - 2 ? 0xFFE8ECF0u : fill;
                if (in_star(u - S / 2, v - 9.0f, 6.5f)) colour = CLASS_ART_STAR;
                px[size_t(iy0 + y) * tw + size_t(ix0 + x)] = colour;
            }
        ink_line(name, CLASS_ART_ICON_CELL, ix0 + CLASS_ART_ICON / 2, iy0 + CLASS_ART_ICON - CLASS_ART_ICON_CELL - 3,
                 CLASS_ART_ICON - 4);
        put_at(bank, class_art_icon_id(c),
               {std::string("class_icon_") + name, 0, float(ix0), float(iy0), float(CLASS_ART_ICON), float(CLASS_ART_ICON)});
    }
    // The sprites above named texture 0 as a placeholder: point them at this one.
    const int tex = int(bank.textures.size());
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("class_art");
    for (int c = 0; c < kClassCount; ++c)
        for (uint32_t id : {class_art_plate_id(c), class_art_icon_id(c)}) {
            SprWriteSprite& s = bank.sprites[size_t(spr_id_index(id))];
            if (s.name.rfind("class_", 0) == 0) s.texture = tex;
        }
    return ok;
}
