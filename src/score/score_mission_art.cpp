// The mission panel's demo art: flat colours, so a drawn frame can be checked by its pixels.
#include "score/score_mission_art.h"

#include <string>

namespace {
constexpr uint32_t kTexW = 128, kTexH = 64;
// The rectangle excludes the border, so x and y must be at least 1 and the texels around it must
// stay free. The panel at 1, 1 sized 64 x 32 fills columns 0 to 65 with its border, and the next
// cell's border starts at column 66.
struct Cell {
    const char* name;
    uint32_t x, y, w, h;
    uint32_t colour;
};
// Flat cells carry a one-texel border of their own colour against filtering.
const Cell kCells[] = {
    {"score_mission_panel", 1, 1, 64, 32, MISSION_ART_PANEL},
    {"score_mission_item", 67, 1, 16, 16, MISSION_ART_ITEM},
    {"score_mission_get", 85, 1, 16, 16, MISSION_ART_GET},
    {"score_mission_limit", 103, 1, 16, 16, MISSION_ART_LIMIT},
    {"score_mission_success", 67, 19, 16, 16, MISSION_ART_SUCCESS},
    {"score_mission_failure", 85, 19, 16, 16, MISSION_ART_FAILURE},
    {"score_mission_linkdead", 103, 19, 16, 16, MISSION_ART_LINKDEAD},
};
// Values index kCells, and mission_art_scene adds its pictures in that order, so one number serves
// as both cell and picture index. Keep the enum, the table and that loop's count of 7 in step.
enum { P_PANEL, P_ITEM, P_GET, P_LIMIT, P_SUCCESS, P_FAILURE, P_LINKDEAD };

// The name is the one mission_art_add_sprites gives the sprite, which keeps picture and sprite
// matched.
AetWPicture picture(int cell) { return {uint16_t(kCells[cell].w), uint16_t(kCells[cell].h), 1, {kCells[cell].name}}; }

// A picture layer covering [x, x + w) x [y, y + h) of the scene.
AetWLayer box(const std::string& name, int cell, float x, float y, float w, float h, float end) {
    AetWLayer l;
    l.name = name;
    l.item = cell;
    l.start = 0;
    l.end = end;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    // Scale stretches the cell to the wanted size: the 64 x 32 panel drawn at 320 x 200 gets 5 and
    // 6.25.
    l.keys.scale_x = AetWTrack::constant(w / float(kCells[cell].w));
    l.keys.scale_y = AetWTrack::constant(h / float(kCells[cell].h));
    return l;
}

AetWLayer comp_layer(const std::string& name, int comp, float end, std::vector<AetWMarker> markers = {}) {
    AetWLayer l;
    l.name = name;
    // With kind 3, item is an index into the scene's comps instead of its pictures.
    l.kind = 3;
    l.item = comp;
    l.start = 0;
    l.end = end;
    l.markers = std::move(markers);
    return l;
}

// The panel: 320 x 200 at (920, 40); the rows of the three conditions at y 100, 150, 200.
constexpr float kX = 920, kY = 40;
// c counts from 0, giving row tops of 90, 140 and 190.
float row_y(int c) { return kY + 50 + 50 * float(c); }

AetWScene empty_scene(size_t index) {
    AetWScene pad;
    pad.name = "unused_" + std::to_string(index);
    pad.comps = {AetWComp{}};
    return pad;
}
}  // namespace

void mission_art_add_sprites(SprWriteBank& bank) {
    // Texels outside the cells and their borders stay 0.
    std::vector<uint32_t> px(size_t(kTexW) * kTexH, 0);
    for (const Cell& c : kCells)
        for (uint32_t y = 0; y < c.h + 2; ++y)
            for (uint32_t x = 0; x < c.w + 2; ++x) px[size_t(c.y - 1 + y) * kTexW + c.x - 1 + x] = c.colour;
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(kTexW, kTexH, px));
    // Taken before the push, so it is the index the new texture will have, even when the bank
    // already holds others.
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("score_mission_art");
    for (const Cell& c : kCells) bank.sprites.push_back({c.name, tex, float(c.x), float(c.y), float(c.w), float(c.h)});
}

AetWScene mission_art_scene() {
    AetWScene s;
    s.name = "mission";
    s.end = kMissionArtEnd;
    s.width = 1280;
    s.height = 768;
    for (int i = 0; i < 7; ++i) s.pictures.push_back(picture(i));
    const float E = kMissionArtEnd;
    AetWComp root;
    auto add = [&](const std::string& name, AetWComp comp, std::vector<AetWMarker> markers = {}) {
        // The size before the push is the index the comp is about to take, so the layer must be
        // built first.
        root.layers.push_back(comp_layer(name, int(s.comps.size()), E, std::move(markers)));
        s.comps.push_back(std::move(comp));
    };
    // The panel with its twelve nodes (small cells the callbacks draw over).
    AetWComp panel;
    panel.layers.push_back(box("panel", P_PANEL, kX, kY, 320, 200, E));
    const char* top[3] = {"title_time_DM", "time_DM", "point_DM"};
    // Left edges fall at 930, 1040 and 1150; the "limit" and "get" boxes below start at the last
    // two.
    for (int i = 0; i < 3; ++i) panel.layers.push_back(box(top[i], P_ITEM, kX + 10 + 110 * float(i), kY + 10, 16, 16, E));
    for (int c = 0; c < 3; ++c) {
        const std::string n = std::to_string(c + 1);
        panel.layers.push_back(box("item" + n + "_DM", P_ITEM, kX + 10, row_y(c), 16, 16, E));
        panel.layers.push_back(box("item" + n + "_point_DM", P_ITEM, kX + 200, row_y(c), 16, 16, E));
        panel.layers.push_back(box("badge_p" + n + "_DM", P_ITEM, kX + 280, row_y(c), 16, 16, E));
    }
    add("mission", panel, {{10, "loop_st"}});
    // A condition that advanced: its row flashes and fades.
    for (int c = 0; c < 3; ++c) {
        AetWLayer l = box("flash", P_ITEM, kX + 40, row_y(c), 140, 30, 21);
        // Keys are triples of frame, value and slope: opacity falls from 1 to 0 over 20 frames,
        // hence -1/20 = -0.05.
        l.keys.opacity = AetWTrack{{0, 1, -0.05f, 20, 0, -0.05f}};
        add("item" + std::to_string(c + 1), AetWComp{{l}});
    }
    AetWLayer get = box("get", P_GET, kX + 230, kY + 10, 80, 24, 21);
    get.keys.opacity = AetWTrack{{0, 1, -0.05f, 20, 0, -0.05f}};
    add("get", AetWComp{{get}});
    // The last minutes: the clock's box blinks.
    AetWLayer limit = box("limit", P_LIMIT, kX + 120, kY + 10, 100, 24, 31);
    // Opacity goes 1, 0, 1 at frames 0, 15 and 30, so it ends as it began.
    limit.keys.opacity = AetWTrack{{0, 1, 0, 15, 0, 0, 30, 1, 0}};
    add("limit", AetWComp{{limit}});
    // The result covers the panel; "point" is where it is fully shown.
    add("success", AetWComp{{box("result", P_SUCCESS, kX, kY, 320, 200, E)}}, {{kMissionArtPointFrame, "point"}});
    add("failure", AetWComp{{box("result", P_FAILURE, kX, kY, 320, 200, E)}}, {{kMissionArtPointFrame, "point"}});
    add("linkdead", AetWComp{{box("linkdead", P_LINKDEAD, kX + 40, kY + 60, 240, 80, E)}},
        {{10, "loop_st"}, {30, "loop_end"}});
    // The root goes in last, at index 9, after the nine comps its layers refer to.
    s.comps.push_back(root);
    return s;
}

std::vector<AetWScene> mission_art_layout_bank(std::vector<AetWScene> scenes) {
    while (scenes.size() <= size_t(kMissionArtScene)) scenes.push_back(empty_scene(scenes.size()));
    scenes[kMissionArtScene] = mission_art_scene();
    return scenes;
}
