// The results' demo art: flat cells and the compositions built from them. Compositions
// carry "loop_st" 10, "loop_end" 40 and "last" 50 over 60 frames.
#include "result/results/rslt_art.h"

#include "render/spr.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "customize/cstm_demo_layout.h"
#include "ui2d/txt.h"
#include "result/results/rslt_coop_exp.h"
#include "result/results/rslt_coop_prize.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {
    {"rslt_next", RSLT_ART_NEXT},       {"rslt_cover", RSLT_ART_COVER},   {"rslt_rematch", RSLT_ART_REMATCH},
    {"rslt_cancel", RSLT_ART_CANCEL},   {"rslt_window", RSLT_ART_WINDOW}, {"rslt_end", RSLT_ART_END},
    {"rslt_gauge", RSLT_ART_GAUGE},     {"rslt_gauge_bg", RSLT_ART_GAUGE_BG}, {"rslt_plate", RSLT_ART_PLATE},
    {"rslt_error", RSLT_ART_ERROR},     {"rslt_node", 0x00000000u},
};
enum Pic { P_NEXT, P_COVER, P_REMATCH, P_CANCEL, P_WINDOW, P_END, P_GAUGE, P_GAUGE_BG, P_PLATE, P_ERROR, P_NODE, P_REGION };

const std::vector<AetWMarker> kMarkers = {{10, "loop_st"}, {40, "loop_end"}, {50, "last"}};
// The class points page's captions (scene 1 of bank 10): over each figure of the battle's
// line (outcome, order in the team, score, class, battle time; a figure prints from its node,
// the caption is centred a little right of it, the outcome's clear of the gauge's border
// mark), beside the class points.
struct RsltArtCaption {
    const char* comp;
    const char* sprite;
    const char* text;
    RsltArtRect at;  // design units; the word is centred in it
    int size = 12;   // pixels; a larger word's box grows about the same middle line
    uint32_t ink = 0xFFE0E8F0u;
};
const RsltArtCaption kCaptions[] = {
    {"point_01", "rslt_lbl_outcome", "勝敗", {36, 139, 30, 9}},
    {"point_02", "rslt_lbl_order", "順位", {68, 139, 30, 9}},
    {"point_03", "rslt_lbl_score", "スコア", {108, 139, 30, 9}},
    {"point_04", "rslt_lbl_class", "クラス", {148, 139, 30, 9}},
    {"point_05", "rslt_lbl_time", "時間", {188, 139, 30, 9}},
    {"cls_point", "rslt_lbl_class_points", "クラスポイント", {140, 88, 50, 9}},
};

// The battle prize page's words (scene 0 of bank 10): its title over the boxes, the two
// bonus plates and the scan bonus's plate in the band under the boxes, the counters' caption.
const RsltArtCaption kPrizeCaptions[] = {
    {"item_base", "rslt_lbl_prize_title", "バトル報酬", RSLT_ART_PRIZE_TITLE_RECT},
    {"bns_winlose", "rslt_lbl_prize_winlose", "勝敗ボーナス", RSLT_ART_PRIZE_WINLOSE_RECT},
    {"bns_scr", "rslt_lbl_prize_score", "スコアボーナス", RSLT_ART_PRIZE_SCORE_RECT},
    {"scan_count", "rslt_lbl_prize_scan", "スキャン", {RSLT_ART_PRIZE_SCAN_RECT.x, RSLT_ART_PRIZE_SCAN_RECT.y, 40, 9}},
    {"nokori", "rslt_lbl_prize_left", "残り", {222, 194, 26, 9}},
};

// The chip development window's words: its title, the points' caption over the gauge with
// the slash between the points and the need, the gain's caption under it.
// The window fills most of the screen: its words are of the window's size, the title the
// largest, the banner's and the button's as large as their plates take.
const RsltArtCaption kChipCaptions[] = {
    {"chip_win", "rslt_lbl_chip_title", "チップ開発", {RSLT_ART_CHIP_WINDOW_RECT.x, 42, RSLT_ART_CHIP_WINDOW_RECT.w, 12}, 24},
    {"chip_win", "rslt_lbl_chip_points", "開発ポイント", {40, RSLT_ART_CHIP_FIGURES_Y, 56, 9}, 18},
    {"chip_win", "rslt_lbl_chip_slash", "/", {RSLT_ART_CHIP_SLASH_X, RSLT_ART_CHIP_FIGURES_Y, RSLT_ART_CHIP_DIGIT_PITCH, 9}, 16},
    {"chip_pointup", "rslt_lbl_chip_gain", "獲得", {40, RSLT_ART_CHIP_GAIN_Y, 30, 9}, 18},
    // On the banner's and the button's middle line (a caption's box is 18 pixels, 9 units).
    {"complete", "rslt_lbl_chip_complete", "開発完了",
     {RSLT_ART_CHIP_COMPLETE_RECT.x, RSLT_ART_CHIP_COMPLETE_RECT.y + (RSLT_ART_CHIP_COMPLETE_RECT.h - 9) / 2, RSLT_ART_CHIP_COMPLETE_RECT.w, 9}, 24},
    {"btn_ok", "rslt_lbl_chip_ok", "OK", {RSLT_ART_CHIP_OK_RECT.x, RSLT_ART_CHIP_OK_RECT.y + (RSLT_ART_CHIP_OK_RECT.h - 9) / 2, RSLT_ART_CHIP_OK_RECT.w, 9}, 24},
    {"bonus_score", "rslt_lbl_chip_bonus_score", "スコア", {44, 150, 32, 10}, 16},
    {"bonus_win", "rslt_lbl_chip_bonus_win", "勝利", {84, 150, 32, 10}, 16},
    {"bonus_class", "rslt_lbl_chip_bonus_class", "クラス", {124, 150, 32, 10}, 16},
    {"bonus_diff", "rslt_lbl_chip_bonus_diff", "難易度", {164, 150, 32, 10}, 16},
    {"bonus_rank", "rslt_lbl_chip_bonus_rank", "ランク", {204, 150, 32, 10}, 16},
    {"bonus_daily", "rslt_lbl_chip_bonus_daily", "デイリー", {244, 150, 32, 10}, 16},
};

// The evaluation stamps' captions, over each stamp on the page's pale ground (dark): the
// outcome, the time in the battle by the place reached, the score.
const char* const kStampCaptions[3] = {"勝敗", "貢献度", "スコア"};
constexpr int kStampCaptionSize = 14;

// The gauge's faces at its right end: which way the points go, on the face's plate.
const RsltArtCaption kGaugeFaces[] = {
    {"gauge_up", "rslt_lbl_gauge_up", "▲", RSLT_ART_GAUGE_FACE_RECT},
    {"adace_gauge_up", "rslt_lbl_gauge_up", "▲", RSLT_ART_GAUGE_FACE_RECT},
    {"gauge_down", "rslt_lbl_gauge_down", "▼", RSLT_ART_GAUGE_FACE_RECT},
};

// The class points page's breakdown plates (one shows: the points gained, lost, or lost
// with the penalty halved): each its word at the plate's left, dark on the gold plate, and
// the figure's three digit nodes right of it (the page binds each group's digits).
struct RsltArtBreakdown {
    const char* comp;
    const char* sprite;
    const char* text;
    const char* groups[2];  // digit node groups: prefix and suffix around C, B, A ("" none)
};
const RsltArtBreakdown kBreakdowns[] = {
    {"point_up", "rslt_lbl_cp_gain", "獲得 +", {"|P", ""}},
    {"point_down", "rslt_lbl_cp_loss", "減少 -", {"|", ""}},
    {"point_down_half", "rslt_lbl_cp_half", "半減 -", {"|", "hf_|"}},
};
constexpr RsltArtRect kBreakdownPlate = {40, 62, 60, 10}, kBreakdownWord = {41, 62, 30, 10};
constexpr float kBreakdownDigitX = 76, kBreakdownDigitPitch = 3;  // design units; the digits' nodes
constexpr uint32_t kBreakdownInk = 0xFF402800u;

// The co-operative experience page's captions: over each figure of the record (9 above its
// row), the experience gained's left of its digits.
const RsltArtCaption kCoopCaptions[] = {
    {"record", "rslt_lbl_coop_difficulty", "難易度", {16, 80, 28, 7}},
    {"record", "rslt_lbl_coop_outcome", "結果", {44, 80, 28, 7}},
    {"record", "rslt_lbl_coop_score", "スコア", {72, 80, 28, 7}},
    {"record", "rslt_lbl_coop_core", "コア破壊", {100, 80, 30, 7}},
    {"record", "rslt_lbl_coop_time", "戦闘時間", {156, 80, 32, 7}},
    {"record", "rslt_lbl_coop_total", "オーダー計", {196, 80, 36, 7}},
    {"record", "rslt_lbl_coop_aces", "エース", {16, 100, 28, 7}},
    {"record", "rslt_lbl_coop_special_aces", "Sエース", {44, 100, 28, 7}},
    {"record", "rslt_lbl_coop_special_bots", "Sボット", {72, 100, 28, 7}},
    {"record", "rslt_lbl_coop_zako", "ザコ", {100, 100, 28, 7}},
    {"record", "rslt_lbl_coop_first_order", "第1オーダー", {16, 120, 44, 7}},
    {"record", "rslt_lbl_coop_second_order", "第2オーダー", {100, 120, 44, 7}},
    {"getexp", "rslt_lbl_coop_gained", "獲得経験値", {60, 148, 50, 8}},
    // The band above the record names it; the level row its level and the experience into
    // the level over the level's need; the difficulty gauge its caption.
    {"base", "rslt_lbl_coop_heading", "作戦記録", {16, 71, 60, 8}},
    {"lv", "rslt_lbl_coop_level", "レベル", {17, 164, 20, 8}},
    {"lvup", "rslt_lbl_coop_lvup", "レベルアップ！", {76, 165, 60, 8}},
    {"lvup_bonus", "rslt_lbl_coop_lvup_bonus", "新アイテム", {186, 147, 34, 8}},
    {"exp", "rslt_lbl_coop_exp", "経験値", {144, 164, 26, 8}},
    {"exp", "rslt_lbl_coop_slash", "/", {206, 164, 10, 8}},
    {"base_gau", "rslt_lbl_coop_suitable", "作戦適性", {18, 211, 44, 8}},
};

// The colon of each time in the record, in the 4 units between its minutes (two places from
// their node, the first a pad for one figure) and its seconds' node, as tall as the figures.
struct RsltArtColon {
    const char* sprite;
    const char* seconds;  // the node the colon stands before
};
const RsltArtColon kCoopColons[] = {{"rslt_lbl_coop_colon_time", "batime_local_s_DM"},
                                    {"rslt_lbl_coop_colon_total", "batime_all_s_DM"},
                                    {"rslt_lbl_coop_colon_first", "batime_pla_s_DM"},
                                    {"rslt_lbl_coop_colon_second", "batime_boss_s_DM"}};

// A cover of the whole 1024 x 600 screen once stretched (below the design, the operator's strip too).
constexpr RsltArtRect kWholeScreen = {0, 0, 320, 600 / RSLT_ART_SY};

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const Cell& c : kCells) v.push_back({16, 16, 1, {c.name}});
    v.push_back({16, 16, 1, {}});  // regions: no sources
    return v;
}

AetWLayer rect(const std::string& name, int pic, RsltArtRect r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }
// A node over the clear cell: its callback draws a text (font 10, a 10-unit cell), an icon
// or a number in its place.
AetWLayer node(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, 10); }

using Comps = std::vector<std::pair<std::string, std::vector<AetWLayer>>>;

// A whole scene of the design onto the screen (its size the stretched design's, so that a
// composition anchored at its centre is centred where the design centres it).
AetWScene to_screen(AetWScene s) {
    aet_w_stretch(s, RSLT_ART_SX, RSLT_ART_SY, int32_t(320 * RSLT_ART_SX), int32_t(240 * RSLT_ART_SY));
    return s;
}
// Layers of the design added to a scene already on the screen.
Comps to_screen(Comps comps) {
    for (auto& c : comps)
        for (AetWLayer& l : c.second) aet_w_stretch_layer(l, RSLT_ART_SX, RSLT_ART_SY);
    return comps;
}
std::vector<AetWLayer> to_screen(std::vector<AetWLayer> layers) {
    for (AetWLayer& l : layers) aet_w_stretch_layer(l, RSLT_ART_SX, RSLT_ART_SY);
    return layers;
}

AetWScene built(const std::string& name, const Comps& comps, const std::vector<AetWLayer>& regions,
                std::vector<AetWMarker> markers = kMarkers) {
    AetWSceneBuilder b(std::move(markers));
    for (const auto& c : comps) b.comp(c.first, c.second);
    for (const AetWLayer& r : regions) b.region(r);
    return b.done(name, pictures());
}

// The seed award window (scene 15 of bank 18): a window frame, the OK button and a box per
// grade. A box is set up anchored at its composition's centre (the screen's), so its 16 x 16
// cell sits around the placement the window gives it; its colour tells the grade.
AetWScene seed_window_scene() {
    const std::vector<AetWMarker> m = {{10, "loop_st"}, {30, "loop_end"}, {35, "point2"}, {40, "point"}, {45, "out"}};
    const RsltArtRect s = RSLT_ART_SEED_SMALL_RECT, l = RSLT_ART_SEED_LARGE_RECT;
    Comps comps = {
        {"token_window_s", {rect("frame", P_WINDOW, s)}},
        {"token_window_l", {rect("frame", P_WINDOW, l)}},
        {"win_s_btn_ok", {rect("ok", P_NEXT, {s.x + s.w - 40, s.y + s.h - 20, 36, 16})}},
        {"win_l_btn_ok", {rect("ok", P_NEXT, {l.x + l.w - 40, l.y + l.h - 20, 36, 16})}},
    };
    const int grade_pic[7] = {P_PLATE, P_NEXT, P_REMATCH, P_GAUGE, P_END, P_CANCEL, P_ERROR};
    for (int g = 1; g <= 7; ++g) {
        char name[16];
        std::snprintf(name, sizeof name, "token_box_%02d", g);
        AetWLayer box = rect("box", grade_pic[g - 1], {152, 112, 16, 16});
        box.start = 30;  // shown from the reveal ("loop_end") on
        comps.push_back({name, {box}});
    }
    for (auto& c : comps)
        if (c.first.rfind("token_box", 0) != 0)
            for (AetWLayer& x : c.second) x.end = 50;
    const std::vector<AetWLayer> regions = {
        rect("t_win_s_token_box", P_REGION, {s.x + s.w / 2 - 18, s.y + 30, RSLT_ART_SEED_PITCH, 28}),
        rect("t_win_l_token_box_ue", P_REGION, {l.x + l.w / 2 - 14, l.y + 24, 28, 28}),
        rect("t_win_l_token_box_sita", P_REGION, {l.x + l.w / 2 - 14, l.y + 64, 28, 28}),
        rect("t_win_s_btn_ok", P_REGION, {s.x + s.w - 40, s.y + s.h - 20, 36, 16}),
        rect("t_win_l_btn_ok", P_REGION, {l.x + l.w - 40, l.y + l.h - 20, 36, 16}),
    };
    return built("rslt_seed", comps, regions, m);
}

// A prize box's material icon (the customise art's material icons, drawn at their own size):
// its node centred across the box, RSLT_ART_PRIZE_ICON_TOP pixels below its top edge.
AetWLayer prize_icon_node() {
    const RsltArtRect box = RSLT_ART_PRIZE_BOX_RECT;
    const float half = float(CSTM_DEMO_MATERIAL_ICON) / 2;
    return node("item_icon_DM", box.x + box.w / 2 - half / RSLT_ART_SX, box.y + RSLT_ART_PRIZE_ICON_TOP / RSLT_ART_SY);
}

// The battle prize page (scene 0 of bank 10): the base, a box per tier, the name plates,
// the revealed box, the counters and eighteen cell regions in three rows of six. Boxes and
// plates sit around the screen's centre; the page places them at their cells.
AetWScene prize_scene() {
    const std::vector<AetWMarker> m = {{10, "loop_st"}, {15, "point3"}, {20, "loop_end"}, {25, "point2"},
                                       {30, "point"},   {35, "stop"},   {40, "stop2"}};
    const RsltArtRect box = RSLT_ART_PRIZE_BOX_RECT;
    Comps comps = {
        {"item_base", {rect("base", P_GAUGE_BG, {0, 20, 320, 170})}},
        {"nokori", {node("nokori_DM", 250, 196), node("nokori_dc_DM", 270, 196), node("nokori_boost_DM", 290, 196)}},
        {"bns_winlose", {rect("plate", P_PLATE, RSLT_ART_PRIZE_WINLOSE_RECT)}},
        {"bns_scr", {rect("plate", P_PLATE, RSLT_ART_PRIZE_SCORE_RECT)}},
        {"box_filter", {rect("filter", P_COVER, box)}},
        {"num", {node("num_DM", box.x + box.w - 16, box.y)}},
        {"box_get", {node("get_DM", box.x, box.y)}},
    };
    for (const char* b : {"box_01", "box_02", "box_03", "box_04", "box_05", "box_06"})
        comps.push_back({b, {prize_icon_node(), rect("box", P_NEXT, box)}});
    for (char c = 'A'; c <= 'D'; ++c)
        comps.push_back({std::string("box_cate_") + c,
                         {rect("plate", P_PLATE, {box.x, box.y + box.h + 2, box.w, 8})}});
    std::vector<AetWLayer> regions;
    for (int i = 0; i < 18; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "t_%02d", i + 1);
        const RsltArtRect r = rslt_art_prize_cell(i);
        regions.push_back(rect(name, P_REGION, r));
    }
    // The scan bonus's plate: its date and the plays left, from "loop_st" on (paused at its
    // start while no scan bonus is in force, it shows nothing).
    const RsltArtRect scan = RSLT_ART_PRIZE_SCAN_RECT;
    std::vector<AetWLayer> scan_layers = {node("nitiji_DM", scan.x + 44, scan.y + 1), node("nokori_DM", scan.x + 120, scan.y + 1),
                                          rect("plate", P_WINDOW, scan)};
    for (AetWLayer& l : scan_layers) l.start = 10;
    comps.push_back({"scan_count", scan_layers});
    return built("rslt_prize", comps, regions, m);
}

// The co-operative prize page (scene 5 of bank 23): the base, the stamp card (ten slots along
// the bottom), twelve cells in two rows of six, the boxes, plates, cubes and their marks, the
// banners in the strip between the cells and the card, and the stamps. Boxes, cubes and stamps
// sit around the screen's centre; the page places them at their cells and slots.
AetWScene coop_prize_scene() {
    const std::vector<AetWMarker> m = {{10, "loop_st"}, {20, "loop_end"}, {25, "point2"},
                                       {30, "point"},   {35, "stop"},     {40, "stop2"}};
    const std::vector<AetWMarker> banner = {{10, "point"}, {20, "loop_st"}};
    const std::vector<AetWMarker> stamp = {{10, "loop_st"}, {20, "loop_end"}};
    const RsltArtRect box = RSLT_ART_PRIZE_BOX_RECT;
    const RsltArtRect card = RSLT_ART_COOP_CARD_RECT;
    const RsltArtRect strip = RSLT_ART_COOP_BANNER_RECT;
    AetWSceneBuilder b(m);
    b.comp("item_base", {rect("base", P_GAUGE_BG, {0, 20, 320, 150})});
    b.comp("cube_base", {rect("card", P_WINDOW, card)});
    b.comp("no_cube", {rect("card", P_COVER, card)});
    b.comp("nokori", {node("nokori_DM", 290, 24), node("nokori_dc_DM", 270, 24), node("nokori_dc_l_DM", 250, 24)});
    b.comp("reward", {node("reward_DM", card.x + card.w + 4, card.y), node("reward_l_DM", card.x + card.w + 4, card.y + 8)});
    b.comp("bns_winlose", {rect("mark", P_NEXT, {200, 24, 16, 6})});
    b.comp("bns_scr", {rect("mark", P_REMATCH, {200, 32, 16, 6})});
    b.comp("info_time", {node("time_DM", 150, 24)});
    b.comp("boost_ticket", {node("ticket01_DM", 20, 24)});
    const std::pair<const char*, int> banners[] = {
        {"BREAK_CHANCE", P_END},       {"SP_BREAK_CHANCE", P_ERROR},    {"DOUBLEUP_CHANCE", P_GAUGE},
        {"SP_DOUBLEUP_CHANCE", P_ERROR}, {"UNION_CHANCE", P_REMATCH},   {"SP_UNION_CHANCE", P_ERROR},
        {"ORDER_BONUS", P_NEXT},       {"DIFFICULTY_BONUS", P_CANCEL},  {"RARE_BOSS_DEFEAT_BONUS", P_PLATE},
    };
    for (const auto& x : banners) b.comp(x.first, {rect("banner", x.second, strip)}, banner);
    for (const char* n : {"box_01", "box_02", "box_03", "box_04", "box_05", "box_06"})
        b.comp(n, {prize_icon_node(), rect("box", P_NEXT, box)});
    for (char c = 'A'; c <= 'D'; ++c)
        b.comp(std::string("box_cate_") + c, {rect("plate", P_PLATE, {box.x, box.y + box.h + 2, box.w, 6})});
    b.comp("box_filter", {rect("filter", P_COVER, box)});
    b.comp("num", {node("num_DM", box.x + box.w - 16, box.y)});
    b.comp("box_get", {node("get_DM", box.x, box.y)});
    // A cube sits in the box's upper right corner, its colour by kind; the mark at the left.
    const int cube_pic[3] = {P_GAUGE, P_END, P_ERROR};
    for (int k = 1; k <= 3; ++k)
        b.comp("stamp_get" + std::to_string(k), {rect("cube", cube_pic[k - 1], {box.x + box.w - 10, box.y, 10, 10})});
    b.comp("stamp_on", {rect("mark", P_REMATCH, {box.x, box.y, 8, 8})});
    b.comp("stamp", {rect("stamp", P_END, {152, 112, 16, 16})}, stamp);
    b.comp("spstamp", {rect("stamp", P_ERROR, {156, 116, 8, 8})}, stamp);
    for (int i = 0; i < 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "t_%02d", i + 1);
        b.region(rect(name, P_REGION, rslt_art_coop_cell(i)));
        std::snprintf(name, sizeof name, "t_s%02d", i + 1);
        b.region(rect(name, P_REGION, rslt_art_coop_cell(i)));
    }
    for (int s = 0; s < 10; ++s) {
        char name[8];
        std::snprintf(name, sizeof name, "t_nd%02d", s + 1);
        b.region(rect(name, P_REGION, rslt_art_coop_slot(s)));
    }
    return b.done("rslt_coop_prize", pictures());
}

}  // namespace

RsltArtRect rslt_art_coop_cell(int i) {
    const int c = i < 0 ? 0 : i % 6, r = i < 0 ? 0 : (i / 6) % 2;
    return {24.0f + 48.0f * float(c), 44.0f + 60.0f * float(r), RSLT_ART_PRIZE_BOX_RECT.w, RSLT_ART_PRIZE_BOX_RECT.h};
}
RsltArtRect rslt_art_coop_slot(int s) {
    const int k = s < 0 ? 0 : s % 10;
    return {RSLT_ART_COOP_CARD_RECT.x + 4.0f + 22.0f * float(k), RSLT_ART_COOP_CARD_RECT.y + 4.0f, 20, 20};
}

// Row 1: difficulty and outcome words, score, core-break word, the local and the total time
// (minutes, seconds); row 2: the kill counts (aces, special aces, special bots, zako); row 3:
// the first and the second order phase (minutes, seconds, count). Words are 22 wide, glyphs 5.
const RsltArtCoopNode rslt_art_coop_record_nodes[RSLT_ART_COOP_RECORD_NODES] = {
    {"nando_DM", 20, RSLT_ART_COOP_RECORD_ROW_Y[0]},          {"shohai_DM", 48, RSLT_ART_COOP_RECORD_ROW_Y[0]},
    {"score_DM", 76, RSLT_ART_COOP_RECORD_ROW_Y[0]},          {"bossbreak_DM", 104, RSLT_ART_COOP_RECORD_ROW_Y[0]},
    {"batime_local_m_DM", 160, RSLT_ART_COOP_RECORD_ROW_Y[0]}, {"batime_local_s_DM", 174, RSLT_ART_COOP_RECORD_ROW_Y[0]},
    {"batime_all_m_DM", 200, RSLT_ART_COOP_RECORD_ROW_Y[0]},   {"batime_all_s_DM", 214, RSLT_ART_COOP_RECORD_ROW_Y[0]},
    {"kill_ace_DM", 20, RSLT_ART_COOP_RECORD_ROW_Y[1]},       {"kill_sace_DM", 48, RSLT_ART_COOP_RECORD_ROW_Y[1]},
    {"kill_sbot_DM", 76, RSLT_ART_COOP_RECORD_ROW_Y[1]},      {"kill_zako_DM", 104, RSLT_ART_COOP_RECORD_ROW_Y[1]},
    {"batime_pla_m_DM", 20, RSLT_ART_COOP_RECORD_ROW_Y[2]},   {"batime_pla_s_DM", 34, RSLT_ART_COOP_RECORD_ROW_Y[2]},
    {"plant_pla_DM", 48, RSLT_ART_COOP_RECORD_ROW_Y[2]},      {"batime_boss_m_DM", 104, RSLT_ART_COOP_RECORD_ROW_Y[2]},
    {"batime_boss_s_DM", 118, RSLT_ART_COOP_RECORD_ROW_Y[2]}, {"plant_boss_DM", 132, RSLT_ART_COOP_RECORD_ROW_Y[2]},
};

// The co-operative experience page (scene 4 of bank 23): the record plate with its nodes, the
// experience digits, the experience gauge (its bar grows from nothing at frame 0 to the full
// width at frame 60, so a play head at ratio r shows r of the bar), the level-up banners, the
// level and "max" marks and the difficulty gauge (before and after).
static AetWScene coop_exp_scene() {
    auto bar = [](int pic, RsltArtRect r) {
        AetWLayer l = rect("bar", pic, r);
        l.keys.scale_x.keys = {0, 0, r.w / 960.0f, 60, r.w / 16.0f, r.w / 960.0f};  // straight
        return l;
    };
    const RsltArtRect exp = RSLT_ART_COOP_EXP_GAUGE_RECT, diff = RSLT_ART_COOP_DIFF_GAUGE_RECT;
    std::vector<AetWLayer> record = {rect("plate", P_WINDOW, RSLT_ART_COOP_RECORD_RECT)};
    for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes) record.push_back(node(n.name, n.x, n.y));
    std::vector<AetWLayer> getexp, getexp_fix, bonus;
    const char* const places[5] = {"man", "sen", "hyaku", "juu", "iti"};
    const float gx = RSLT_ART_COOP_GETEXP_X, gy = RSLT_ART_COOP_GETEXP_Y;
    for (int k = 0; k < 5; ++k) {
        getexp.push_back(node(std::string("getexp_") + places[k] + "_DM", gx + 12.0f * float(k), gy));
        getexp_fix.push_back(node(std::string("getexpl_") + places[k] + "_DM", gx + 12.0f * float(k), gy));
        if (k >= 2) bonus.push_back(node(std::string("bonusexp_") + places[k] + "_DM", 200.0f + 12.0f * float(k), gy));
    }
    const float ny = RSLT_ART_COOP_NUMBERS_Y;
    const Comps comps = {
        {"base", {rect("base", P_GAUGE_BG, RSLT_ART_COOP_BASE_RECT)}},
        {"base_exp", {rect("base", P_PLATE, RSLT_ART_COOP_LEVEL_ROW_RECT)}},
        {"no_exp", {rect("base", P_COVER, RSLT_ART_COOP_LEVEL_ROW_RECT)}},
        {"base_gau", {rect("base", P_PLATE, RSLT_ART_COOP_SUITABLE_RECT)}},
        {"no_gau", {rect("base", P_COVER, RSLT_ART_COOP_SUITABLE_RECT)}},
        {"record", record},
        {"mogi", {rect("mark", P_ERROR, RSLT_ART_COOP_PRACTICE_RECT)}},
        {"boost_ticket", {node("ticket01_DM", 20, RSLT_ART_COOP_SUITABLE_RECT.y + RSLT_ART_COOP_SUITABLE_RECT.h + 2)}},
        {"getexp", getexp},
        {"getexp_fix", getexp_fix},
        {"order_bonus", bonus},
        {"expgauge", {bar(P_GAUGE, exp)}},
        {"lvup", {rect("banner", P_NEXT, RSLT_ART_COOP_LVUP_RECT)}},
        {"lvup_bonus", {rect("banner", P_END, RSLT_ART_COOP_LVUP_BONUS_RECT)}},
        {"exp", {node("exp_nume_DM", RSLT_ART_COOP_INTO_X, ny), node("exp_denomi_DM", RSLT_ART_COOP_NEED_X, ny)}},
        // The level's two styles one over the other (one figure, not "2 2").
        {"lv", {node("lvl_DM", RSLT_ART_COOP_LEVEL_X, ny), node("lv_DM", RSLT_ART_COOP_LEVEL_X, ny)}},
        {"max", {rect("mark", P_REMATCH, {272, ny, 28, 10})}},
        {"suitable_gauge", {rect("bg", P_GAUGE_BG, diff)}},
        {"suitable_before", {bar(P_COVER, diff)}},
        {"suitable", {bar(P_CANCEL, {diff.x, diff.y + diff.h / 2, diff.w, diff.h / 2})}},
    };
    return built("rslt_coop_exp", comps, {},
                 {{10, "loop_st"}, {20, "point"}, {40, "loop_end"}, {50, "last"}});
}

// The player plate: the avatar at its left, the emblem beside it, the name over the alias
// and the ribbon counts, then a column with the class icon over the scramble rank, one with
// the level over the plate's figure, and the grade band's word at the right (the name and
// the alias stand a little further right when the emblem has its extra parts).
static std::vector<AetWLayer> plate_layers() {
    const RsltArtRect& r = RSLT_ART_PLATE_RECT;
    AetWLayer avatar = node("chara_DM", RSLT_ART_PLATE_AVATAR.x, RSLT_ART_PLATE_AVATAR.y);
    avatar.keys.scale_x = avatar.keys.scale_y = AetWTrack::constant(RSLT_ART_PLATE_AVATAR_PX / 256.0f);
    AetWLayer emblem = node("emblem_DM", RSLT_ART_PLATE_EMBLEM.x, RSLT_ART_PLATE_EMBLEM.y);
    emblem.keys.scale_x = emblem.keys.scale_y = AetWTrack::constant(RSLT_ART_PLATE_EMBLEM_PX / 64.0f);
    avatar.params.clear(), emblem.params.clear();  // pictures drawn by their callbacks, not text
    return {avatar, emblem,
            node("name_DM", RSLT_ART_PLATE_NAME.x, RSLT_ART_PLATE_NAME.y),
            node("name2_DM", RSLT_ART_PLATE_NAME.x + 4, RSLT_ART_PLATE_NAME.y),
            node("torina_DM", RSLT_ART_PLATE_NAME.x, RSLT_ART_PLATE_NAME.y + 12),
            node("torina2_DM", RSLT_ART_PLATE_NAME.x + 4, RSLT_ART_PLATE_NAME.y + 12),
            node("ribbon_DM", RSLT_ART_PLATE_RIBBON.x, RSLT_ART_PLATE_RIBBON.y),
            node("cls_icon_DM", RSLT_ART_PLATE_CLASS.x, RSLT_ART_PLATE_CLASS.y),
            node("scrank_icon_DM", RSLT_ART_PLATE_CLASS.x, RSLT_ART_PLATE_CLASS.y + 19),
            node("lv_DM", RSLT_ART_PLATE_LEVEL.x, RSLT_ART_PLATE_LEVEL.y),
            node("sub_info02_DM", RSLT_ART_PLATE_LEVEL.x, RSLT_ART_PLATE_LEVEL.y + 16),
            node("difficulty_DM", RSLT_ART_PLATE_GRADE.x, RSLT_ART_PLATE_GRADE.y),
            rect("plate", P_PLATE, r)};
}

// The frame's second layout: gauge base, player plate and the class-change overlays (scene 4
// of bank 10; with the co-operative backdrop, scene 3 of bank 23), and `extra`.
static AetWScene plate_scene(const Comps& extra) {
    Comps plate = {
        {"gauge_base", {rect("base", P_WINDOW, {30, 80, 260, 80})}},
        {"chara_base", plate_layers()},
        {"rankup", {rect("plate", P_NEXT, {100, 100, 120, 40})}},
        {"rankdown", {rect("plate", P_CANCEL, {100, 100, 120, 40})}},
        {"adace_class_max", {rect("mark", P_END, {226, 104, 32, 12})}},
        {"class_max", {rect("mark", P_REMATCH, {226, 120, 32, 12})}},
        {"dwep_change", {rect("note", P_ERROR, RSLT_ART_DWEP_RECT)}},
    };
    plate.insert(plate.end(), extra.begin(), extra.end());
    // The ribbon marks stand along the ribbon counts' line, right of them.
    const std::vector<AetWLayer> regions = {
        aet_w_rect("t_ribbon", P_REGION, RSLT_ART_PLATE_RIBBON.x + 40, RSLT_ART_PLATE_RIBBON.y, 60, 10)};
    return built("rslt_plate", plate, regions, {{10, "loop_st"}, {20, "voice"}, {30, "point"}, {40, "loop_end"}, {50, "last"}});
}

std::vector<AetWScene> rslt_art_union_layout_bank() {
    std::vector<AetWScene> scenes;
    for (size_t i = 0; i < 3; ++i) scenes.push_back(aet_w_unused_scene(i));
    // Scene 3: the frame's plate and gauge, over the co-operative results' dark blue backdrop.
    scenes.push_back(to_screen(plate_scene({{"cnsl_rank_union_bg", {rect("backdrop", P_WINDOW, RSLT_ART_UNION_BACKDROP_RECT)}}})));
    scenes.push_back(to_screen(coop_exp_scene()));
    for (const RsltArtCaption& c : kCoopCaptions) text_art_label_comp(scenes.back(), c.comp, rslt_art_label(c.sprite));
    for (const RsltArtColon& c : kCoopColons) text_art_label_comp(scenes.back(), "record", rslt_art_label(c.sprite));
    scenes.push_back(to_screen(coop_prize_scene()));
    return scenes;
}

void aet_w_scene_append(AetWScene& scene, const Comps& comps, const std::vector<AetWLayer>& regions,
                        const std::vector<AetWPicture>& pics, const std::vector<AetWMarker>& markers) {
    const int base = int(scene.pictures.size());
    scene.pictures.insert(scene.pictures.end(), pics.begin(), pics.end());
    if (scene.comps.empty()) scene.comps.push_back(AetWComp{});
    AetWComp root = scene.comps.back();
    scene.comps.pop_back();
    auto shifted = [&](std::vector<AetWLayer> layers) {
        for (AetWLayer& l : layers)
            if (l.kind == 1 && l.item >= 0) l.item += base;
        return layers;
    };
    for (const auto& c : comps) {
        AetWLayer ref;
        ref.name = c.first;
        ref.kind = 3;
        ref.item = int(scene.comps.size());
        ref.markers = markers;
        scene.comps.push_back(AetWComp{shifted(c.second)});
        root.layers.push_back(ref);
    }
    if (!regions.empty()) {
        int region_comp = -1;
        for (const AetWLayer& l : root.layers)
            if (l.kind == 3 && l.name == "region") region_comp = l.item;
        if (region_comp < 0) {
            AetWLayer ref;
            ref.name = "region";
            ref.kind = 3;
            ref.item = region_comp = int(scene.comps.size());
            scene.comps.push_back(AetWComp{});
            root.layers.push_back(ref);
        }
        for (const AetWLayer& r : shifted(regions)) scene.comps[size_t(region_comp)].layers.push_back(r);
    }
    scene.comps.push_back(root);
}

SprWriteBank rslt_art_sprite_bank(SprWriteBank bank) {
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "rslt_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    return bank;
}

const std::vector<TextArtPlaced>& rslt_art_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        const struct {
            const char* sprite;
            const char* text;
            RsltArtRect at;
            int size;
        } words[] = {{"rslt_lbl_next", "次へ", RSLT_ART_NEXT_RECT, 24},
                     {"rslt_lbl_rematch", "再戦", RSLT_ART_REMATCH_RECT, 28},
                     {"rslt_lbl_cancel", "キャンセル", RSLT_ART_CANCEL_RECT, 28},
                     {"rslt_lbl_supply_ok", "OK", RSLT_ART_SUPPLY_OK_RECT, 28}};
        std::vector<TextArtPlaced> out;
        std::vector<RsltArtCaption> captions(std::begin(kCaptions), std::end(kCaptions));
        captions.insert(captions.end(), std::begin(kCoopCaptions), std::end(kCoopCaptions));
        captions.insert(captions.end(), std::begin(kPrizeCaptions), std::end(kPrizeCaptions));
        captions.insert(captions.end(), std::begin(kChipCaptions), std::end(kChipCaptions));
        for (const RsltArtCaption& c : captions) {
            TextArtPlaced p;
            const int h = std::max(18, c.size + 6);  // 18 for the 12-pixel captions, as before
            p.label = {c.sprite, c.text, c.size, int(c.at.w * RSLT_ART_SX), h, c.ink};
            p.x = int(c.at.x * RSLT_ART_SX);
            p.y = int(c.at.y * RSLT_ART_SY) - (h - 18) / 2;
            out.push_back(p);
        }
        for (int line = 1; line <= 3; ++line) {
            const RsltArtRect r = rslt_art_px(rslt_art_stamp_caption_rect(line));
            TextArtPlaced p;
            p.label = {"rslt_lbl_stamp_caption" + std::to_string(line), kStampCaptions[line - 1], kStampCaptionSize, int(r.w),
                       int(r.h), 0xFF203048u};
            p.x = int(r.x);
            p.y = int(r.y);
            out.push_back(p);
        }
        for (const RsltArtColon& c : kCoopColons)
            for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes)
                if (std::string(n.name) == c.seconds) {
                    TextArtPlaced p;
                    p.label = {c.sprite, ":", 20, int(4 * RSLT_ART_SX), RSLT_ART_COOP_DIGIT_H, 0xFFFFFFFFu};
                    p.x = int((n.x - 4) * RSLT_ART_SX);
                    p.y = int(n.y * RSLT_ART_SY);
                    out.push_back(p);
                }
        for (const RsltArtCaption& c : kGaugeFaces) {
            if (c.comp == std::string("adace_gauge_up")) continue;  // the same word as "gauge_up"
            const RsltArtRect r = rslt_art_px(c.at);
            TextArtPlaced p;
            p.label = {c.sprite, c.text, RSLT_ART_GAUGE_FACE_SIZE, int(r.w), int(r.h), 0xFFFFFFFFu};
            p.x = int(r.x);
            p.y = int(r.y);
            out.push_back(p);
        }
        for (const RsltArtBreakdown& b : kBreakdowns) {
            const RsltArtRect r = rslt_art_px(kBreakdownWord);
            TextArtPlaced p;
            p.label = {b.sprite, b.text, 14, int(r.w), int(r.h), kBreakdownInk};
            p.x = int(r.x);
            p.y = int(r.y);
            out.push_back(p);
        }
        for (int line = 1; line <= 3; ++line)
            for (int g = 0; g < 4; ++g) {
                const RsltArtRect r = rslt_art_px(rslt_art_stamp_rect(line));
                TextArtPlaced p;
                p.label = {std::string("rslt_lbl_") + RSLT_ART_STAMP_GRADES[g] + std::to_string(line), rslt_art_stamp_word(g),
                           28, int(r.w), int(r.h), g == 0 ? 0xFF402800u : 0xFFFFFFFFu};
                p.x = int(r.x);
                p.y = int(r.y);
                out.push_back(p);
            }
        // The rematch window's question, in two lines left of its countdown plate.
        for (int line = 0; line < 2; ++line) {
            const RsltArtRect r = rslt_art_px(RSLT_ART_REMATCH_QUESTION_RECT);
            TextArtPlaced q;
            q.label = {line == 0 ? "rslt_lbl_rematch_q1" : "rslt_lbl_rematch_q2", line == 0 ? "同じルームで" : "再戦しますか？",
                       18, int(r.w), int(r.h / 2), 0xFFFFFFFFu};
            q.x = int(r.x);
            q.y = int(r.y) + line * q.label.h;
            out.push_back(q);
        }
        for (const auto& w : words) {
            const RsltArtRect r = rslt_art_px(w.at);
            TextArtPlaced on;
            on.label = {w.sprite, w.text, w.size, int(r.w), w.size + 8, 0xFFFFFFFFu};
            on.x = int(r.x);
            on.y = int(r.y) + (int(r.h) - on.label.h) / 2;
            TextArtPlaced off = on;
            off.label.sprite += "_off";
            off.label.ink = 0xFFB0B0B0u;
            out.push_back(on);
            out.push_back(off);
        }
        return out;
    }();
    return v;
}

const TextArtPlaced& rslt_art_label(const char* sprite) { return text_art_find_placed(rslt_art_labels(), sprite); }

const char* rslt_art_stamp_word(int grade) {
    static const char* const kWords[4] = {"優", "良", "可", "不可"};
    return kWords[grade < 0 ? 0 : grade > 3 ? 3 : grade];
}
RsltArtRect rslt_art_stamp_rect(int line) { return {200.0f + 24.0f * float(line), 170, 20, 20}; }
RsltArtRect rslt_art_stamp_caption_rect(int line) {
    const RsltArtRect s = rslt_art_stamp_rect(line);
    return {s.x - 2, s.y - 11, s.w + 4, 10};
}

bool rslt_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    return text_art_add_placed(bank, "rslt_labels", rslt_art_labels(), font_of);
}

namespace {
// A word's sprite name by the id it is drawn at: "rslt_outcome_<id in hex>" (the error
// plates' "rslt_error_<id>").
std::string outcome_sprite_name(uint32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, id >> 16 == 0x40 ? "rslt_error_%05X" : "rslt_outcome_%05X", unsigned(id));
    return name;
}

const std::vector<TextArtPlaced>& outcome_plates() {
    static const std::vector<TextArtPlaced> v = [] {
        // Wins in gold, losses in blue, no points in grey; the decisive forms say so.
        const struct {
            const char* text;
            uint32_t ink;
        } words[5] = {{"完勝", 0xFFFFD040u}, {"勝利", 0xFFFFD040u}, {"敗北", 0xFF80B0FFu}, {"完敗", 0xFF80B0FFu},
                      {"無効", 0xFFC0C0C0u}};
        std::vector<TextArtPlaced> out;
        for (int i = 0; i < 5; ++i) {
            TextArtPlaced p;
            p.label = {outcome_sprite_name(RSLT_ART_OUTCOME_SPRITES[i]), words[i].text, 16, 72, 20, words[i].ink};
            p.x = int(40 * RSLT_ART_SX);
            p.y = int(150 * RSLT_ART_SY);
            out.push_back(p);
        }
        return out;
    }();
    return v;
}
}  // namespace

const TextArtPlaced& rslt_art_outcome_plate(uint32_t sprite) {
    return text_art_find_placed(outcome_plates(), outcome_sprite_name(sprite).c_str());
}

namespace {
// Adds placed words and moves each to the sprite id its name ends with (ids held are kept).
bool add_at_ids(SprWriteBank& bank, const char* what, const std::vector<TextArtPlaced>& placed,
                const std::vector<uint32_t>& ids, FitFont* (*font_of)(int file),
                std::string (*name_of)(uint32_t id) = outcome_sprite_name) {
    const size_t first = bank.sprites.size();
    const bool ok = text_art_add_placed(bank, what, placed, font_of);
    std::vector<SprWriteSprite> added(bank.sprites.begin() + std::ptrdiff_t(first), bank.sprites.end());
    bank.sprites.resize(first);
    for (const SprWriteSprite& s : added)
        for (uint32_t id : ids) {
            if (s.name != name_of(id)) continue;
            const size_t at = size_t(spr_id_index(id));
            if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
            if (bank.sprites[at].name.empty() && bank.sprites[at].width <= 0) bank.sprites[at] = s;
        }
    return ok;
}

// The red plate stands in the top bar between the next button (shown with it) and the
// credit box: under the right column it covered the last red plates. The bar holds a short
// line only. Its words' node falls on whole pixels (139.375 x 3.2 = 446; between two the
// filtered words came out blurred), and the words' box stays inside the plate and holds the
// whole line (a narrower box cut both its ends off).
constexpr float kErrorWordsX = 139.375f, kErrorWordsY = 4;
constexpr int kErrorWordsW = 130;

const std::vector<TextArtPlaced>& error_plates() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (uint32_t id = RSLT_ART_ERROR_ICON_FIRST; id <= RSLT_ART_ERROR_ICON_LAST; ++id) {
            TextArtPlaced p;
            p.label = {outcome_sprite_name(id), "続けて遊べません", 16, kErrorWordsW, 24, 0xFFFFFFFFu};
            p.x = int(kErrorWordsX * RSLT_ART_SX);
            p.y = int(kErrorWordsY * RSLT_ART_SY);
            out.push_back(p);
        }
        return out;
    }();
    return v;
}
}  // namespace

bool rslt_art_add_outcome_plates(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    return add_at_ids(bank, "rslt_outcome", outcome_plates(),
                      std::vector<uint32_t>(std::begin(RSLT_ART_OUTCOME_SPRITES), std::end(RSLT_ART_OUTCOME_SPRITES)),
                      font_of);
}

const TextArtPlaced& rslt_art_error_plate(uint32_t sprite) {
    return text_art_find_placed(error_plates(), outcome_sprite_name(sprite).c_str());
}

bool rslt_art_add_error_plates(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<uint32_t> ids;
    for (uint32_t id = RSLT_ART_ERROR_ICON_FIRST; id <= RSLT_ART_ERROR_ICON_LAST; ++id) ids.push_back(id);
    return add_at_ids(bank, "rslt_error", error_plates(), ids, font_of);
}

const char* rslt_art_grade_word(int band) {
    static const char* const kWords[3] = {"初級", "中級", "上級"};
    return kWords[band < 0 ? 0 : band > 2 ? 2 : band];
}

std::string rslt_art_grade_sprite_name(uint32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "rslt_grade_%05X", unsigned(id));
    return name;
}

namespace {
std::string figure_sprite_name(uint32_t id) {
    char name[24];
    std::snprintf(name, sizeof name, "rslt_fig_%05X", unsigned(id));
    return name;
}
}  // namespace

bool rslt_art_add_badges_and_counters(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> words;
    std::vector<uint32_t> ids;
    auto put = [&](uint32_t id, const std::string& text, int size, int w, int h, uint32_t ink) {
        TextArtPlaced p;
        p.label = {figure_sprite_name(id), text, size, w, h, ink};
        words.push_back(p);
        ids.push_back(id);
    };
    // The prize page's remaining counts: digits 10 pixels apart, white and (the second style) gold.
    for (int d = 0; d < 10; ++d) {
        put(0xC01A0u + uint32_t(d), std::string(1, char('0' + d)), 16, 12, 20, 0xFFFFFFFFu);
        put(0xC0196u + uint32_t(d), std::string(1, char('0' + d)), 16, 12, 20, 0xFFFFD040u);
    }
    // The class badge: the class group's letters, the band's stars, the number in the group.
    // The badge lays its pieces side by side by their widths, so each box is as wide as its
    // word's advance: "D5" reads as one name, set as a line of the printer would set it, not
    // "D  5".
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    auto advance = [f](const char* text, int size, int fallback) {
        const int w = f ? text_art_width(f, text, size) : 0;
        return w > 0 ? w : fallback;
    };
    static const char* const kLetters[8] = {"D", "C", "B", "A", "S", "SS", "EX", "AA"};
    for (int g = 0; g < 8; ++g)
        put(0xC0260u + uint32_t(g), kLetters[g], 20, advance(kLetters[g], 20, 14 * int(std::strlen(kLetters[g]))), 26,
            0xFFFFFFFFu);
    std::string stars;
    for (int b = 0; b < 5; ++b) {
        stars += "★";
        put(0xC0268u + uint32_t(b), stars, 12, advance(stars.c_str(), 12, 12 * (b + 1)), 16, 0xFFFFD040u);
    }
    static const char* const kNumbers[11] = {"5", "4", "3", "2", "1", "1", "2", "3", "4", "5", "6"};
    for (int n = 0; n < 11; ++n) put(0xC0270u + uint32_t(n), kNumbers[n], 20, advance(kNumbers[n], 20, 12), 26, 0xFFFFFFFFu);
    return add_at_ids(bank, "rslt_figures", words, ids, font_of, figure_sprite_name);
}

bool rslt_art_add_grade_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    // Gold words on the plate, as the page's figures; the picture's box is the word's.
    std::vector<TextArtPlaced> words;
    for (int b = 0; b < 3; ++b) {
        TextArtPlaced p;
        p.label = {rslt_art_grade_sprite_name(RSLT_ART_GRADE_SPRITES[b]), rslt_art_grade_word(b), 22, 64, 28, 0xFFFFD040u};
        words.push_back(p);
    }
    return add_at_ids(bank, "rslt_grade", words, std::vector<uint32_t>(std::begin(RSLT_ART_GRADE_SPRITES), std::end(RSLT_ART_GRADE_SPRITES)),
                      font_of, rslt_art_grade_sprite_name);
}

namespace {
// Sprite index -> text, filled from the page's own digit tables and the words of its record.
// A table's mark is the page's pad (the places before a short figure, the ':' of ":5"): it
// stays empty like the blanks, so the page reads "5 00", not ":5 00".
const std::vector<std::string>& coop_glyphs() {
    static const std::vector<std::string> glyphs = [] {
        std::vector<std::string> g(0x231);
        auto put = [&](uint32_t id, const std::string& text) {
            const uint32_t i = id & 0xFFFF;
            if (id && i < g.size() && g[i].empty()) g[i] = text;
        };
        for (int t = 0; t < COOP_DIGITS_TABLES; ++t)
            for (char c = '0'; c <= '9'; ++c) put(coop_exp_digit_sprite(t, c), std::string(1, c));
        // The prize page's counters (both styles) and its card rewards' counts.
        for (int style = 0; style < 2; ++style) {
            for (int d = 0; d <= 9; ++d) put(coop_prize_digit_sprite(style, d), std::to_string(d));
            for (int n = 0; n <= 4; ++n) put(coop_prize_reward_sprite(style, n), std::to_string(n));
        }
        // Every table's mark is its pad (the minutes' too: the record's own colon stands between
        // the minutes and the seconds, so a drawn mark read ":2:13"), and blanks are drawn clear.
        for (int t = 0; t < COOP_DIGITS_TABLES; ++t) {
            put(coop_exp_digit_sprite(t, ':'), " ");
            put(coop_exp_digit_sprite(t, ' '), " ");
        }
        put(coop_exp_dash_sprite(), "-");
        put(coop_exp_core_break_sprite(true, false, 0), "-");
        const char* const difficulty[4] = {"初級", "中級", "上級", "超級"};
        for (int d = 0; d < 4; ++d) put(coop_exp_difficulty_sprite(d), difficulty[d]);
        put(coop_exp_outcome_sprite(true, true, false), "完勝");
        put(coop_exp_outcome_sprite(true, false, false), "勝利");
        put(coop_exp_outcome_sprite(false, true, false), "完敗");
        put(coop_exp_outcome_sprite(false, false, false), "敗北");
        // The grade is how much of the enemies' core the raid broke: the page picks its sprite
        // by the core's remaining life, so an emptied core (0) is the best grade and one left
        // at 0.8 or more the worst.
        const char* const grades[6] = {"S", "A", "B", "C", "D", "E"};
        const float at[6] = {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
        for (int k = 0; k < 6; ++k) put(coop_exp_core_break_sprite(false, true, at[k]), grades[k]);
        return g;
    }();
    return glyphs;
}

}  // namespace

const char* rslt_art_coop_glyph(int index) {
    const std::vector<std::string>& g = coop_glyphs();
    return index >= 0 && size_t(index) < g.size() && !g[size_t(index)].empty() ? g[size_t(index)].c_str() : nullptr;
}

bool rslt_art_add_coop_glyphs(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    if (!f) return false;
    const std::vector<std::string>& g = coop_glyphs();
    if (bank.sprites.size() < g.size()) bank.sprites.resize(g.size(), SprWriteSprite{"", 0, 0, 0, 0, 0});
    bool ok = true;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].empty()) continue;
        const int h = RSLT_ART_COOP_DIGIT_H, w = g[i].size() == 1 ? RSLT_ART_COOP_DIGIT_W : RSLT_ART_COOP_WORD_W;
        const int size = 20;
        std::vector<uint8_t> ink(size_t(w) * size_t(h), 0);
        if (g[i] != " ")  // a blank stays clear
            ok = text_art_draw(f, g[i].c_str(), size, (w - text_art_width(f, g[i].c_str(), size)) / 2, (h - size) / 2, ink,
                               w, h) && ok;
        std::vector<uint32_t> px(ink.size());
        for (size_t k = 0; k < ink.size(); ++k) px[k] = uint32_t(ink[k]) << 24 | 0xFFFFFFu;
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(uint32_t(w), uint32_t(h), px));
        const std::string name = "coop_glyph_" + std::to_string(i);
        bank.sprites[i] = {"", int32_t(bank.textures.size()), 0, 0, float(w), float(h)};
        bank.textures.push_back(t);
        bank.texture_names.push_back(name);
    }
    return ok;
}

// The supply window (scene 8 of bank 18): the cover, a window per kind (its colour tells the
// kind: supplied items, a granted weapon, a level reward), the OK button and the six grade
// places of a level reward; nothing shows at frame 0 (the window is drawn before it opens).
static AetWScene supply_scene() {
    auto from1 = [](AetWLayer l) {
        l.start = 1;
        return l;
    };
    const RsltArtRect w = RSLT_ART_SUPPLY_WINDOW_RECT, ok = RSLT_ART_SUPPLY_OK_RECT;
    // The description runs up to four lines, 3 pixels apart; the kind's and the message's
    // lines stand under its fourth.
    AetWLayer description = node("sescription_DM", w.x + 8, w.y + 28);
    description.params += "_Y3";
    std::vector<AetWLayer> texts = {node("name_DM", w.x + 8, w.y + 8), description,
                                    node("txt01_DM", w.x + 8, w.y + 60), node("txt02_DM", w.x + 8, w.y + 74),
                                    node("category_icon_DM", w.x + w.w - 24, w.y + 8)};
    for (int i = 1; i <= 6; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "icon%02d_DM", i);
        texts.push_back(node(n, w.x + 8 + 36.0f * float(i - 1), w.y + 80));
        std::snprintf(n, sizeof n, "num%02d_DM", i);
        texts.push_back(node(n, w.x + 8 + 36.0f * float(i - 1), w.y + 96));
    }
    Comps comps = {
        {"payment_base", {from1(rect("cover", P_COVER, kWholeScreen))}},
        {"btn_ok", {from1(rect("ok", P_NEXT, ok))}},
        {"open", {}},
        // The message windows' type icons (a window about a heavy, support or sniper type):
        // a badge in the type's colour centred above the window frames (their tops at y 60).
        {"heavy", {rect("icon", P_CANCEL, RSLT_ART_MSGWIN_ICON_RECT)}},
        {"sup", {rect("icon", P_NEXT, RSLT_ART_MSGWIN_ICON_RECT)}},
        {"snipe", {rect("icon", P_REMATCH, RSLT_ART_MSGWIN_ICON_RECT)}},
    };
    // Each kind's window: the dark window inside a rim of the kind's colour (a granted weapon
    // green, supplied items blue, a level reward the plates' steel).
    const std::pair<const char*, int> wins[3] = {{"payment_win2", P_NEXT}, {"payment_win", P_REMATCH}, {"payment_win3", P_PLATE}};
    for (const auto& k : wins) {
        std::vector<AetWLayer> layers = texts;
        layers.push_back(from1(rect("window", P_WINDOW, {w.x + 1.5f, w.y + 1.5f, w.w - 3, w.h - 3})));
        layers.push_back(from1(rect("rim", k.second, w)));
        comps.push_back({k.first, layers});
    }
    return built("rslt_supply", comps, {rect("t_payment_ok", P_REGION, ok)},
                 {{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}});
}

std::vector<AetWScene> rslt_art_cmn_layout_bank(std::vector<AetWScene> scenes) {
    aet_w_pad(scenes, 2);
    const RsltArtRect next = RSLT_ART_NEXT_RECT, rem = RSLT_ART_REMATCH_RECT, can = RSLT_ART_CANCEL_RECT;
    const RsltArtRect win = RSLT_ART_WINDOW_RECT, tim = RSLT_ART_TIME_RECT, end = RSLT_ART_END_RECT;
    const Comps comps = {
        {"btn_next", {rect("face", P_NEXT, next)}},
        {"btn_black", {rect("cover", P_COVER, next)}},
        {"rematch_win", {rect("window", P_WINDOW, win)}},
        {"time_base2", {node("count_DM", tim.x + (tim.w - 50 / RSLT_ART_SX) / 2, tim.y + (tim.h - 32 / RSLT_ART_SY) / 2),
                        rect("plate", P_WINDOW, {tim.x + 1, tim.y + 1, tim.w - 2, tim.h - 2}), rect("rim", P_PLATE, tim)}},
        {"btn_rematch", {rect("face", P_REMATCH, rem)}},
        {"btn_black_rematch", {rect("cover", P_COVER, rem)}},
        {"btn_cancel", {rect("face", P_CANCEL, can)}},
        {"btn_black_cancel", {rect("cover", P_COVER, can)}},
        {"btn_mission", {rect("face", P_NEXT, {10, 206, 62, 26})}},
        {"btn_black_error", {node("error_DM", kErrorWordsX, kErrorWordsY), rect("plate", P_ERROR, RSLT_ART_ERROR_RECT)}},
        {"rslt_end", {rect("banner", P_END, end)}},
        {"btn_rematch_time", {node("rematch_count_DM", 14, 176), rect("plate", P_REMATCH, {10, 172, 60, 28})}},
    };
    // The buttons' words over their faces and covers, at their own size (after the stretch).
    Comps closing = to_screen(comps);
    std::vector<AetWPicture> pics = pictures();
    const std::pair<const char*, const char*> words[] = {
        {"btn_next", "rslt_lbl_next"},       {"btn_black", "rslt_lbl_next_off"},
        {"btn_rematch", "rslt_lbl_rematch"}, {"btn_black_rematch", "rslt_lbl_rematch_off"},
        {"btn_cancel", "rslt_lbl_cancel"},   {"btn_black_cancel", "rslt_lbl_cancel_off"},
        {"rematch_win", "rslt_lbl_rematch_q1"}, {"rematch_win", "rslt_lbl_rematch_q2"},
    };
    for (const auto& w : words)
        for (auto& c : closing)
            if (c.first == w.first) {
                const TextArtPlaced& p = rslt_art_label(w.second);
                c.second.insert(c.second.begin(), text_art_label_layer(p, int(pics.size())));
                pics.push_back(text_art_label_picture(p.label));
            }
    // The results' parts end at "last": a closing play ("loop_end" to the end) takes them off.
    for (auto& c : closing)
        for (AetWLayer& l : c.second) l.end = 50;
    const std::vector<AetWLayer> regions = {rect("t_01", P_REGION, next), rect("t_04", P_REGION, rem),
                                            rect("t_03", P_REGION, can)};
    aet_w_scene_append(scenes[1], closing, to_screen(regions), pics, kMarkers);
    aet_w_pad(scenes, 12);
    // The footer: band counters bottom right, the details window above them.
    const std::vector<AetWMarker> foot = {{10, "in_st"}, {40, "out_st"}, {50, "last"}, {52, "02"}, {54, "03"},
                                          {56, "04"}, {58, "05"}};
    Comps footer = {
        {"my_rank_A", {node("rank00_DM", 252, 182), node("number00_DM", 272, 182), rect("plate", P_PLATE, {250, 180, 62, 20})}},
        {"my_rank_B", {node("rank00_DM", 252, 182), node("number00_DM", 272, 182), rect("plate", P_PLATE, {250, 180, 62, 20})}},
        {"my_rank_btn", {rect("btn", P_NEXT, {232, 180, 16, 20})}},
        {"my_rank_window", {rect("window", P_WINDOW, {200, 100, 112, 76})}},
        {"icon_max_A", {rect("max", P_END, {304, 176, 8, 8})}},
        {"icon_max_B", {rect("max", P_END, {304, 176, 8, 8})}},
    };
    for (int i = 1; i <= 5; ++i)
        footer.push_back({"icon_max_B0" + std::to_string(i), {rect("max", P_END, {304, 100 + 14.0f * float(i), 8, 8})}});
    scenes[11] = built("rslt_footer", footer, {rect("t_syousai", P_REGION, {232, 180, 16, 20})}, foot);
    // The play-bonus window shares the footer scene: window, messages, OK and one frame per
    // bonus kind (each frame's colour tells its kind); frames leave from "out".
    const std::vector<AetWMarker> bonus_marks = {{10, "loop_st"}, {30, "loop_end"}, {35, "point"}, {40, "out"}};
    const RsltArtRect bw = RSLT_ART_BONUS_WINDOW_RECT, bf = RSLT_ART_BONUS_FRAME_RECT, bo = RSLT_ART_BONUS_OK_RECT;
    Comps bonus = {
        {"win_soz_bonus", {rect("window", P_WINDOW, bw)}},
        {"btn_ok", {rect("ok", P_NEXT, bo)}},
        {"txt_caution_a", {rect("caution", P_ERROR, {bw.x + 8, bw.y + bw.h - 14, 80, 8})}},
        {"frame_bonus", {node("num_cp_DM", bf.x + bf.w / 2 - 8, bf.y + 8), rect("frame", P_PLATE, bf)}},
        {"frame_paint", {node("paint_icon_DM", bf.x + 4, bf.y + 4), node("paint_name_DM", bf.x + 24, bf.y + 4),
                         rect("frame", P_REMATCH, bf)}},
        {"frame_emblem", {node("emblem_icon_DM", bf.x + 4, bf.y + 4), node("emblem_name_DM", bf.x + 24, bf.y + 4),
                          rect("frame", P_CANCEL, bf)}},
        {"frame_torina", {node("num_cp_DM", bf.x + 8, bf.y + 8), rect("frame", P_END, bf)}},
        {"frame_sozai", {node("sozai_icon1_DM", bf.x + 4, bf.y + 4), node("sozai_name1_DM", bf.x + 24, bf.y + 4),
                         node("sozai_icon2_DM", bf.x + 4, bf.y + 22), node("sozai_name2_DM", bf.x + 24, bf.y + 22),
                         node("sozai_icon3_DM", bf.x + 4, bf.y + 40), node("sozai_name3_DM", bf.x + 24, bf.y + 40),
                         rect("frame", P_GAUGE, bf)}},
    };
    for (char letter : {'a', 'b', 'c'})
        for (int d = 1; d <= 3; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "mes_%c_%02d", letter, d);
            std::vector<AetWLayer> layers;
            for (int i = 1; i <= d; ++i) {
                char n[16];
                std::snprintf(n, sizeof n, "num%02d_DM", i);
                layers.push_back(node(n, bw.x + 24 + 10.0f * float(d - i), bw.y + 8));
            }
            if (letter != 'c') layers.push_back(node("rank_DM", bw.x + 6, bw.y + 8));
            bonus.push_back({name, layers});
        }
    for (auto& c : bonus)
        for (AetWLayer& l : c.second) l.end = 50;
    aet_w_scene_append(scenes[11], bonus, {rect("t_ok", P_REGION, bo)}, pictures(), bonus_marks);
    scenes[11] = to_screen(scenes[11]);
    aet_w_pad(scenes, 16);
    if (scenes[15].name.rfind("unused_", 0) == 0) scenes[15] = to_screen(seed_window_scene());
    if (scenes[8].name.rfind("unused_", 0) == 0) {
        scenes[8] = to_screen(supply_scene());
        text_art_label_comp(scenes[8], "btn_ok", rslt_art_label("rslt_lbl_supply_ok"));  // its word on the button
    }
    return scenes;
}

// The ranking-battle panel (scene 10 of bank 10): the base, the window, the rank plate whose
// gauge picture "rush_rslt_gauge_you.pic" is full at frame 0 and empty at frame 60 (the panel
// holds it at 1 - the shown ratio), the OK button and its region.
static AetWScene ranking_scene() {
    const RsltArtRect g = RSLT_ART_RANKING_GAUGE_RECT;
    AetWLayer gauge = rect("rush_rslt_gauge_you.pic", P_GAUGE, g);
    const float slope = -g.w / 16.0f / 60.0f;
    gauge.keys.scale_x.keys = {0, g.w / 16.0f, slope, 60, 0, slope};
    // Panels are drawn before they run (paused on their first frame): nothing shows at frame 0.
    auto from1 = [](AetWLayer l) {
        l.start = 1;
        return l;
    };
    AetWSceneBuilder b(kMarkers);
    b.comp("rush_base_blk", {from1(rect("base", P_COVER, kWholeScreen))});
    b.comp("rush_win", {from1(rect("window", P_WINDOW, {30, 40, 260, 150}))});
    for (const char* c : {"rush_pt_base", "rush_ope", "rush_ope_talk", "rush_ope_touch", "rush_rslt", "combo",
                          "rush_revenge", "rush_mvp", "rush_point", "get_rush_point_plus", "rush_rank",
                          "rush_battle_limit", "rush_error", "rush_point_plus", "rush_point_minus",
                          "rush_battle_up", "rush_battle_minus"})
        b.comp(c, {});
    // The gauge picture runs on its own time: it sits in a box that shows from frame 1 of the
    // plate's own time.
    const int box_comp = int(b.scene.comps.size());
    b.comp("rush_gauge_box", {gauge});
    AetWLayer box;
    box.name = "gauge_box";
    box.kind = 3;
    box.item = box_comp;
    box.start = 1;
    b.comp("rush_rank_you", {box, from1(rect("bg", P_GAUGE_BG, g))});
    b.comp("btn_ok", {from1(rect("ok", P_NEXT, {230, 166, 50, 18}))});
    b.region(rect("t_ok", P_REGION, {230, 166, 50, 18}));
    b.region(rect("t_ope", P_REGION, {30, 40, 40, 40}));
    return b.done("rslt_ranking", pictures());
}

std::vector<AetWScene> rslt_art_result_layout_bank() {
    std::vector<AetWScene> scenes;
    scenes.push_back(prize_scene());
    // Scene 1: the class points page. The gauge's bar grows from nothing at frame 0 to the
    // full width at frame 60, so a play head at ratio r shows r of the bar.
    AetWLayer bar = rect("bar", P_GAUGE, RSLT_ART_GAUGE_RECT);
    bar.keys.scale_x.keys = {0, 0, RSLT_ART_GAUGE_RECT.w / 960.0f, 60, RSLT_ART_GAUGE_RECT.w / 16.0f,
                             RSLT_ART_GAUGE_RECT.w / 960.0f};  // straight: tangents of the slope
    // Its frame: a rim one unit out around the track.
    const RsltArtRect g = RSLT_ART_GAUGE_RECT;
    const std::vector<AetWLayer> gauge = {bar, rect("bg", P_GAUGE_BG, g),
                                          rect("rim", P_PLATE, {g.x - 1, g.y - 1, g.w + 2, g.h + 2})};
    const Comps page = {
        {"border_base_bg", gauge},
        {"adace_border_base_bg", gauge},
        {"cls_point", {node("cls_point_DM", RSLT_ART_CLASS_POINTS_X, RSLT_ART_CLASS_POINTS_Y), node("rank_DM", 60, 90)}},
        {"border_up", {node("up_num_DM", 260, 100)}},
        {"border_down", {node("down_num_DM", 40, 100)}},
        {"border_base", {rect("mark", P_PLATE, {40, 138, 2, 8})}},
        {"point_01", {node("point_01_DM", 40, 150)}},
        {"point_02", {node("point_02_DM", 80, 150)}},
        {"point_03", {node("point_03_DM", 120, 150)}},
        {"point_04", {node("point_04_DM", 160, 150)}},
        {"point_05", {node("rslt_time_DM", 200, 150)}},
    };
    // The class marks (a marker per class, "00".."35", one frame apart) and the bonus plates.
    AetWSceneBuilder rank(kMarkers);
    for (const auto& c : page) rank.comp(c.first, c.second);
    std::vector<AetWMarker> class_markers;
    for (int k = 0; k <= 35; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", k);
        class_markers.push_back({float(k), name});
    }
    for (const char* c : {"cls_20", "cls_25", "cls_30", "cls_31", "cls_32"})
        rank.comp(c, {rect("mark", P_PLATE, RSLT_ART_CLASS_MARK_RECT)}, class_markers);
    const std::pair<const char*, float> plates[] = {{"revenge", 0}, {"5wins", 1}, {"mvp", 2}, {"CP_bonus", 3}};
    for (const auto& p : plates)
        for (const char* suffix : {"", "2"})
            rank.comp(std::string(p.first) + suffix, {rect("plate", P_NEXT, {240, 20 + 14 * p.second, 60, 10})});
    for (const char* c : {"point_mogi", "point_sinya", "point_clan", "point_ld"})
        rank.comp(c, {rect("plate", P_REMATCH, {240, 76, 60, 10})});
    // The breakdowns and the win plates: a small plate each (set up without a composition an
    // object plays the whole scene).
    for (const RsltArtBreakdown& b : kBreakdowns) {
        std::vector<AetWLayer> layers;
        for (const char* g : b.groups) {
            const std::string group = g;
            if (group.empty()) continue;
            const size_t bar = group.find('|');
            // The figure without the penalty after the halved one.
            const float x0 = kBreakdownDigitX + (group.rfind("hf_", 0) == 0 ? 12.0f : 0.0f);
            static const char* const kPlaces[3] = {"C", "B", "A"};
            for (int i = 0; i < 3; ++i)
                layers.push_back(aet_w_text(group.substr(0, bar) + kPlaces[i] + group.substr(bar + 1) + "_DM", P_NODE,
                                            x0 + kBreakdownDigitPitch * float(i), kBreakdownPlate.y + 1, 10, kBreakdownInk));
        }
        layers.push_back(rect("plate", P_GAUGE, kBreakdownPlate));
        rank.comp(b.comp, layers);
    }
    for (const char* c : {"CC_up_up", "CC_up_down", "CC_down_up",
                          "CC_down_down", "point_down_half_down_up", "point_down_half_down_down", "CC_down_half_up",
                          "CC_down_half_down", "CC_WIN", "CC_WIN2", "SPCC_WIN", "SPCC_WIN2"})
        rank.comp(c, {rect("plate", P_GAUGE, {40, 62, 60, 10})});
    // The evaluation stamps: a plate in the grade's colour (gold, green, blue, grey) under its word.
    const int stamp_pic[4] = {P_GAUGE, P_NEXT, P_REMATCH, P_COVER};
    for (int line = 1; line <= 3; ++line)
        for (int g = 0; g < 4; ++g)
            rank.comp(RSLT_ART_STAMP_GRADES[g] + std::to_string(line), {rect("stamp", stamp_pic[g], rslt_art_stamp_rect(line))});
    rank.comp("point_down_half_text", {rect("text", P_END, {40, 76, 120, 10})});
    rank.comp("point_down_relax_text", {rect("text", P_CANCEL, {40, 76, 120, 10})});
    // The glow at the gauge's target, the gauge faces, the borders, the exemption plate, the
    // ace forms and the ace level change (its mask holds at "skip").
    AetWLayer glow = rect("glow", P_END, {RSLT_ART_GAUGE_RECT.x, RSLT_ART_GAUGE_RECT.y - 4, 4, 24});
    const float glide = RSLT_ART_GAUGE_RECT.w / 60.0f;  // straight along the gauge
    glow.keys.pos_x.keys = {0, RSLT_ART_GAUGE_RECT.x, glide, 60, RSLT_ART_GAUGE_RECT.x + RSLT_ART_GAUGE_RECT.w, glide};
    rank.comp("border_base_hikari", {glow});
    for (const char* c : {"gauge_up", "adace_gauge_up"}) rank.comp(c, {rect("face", P_NEXT, RSLT_ART_GAUGE_FACE_RECT)});
    rank.comp("gauge_down", {rect("face", P_CANCEL, RSLT_ART_GAUGE_FACE_RECT)});
    for (const char* c : {"border_smission", "adace_border_up", "adace_border_max"})
        rank.comp(c, {node("up_num_DM", 260, 100)});
    rank.comp("adace_border_down", {node("down_num_DM", 40, 100)});
    rank.comp("adace_cls_point", {node("cls_point_DM", RSLT_ART_CLASS_POINTS_X, RSLT_ART_CLASS_POINTS_Y), node("rank_DM", 60, 90),
                                  node("adace_lv_DM", RSLT_ART_ACE_LEVEL_X, RSLT_ART_CLASS_POINTS_Y)});
    rank.comp("border_exemp_tex", {node("rank_s_DM", 24, 140), rect("plate", P_PLATE, RSLT_ART_EXEMPT_RECT)});
    const std::vector<AetWMarker> bonus_marks = {{10, "loop_st"}, {20, "in_st"}, {40, "loop_end"}, {50, "last"}};
    for (const char* c : {"adace_CP_bonus_plus", "adace_CP_bonus_minus", "adace2_CP_bonus_plus"})
        for (const char* suffix : {"", "2"})
            rank.comp(std::string(c) + suffix,
                      {node("bonus_B_DM", 242, 76), node("bonus_A_DM", 250, 76), rect("plate", P_REMATCH, {240, 76, 60, 10})},
                      bonus_marks);
    rank.comp("adace_lv_up", {node("adace_lv_DM", 150, 60), rect("banner", P_NEXT, RSLT_ART_ACE_LEVEL_RECT)});
    rank.comp("adace_lv_down", {node("adace_lv_DM", 150, 60), rect("banner", P_CANCEL, RSLT_ART_ACE_LEVEL_RECT)});
    rank.comp("adace_cp_mask", {rect("mask", P_COVER, {RSLT_ART_GAUGE_RECT.x, 86, RSLT_ART_GAUGE_RECT.w, 12})},
              {{30, "skip"}, {50, "last"}});
    scenes.push_back(rank.done("rslt_rank", pictures()));
    scenes.push_back(aet_w_unused_scene(2));
    scenes.push_back(aet_w_unused_scene(3));
    scenes.push_back(plate_scene({}));
    // Scene 5: the class-check mission's lines (a medal per grade and line, the line's value
    // and, on the first line, the time), its badges and the failure plate.
    AetWSceneBuilder mission(kMarkers);
    static const int kGradePic[4] = {P_PLATE, P_NEXT, P_REMATCH, P_GAUGE};
    for (int line = 1; line <= 3; ++line) {
        const RsltArtRect r = rslt_art_mission_line(line - 1);
        for (int grade = 1; grade <= 4; ++grade) {
            std::vector<AetWLayer> layers = {node("mission_txt_DM", r.x + 24, r.y)};
            if (line == 1) {
                layers.push_back(node("l_fun_DM", r.x + r.w - 64, r.y));
                layers.push_back(node("s_fun_DM", r.x + r.w - 64, r.y));
                layers.push_back(node("l_byo_DM", r.x + r.w - 30, r.y));
                layers.push_back(node("s_byo_DM", r.x + r.w - 30, r.y));
            }
            layers.push_back(rect("medal", kGradePic[grade - 1], {r.x, r.y, 16, r.h}));
            layers.push_back(rect("line", P_WINDOW, r));
            mission.comp(std::to_string(grade) + "get" + std::to_string(line), layers);
        }
    }
    for (int b = 1; b <= 10; ++b) mission.comp("badge" + std::to_string(b), {rect("badge", P_END, rslt_art_mission_badge(b - 1))});
    mission.comp("m_fail", {rect("plate", P_ERROR, RSLT_ART_MISSION_FAIL_RECT)});
    mission.comp("m_fai_info", {rect("plate", P_CANCEL, {RSLT_ART_MISSION_FAIL_RECT.x, RSLT_ART_MISSION_FAIL_RECT.y + 24,
                                                         RSLT_ART_MISSION_FAIL_RECT.w, 10})});
    scenes.push_back(mission.done("rslt_mission", pictures()));
    aet_w_pad(scenes, 10);
    scenes.push_back(ranking_scene());
    for (AetWScene& sc : scenes)
        if (sc.name.rfind("unused_", 0) != 0) sc = to_screen(sc);
    for (const RsltArtCaption& c : kPrizeCaptions) text_art_label_comp(scenes[0], c.comp, rslt_art_label(c.sprite));
    for (const AetWLayer& ref : scenes[0].comps.back().layers)  // the scan plate's word shows with it
        if (ref.kind == 3 && ref.name == "scan_count" && ref.item >= 0 && size_t(ref.item) < scenes[0].comps.size())
            for (AetWLayer& l : scenes[0].comps[size_t(ref.item)].layers) l.start = 10;
    for (const RsltArtCaption& c : kCaptions) text_art_label_comp(scenes[1], c.comp, rslt_art_label(c.sprite));
    for (const RsltArtCaption& c : kGaugeFaces) text_art_label_comp(scenes[1], c.comp, rslt_art_label(c.sprite));
    for (const RsltArtBreakdown& b : kBreakdowns) text_art_label_comp(scenes[1], b.comp, rslt_art_label(b.sprite));
    for (int line = 1; line <= 3; ++line)
        for (const char* g : RSLT_ART_STAMP_GRADES) {
            const std::string comp = g + std::to_string(line);
            text_art_label_comp(scenes[1], comp, rslt_art_label(("rslt_lbl_" + comp).c_str()));
            text_art_label_comp(scenes[1], comp, rslt_art_label(("rslt_lbl_stamp_caption" + std::to_string(line)).c_str()));
        }
    // The class marks: the plate names the class its play head stands at (class k's word from
    // frame k to k + 1, where the page holds it between the class's marker and the next).
    for (const char* c : {"cls_20", "cls_25", "cls_30", "cls_31", "cls_32"})
        for (int k = 0; k < RSLT_ART_CLASS_MARKS; ++k) {
            if (!text_art_label_comp(scenes[1], c, rslt_art_class_mark(k))) break;
            for (const AetWLayer& ref : scenes[1].comps.back().layers)
                if (ref.kind == 3 && ref.name == c && ref.item >= 0 && size_t(ref.item) < scenes[1].comps.size()) {
                    AetWLayer& l = scenes[1].comps[size_t(ref.item)].layers.front();
                    l.start = float(k);
                    l.end = float(k + 1);
                }
        }
    return scenes;
}

std::string rslt_art_class_name(int cls) {
    static const char* const kLetters[8] = {"D", "C", "B", "A", "S", "SS", "EX", "AA"};
    static const char* const kNumbers[11] = {"5", "4", "3", "2", "1", "1", "2", "3", "4", "5", "6"};
    cls = cls < 0 ? 0 : cls > 45 ? 45 : cls;
    const int group = cls < 35 ? cls / 5 : 7, place = cls - 5 * (group < 7 ? group : 7);
    return std::string(kLetters[group]) + kNumbers[place < 0 ? 0 : place > 10 ? 10 : place];
}

const TextArtPlaced& rslt_art_class_mark(int cls) {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        const RsltArtRect r = rslt_art_px(RSLT_ART_CLASS_MARK_RECT);
        for (int k = 0; k < RSLT_ART_CLASS_MARKS; ++k) {
            TextArtPlaced p;
            char name[32];
            std::snprintf(name, sizeof name, "rslt_lbl_cls_%02d", k);
            p.label = {name, rslt_art_class_name(k), 16, int(r.w), int(r.h), 0xFFFFFFFFu};
            p.x = int(r.x);
            p.y = int(r.y);
            out.push_back(p);
        }
        return out;
    }();
    return v[size_t(cls < 0 ? 0 : cls >= RSLT_ART_CLASS_MARKS ? RSLT_ART_CLASS_MARKS - 1 : cls)];
}

bool rslt_art_add_class_marks(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> all;
    for (int k = 0; k < RSLT_ART_CLASS_MARKS; ++k) all.push_back(rslt_art_class_mark(k));
    return text_art_add_placed(bank, "rslt_class_marks", all, font_of);
}

RsltArtRect rslt_art_mission_line(int i) { return {40, 60.0f + 24.0f * float(i < 0 ? 0 : i % 3), 240, 18}; }
RsltArtRect rslt_art_mission_badge(int i) { return {40.0f + 24.0f * float(i < 0 ? 0 : i % 10), 140, 16, 16}; }

RsltArtRect rslt_art_prize_cell(int i) {
    const int c = i < 0 ? 0 : i % 6, r = i < 0 ? 0 : (i / 6) % 3;
    // Below the frame's title plate (design y 28..56), the plates under the boxes clear of the next row.
    return {24.0f + 48.0f * float(c), 60.0f + 44.0f * float(r), RSLT_ART_PRIZE_BOX_RECT.w, RSLT_ART_PRIZE_BOX_RECT.h};
}

std::vector<AetWScene> rslt_art_chip_layout_bank() {
    std::vector<AetWScene> scenes;
    scenes.push_back(aet_w_unused_scene(0));
    scenes.push_back(aet_w_unused_scene(1));
    // Scene 2: the chip development panel. The gauge's bar grows over the 60 frames (the panel
    // sets its play head to the shown ratio); a bonus plate shows from frame 12 on, which only a
    // lit bonus (played to "loop_end") reaches.
    const RsltArtRect g = RSLT_ART_CHIP_GAUGE_RECT;
    AetWLayer bar = rect("bar", P_GAUGE, g);
    const float slope = g.w / 16.0f / 60.0f;  // straight: both tangents the bar's slope
    bar.keys.scale_x.keys = {0, 0, slope, 60, g.w / 16.0f, slope};
    // Panels are drawn before they run (paused on their first frame): nothing shows at frame 0.
    auto from1 = [](AetWLayer l) {
        l.start = 1;
        return l;
    };
    bar.start = 1;
    // The points and the need over the gauge's right end, a figure a node (the points right
    // aligned up to the slash, the need from after it); the gain under the gauge, its units in
    // node 1 and its sign in node 5.
    std::vector<AetWLayer> window, gain;
    for (int k = 0; k < 4; ++k) {
        const float pitch = RSLT_ART_CHIP_DIGIT_PITCH * float(k);
        window.push_back(from1(node("mole_" + std::to_string(k + 1) + "_DM",
                                    RSLT_ART_CHIP_SLASH_X - 4 * RSLT_ART_CHIP_DIGIT_PITCH + pitch, RSLT_ART_CHIP_FIGURES_Y)));
        window.push_back(from1(node("denomi_" + std::to_string(k + 1) + "_DM",
                                    RSLT_ART_CHIP_SLASH_X + RSLT_ART_CHIP_DIGIT_PITCH + pitch, RSLT_ART_CHIP_FIGURES_Y)));
    }
    for (int k = 0; k < 5; ++k) {
        const float x = RSLT_ART_CHIP_GAIN_X + RSLT_ART_CHIP_DIGIT_PITCH * float(4 - k);
        gain.push_back(from1(node("point_n" + std::to_string(k + 1) + "_DM", x, RSLT_ART_CHIP_GAIN_Y)));
    }
    window.push_back(from1(rect("window", P_WINDOW, RSLT_ART_CHIP_WINDOW_RECT)));  // under its figures
    Comps comps = {
        {"chip_base_blk", {from1(rect("base", P_COVER, kWholeScreen))}},
        {"chip_win", window},
        {"grant_talk", {}},
        {"chip_icon", {node("tipicon_DM", 60, 60), node("star_DM", 80, 60)}},
        {"next", {node("chipicon_next_DM", 240, 60), node("star_next_DM", 256, 60)}},
        {"chip_pointup", gain},
        {"chip_gauge", {bar, from1(rect("bg", P_GAUGE_BG, g))}},
        {"complete", {from1(rect("banner", P_END, RSLT_ART_CHIP_COMPLETE_RECT))}},
        {"btn_ok", {from1(rect("ok", P_NEXT, RSLT_ART_CHIP_OK_RECT))}},
        {"open", {}},
    };
    const char* const bonuses[6] = {"bonus_score", "bonus_win", "bonus_class", "bonus_diff", "bonus_rank", "bonus_daily"};
    for (int i = 0; i < 6; ++i) {
        AetWLayer plate = rect("plate", P_PLATE, rslt_art_chip_bonus(i));
        plate.start = 12;
        comps.push_back({bonuses[i], {plate}});
    }
    scenes.push_back(to_screen(built("rslt_chip", comps, {rect("t_ok", P_REGION, RSLT_ART_CHIP_OK_RECT)},
                                     {{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}})));
    // Each word shows with its plate: the window's and the banner's from frame 1 (the panel is
    // drawn paused on frame 0 before it runs), a bonus plate's from frame 12.
    // The slash goes under the figures beside it (over the window only): their nodes' boxes
    // reach over it.
    AetWScene& chip = scenes.back();
    for (const RsltArtCaption& c : kChipCaptions) {
        if (!text_art_label_comp(chip, c.comp, rslt_art_label(c.sprite))) continue;
        for (const AetWLayer& root : chip.comps.back().layers) {
            if (root.kind != 3 || root.name != c.comp || root.item < 0) continue;
            std::vector<AetWLayer>& layers = chip.comps[size_t(root.item)].layers;
            layers.front().start = std::string(c.comp).rfind("bonus_", 0) == 0 ? 12 : 1;
            if (std::string(c.sprite) == "rslt_lbl_chip_slash") std::rotate(layers.begin(), layers.begin() + 1, layers.end() - 1);
        }
    }
    return scenes;
}

bool rslt_art_add_chip_figures(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> words;
    std::vector<uint32_t> ids;
    auto put = [&](uint32_t id, const std::string& text, uint32_t ink) {
        TextArtPlaced p;
        p.label = {figure_sprite_name(id), text, 16, RSLT_ART_CHIP_DIGIT_W, 20, ink};
        words.push_back(p);
        ids.push_back(id);
    };
    // The gain's digits and sign in gold, the points in white, the need in the window's grey.
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, char('0' + d));
        put(RSLT_ART_CHIP_GAIN_DIGITS + uint32_t(d), digit, 0xFFFFD040u);
        put(RSLT_ART_CHIP_POINT_DIGITS + uint32_t(d), digit, 0xFFFFFFFFu);
        put(RSLT_ART_CHIP_NEED_DIGITS + uint32_t(d), digit, 0xFFC0C8D8u);
    }
    put(RSLT_ART_CHIP_GAIN_SIGN, "+", 0xFFFFD040u);
    return add_at_ids(bank, "rslt_chip_figures", words, ids, font_of, figure_sprite_name);
}

RsltArtRect rslt_art_chip_bonus(int i) { return {44.0f + 40.0f * float(i < 0 ? 0 : i % 6), 150, 32, 10}; }

