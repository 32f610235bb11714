// The ranking page's demo art.
#include "attract/rank_view_art.h"

#include <cstdio>
#include <string>

#include "attract/rank_view.h"

namespace {

enum Pic { P_PANEL, P_STRIP, P_TITLE, P_CHIP, P_NODE, P_REGION };

AetWLayer node(const std::string& name, float x, float y) {
    AetWLayer l = aet_w_rect(name, P_NODE, x, y, 16, 16);
    l.params = "Trodinbu_CFFFFFFFF_ALT_S8";  // font 10 (the table's names are lower case), an 8-unit cell
    return l;
}

AetWScene scene(uint32_t layout) {
    const bool nat = layout == RANK_LAYOUT_NATIONAL, cat2 = layout == RANK_LAYOUT_CAT2;
    // Intro 0..10, loop 10..40; the panels and plates run 0..60 once.
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    b.comp("item", {aet_w_rect("item", P_TITLE, 0, 0, 320, 12)});
    b.comp("item_scramble", {aet_w_rect("item", P_TITLE, 0, 0, 320, 12)});
    b.comp("chara", {aet_w_rect("chara", P_TITLE, 0, 228, 40, 12)});
    if (nat) {
        b.comp("title_base", {aet_w_rect("base", P_TITLE, 0, 14, 120, 16)});
        for (const char* t : {"title_national", "title_national_last", "title_store", "title_store_last"})
            b.comp(t, {aet_w_rect("title", P_TITLE, 4, 16, 100, 12)});
    } else {
        b.comp("title", {node("eve_title_DM", 4, 16), aet_w_rect("title", P_TITLE, 4, 16, 100, 12)});
        b.comp("title_change", {node("change_DM", 4, 16), aet_w_rect("title", P_TITLE, 4, 16, 100, 12)});
        if (cat2) b.comp("title_default", {aet_w_rect("title", P_TITLE, 4, 16, 100, 12)});
        b.comp("tochuu", {aet_w_rect("state", P_TITLE, 110, 16, 30, 12)});
        b.comp("saishuu", {aet_w_rect("state", P_TITLE, 110, 16, 30, 12)});
    }
    // The strip: position, name and score nodes over a green plate.
    std::vector<AetWLayer> strip = {node("jun_sc_DM", 20, RANK_ART_STRIP_Y), node("name_sc_DM", 50, RANK_ART_STRIP_Y),
                                    node(cat2 ? "exp_sc_DM" : "score_sc_DM", 220, RANK_ART_STRIP_Y),
                                    node("hendo_sc_DM", 140, RANK_ART_STRIP_Y)};
    if (cat2) strip.push_back(node("lv_sc_DM", 316, RANK_ART_STRIP_Y));
    strip.push_back(aet_w_rect("plate", P_STRIP, 0, RANK_ART_STRIP_Y - 4, 320, 24));
    b.comp("scroll", strip, {});
    if (nat) b.comp("scroll_2", strip, {});
    for (const char* c : {"hi_ass", "hi_hev", "hi_sni", "hi_sup"}) b.comp(c, {aet_w_rect("class", P_TITLE, 8, 40, 40, 16)}, {});
    std::vector<AetWLayer> panel = {node("name_DM", RANK_ART_PANEL_X + 4, RANK_ART_PANEL_Y + 4),
                                    node(cat2 ? "exp_DM" : "score_DM", RANK_ART_SCORE_X, RANK_ART_SCORE_Y),
                                    node("hendo_pc_DM", RANK_ART_PANEL_X + 4, RANK_ART_PANEL_Y + 40)};
    if (cat2) panel.push_back(node("lv_DM", RANK_ART_PANEL_X + 60, RANK_ART_PANEL_Y + 40));
    panel.push_back(aet_w_rect("plate", P_PANEL, RANK_ART_PANEL_X, RANK_ART_PANEL_Y, 150, 60));
    std::vector<const char*> panels = {"1st", "2rd", "3rd"};
    if (nat) panels.insert(panels.end(), {"1st_2", "2rd_2", "3rd_2"});
    if (layout == RANK_LAYOUT_EVENT) panels.insert(panels.end(), {"1st_scramble", "2nd_scramble", "3rd_scramble"});
    for (const char* p : panels) b.comp(p, panel, {});
    b.comp("chip_gauge", {node("capacity_DM", 8, 200), aet_w_rect("chip_gauge_base", P_CHIP, 8, 214, 120, 6)}, {});
    for (const char* k : {"A", "B", "C"}) {
        const std::string frame = std::string("chip_gauge_frame_") + k;
        b.comp(std::string("btn_chip_") + k + "_s", {aet_w_rect(frame, P_CHIP, -4, -4, 8, 8)}, {});
    }
    b.comp("btn_chip_ABC_s_black", {aet_w_rect("chip_gauge_frame_black", P_TITLE, -4, -4, 8, 8)}, {});
    // Regions: one cell of the gauge per capacity unit, the ribbon row.
    for (int i = 1; i <= 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t_chip_%02d", i);
        b.region(aet_w_rect(name, P_REGION, 8 + 2 * float(i - 1), 222, 2, 8));
    }
    b.region(aet_w_rect("t_ribbon", P_REGION, 160, 104, 16, 16));
    return b.done(nat ? "rank_national" : cat2 ? "rank_cat2" : "rank_event",
                  {{16, 16, 1, {"rank_panel"}}, {16, 16, 1, {"rank_strip"}}, {16, 16, 1, {"rank_title"}},
                   {16, 16, 1, {"rank_chip"}}, {16, 16, 1, {"rank_node"}}, {16, 16, 1, {}}});
}

// The two sides' standings (scene 3): the backdrop, each side's logo and operator (a smile
// or anger over it from the verdict on), the system operator and its talking mark, the
// balloon, the gauge (each side's fill grows over the composition's frames: the page sets
// the frame from its fill), its flashes and frame, the two scores, the title, the running or
// final state plate, and each side's win, draw or lose plate.
enum ForcePic { F_BG, F_VOVA, F_ZIV, F_SYS, F_LIGHT, F_GAUGE, F_BALLOON, F_GOLD, F_GREY, F_DARK, F_NODE, F_TITLE };

AetWScene force_scene() {
    constexpr float kGaugeX = 40, kGaugeY = 112, kGaugeW = 240, kGaugeH = 14;
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    b.comp("bg_rank", {aet_w_rect("bg", F_BG, 0, 0, 320, 240)});
    b.comp("logo_VOVA", {aet_w_rect("logo", F_VOVA, 16, 34, 72, 22)});
    b.comp("logo_ZIV", {aet_w_rect("logo", F_ZIV, 232, 34, 72, 22)});
    b.comp("op_VOVA", {aet_w_rect("face", F_VOVA, 16, 140, 48, 60)});
    b.comp("op_ZIV", {aet_w_rect("face", F_ZIV, 256, 140, 48, 60)});
    b.comp("op_VOVA_warai", {aet_w_rect("smile", F_LIGHT, 24, 176, 32, 6)});
    b.comp("op_VOVA_ikari", {aet_w_rect("anger", F_DARK, 24, 152, 32, 6)});
    b.comp("op_ZIV_warai", {aet_w_rect("smile", F_LIGHT, 264, 176, 32, 6)});
    b.comp("op_ZIV_ikari", {aet_w_rect("anger", F_DARK, 264, 152, 32, 6)});
    b.comp("op_SYS", {aet_w_rect("face", F_SYS, 136, 140, 48, 44)});
    b.comp("op_SYS_voice", {aet_w_rect("mouth", F_LIGHT, 152, 172, 16, 6)});
    b.comp("fuki", {node("fukidashi_DM", 48, 194), aet_w_rect("balloon", F_BALLOON, 40, 190, 240, 44)});
    b.comp("gau_under", {aet_w_rect("under", F_GAUGE, kGaugeX, kGaugeY, kGaugeW, kGaugeH)});
    // A fill from nothing at frame 0 to the whole gauge at frame 60: VOVA from the left,
    // ZIV from the right.
    AetWLayer vova = aet_w_rect("fill", F_VOVA, kGaugeX, kGaugeY, kGaugeW, kGaugeH);
    vova.keys.scale_x.keys = {0, 0, 0, 60, kGaugeW / 16.0f, 0};
    b.comp("gau_VOVA", {vova});
    AetWLayer ziv = aet_w_rect("fill", F_ZIV, kGaugeX, kGaugeY, kGaugeW, kGaugeH);
    ziv.keys.scale_x.keys = {0, 0, 0, 60, kGaugeW / 16.0f, 0};
    ziv.keys.pos_x.keys = {0, kGaugeX + kGaugeW, 0, 60, kGaugeX, 0};
    b.comp("gau_ZIV", {ziv});
    b.comp("gau_VOVA_fla", {aet_w_rect("flash", F_LIGHT, kGaugeX, kGaugeY - 2, kGaugeW / 2, 2)});
    b.comp("gau_ZIV_fla", {aet_w_rect("flash", F_LIGHT, kGaugeX + kGaugeW / 2, kGaugeY - 2, kGaugeW / 2, 2)});
    b.comp("gau_fla_under", {aet_w_rect("glow", F_GOLD, kGaugeX, kGaugeY + kGaugeH, kGaugeW, 2)});
    AetWLayer over = aet_w_rect("flash", F_LIGHT, kGaugeX, kGaugeY, kGaugeW, kGaugeH);
    over.end = 30;
    over.keys.opacity.keys = {0, 1, 0, 30, 0, 0};
    b.comp("gau_fla_over", {over}, {});
    b.comp("gau_top", {aet_w_rect("top", F_GREY, kGaugeX - 2, kGaugeY - 4, kGaugeW + 4, 2)});
    b.comp("score", {node("force_VOVA_DM", kGaugeX, kGaugeY + 22), node("force_ZIV_DM", kGaugeX + kGaugeW - 48, kGaugeY + 22)});
    b.comp("title", {node("eve_title_DM", 84, 12), aet_w_rect("title", F_TITLE, 80, 8, 160, 18)});
    b.comp("title_change", {node("change_DM", 84, 12), aet_w_rect("title", F_TITLE, 80, 8, 160, 18)});
    b.comp("tochuu", {aet_w_rect("state", F_GREY, 132, 64, 56, 12)});
    b.comp("saishuu", {aet_w_rect("state", F_GOLD, 132, 64, 56, 12)});
    const struct {
        const char* name;
        int pic;
    } verdicts[3] = {{"win", F_GOLD}, {"draw", F_GREY}, {"lose", F_DARK}};
    for (const auto& v : verdicts) {
        b.comp(std::string(v.name) + "_VOVA", {aet_w_rect("verdict", v.pic, 16, 84, 72, 16)});
        b.comp(std::string(v.name) + "_ZIV", {aet_w_rect("verdict", v.pic, 232, 84, 72, 16)});
    }
    b.comp("win_VOVA_over", {aet_w_rect("frame", F_GOLD, 12, 30, 80, 2)});
    b.comp("win_ZIV_over", {aet_w_rect("frame", F_GOLD, 228, 30, 80, 2)});
    return b.done("rank_force", {{16, 16, 1, {"force_bg"}},
                                 {16, 16, 1, {"force_vova"}},
                                 {16, 16, 1, {"force_ziv"}},
                                 {16, 16, 1, {"force_sys"}},
                                 {16, 16, 1, {"force_light"}},
                                 {16, 16, 1, {"force_gauge"}},
                                 {16, 16, 1, {"force_balloon"}},
                                 {16, 16, 1, {"force_gold"}},
                                 {16, 16, 1, {"force_grey"}},
                                 {16, 16, 1, {"force_dark"}},
                                 {16, 16, 1, {"rank_node"}},
                                 {16, 16, 1, {"rank_title"}}});
}

// Seven-segment digits in a 16 x 16 cell.
const uint8_t kSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
bool seg_on(int d, uint32_t x, uint32_t y) {
    if (x < 8 || x >= 24 || y < 8 || y >= 24) return false;
    const int cx = int(x) - 8, cy = int(y) - 8;
    const uint8_t s = kSeg[d];
    const bool top = cy < 2, mid = cy >= 7 && cy < 9, bot = cy >= 14, left = cx < 2, right = cx >= 12;
    const bool upper = cy < 8, lower = cy >= 8;
    return ((s & 0x01) && top && !left && !right) || ((s & 0x40) && mid && !left && !right) ||
           ((s & 0x08) && bot && !left && !right) || ((s & 0x02) && right && upper) || ((s & 0x04) && right && lower) ||
           ((s & 0x20) && left && upper) || ((s & 0x10) && left && lower);
}


// The scenes are drawn in 320 x 240 units; on the attract's screen every picture layer is
// scaled about the origin and moved right. The page sets its compositions up by name, each
// a list of pictures, so no layer is scaled twice.
void fit(AetWTrack& t, float scale, float shift) {
    for (size_t i = t.keys.size() == 1 ? 0 : 1; i < t.keys.size(); i += 3) t.keys[i] = t.keys[i] * scale + shift;
    for (size_t i = 2; t.keys.size() > 1 && i < t.keys.size(); i += 3) t.keys[i] *= scale;
}

AetWScene fitted(AetWScene s, float scale, float left) {
    if (scale == 1.0f && left == 0.0f) return s;
    for (AetWComp& c : s.comps)
        for (AetWLayer& l : c.layers) {
            if (l.kind == 3) continue;  // the root's and the regions' composition layers
            fit(l.keys.pos_x, scale, left);
            fit(l.keys.pos_y, scale, 0.0f);
            fit(l.keys.scale_x, scale, 0.0f);
            fit(l.keys.scale_y, scale, 0.0f);
        }
    s.width = int32_t(float(s.width) * scale + 2 * left);
    s.height = int32_t(float(s.height) * scale);
    return s;
}

}  // namespace

std::vector<AetWScene> rank_view_art_layout_bank(float scale, float left) {
    std::vector<AetWScene> scenes;
    for (int i = 0; i <= 6; ++i) {
        if (i == 1) scenes.push_back(fitted(scene(RANK_LAYOUT_NATIONAL), scale, left));
        else if (i == 3) scenes.push_back(fitted(force_scene(), scale, left));
        else if (i == 4) scenes.push_back(fitted(scene(RANK_LAYOUT_EVENT), scale, left));
        else if (i == 6) scenes.push_back(fitted(scene(RANK_LAYOUT_CAT2), scale, left));
        else {
            AetWScene pad;
            pad.name = "unused_" + std::to_string(i);
            pad.comps = {AetWComp{}};
            scenes.push_back(pad);
        }
    }
    return scenes;
}

SprWriteBank rank_view_art_sprite_bank() {
    SprWriteBank bank;
    // Cells 0..9 white digits, 10 a minus bar, 11 the empty-row dash, 12..14 the arrows
    // (down red, same grey, up green), then the four plate colours.
    std::vector<const char*> names = {"rank_d0", "rank_d1", "rank_d2", "rank_d3", "rank_d4", "rank_d5",
                                      "rank_d6", "rank_d7", "rank_d8", "rank_d9", "rank_minus", "rank_empty",
                                      "rank_down", "rank_same", "rank_up", "rank_panel", "rank_strip",
                                      "rank_title", "rank_chip", "rank_node", "force_bg", "force_vova",
                                      "force_ziv", "force_sys", "force_light", "force_gauge", "force_balloon",
                                      "force_gold", "force_grey", "force_dark"};
    spr_w_add_cells(bank, "rank_cells", names, [](int c, uint32_t x, uint32_t y) -> uint32_t {
        if (c < 10) return seg_on(c, x, y) ? 0xFFFFFFFFu : 0;
        const bool mid = y >= 15 && y < 17 && x >= 10 && x < 22;
        switch (c) {
        case 10: return mid ? 0xFFFFFFFFu : 0;
        case 11: return mid ? 0xFFC0C0C0u : 0;
        case 12: return 0xFFFF2020u;
        case 13: return 0xFF808080u;
        case 14: return 0xFF20FF20u;
        case 15: return RANK_ART_PANEL;
        case 16: return RANK_ART_STRIP;
        case 17: return 0xFF603010u;
        case 18: return 0xFFC0A000u;
        case 19: return 0;  // node stand-in: the callbacks draw in its place
        case 20: return 0xFF101828u;  // the standings' backdrop
        case 21: return 0xFF2050E0u;  // VOVA's blue
        case 22: return 0xFFE03020u;  // ZIV's red
        case 23: return 0xFF8090A0u;  // the system operator
        case 24: return 0xFFF0F0F0u;  // flashes and faces' marks
        case 25: return 0xFF303030u;  // the gauge's groove
        case 26: return 0xFFFFFFF0u;  // the balloon
        case 27: return 0xFFE0B020u;  // win, the final plate, glows
        case 28: return 0xFF909090u;  // draw, the running plate
        case 29: return 0xFF202020u;  // lose, anger
        default: return 0;
        }
    });
    std::vector<SprWriteSprite> cells = bank.sprites;
    bank.sprites.assign(0x174, SprWriteSprite{"", 0, 0, 0, 0, 0});
    // The digits are reached by id only; the plates keep their names for the layouts.
    auto put = [&](uint32_t index, int cell) {
        bank.sprites[index] = cells[size_t(cell)];
        bank.sprites[index].name.clear();
    };
    for (uint32_t zero : {0x11Au, 0x149u, 0x124u, 0x084u, 0x168u, 0x13Du})
        for (int d = 0; d < 10; ++d) put(zero + uint32_t(d), d);
    for (uint32_t colon : {0x12Fu, 0x08Fu, 0x173u, 0x148u}) put(colon, 10);
    for (uint32_t empty : {0x12Eu, 0x08Eu, 0x172u, 0x147u}) put(empty, 11);
    put(0x114, 12);
    put(0x115, 13);
    put(0x116, 14);
    for (size_t i = 15; i < cells.size(); ++i) bank.sprites.push_back(cells[i]);  // the plates, by name
    return bank;
}
