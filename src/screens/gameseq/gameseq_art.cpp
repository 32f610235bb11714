// The sortie and loading screens' demo art.
#include "screens/gameseq/gameseq_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arms/armstable.h"
#include "screens/gameseq/sortie.h"
#include "ui2d/txt.h"
#include "render/spr.h"
#include "hud/map_art.h"
#include "ui2d/text_art.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
// One cell per colour; the picture index of a cell is its row here.
const Cell kCells[] = {
    {"stsl_cover", SORTIE_ART_COVER},       {"stsl_base", SORTIE_ART_BASE},
    {"stsl_type_bg", SORTIE_ART_TYPE_BG},   {"stsl_weapon", SORTIE_ART_WEAPON},
    {"stsl_type_btn", SORTIE_ART_TYPE_BUTTON}, {"stsl_lock", SORTIE_ART_LOCK},
    {"stsl_lock2", SORTIE_ART_LOCK2},       {"stsl_map_bg", SORTIE_ART_MAP_BG},
    {"stsl_map", SORTIE_ART_MAP},           {"stsl_info", SORTIE_ART_INFO},
    {"stsl_navi_a", SORTIE_ART_NAVI_A},     {"stsl_navi_b", SORTIE_ART_NAVI_B},
    {"stsl_navi_c", SORTIE_ART_NAVI_C},     {"stsl_talk", SORTIE_ART_TALK},
    {"stsl_next", SORTIE_ART_NEXT},         {"stsl_toact", SORTIE_ART_TOACT},
    {"stsl_black", SORTIE_ART_BLACK},       {"stsl_back", SORTIE_ART_BACK},
    {"stsl_count", SORTIE_ART_COUNT},       {"gsld_bg", GSLD_ART_BG},
    {"gsld_operator", GSLD_ART_OPERATOR},   {"gsld_tips", GSLD_ART_TIPS},
    {"gsld_mouth", GSLD_ART_MOUTH},         {"gsld_rank_title", GSLD_ART_RANK_TITLE},
    {"gsld_panel", GSLD_ART_PANEL},         {"gsld_panel_store", GSLD_ART_PANEL_STORE},
    {"gsld_panel_event", GSLD_ART_PANEL_EVENT}, {"gsld_panel_unit", GSLD_ART_PANEL_UNIT},
    {"gameseq_clear", 0},  // what a node shows until its callback draws
};
enum Pic {
    P_COVER, P_BASE, P_TYPE_BG, P_WEAPON, P_TYPE_BTN, P_LOCK, P_LOCK2, P_MAP_BG, P_MAP, P_INFO, P_NAVI_A, P_NAVI_B,
    P_NAVI_C, P_TALK, P_NEXT, P_TOACT, P_BLACK, P_BACK, P_COUNT, P_LD_BG, P_LD_OP, P_LD_TIPS, P_LD_MOUTH,
    P_LD_TITLE, P_LD_PANEL, P_LD_STORE, P_LD_EVENT, P_LD_UNIT, P_NODE, P_REGION, P_LD_OP_ART, P_LD_BACKDROP,
};

// The point page's key to the map, in the column right of it: each mark's colour as the map
// draws it and what it stands for.
struct MapKey {
    const char* cell;
    uint32_t colour;
    const char* sprite;
    const char* word;
};
const MapKey kMapKeys[] = {
    {"stsl_key_own", MAP_ART_OWN, "stsl_lbl_key_own", "自機"},
    {"stsl_key_ally", MAP_ART_ALLY, "stsl_lbl_key_ally", "味方機"},
    {"stsl_key_enemy", MAP_ART_ENEMY, "stsl_lbl_key_enemy", "敵機"},
    {"stsl_key_point_own", MAP_ART_POINT_OWN, "stsl_lbl_key_point_own", "自軍拠点"},
    {"stsl_key_point_other", MAP_ART_POINT_OTHER, "stsl_lbl_key_point_other", "敵軍拠点"},
    {"stsl_key_point_neutral", MAP_ART_POINT_NEUTRAL, "stsl_lbl_key_point_neutral", "中立拠点"},
};
constexpr int kMapKeyCount = int(sizeof kMapKeys / sizeof kMapKeys[0]);
constexpr int P_KEY0 = P_LD_BACKDROP + 1;

// The operator's picture: texels over its 100 x 190 design units.
constexpr int kOpW = 128, kOpH = 256;

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> p;
    for (const Cell& c : kCells) p.push_back({16, 16, 1, {c.name}});
    p.push_back({16, 16, 1, {}});  // regions: no source
    p.push_back({uint16_t(kOpW), uint16_t(kOpH), 1, {"gsld_operator_art"}});
    p.push_back({uint16_t(GAMESEQ_ART_BACKDROP_W), uint16_t(GAMESEQ_ART_BACKDROP_H), 1, {GAMESEQ_ART_BACKDROP_SPRITE}});
    for (const MapKey& k : kMapKeys) p.push_back({16, 16, 1, {k.cell}});
    return p;
}

AetWLayer rect(const std::string& name, int pic, const GameSeqArtRect& r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }
// A node the screen fills with a sprite (icons, stars, digits): a clear cell, so the layout
// reaches its callback and shows nothing where none is bound.
AetWLayer node(const std::string& name, float x, float y) { return aet_w_rect(name, P_NODE, x, y, 16, 16); }
// A node the screen fills with text: the printer's font in `cell`-unit cells from (x, y).
AetWLayer text(const std::string& name, float x, float y, float cell = 10, uint32_t colour = 0xFFFFFFFFu) {
    return aet_w_text(name, P_NODE, x, y, cell, colour);
}

const char* const kTypeKey[4] = {"main", "heavy", "snipe", "sup"};
const char* const kSlotKey[4] = {"main", "sub", "extra", "special"};


}  // namespace

static_assert(kMapKeyCount == SORTIE_ART_KEY_COUNT);
const char* sortie_art_key_sprite(int k) { return k >= 0 && k < kMapKeyCount ? kMapKeys[k].sprite : "stsl_lbl_key_title"; }

GameSeqArtRect sortie_art_key_rect(int k) {
    const GameSeqArtRect& r = SORTIE_ART_KEY_RECT;
    if (k < 0) return {r.x + 4, r.y + 3, r.w - 8, 14};  // the key's title
    return {r.x + 6, r.y + 22 + 20 * float(k), 8, 8};     // mark k; its word right of it
}

namespace {
// The buttons' words, centred on their plates.
struct SortieLabel {
    const char* comp;
    const char* sprite;
    const char* text;
    GameSeqArtRect plate;
    bool dim = false;  // grey, on a cover
    int size = 32, h = 44;
};
constexpr GameSeqArtRect type_button(int t) {
    return {SORTIE_ART_TYPE_RECT.x + 50.0f * float(t), SORTIE_ART_TYPE_RECT.y, SORTIE_ART_TYPE_RECT.w, SORTIE_ART_TYPE_RECT.h};
}
const SortieLabel kSortieLabels[] = {
    {"btn_next", "stsl_lbl_next", "次へ", SORTIE_ART_NEXT_RECT},
    {"btn_syutugeki", "stsl_lbl_sortie", "出撃", SORTIE_ART_NEXT_RECT},
    {"btn_syutugeki_back", "stsl_lbl_sortie", "出撃", SORTIE_ART_NEXT_RECT},
    {"btn_syutugeki_toact", "stsl_lbl_sortie", "出撃", SORTIE_ART_NEXT_RECT},  // the active plate over the button
    {"btn_syutugeki_black", "stsl_lbl_sortie_off", "出撃", SORTIE_ART_NEXT_RECT, true},
    {"btn_back", "stsl_lbl_back", "戻る", SORTIE_ART_BACK_RECT},
    // The pages' titles on their title plates.
    {"tit_hei", "stsl_lbl_title_type", "兵装選択", SORTIE_ART_TITLE_RECT, false, 20, 24},
    {"tit_map", "stsl_lbl_title_map", "出撃地点選択", SORTIE_ART_TITLE_RECT, false, 20, 24},
    // The type buttons' names, small enough for their plates.
    {"btn_hei_main", "stsl_lbl_type_main", "強襲兵装", type_button(0), false, 20, 26},
    {"btn_hei_heavy", "stsl_lbl_type_heavy", "重火力兵装", type_button(1), false, 20, 26},
    {"btn_hei_snipe", "stsl_lbl_type_snipe", "狙撃兵装", type_button(2), false, 20, 26},
    {"btn_hei_sup", "stsl_lbl_type_sup", "支援兵装", type_button(3), false, 20, 26},
    // The locks say why the type cannot be taken: not yet the pilot's, or barred by the rule.
    {"hei_lock_main", "stsl_lbl_lock_main", "未取得", type_button(0), false, 20, 26},
    {"hei_lock_heavy", "stsl_lbl_lock_heavy", "未取得", type_button(1), false, 20, 26},
    {"hei_lock_snipe", "stsl_lbl_lock_snipe", "未取得", type_button(2), false, 20, 26},
    {"hei_lock_sup", "stsl_lbl_lock_sup", "未取得", type_button(3), false, 20, 26},
    {"hei_lock2_main", "stsl_lbl_lock2_main", "使用不可", type_button(0), false, 20, 26},
    {"hei_lock2_heavy", "stsl_lbl_lock2_heavy", "使用不可", type_button(1), false, 20, 26},
    {"hei_lock2_snipe", "stsl_lbl_lock2_snipe", "使用不可", type_button(2), false, 20, 26},
    {"hei_lock2_sup", "stsl_lbl_lock2_sup", "使用不可", type_button(3), false, 20, 26},
    {"bg_base_map", "stsl_lbl_key_title", "マップの表示", sortie_art_key_rect(-1), false, 20, 24},
};

const std::vector<TextArtPlaced>& sortie_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (const SortieLabel& l : kSortieLabels) {
            bool seen = false;
            for (const TextArtPlaced& p : out) seen = seen || p.label.sprite == l.sprite;
            if (seen) continue;
            const GameSeqArtRect r = sortie_art_px(l.plate);
            TextArtPlaced p;
            p.label = {l.sprite, l.text, l.size, int(r.w), l.h, l.dim ? 0xFF8C8C8Cu : 0xFFFFFFFFu};
            p.x = int(r.x);
            p.y = int(r.y) + (int(r.h) - p.label.h) / 2;
            out.push_back(p);
        }
        for (int k = 0; k < kMapKeyCount; ++k) {
            const GameSeqArtRect r = sortie_art_px(sortie_art_key_rect(k));
            TextArtPlaced p;
            p.label = {kMapKeys[k].sprite, kMapKeys[k].word, 18, 200, 24, 0xFFFFFFFFu};
            p.x = int(r.x + r.w) + 12;
            p.y = int(r.y + r.h / 2) - 12;
            out.push_back(p);
        }
        return out;
    }();
    return v;
}
}  // namespace

const std::vector<TextArtPlaced>& sortie_art_labels() { return sortie_labels(); }
const TextArtPlaced& sortie_art_label(const char* sprite) { return text_art_find_placed(sortie_labels(), sprite); }
bool sortie_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    return text_art_add_placed(bank, "stsl_labels", sortie_labels(), font_of);
}

AetWScene sortie_art_scene() {
    const std::vector<AetWMarker> loop = {{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "stop"}};
    AetWSceneBuilder b(loop);
    // The cover and the type page's panel leave the robot's window open (the preview robot
    // stands in the 3D view behind them); a rim marks the window.
    const GameSeqArtRect& rw = SORTIE_ART_ROBOT_RECT;
    auto around = [&](int pic, const GameSeqArtRect& all) {
        return std::vector<AetWLayer>{
            aet_w_rect("top", pic, all.x, all.y, all.w, rw.y - all.y),
            aet_w_rect("bottom", pic, all.x, rw.y + rw.h, all.w, all.y + all.h - rw.y - rw.h),
            aet_w_rect("left", pic, all.x, rw.y, rw.x - all.x, rw.h),
            aet_w_rect("right", pic, rw.x + rw.w, rw.y, all.x + all.w - rw.x - rw.w, rw.h)};
    };
    // Down to the screen's bottom edge (the design's 240 end at 480 pixels): the field and an
    // empty grey view showed through below the pages, beside the touch panel's tabs.
    b.comp("bg_cover", around(P_COVER, {0, 0, 320, 600 / SORTIE_ART_SY}));
    b.comp("bg_base", {aet_w_rect("base", P_BASE, 0, 0, 320, 20)});
    // Type page.
    std::vector<AetWLayer> panel = {aet_w_rect("rim_top", P_BASE, rw.x, rw.y, rw.w, 1),
                                    aet_w_rect("rim_bottom", P_BASE, rw.x, rw.y + rw.h - 1, rw.w, 1),
                                    aet_w_rect("rim_left", P_BASE, rw.x, rw.y, 1, rw.h),
                                    aet_w_rect("rim_right", P_BASE, rw.x + rw.w - 1, rw.y, 1, rw.h)};
    for (const AetWLayer& l : around(P_TYPE_BG, {8, 24, 200, 150})) panel.push_back(l);
    b.comp("bg_base_heisou", panel);
    b.comp("tit_hei", {rect("title", P_BASE, SORTIE_ART_TITLE_RECT)});
    for (int s = 0; s < 4; ++s) {
        const float y = SORTIE_ART_WEAPON_RECT.y + 34.0f * float(s);
        const std::string k = kSlotKey[s];
        b.comp("dm_" + k, {node("buki_icon_DM", 214, y + 2), node("star_DM", 240, y + 2), text("buki_name_DM", 214, y + 16),
                           aet_w_rect("typeA_base_" + k, P_WEAPON, SORTIE_ART_WEAPON_RECT.x, y, SORTIE_ART_WEAPON_RECT.w,
                                      SORTIE_ART_WEAPON_RECT.h),
                           aet_w_rect("typeB_base_" + k, P_WEAPON, SORTIE_ART_WEAPON_RECT.x, y, SORTIE_ART_WEAPON_RECT.w,
                                      SORTIE_ART_WEAPON_RECT.h)});
        b.comp("wep_" + k + "_lock", {aet_w_rect("lock", P_LOCK, SORTIE_ART_WEAPON_RECT.x + 80, y, 20, 30)});
        b.comp("wep_" + k + "_lock2", {aet_w_rect("lock", P_LOCK2, SORTIE_ART_WEAPON_RECT.x + 80, y, 20, 30)});
    }
    // The type's name on a whole pixel (105 x 3.2 = 336): between two its glyphs blur.
    constexpr float tx = SORTIE_ART_TYPE_TEXT_X;
    b.comp("custom_hikari2", {node("type_name_DM", tx + 1, 40), text("type_info_DM", tx, 60),
                              aet_w_rect("plate", P_TYPE_BG, tx - 4, 36, 208 - tx + 4, 4)});
    b.comp("dm_ba", {node("buki_icon05_DM", 214, 166), node("star05_DM", 240, 166), text("buki_name05_DM", 214, 180),
                     aet_w_rect("plate", P_WEAPON, 212, 164, 100, 30)});
    std::vector<AetWLayer> chip_layers;
    // The chip plate under the type's words, right of the robot's window: two names a row.
    for (int k = 0; k < 16; ++k)
        chip_layers.push_back(text(sortie_chip_node(k), tx + 2 + 50 * float(k % 2), 112 + 7 * float(k / 2)));
    chip_layers.push_back(aet_w_rect("plate", P_TYPE_BG, tx - 2, 110, 206 - tx + 2, 60));
    b.comp("chip_plate", chip_layers);
    for (const char* w : {"custom_waku", "custom_waku2", "custom_waku_scr", "custom_waku2_scr"})
        b.comp(w, {aet_w_rect("frame", P_BASE, 210, 24, 104, 2)});
    const std::vector<AetWMarker> button = {{0, "n_loop_st"}, {20, "n_loop_end"}, {30, "loop_st"}, {50, "loop_end"}};
    for (int t = 0; t < 4; ++t) {
        const std::string k = kTypeKey[t];
        const float x = SORTIE_ART_TYPE_RECT.x + 50.0f * float(t), y = SORTIE_ART_TYPE_RECT.y;
        // The mates' count left of the name: the plain digits while the button idles, the
        // bright ones from its selection on, when a rim lights up along its top and bottom.
        AetWLayer idle = node("hei_" + k + "_DM", x + 2, y + 1), chosen = node("hei_" + k + "_act_DM", x + 2, y + 1);
        idle.end = 21;
        chosen.start = 21;
        chosen.end = 61;
        AetWLayer rim_top = aet_w_rect("rim_top", P_COUNT, x, y, SORTIE_ART_TYPE_RECT.w, 1),
                  rim_bottom = aet_w_rect("rim_bottom", P_COUNT, x, y + SORTIE_ART_TYPE_RECT.h - 1, SORTIE_ART_TYPE_RECT.w, 1);
        rim_top.start = rim_bottom.start = 21;
        rim_top.end = rim_bottom.end = 61;
        b.comp("btn_hei_" + k, {idle, chosen, rim_top, rim_bottom,
                                aet_w_rect("button", P_TYPE_BTN, x, y, SORTIE_ART_TYPE_RECT.w, SORTIE_ART_TYPE_RECT.h)},
               button);
        b.comp("hei_lock_" + k, {aet_w_rect("lock", P_LOCK, x, y, SORTIE_ART_TYPE_RECT.w, SORTIE_ART_TYPE_RECT.h)});
        b.comp("hei_lock2_" + k, {aet_w_rect("lock", P_LOCK2, x, y, SORTIE_ART_TYPE_RECT.w, SORTIE_ART_TYPE_RECT.h)});
        b.region(aet_w_rect("t_hei_" + k, P_REGION, x, y, SORTIE_ART_TYPE_RECT.w, SORTIE_ART_TYPE_RECT.h));
    }
    // Point page.
    std::vector<AetWLayer> key;
    for (int k = 0; k < kMapKeyCount; ++k) key.push_back(rect("key_mark", P_KEY0 + k, sortie_art_key_rect(k)));
    key.push_back(rect("key_panel", P_BASE, SORTIE_ART_KEY_RECT));
    key.push_back(aet_w_rect("bg", P_MAP_BG, 8, 24, 304, 170));
    b.comp("bg_base_map", key);
    b.comp("tit_map", {rect("title", P_BASE, SORTIE_ART_TITLE_RECT)});
    // The map's rim: the page's slots lie above the map window, so a filled panel here hid
    // the map picture.
    const GameSeqArtRect& m = SORTIE_ART_MAP_RECT;
    b.comp("map_no_image", {aet_w_rect("rim_top", P_MAP, m.x, m.y - 2, m.w, 2),
                            aet_w_rect("rim_bottom", P_MAP, m.x, m.y + m.h, m.w, 2),
                            aet_w_rect("rim_left", P_MAP, m.x - 2, m.y - 2, 2, m.h + 4),
                            aet_w_rect("rim_right", P_MAP, m.x + m.w, m.y - 2, 2, m.h + 4)});
    // The point's panel in the column left of the map (clear of the buttons below and of the
    // large map's band at the right): the team's icon with the point's name beside it, the
    // stage's name and the objective.
    const GameSeqArtRect& ip = SORTIE_ART_INFO_RECT;
    b.comp("map_core_info", {node("team_icon_DM", ip.x + 2, ip.y + 3), text("plant_name_DM", ip.x + 12, ip.y + 5),
                             text("stage_name_DM", ip.x + 2, ip.y + 20), text("mokuteki_DM", ip.x + 1, ip.y + 32, 9),
                             rect("panel", P_BASE, ip)});
    b.comp("map_bottom", {aet_w_rect("bar", P_BASE, 8, 190, 304, 4)});
    b.comp("map_top", {aet_w_rect("bar", P_BASE, 8, 36, 304, 4)});
    // Navigator, buttons, countdown.
    const int navi_pic[3] = {P_NAVI_A, P_NAVI_B, P_NAVI_C};
    const char* const navi[3] = {"A", "B", "C"};
    for (int n = 0; n < 3; ++n) {
        const std::string k = navi[n];
        const GameSeqArtRect& r = SORTIE_ART_NAVI_RECT;
        // The navigator: the operator's picture, upright at the plate's height (the design
        // stretches x by 3.2 and y by 2), on a plate in the navigator's colour.
        const float ow = r.h * SORTIE_ART_SY / SORTIE_ART_SX * 100.0f / 190.0f;
        AetWLayer op = aet_w_rect("face", P_LD_OP_ART, r.x + (r.w - ow) / 2, r.y, ow, r.h);
        op.keys.scale_x = AetWTrack::constant(ow / float(kOpW));
        op.keys.scale_y = AetWTrack::constant(r.h / float(kOpH));
        // The guide line runs under the buttons, clear of the weapon plates.
        b.comp("navi_" + k, {text(std::string("ope") + k + "_talk_DM", 8, 231), op, rect("navi", navi_pic[n], r)});
        b.comp("navi_" + k + "_talk", {aet_w_rect("talk", P_TALK, r.x, r.y - 6, r.w, 6)});
        b.comp("navi_" + k + "_touch", {aet_w_rect("touch", P_COUNT, r.x, r.y, 8, 8)});
    }
    b.comp("btn_next", {rect("button", P_NEXT, SORTIE_ART_NEXT_RECT)});
    b.comp("btn_syutugeki", {rect("button", P_NEXT, SORTIE_ART_NEXT_RECT)});
    b.comp("btn_syutugeki_back", {rect("button", P_NEXT, SORTIE_ART_NEXT_RECT)});
    b.comp("btn_syutugeki_toact", {rect("button", P_TOACT, SORTIE_ART_NEXT_RECT)});
    b.comp("btn_syutugeki_black", {rect("button", P_BLACK, SORTIE_ART_NEXT_RECT)});
    b.comp("btn_back", {rect("button", P_BACK, SORTIE_ART_BACK_RECT)});
    b.comp("sortie_count", {node("count_DM", 132, 2), node("count_dp_DM", 170, 2), aet_w_rect("plate", P_COUNT, 130, 2, 60, 3)},
           {{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {45, "loop_end2"}, {50, "stop"}});
    b.region(rect("t_next", P_REGION, SORTIE_ART_NEXT_RECT));
    b.region(rect("t_back", P_REGION, SORTIE_ART_BACK_RECT));
    b.region(rect("t_navi", P_REGION, SORTIE_ART_NAVI_RECT));
    AetWScene s = b.done("sortie", pictures());
    aet_w_stretch(s, SORTIE_ART_SX, SORTIE_ART_SY, int32_t(320 * SORTIE_ART_SX), int32_t(240 * SORTIE_ART_SY));
    for (const SortieLabel& l : kSortieLabels) text_art_label_comp(s, l.comp, sortie_art_label(l.sprite));
    for (const MapKey& k : kMapKeys) text_art_label_comp(s, "bg_base_map", sortie_art_label(k.sprite));
    return s;
}

AetWScene gsld_art_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    AetWLayer backdrop = aet_w_rect("bg", P_LD_BACKDROP, 0, 0, 0, 0);
    backdrop.keys.scale_x = AetWTrack::constant(320.0f / GAMESEQ_ART_BACKDROP_W);
    backdrop.keys.scale_y = AetWTrack::constant(240.0f / GAMESEQ_ART_BACKDROP_H);
    b.comp("bg", {backdrop});
    AetWLayer op = rect("operator", P_LD_OP_ART, GSLD_ART_OPERATOR_RECT);
    op.keys.scale_x = AetWTrack::constant(GSLD_ART_OPERATOR_RECT.w / float(kOpW));
    op.keys.scale_y = AetWTrack::constant(GSLD_ART_OPERATOR_RECT.h / float(kOpH));
    // The caption prints black: on the tip panel's light ground ("tips"), not over the
    // operator's dark portrait, so the operator carries no caption node of its own.
    b.comp("operator", {op}, {{0, "on"}, {10, "loop_st"}, {40, "loop_end"}});
    for (const char* t : {"tips", "tips_tutorial"})
        b.comp(t, {text("tips_DM", GSLD_ART_TIPS_RECT.x + GSLD_ART_TIPS_RECT.w / 2 - 8 / GSLD_ART_SX, 36),
                   text("tipstxt_DM", 128, 58), text("ope_DM", 128, GSLD_ART_CAPTION_Y), rect("body", P_LD_BG, GSLD_ART_TIPS_BODY_RECT),
                   rect("tips", P_LD_TIPS, GSLD_ART_TIPS_RECT)});
    b.comp("mouth", {rect("mouth", P_LD_MOUTH, GSLD_ART_MOUTH_RECT)});
    // Panels are drawn about their centre: the screen places them on the regions.
    // Their words and figures (14 pixels, unstretched) on the panel's middle line.
    // The column's frame: a strip left of each row down to the next row, so it runs from the
    // title to the last row shown however many rankings the screen lists (a frame of its
    // own would have to be as tall as the longest list).
    auto edge = [] {
        return aet_w_rect("frame", P_LD_TITLE, -GSLD_ART_RANK_W / 2 - 2, -GSLD_ART_RANK_H / 2, 2, GSLD_ART_RANK_PITCH);
    };
    auto panel = [&](const char* name, int pic) {
        const float w = GSLD_ART_RANK_W, h = GSLD_ART_RANK_H, y = -h / 2 + GSLD_ART_RANK_WORD_DY;
        // The ranking's name at the left (a label put on after the stretch), its figures right of it.
        const float at = -w / 2 + GSLD_ART_RANK_FIGURES_X;
        b.comp(name, {node("outofrank_DM", at, y), node("rank_DM", at + 18, y), node("rank_arrow_DM", at + 62, y),
                      node("total_DM", at + 88, y), node("inc_DM", at + 124, y), node("rank_tani_DM", at + GSLD_ART_RANK_UNIT_X, y),
                      node("icon_DM", -w / 2 + 160, y), edge(), aet_w_rect("panel", pic, -w / 2, -h / 2, w, h)});
    };
    // The column's title plate carries its word (the screen binds no node on it).
    b.comp("ranking_title", {edge(), aet_w_rect("panel", P_LD_TITLE, -GSLD_ART_RANK_W / 2, -GSLD_ART_RANK_H / 2, GSLD_ART_RANK_W,
                                                GSLD_ART_RANK_H)});
    panel("ranking_zenkoku", P_LD_PANEL);
    panel("ranking_tenpo", P_LD_STORE);
    for (const char* e : {"ranking_sc", "ranking_tsc", "ranking_eve", "ranking_koubou"}) panel(e, P_LD_EVENT);
    panel("ranking_uni", P_LD_UNIT);
    b.comp("ranking", {aet_w_rect("frame", P_NODE, GSLD_ART_RANK_X - 2, GSLD_ART_RANK_Y0 - GSLD_ART_RANK_PITCH, 2, GSLD_ART_RANK_PITCH)});
    b.region(aet_w_rect("t_touch_1", P_REGION, 8, 40, 100, 90));
    b.region(aet_w_rect("t_touch_2", P_REGION, 8, 130, 100, 100));
    for (int k = 1; k <= 7; ++k)
        b.region(aet_w_rect("t_ranking_" + std::to_string(k), P_REGION, GSLD_ART_RANK_X, GSLD_ART_RANK_Y0 - GSLD_ART_RANK_PITCH * float(k),
                            GSLD_ART_RANK_W, GSLD_ART_RANK_H));
    return b.done("loading", pictures());
}

// Adds scene `m`'s compositions, regions and pictures to `e` (both with the root last).
void gameseq_art_merge(AetWScene& e, const AetWScene& m) {
    if (e.comps.empty() || m.comps.empty()) return;
    const int pic_off = int(e.pictures.size());
    AetWComp root = e.comps.back();
    e.comps.pop_back();
    const int comp_off = int(e.comps.size());
    auto shift = [&](AetWLayer l) {
        if (l.kind == 3 && l.item >= 0) l.item += comp_off;
        else if (l.item >= 0) l.item += pic_off;
        return l;
    };
    for (size_t i = 0; i + 1 < m.comps.size(); ++i) {
        AetWComp c;
        for (const AetWLayer& l : m.comps[i].layers) c.layers.push_back(shift(l));
        e.comps.push_back(c);
    }
    for (const AetWLayer& l : m.comps.back().layers) {
        AetWLayer* region = nullptr;
        if (l.kind == 3 && l.name == "region")
            for (AetWLayer& r : root.layers)
                if (r.kind == 3 && r.name == "region") region = &r;
        if (region && region->item >= 0 && region->item < comp_off) {
            for (const AetWLayer& r : m.comps[size_t(l.item)].layers) e.comps[size_t(region->item)].layers.push_back(shift(r));
            continue;
        }
        root.layers.push_back(shift(l));
    }
    e.comps.push_back(root);
    for (const AetWPicture& p : m.pictures) e.pictures.push_back(p);
}

std::vector<AetWScene> sortie_art_layout_bank(std::vector<AetWScene> scenes) {
    constexpr size_t kIndex = 16;
    while (scenes.size() <= kIndex) {
        AetWScene pad;
        pad.name = "unused_" + std::to_string(scenes.size());
        pad.comps = {AetWComp{}};
        scenes.push_back(pad);
    }
    // The briefing map's compositions share the scene.
    AetWScene& s = scenes[kIndex];
    if (s.name.rfind("unused_", 0) == 0 || s.comps.size() <= 1)
        s = sortie_art_scene();
    else
        gameseq_art_merge(s, sortie_art_scene());
    return scenes;
}

std::vector<AetWScene> gsld_art_layout_bank() {
    AetWScene s = gsld_art_scene();
    aet_w_stretch(s, GSLD_ART_SX, GSLD_ART_SY, 1024, 600);
    TextArtPlaced title = gsld_art_ranking_title();
    text_art_label_plate(s, "ranking_title", &title);
    for (const auto& [comp, caption] : gsld_art_panel_captions()) text_art_label_comp(s, comp, caption);
    return {s};
}

std::vector<std::pair<std::string, TextArtPlaced>> gsld_art_panel_captions() {
    static const struct {
        const char* comp;
        const char* sprite;
        const char* text;
    } kCaptions[] = {{"ranking_zenkoku", "gsld_lbl_zenkoku", "全国"}, {"ranking_tenpo", "gsld_lbl_tenpo", "店内"},
                     {"ranking_sc", "gsld_lbl_event", "イベント"},   {"ranking_tsc", "gsld_lbl_event", "イベント"},
                     {"ranking_eve", "gsld_lbl_event", "イベント"},  {"ranking_koubou", "gsld_lbl_event", "イベント"},
                     {"ranking_uni", "gsld_lbl_unit", "ユニオン"}};
    std::vector<std::pair<std::string, TextArtPlaced>> out;
    for (const auto& c : kCaptions) {
        TextArtPlaced p;
        p.label = {c.sprite, c.text, GSLD_ART_CAPTION_PX, GSLD_ART_CAPTION_W, GSLD_ART_CAPTION_PX + 8, GSLD_ART_CAPTION_INK};
        // About the panel's centre, where the screen places it: in from its left edge, on its middle line.
        p.x = int(-GSLD_ART_RANK_W / 2 * GSLD_ART_SX) + 6;
        p.y = -p.label.h / 2;
        out.emplace_back(c.comp, p);
    }
    return out;
}

TextArtPlaced gsld_art_ranking_title() {
    TextArtPlaced p;
    p.label.sprite = "gsld_lbl_ranking";
    p.label.text = "ランキング";
    p.label.size = 22;
    p.label.ink = 0xFFFFFFFFu;
    return p;
}

bool gsld_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    AetWScene s = gsld_art_scene();
    aet_w_stretch(s, GSLD_ART_SX, GSLD_ART_SY, 1024, 600);
    TextArtPlaced title = gsld_art_ranking_title();
    if (!text_art_label_plate(s, "ranking_title", &title)) return false;
    std::vector<TextArtPlaced> labels = {title};
    for (const auto& [comp, caption] : gsld_art_panel_captions()) {
        bool known = false;
        for (const TextArtPlaced& l : labels) known = known || l.label.sprite == caption.label.sprite;
        if (!known) labels.push_back(caption);
    }
    return text_art_add_placed(bank, "gsld_labels", labels, font_of);
}

void gameseq_art_add_backdrop(SprWriteBank& bank, const char* name) {
    spr_w_add_backdrop(bank, name, GAMESEQ_ART_BACKDROP_W, GAMESEQ_ART_BACKDROP_H);
}

void gameseq_art_add_sprites(SprWriteBank& bank) {
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    for (const MapKey& k : kMapKeys) names.push_back(k.cell);
    spr_w_add_cells(bank, "gameseq_cells", names, [](int c, uint32_t, uint32_t) {
        constexpr int cells = int(sizeof kCells / sizeof kCells[0]);
        return c < cells ? kCells[c].colour : kMapKeys[c - cells].colour;
    });
}

namespace {

bool in_ellipse(float u, float v, float cu, float cv, float ru, float rv) {
    const float a = (u - cu) / ru, b = (v - cv) / rv;
    return a * a + b * b <= 1.0f;
}
// Distance from (u, v) to the segment (a, b)-(c, d).
float to_segment(float u, float v, float a, float b, float c, float d) {
    const float dx = c - a, dy = d - b, len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((u - a) * dx + (v - b) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float ex = a + t * dx - u, ey = b + t * dy - v;
    return std::sqrt(ex * ex + ey * ey);
}

// The operator at (u, v) of her 100 x 190 units, back to front.
uint32_t operator_texel(float u, float v) {
    constexpr uint32_t kFrame = 0xFF6888A8u, kBand = 0xFF586068u, kCup = 0xFF30363Cu, kEye = 0xFF202444u,
                       kWhite = 0xFFF4F4F4u, kGold = 0xFFE8C040u, kCheek = 0xFFF0B4A0u;
    if (u < 2 || u > 98 || v < 2 || v > 188) return kFrame;
    uint32_t c = GSLD_ART_OPERATOR;
    // Hair behind the head, falling to the shoulders.
    if (in_ellipse(u, v, 50, 60, 27, 34) || (u > 23 && u < 77 && v > 60 && v < 100 - 0.02f * (u - 50) * (u - 50))) c = GSLD_ART_HAIR;
    // Neck, then the uniform from the shoulders down with its white collar and a badge.
    if (std::fabs(u - 50) < 8 && v >= 82) c = GSLD_ART_SKIN;
    if (v >= 98) {
        const float half = std::min(18.0f + (v - 98) * 1.6f, 46.0f);
        if (std::fabs(u - 50) < half) {
            c = GSLD_ART_UNIFORM;
            const float d = std::fabs(u - 50), edge = (v - 98) * 0.55f;
            if (v < 122 && d < edge + 3 && d > edge - 2) c = kWhite;
            else if (v < 122 && d <= edge - 2) c = GSLD_ART_SKIN;
            if (in_ellipse(u, v, 66, 128, 3.5f, 3.5f)) c = kGold;
        }
    }
    // The face, her fringe, brows, eyes and cheeks.
    if (in_ellipse(u, v, 50, 60, 20, 25)) {
        c = GSLD_ART_SKIN;
        if (v < 46 + 3 * std::cos((u - 50) / 5)) c = GSLD_ART_HAIR;
        for (float eu : {42.0f, 58.0f}) {
            if (v > 54.5f && v < 56.2f && std::fabs(u - eu) < 4) c = GSLD_ART_HAIR;
            if (in_ellipse(u, v, eu, 62, 2.6f, 3.4f)) c = in_ellipse(u, v, eu + 0.8f, 60.8f, 0.9f, 1.1f) ? kWhite : kEye;
            if (in_ellipse(u, v, eu + (eu < 50 ? -3 : 3), 69, 3, 1.6f)) c = kCheek;
        }
    }
    // The headset: the band over her head, the ear cups and the microphone's boom.
    const float r = std::sqrt((u - 50) * (u - 50) + (v - 58) * (v - 58));
    if (v < 60 && r > 23 && r < 25.5f) c = kBand;
    if (in_ellipse(u, v, 29, 64, 5, 6) || in_ellipse(u, v, 71, 64, 5, 6)) c = kCup;
    if (to_segment(u, v, 31, 68, 42, 78) < 1.1f) c = kBand;
    if (in_ellipse(u, v, 43, 78, 2, 2)) c = kCup;
    return c;
}

}  // namespace

void gameseq_art_add_operator(SprWriteBank& bank) {
    std::vector<uint32_t> px(size_t(kOpW) * kOpH);
    for (int y = 0; y < kOpH; ++y)
        for (int x = 0; x < kOpW; ++x)
            px[size_t(y) * kOpW + size_t(x)] =
                operator_texel((float(x) + 0.5f) * 100.0f / kOpW, (float(y) + 0.5f) * 190.0f / kOpH);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(kOpW), uint32_t(kOpH), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("gsld_operator");
    bank.sprites.push_back({"gsld_operator_art", tex, 0, 0, float(kOpW), float(kOpH)});
}

namespace {

// One sprite of the loading screen's ranking panels: its id, its word (or arrow), colour.
enum Shape { S_TEXT, S_UP, S_SAME, S_DOWN };
struct PanelSprite {
    uint32_t id;
    const char* text;
    Shape shape;
    uint32_t colour;
};

constexpr uint32_t kWord = 0xFFFFFFFFu, kDim = GSLD_ART_WORD_DIM, kUp = 0xFF40E070u, kDown = 0xFFFF5050u, kSame = 0xFFE0E040u;

std::vector<PanelSprite> panel_sprites() {
    std::vector<PanelSprite> v = {
        {0x20DE4, "NO DATA", S_TEXT, kDim},  {0x20DE5, "位", S_TEXT, kWord},     {0x20DE6, "NO RANK", S_TEXT, kDim},
        {0x20DE7, "", S_DOWN, kDown},         {0x20DE8, "", S_SAME, kSame},       {0x20DE9, "", S_UP, kUp},
        {0x20DEA, "NO RANK", S_TEXT, kDim},  {0x20DEB, "NO RANK", S_TEXT, kDim}, {0x20DEC, "NO RANK", S_TEXT, kDim},
        {0x20DED, "PT", S_TEXT, kWord},       {0x20DEE, "NO RANK", S_TEXT, kDim}, {0x20DF9, "-", S_TEXT, kDown},
        {0x20DFA, "+", S_TEXT, kUp},          {0x20E10, "---", S_TEXT, kDim},
    };
    static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (uint32_t d = 0; d < 10; ++d) {
        v.push_back({0x20DEF + d, kDigits[d], S_TEXT, kWord});  // the change of points
        v.push_back({0x20DFB + d, kDigits[d], S_TEXT, kWord});  // the rank
        v.push_back({0x20E06 + d, kDigits[d], S_TEXT, kWord});  // the total points
    }
    return v;
}

// The words and numbers in the label font at a 14-pixel cell; an arrow is a 14 x 14 shape.
constexpr int kCellH = 14;

}  // namespace

bool gameseq_art_add_panel_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    const std::vector<PanelSprite> sprites = panel_sprites();
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    // One row per sprite in a texture 128 wide: a word's line cut from the outline font, an
    // arrow a 14 x 14 triangle or bar.
    const uint32_t tw = 128, th = uint32_t(sprites.size()) * 16;
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    std::vector<int> widths;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const PanelSprite& s = sprites[i];
        const int oy = int(i) * 16 + 1;
        int w = 0;
        if (s.shape == S_TEXT) {
            std::vector<uint8_t> ink(size_t(tw) * kCellH, 0);
            if (f) {
                ok = text_art_draw(f, s.text, kCellH, 0, 0, ink, int(tw), kCellH) && ok;
                w = std::clamp(text_art_width(f, s.text, kCellH), 1, int(tw));
            }
            for (int y = 0; y < kCellH; ++y)
                for (int x = 0; x < int(tw); ++x)
                    if (const uint32_t a = ink[size_t(y) * tw + size_t(x)])
                        px[size_t(oy + y) * tw + size_t(x)] = a << 24 | (s.colour & 0xFFFFFFu);
        } else {
            w = kCellH;
            for (int y = 0; y < kCellH; ++y)
                for (int x = 0; x < kCellH; ++x) {
                    const int half = kCellH / 2;
                    const bool ink = s.shape == S_SAME ? (y >= half - 2 && y < half + 2)
                                     : s.shape == S_UP ? std::abs(x - half) * 2 <= y
                                                       : std::abs(x - half) * 2 <= kCellH - 1 - y;
                    if (ink) px[size_t(oy + y) * tw + size_t(x)] = s.colour;
                }
        }
        widths.push_back(std::max(w, 1));
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("gsld_ranking");
    for (size_t i = 0; i < sprites.size(); ++i) {
        const size_t at = size_t(spr_id_index(sprites[i].id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
        char name[24];
        std::snprintf(name, sizeof name, "gsld_%05X", unsigned(sprites[i].id));
        slot = {name, tex, 0, float(i * 16 + 1), float(widths[i]), float(kCellH)};
    }
    return ok;
}

namespace {

// A record at its id in the common bank, unless another art holds that id already.
void put_at(SprWriteBank& bank, uint32_t id, SprWriteSprite sprite) {
    const size_t at = size_t(spr_id_index(id));
    if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    SprWriteSprite& slot = bank.sprites[at];
    if (!slot.name.empty() || slot.width > 0) return;
    slot = std::move(sprite);
}

// A word or digit of the sortie's nodes: its id, its text, cell and colour.
struct IdWord {
    uint32_t id;
    std::string text;
    int cell;
    uint32_t colour;
};

std::vector<IdWord> id_words() {
    std::vector<IdWord> v;
    const uint32_t name_ids[4] = {0x210BD, 0x210BC, 0x210BE, 0x210BF};  // main, heavy, snipe, support
    const char* const names[4] = {"強襲兵装", "重火力兵装", "狙撃兵装", "支援兵装"};
    for (int t = 0; t < 4; ++t) v.push_back({name_ids[t], names[t], SORTIE_ART_TYPE_NAME_CELL, 0xFFFFFFFFu});
    for (uint32_t d = 0; d < 10; ++d) {
        const std::string digit(1, char('0' + d));
        v.push_back({0x21035 + d, digit, SORTIE_ART_COUNT_CELL, SORTIE_ART_COUNT_INK});
        v.push_back({0x2103F + d, digit, SORTIE_ART_COUNT_CELL, SORTIE_ART_COUNT_ACTIVE});
        v.push_back({0x21029 + d, digit, SORTIE_ART_TIMER_CELL, SORTIE_ART_COUNT});
    }
    return v;
}

}  // namespace

bool sortie_art_add_id_sprites(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    const std::vector<IdWord> words = id_words();
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    // Words one to a row, a clear row between them against filtering; below them the team
    // icons and the weapon's icon.
    constexpr uint32_t tw = 160;
    constexpr int kIcon = SORTIE_ART_TEAM_ICON, kGunW = SORTIE_ART_GUN_W, kGunH = SORTIE_ART_GUN_H;
    std::vector<int> row_y;
    uint32_t th = 0;
    for (const IdWord& w : words) {
        row_y.push_back(int(th) + 1);
        th += uint32_t(w.cell) + 2;
    }
    const int icons_y = int(th) + 1;
    th += uint32_t(std::max(kIcon, kGunH)) + 2;
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    std::vector<int> widths;
    for (size_t i = 0; i < words.size(); ++i) {
        const IdWord& w = words[i];
        std::vector<uint8_t> ink(size_t(tw) * size_t(w.cell), 0);
        int width = 1;
        if (f) {
            ok = text_art_draw(f, w.text.c_str(), w.cell, 0, 0, ink, int(tw), w.cell) && ok;
            width = std::clamp(text_art_width(f, w.text.c_str(), w.cell), 1, int(tw));
        }
        for (int y = 0; y < w.cell; ++y)
            for (uint32_t x = 0; x < tw; ++x)
                if (const uint32_t a = ink[size_t(y) * tw + x]) px[size_t(row_y[i] + y) * tw + x] = a << 24 | (w.colour & 0xFFFFFFu);
        widths.push_back(width);
    }
    // The team icons: a shield in the team's colour with a white rim and a white bar.
    const uint32_t team[3] = {SORTIE_ART_NAVI_A, SORTIE_ART_NAVI_B, SORTIE_ART_NAVI_C};
    for (int t = 0; t < 3; ++t)
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x) {
                const float u = (float(x) + 0.5f) / kIcon - 0.5f, v = (float(y) + 0.5f) / kIcon;
                // Straight sides down to the middle, then narrowing to the point at the bottom.
                const float half = v < 0.5f ? 0.44f : 0.44f * (1.0f - (v - 0.5f) / 0.48f);
                if (v < 0.04f || v > 0.98f || std::fabs(u) > half) continue;
                const bool rim = std::fabs(u) > half - 0.09f || v < 0.12f;
                const bool bar = std::fabs(v - 0.42f) < 0.07f && std::fabs(u) < 0.26f;
                px[size_t(icons_y + y) * tw + size_t(t * (kIcon + 2) + x)] = rim || bar ? 0xFFF0F0F0u : team[t];
            }
    // The weapon's icon: a rifle in profile (stock, body, barrel, grip and magazine).
    const int gun_x = 3 * (kIcon + 2);
    for (int y = 0; y < kGunH; ++y)
        for (int x = 0; x < kGunW; ++x) {
            const float u = (float(x) + 0.5f) * 64.0f / kGunW, v = (float(y) + 0.5f) * 24.0f / kGunH;
            const bool stock = u < 14 && v > 5 + (14 - u) * 0.2f && v < 13 + u * 0.25f;
            const bool body = u >= 12 && u < 44 && v > 6 && v < 13;
            const bool barrel = u >= 44 && u < 63 && v > 8 && v < 11;
            const bool grip = u > 26 && u < 31 && v >= 13 && v < 21 - (u - 26) * 0.3f;
            const bool mag = u > 35 && u < 41 && v >= 13 && v < 22;
            const bool sight = u > 30 && u < 38 && v > 3 && v <= 6;
            if (stock || body || barrel || grip || mag || sight)
                px[size_t(icons_y + y) * tw + size_t(gun_x + x)] = body && v < 8 ? 0xFFE8ECF0u : SORTIE_ART_GUN;
        }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("stsl_ids");
    for (size_t i = 0; i < words.size(); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "stsl_%05X", unsigned(words[i].id));
        put_at(bank, words[i].id, {name, tex, 0, float(row_y[i]), float(widths[i]), float(words[i].cell)});
    }
    for (uint32_t k = 0; k < 3; ++k)
        put_at(bank, SORTIE_ART_TEAM_ICON_ID + k,
               {"stsl_team_" + std::to_string(k), tex, float(k * (kIcon + 2)), float(icons_y), float(kIcon), float(kIcon)});
    put_at(bank, SORTIE_ART_GUN_ID, {"stsl_weapon_icon", tex, float(gun_x), float(icons_y), float(kGunW), float(kGunH)});
    // The other families' icons in a texture of their own, one to a row: a machine gun, a
    // blade, a grenade, a sentry gun and a repair unit, in the rifle's grey with white edges.
    constexpr int kKinds = 5, kRow = kGunH + 2;
    std::vector<uint32_t> icons(size_t(kGunW) * size_t(kRow * kKinds), 0);
    for (int k = 0; k < kKinds; ++k)
        for (int y = 0; y < kGunH; ++y)
            for (int x = 0; x < kGunW; ++x) {
                const float u = (float(x) + 0.5f) * 64.0f / kGunW, v = (float(y) + 0.5f) * 24.0f / kGunH;
                bool on = false, light = false;
                uint32_t colour = SORTIE_ART_GUN;
                switch (k) {
                    case 0: {  // machine gun: a long body and barrel, a drum under it, a bipod
                        const bool body = u >= 4 && u < 40 && v > 5 && v < 12;
                        const bool barrel = u >= 40 && u < 63 && v > 7 && v < 10;
                        const float du = u - 26, dv = v - 15;
                        const bool drum = du * du + dv * dv < 30;
                        const bool bipod = (std::fabs(u - 50 - (v - 10) * 0.5f) < 1 || std::fabs(u - 50 + (v - 10) * 0.5f) < 1) &&
                                           v >= 10 && v < 22;
                        on = body || barrel || drum || bipod;
                        light = body && v < 7;
                        break;
                    }
                    case 1: {  // blade: a long edge to a point, the guard and the hilt
                        const bool blade = u >= 18 && u < 62 && std::fabs(v - 11) < 3.5f * std::min(1.0f, (62 - u) / 10);
                        const bool guard = u >= 14 && u < 18 && v > 3 && v < 19;
                        const bool hilt = u >= 2 && u < 14 && v > 9 && v < 13;
                        on = blade || guard || hilt;
                        light = blade && v < 10;
                        break;
                    }
                    case 2: {  // grenade: a ribbed egg, its lever and the pin's ring
                        const float du = (u - 30) / 11, dv = (v - 14) / 8;
                        const bool egg = du * du + dv * dv < 1;
                        const bool lever = u >= 30 && u < 44 && v > 3 && v < 6;
                        const float ru = u - 20, rv = v - 5;
                        const bool ring = std::fabs(std::sqrt(ru * ru + rv * rv) - 3.5f) < 1;
                        on = egg || lever || ring;
                        light = egg && (int(u) % 6 == 0);
                        break;
                    }
                    case 3: {  // sentry gun: a gun on a turret over three legs
                        const bool gun = u >= 20 && u < 58 && v > 3 && v < 7;
                        const bool turret = u >= 20 && u < 36 && v >= 6 && v < 12;
                        const bool legs = v >= 12 && v < 23 &&
                                          (std::fabs(u - 28) < 1.2f || std::fabs(u - 28 - (v - 12) * 1.1f) < 1.2f ||
                                           std::fabs(u - 28 + (v - 12) * 1.1f) < 1.2f);
                        on = gun || turret || legs;
                        light = gun;
                        break;
                    }
                    default: {  // repair unit: a case with a green cross on it
                        const bool box = u >= 14 && u < 50 && v > 3 && v < 22;
                        const bool cross = (std::fabs(u - 32) < 3 && std::fabs(v - 12.5f) < 7) ||
                                           (std::fabs(v - 12.5f) < 3 && std::fabs(u - 32) < 7);
                        on = box;
                        if (cross) colour = 0xFF40D060u;
                        light = box && v < 6;
                        break;
                    }
                }
                if (on) icons[size_t(k * kRow + y) * size_t(kGunW) + size_t(x)] = light ? 0xFFE8ECF0u : colour;
            }
    TexsetTexture it;
    it.levels.push_back(spr_rgba_level(uint32_t(kGunW), uint32_t(kRow * kKinds), icons));
    const int itex = int(bank.textures.size());
    bank.textures.push_back(it);
    bank.texture_names.push_back("stsl_weapon_icons");
    const uint32_t ids[kKinds] = {ARMS_ICON_HEAVY, ARMS_ICON_BLADE, ARMS_ICON_THROWN, ARMS_ICON_SENTRY, ARMS_ICON_REPAIR};
    for (int k = 0; k < kKinds; ++k)
        put_at(bank, ids[k], {"stsl_weapon_icon_" + std::to_string(k), itex, 0, float(k * kRow), float(kGunW), float(kGunH)});
    return ok;
}
