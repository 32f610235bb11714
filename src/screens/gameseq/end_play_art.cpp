// The end-play overlay's art.
#include "screens/gameseq/end_play_art.h"

#include <string>

namespace {

// The values follow the order of the three entries given to b.done below; the region's entry comes
// last and names no sprite.
enum Pic { P_BUTTON, P_COVER, P_NODE };

}  // namespace

AetWScene end_play_art_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    const float x = END_PLAY_ART_X, y = END_PLAY_ART_Y, w = END_PLAY_ART_W, h = END_PLAY_ART_H;
    b.comp("btn_end", {aet_w_rect("button", P_BUTTON, x, y, w, h)});
    b.comp("filter_btn_end", {aet_w_rect("cover", P_COVER, x, y, w, h)}, {});
    b.region(aet_w_rect("t_end", P_NODE, x, y, w, h));
    AetWScene s = b.done("game_seq_end", {{16, 16, 1, {"hud_no"}}, {16, 16, 1, {"hud_cover"}}, {16, 16, 1, {}}});
    aet_w_stretch(s, END_PLAY_ART_SX, END_PLAY_ART_SY, 1024, 600);
    return s;
}

std::vector<AetWScene> end_play_art_layout_bank(std::vector<AetWScene> scenes) {
    constexpr size_t kIndex = 49;
    // Pads until index 49 exists: ten scenes gain unused_10 to unused_49, and the last is then
    // overwritten. A longer bank keeps its length and loses only its old scene 49.
    while (scenes.size() <= kIndex) {
        AetWScene pad;
        pad.name = "unused_" + std::to_string(scenes.size());
        pad.comps = {AetWComp{}};
        scenes.push_back(pad);
    }
    scenes[kIndex] = end_play_art_scene();
    return scenes;
}
