// The widgets' demo art: one texture of 16 x 16 cells and the scenes built from them.
// Compositions carry the markers the widgets play between: "loop_st" 10, "loop_end" 40,
// "point" 50, end 60; the count-downs one marker per second ("20" .. "00").
#include "hud/overlay_art.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "render/spr.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
    bool border;  // a frame: border only, panel colour inside
};
const Cell kCells[] = {
    {"hud_frame", HUD_ART_FRAME, true}, {"hud_panel", HUD_ART_PANEL, false}, {"hud_ok", HUD_ART_OK, false},
    {"hud_yes", HUD_ART_YES, false},    {"hud_no", HUD_ART_NO, false},       {"hud_cover", HUD_ART_COVER, false},
    {"hud_flash", 0xFFFFFFFFu, false},  {"hud_lamp", HUD_ART_LAMP, false},   {"hud_icon", HUD_ART_ICON, false},
    {"hud_card", HUD_ART_CARD, false},  {"hud_target", HUD_ART_TARGET, true}, {"hud_choice", HUD_ART_CHOICE, false},
};

enum Pic { P_FRAME, P_PANEL, P_OK, P_YES, P_NO, P_COVER, P_FLASH, P_LAMP, P_ICON, P_CARD, P_TARGET, P_CHOICE, P_TEXT, P_NODE,
           P_CLEAR, P_VOLUME };

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const Cell& c : kCells) v.push_back({16, 16, 1, {c.name}});
    // The board's text nodes: a source, so the layout reaches their callbacks, which draw
    // the text instead (every board text node has one).
    v.push_back({16, 16, 1, {"hud_panel"}});
    v.push_back({16, 16, 1, {}});  // region nodes: no sources
    v.push_back({16, 16, 1, {"hud_text"}});  // the widgets' text nodes: a clear cell
    v.push_back({uint16_t(HUD_ART_VOLUME_ICON), uint16_t(HUD_ART_VOLUME_ICON), 0.1f,
                 {"hud_volume_0", "hud_volume_1", "hud_volume_2", "hud_volume_3"}});
    return v;
}

// A widget's text node in the printer's font 10 at (x, y), its top left; the cell is the
// node's height up to 12 units (taller nodes hold several lines). Its clear cell lets the
// layout reach the node's callback and shows nothing where no text is bound.
AetWLayer text_node(const std::string& name, float x, float y, float w, float h, uint32_t colour) {
    (void)w;
    return aet_w_text(name, P_CLEAR, x, y, h < 12 ? h : 12, colour);
}

// The board's text nodes: the printer's font 10 ("rodinbu") at (x, y), its top left,
// unscaled (the text takes the node's scale); the cell is the node's height up to 12
// pixels (taller nodes hold several lines) unless one is given. Their picture is a
// cell of the panel's colour, so the layout reaches the node's callback.
AetWLayer board_text(const std::string& name, float x, float y, float w, float h, uint32_t colour, int size = 0) {
    (void)w;
    return aet_w_text(name, P_TEXT, x, y, float(size > 0 ? size : h < 12 ? int(h) : 12), colour);
}

// A window's frame: the panel's colour inside edges of ex x ey units. A stretched 16-texel
// cell with a drawn border smeared its 2-texel edge into a wide gradient; these edges stay
// sharp at any size (2 screen pixels: in a stretched scene pass 2 / its stretch).
// The edges are the white cell at 0.87 over the panel: the frame's light grey.
std::vector<AetWLayer> framed(float x, float y, float w, float h, float ex = 2, float ey = 2) {
    std::vector<AetWLayer> v = {aet_w_rect("edge_t", P_FLASH, x, y, w, ey), aet_w_rect("edge_b", P_FLASH, x, y + h - ey, w, ey),
                                aet_w_rect("edge_l", P_FLASH, x, y + ey, ex, h - 2 * ey),
                                aet_w_rect("edge_r", P_FLASH, x + w - ex, y + ey, ex, h - 2 * ey)};
    for (AetWLayer& l : v) l.keys.opacity = AetWTrack::constant(0.87f);
    v.push_back(aet_w_rect("frame", P_PANEL, x, y, w, h));
    return v;
}
// The same for the windows of the scenes stretched onto the 1024 x 600 screen: an edge of 8
// screen pixels.
std::vector<AetWLayer> framed_stretched(float x, float y, float w, float h) {
    return framed(x, y, w, h, 8 / POPUP_ART_SX, 8 / POPUP_ART_SY);
}
std::vector<AetWLayer> with(std::vector<AetWLayer> a, const std::vector<AetWLayer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Builder : AetWSceneBuilder {
    Builder() : AetWSceneBuilder({{10, "loop_st"}, {40, "loop_end"}, {50, "point"}}) {}
    void region(const std::string& name, float x, float y, float w, float h) {
        AetWSceneBuilder::region(aet_w_rect(name, P_NODE, x, y, w, h));
    }
    AetWScene done(const std::string& name) { return AetWSceneBuilder::done(name, pictures()); }
};

// The sized window frames (0x2002C): widths 160, 220, 280 for sizes 4, 6, 8.
AetWScene window_scene() {
    Builder b;
    b.comp("waku_bg", {aet_w_rect("bg", P_COVER, 0, 0, 320, 600 / POPUP_ART_SY)});  // the whole screen
    const char* sizes[3] = {"4", "6", "8"};
    const char* bare[3] = {"S", "M", "L"};
    for (int s = 0; s < 3; ++s) {
        const float w = 160.0f + 60.0f * float(s), x0 = 160 - w / 2, y0 = 60;
        const std::string n = sizes[s];
        // A light body over the frame's dark inside, under the black text the windows print.
        b.comp("waku_base_" + n, with({aet_w_rect("body", P_FLASH, x0 + 6, y0 + 6, w - 12, 86),
                                       text_node("txt_DM", x0 + 8, y0 + 8, w - 16, 80, 0xFF000000)},
                                      framed_stretched(x0, y0, w, 120)));
        b.comp(std::string("waku_base_no_") + bare[s],
               with({aet_w_rect("body", P_FLASH, x0 + 6, y0 + 6, w - 12, 108), text_node("txt_DM", x0 + 8, y0 + 8, w - 16, 100, 0xFF000000)},
                    framed_stretched(x0, y0, w, 120)));
        // Buttons along the bottom: YES left, OK centre, NO right.
        const struct {
            const char* kind;
            int pic;
            float cx;
        } buttons[3] = {{"yes", P_YES, 160 - w / 4}, {"ok", P_OK, 160}, {"no", P_NO, 160 + w / 4}};
        for (const auto& k : buttons) {
            const std::string id = std::string(k.kind) + "_" + n;
            b.comp("btn_" + id, {aet_w_rect("button", k.pic, k.cx - 20, y0 + 96, 40, 16)});
            b.comp("btn_" + id + "_black", {aet_w_rect("cover", P_COVER, k.cx - 20, y0 + 96, 40, 16)});
            b.region("t_" + id, k.cx - 20, y0 + 96, 40, 16);
        }
    }
    b.comp("open", {aet_w_rect("flash", P_FLASH, 80, 60, 160, 4)}, {});
    return b.done("window");
}

// The popup compositions without a size (0x2003E): a frame sized to its text (three lines
// of the 16-pixel font, 29 full-width characters wide) with its answers along its foot,
// the count-down's draining bar along its top, the card reminder on a dark strip under it.
AetWScene popup_scene() {
    Builder b;
    const char* frames[] = {"continue", "game_end01", "game_end02", "game_end03", "game_end04", "staffroll",
                            "return_to_menu"};
    const HudArtRect body = POPUP_ART_BODY, frame = POPUP_ART_FRAME;
    for (const char* f : frames)
        b.comp(f, with({aet_w_rect("body", P_FLASH, body.x, body.y, body.w, body.h),
                        aet_w_text("txt_DM", P_CLEAR, body.x + 4, body.y + 3, POPUP_ART_TEXT_CELL, 0xFF000000)},
                       framed_stretched(frame.x, frame.y, frame.w, frame.h)));
    const struct {
        const char* kind;
        int pic;
        float cx;
    } buttons[3] = {{"yes", P_YES, 110}, {"ok", P_OK, 160}, {"no", P_NO, 210}};
    for (const auto& k : buttons) {
        b.comp(std::string("btn_") + k.kind, {aet_w_rect("button", k.pic, k.cx - 20, POPUP_ART_BUTTON_Y, 40, 16)});
        b.region(std::string("t_") + k.kind, k.cx - 20, POPUP_ART_BUTTON_Y, 40, 16);
    }
    // The game-point button lit (its lamp line on its own dark plate beside it) and dark;
    // its effect a ring of light around it, the word left clear.
    const HudArtRect gp = POPUP_ART_GP_BUTTON, lamp = POPUP_ART_LAMP_PLATE;
    const float lamp_top = lamp.y + (lamp.h - float(POPUP_ART_LAMP_SIZE) / POPUP_ART_SY) / 2;
    b.comp("tama_on", {aet_w_text("game_DM", P_CLEAR, lamp.x + 3, lamp_top, float(POPUP_ART_LAMP_SIZE), 0xFFFFFFFF),
                       aet_w_rect("lamp_plate", P_COVER, lamp.x, lamp.y, lamp.w, lamp.h),
                       aet_w_rect("lamp", P_LAMP, gp.x, gp.y, gp.w, gp.h)});
    b.comp("tama_off", {aet_w_rect("lamp", P_COVER, gp.x, gp.y, gp.w, gp.h)});
    const float rx = 4 / POPUP_ART_SX, ry = 4 / POPUP_ART_SY;  // 4 screen pixels
    b.comp("tama_ef", {aet_w_rect("glow_t", P_FLASH, gp.x - rx, gp.y - ry, gp.w + 2 * rx, ry),
                       aet_w_rect("glow_b", P_FLASH, gp.x - rx, gp.y + gp.h, gp.w + 2 * rx, ry),
                       aet_w_rect("glow_l", P_FLASH, gp.x - rx, gp.y, rx, gp.h),
                       aet_w_rect("glow_r", P_FLASH, gp.x + gp.w, gp.y, rx, gp.h)},
           {});
    b.region("t_gp_button", gp.x, gp.y, gp.w, gp.h);
    const HudArtRect card = POPUP_ART_CARD;
    b.comp("card", {aet_w_rect("card", P_CARD, card.x, card.y, card.w, card.h),
                    aet_w_text("card_DM", P_CLEAR, card.x + 4, card.y + 2, POPUP_ART_CARD_CELL, 0xFFFFFFFF)});
    // The count-down: one second a second (the frame rate's 60 frames), a marker at each
    // whole second left ("%02d"), the bar full at the first and empty at "00".
    const HudArtRect bar = POPUP_ART_COUNTDOWN;
    std::vector<std::pair<std::string, float>> spans;
    for (const char* cd : {"countdown_10", "countdown_10b", "countdown_20"}) {
        std::vector<AetWMarker> m;
        const int from = cd[10] == '2' ? 20 : 10;
        const float span = 60.0f * float(from);
        for (int s = from; s >= 0; --s) {
            char name[8];
            std::snprintf(name, sizeof name, "%02d", s);
            m.push_back({float(from - s) * 60.0f, name});
        }
        AetWLayer fill = aet_w_rect("left", P_LAMP, bar.x, bar.y, bar.w, bar.h);
        const float full = bar.w / 16, slope = -full / span;
        fill.keys.scale_x.keys = {0, full, slope, span, 0, slope};
        AetWLayer track = aet_w_rect("track", P_COVER, bar.x, bar.y, bar.w, bar.h);
        for (AetWLayer* l : {&fill, &track}) l->end = span + 1;
        b.comp(cd, {fill, track}, m);
        spans.push_back({cd, span + 1});
    }
    b.comp("open", {aet_w_rect("flash", P_FLASH, frame.x, frame.y, frame.w, 4)}, {});
    AetWScene scene = b.done("popup");
    for (AetWLayer& l : scene.comps.back().layers)
        for (const auto& [name, end] : spans)
            if (l.name == name) l.end = end;
    return scene;
}

// A window of the closing notice: the panel's colour inside a 2-pixel light border, the
// text node in front, its lines from (x + 8, y + 6).
std::vector<AetWLayer> notice_window(float x, float y, float w, float h, int cell) {
    return {board_text("txt_DM", x + 8, y + 6, w - 16, h - 12, 0xFFFFFFFF, cell),
            aet_w_rect("edge_t", P_FLASH, x, y, w, 2),
            aet_w_rect("edge_b", P_FLASH, x, y + h - 2, w, 2),
            aet_w_rect("edge_l", P_FLASH, x, y, 2, h),
            aet_w_rect("edge_r", P_FLASH, x + w - 2, y, 2, h),
            aet_w_rect("frame", P_PANEL, x, y, w, h)};
}

// The closing notice's frames (0x2003F), on the cabinet's 1024 x 600 screen: the notice
// centred near the bottom, clear of the overlay's board, panels and buttons in the top
// left block and of the news line along the bottom edge, wide enough for its longest
// detail line (33 full-width characters of 12 pixels); the in-play status at the right.
AetWScene closing_scene() {
    Builder b;
    b.comp("waku_L", notice_window(CLOSING_ART_X, CLOSING_ART_BOTTOM - 56, CLOSING_ART_W, 56, 12));
    b.comp("waku_LL", notice_window(CLOSING_ART_X, CLOSING_ART_BOTTOM - 84, CLOSING_ART_W, 84, 12));
    b.comp("waku_S", notice_window(1024 - 8 - 180, 150, 180, 84, 10));
    return b.done("closing");
}

// The target command menu (0x20029): five choices around the touch point (0, 0).
AetWScene menu_scene() {
    Builder b;
    b.comp("target", {aet_w_rect("ring", P_TARGET, -12, -12, 24, 24), text_node("target_DM", -40, -36, 80, 12, 0xFFFFFFFF)});
    const float pos[5][2] = {{0, 0}, {-60, -34}, {60, -34}, {-60, 34}, {60, 34}};
    for (int k = 0; k < 5; ++k) {
        const float x = pos[k][0] - 22, y = pos[k][1] - 10;
        const std::string n = std::to_string(k);
        b.comp("choices_" + n, {aet_w_rect("plate", P_CHOICE, x, y, 44, 20), aet_w_rect("icon_" + n + "_DM", P_ICON, x + 2, y + 2, 16, 16),
                                text_node("txt_" + n + "_n_DM", x + 18, y + 4, 26, 12, 0xFFFFFFFF),
                                text_node("txt_" + n + "_act_DM", x + 18, y + 4, 26, 12, 0xFFFFFFFF),
                                text_node("txt_" + n + "_n2_DM", x + 18, y, 26, 10, 0xFFFFFFFF),
                                text_node("txt_" + n + "_act2_DM", x + 18, y + 10, 26, 10, 0xFFFFFFFF)});
        b.comp("black_choices_" + n, {aet_w_rect("cover", P_COVER, x, y, 44, 20)});
    }
    return b.done("target_menu");
}

// The credit and GP panel (0x20011): in the top bar, right of the centre. The results'
// record window fills the rest of the screen with the list and both teams' plates; its
// banners and MVP plate leave this gap in the top bar, as the battle HUD's two team gauges
// do; the other screens keep their top bar empty but for the status icons at its right end.
AetWScene credit_scene() {
    Builder b;
    b.comp("st_credit", {aet_w_rect("panel", P_PANEL, 181, 2, 38, 22)});
    b.comp("stop", {aet_w_rect("stop", P_NO, 182, 3, 3, 3)});
    b.comp("bonus", {aet_w_rect("bonus", P_LAMP, 181, 25, 18, 6), text_node("01_DM", 182, 25, 16, 8, 0xFF000000)});
    b.comp("bonus_get", {aet_w_rect("bonus", P_LAMP, 199, 25, 20, 6), text_node("point_L_DM", 199, 25, 10, 8, 0xFF000000),
                         text_node("point_N_DM", 209, 25, 10, 8, 0xFF000000)});
    b.comp("limit", {aet_w_rect("limit", P_NO, 181, 25, 38, 6)});
    b.comp("no_credit", {aet_w_rect("no_credit", P_NO, 181, 25, 38, 6)});
    b.comp("add_stop", {aet_w_rect("add_stop", P_COVER, 206, 3, 12, 9)});
    b.comp("no_buy", {aet_w_rect("no_buy", P_COVER, 206, 13, 12, 9)});
    b.comp("base", {aet_w_rect("base", P_CHOICE, 185, 3, 20, 10), text_node("gp_DM", 186, 4, 18, 12, 0xFFFFFFFF)});
    b.comp("txt", {text_node("credit_DM", 186, 14, 18, 12, 0xFFFFFFFF)}, {{10, "credit"}, {40, "loop_end"}});
    b.comp("base_black", {aet_w_rect("black", P_COVER, 185, 3, 20, 10)});
    b.comp("button_off", {aet_w_rect("button", P_COVER, 206, 3, 12, 20)});
    b.comp("button_on", {aet_w_rect("button", P_LAMP, 206, 3, 12, 20)});
    b.comp("button_ef", {aet_w_rect("glow", P_FLASH, 205, 2, 14, 22)}, {});
    b.comp("button_black", {aet_w_rect("black", P_COVER, 206, 3, 12, 20)});
    b.region("t_base", 181, 2, 24, 22);
    b.region("t_gp_button", 206, 3, 12, 20);
    return b.done("credit");
}

// The overlay's attract background (0x2003B) and its second layout (0x20049): a thin
// strip along the top.
AetWScene back_scene(const char* name, float y) {
    Builder b;
    b.comp("back", {aet_w_rect("strip", P_PANEL, 0, y, 320, 4)});
    return b.done(name);
}

// The volume window (0x20048): the button at the top left, the window under it.
AetWScene volume_scene() {
    Builder b;
    // The button is its icon: a plate with a speaker and as many waves as the volume's step
    // (a cross when muted); the node's frame picks the step's picture (ten frames a step).
    b.comp("btn_volume", {aet_w_rect("icon_DM", P_VOLUME, 4, 4, 16, 16)});
    b.comp("opt_win_volume2", with({text_node("vol_level_DM", 36, 42, 36, 16, 0xFFFFFFFF)}, framed(4, 32, 100, 36)));
    b.comp("btn_plus", {aet_w_rect("plus", P_YES, 76, 38, 24, 24)});
    b.comp("btn_minus", {aet_w_rect("minus", P_NO, 8, 38, 24, 24)});
    AetWLayer filter = aet_w_rect("filter", P_COVER, 4, 4, 24, 24);  // the icon shows dimmed through it
    filter.keys.opacity = AetWTrack::constant(0.6f);
    b.comp("btn_volume_filter", {filter});
    // The battle option window's parts share the layout.
    b.comp("opt_win_volume", framed(160, 120, 156, 116));
    b.comp("speed_level", {text_node("spd_level_DM", 210, 128, 56, 16, 0xFFFFFFFF)});
    b.comp("btn_plus2", {aet_w_rect("plus", P_YES, 272, 126, 20, 20)});
    b.comp("btn_minus2", {aet_w_rect("minus", P_NO, 184, 126, 20, 20)});
    b.comp("btn_opt_reverse", {aet_w_rect("reverse", P_OK, 168, 160, 40, 20)});
    b.comp("btn_opt_hinfo", {aet_w_rect("hinfo", P_OK, 218, 160, 40, 20)});
    b.comp("btn_opt_cutin", {aet_w_rect("cutin", P_OK, 268, 160, 40, 20)});
    // The hint's prompt: a button over the hint window's left end; touched, it opens the window.
    b.comp("btn_hinfo", {aet_w_rect("hint", P_OK, kHintArtPromptX, kHintArtPromptY, kHintArtPromptW, kHintArtPromptH)});
    b.region("t_hinfo", kHintArtPromptX, kHintArtPromptY, kHintArtPromptW, kHintArtPromptH);
    b.region("t_speed_plus", 272, 126, 20, 20);
    b.region("t_speed_minus", 184, 126, 20, 20);
    b.region("t_reverse", 168, 160, 40, 20);
    b.region("t_opt_hinfo", 218, 160, 40, 20);
    b.region("t_opt_cutin", 268, 160, 40, 20);
    b.region("t_volume", 4, 4, 24, 24);
    b.region("t_volume_plus", 76, 38, 24, 24);
    b.region("t_volume_minus", 8, 38, 24, 24);
    return b.done("volume");
}

// The meter panel (0x2004D): left of the credit panel.
AetWScene meter_scene() {
    Builder b;
    std::vector<AetWLayer> digits;
    const char* places[3] = {"A", "B", "C"};
    for (int p = 0; p < 3; ++p) digits.push_back(text_node(std::string("NM_") + places[p] + "_DM", 134 + 12 * float(p), 212, 12, 16, 0xFFFFFFFF));
    std::vector<AetWLayer> base = {aet_w_rect("base", P_PANEL, 130, 208, 60, 24)};
    base.insert(base.end(), digits.begin(), digits.end());
    b.comp("base", base);
    std::vector<AetWLayer> up = {aet_w_rect("up", P_OK, 130, 196, 60, 10)};
    for (int p = 0; p < 3; ++p) {
        up.push_back(text_node(std::string("NM_") + places[p] + "2_DM", 134 + 12 * float(p), 196, 12, 10, 0xFF000000));
        up.push_back(text_node(std::string("NM_") + places[p] + "F_DM", 134 + 12 * float(p), 196, 12, 10, 0xFF000000));
    }
    b.comp("up", up);
    b.comp("caution", {aet_w_rect("caution", P_NO, 182, 208, 8, 24)});
    b.comp("filter", {aet_w_rect("filter", P_COVER, 130, 208, 60, 24)});
    return b.done("meter");
}

// The quick-message window (0x20028): a frame and a column of buttons at the right.
AetWScene quick_scene() {
    AetWSceneBuilder b({{10, "on"}, {40, "off"}});
    b.comp("base_cate", framed(230, 20, 86, 150));
    b.comp("base_cate2", framed(230, 20, 86, 176));
    for (int i = 0; i < 6; ++i) {
        const float y = 26 + 26 * float(i);
        const std::string n = "btn_0" + std::to_string(i + 1);
        if (i < 5) {
            b.comp(n, {aet_w_rect("button", P_CHOICE, 236, y, 74, 22)});
            b.comp(n + "_black", {aet_w_rect("cover", P_COVER, 236, y, 74, 22)});
            b.region(aet_w_rect(n, P_NODE, 236, y, 74, 22));
        }
        b.comp(n + "s", {aet_w_rect("button", P_CHOICE, 236, y, 74, 22)});
        b.comp(n + "s_black", {aet_w_rect("cover", P_COVER, 236, y, 74, 22)});
        b.region(aet_w_rect(n + "s", P_NODE, 236, y, 74, 22));
    }
    return b.done("quick", pictures());
}

}  // namespace

void overlay_art_add_sprites(SprWriteBank& bank) {
    // 32 x 32 cells with the 16 x 16 sprite in the middle and its edge repeated around
    // it, so that filtering never reaches a neighbour's colour.
    std::vector<const char*> names;
    for (const auto& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "hud_widgets", names, [](int c, uint32_t x, uint32_t y) {
        const uint32_t lx = x < 8 ? 0 : x > 23 ? 15 : x - 8, ly = y < 8 ? 0 : y > 23 ? 15 : y - 8;
        const bool edge = lx < 2 || ly < 2 || lx >= 14 || ly >= 14;
        return kCells[c].border && !edge ? HUD_ART_PANEL : kCells[c].colour;
    });
}

void overlay_art_add_text_cell(SprWriteBank& bank) {
    spr_w_add_cells(bank, "hud_text", {"hud_text"}, [](int, uint32_t, uint32_t) { return 0u; });
}

std::vector<AetWScene> overlay_art_layout_bank(std::vector<AetWScene> scenes) {
    aet_w_pad(scenes, 78);  // 17, 40, 41, 44, 59, 62, 63, 72, 73, 77 must be free (the map art ends at 16)
    scenes[17] = credit_scene();
    scenes[41] = menu_scene();
    scenes[44] = window_scene();
    scenes[62] = popup_scene();
    for (int k : {17, 44, 62}) aet_w_stretch(scenes[size_t(k)], POPUP_ART_SX, POPUP_ART_SY, 1024, int32_t(240 * POPUP_ART_SY));
    scenes[63] = closing_scene();
    scenes[59] = back_scene("info_back", 0);
    scenes[72] = volume_scene();
    scenes[73] = back_scene("info_back2", 236);
    scenes[77] = meter_scene();
    scenes[40] = quick_scene();
    return scenes;
}

// The board keeps clear of the overlay's volume button in the top left corner.
std::vector<AetWScene> overlay_art_advertise_bank() {
    Builder b;
    const auto panel = [](float y, float h) { return aet_w_rect("panel", P_PANEL, 32, y, 176, h); };
    b.comp("map_info_now", {panel(8, 40), board_text("map_now_DM", 36, 12, 168, 16, 0xFFFFFFFF)});
    b.comp("map_info_now2", {panel(8, 60), board_text("class_now_DM", 36, 12, 84, 12, 0xFFFFFFFF),
                             board_text("map_now_DM", 36, 24, 168, 14, 0xFFFFFFFF),
                             board_text("class_now2_DM", 36, 38, 84, 12, 0xFFFFFFFF),
                             board_text("map_now2_DM", 36, 50, 168, 14, 0xFFFFFFFF)});
    b.comp("map_info_next", {panel(72, 40), board_text("map_next_DM", 36, 76, 168, 16, 0xFFFFFFFF),
                             board_text("map_date_DM", 36, 94, 168, 12, 0xFFFFFFFF)});
    b.comp("map_info_next2", {panel(72, 60), board_text("class_next_DM", 36, 76, 84, 12, 0xFFFFFFFF),
                              board_text("map_next_DM", 36, 88, 168, 14, 0xFFFFFFFF),
                              board_text("class_next2_DM", 36, 102, 84, 12, 0xFFFFFFFF),
                              board_text("map_next2_DM", 36, 114, 168, 14, 0xFFFFFFFF),
                              board_text("map_date_DM", 36, 126, 168, 12, 0xFFFFFFFF)});
    b.comp("eve_info", {panel(140, 50), board_text("eve_txt01_DM", 36, 144, 168, 24, 0xFFFFFFFF),
                        board_text("eve_txt02_DM", 36, 173, 168, 12, 0xFFFFFFFF)});
    b.comp("eve_info_rank", {panel(140, 60), board_text("eve_txt01_rank_DM", 36, 144, 168, 24, 0xFFFFFFFF),
                             board_text("eve_txt02_rank_DM", 36, 168, 40, 30, 0xFFFFFFFF, 10),
                             board_text("eve_txt03_rank_DM", 136, 168, 72, 12, 0xFFFFFFFF),
                             board_text("eve_txt04_rank_DM", 76, 168, 60, 30, 0xFFFFFFFF, 10)});
    for (const char* t : {"eve_title", "union_title", "union_title_default"})
        b.comp(t, {aet_w_rect("plate", P_CHOICE, 32, 204, 176, 28), board_text("event_title_DM", 36, 208, 168, 20, 0xFFFFFFFF)});
    b.comp("eve_title_change", {aet_w_rect("plate", P_CHOICE, 32, 204, 176, 28), aet_w_rect("change_DM", P_ICON, 108, 206, 24, 24)});
    for (const char* t : {"eve_plan", "eve_today", "eve_now", "eve_today_end", "eve_plan_rank", "eve_today_rank",
                          "eve_now_rank", "eve_today_end_rank"})
        b.comp(t, {aet_w_rect("badge", P_LAMP, 176, 140, 32, 12)}, {{10, "loop_st"}, {40, "loop_end"}, {50, "out"}});
    const float heights[3] = {138, 276, 232};
    const char* sizes[3] = {"free_info_S", "free_info_M", "free_info_L"};
    for (int i = 0; i < 3; ++i)
        b.comp(sizes[i], {aet_w_rect("frame", P_FRAME, 216, 4, 100, heights[i] * 0.8f > 232 ? 232 : heights[i] * 0.8f),
                          aet_w_rect("free_bottom_DM", P_CARD, 220, 8, 92, 40), aet_w_rect("free_center_DM", P_CARD, 220, 52, 92, 40),
                          aet_w_rect("free_top_DM", P_CARD, 220, 96, 92, 40)});
    AetWScene pad;
    pad.name = "unused_0";
    pad.comps = {AetWComp{}};
    return {pad, b.done("advertise")};
}

namespace {

// The status icons, 24 x 24 each: a plate in the state's colour with its pictogram, lit
// while the link or the service is up, grey while it is down.
enum Glyph { G_TITLE, G_BATTLE, G_NETWORK };
struct StatusIcon {
    uint32_t id;
    Glyph glyph;
    bool on;
};
const StatusIcon kStatusIcons[] = {
    {OVERLAY_ICON_TITLE_OFF, G_TITLE, false},     {OVERLAY_ICON_TITLE_ON, G_TITLE, true},
    {OVERLAY_ICON_BATTLE_OFF, G_BATTLE, false},   {OVERLAY_ICON_BATTLE_ON, G_BATTLE, true},
    {OVERLAY_ICON_NETWORK_OFF, G_NETWORK, false}, {OVERLAY_ICON_NETWORK_OFF + 1, G_NETWORK, false},
    {OVERLAY_ICON_NETWORK_OFF + 2, G_NETWORK, false}, {OVERLAY_ICON_NETWORK_ON, G_NETWORK, true},
};

// Ink of a pictogram at (x, y) of its 24 x 24 cell (pixel centres).
bool glyph_ink(Glyph g, float x, float y) {
    const float cx = x - 12, cy = y - 12;
    switch (g) {
    case G_TITLE: {  // a globe: a ring with its equator and meridian
        const float r = std::sqrt(cx * cx + cy * cy);
        return (r > 6.5f && r < 8.5f) || (std::fabs(cy) < 1 && r < 8) || (std::fabs(cx) < 1 && r < 8);
    }
    case G_BATTLE:  // two crossed blades
        return (std::fabs(cx - cy) < 1.5f || std::fabs(cx + cy) < 1.5f) && std::fabs(cx) < 7.5f;
    case G_NETWORK:  // three rising bars
        for (int b = 0; b < 3; ++b) {
            const float x0 = 5.0f + 5.0f * float(b), top = 15.0f - 4.0f * float(b);
            if (x >= x0 && x < x0 + 3.5f && y >= top && y < 19) return true;
        }
        return false;
    }
    return false;
}

bool volume_ink(int step, float x, float y) {
    // A speaker facing right: its box and its cone, then the step's waves (a cross when muted).
    if (x >= 4 && x < 8 && y >= 9 && y < 15) return true;
    if (x >= 8 && x < 13 && std::fabs(y - 12) < 3 + (x - 8) * 1.2f) return true;
    const float dx = x - 12, dy = y - 12;
    if (step == 0) return x >= 14 && x < 21 && y >= 8.5f && y < 15.5f && std::fabs(std::fabs(x - 17.5f) - std::fabs(y - 12)) < 1.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (dx <= 0 || std::fabs(dy) > dx * 1.2f) return false;
    for (int k = 1; k <= step; ++k)
        if (std::fabs(r - (2.5f + 3.0f * float(k))) < 0.9f) return true;
    return false;
}

}  // namespace

void overlay_art_add_volume_icons(SprWriteBank& bank) {
    constexpr int kCell = HUD_ART_VOLUME_ICON, kSteps = 4;
    const uint32_t w = 32 * kSteps, h = 32;
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (int i = 0; i < kSteps; ++i)
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const bool border = x < 2 || y < 2 || x >= kCell - 2 || y >= kCell - 2;
                const uint32_t c = border ? HUD_ART_VOLUME_EDGE
                                   : volume_ink(i, float(x) + 0.5f, float(y) + 0.5f) ? 0xFFFFFFFFu : HUD_ART_VOLUME_PLATE;
                px[size_t(y + 4) * w + size_t(32 * i + 4 + x)] = c;
            }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_volume");
    for (int i = 0; i < kSteps; ++i)
        bank.sprites.push_back({"hud_volume_" + std::to_string(i), tex, float(32 * i + 4), 4, float(kCell), float(kCell)});
}

void overlay_art_add_status_icons(SprWriteBank& bank) {
    constexpr int kCell = 24, kCount = int(sizeof kStatusIcons / sizeof kStatusIcons[0]);
    const uint32_t w = 32 * kCount, h = 32;
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (int i = 0; i < kCount; ++i) {
        const StatusIcon& s = kStatusIcons[i];
        const uint32_t plate = s.on ? HUD_ART_STATUS_ON_PLATE : HUD_ART_STATUS_OFF_PLATE;
        const uint32_t edge = s.on ? HUD_ART_STATUS_ON_EDGE : HUD_ART_STATUS_OFF_EDGE;
        const uint32_t ink = s.on ? 0xFFFFFFFFu : 0xFF9090A0u;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const bool border = x < 2 || y < 2 || x >= kCell - 2 || y >= kCell - 2;
                const uint32_t c = border ? edge : glyph_ink(s.glyph, float(x) + 0.5f, float(y) + 0.5f) ? ink : plate;
                px[size_t(y + 4) * w + size_t(32 * i + 4 + x)] = c;
            }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("hud_status");
    for (int i = 0; i < kCount; ++i) {
        const size_t at = size_t(spr_id_index(kStatusIcons[i].id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
        char name[24];
        std::snprintf(name, sizeof name, "hud_status_%02X", unsigned(at & 0xFF));
        slot = {name, tex, float(32 * i + 4), 4, float(kCell), float(kCell)};
    }
}
