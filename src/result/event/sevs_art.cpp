// The event reports' demo art: flat cells, digit rows and the compositions built from them.
// Compositions carry "loop_st" 10, "loop_end" 40 and "end" 45 over 60 frames.
#include "result/event/sevs_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "ui2d/txt.h"
#include "screens/entry_art.h"
#include "render/spr.h"
#include "ui2d/text_art.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {
    {"sevs_waku", SEVS_ART_WAKU},         {"sevs_plate", SEVS_ART_PLATE}, {"sevs_operator", SEVS_ART_OPERATOR},
    {"sevs_talk", SEVS_ART_TALK},         {"sevs_balloon", SEVS_ART_BALLOON}, {"sevs_next", SEVS_ART_NEXT},
    {"sevs_gauge", SEVS_ART_GAUGE},       {"sevs_arrow", SEVS_ART_ARROW}, {"sevs_panel", SEVS_ART_PANEL},
    {"sevs_vova", SEVS_ART_VOVA},         {"sevs_ziv", SEVS_ART_ZIV},     {"sevs_node", 0x00000000u},
    {"sevs_cover", 0xFF606060u},          {"sevs_band1", 0xFF8A6A20u},    {"sevs_band2", 0xFF6A5A30u},
    {"sevs_band3", 0xFF4A4A40u},          {"sevs_band4", 0xFF383840u},
    {"sevs_shade", 0xB0101018u},  // a disabled prize: its word and price read through it dimmed
};
enum Pic { P_WAKU, P_PLATE, P_OPERATOR, P_TALK, P_BALLOON, P_NEXT, P_GAUGE, P_ARROW, P_PANEL, P_VOVA, P_ZIV, P_NODE,
           P_COVER, P_BAND1, P_BAND2, P_BAND3, P_BAND4, P_SHADE, P_REGION };

const std::vector<AetWMarker> kMarkers = {{10, "loop_st"}, {40, "loop_end"}, {45, "end"}};

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const Cell& c : kCells) v.push_back({16, 16, 1, {c.name}});
    v.push_back({16, 16, 1, {}});  // regions: no sources
    v.push_back(entry_art_operator_picture());  // the operator (the card entry's bank)
    return v;
}

AetWLayer rect(const std::string& name, int pic, SevsArtRect r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }
// A node over the clear cell: its callback draws a text (font 10, a 10-unit cell), an icon
// or a sprite in its place.
AetWLayer node(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, 10); }
// A number node: its digits (16 x 32 cells) at their own size. A figure's digits are drawn
// unscaled whatever the node's scale while its pen moves by the scaled advance, so a
// scaled node ran its digits into each other.
AetWLayer digits(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, 32); }
// A bar that grows from its left (or right) edge over the composition: its frame ratio is its share.
AetWLayer bar(const std::string& name, int pic, SevsArtRect r, bool from_right) {
    AetWLayer l = aet_w_rect(name, pic, r.x, r.y, r.w, r.h);
    const float full = r.w / 16.0f, slope = full / 59;  // linear: flat tangents would ease the share
    l.keys.scale_x.keys = {0, 0, slope, 59, full, slope};
    if (from_right) {
        l.keys.anchor_x = AetWTrack::constant(16);
        l.keys.pos_x = AetWTrack::constant(r.x + r.w);
    }
    return l;
}

using Comps = std::vector<std::pair<std::string, std::vector<AetWLayer>>>;

AetWScene built(const std::string& name, const Comps& comps, const std::vector<AetWLayer>& regions) {
    AetWSceneBuilder b(kMarkers);
    for (const auto& c : comps) b.comp(c.first, c.second);
    for (const AetWLayer& r : regions) b.region(r);
    AetWScene s = b.done(name, pictures());
    aet_w_stretch(s, SEVS_ART_SX, SEVS_ART_SY, int32_t(320 * SEVS_ART_SX), int32_t(240 * SEVS_ART_SY));
    return s;
}

AetWScene frame_scene() {
    const SevsArtRect next = SEVS_ART_NEXT_RECT, op = SEVS_ART_OPERATOR_RECT;
    const SevsArtRect plate = {4, 196, 170, 40};
    AetWLayer her, lips;
    entry_art_operator_in(op.x, op.y, op.w, op.h, SEVS_ART_SX, SEVS_ART_SY, P_REGION + 1, P_TALK, &her, &lips);
    const Comps comps = {
        {"waku", {rect("back", P_WAKU, {0, 0, 320, 300})}},  // down to the screen's bottom edge
        {"hedda_base", {rect("header", P_PANEL, {0, 0, 320, 20})}},
        // The title plate in the header where the results' frame has its own (the results'
        // record window, drawn over this frame in an event's results, covered a plate under the
        // header), left of the results' next button.
        {"title_base", {rect("title", P_PLATE, {40, 2, 110, 17})}},
        {"title_text", {node("title_txt_DM", SEVS_ART_TITLE_X, SEVS_ART_TITLE_Y)}},
        {"chara_base",
         {rect("plate", P_PLATE, plate), node("chara_DM", 6, 198), node("emblem_DM", 40, 198), node("name_DM", 74, 198),
          node("name2_DM", 74, 198), node("torina_DM", 74, 210), node("torina2_DM", 74, 210),
          node("sub_info02_DM", 74, 222), node("cls_icon_DM", 6, 222), node("lv_DM", 120, 222),
          node("difficulty_DM", 150, 198), node("scrank_icon_DM", 150, 222), node("ribbon_DM", 40, 222)}},
        {"ribbon_eff", {rect("flash", P_ARROW, {4, 236, 170, 4})}},
        {"ope01_loop", {her, rect("operator", P_OPERATOR, op)}},  // her picture on her place's plate
        {"ope01_talk", {lips}},
        {"ope01_touch", {rect("touch", P_ARROW, {op.x, op.y, op.w, 6})}},
        {"hukidasi", {rect("balloon", P_BALLOON, {60, 44, 180, 28}), node("hukidasi_DM", 64, 48)}},
        {"btn_next", {rect("face", P_NEXT, next)}},
        {"btn_black", {rect("cover", P_COVER, next)}},
        // The event information page's frame (the mode select's, on this layout): the select
        // time's plate (or the unlimited mark) at the header's right, the time warnings and
        // the consumption notices left of it, as the co-operative frame has them.
        {"time_base", {rect("time", P_PLATE, {256, 3, 60, 14})}},
        {"mugen", {rect("unlimited", P_ARROW, {256, 3, 60, 14})}},
        // (the warnings a line under the time's plate, the notices with their words between
        // the credit panel over the header's middle and the time).
        {"time_count_01", {rect("warning", P_ARROW, {256, 17.5f, 60, 1.5f})}},
        {"time_count_02", {rect("warning", P_ARROW, {256, 17.5f, 60, 1.5f})}},
        {"time_count_03", {rect("warning", P_ARROW, {256, 17.5f, 60, 1.5f})}},
        {"time_count_04", {rect("warning", P_ARROW, {256, 17.5f, 60, 1.5f})}},
        {"cons_sst", {rect("notice", P_ARROW, SEVS_ART_NOTICE_RECT)}},
        {"cons_gp", {rect("notice", P_ARROW, SEVS_ART_NOTICE_RECT)}},
        // The results' frame asks for a gauge base on this layout too: the event's pages
        // bring their own gauges, so the frame's draws nothing.
        {"gauge_base", {}},
    };
    const std::vector<AetWLayer> regions = {rect("t_01", P_REGION, next), rect("t_op", P_REGION, op),
                                            rect("t_ribbon", P_REGION, {40, 236, 1, 1})};
    AetWScene s = built("sevs_frame", comps, regions);
    text_art_label_comp(s, "btn_next", sevs_art_labels().front());
    text_art_label_comp(s, "btn_black", sevs_art_labels().back());
    text_art_label_comp(s, "cons_sst", sevs_art_notice_labels()[0]);
    text_art_label_comp(s, "cons_gp", sevs_art_notice_labels()[1]);
    return s;
}

// The event battle's results around the report's gauge and panel (the event's name stays
// above them): the battle's row (time, outcome, place, points) under the panel, the EP gained
// and the three plates under it, the practice plate left of the panel.
struct BattleWord {
    const char* comp;
    const char* text;
    SevsArtRect at;
};
constexpr float kRowY = SEVS_ART_BATTLE_ROW_Y, kPlateY = SEVS_ART_GETEP_RECT.y;
const BattleWord kBattleWords[] = {
    {"point_no_rslt", "タイム", {6, kRowY + 1, 24, 14}},      {"point_no_rslt", "結果", {72, kRowY + 1, 20, 14}},
    {"point_no_rslt", "順位", {128, kRowY + 1, 20, 14}},      {"point_no_rslt", "ポイント", {170, kRowY + 1, 36, 14}},
    {"get_ep_over", "獲得EP", {6, kPlateY + 1, 34, 14}},      {"mogi", "練習", SEVS_ART_PRACTICE_RECT},
    {"great_2d_rslt_1", "勝敗", SEVS_ART_PLATE_RECT(0)},       {"good_2d_rslt_1", "勝敗", SEVS_ART_PLATE_RECT(0)},
    {"bad_2d_rslt_1", "勝敗", SEVS_ART_PLATE_RECT(0)},         {"awful_2d_rslt_1", "勝敗", SEVS_ART_PLATE_RECT(0)},
    {"great_2d_rslt_2", "評価 S", SEVS_ART_PLATE_RECT(1)},     {"good_2d_rslt_2", "評価 A", SEVS_ART_PLATE_RECT(1)},
    {"bad_2d_rslt_2", "評価 B", SEVS_ART_PLATE_RECT(1)},       {"awful_2d_rslt_2", "評価 C", SEVS_ART_PLATE_RECT(1)},
    {"great_2d_rslt_3", "貢献 高", SEVS_ART_PLATE_RECT(2)},    {"good_2d_rslt_3", "貢献 中", SEVS_ART_PLATE_RECT(2)},
    {"bad_2d_rslt_3", "貢献 低", SEVS_ART_PLATE_RECT(2)},      {"awful_2d_rslt_3", "貢献 無", SEVS_ART_PLATE_RECT(2)},
    // The scramble's rows: solo (time, score, aether share in per cent, place in the roster)
    // and team (time, outcome, the team's score, the lead over the other, the pilot's points).
    {"point_no_rslt_scramble", "タイム", {6, kRowY + 1, 24, 14}},   {"point_no_rslt_scramble", "スコア", {62, kRowY + 1, 24, 14}},
    {"point_no_rslt_scramble", "エーテル", {112, kRowY + 1, 28, 14}}, {"point_no_rslt_scramble", "%", {181, kRowY + 1, 8, 14}},
    {"point_no_rslt_scramble", "順位", {200, kRowY + 1, 20, 14}},
    {"point_no_rslt_tscramble", "タイム", {6, kRowY + 1, 24, 14}},  {"point_no_rslt_tscramble", "結果", {56, kRowY + 1, 18, 14}},
    {"point_no_rslt_tscramble", "得点", {104, kRowY + 1, 18, 14}},  {"point_no_rslt_tscramble", "点差", {144, kRowY + 1, 18, 14}},
    {"point_no_rslt_tscramble", "ポイント", {188, kRowY + 1, 30, 14}},
    // The notices over the blacked-out gauge: a practice battle, a pilot who dropped out.
    {"info_mogi", "練習バトルのためランクポイントは変動しません", SEVS_ART_SCRM_INFO_RECT},
    {"info_ld", "途中切断のためランクポイントは変動しません", SEVS_ART_SCRM_INFO_RECT},
};
constexpr size_t kBattleWordCount = sizeof kBattleWords / sizeof kBattleWords[0];
const char* label_comp(const TextArtPlaced& l) {
    for (size_t k = 0; k < kBattleWordCount; ++k)
        if (l.label.sprite == "sevs_battle_" + std::to_string(k)) return kBattleWords[k].comp;
    return "";
}

void battle_comps(Comps& comps) {
    comps.push_back({"point_no_rslt", {node("rslt_time_DM", SEVS_ART_TIME_X, kRowY + 3), node("point_01_DM", SEVS_ART_OUTCOME_X, kRowY + 1),
                                       digits("point_02_DM", SEVS_ART_PLACE_X, kRowY - 1),
                                       digits("point_03_DM", SEVS_ART_POINTS_X, kRowY - 1),
                                       rect("row", P_PANEL, {4, kRowY, 242, 16})}});
    // The scramble's rows on the same panel: the share's decimals after a point, both
    // figures right-aligned on their nodes (the ones' digit at the node).
    comps.push_back({"point_no_rslt_scramble",
                     {node("rslt_time_DM", SEVS_ART_TIME_X, kRowY + 3), digits("point_01_DM", SEVS_ART_SCRM_SCORE_X, kRowY - 1),
                      digits("point_02_DM", SEVS_ART_SCRM_SHARE_X, kRowY - 1), rect("point", P_BALLOON, {SEVS_ART_SCRM_SHARE_X + 6.5f, kRowY + 11, 1.5f, 2}),
                      digits("point_02dp_DM", SEVS_ART_SCRM_SHARE_X + SEVS_ART_SCRM_DECIMALS_DX, kRowY - 1),
                      digits("point_03_DM", SEVS_ART_POINTS_X, kRowY - 1), rect("row", P_PANEL, {4, kRowY, 242, 16})}});
    comps.push_back({"point_no_rslt_tscramble",
                     {node("rslt_time_DM", SEVS_ART_TIME_X, kRowY + 3), node("point_01_DM", SEVS_ART_TSCRM_OUTCOME_X, kRowY + 1),
                      digits("point_02_DM", SEVS_ART_TSCRM_SCORE_X, kRowY - 1), digits("point_03_DM", SEVS_ART_TSCRM_LEAD_X, kRowY - 1),
                      digits("point_04_DM", SEVS_ART_POINTS_X, kRowY - 1), rect("row", P_PANEL, {4, kRowY, 242, 16})}});
    comps.push_back({"get_ep_under", {rect("ep", P_PANEL, SEVS_ART_GETEP_RECT)}});
    std::vector<AetWLayer> ep;
    for (int n = 1; n <= 5; ++n) {  // the ones at the right
        const float x = SEVS_ART_GETEP_X - SEVS_ART_GETEP_PITCH * float(n - 1);
        ep.push_back(digits("getep_" + std::to_string(n) + "_n_DM", x, kPlateY + 3));  // 9 x 18 pixels: centred
        ep.push_back(digits("getep_" + std::to_string(n) + "_f_DM", x, kPlateY + 3));
    }
    comps.push_back({"get_ep_over", ep});
    const char* const kTier[4] = {"great", "good", "bad", "awful"};
    const int kTierPic[4] = {P_ARROW, P_NEXT, P_VOVA, P_COVER};
    for (int row = 0; row < 3; ++row)
        for (int t = 0; t < 4; ++t)
            comps.push_back({std::string(kTier[t]) + "_2d_rslt_" + std::to_string(row + 1),
                             {rect("plate", kTierPic[t], SEVS_ART_PLATE_RECT(row))}});
    comps.push_back({"mogi", {rect("practice", P_TALK, SEVS_ART_PRACTICE_RECT)}});
    comps.push_back({"bns_corehp", {rect("bonus", P_ARROW, {4, 100, 14, 16})}});
    comps.push_back({"bns_plant", {rect("bonus", P_ARROW, {4, 120, 14, 16})}});
}

// The scramble pages' rank gauge (solo and team): the track with its marks at -100, 0 and
// +100, the fill that follows the shown points (the composition's frame is the gauge's
// ratio), the rank's icon and the points' figure; the cover, the black-out while an
// information plate stands, the next rank's icon, and the rank change's plates.
void scramble_comps(Comps& comps) {
    const SevsArtRect g = SEVS_ART_SCRM_GAUGE_RECT;
    for (const char* name : {"scr_gauge", "tsc_gauge"}) {
        std::vector<AetWLayer> l = {node("sc_rank_DM", SEVS_ART_SCRM_RANK_X, g.y - 6),
                                    digits("srp_DM", SEVS_ART_SCRM_POINTS_X, SEVS_ART_SCRM_POINTS_Y)};
        for (int k = 0; k <= 4; ++k)  // the marks: quarters of the span, over the fill
            l.push_back(rect("mark", P_BALLOON, {g.x + g.w * float(k) / 4 - (k == 4 ? 1 : 0), g.y - 2, 1, g.h + 4}));
        l.push_back(bar("fill", P_ARROW, {g.x + 1, g.y + 1, g.w - 2, g.h - 2}, false));
        l.push_back(rect("track", P_GAUGE, g));
        l.push_back(rect("back", P_PANEL, {g.x - 24, g.y - 24, g.w + 28, g.h + 38}));
        comps.push_back({name, l});
    }
    const SevsArtRect change = SEVS_ART_SCRM_CHANGE_RECT;
    comps.push_back({"scr_gauge_cover", {rect("edge", P_PLATE, {g.x, g.y - 1, g.w, 1}), rect("edge", P_PLATE, {g.x, g.y + g.h, g.w, 1})}});
    comps.push_back({"scr_gauge_black", {rect("black", P_SHADE, g)}});
    comps.push_back({"sc_gauge_nextrank", {node("tscrank_DM", g.x + g.w + 4, g.y - 6)}});
    comps.push_back({"aether_wav", {rect("wave", P_BAND1, {g.x + 1, g.y + g.h - 2, g.w - 2, 1})}});
    comps.push_back({"aether_wav_tsc", {rect("wave", P_BAND1, {g.x + 1, g.y + g.h - 2, g.w - 2, 1})}});
    comps.push_back({"scrank_up", {rect("plate", P_TALK, change)}});
    comps.push_back({"scrank_down", {rect("plate", P_VOVA, change)}});
    comps.push_back({"scrank_max", {rect("plate", P_ARROW, {g.x + 62, g.y - 21, 40, 12})}});
    comps.push_back({"scr_gauge_nodown", {rect("plate", P_PLATE, {g.x - 20, g.y + g.h + 14, 36, 12})}});
    // The notices that stand instead of the rank points: a rimmed dark plate across the track.
    const SevsArtRect info = SEVS_ART_SCRM_INFO_RECT;
    for (const char* name : {"info_mogi", "info_ld"})
        comps.push_back({name, {rect("plate", P_WAKU, info), rect("rim", P_ARROW, sevs_art_grown(info, 1))}});
    // The rank points the battle brought, right of the track's end: a dark plate with a rim
    // of gain (green) or loss (red), gold on an edge rank; the signed figure centred on it.
    const SevsArtRect sp = SEVS_ART_SCRM_CHANGE_POINTS_RECT;
    const struct {
        const char* comp;
        const char* node;
        int rim;
    } plates[] = {{"srankpoint_plus", "getsp_DM", P_NEXT}, {"srankpoint_plus2", "getsp_DM", P_ARROW},
                  {"srankpoint_minus", "lostsp_DM", P_ZIV}, {"srankpoint_minus2", "lostsp_DM", P_ARROW}};
    for (const auto& p : plates)
        comps.push_back({p.comp, {node(p.node, SEVS_ART_SCRM_CHANGE_POINTS_X, SEVS_ART_SCRM_CHANGE_POINTS_Y),
                                  rect("plate", P_WAKU, sp), rect("rim", p.rim, sevs_art_grown(sp, 1))}});
}

AetWScene report_scene() {
    const SevsArtRect g = SEVS_ART_GAUGE_RECT, p = SEVS_ART_PANEL_RECT;
    AetWLayer arrow = aet_w_rect("arrow", P_ARROW, g.x + g.w + 2, g.y + g.h - 4, 10, 8);
    arrow.keys.pos_y.keys = {0, g.y + g.h - 4, 0, 59, g.y - 4, 0};  // bottom to top over the gauge
    // The gauge's bands between the event's thresholds, from the bottom: 4, 3, 2 and 1 tenths
    // of its height, darkest at the bottom, so the arrow reads against them.
    std::vector<AetWLayer> gauge;  // a composition draws its last layer first: the bands over the cell
    const float kBandTop[4] = {1.0f, 0.9f, 0.7f, 0.4f}, kBandBottom[4] = {0.9f, 0.7f, 0.4f, 0.0f};
    const int kBandPic[4] = {P_BAND1, P_BAND2, P_BAND3, P_BAND4};
    for (int k = 0; k < 4; ++k)
        gauge.push_back(rect("band", kBandPic[k], {g.x + 2, g.y + g.h * (1 - kBandTop[k]) + 0.5f, g.w - 4,
                                                    g.h * (kBandTop[k] - kBandBottom[k]) - 1}));
    gauge.push_back(rect("gauge", P_GAUGE, g));
    // The EP total on the top row at the right; the five best EP side by side below it, a
    // column each (a figure is 18 units high: rows of their own would run into each other).
    std::vector<AetWLayer> panel = {rect("panel", P_PANEL, p), digits("eve_score_DM", p.x + p.w - 12, p.y + SEVS_ART_SCORE_DY)};
    const char* const kBest[5] = {"1st_ep_DM", "2nd_ep_DM", "3rd_ep_DM", "4th_ep_DM", "5th_ep_DM"};
    for (int i = 0; i < 5; ++i)
        panel.push_back(digits(kBest[i], sevs_art_best_ep_x(i), p.y + SEVS_ART_BEST_DY));
    const SevsArtRect days = SEVS_ART_DAYS_RECT;
    Comps comps = {
        {"gauge_base", gauge},
        {"yaji", {arrow}},
        {"base_no", panel},
        {"info_window", {rect("window", P_PANEL, {80, 162, 160, 30}), node("eve_info_DM", 84, 164)}},
        {"final_day", {rect("final", P_TALK, days)}},
        {"ato_day", {rect("days", P_PLATE, days), digits("nokori_DM", SEVS_ART_DAYS_X, days.y + 1)}},
        {"eve_title", {node("eve_name_DM", 84, 78)}},
        {"title_change", {node("change_DM", 84, 78)}},
        {"ep_plus_fla", {rect("flash", P_ARROW, {p.x, p.y, p.w, 4})}},
        // The final results' score row and place: the total at the points' column, the place's
        // suffix, ones and tens from the right of the EP plate.
        {"point_no_last2", {digits("fix_score_DM", SEVS_ART_POINTS_X, kRowY - 1), rect("row", P_PANEL, {4, kRowY, 242, 16})}},
    };
    std::vector<AetWLayer> finish;
    for (int i = 0; i < 3; ++i) {
        const float x = SEVS_ART_GETEP_X - SEVS_ART_GETEP_PITCH * float(i);
        finish.push_back(digits("finish_0" + std::to_string(i) + "_n_DM", x, kPlateY + 3));
        finish.push_back(digits("finish_0" + std::to_string(i) + "_f_DM", x, kPlateY + 3));
    }
    finish.push_back(rect("ep", P_PANEL, SEVS_ART_GETEP_RECT));
    comps.push_back({"get_ep_finish", finish});
    // A best value's flash: a bar under its figure.
    const char* const kFlash[5] = {"ep_f_1st", "ep_f_2nd", "ep_f_3rd", "ep_f_4th", "ep_f_5th"};
    for (int i = 0; i < 5; ++i)
        comps.push_back({kFlash[i], {rect("row", P_ARROW, {p.x + SEVS_ART_BEST_PITCH * float(i) + 2, p.y + SEVS_ART_BEST_DY + 20,
                                                         SEVS_ART_BEST_PITCH - 4, 3})}});
    battle_comps(comps);
    scramble_comps(comps);
    AetWScene s = built("sevs_report", comps, {});
    for (const TextArtPlaced& l : sevs_art_battle_labels()) text_art_label_comp(s, label_comp(l), l);
    const std::vector<TextArtPlaced>& words = sevs_art_scramble_labels();
    for (const char* gauge : {"scr_gauge", "tsc_gauge"})
        for (size_t k = 0; k < 4; ++k) text_art_label_comp(s, gauge, words[k]);
    const char* const kChange[4] = {"scrank_up", "scrank_down", "scrank_max", "scr_gauge_nodown"};
    for (size_t k = 0; k < 4; ++k) text_art_label_comp(s, kChange[k], words[4 + k]);
    return s;
}

AetWScene team_scene() {
    const SevsArtRect t = SEVS_ART_TEAM_RECT;  // both figures' nodes at whole pixels
    const SevsArtRect half_v = {t.x, t.y, t.w / 2, t.h}, half_z = {t.x + t.w / 2, t.y, t.w / 2, t.h};
    Comps comps = {
        {"base_2d", {digits("vova_force_DM", t.x + SEVS_ART_TEAM_FIGURE_IN, t.y + t.h + 4),
                     digits("ziv_force_DM", t.x + t.w - 4, t.y + t.h + 4), rect("base", P_GAUGE, {t.x - 4, t.y - 4, t.w + 8, t.h + 8})}},
        {"gauge_VOVA", {bar("vova", P_VOVA, t, false)}},
        {"gauge_ZIV", {bar("ziv", P_ZIV, t, true)}},
        {"gauge_cover", {rect("cover", P_NODE, t)}},
        {"final_day_mask", {rect("mask", P_TALK, {t.x, t.y + t.h, t.w, 2})}},
        {"mogi_gau", {rect("mock", P_NODE, t)}},
    };
    for (int s = 0; s < 2; ++s) {
        const char* side = s == 0 ? "VOVA" : "ZIV";
        const int pic = s == 0 ? P_VOVA : P_ZIV;
        const SevsArtRect half = s == 0 ? half_v : half_z;
        // The team's mark above its half, right of the days' plate; its raid bonus beside it.
        comps.push_back({std::string("your_team_") + side, {rect("mark", pic, {half.x + 24, t.y - 14, 30, 8})}});
        comps.push_back({std::string("point_") + side + "_fla", {rect("flash", P_ARROW, {half.x, t.y - 4, half.w, 2})}});
        comps.push_back({std::string("gauge_") + side + "_fla", {rect("flash", P_BALLOON, half)}});
        comps.push_back({std::string("raid_bonus_") + side, {rect("raid", P_ARROW, {half.x + 58, t.y - 14, 30, 8})}});
        comps.push_back({std::string("gein_force1_") + side,
                         {node("point_force_2_DM", half.x, t.y + 44), node("point_force_1_DM", half.x + 16, t.y + 44)}});
        comps.push_back({std::string("gein_force2_") + side,
                         {node("point_force_4_DM", half.x, t.y + 44), node("point_force_3_DM", half.x + 16, t.y + 44),
                          node("point_force_2_DM", half.x + 32, t.y + 44), node("point_force_1_DM", half.x + 48, t.y + 44)}});
    }
    return built("sevs_team", comps, {});
}

// The drawn prizes' cells by kind: the icon and name nodes, the band's colour and the kind's word.
struct CellComp {
    const char* comp;
    const char* icon;
    const char* name;
    int band;
    const char* word;
};
const CellComp kCellComps[] = {{"frame_head", "char_icon_DM", "char_name_DM", P_VOVA, "頭部パーツ"},
                               {"frame_body", "char_icon_DM", "char_name_DM", P_VOVA, "胴体パーツ"},
                               {"frame_decor", "char_icon_DM", "char_name_DM", P_VOVA, "アクセサリ"},
                               {"frame_paint", "paint_icon_DM", "paint_name_DM", P_TALK, "ペイント"},
                               {"frame_sozai", "sozai_icon_DM", "sozai_name_DM", P_NEXT, "素材"}};
constexpr size_t kCellCount = sizeof kCellComps / sizeof kCellComps[0];

// The picks' result windows (by kind) and the three messages of an avatar part's or a
// paint's pick: another draw allowed, no draws left, no candidates left.
struct ResultComp {
    const char* comp;
    const char* text;
    int band;
    bool message;
};
const ResultComp kResults[] = {{"win_char", "アバターパーツ抽選結果", P_VOVA, false},
                               {"win_paint", "ペイント抽選結果", P_TALK, false},
                               {"win_soz_metal", "スチール獲得", P_NEXT, false},
                               {"win_soz_ena", "エナジー獲得", P_NEXT, false},
                               {"win_soz_rare", "レアメタル獲得", P_NEXT, false},
                               {"mes1", "もう一度引き直せます", 0, true},
                               {"mes2", "引き直しはできません", 0, true},
                               {"mes3", "これ以上の候補はありません", 0, true}};
constexpr size_t kResultCount = sizeof kResults / sizeof kResults[0];

// The prize exchange (scene 5): five prize buttons in a row, each with its word on its face
// and its price under it; the points to spend, the tries and the pick's time in a row under
// the drawn prizes' cells (each cell's name under it); the action buttons.
AetWScene prize_scene() {
    const SevsArtRect row = SEVS_ART_PRIZE_ROW_RECT;
    Comps comps = {
        {"gauge_base", {rect("gauge", P_GAUGE, {0, 40, 320, 150})}},
        {"base", {rect("base", P_PANEL, row), digits("total_ep_iti_DM", SEVS_ART_PRIZE_EP_X, row.y - 1)}},
        {"time", {node("time_DM", SEVS_ART_PRIZE_TIME_X, row.y + 3)}},
        {"info", {node("kaisu_DM", SEVS_ART_PRIZE_TRIES_X, row.y + 3)}},
        {"btn_filter", {rect("filter", P_SHADE, {-20, -12, 40, 24})}},
        {"x_ava", {rect("x", P_TALK, {SEVS_ART_PRIZE_X, 78, 8, 8})}},
        {"x_paint", {rect("x", P_TALK, {SEVS_ART_PRIZE_X + SEVS_ART_PRIZE_PITCH, 78, 8, 8})}},
        {"btn_ok", {rect("ok", P_NEXT, SEVS_ART_OK_RECT)}},
        {"btn_dete", {rect("decide", P_NEXT, SEVS_ART_DECIDE_RECT)}},
        {"btn_re", {rect("retry", P_ARROW, SEVS_ART_RETRY_RECT)}},
        {"btn_re_black", {rect("cover", P_COVER, SEVS_ART_RETRY_RECT)}},
    };
    // The result window of the pick behind the drawn cells, its title on its band; the
    // message of an avatar part's or a paint's pick on its strip left of the buttons.
    const SevsArtRect win = SEVS_ART_PRIZE_WINDOW_RECT, band = SEVS_ART_PRIZE_TITLE_RECT;
    for (size_t k = 0; k < kResultCount; ++k) {
        if (kResults[k].message) {
            comps.push_back({kResults[k].comp, {rect("strip", P_WAKU, SEVS_ART_PRIZE_MESSAGE_RECT),
                                                 rect("rim", P_TALK, sevs_art_grown(SEVS_ART_PRIZE_MESSAGE_RECT, 1))}});
            continue;
        }
        comps.push_back({kResults[k].comp, {rect("band", kResults[k].band, band), rect("window", P_WAKU, win),
                                             rect("rim", P_ARROW, sevs_art_grown(win, 1))}});
    }
    const char* const kButtons[5] = {"btn_avatar", "btn_paint", "btn_metal", "btn_ena", "btn_rare"};
    const char* const kCost[5] = {"ep_ava_DM", "ep_paint_DM", "ep_metal_DM", "ep_ena_DM", "ep_rare_DM"};
    for (int k = 0; k < 5; ++k)  // placed at their regions' centres by the screen
        comps.push_back({kButtons[k], {rect("button", k < 2 ? P_VOVA : P_ZIV, {-20, -12, 40, 24}), digits(kCost[k], 0, 14)}});
    // The cells: a gold rim, the plate, the kind's band (its word), the icon node and the
    // name's dark strip with the name's node on it (the first layer is drawn on top).
    const SevsArtRect cell = SEVS_ART_PRIZE_CELL_RECT, kind = SEVS_ART_PRIZE_KIND_RECT, name = SEVS_ART_PRIZE_NAME_RECT;
    for (size_t k = 0; k < kCellCount; ++k) {
        const CellComp& c = kCellComps[k];
        comps.push_back({c.comp,
                         {node(c.name, name.x + 2, name.y + 1), rect("strip", P_WAKU, name), node(c.icon, cell.x + 8, kind.y + kind.h + 2),
                          rect("kind", c.band, kind), rect("plate", P_PLATE, {cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2}),
                          rect("rim", P_ARROW, cell)}});
    }
    std::vector<AetWLayer> regions;
    for (int k = 0; k < 5; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "t_%02d", k + 1);
        regions.push_back(rect(name, P_REGION, sevs_art_prize_button(k)));
    }
    regions.push_back(rect("t_06", P_REGION, SEVS_ART_OK_RECT));
    regions.push_back(rect("t_dete", P_REGION, SEVS_ART_DECIDE_RECT));
    regions.push_back(rect("t_re", P_REGION, SEVS_ART_RETRY_RECT));
    AetWScene s = built("sevs_prize", comps, regions);
    // The buttons' words go with their compositions, which the screen moves to the regions'
    // centres: placed about the composition's origin.
    for (int k = 0; k < 5; ++k) {
        TextArtPlaced w = sevs_art_prize_labels()[size_t(k)];
        const SevsArtRect at = sevs_art_px(sevs_art_prize_button(k));
        w.x -= int(std::trunc(at.x + at.w / 2)), w.y -= int(std::trunc(at.y + at.h / 2));
        text_art_label_comp(s, kButtons[k], w);
    }
    for (size_t k = 0; k < kCellCount; ++k) text_art_label_comp(s, kCellComps[k].comp, sevs_art_cell_labels()[k]);
    const char* const kFixed[6] = {"base", "info", "time", "btn_ok", "btn_dete", "btn_re"};
    for (size_t k = 5; k < sevs_art_prize_labels().size(); ++k) text_art_label_comp(s, kFixed[k - 5], sevs_art_prize_labels()[k]);
    for (size_t k = 0; k < kResultCount; ++k) text_art_label_comp(s, kResults[k].comp, sevs_art_result_words()[k]);
    return s;
}

// The ranking event's final result (scene 8): over its backdrop the ranking day's date, then
// a row per period: its name and time window, and when the player took part the gold tag,
// the score, the place (or tier) and the award; "参加なし" where the player did not.
float ranking_row_y(int i) { return SEVS_ART_RANKING_ROW_Y + SEVS_ART_RANKING_ROW_PITCH * float(i); }
const char* const kPeriod[3] = {"1st", "2nd", "3rd"};

AetWScene ranking_scene() {
    const SevsArtRect back = SEVS_ART_RANKING_BACK_RECT;
    Comps comps;
    std::vector<AetWLayer> base;
    for (int k = 0; k < 2; ++k) {
        base.push_back(node("month0" + std::to_string(k + 1) + "_DM", SEVS_ART_RANKING_MONTH_X + SEVS_ART_RANKING_DIGIT * float(k),
                            SEVS_ART_RANKING_DATE_Y));
        base.push_back(node("day0" + std::to_string(k + 1) + "_DM", SEVS_ART_RANKING_DAY_X + SEVS_ART_RANKING_DIGIT * float(k),
                            SEVS_ART_RANKING_DATE_Y));
    }
    base.push_back(rect("header", P_WAKU, {back.x + 2, back.y + 2, back.w - 4, 18}));
    base.push_back(rect("back", P_PANEL, back));
    comps.push_back({"bg_base", base});
    for (int i = 0; i < 3; ++i) {
        const std::string p = kPeriod[i];
        const float y = ranking_row_y(i), h = SEVS_ART_RANKING_ROW_H;
        comps.push_back({"base_" + p, {aet_w_text("time_" + p + "_DM", P_NODE, 44, y + 9, 16),
                                       rect("row", P_PLATE, {8, y, back.w - 8, h})}});
        comps.push_back({"no_join_" + p, {aet_w_text("no_join_DM", P_NODE, 120, y + 9, 16)}});
        comps.push_back({"tag_" + p, {rect("tag", P_ARROW, {8, y, 4, h})}});
        std::vector<AetWLayer> score;
        for (int k = 0; k < 4; ++k)
            score.push_back(node("score_0" + std::to_string(k + 1) + "_DM", SEVS_ART_RANKING_SCORE_X + SEVS_ART_RANKING_DIGIT * float(k), y + 5));
        for (int k = 0; k < 3; ++k)  // the mark at the right, the ones left of it, the tens left of those
            score.push_back(node("finish_0" + std::to_string(k) + "_f_DM", SEVS_ART_RANKING_PLACE_X - SEVS_ART_RANKING_DIGIT * float(k), y + 5));
        score.push_back(node("rank_DM", SEVS_ART_RANKING_TIER_X, y + 5));
        comps.push_back({"score_" + p, score});
        comps.push_back({"get_seed_" + p, {node("seed_icon_DM", 196, y + 5), aet_w_text("seed_num_DM", P_NODE, 214, y + 9, 16)}});
        comps.push_back({"get_ribon_seed_" + p, {node("seed_icon_DM", 196, y + 5), aet_w_text("seed_num_DM", P_NODE, 214, y + 9, 16),
                                                  node("ribon_DM", 232, y + 5)}});
    }
    AetWScene s = built("sevs_ranking", comps, {});
    for (const TextArtPlaced& l : sevs_art_ranking_words()) {
        const std::string& n = l.label.sprite;
        // "sevs_rank_w_<comp>_<k>": the word's composition is in its name.
        const std::string comp = n.substr(std::string("sevs_rank_w_").size(), n.rfind('_') - std::string("sevs_rank_w_").size());
        text_art_label_comp(s, comp, l);
    }
    return s;
}

}  // namespace

const std::vector<TextArtPlaced>& sevs_art_ranking_words() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        auto add = [&](const std::string& comp, const char* text, SevsArtRect design, int size) {
            const SevsArtRect r = sevs_art_px(design);
            TextArtPlaced t;
            t.label = {"sevs_rank_w_" + comp + "_" + std::to_string(out.size()), text, size, int(r.w), int(r.h), 0xFFFFFFFFu};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        };
        const float dy = SEVS_ART_RANKING_DATE_Y;
        add("bg_base", "ランキング日", {10, dy, 56, 16}, 20);
        add("bg_base", "月", {SEVS_ART_RANKING_MONTH_X + 2 * SEVS_ART_RANKING_DIGIT + 1, dy, 8, 16}, 20);
        add("bg_base", "日", {SEVS_ART_RANKING_DAY_X + 2 * SEVS_ART_RANKING_DIGIT + 1, dy, 8, 16}, 20);
        const char* const kNames[3] = {"第1回", "第2回", "第3回"};
        for (int i = 0; i < 3; ++i) {
            const float y = ranking_row_y(i);
            add(std::string("base_") + kPeriod[i], kNames[i], {14, y + 4, 28, 18}, 20);
            add(std::string("score_") + kPeriod[i], "スコア", {SEVS_ART_RANKING_SCORE_X - 22, y + 6, 20, 14}, 16);
        }
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_ranking_marks() {
    // Drawn at the nodes by their ids (each sprite's top left at its node): the place's mark,
    // then the tiers 0 (best) .. 3.
    static const std::vector<TextArtPlaced> v = [] {
        const char* const kWords[5] = {"位", "Sランク", "Aランク", "Bランク", "Cランク"};
        std::vector<TextArtPlaced> out;
        for (int k = 0; k < 5; ++k) {
            TextArtPlaced t;
            t.label = {"sevs_rank_mark_" + std::to_string(k), kWords[k], 24, k == 0 ? 28 : 110, 32, k == 0 ? 0xFFFFFFFFu : 0xFFFFE040u};
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

bool sevs_art_add_ranking_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    bool ok = text_art_add_placed(bank, "sevs_ranking", sevs_art_ranking_words(), font_of);
    // The place's mark and the tiers' words at their ids, where the bank reserves them.
    const size_t first = bank.sprites.size();
    ok = text_art_add_placed(bank, "sevs_ranking_marks", sevs_art_ranking_marks(), font_of) && ok;
    for (size_t k = 0; k < sevs_art_ranking_marks().size() && first + k < bank.sprites.size(); ++k)
        if (SEVS_ART_RANKING_MARK_IDS[k] < first) bank.sprites[SEVS_ART_RANKING_MARK_IDS[k]] = bank.sprites[first + k];
    bank.sprites.resize(std::min(bank.sprites.size(), first));
    return ok;
}

const std::vector<TextArtPlaced>& sevs_art_labels() {
    // The next button's word, on its face and grey on its cover.
    static const std::vector<TextArtPlaced> v = [] {
        const SevsArtRect r = sevs_art_px(SEVS_ART_NEXT_RECT);
        TextArtPlaced on;
        on.label = {"sevs_lbl_next", "次へ", 28, int(r.w), 40, 0xFFFFFFFFu};
        on.x = int(r.x);
        on.y = int(r.y) + (int(r.h) - on.label.h) / 2;
        TextArtPlaced off = on;
        off.label.sprite = "sevs_lbl_next_off";
        off.label.ink = 0xFFB0B0B0u;
        return std::vector<TextArtPlaced>{on, off};
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_notice_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        const SevsArtRect r = sevs_art_px(SEVS_ART_NOTICE_RECT);
        const char* const kWords[2][2] = {{"sevs_lbl_cons_sst", "無料時間消費中"}, {"sevs_lbl_cons_gp", "GP消費中"}};
        for (const auto& w : kWords) {
            TextArtPlaced t;
            t.label = {w[0], w[1], 14, int(r.w), int(r.h), 0xFF101010u};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_battle_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (size_t k = 0; k < kBattleWordCount; ++k) {
            const SevsArtRect r = sevs_art_px(kBattleWords[k].at);
            TextArtPlaced t;
            t.label = {"sevs_battle_" + std::to_string(k), kBattleWords[k].text, int(r.h * 0.6f), int(r.w), int(r.h),
                       0xFFFFFFFFu};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_outcome_words() {
    // Drawn at the outcome node by their ids: won decisively, won, lost, lost decisively, not rated.
    static const std::vector<TextArtPlaced> v = [] {
        const char* const kWords[5] = {"圧勝", "勝利", "敗北", "大敗", "無効"};
        std::vector<TextArtPlaced> out;
        for (int k = 0; k < 5; ++k) {
            TextArtPlaced t;
            t.label = {"sevs_outcome_" + std::to_string(k), kWords[k], 24, 80, 30, 0xFFFFFFFFu};
            t.x = int(SEVS_ART_OUTCOME_X * SEVS_ART_SX);
            t.y = int((SEVS_ART_BATTLE_ROW_Y + 1) * SEVS_ART_SY);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

std::vector<TextArtPlaced> sevs_art_comp_labels(const std::string& comp) {
    std::vector<TextArtPlaced> out;
    const std::vector<TextArtPlaced>& all = sevs_art_battle_labels();
    for (size_t k = 0; k < kBattleWordCount && k < all.size(); ++k)
        if (comp == kBattleWords[k].comp) out.push_back(all[k]);
    return out;
}

const std::vector<TextArtPlaced>& sevs_art_prize_labels() {
    // The five prizes' words on their buttons (where the screen puts them), then the row's
    // captions: the points, the tries left and the pick's time.
    static const std::vector<TextArtPlaced> v = [] {
        const char* const kWords[5] = {"アバター", "ペイント", "スチール", "エナジー", "レアメタル"};
        std::vector<TextArtPlaced> out;
        auto add = [&](const std::string& sprite, const char* text, SevsArtRect design, int size) {
            const SevsArtRect r = sevs_art_px(design);
            TextArtPlaced t;
            t.label = {sprite, text, size, int(r.w), int(r.h), 0xFFFFFFFFu};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        };
        for (int k = 0; k < 5; ++k) {
            const SevsArtRect b = sevs_art_prize_button(k);
            add("sevs_prize_" + std::to_string(k), kWords[k], {b.x, b.y + 2, b.w, 12}, 18);
        }
        const SevsArtRect row = SEVS_ART_PRIZE_ROW_RECT;
        add("sevs_prize_ep", "所持EP", {row.x + 2, row.y + 1, 30, 14}, 16);
        add("sevs_prize_tries", "残り回数", {SEVS_ART_PRIZE_TRIES_X - 38, row.y + 1, 36, 14}, 16);
        add("sevs_prize_time", "残り時間", {SEVS_ART_PRIZE_TIME_X - 38, row.y + 1, 36, 14}, 16);
        add("sevs_prize_ok", "OK", SEVS_ART_OK_RECT, 20);
        add("sevs_prize_decide", "決定", SEVS_ART_DECIDE_RECT, 20);
        add("sevs_prize_retry", "もう一度", SEVS_ART_RETRY_RECT, 18);
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_result_words() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (size_t k = 0; k < kResultCount; ++k) {
            const SevsArtRect r = sevs_art_px(kResults[k].message ? SEVS_ART_PRIZE_MESSAGE_RECT : SEVS_ART_PRIZE_TITLE_RECT);
            TextArtPlaced t;
            t.label = {"sevs_result_" + std::to_string(k), kResults[k].text, 18, int(r.w), int(r.h), 0xFFFFFFFFu};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

bool sevs_art_add_result_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    return text_art_add_placed(bank, "sevs_results", sevs_art_result_words(), font_of);
}

const std::vector<TextArtPlaced>& sevs_art_cell_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        const SevsArtRect r = sevs_art_px(SEVS_ART_PRIZE_KIND_RECT);
        for (size_t k = 0; k < kCellCount; ++k) {
            TextArtPlaced t;
            t.label = {"sevs_cell_" + std::to_string(k), kCellComps[k].word, 18, int(r.w), int(r.h), 0xFFFFFFFFu};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_scramble_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        auto add = [&](const char* text, SevsArtRect design, int size, uint32_t ink) {
            const SevsArtRect r = sevs_art_px(design);
            TextArtPlaced t;
            t.label = {"sevs_scrm_" + std::to_string(out.size()), text, size, int(r.w), int(r.h), ink};
            t.x = int(r.x);
            t.y = int(r.y);
            out.push_back(t);
        };
        const SevsArtRect g = SEVS_ART_SCRM_GAUGE_RECT, change = SEVS_ART_SCRM_CHANGE_RECT;
        add("ランクポイント", {g.x, g.y - 20, 56, 14}, 18, 0xFFFFFFFFu);
        const char* const kMarks[3] = {"-100", "0", "+100"};
        for (int k = 0; k < 3; ++k) add(kMarks[k], {g.x + g.w * float(k) / 2 - 12, g.y + g.h + 2, 24, 10}, 16, 0xFFFFFFFFu);
        add("ランクアップ", change, 20, 0xFFFFFFFFu);
        add("ランクダウン", change, 20, 0xFFFFFFFFu);
        add("最高ランク", {g.x + 62, g.y - 21, 40, 12}, 16, 0xFF000000u);
        add("ダウンなし", {g.x - 20, g.y + g.h + 14, 36, 12}, 16, 0xFFFFFFFFu);
        return out;
    }();
    return v;
}

const std::vector<TextArtPlaced>& sevs_art_titles() {
    // The pages' titles on the title plate, drawn at the title node: the event battle's
    // results, an ended event's final results, a running event's interim report.
    static const std::vector<TextArtPlaced> v = [] {
        const char* const kWords[3] = {"イベントバトル結果", "イベント最終結果", "イベント途中経過"};
        std::vector<TextArtPlaced> out;
        for (int k = 0; k < 3; ++k) {
            TextArtPlaced t;
            t.label = {"sevs_title_" + std::to_string(k), kWords[k], SEVS_ART_TITLE_PX, SEVS_ART_TITLE_W, 28, 0xFFFFFFFFu};
            t.x = int(SEVS_ART_TITLE_X * SEVS_ART_SX);
            t.y = int(SEVS_ART_TITLE_Y * SEVS_ART_SY);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}

bool sevs_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    bool ok = text_art_add_placed(bank, "sevs_labels", sevs_art_labels(), font_of);
    ok = text_art_add_placed(bank, "sevs_notices", sevs_art_notice_labels(), font_of) && ok;
    ok = text_art_add_placed(bank, "sevs_battle", sevs_art_battle_labels(), font_of) && ok;
    ok = text_art_add_placed(bank, "sevs_prize", sevs_art_prize_labels(), font_of) && ok;
    ok = text_art_add_placed(bank, "sevs_kinds", sevs_art_cell_labels(), font_of) && ok;
    ok = text_art_add_placed(bank, "sevs_scrm", sevs_art_scramble_labels(), font_of) && ok;
    // The outcome words at the outcome icons' ids.
    const size_t words = bank.sprites.size();
    ok = text_art_add_placed(bank, "sevs_outcomes", sevs_art_outcome_words(), font_of) && ok;
    for (size_t k = 0; k < sevs_art_outcome_words().size() && words + k < bank.sprites.size(); ++k)
        if (SEVS_ART_OUTCOME_IDS[k] < words) bank.sprites[SEVS_ART_OUTCOME_IDS[k]] = bank.sprites[words + k];
    bank.sprites.resize(std::min(bank.sprites.size(), words));
    // The titles take the title sprites' places (their plain bars without a font).
    const size_t first = bank.sprites.size();
    ok = text_art_add_placed(bank, "sevs_titles", sevs_art_titles(), font_of) && ok;
    std::vector<SprWriteSprite> added(bank.sprites.begin() + std::ptrdiff_t(first), bank.sprites.end());
    bank.sprites.resize(first);
    for (const SprWriteSprite& a : added)
        for (size_t k = 0; k < sevs_art_titles().size(); ++k)
            if (a.name == sevs_art_titles()[k].label.sprite && SEVS_ART_TITLE_FIRST + k < bank.sprites.size())
                bank.sprites[SEVS_ART_TITLE_FIRST + k] = a;
    return ok;
}

uint32_t sevs_art_rank_digit_ink(bool gain, int tier) {
    static const uint32_t k[2][3] = {{0xFFFFB8B8u, 0xFFFF7878u, 0xFFFF4848u}, {0xFFB8FFB8u, 0xFF60F060u, 0xFFFFE040u}};
    return k[gain ? 1 : 0][tier < 0 ? 0 : tier > 2 ? 2 : tier];
}

bool sevs_art_add_rank_digits(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    // Each set's glyphs ("0".."9", then its sign) at the ids the rank-point figures draw
    // (see the result screens' number callbacks): a set for small, middling and large changes.
    struct Set {
        bool gain;
        int tier;
        uint32_t digit[10];  // 0 where the set has no picture for the digit
        uint32_t sign;
    };
    const Set sets[] = {
        {true, 0, {0x20864, 0x20865, 0x20866, 0x20867, 0x20868, 0, 0, 0, 0, 0}, 0x20869},
        {true, 1, {0, 0, 0, 0, 0, 0x20859, 0x2085A, 0x2085B, 0x2085C, 0x2085D}, 0x2085E},
        {true, 2, {0x20848, 0x20849, 0x2084A, 0x2084B, 0x2084C, 0x2084D, 0x2084E, 0x2084F, 0x20850, 0x20851}, 0x20852},
        {false, 0, {0, 0x2085F, 0x20860, 0x20861, 0x20862, 0, 0, 0, 0, 0}, 0x20863},
        {false, 1, {0, 0, 0, 0, 0, 0x20853, 0x20854, 0x20855, 0x20856, 0x20857}, 0x20858},
        {false, 2, {0x2083D, 0x2083E, 0x2083F, 0x20840, 0x20841, 0x20842, 0x20843, 0x20844, 0x20845, 0x20846}, 0x20847},
    };
    constexpr int kSets = int(sizeof sets / sizeof sets[0]), kGlyphs = 11;
    constexpr int cw = SEVS_ART_RANK_DIGIT_W, ch = SEVS_ART_RANK_DIGIT_H, pitch_x = cw + 2, pitch_y = ch + 2;
    const int tw = kGlyphs * pitch_x, th = kSets * pitch_y;
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    std::vector<uint32_t> px(size_t(tw) * size_t(th), 0);
    for (int s = 0; s < kSets; ++s) {
        const uint32_t ink = sevs_art_rank_digit_ink(sets[s].gain, sets[s].tier) & 0xFFFFFFu;
        for (int g = 0; g < kGlyphs && f; ++g) {
            const char text[2] = {g < 10 ? char('0' + g) : sets[s].gain ? '+' : '-', 0};
            std::vector<uint8_t> a(size_t(cw) * ch, 0);
            const int x0 = std::max(0, (cw - text_art_width(f, text, SEVS_ART_RANK_DIGIT_SIZE)) / 2);
            ok = text_art_draw(f, text, SEVS_ART_RANK_DIGIT_SIZE, x0, (ch - SEVS_ART_RANK_DIGIT_SIZE) / 2, a, cw, ch) && ok;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    px[size_t(s * pitch_y + 1 + y) * size_t(tw) + size_t(g * pitch_x + 1 + x)] = uint32_t(a[size_t(y) * cw + size_t(x)]) << 24 | ink;
        }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(tw), uint32_t(th), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("sevs_rank_digits");
    for (int s = 0; s < kSets; ++s)
        for (int g = 0; g < kGlyphs; ++g) {
            const uint32_t id = g < 10 ? sets[s].digit[g] : sets[s].sign;
            if (!id) continue;
            const size_t at = size_t(spr_id_index(id));
            if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
            SprWriteSprite& slot = bank.sprites[at];
            if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite stays
            slot = {"sevs_rank_digit_" + std::to_string(s) + "_" + std::to_string(g), tex, float(g * pitch_x + 1),
                    float(s * pitch_y + 1), float(cw), float(ch)};
        }
    return ok;
}

std::vector<AetWScene> sevs_art_layout_bank() {
    std::vector<AetWScene> scenes;
    scenes.push_back(aet_w_unused_scene(0));
    scenes.push_back(team_scene());
    scenes.push_back(frame_scene());
    for (size_t i = 3; i <= 4; ++i) scenes.push_back(aet_w_unused_scene(i));
    scenes.push_back(prize_scene());
    scenes.push_back(report_scene());
    scenes.push_back(aet_w_unused_scene(7));
    scenes.push_back(ranking_scene());
    return scenes;
}

SprWriteBank sevs_art_sprite_bank() {
    SprWriteBank b = spr_demo_common();  // texture 0 the shapes, texture 1 the digits
    const SprWriteSprite empty{"", 0, 0, 0, 0, 0};
    for (SprWriteSprite& s : b.sprites) s.name.clear();  // the shared demo names stay the first bank's
    b.sprites.resize(0x293, empty);  // up to the last place digit
    auto digits = [&](uint32_t first, uint32_t stride) {
        for (uint32_t d = 0; d < 10; ++d) b.sprites[first + stride * d] = {"", 1, float(16 * d), 0, 16, 32};
    };
    for (uint32_t first : {0x195u, 0x1C3u, 0x1CDu, 0x1D7u, 0x1E1u, 0x1EBu, 0x1F5u, 0x1B8u, 0x27Eu, 0xD0u, 0x289u}) digits(first, 1);
    digits(0x1A4, 2);  // VOVA
    digits(0x1A5, 2);  // ZIV
    const SprWriteSprite title{"", 0, 0, 0, 32, 6}, mark{"", 0, 8, 14, 12, 4};  // from the white square
    for (uint32_t k = 0; k < 3; ++k) b.sprites[SEVS_ART_TITLE_FIRST + k] = title;
    for (uint32_t id : {0x1A2u, 0x1FFu, 0x288u, 0x21Au}) b.sprites[id] = mark;  // place suffix, dash, colon, minus
    b.sprites[0xA2] = {"", 0, 8, 10, 8, 8};  // the gains' plus sign: a square from the white one
    // The rank gauge's signed points: 0 at 0x20F, 1..9 from 0x211.
    b.sprites[0x20F] = {"", 1, 0, 0, 16, 32};
    for (uint32_t d = 1; d < 10; ++d) b.sprites[0x210 + d] = {"", 1, float(16 * d), 0, 16, 32};
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(b, "sevs_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    // The seed grade icons the ranking rows' awards show (they took the digit sprites' places).
    const size_t icons = b.sprites.size();
    spr_w_add_cells(b, "sevs_seed_grades", {"", "", "", "", "", ""}, [](int g, uint32_t x, uint32_t y) {
        const float dx = float(x) - 15.5f, dy = float(y) - 15.5f, r2 = dx * dx + dy * dy;
        if (r2 > 14.5f * 14.5f) return 0u;
        if (r2 > 12.5f * 12.5f) return 0xFF101010u;  // the rim
        const float sx = (dx + 2.0f) / 4.5f, sy = (dy - 1.0f) / 8.0f;  // an upright seed
        if (sx * sx + sy * sy <= 1.0f) return 0xFFF8F0D0u;
        return SEVS_ART_SEED_GRADE[g];
    });
    for (uint32_t g = 0; g < 6; ++g) {  // the whole cell: its edge is clear, so nothing bleeds in
        SprWriteSprite icon = b.sprites[icons + g];
        icon.x -= 8, icon.y = 0, icon.width = icon.height = 32;
        b.sprites[SEVS_ART_SEED_ICON_FIRST + g] = icon;
    }
    b.sprites.resize(icons);
    return b;
}
