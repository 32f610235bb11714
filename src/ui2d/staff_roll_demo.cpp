/*
 * Builds the demo staff-roll scene from layers with constant positions: a root comp, last in the
 * list, places the band, the player's information, the leave button and its touch region by comp
 * index. One rectangle constant positions the button's edge, plate, word and region, so they move
 * together. The bank function supplies the plate cell and the word under the sprite names that the
 * scene's pictures refer to, so a name has to change on both sides.
 */
#include "ui2d/staff_roll_demo.h"

namespace {
constexpr float kEnd = 240;
constexpr uint32_t kPlate = 0xFF1C2C5Cu, kInk = 0xFF101828u;
constexpr float kBandY = 520;

AetWLayer picture(const char* name, int item, float x, float y, float sx = 1, float sy = 1) {
    AetWLayer l;
    l.name = name;
    l.item = item;
    l.end = kEnd;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = AetWTrack::constant(sx);
    l.keys.scale_y = AetWTrack::constant(sy);
    return l;
}

// A printed line of the band: dark on the white band, its cell in pixels.
AetWLayer line(const char* node, int item, float x, float y, float cell) {
    AetWLayer l = aet_w_text(node, item, x, y, cell, kInk);
    l.end = kEnd;
    return l;
}

// Kind 3 makes item an index into the scene's comps instead of its pictures.
AetWLayer comp(const char* name, int item, std::vector<AetWMarker> markers) {
    AetWLayer l;
    l.name = name;
    l.kind = 3;
    l.item = item;
    l.end = kEnd;
    l.markers = std::move(markers);
    return l;
}
}  // namespace

const TextArtPlaced& staff_roll_demo_button_label() {
    static const TextArtPlaced p = [] {
        TextArtPlaced t;
        const StaffRollDemoRect& b = STAFF_ROLL_DEMO_BUTTON;
        // The 240x60 button leaves a word cell of 224x40 at (708, 70): 8 pixels in from the sides
        // and 10 from top and bottom.
        t.label = {"stfr_lbl_menu", "メニューへ戻る", 28, int(b.w) - 16, 40, 0xFFFFFFFFu};
        t.x = int(b.x) + 8;
        t.y = int(b.y + (b.h - 40) / 2);
        return t;
    }();
    return p;
}

bool staff_roll_demo_add_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    spr_w_add_cells(bank, "stfr_cells", {"stfr_plate"}, [](int, uint32_t, uint32_t) { return kPlate; });
    return text_art_add_placed(bank, "stfr_labels", {staff_roll_demo_button_label()}, font_of);
}

std::vector<AetWScene> staff_roll_demo_scenes() {
    AetWScene s;
    s.name = "staffroll";
    s.end = kEnd;
    s.width = 1024;
    s.height = 600;
    // Layers refer to pictures by these values, so their order must match s.pictures below.
    enum { kSquare, kBars, kRegion, kCell, kPlatePic, kWord };
    const TextArtPlaced& word = staff_roll_demo_button_label();
    s.pictures = {{32, 32, 1, {"square"}}, {128, 32, 1, {"bars"}}, {128, 64, 1, {}}, {16, 16, 1, {"square"}},
                  {16, 16, 1, {"stfr_plate"}}, text_art_label_picture(word.label)};
    // Scaled from 32x32 to 1024x80, which fills the screen's width from row 520 to the bottom at
    // 600.
    const AetWComp band{{picture("band", kSquare, 0, kBandY, 32, 2.5f)}};
    // The portrait and the emblem at the band's left, then the name over the title, the class
    // icon, the points and the play time along it.
    const float y = kBandY + 8;
    const AetWComp info{aet_w_texts_first({picture("chara_DM", kSquare, 24, y, 2, 2), picture("emblem_DM", kSquare, 96, y, 2, 2),
                                           line("name_DM", kCell, 176, y, 24), line("torina_DM", kCell, 176, y + 36, 16),
                                           picture("cls_icon_DM", kSquare, 560, y, 2, 2),
                                           line("cp_num_DM", kCell, 640, y + 16, 24),
                                           line("play_time_DM", kCell, 800, y + 16, 24)})};
    const StaffRollDemoRect& b = STAFF_ROLL_DEMO_BUTTON;
    AetWLayer label = text_art_label_layer(word, kWord);
    label.end = kEnd;
    // Inset by 3 pixels on each side; earlier layers lie in front, so the edge layer behind shows
    // as a 3-pixel rim.
    AetWLayer plate = aet_w_rect("plate", kPlatePic, b.x + 3, b.y + 3, b.w - 6, b.h - 6);
    plate.end = kEnd;
    const AetWLayer edge = picture("edge", kSquare, b.x, b.y, b.w / 32, b.h / 32);
    const AetWComp button{{label, plate, edge}};
    // The region's picture names no sprite; scales of 240/128 = 1.875 and 60/64 = 0.9375 give it
    // the button's exact rectangle.
    const AetWComp region{{picture("t_retrun_to_menu", kRegion, b.x, b.y, b.w / 128, b.h / 64)}};
    const AetWComp root{{comp("obi", 0, {{30, "loop_st"}, {90, "loop_end"}}),
                         comp("player_staffroll_info", 1, {{30, "loop_st"}, {90, "loop_end"}}),
                         comp("btn_retrun_to_menu", 2, {{20, "loop_st"}, {60, "loop_end"}, {80, "end_st"}}),
                         comp("region", 3, {})}};
    // The root's items 0 to 3 count on this order, and text_art_label_comp takes the last comp as
    // the root.
    s.comps = {band, info, button, region, root};
    return {s};
}
