// The battle HUD module's demo art: flat colours and simple shapes, so a drawn frame can be
// checked by its pixels.
#include "hud/battle_art.h"

#include <cmath>
#include <string>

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
    {"hud_panel", 1, 67, 128, 32},       {"hud_logo_zarn", 0, 128, 64, 64},
    {"hud_logo_dv9", 64, 128, 64, 64},  {"hud_logo_font", 128, 128, 64, 64},
};
enum { P_WIPE01, P_KIRIKAE, P_KIRIKAE_CUST, P_CURSOR, P_PANEL, P_ZARN, P_DV9, P_FONT };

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

AetWScene empty_scene(size_t index) {
    AetWScene pad;
    pad.name = "unused_" + std::to_string(index);
    pad.comps = {AetWComp{}};
    return pad;
}

void place(std::vector<AetWScene>& scenes, size_t index, AetWScene scene) {
    while (scenes.size() <= index) scenes.push_back(empty_scene(scenes.size()));
    scenes[index] = std::move(scene);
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

AetWScene battle_art_wipe_scene() {
    AetWScene s;
    s.name = "wipe";
    s.end = kWipeEndFrame + 1;
    s.width = int32_t(kBattleArtWidth);
    s.height = int32_t(kBattleArtHeight);
    s.pictures = {picture(P_WIPE01), picture(P_KIRIKAE), picture(P_KIRIKAE_CUST)};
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
    AetWScene s;
    s.name = "touch_cursor";
    s.end = 21;
    s.width = s.height = 64;
    s.pictures = {picture(P_CURSOR)};
    AetWLayer ring = pic_layer("ring", 0, 0, 21);
    ring.keys.anchor_x = ring.keys.anchor_y = AetWTrack::constant(16);
    ring.keys.pos_x = ring.keys.pos_y = AetWTrack::constant(32);
    ring.keys.scale_x = ring.keys.scale_y = ramp(0, 0.5f, 20, 2.0f);
    ring.keys.opacity = ramp(0, 1, 20, 0);
    s.comps = {AetWComp{{ring}}};
    return s;
}

AetWScene battle_art_wait_scene() {
    AetWScene s;
    s.name = "wait_entry";
    s.end = 60;
    s.width = int32_t(kBattleArtWidth);
    s.height = int32_t(kBattleArtHeight);
    s.pictures = {picture(P_PANEL)};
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
        panel.keys.anchor_x = AetWTrack::constant(64);
        panel.keys.anchor_y = AetWTrack::constant(16);
        panel.keys.pos_x = AetWTrack::constant(kBattleArtWidth / 2);
        panel.keys.pos_y = AetWTrack::constant(kBattleArtHeight / 2);
        panel.keys.scale_x = AetWTrack::constant(3);
        panel.keys.scale_y = AetWTrack::constant(2);
        c.layers.push_back(panel);
        for (size_t i = 0; i < r.nodes.size(); ++i) {
            AetWLayer n = pic_layer(r.nodes[i], 0, 0, 60);
            n.keys.anchor_x = AetWTrack::constant(64);
            n.keys.anchor_y = AetWTrack::constant(16);
            n.keys.pos_x = AetWTrack::constant(kBattleArtWidth / 2 + (float(i) - 0.5f * float(r.nodes.size() - 1)) * 160);
            n.keys.pos_y = AetWTrack::constant(kBattleArtHeight / 2);
            c.layers.push_back(n);
        }
        root.layers.push_back(comp_layer(r.comp, int(s.comps.size()), 60));
        s.comps.push_back(c);
    }
    s.comps.push_back(root);
    return s;
}

AetWScene battle_art_logo_scene() {
    AetWScene s;
    s.name = "logo";
    s.end = kLogoFrames;
    s.width = int32_t(kBattleArtWidth);
    s.height = int32_t(kBattleArtHeight);
    s.pictures = {picture(P_ZARN), picture(P_DV9), picture(P_FONT)};
    AetWComp root;
    const char* names[] = {"zarn", "dv9", "font"};
    for (int i = 0; i < 3; ++i) {
        AetWLayer l = pic_layer("logo", i, 0, kLogoFrames);
        l.keys.anchor_x = l.keys.anchor_y = AetWTrack::constant(32);
        l.keys.pos_x = AetWTrack::constant(kBattleArtWidth / 2);
        l.keys.pos_y = AetWTrack::constant(kBattleArtHeight / 2);
        l.keys.scale_x = l.keys.scale_y = AetWTrack::constant(4);
        l.keys.opacity = AetWTrack{{0, 0, 1.0f / 15, 15, 1, 0, 75, 1, 0, kLogoFrames - 1, 0, -1.0f / 14}};
        s.comps.push_back(AetWComp{{l}});
        root.layers.push_back(comp_layer(names[i], i, kLogoFrames));
    }
    s.comps.push_back(root);
    return s;
}

AetWScene battle_art_gauge_scene() {
    AetWScene s;
    s.name = "gauge";
    s.end = 100;
    s.width = int32_t(kBattleArtWidth);
    s.height = int32_t(kBattleArtHeight);
    s.pictures = {picture(P_PANEL), picture(P_WIPE01), picture(P_KIRIKAE_CUST)};
    // A strip under the bars: same-priority sprites drawn earlier end up on top.
    AetWLayer panel = pic_layer("panel", 0, 0, 101);
    panel.keys.pos_y = AetWTrack::constant(52);
    panel.keys.scale_x = AetWTrack::constant(kBattleArtWidth / 128);
    panel.keys.scale_y = AetWTrack::constant(0.25f);
    AetWComp root;
    s.comps.push_back(AetWComp{{panel}});
    root.layers.push_back(comp_layer("base", 0, 101));
    const struct {
        const char* name;
        int picture;
        float x;
    } bars[] = {{"blue_g_main", 1, 64}, {"red_g_main", 2, 704}};
    for (const auto& b : bars) {
        AetWLayer bar = pic_layer("bar", b.picture, 0, 101);
        bar.keys.pos_x = AetWTrack::constant(b.x);
        bar.keys.pos_y = AetWTrack::constant(16);
        bar.keys.scale_x = ramp(0, 8, 100, 0);
        bar.keys.scale_y = AetWTrack::constant(0.5f);
        root.layers.push_back(comp_layer(b.name, int(s.comps.size()), 101));
        s.comps.push_back(AetWComp{{bar}});
    }
    s.comps.push_back(root);
    return s;
}

std::vector<AetWScene> battle_art_common_bank(std::vector<AetWScene> scenes) {
    place(scenes, kBattleArtGaugeScene, battle_art_gauge_scene());
    place(scenes, kBattleArtCursorScene, battle_art_cursor_scene());
    place(scenes, kBattleArtWipeScene, battle_art_wipe_scene());
    place(scenes, kBattleArtWaitScene, battle_art_wait_scene());
    return scenes;
}

std::vector<AetWScene> battle_art_logo_bank(std::vector<AetWScene> scenes) {
    place(scenes, 0, battle_art_logo_scene());
    return scenes;
}
