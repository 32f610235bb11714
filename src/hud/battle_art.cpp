// The battle HUD module's demo art: flat colours and simple shapes, so a drawn frame can be
// checked by its pixels.
#include "hud/battle_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "hud/hud_counters.h"
#include "ui2d/txt.h"
#include "render/spr.h"
#include "ui2d/text_art.h"

namespace {
constexpr uint32_t kTexW = 256, kTexH = 192;

struct Cell {
    const char* name;
    uint32_t x, y, w, h;  // the sprite; flat cells are filled one texel wider all round
};
// Sprites of the art's texture. Flat cells carry a one-texel border of their own colour:
// scaled up and filtered, their edges would otherwise pick up their neighbours' colours.
const Cell kCells[] = {
    {"hud_wipe01", 1, 1, 64, 64},        {"hud_kirikae", 67, 1, 64, 64},
    {"hud_kirikae_cust", 133, 1, 64, 64}, {"hud_cursor", 200, 0, 32, 32},
    {"hud_gauge_plate", 1, 67, 128, 32}, {"hud_logo_zarn", 0, 128, 64, 64},
    {"hud_logo_dv9", 64, 128, 64, 64},  {"hud_logo_font", 128, 128, 64, 64},
    {"hud_gauge_trail", 1, 103, 14, 14}, {"hud_gauge_under", 17, 103, 14, 14},
    {"hud_gauge_warn", 33, 103, 14, 14}, {"hud_gauge_np", 49, 103, 14, 14},
    {"hud_gauge_mark", 65, 103, 14, 14}, {"hud_gauge_base", 81, 103, 14, 14},
    {"hud_gauge_yellow", 97, 103, 14, 14},
};
enum {
    P_WIPE01, P_KIRIKAE, P_KIRIKAE_CUST, P_CURSOR, P_PANEL, P_ZARN, P_DV9, P_FONT,
    P_TRAIL, P_UNDER, P_WARN, P_NP, P_MARK, P_BASE, P_YELLOW,
};

void fill(std::vector<uint32_t>& px, const Cell& c, uint32_t colour) {
    for (uint32_t y = 0; y < c.h + 2; ++y)
        for (uint32_t x = 0; x < c.w + 2; ++x) px[size_t(c.y - 1 + y) * kTexW + c.x - 1 + x] = colour;
}

template <class Inside>
void shape(std::vector<uint32_t>& px, const Cell& c, uint32_t colour, Inside inside) {
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x)
            if (inside(float(x) + 0.5f - float(c.w) / 2, float(y) + 0.5f - float(c.h) / 2))
                px[size_t(c.y + y) * kTexW + c.x + x] = colour;
}

AetWPicture picture(int cell) { return {uint16_t(kCells[cell].w), uint16_t(kCells[cell].h), 1, {kCells[cell].name}}; }

AetWLayer pic_layer(const std::string& name, int item, float start, float end) {
    AetWLayer l;
    l.name = name;
    l.item = item;
    l.start = start;
    l.end = end;
    return l;
}

AetWLayer comp_layer(const std::string& name, int comp, float end) {
    AetWLayer l;
    l.name = name;
    l.kind = 3;
    l.item = comp;
    l.start = 0;
    l.end = end;
    return l;
}

// A scene of the battle art: its name, length in frames, size and pictures.
AetWScene art_scene(const char* name, float end, float w, float h, std::vector<AetWPicture> pictures) {
    AetWScene s;
    s.name = name;
    s.end = end;
    s.width = int32_t(w);
    s.height = int32_t(h);
    s.pictures = std::move(pictures);
    return s;
}

// A layer held still with its anchor (ax, ay) at (x, y).
void hold(AetWLayer& l, float ax, float ay, float x, float y) {
    l.keys.anchor_x = AetWTrack::constant(ax);
    l.keys.anchor_y = AetWTrack::constant(ay);
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
}

// A linear track from a to b over [t0, t1].
AetWTrack ramp(float t0, float a, float t1, float b) {
    const float slope = (b - a) / (t1 - t0);
    return AetWTrack{{t0, a, slope, t1, b, slope}};
}

// One wipe composition: the covering layer grows from one side, the uncovering one
// shrinks towards the other. axis 0 horizontal, 1 vertical, 2 from the centre.
AetWComp wipe_comp(int picture_index, int axis) {
    const float sx = kBattleArtWidth / 64, sy = kBattleArtHeight / 64;
    AetWLayer cover = pic_layer("cover", picture_index, 0, kWipePointFrame + 1);
    AetWLayer uncover = pic_layer("uncover", picture_index, kWipePointFrame, kWipeEndFrame + 1);
    if (axis == 2) {
        for (AetWLayer* l : {&cover, &uncover}) {
            l->keys.anchor_x = l->keys.anchor_y = AetWTrack::constant(32);
            l->keys.pos_x = AetWTrack::constant(kBattleArtWidth / 2);
            l->keys.pos_y = AetWTrack::constant(kBattleArtHeight / 2);
        }
        cover.keys.scale_x = ramp(0, 0, kWipePointFrame, sx);
        cover.keys.scale_y = ramp(0, 0, kWipePointFrame, sy);
        uncover.keys.scale_x = ramp(kWipePointFrame, sx, kWipeEndFrame, 0);
        uncover.keys.scale_y = ramp(kWipePointFrame, sy, kWipeEndFrame, 0);
    } else if (axis == 0) {
        cover.keys.scale_y = uncover.keys.scale_y = AetWTrack::constant(sy);
        cover.keys.scale_x = ramp(0, 0, kWipePointFrame, sx);
        uncover.keys.anchor_x = AetWTrack::constant(64);
        uncover.keys.pos_x = AetWTrack::constant(kBattleArtWidth);
        uncover.keys.scale_x = ramp(kWipePointFrame, sx, kWipeEndFrame, 0);
    } else {
        cover.keys.scale_x = uncover.keys.scale_x = AetWTrack::constant(sx);
        cover.keys.scale_y = ramp(0, 0, kWipePointFrame, sy);
        uncover.keys.anchor_y = AetWTrack::constant(64);
        uncover.keys.pos_y = AetWTrack::constant(kBattleArtHeight);
        uncover.keys.scale_y = ramp(kWipePointFrame, sy, kWipeEndFrame, 0);
    }
    return AetWComp{{cover, uncover}};
}

}  // namespace

void battle_art_add_sprites(SprWriteBank& bank) {
    std::vector<uint32_t> px(size_t(kTexW) * kTexH, 0);
    fill(px, kCells[P_WIPE01], BATTLE_ART_WIPE01);
    fill(px, kCells[P_KIRIKAE], BATTLE_ART_KIRIKAE);
    fill(px, kCells[P_KIRIKAE_CUST], BATTLE_ART_KIRIKAE_CUST);
    shape(px, kCells[P_CURSOR], BATTLE_ART_CURSOR, [](float x, float y) {
        const float r = std::sqrt(x * x + y * y);
        return r <= 15.5f && r >= 11.0f;
    });
    fill(px, kCells[P_PANEL], BATTLE_ART_PANEL);
    const uint32_t gauge_colours[] = {BATTLE_ART_TRAIL, BATTLE_ART_UNDER, BATTLE_ART_WARN, BATTLE_ART_NP,
                                      BATTLE_ART_MARK,  BATTLE_ART_BASE,  BATTLE_ART_YELLOW};
    for (int i = 0; i < 7; ++i) fill(px, kCells[P_TRAIL + i], gauge_colours[i]);
    shape(px, kCells[P_ZARN], BATTLE_ART_ZARN, [](float x, float y) { return x * x + y * y <= 30.0f * 30.0f; });
    shape(px, kCells[P_DV9], BATTLE_ART_DV9, [](float x, float y) { return std::fabs(x) + std::fabs(y) <= 31.0f; });
    shape(px, kCells[P_FONT], BATTLE_ART_FONT, [](float x, float y) {
        return std::fabs(x) <= 30.0f && std::fabs(y) <= 20.0f;
    });
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(kTexW, kTexH, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_battle_art");
    for (const Cell& c : kCells)
        bank.sprites.push_back({c.name, tex, float(c.x), float(c.y), float(c.w), float(c.h)});
}

bool battle_art_add_digits(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    // The gauge panel's two sets, the information panel's happening count (its ten digits
    // only: the id after them is a happening's icon) and the bunker time's two (the last 30
    // seconds and the rest).
    constexpr struct {
        uint32_t first;
        int glyphs;
    } kSets[5] = {{0x204D7u, 11}, {0x204E2u, 11}, {kBattleArtHappeningDigits, 10}, {0x20CA9u, 10}, {0x20CB3u, 10}};
    constexpr int kCell = kBattleArtDigitCell, kGlyphs = 11;
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    // One cell per glyph in a row, a texel of clear ground between them against filtering.
    const uint32_t cw = uint32_t(kCell), tw = (cw + 2) * kGlyphs, th = uint32_t(kCell) + 2;
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    int widths[kGlyphs] = {};
    for (int g = 0; g < kGlyphs; ++g) {
        // The last cell (the ':' of a format) is the sets' filler: an unlit zero, so a
        // figure padded to its places reads "007" with the pad faint.
        const bool filler = g == kGlyphs - 1;
        const char text[2] = {filler ? '0' : char('0' + g), 0};
        std::vector<uint8_t> ink(size_t(cw) * cw, 0);
        if (f) {
            ok = text_art_draw(f, text, kCell, 0, 0, ink, kCell, kCell) && ok;
            widths[g] = std::clamp(text_art_width(f, text, kCell), 1, kCell);
        }
        for (uint32_t y = 0; y < cw; ++y)
            for (uint32_t x = 0; x < cw; ++x) {
                uint32_t a = ink[size_t(y) * cw + x];
                if (filler) a = a * kBattleArtFillerAlpha / 255;
                if (a) px[size_t(y + 1) * tw + (cw + 2) * uint32_t(g) + 1 + x] = a << 24 | 0xFFFFFFu;
            }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_digits");
    for (const auto& set : kSets)
        for (int g = 0; g < set.glyphs; ++g) {
            const uint32_t first = set.first;
            const size_t at = size_t(spr_id_index(first + uint32_t(g)));
            if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
            SprWriteSprite& slot = bank.sprites[at];
            if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
            char name[24];
            std::snprintf(name, sizeof name, "hud_digit_%05X", unsigned(first + uint32_t(g)));
            slot = {name, tex, float((kCell + 2) * g + 1), 1, float(std::max(widths[g], 1)), float(kCell)};
        }
    return ok;
}

void battle_art_add_happening_icons(SprWriteBank& bank) {
    constexpr int kPx = kBattleArtHappeningIconPx, kStride = kPx + 2;
    const uint32_t tw = uint32_t(kStride * 5), th = uint32_t(kStride);
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    for (int k = 0; k < 5; ++k) {
        // A disc in the kind's colour with a white rim and a white bar across its middle.
        const int x0 = kStride * k + 1;
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x) {
                const float dx = float(x) + 0.5f - kPx / 2.0f, dy = float(y) + 0.5f - kPx / 2.0f, r = kPx / 2.0f;
                const float d2 = dx * dx + dy * dy;
                if (d2 > r * r) continue;
                const bool rim = d2 > (r - 2) * (r - 2), bar = std::fabs(dy) < 2 && std::fabs(dx) < r - 5;
                px[size_t(1 + y) * tw + size_t(x0 + x)] = rim || bar ? 0xFFFFFFFFu : kBattleArtHappeningColours[k];
            }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_happening_icons");
    for (int k = 0; k < 5; ++k) {
        const uint32_t id = hud_happening_icon_sprite(uintptr_t(k + 1));
        const size_t at = size_t(spr_id_index(id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
        char name[32];
        std::snprintf(name, sizeof name, "hud_happening_%d", k + 1);
        slot = {name, tex, float(kStride * k + 1), 1, float(kPx), float(kPx)};
    }
}

bool battle_art_add_place_icons(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    constexpr int kPx = kBattleArtDigitCell, kStride = kPx + 2, kPlaces = 10, kCells = kPlaces + 4;
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    const uint32_t tw = uint32_t(kStride * kCells), th = uint32_t(kStride);
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    int widths[kCells] = {};
    for (int i = 0; i < kCells; ++i) {
        const bool place = i < kPlaces;
        const int x0 = kStride * i + 1, y0 = 1;
        const uint32_t ground = i == 0 ? BATTLE_ART_GOLD : i == 1 ? BATTLE_ART_SILVER : i == 2 ? BATTLE_ART_BRONZE : BATTLE_ART_PLACE;
        if (place)
            for (int y = 0; y < kPx; ++y)
                for (int x = 0; x < kPx; ++x) {
                    const float dx = float(x) + 0.5f - kPx / 2.0f, dy = float(y) + 0.5f - kPx / 2.0f;
                    if (dx * dx + dy * dy <= (kPx / 2.0f) * (kPx / 2.0f)) px[size_t(y0 + y) * tw + size_t(x0 + x)] = ground;
                }
        const std::string text = place ? std::to_string(i + 1) : kBattleArtSuffixes[i - kPlaces].text;
        const int size = place ? kBattleArtPlaceFigure : kBattleArtSuffixPx;
        std::vector<uint8_t> ink(size_t(kPx) * kPx, 0);
        widths[i] = kPx;
        if (f) {
            const int w = text_art_width(f, text.c_str(), size);
            // A figure centred on its disc; a suffix from the cell's left, on the icon's foot.
            const int x = place ? (kPx - w) / 2 : 0, y = place ? (kPx - size) / 2 : kPx - size;
            ok = text_art_draw(f, text.c_str(), size, x, y, ink, kPx, kPx) && ok;
            if (!place) widths[i] = std::clamp(w + 1, 1, kPx);
        }
        for (int y = 0; y < kPx; ++y)
            for (int x = 0; x < kPx; ++x)
                if (const uint32_t a = ink[size_t(y) * kPx + size_t(x)]) {
                    uint32_t& d = px[size_t(y0 + y) * tw + size_t(x0 + x)];
                    if (!place) {
                        d = a << 24 | 0xFFFFFFu;  // white by its coverage
                        continue;
                    }
                    // The figure's black over the disc, by its coverage.
                    d = text_art_ink_black(d, a);
                }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_place_icons");
    for (int i = 0; i < kCells; ++i) {
        const bool place = i < kPlaces;
        const uint32_t id = place ? kBattleArtPlaceIcons + uint32_t(i) : kBattleArtSuffixes[i - kPlaces].id;
        const size_t at = size_t(spr_id_index(id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
        const std::string name = place ? "hud_place_" + std::to_string(i + 1) : std::string("hud_suffix_") + kBattleArtSuffixes[i - kPlaces].text;
        slot = {name, tex, float(kStride * i + 1), 1, float(widths[i]), float(kPx)};
    }
    return ok;
}

bool battle_art_add_gauge_icons(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    struct Icon {
        uint32_t id;
        std::string name, text;
        int w, h, size;
        uint32_t ground;
        bool disc;  // a disc with a white rim and a white letter; else a plate with a black word
    };
    std::vector<Icon> icons;
    const uint32_t levels[4] = {BATTLE_ART_LEVEL0, BATTLE_ART_LEVEL1, BATTLE_ART_LEVEL2, BATTLE_ART_LEVEL3};
    for (int d = 0; d < 4; ++d)
        icons.push_back({kBattleArtDifficultyIcons + uint32_t(d), "hud_difficulty_" + std::to_string(d), kBattleArtDifficultyWords[d],
                         kBattleArtDifficultyW, kBattleArtDigitCell, kBattleArtDifficultyPx, levels[d], false});
    for (int team = 0; team < 2; ++team)
        for (int n = 0; n < 8; ++n) {
            const std::string letter(1, char('A' + n));
            icons.push_back({kBattleArtPlantIcons + uint32_t(8 * team + n), std::string(team ? "hud_plant_r" : "hud_plant_b") + letter,
                             letter, kBattleArtPlantPx, kBattleArtPlantPx, kBattleArtPlantLetterPx,
                             team ? uint32_t(BATTLE_ART_KIRIKAE_CUST) : uint32_t(BATTLE_ART_WIPE01), true});
        }
    for (int warn = 1; warn >= 0; --warn)
        icons.push_back({kBattleArtRemainingLabel + uint32_t(1 - warn), warn ? "hud_remaining_warn" : "hud_remaining", "残り",
                         kBattleArtRemainingW, kBattleArtRemainingH, kBattleArtRemainingPx, warn ? 0xFFFF4646u : 0xFFE6E6E6u,
                         false});
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    // One row of cells, two texels of clear ground between them against filtering.
    uint32_t tw = 0, th = 0;
    for (const Icon& i : icons) {
        tw += uint32_t(i.w) + 2;
        th = std::max(th, uint32_t(i.h) + 2);
    }
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    std::vector<int> left;
    int x0 = 1;
    for (const Icon& i : icons) {
        left.push_back(x0);
        const float r = float(i.w) / 2.0f;
        for (int y = 0; y < i.h; ++y)
            for (int x = 0; x < i.w; ++x) {
                const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r, d2 = dx * dx + dy * dy;
                if (i.disc && d2 > r * r) continue;
                const bool rim = i.disc && d2 > (r - 1.5f) * (r - 1.5f);
                px[size_t(1 + y) * tw + size_t(x0 + x)] = rim ? 0xFFFFFFFFu : i.ground;
            }
        std::vector<uint8_t> ink(size_t(i.w) * size_t(i.h), 0);
        if (f) {
            const int w = text_art_width(f, i.text.c_str(), i.size);
            // A letter sits a texel high on its disc (the font's cell has more room under the line).
            ok = text_art_draw(f, i.text.c_str(), i.size, (i.w - w) / 2, (i.h - i.size) / 2 - (i.disc ? 1 : 0), ink, i.w, i.h) && ok;
        }
        for (int y = 0; y < i.h; ++y)
            for (int x = 0; x < i.w; ++x)
                if (const uint32_t a = ink[size_t(y) * size_t(i.w) + size_t(x)]) {
                    uint32_t& d = px[size_t(1 + y) * tw + size_t(x0 + x)];
                    if (!i.disc) {
                        d = text_art_ink_black(d, a);
                        continue;
                    }
                    // The letter's white over the disc, by its coverage.
                    auto mix = [a](uint32_t c, int shift) { return ((c >> shift & 0xFF) * (255 - a) + 255 * a) / 255 << shift; };
                    d = 0xFF000000u | mix(d, 16) | mix(d, 8) | mix(d, 0);
                }
        x0 += i.w + 2;
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_gauge_icons");
    for (size_t k = 0; k < icons.size(); ++k) {
        const Icon& i = icons[k];
        const size_t at = size_t(spr_id_index(i.id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
        slot = {i.name, tex, float(left[k]), 1, float(i.w), float(i.h)};
    }
    return ok;
}

AetWScene battle_art_wipe_scene() {
    AetWScene s = art_scene("wipe", kWipeEndFrame + 1, kBattleArtWidth, kBattleArtHeight,
                            {picture(P_WIPE01), picture(P_KIRIKAE), picture(P_KIRIKAE_CUST)});
    s.comps = {wipe_comp(0, 0), wipe_comp(1, 1), wipe_comp(2, 2)};
    AetWComp root;
    const char* names[] = {"wipe01", "kirikae", "kirikae_cust"};
    for (int i = 0; i < 3; ++i) {
        AetWLayer l = comp_layer(names[i], i, kWipeEndFrame + 1);
        l.markers = {{kWipePointFrame, "point"}};
        root.layers.push_back(l);
    }
    s.comps.push_back(root);
    return s;
}

AetWScene battle_art_cursor_scene() {
    AetWScene s = art_scene("touch_cursor", 21, 64, 64, {picture(P_CURSOR)});
    AetWLayer ring = pic_layer("ring", 0, 0, 21);
    hold(ring, 16, 16, 32, 32);
    ring.keys.scale_x = ring.keys.scale_y = ramp(0, 0.5f, 20, 2.0f);
    ring.keys.opacity = ramp(0, 1, 20, 0);
    s.comps = {AetWComp{{ring}}};
    return s;
}

AetWScene battle_art_wait_scene() {
    AetWScene s = art_scene("wait_entry", 60, kBattleArtWidth, kBattleArtHeight, {picture(P_PANEL)});
    struct Row {
        const char* comp;
        std::vector<const char*> nodes;
    };
    const Row rows[] = {{"wait_entry", {"entry_DM"}},
                        {"uni_wait_entry", {"entry_DM"}},
                        {"ev1_wait_entry", {"entry_ev_DM"}},
                        {"ev2_wait_entry", {"entry_vova_DM", "entry_ziv_DM"}}};
    AetWComp root;
    for (const Row& r : rows) {
        AetWComp c;
        AetWLayer panel = pic_layer("panel", 0, 0, 60);
        hold(panel, 64, 16, kBattleArtWidth / 2, kBattleArtHeight / 2);
        panel.keys.scale_x = AetWTrack::constant(3);
        panel.keys.scale_y = AetWTrack::constant(2);
        c.layers.push_back(panel);
        for (size_t i = 0; i < r.nodes.size(); ++i) {
            AetWLayer n = pic_layer(r.nodes[i], 0, 0, 60);
            hold(n, 64, 16, kBattleArtWidth / 2 + (float(i) - 0.5f * float(r.nodes.size() - 1)) * 160,
                 kBattleArtHeight / 2);
            c.layers.push_back(n);
        }
        root.layers.push_back(comp_layer(r.comp, int(s.comps.size()), 60));
        s.comps.push_back(c);
    }
    s.comps.push_back(root);
    return s;
}

AetWScene battle_art_logo_scene() {
    AetWScene s = art_scene("logo", kLogoFrames, kBattleArtWidth, kBattleArtHeight,
                            {picture(P_ZARN), picture(P_DV9), picture(P_FONT)});
    AetWComp root;
    const char* names[] = {"zarn", "dv9", "font"};
    for (int i = 0; i < 3; ++i) {
        AetWLayer l = pic_layer("logo", i, 0, kLogoFrames);
        hold(l, 32, 32, kBattleArtWidth / 2, kBattleArtHeight / 2);
        l.keys.scale_x = l.keys.scale_y = AetWTrack::constant(4);
        l.keys.opacity = AetWTrack{{0, 0, 1.0f / 15, 15, 1, 0, 75, 1, 0, kLogoFrames - 1, 0, -1.0f / 14}};
        s.comps.push_back(AetWComp{{l}});
        root.layers.push_back(comp_layer(names[i], i, kLogoFrames));
    }
    s.comps.push_back(root);
    return s;
}

namespace {
// One composition of the gauge layouts: a flat box of a picture at (x, y, w, h); `ramp` 1
// shrinks it from full width at frame 0 to nothing at frame 100 (the team bars), -1 grows it
// (the NP bars). The centre box "txt" carries the clock's node over its plate; the other
// node callbacks' icons have no sprites in the demo banks.
struct GaugeBox {
    const char* name;
    int pic;
    float x, y, w, h;
    int ramp = 0;
    std::vector<AetWMarker> markers = {};
};

AetWLayer box_layer(const char* name, const GaugeBox& b, float x, float y, float w, float h) {
    const float cw = float(kCells[b.pic].w), ch = float(kCells[b.pic].h);
    // The scene's pictures: 0 the panel's plate, 3.. the gauge cells (the plate's boxes named
    // picture -1 before, which drew the clock's digit picture in their place).
    AetWLayer l = pic_layer(name, b.pic == P_PANEL ? 0 : b.pic - P_TRAIL + 3, 0, 101);
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = b.ramp > 0 ? ramp(0, w / cw, 100, 0) : b.ramp < 0 ? ramp(0, 0, 100, w / cw) : AetWTrack::constant(w / cw);
    l.keys.scale_y = AetWTrack::constant(h / ch);
    return l;
}
}  // namespace

AetWScene battle_art_gauge_scene(int scene) {
    // Pictures 0..2 are the two team bars and the strip; 3.. the gauge cells in their order.
    AetWScene s = art_scene("gauge", 100, kGaugeArtWidth, kGaugeArtHeight,
                            {picture(P_PANEL), picture(P_WIPE01), picture(P_KIRIKAE_CUST)});
    for (int i = P_TRAIL; i <= P_YELLOW; ++i) s.pictures.push_back(picture(i));
    AetWComp root;
    // A dark strip behind the bars and the clock (same-priority sprites drawn earlier end up
    // on top).
    AetWLayer panel = pic_layer("panel", 0, 0, 101);
    panel.keys.pos_y = AetWTrack::constant(kGaugeArtStripY);
    panel.keys.scale_x = AetWTrack::constant(kGaugeArtWidth / 128);
    panel.keys.scale_y = AetWTrack::constant(kGaugeArtStripH / 32);
    s.comps.push_back(AetWComp{{panel}});
    root.layers.push_back(comp_layer("base", 0, 101));
    // The main bars stack over the trail and the under bar in rows of their own, so each
    // length shows whatever lies on top (slots queued earlier draw over later ones).
    auto bar = [&](const char* name, int picture_index, float x, float y, float h, int direction) {
        AetWLayer l = pic_layer("bar", picture_index, 0, 101);
        l.keys.pos_x = AetWTrack::constant(x);
        l.keys.pos_y = AetWTrack::constant(y);
        l.keys.scale_x = direction > 0 ? ramp(0, kGaugeArtBarLength / 64, 100, 0) : ramp(0, 0, 100, kGaugeArtBarLength / 64);
        l.keys.scale_y = AetWTrack::constant(h / 64);
        root.layers.push_back(comp_layer(name, int(s.comps.size()), 101));
        s.comps.push_back(AetWComp{{l}});
    };
    bar("blue_g_main", 1, kGaugeArtOwnX, kGaugeArtMainY, kGaugeArtMainH, 1);
    bar("red_g_main", 2, kGaugeArtEnemyX, kGaugeArtMainY, kGaugeArtMainH, 1);
    const float L = kGaugeArtBarLength, own = kGaugeArtOwnX, enemy = kGaugeArtEnemyX;
    const float trail_y = kGaugeArtTrailY, under_y = kGaugeArtUnderY, h = kGaugeArtThinH;
    const std::vector<AetWMarker> loop = {{0, "loop_st"}, {60, "loop_end"}, {60, "loop_ed"}};
    std::vector<GaugeBox> boxes = {
        {"blue_g_white", P_TRAIL, own, trail_y, L, h, 1},
        {"blue_g_under", P_UNDER, own, under_y, L, h, 1},
        {"red_g_white", P_TRAIL, enemy, trail_y, L, h, 1},
        {"red_g_under", P_UNDER, enemy, under_y, L, h, 1},
        {"yellow_g_main", P_YELLOW, enemy, kGaugeArtMainY, L, kGaugeArtMainH, 1},
        {"yellow_g_white", P_TRAIL, enemy, trail_y, L, h, 1},
        {"yellow_g_under", P_UNDER, enemy, under_y, L, h, 1},
        {"np_g_main", P_NP, own, kGaugeArtMainY, L, kGaugeArtMainH, -1},
        {"np_g_white", P_TRAIL, own, trail_y, L, h, -1},
        {"np_g_under", P_UNDER, own, under_y, L, h, -1},
        // Team boxes beside the bars, warnings under them.
        {"blue_base", P_BASE, kGaugeArtOwnBoxX, kGaugeArtBoxY, kGaugeArtBoxW, kGaugeArtBoxH},
        {"red_base", P_BASE, kGaugeArtEnemyBoxX, kGaugeArtBoxY, kGaugeArtBoxW, kGaugeArtBoxH},
        {"yellow_base", P_BASE, kGaugeArtEnemyBoxX, kGaugeArtBoxY, kGaugeArtBoxW, kGaugeArtBoxH},
        {"blue_core25", P_WARN, kGaugeArtOwnBoxX, kGaugeArtWarnY, kGaugeArtBoxW, kGaugeArtWarnH},
        {"blue_coar50", P_MARK, kGaugeArtOwnBoxX, kGaugeArtWarnY, kGaugeArtBoxW, kGaugeArtWarnH},
        {"red_core25", P_WARN, kGaugeArtEnemyBoxX, kGaugeArtWarnY, kGaugeArtBoxW, kGaugeArtWarnH},
        {"red_core50", P_MARK, kGaugeArtEnemyBoxX, kGaugeArtWarnY, kGaugeArtBoxW, kGaugeArtWarnH},
        {"yellow_core25", P_WARN, kGaugeArtEnemyBoxX, kGaugeArtWarnY, kGaugeArtBoxW, kGaugeArtWarnH},
        {"yellow_core_50", P_MARK, kGaugeArtEnemyBoxX, kGaugeArtWarnY, kGaugeArtBoxW, kGaugeArtWarnH},
        // The centre: time and its warnings (a line under the box), texts and the kind extras
        // below the countdown's line.
        {"txt", P_PANEL, 472, 0, 80, 28},
        {"txt2", P_PANEL, 472, 64, 80, 16},
        {"time_10", P_WARN, 472, 28, 80, 2},
        {"time_30", P_MARK, 472, 28, 80, 2},
        {"time_60", P_BASE, 472, 28, 80, 2},
        {"te_def", P_NP, 472, 84, 40, 16},
        {"te_atk", P_MARK, 512, 84, 40, 16},
        {"winnum", P_BASE, 472, kBattleArtWinY, 80, 28},
        {"warning", P_WARN, 432, 200, 160, 32},
        {"boss_repair", P_NP, 432, 240, 160, 16},
        {"boss_mask", P_PANEL, kGaugeArtEnemyBoxX, 64, 24, 24},
        {"boss1_down_ef1", P_NP, kGaugeArtEnemyBoxX, 64, 24, 6},
        {"boss1_down_ef2", P_WARN, kGaugeArtEnemyBoxX, 64, 24, 6},
        {"boss1_down_ef3", P_MARK, kGaugeArtEnemyBoxX, 64, 24, 6},
        {"boss1_down_ef4", P_UNDER, kGaugeArtEnemyBoxX, 64, 24, 6},
        {"aetherrop", P_MARK, own, kGaugeArtMainY, 16, kGaugeArtMainH},
        {"spark_gau", P_WARN, own + L, kGaugeArtMainY, 16, kGaugeArtMainH, 0, loop},
        {"kill_acquire_rate_window", P_BASE, enemy, kGaugeArtBoxY, 120, kGaugeArtBoxH, 0,
         {{0, "loop_st"}, {20, "loop_ed"}, {20, "up_st"}, {40, "up_ed"}, {40, "down_notice_st"},
          {60, "down_notice_ed"}, {60, "down_st"}, {80, "down_ed"}, {80, "down_s_st"}, {99, "down_s_ed"}}},
        {"rank_up", P_NP, enemy + 132, kGaugeArtBoxY, 28, kGaugeArtBoxH},
        {"rank_down", P_MARK, enemy + 132, kGaugeArtBoxY, 28, kGaugeArtBoxH},
        {"ikioi_l_01", P_WARN, enemy + 172, kGaugeArtBoxY, 14, kGaugeArtBoxH},
        {"ikioi_l_02", P_WARN, enemy + 172, kGaugeArtBoxY, 28, kGaugeArtBoxH},
        {"ikioi_l_03", P_WARN, enemy + 172, kGaugeArtBoxY, 42, kGaugeArtBoxH},
        // The tug gauge: a marker moving from the own side (frame 0) to the enemy side.
        {"gauge", P_MARK, kGaugeArtTugStartX, kGaugeArtTugY, kGaugeArtTugW, kGaugeArtTugH},
        {"plant_dmg_blue1", P_WARN, kGaugeArtOwnBoxX, 84, kGaugeArtBoxW, 6},
        {"plant_dmg_blue2", P_MARK, kGaugeArtOwnBoxX, 84, kGaugeArtBoxW, 6},
        {"plant_dmg_blue3", P_UNDER, kGaugeArtOwnBoxX, 84, kGaugeArtBoxW, 6},
        {"plant_dmg_red1", P_WARN, kGaugeArtEnemyBoxX, 84, kGaugeArtBoxW, 6},
        {"plant_dmg_red2", P_MARK, kGaugeArtEnemyBoxX, 84, kGaugeArtBoxW, 6},
        {"plant_dmg_red3", P_UNDER, kGaugeArtEnemyBoxX, 84, kGaugeArtBoxW, 6},
        {"plant_blue", P_NP, own, kGaugeArtPlantY, 14, 14, 0, loop},
        {"plant_red", P_MARK, enemy, kGaugeArtPlantY, 14, 14, 0, loop},
    };
    static const char* const kPlantNames[2][10] = {
        {"plant_b1", "plant_b2", "plant_b3", "plant_b4", "plant_b5", "plant_b6", "plant_b7", "plant_b8", "plant_b9", "plant_b10"},
        {"plant_r1", "plant_r2", "plant_r3", "plant_r4", "plant_r5", "plant_r6", "plant_r7", "plant_r8", "plant_r9", "plant_r10"}};
    for (int k = 0; k < 10; ++k) {
        boxes.push_back({kPlantNames[0][k], P_NP, own + 17.0f * float(k), kGaugeArtPlantY, 14, 14});
        boxes.push_back({kPlantNames[1][k], P_MARK, enemy + 17.0f * float(k), kGaugeArtPlantY, 14, 14});
    }
    // The clock's node: a picture of the first digit, which the panel's callback replaces
    // by the remaining seconds.
    const int clock_picture = int(s.pictures.size());
    s.pictures.push_back({uint16_t(kBattleArtDigitCell / 2), uint16_t(kBattleArtDigitCell), 1, {"hud_digit_204D7"}});
    auto node = [clock_picture](const char* name, float x, float y) {
        AetWLayer n = pic_layer(name, clock_picture, 0, 101);
        n.keys.pos_x = AetWTrack::constant(x);
        n.keys.pos_y = AetWTrack::constant(y);
        return n;
    };
    // The co-op strip: the difficulty's icon over the strip, left of the own team's box.
    if (scene == kBattleArtGaugeScenes[2])
        s.comps[0].layers.insert(s.comps[0].layers.begin(), node("difficulty_DM", kBattleArtDifficultyX, kGaugeArtBoxY));
    for (const GaugeBox& b : boxes) {
        AetWComp c;
        if (!std::strcmp(b.name, "txt")) {
            // Listed first: it draws over the plate.
            AetWLayer clock = pic_layer("time_DM", clock_picture, 0, 101);
            clock.keys.pos_x = AetWTrack::constant(kBattleArtClockX);
            clock.keys.pos_y = AetWTrack::constant(kBattleArtClockY);
            c.layers.push_back(clock);
            struct Figure {
                int scene;
                const char* node;
                float x;
            };
            const Figure figures[] = {{kBattleArtGaugeScenes[3], "np_l_DM", kBattleArtNpX},
                                      {kBattleArtGaugeScenes[3], "nprank_DM", kBattleArtPlaceX},
                                      {kBattleArtGaugeScenes[3], "rank_unit_DM", kBattleArtSuffixX},
                                      {kBattleArtGaugeScenes[4], "np_DM", kBattleArtTeamNpX},
                                      {kBattleArtGaugeScenes[4], "npmax_DM", kBattleArtTeamNpMaxX},
                                      {kBattleArtGaugeScenes[4], "teampt_b_DM", kBattleArtOwnPointsX},
                                      {kBattleArtGaugeScenes[4], "teampt_r_DM", kBattleArtOtherPointsX}};
            for (const Figure& f : figures)
                if (f.scene == scene) {
                    AetWLayer n = pic_layer(f.node, clock_picture, 0, 101);
                    n.keys.pos_x = AetWTrack::constant(f.x);
                    n.keys.pos_y = AetWTrack::constant(kBattleArtClockY);
                    c.layers.push_back(n);
                }
            if (scene == kBattleArtGaugeScenes[4]) {
                // The slash between the NP count and its maximum: a thin bar leant right.
                const GaugeBox slash{"slash", P_TRAIL, 0, 0, 3, 22};
                AetWLayer l = box_layer("slash", slash, kBattleArtTeamNpMaxX - 10, kBattleArtClockY + 2, 3, 20);
                l.keys.rot_z = AetWTrack::constant(20);
                c.layers.push_back(l);
            }
        }
        if (!std::strcmp(b.name, "kill_acquire_rate_window")) {
            // Its figure (the kill rate, ":" and the digits, left to right) over the plate.
            AetWLayer rate = pic_layer("kill_acquire_rate_DM", clock_picture, 0, 101);
            rate.keys.pos_x = AetWTrack::constant(b.x + kBattleArtRateDX);
            rate.keys.pos_y = AetWTrack::constant(b.y);
            c.layers.push_back(rate);
        }
        if (!std::strcmp(b.name, "winnum")) c.layers.push_back(node("winnum_DM", kBattleArtWinX, kBattleArtWinY + 2));
        if (!std::strcmp(b.name, "plant_blue") || !std::strcmp(b.name, "plant_red")) {
            // The plant's icon alone: the point's letter on the team's disc.
            c.layers.push_back(node("plant_DM", b.x, b.y));
        } else if (!std::strcmp(b.name, "gauge")) {
            AetWLayer l = box_layer("mark", b, b.x, b.y, b.w, b.h);
            l.keys.pos_x = ramp(0, kGaugeArtTugStartX, 100, kGaugeArtTugEndX);
            c.layers.push_back(l);
            // Its track: a thin light line end to end behind the marker.
            GaugeBox track = b;
            track.pic = P_TRAIL;
            c.layers.push_back(box_layer("track", track, kGaugeArtTugStartX, b.y + b.h / 2 - 1,
                                         kGaugeArtTugEndX + kGaugeArtTugW - kGaugeArtTugStartX, 2));
        } else if (b.pic == P_PANEL) {
            AetWLayer l = pic_layer("panel", 0, 0, 101);
            l.keys.pos_x = AetWTrack::constant(b.x);
            l.keys.pos_y = AetWTrack::constant(b.y);
            l.keys.scale_x = AetWTrack::constant(b.w / 128);
            l.keys.scale_y = AetWTrack::constant(b.h / 32);
            c.layers.push_back(l);
        } else {
            c.layers.push_back(box_layer("box", b, b.x, b.y, b.w, b.h));
        }
        // A team's frame: its box and bars edged in the team's colour (the bars' own cells;
        // yellow in co-op), clear of the bars and of the box's middle.
        const bool own_frame = !std::strcmp(b.name, "blue_base");
        if (own_frame || !std::strcmp(b.name, "red_base") || !std::strcmp(b.name, "yellow_base")) {
            // Its ends 4 wide (the end beside the box, the bar's far end), the long edges 2.
            const float side = 4, e = 2, y0 = kGaugeArtStripY, y1 = kGaugeArtStripY + kGaugeArtStripH;
            const float x0 = own_frame ? b.x - side : enemy - 1 - side, x1 = own_frame ? own + L + 1 + side : b.x + b.w + side;
            const float edges[4][4] = {{x0, y0, x1 - x0, e}, {x0, y1 - e, x1 - x0, e}, {x0, y0, side, y1 - y0},
                                       {x1 - side, y0, side, y1 - y0}};
            // In the box the team's core: a diamond of the team's colour with a light heart,
            // the thing the gauge beside it counts down.
            const float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
            for (const auto& [size, heart] : {std::pair<float, bool>{kGaugeArtCoreSize, false}, {kGaugeArtCoreSize * 0.45f, true}}) {
                const bool yellow = !std::strcmp(b.name, "yellow_base");
                GaugeBox cell = b;
                cell.pic = heart ? P_TRAIL : yellow ? P_YELLOW : P_BASE;
                AetWLayer core = heart || yellow ? box_layer("core", cell, cx, cy, size, size) : pic_layer("core", own_frame ? 1 : 2, 0, 101);
                const float cw = heart || yellow ? float(kCells[cell.pic].w) : 64.0f;
                core.keys.pos_x = AetWTrack::constant(cx);
                core.keys.pos_y = AetWTrack::constant(cy);
                core.keys.anchor_x = core.keys.anchor_y = AetWTrack::constant(cw / 2);
                core.keys.scale_x = core.keys.scale_y = AetWTrack::constant(size / cw);
                core.keys.rot_z = AetWTrack::constant(45);
                c.layers.insert(c.layers.begin(), core);
            }
            for (const auto& r : edges) {
                if (!std::strcmp(b.name, "yellow_base")) {
                    GaugeBox y = b;
                    y.pic = P_YELLOW;
                    c.layers.push_back(box_layer("edge", y, r[0], r[1], r[2], r[3]));
                    continue;
                }
                AetWLayer edge = pic_layer("edge", own_frame ? 1 : 2, 0, 101);
                edge.keys.pos_x = AetWTrack::constant(r[0]);
                edge.keys.pos_y = AetWTrack::constant(r[1]);
                edge.keys.scale_x = AetWTrack::constant(r[2] / 64);
                edge.keys.scale_y = AetWTrack::constant(r[3] / 64);
                c.layers.push_back(edge);
            }
        }
        AetWLayer l = comp_layer(b.name, int(s.comps.size()), 101);
        l.markers = b.markers;
        root.layers.push_back(l);
        s.comps.push_back(std::move(c));
    }
    s.comps.push_back(root);
    return s;
}

std::vector<AetWScene> battle_art_common_bank(std::vector<AetWScene> scenes) {
    for (int index : kBattleArtGaugeScenes) aet_w_place(scenes, index, battle_art_gauge_scene(index));
    aet_w_place(scenes, kBattleArtCursorScene, battle_art_cursor_scene());
    aet_w_place(scenes, kBattleArtWipeScene, battle_art_wipe_scene());
    aet_w_place(scenes, kBattleArtWaitScene, battle_art_wait_scene());
    return scenes;
}

std::vector<AetWScene> battle_art_logo_bank(std::vector<AetWScene> scenes) {
    aet_w_place(scenes, 0, battle_art_logo_scene());
    return scenes;
}
