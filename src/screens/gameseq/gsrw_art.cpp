// The player record window's demo art.
#include "screens/gameseq/gsrw_art.h"

#include <string>

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {{"gsrw_table", GSRW_ART_TABLE}, {"gsrw_blue", GSRW_ART_BLUE}, {"gsrw_red", GSRW_ART_RED},
                       {"gsrw_green", GSRW_ART_GREEN}, {"gsrw_friend", GSRW_ART_FRIEND}, {"gsrw_node", 0},
                       {"gsrw_medal", GSRW_ART_MEDAL}, {"gsrw_mvp", GSRW_ART_MVP},       {"gsrw_win", GSRW_ART_WIN},
                       {"gsrw_lose", GSRW_ART_LOSE},   {"gsrw_empty", GSRW_ART_EMPTY}};
enum Pic { P_TABLE, P_BLUE, P_RED, P_GREEN, P_FRIEND, P_NODE, P_MEDAL, P_MVP, P_WIN, P_LOSE, P_EMPTY, P_REGION };

// A player's name on a plate: the printer's font in 10-unit cells from (x, y); its clear
// cell lets the layout reach the node's callback.
AetWLayer node(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, 10); }

}  // namespace

AetWScene gsrw_art_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}});
    const float w = GSRW_ART_W, h = GSRW_ART_H, y = GSRW_ART_Y;
    b.comp("table", {aet_w_rect("table", P_TABLE, 96, 30, 128, 180)});
    b.comp("index_regist", {aet_w_rect("index", P_TABLE, 96, 24, 128, 6)});
    b.comp("index_friend", {aet_w_rect("index", P_TABLE, 96, 24, 128, 6)});
    b.comp("blue", {node("name_blue_DM", GSRW_ART_OWN_X + 2, y + 2), aet_w_rect("plate", P_BLUE, GSRW_ART_OWN_X, y, w, h)});
    b.comp("green",
           {node("name_green_DM", GSRW_ART_OWN_X + 2, y + 2), aet_w_rect("plate", P_GREEN, GSRW_ART_OWN_X, y, w, h)});
    b.comp("red", {node("name_red_DM", GSRW_ART_OTHER_X + 2, y + 2), aet_w_rect("plate", P_RED, GSRW_ART_OTHER_X, y, w, h)});
    b.comp("btn_plus_b", {aet_w_rect("plus", P_FRIEND, GSRW_ART_OWN_X + w - 8, y, 8, 8)});
    b.comp("btn_plus_r", {aet_w_rect("plus", P_FRIEND, GSRW_ART_OTHER_X + w - 8, y, 8, 8)});
    b.comp("btn_mark", {aet_w_rect("mark", P_FRIEND, GSRW_ART_OWN_X + w - 8, y, 8, 8)});
    b.comp("chat_m", {aet_w_rect("chat", P_FRIEND, GSRW_ART_OWN_X, y, 8, 8)});
    b.comp("no_entry_blue", {aet_w_rect("plate", P_EMPTY, GSRW_ART_OWN_X, y, w, h)});
    b.comp("no_entry_red", {aet_w_rect("plate", P_EMPTY, GSRW_ART_OTHER_X, y, w, h)});
    const float m = GSRW_ART_MEDAL_SIZE;
    b.comp("medal_blue", {aet_w_rect("medal", P_MEDAL, GSRW_ART_OWN_X + w - m - 2, y + h - m - 2, m, m)});
    b.comp("medal_red", {aet_w_rect("medal", P_MEDAL, GSRW_ART_OTHER_X + 2, y + h - m - 2, m, m)});
    b.comp("mvp", {aet_w_rect("mvp", P_MVP, 140, 8, 40, 12)});
    const float by = GSRW_ART_BANNER_Y, bw = GSRW_ART_BANNER_W, bh = GSRW_ART_BANNER_H;
    for (const char* suffix : {"", "_s"}) {
        b.comp(std::string("b_rslt_win") + suffix, {aet_w_rect("banner", P_WIN, 8, by, bw, bh)});
        b.comp(std::string("b_rslt_lose") + suffix, {aet_w_rect("banner", P_LOSE, 8, by, bw, bh)});
        b.comp(std::string("r_rslt_win") + suffix, {aet_w_rect("banner", P_WIN, 212, by, bw, bh)});
        b.comp(std::string("r_rslt_lose") + suffix, {aet_w_rect("banner", P_LOSE, 212, by, bw, bh)});
    }
    b.region(aet_w_rect("t_m_close", P_REGION, 200, 200, 20, 20));
    std::vector<AetWPicture> pics;
    for (const Cell& c : kCells) pics.push_back({16, 16, 1, {c.name}});
    pics.push_back({16, 16, 1, {}});
    return b.done("gsrw", pics);
}

std::vector<AetWScene> gsrw_art_layout_bank(std::vector<AetWScene> scenes) {
    constexpr size_t kIndex = 21;
    while (scenes.size() <= kIndex) {
        AetWScene pad;
        pad.name = "unused_" + std::to_string(scenes.size());
        pad.comps = {AetWComp{}};
        scenes.push_back(pad);
    }
    scenes[kIndex] = gsrw_art_scene();
    return scenes;
}

SprWriteBank gsrw_art_sprite_bank(SprWriteBank bank) {
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "gsrw_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    return bank;
}
