// Our own capture gauge compositions: flat boxes of the HUD's demo cells ("hud_*" in the
// common sprite bank) over a 320 x 240 area, "loop_st" at frame 10.
#include "objective/capture_gauge_art.h"

#include <string>

#include "objective/capture_gauge.h"

namespace {

// Builds the layout scenes that the gauge's slots play, each composition made of plain rectangles
// with a few animated tracks. gauge_scene makes one complete set, and the bank function places it
// under both layout ids. The composition names and the "loop_st" marker must match the strings
// used in capture_gauge.cpp.
enum Pic { P_FRAME, P_BLUE, P_RED, P_LAMP, P_FLASH, P_PANEL, P_OK };

std::vector<AetWPicture> pictures() {
    // Same order as Pic, whose values serve as indices into this list.
    const char* cells[] = {"hud_frame", "hud_yes", "hud_no", "hud_lamp", "hud_flash", "hud_panel", "hud_ok"};
    std::vector<AetWPicture> v;
    for (const char* c : cells) v.push_back({16, 16, 1, {c}});
    return v;
}

// A layer fading from full to nothing over `frames`.
AetWLayer fading(AetWLayer l, float frames) {
    l.end = frames;
    // Keys are triples of frame, value and slope. Over 30 frames the slope is -1/30, a straight
    // line through 0.5 at frame 15.
    l.keys.opacity = AetWTrack{{0, 1, -1.0f / frames, frames, 0, -1.0f / frames}};
    return l;
}

AetWScene gauge_scene(const char* name) {
    AetWSceneBuilder b({{10, "loop_st"}});
    for (const char* suffix : {"", "_s"}) {
        const std::string s = suffix;
        // The bar fills over its 60 frames: the start is the other team's, the end the player's.
        AetWLayer fill = aet_w_rect("fill", P_BLUE, 60, 200, 0, 12);
        // Scale 200 / 16 = 12.5 stretches the 16-wide cell to the full 200; at frame 45 it is
        // 9.375, or 150 wide.
        fill.keys.scale_x = AetWTrack{{0, 0, 200.0f / 16.0f / 60.0f, 60, 200.0f / 16.0f, 200.0f / 16.0f / 60.0f}};
        b.comp("gauge" + s, {aet_w_rect("back", P_RED, 60, 200, 200, 12), fill, aet_w_rect("frame", P_FRAME, 58, 198, 204, 2)});
        AetWLayer glow = aet_w_rect("glow", P_LAMP, 58, 196, 204, 2);
        // Both ends have opacity 0.2 and zero slope, so the loop closes without a jump.
        glow.keys.opacity = AetWTrack{{0, 0.2f, 0, 30, 1, 0, 60, 0.2f, 0}};
        b.comp("gauge_ef" + s, {glow});
        b.comp("blue_ef" + s, {fading(aet_w_rect("flash", P_BLUE, 60, 180, 200, 40), 30)});
        // Shortens the root layer just added, so it must directly follow its comp call; playback
        // then ends with the fade.
        b.root.layers.back().end = 30;
        b.comp("red_ef" + s, {fading(aet_w_rect("flash", P_RED, 60, 180, 200, 40), 30)});
        b.root.layers.back().end = 30;
        b.comp("on" + s, {fading(aet_w_rect("flourish", P_FLASH, 50, 190, 220, 30), 30)});
        b.root.layers.back().end = 30;
        b.comp("s_tyu" + s, {aet_w_rect("caption", P_PANEL, 110, 180, 100, 14)});
        b.comp("s_kan" + s, {aet_w_rect("caption", P_OK, 110, 180, 100, 14)});
    }
    b.comp("blue_s", {aet_w_rect("badge", P_BLUE, 40, 196, 16, 16)});
    b.comp("red_s", {aet_w_rect("badge", P_RED, 40, 196, 16, 16)});
    b.comp("check", {aet_w_rect("mark", P_OK, 270, 196, 16, 16)});
    b.comp("lock", {aet_w_rect("mark", P_RED, 270, 196, 16, 16)});
    return b.done(name, pictures());
}

AetWScene empty_scene(size_t index) {
    AetWScene pad;
    pad.name = "unused_" + std::to_string(index);
    pad.comps = {AetWComp{}};
    return pad;
}

}  // namespace

std::vector<AetWScene> capture_gauge_art_layout_bank(std::vector<AetWScene> scenes) {
    // The low 16 bits are the scene index: 4 and 0x83 (131). A shorter bank grows to 132 scenes;
    // scenes already at these two places are replaced.
    const size_t a = CAPTURE_GAUGE_LAYOUT & 0xFFFF, b = CAPTURE_GAUGE_LAYOUT_K6 & 0xFFFF;
    while (scenes.size() <= b) scenes.push_back(empty_scene(scenes.size()));
    scenes[a] = gauge_scene("capture_gauge");
    scenes[b] = gauge_scene("capture_gauge_k6");
    return scenes;
}
