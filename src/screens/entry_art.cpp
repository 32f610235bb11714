// The card entry's demo art: one texture of 32 x 32 cells, one of title plates and one of
// digits, and the scenes built from them. Compositions carry "loop_st" 10, "loop_end" 40
// and "last" 50 over 60 frames.
#include "screens/entry_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ui2d/txt.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/modeselect/ms_art.h"

#include "ui2d/text_art.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
    bool border;  // a darker edge
};
const Cell kCells[] = {
    {"entry_waku", ENTRY_ART_WAKU, false},       {"entry_header", ENTRY_ART_HEADER, false},
    {"entry_time", ENTRY_ART_TIME, false},      {"entry_title", ENTRY_ART_TITLE, false},
    {"entry_operator", ENTRY_ART_OPERATOR, false}, {"entry_talk", ENTRY_ART_TALK, false},
    {"entry_touch", ENTRY_ART_TOUCH, false},    {"entry_balloon", ENTRY_ART_BALLOON, false},
    {"entry_clock", ENTRY_ART_CLOCK, false},    {"entry_info", ENTRY_ART_INFO, true},
    {"entry_window", ENTRY_ART_WINDOW, false},   {"entry_count1", 0xFFFFE000u, false},
    {"entry_count2", 0xFFFF9000u, false},       {"entry_count3", 0xFFFF2020u, false},
    {"entry_count4", 0xFFFF00FFu, false},       {"entry_node", 0x00000000u, false},
    {"entry_main", ENTRY_ART_MAIN, false},      {"entry_edge", ENTRY_ART_HEADER, false},
};
enum Pic {
    P_WAKU, P_HEADER, P_TIME, P_TITLE, P_OPERATOR, P_TALK, P_TOUCH, P_BALLOON, P_CLOCK, P_INFO, P_WINDOW,
    P_COUNT1, P_COUNT2, P_COUNT3, P_COUNT4, P_NODE, P_MAIN, P_EDGE, P_REGION
};

const char* const kDigitGlyphs[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};
constexpr float kOperatorW = 128, kOperatorH = 256;  // her picture's pixels
constexpr int kDigitIndex = 0x1AB;

uint32_t darker(uint32_t c) {
    const uint32_t r = ((c >> 16) & 0xFF) / 2, g = ((c >> 8) & 0xFF) / 2, b = (c & 0xFF) / 2;
    return (c & 0xFF000000u) | r << 16 | g << 8 | b;
}

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const Cell& c : kCells) v.push_back({16, 16, 1, {c.name}});
    v.push_back({16, 16, 1, {}});  // regions: no sources
    return v;
}

AetWLayer rect(const std::string& name, int pic, float x, float y, float w, float h, float from = 0, float to = 60) {
    AetWLayer l;
    l.name = name;
    l.item = pic;
    l.start = from;
    l.end = to;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = AetWTrack::constant(w / 16.0f);
    l.keys.scale_y = AetWTrack::constant(h / 16.0f);
    return l;
}
// A node drawn by a callback: a clear 16 x 16 cell. The callbacks pick the font and the
// size of what they draw (`cell`, the node's cell as well); the node's scale shrinks that
// size where the callback's text is larger than its plate.
AetWLayer node(const std::string& name, float x, float y, float from = 0, float to = 60) {
    AetWLayer l = aet_w_text(name, P_NODE, x, y, 13, 0xFF000000u);
    l.start = from;
    l.end = to;
    return l;
}
AetWLayer scaled_node(const std::string& name, float x, float y, float cell, float scale) {
    AetWLayer l = aet_w_text(name, P_NODE, x, y, cell, 0xFF000000u);
    l.keys.scale_x = l.keys.scale_y = AetWTrack::constant(scale);
    return l;
}

// A filled rectangle with a 2-pixel edge. The first layer of a composition lies on top.
std::vector<AetWLayer> framed(const std::string& name, int pic, float x, float y, float w, float h, float to = 60) {
    return {rect(name + "_t", P_EDGE, x, y, w, 2, 0, to), rect(name + "_b", P_EDGE, x, y + h - 2, w, 2, 0, to),
            rect(name + "_l", P_EDGE, x, y, 2, h, 0, to), rect(name + "_r", P_EDGE, x + w - 2, y, 2, h, 0, to),
            rect(name, pic, x, y, w, h, 0, to)};
}
std::vector<AetWLayer> over(std::vector<AetWLayer> top, const std::vector<AetWLayer>& below) {
    top.insert(top.end(), below.begin(), below.end());
    return top;
}

// The art is drawn on a 320 x 240 design and written onto the 1024 x 600 screens: x by
// ENTRY_ART_SX, y by ENTRY_ART_SY. Pictures stretch with it; nodes only move, so the
// printer's text keeps its size in the larger plates.
void to_screen(AetWLayer& l) { aet_w_stretch_layer(l, ENTRY_ART_SX, ENTRY_ART_SY); }

struct Builder : AetWSceneBuilder {
    Builder() : AetWSceneBuilder({{10, "loop_st"}, {40, "loop_end"}, {50, "last"}}) {}
    // A composition of design layers over layers placed in screen pixels.
    void comp_px(const std::string& name, std::vector<AetWLayer> layers, const std::vector<AetWLayer>& px = {}) {
        for (AetWLayer& l : layers) to_screen(l);
        layers.insert(layers.end(), px.begin(), px.end());
        AetWSceneBuilder::comp(name, std::move(layers));
    }
    void comp(const std::string& name, std::vector<AetWLayer> layers) { comp_px(name, std::move(layers)); }
    void comp(const std::string& name, std::vector<AetWLayer> layers, std::vector<AetWMarker> own) {
        for (AetWLayer& l : layers) to_screen(l);
        AetWSceneBuilder::comp(name, std::move(layers), std::move(own));
    }
    void region(const std::string& name, float x, float y, float w, float h) {
        AetWLayer l = rect(name, P_REGION, x, y, w, h);
        to_screen(l);
        AetWSceneBuilder::region(l);
    }
    void region_px(const std::string& name, float x, float y, float w, float h) {
        AetWSceneBuilder::region(rect(name, P_REGION, x, y, w, h));
    }
    // A composition whose plates carry their words: the labels (screen pixels, unscaled) on
    // top of the design layers.
    void labelled(const std::string& name, const std::vector<const char*>& labels, std::vector<AetWLayer> layers,
                  std::vector<AetWMarker> own = {}) {
        for (AetWLayer& l : layers) to_screen(l);
        std::vector<AetWLayer> top;
        for (const char* sprite : labels) {
            const TextArtPlaced& p = entry_art_label(sprite);
            top.push_back(text_art_label_layer(p, int(P_REGION) + 1 + int(extra.size())));
            extra.push_back(text_art_label_picture(p.label));
        }
        layers.insert(layers.begin(), top.begin(), top.end());
        if (own.empty())
            AetWSceneBuilder::comp(name, std::move(layers));
        else
            AetWSceneBuilder::comp(name, std::move(layers), std::move(own));
    }
    // The composition just built leaves when played out from "loop_end": it fades out by
    // "last" and draws nothing after it (a played-out object stays on its last frame).
    void leaves() {
        for (AetWLayer& l : scene.comps.back().layers) {
            l.end = std::min(l.end, 50.0f);
            l.keys.opacity.keys = {40, 1, 0, 50, 0, 0};
        }
    }
    AetWScene done(const std::string& name) {
        std::vector<AetWPicture> pics = pictures();
        pics.insert(pics.end(), extra.begin(), extra.end());
        return AetWSceneBuilder::done(name, std::move(pics), 1024, 600);
    }
    std::vector<AetWPicture> extra;  // the labels' pictures, after the cells'
};

AetWScene sub_scene() {
    Builder b;
    // The frame over the design area, and under it the strip along the bottom where the
    // operator talks.
    b.comp_px("waku", framed("frame", P_WAKU, 0, 0, 320, 240),
              {rect("strip", P_HEADER, 0, ENTRY_ART_STRIP_Y, 1024, 600 - ENTRY_ART_STRIP_Y)});
    b.comp("time_server", {node("time_server_DM", ENTRY_ART_CLOCK_X + 2, ENTRY_ART_CLOCK_Y + 1),
                           rect("plate", P_CLOCK, ENTRY_ART_CLOCK_X, ENTRY_ART_CLOCK_Y, 92, 16)});
    b.comp("hedda_base", {rect("bar", P_HEADER, 0, 0, 320, 24)});
    b.labelled("time_base", {ENTRY_ART_TIME_LABEL},
               // The count's node: the card entry and the mode select draw their figures'
               // sprites from it, the tutorial offer prints its count there at this cell.
               {aet_w_text("count_DM", P_NODE, ENTRY_ART_DIGIT_X, ENTRY_ART_DIGIT_Y, ENTRY_ART_COUNT_CELL, 0xFFFFFFFFu),
                rect("plate", P_TIME, ENTRY_ART_TIME_X, ENTRY_ART_TIME_Y, ENTRY_ART_TIME_W, ENTRY_ART_TIME_H)});
    // The title plate in the header bar, left of the game points.
    b.comp("title_base", {rect("plate", P_TITLE, ENTRY_ART_TITLE_X - 4, ENTRY_ART_TITLE_Y - 1, 110, 21)});
    // The operator and her balloon in the bottom strip, below every sub screen's keys; the
    // balloon holds the longest line of its texts at the printer's size.
    const float ox = ENTRY_ART_OPERATOR_X, oy = ENTRY_ART_OPERATOR_Y;
    AetWLayer her = rect("body", int(P_REGION) + 1 + int(b.extra.size()), ENTRY_ART_OPERATOR_PIC_X, oy, 0, 0);
    her.keys.scale_x = AetWTrack::constant(ENTRY_ART_OPERATOR_PIC_W / kOperatorW);
    her.keys.scale_y = AetWTrack::constant(ENTRY_ART_OPERATOR_PIC_H / kOperatorH);
    b.extra.push_back({uint16_t(kOperatorW), uint16_t(kOperatorH), 1, {ENTRY_ART_OPERATOR_SPRITE}});
    b.comp_px("ope01_loop", {}, {her});
    // Her lips, where the drawing puts them (46..54 x 73 of its units), a little fuller.
    b.comp_px("ope01_talk", {}, {rect("mouth", P_TALK, float(entry_art_operator_px_x(45)), float(entry_art_operator_px_y(72)), 6, 2)});
    b.comp_px("ope01_touch", {}, {rect("star", P_TOUCH, ox + 60, oy - 6, 16, 16)});
    b.comp_px("hukidasi", {}, over({node("hukidasi_DM", ENTRY_ART_BALLOON_X + 6, ENTRY_ART_BALLOON_Y + 6)},
                                   framed("balloon", P_BALLOON, ENTRY_ART_BALLOON_X, ENTRY_ART_BALLOON_Y, ENTRY_ART_BALLOON_W,
                                          ENTRY_ART_BALLOON_H)));
    const int counts[4] = {P_COUNT1, P_COUNT2, P_COUNT3, P_COUNT4};
    for (int i = 0; i < 4; ++i)
        b.comp("time_count_0" + std::to_string(i + 1),
               {rect("bar", counts[i], ENTRY_ART_BAR_X, ENTRY_ART_BAR_Y, ENTRY_ART_BAR_W, ENTRY_ART_BAR_H)});
    b.comp("title_text", {node("title_txt_DM", ENTRY_ART_TITLE_X, ENTRY_ART_TITLE_Y)});
    // The program's version at the bottom left (its node prints the figure), the unlimited-time
    // sign over the time plate, the consumption notices under the header and the busy plates.
    b.comp("version", {node("version_DM", ENTRY_ART_VERSION_X + 2, ENTRY_ART_CLOCK_Y + 1),
                       rect("plate", P_CLOCK, ENTRY_ART_VERSION_X, ENTRY_ART_CLOCK_Y, 40, 16)});
    b.comp("mugen", {rect("sign", P_TOUCH, ENTRY_ART_TIME_X, ENTRY_ART_TIME_Y + ENTRY_ART_TIME_H - 4, ENTRY_ART_TIME_W, 4)});
    for (const char* c : {"cons_sst", "cons_gp"})
        b.comp(c, {rect("notice", P_COUNT2, ENTRY_ART_CONS_X, ENTRY_ART_CONS_Y, ENTRY_ART_CONS_W, ENTRY_ART_CONS_H)});
    // The busy plates show once they play (a screen holds them paused at their first frame
    // until it is busy for a while): nothing at frame 0.
    for (const char* c : {"loading", "loading2"}) {
        std::vector<AetWLayer> plate = framed("plate", P_WINDOW, 130, 100, 60, 30);
        for (AetWLayer& l : plate) l.start = 1;
        b.comp(c, plate);
    }
    // The information button and its windows: a window shows from its start to "last"
    // (the closed pose after it shows nothing).
    b.labelled("info_btn", {"entry_lbl_info"}, framed("button", P_INFO, 214, 28, 26, 20));
    const struct {
        const char* size;
        float x, y, w, h;
    } wins[3] = {{"S", 8, 60, 304, 192}, {"M", 8, 30, 304, 225}, {"L", 6, 10, 308, 250}};  // over the operator's head too
    for (const auto& w : wins) {
        b.comp(std::string("info_win_") + w.size,
               over({node("free_top_DM", w.x + 4, w.y + 4, 0, 50), node("free_center_DM", w.x + 4, w.y + w.h / 2 - 8, 0, 50),
                     node("free_bottom_DM", w.x + 4, w.y + w.h - 24, 0, 50)},
                    framed("window", P_WINDOW, w.x, w.y, w.w, w.h, 50)));
        b.region(std::string("t_info_win_") + w.size, w.x, w.y, w.w, w.h);
    }
    // The mode select's special-movie entry: its button (the menu's entry plate and the name
    // at its top left, as the other entries), the shade over it when it cannot be chosen and
    // its region, at the menu's eighth place; the mode select draws them from this layout.
    {
        const MsArtRect r = ms_art_entry_rect(7);
        const int plate = int(P_REGION) + 1 + int(b.extra.size());
        b.extra.push_back({16, 16, 1, {ENTRY_ART_SP_PLATE}});
        b.extra.push_back({16, 16, 1, {ENTRY_ART_SP_SHADE}});
        b.labelled("btn_sp", {ENTRY_ART_SP_LABEL}, {rect("face", plate, r.x, r.y, r.w, r.h)});
        b.comp("btn_sp_black", {rect("black", plate + 1, r.x, r.y, r.w, r.h)});
        b.region("t_btn_sp", r.x, r.y, r.w, r.h);
    }
    b.region_px("t_op", ox, oy, 60, 100);
    b.region("t_02", 214, 28, 26, 20);
    return b.done("entry_sub");
}

}  // namespace

namespace {
// The buttons' words: each over its plate (design units), centred.
struct EntryLabel {
    const char* sprite;
    const char* text;
    float x, y, w, h;
    int size;
    bool dark;  // dark ink on a light plate
    int place = 0;  // 0 centred on the plate; 1 in its upper part (marks below); 2 also on its cover, dimmed;
                    // 3 at the mode select's special-movie entry
};
const EntryLabel kLabels[] = {
    {"entry_lbl_info", "情報", 214, 28, 26, 20, 24, true},
    // The time plate's caption, left of its seconds.
    {ENTRY_ART_TIME_LABEL, "残り時間", ENTRY_ART_TIME_X + 4, ENTRY_ART_TIME_Y, 30, ENTRY_ART_TIME_H, 18, false},
    {"entry_lbl_eject", "カード返却", 250, 100, 60, 40, 28, true},
    {"entry_lbl_use", "カードを使う", 20, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_use_reg", "登録して使う", 20, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_use_net", "ネット登録", 20, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_use_app", "申請中のカード", 20, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_use_inh", "引き継いで使う", 20, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_pilot_class", "クラス", ENTRY_ART_CARD_PANEL_X + 6, ENTRY_ART_CARD_PANEL_Y + 26, 36, 16, 20, false},
    {"entry_lbl_pilot_rank", "ランク", ENTRY_ART_CARD_PANEL_X + 6, ENTRY_ART_CARD_PANEL_Y + 50, 36, 16, 20, false},
    {"entry_lbl_pilot_score", "スコア", ENTRY_ART_CARD_PANEL_X + 6, ENTRY_ART_CARD_PANEL_Y + 74, 36, 16, 20, false},
    {"entry_lbl_robo_loading", "ロボット読込中", 240, 40, 60, 12, 18, true},
    // The card check's panels other than the pilot's: what the card in the reader (or none) is,
    // and what the player can do.
#define PANEL_WORDS(name, first, second)                                                                        \
    {"entry_lbl_" name, first, ENTRY_ART_CARD_PANEL_X, ENTRY_ART_CARD_PANEL_Y + 22, 160, 20, 32, true},          \
        {"entry_lbl_" name "2", second, ENTRY_ART_CARD_PANEL_X, ENTRY_ART_CARD_PANEL_Y + 56, 160, 16, 24, true}
    PANEL_WORDS("card_insert", "カードを挿入してください", "カードなしでもプレイできます"),
    PANEL_WORDS("card_new", "新しいカードです", "パイロットを登録して使えます"),
    PANEL_WORDS("card_app", "登録申請中のカードです", "申請が済むまでお待ちください"),
    PANEL_WORDS("card_old", "以前のカードです", "データを引き継いで使えます"),
    PANEL_WORDS("card_load", "カードを読み込んでいます", "しばらくお待ちください"),
    PANEL_WORDS("card_unuse", "カードは使用できません", "カードなしでプレイできます"),
#undef PANEL_WORDS
    // The first-win marks' words: what they are, left of them, and each mark's own (the day's at
    // its left end, the week's at its right: the button shows between them).
    {"entry_lbl_first_win", "初勝利", ENTRY_ART_FIRST_WIN_X - 36, ENTRY_ART_FIRST_WIN_Y, 22, 10, 16, false},
    {"entry_lbl_first_win_day", "デイリー", ENTRY_ART_FIRST_WIN_X - 14, ENTRY_ART_FIRST_WIN_Y, 16, 10, 12, true},
    {"entry_lbl_first_win_week", "ウィーク", ENTRY_ART_FIRST_WIN_X + 33, ENTRY_ART_FIRST_WIN_Y, 17, 10, 12, true},
    {"entry_lbl_nouse", "カードなし", 115, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_update", "カード更新", 210, ENTRY_ART_CARD_BUTTON_Y, 90, 40, 28, false, 1},
    {"entry_lbl_chara_decide", "確定", 240, 200, 72, 32, 28, false},
    {"entry_lbl_key_han", "半角", 4.0f + 22.5f * 0, 206, 21, 28, 20, true},
    {"entry_lbl_key_zen", "全角", 4.0f + 22.5f * 1, 206, 21, 28, 20, true},
    {"entry_lbl_key_h_kana", "ｶﾅ", 4.0f + 22.5f * 2, 206, 21, 28, 20, true},
    {"entry_lbl_key_k_kana", "カナ", 4.0f + 22.5f * 3, 206, 21, 28, 20, true},
    {"entry_lbl_key_kanji", "漢字", 4.0f + 22.5f * 4, 206, 21, 28, 20, true},
    {"entry_lbl_key_eng", "英数", 4.0f + 22.5f * 5, 206, 21, 28, 20, true},
    {"entry_lbl_key_kigo", "記号", 4.0f + 22.5f * 6, 206, 21, 28, 20, true},
    {"entry_lbl_key_delete", "削除", 4.0f + 22.5f * 7, 206, 21, 28, 20, true},
    {"entry_lbl_key_yaji_up", "↑", 4.0f + 22.5f * 8, 206, 21, 28, 24, true},
    {"entry_lbl_key_yaji_down", "↓", 4.0f + 22.5f * 9, 206, 21, 28, 24, true},
    {"entry_lbl_key_yaji_R", "→", 4.0f + 22.5f * 10, 206, 21, 28, 24, true},
    {"entry_lbl_key_yaji_L", "←", 4.0f + 22.5f * 11, 206, 21, 28, 24, true},
    {"entry_lbl_key_kettei", "確定", 4.0f + 22.5f * 12, 206, 21, 28, 20, true},
    {"entry_lbl_key_kojin", "個人", 4.0f + 22.5f * 13, 206, 21, 28, 20, true},
    {"entry_lbl_key_modoru", "戻る", 94, 206, 21, 28, 20, true},
    {"entry_lbl_yes", "はい", 40, 176, 100, 44, 32, false, 2},
    {"entry_lbl_no", "いいえ", 180, 176, 100, 44, 32, false, 2},
    {"entry_lbl_pin_correct", "訂正", ENTRY_ART_PIN_FN_X, 96, 76, 40, 28, true, 2},
    {"entry_lbl_pin_decide", "確定", ENTRY_ART_PIN_FN_X, ENTRY_ART_PIN_DECIDE_Y, 76, 40, 28, false, 2},
    {"entry_lbl_pin_cancel", "キャンセル", ENTRY_ART_PIN_FN_X, 184, 76, 40, 28, false, 2},
    // The game-point sizes' units: "GP" after the points, the credits' word before their
    // count (the digits are the size's own, right-aligned at its nodes).
    {"entry_lbl_gp_s", "GP", 20 + 68, 90 + 20, 12, 20, 22, false, 2},
    {"entry_lbl_gp_m", "GP", 120 + 68, 90 + 20, 12, 20, 22, false, 2},
    {"entry_lbl_gp_l", "GP", 220 + 68, 90 + 20, 12, 20, 22, false, 2},
    // The shortage band along a size's bottom edge.
    {"entry_lbl_gp_short_s", "クレジット不足", 20, 90 + 64, 80, 16, 18, false},
    {"entry_lbl_gp_short_m", "クレジット不足", 120, 90 + 64, 80, 16, 18, false},
    {"entry_lbl_gp_short_l", "クレジット不足", 220, 90 + 64, 80, 16, 18, false},
    {"entry_lbl_credit_s", "クレジット", 20 + 6, 90 + 50, 52, 20, 22, false, 2},
    {"entry_lbl_credit_m", "クレジット", 120 + 6, 90 + 50, 52, 20, 22, false, 2},
    {"entry_lbl_credit_l", "クレジット", 220 + 6, 90 + 50, 52, 20, 22, false, 2},
    // The mode select's special-movie button, in the menu's free eighth place (its word at
    // the size of the other entries' names).
    {ENTRY_ART_SP_LABEL, "スペシャルムービー", 0, 0, 0, 0, 28, false, 3},
};
constexpr uint32_t kInkLight = 0xFFFFFFFFu, kInkDark = 0xFF101828u, kInkDim = 0xFF8C8C8Cu;

const std::vector<TextArtPlaced>& placed_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (const EntryLabel& l : kLabels) {
            TextArtPlaced p;
            p.label = {l.sprite, l.text, l.size, entry_art_x(l.w), l.size + 12, l.dark ? kInkDark : kInkLight};
            p.x = entry_art_x(l.x);
            p.y = l.place == 1 ? entry_art_y(l.y) + 4 : entry_art_y(l.y) + (entry_art_y(l.h) - p.label.h) / 2;
            if (l.place == 3) {  // on the mode select's entry 7, as the other entries carry their names
                const MsArtRect r = ms_art_px(ms_art_entry_rect(7));
                p.label.w = 264;  // its name is the longest of the entries' (248 pixels)
                p.x = int(r.x) + 4;
                p.y = int(r.y) + 4;
            }
            out.push_back(p);
            if (l.place == 2) {  // the disabled button's word, grey on its dark cover
                p.label.sprite += "_off";
                p.label.ink = kInkDim;
                out.push_back(p);
            }
        }
        return out;
    }();
    return v;
}
}  // namespace

const std::vector<TextArtPlaced>& entry_art_labels() { return placed_labels(); }
const TextArtPlaced& entry_art_label(const char* sprite) { return text_art_find_placed(placed_labels(), sprite); }
bool entry_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    return text_art_add_placed(bank, "entry_labels", placed_labels(), font_of);
}

namespace {
// The header's titles by their sprite ids: the card entry's modes (the check, the
// registration and the update share one) and the mode select's.
const struct {
    uint32_t id;
    const char* text;
} kModeTitles[] = {
    {ENTRY_ART_TITLE_SELECT, "モード選択"}, {ENTRY_ART_TITLE_EXERCISE, "演習バトル"}, {0x400199, "カード確認"},
    {0x4001A2, "ゲームポイント"},          {0x4001A0, "キャラクター選択"},           {0x4001A6, "名前入力"},
    {0x40019A, "暗証番号入力"},            {0x40019B, "ネット登録"},                 {0x40019E, "カード再発行"},
    {0x40019D, "バージョンアップ"},        {ENTRY_ART_TITLE_RESULT, "リザルト"},
};
}  // namespace

TextArtPlaced entry_art_mode_title(uint32_t sprite) {
    TextArtPlaced p;
    p.label.sprite = "entry_title_" + std::to_string(sprite & 0xFFFF);
    p.label.text = "モード選択";
    for (const auto& t : kModeTitles)
        if ((t.id & 0xFFFF) == (sprite & 0xFFFF)) p.label.text = t.text;
    p.label.size = 24;
    p.label.w = 320;
    // The results' title on the plate's left part: the pages' next button stands over its
    // middle (the record window's outcome banner covers the left part while it is open).
    if ((sprite & 0xFFFF) == (ENTRY_ART_TITLE_RESULT & 0xFFFF)) p.label.w = 2 * (ENTRY_ART_RESULT_TITLE_MID - entry_art_x(ENTRY_ART_TITLE_X));
    p.label.h = 36;
    p.x = entry_art_x(ENTRY_ART_TITLE_X);
    p.y = entry_art_y(ENTRY_ART_TITLE_Y);
    return p;
}

bool entry_art_add_mode_titles(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> titles;
    for (const auto& t : kModeTitles) titles.push_back(entry_art_mode_title(t.id));
    const size_t first = bank.sprites.size();
    const bool ok = text_art_add_placed(bank, "entry_titles", titles, font_of);
    for (size_t i = 0; i < titles.size() && first + i < bank.sprites.size(); ++i) {
        const size_t at = kModeTitles[i].id & 0xFFFF;
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite there: keep it
        slot = bank.sprites[first + i];
        slot.name.clear();  // drawn by id
    }
    return ok;
}

uint32_t entry_art_lock_texel(int x, int y) {
    constexpr float c = ENTRY_ART_LOCK_SIZE / 2.0f, r = c - 2;
    const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c, d = std::sqrt(dx * dx + dy * dy);
    if (d > r) return 0;
    // The padlock: its body a white block in the lower half, the shackle a ring above it, a
    // dark keyhole in the body.
    const float u = dx / r, v = dy / r;  // -1..1
    const bool body = u > -0.42f && u < 0.42f && v > -0.08f && v < 0.5f;
    const float sd = std::sqrt(u * u + (v + 0.1f) * (v + 0.1f));
    const bool shackle = v < -0.05f && sd > 0.2f && sd < 0.32f;
    const bool keyhole = (u * u + (v - 0.14f) * (v - 0.14f) < 0.006f) || (std::fabs(u) < 0.03f && v > 0.14f && v < 0.34f);
    if ((body && !keyhole) || shackle) return 0xFFF4F4F4u;
    if (d > r - 14) return 0xFFD03030u;  // the ring
    return 0xE0202830u;
}

void entry_art_add_lock_mark(SprWriteBank& bank) {
    const int n = ENTRY_ART_LOCK_SIZE;
    std::vector<uint32_t> px(size_t(n) * size_t(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[size_t(y) * size_t(n) + size_t(x)] = entry_art_lock_texel(x, y);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(n), uint32_t(n), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("entry_lock");
    const size_t at = ENTRY_ART_LOCK_MARK & 0xFFFF;
    if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    SprWriteSprite& slot = bank.sprites[at];
    if (!slot.name.empty() || slot.width > 0) return;  // another art's sprite there: keep it
    slot = {"", tex, 0, 0, float(n), float(n)};
}

AetWPicture entry_art_operator_picture() { return {uint16_t(kOperatorW), uint16_t(kOperatorH), 1, {ENTRY_ART_OPERATOR_SPRITE}}; }

EntryArtBox entry_art_operator_box(float x, float y, float w, float h, float sx, float sy) {
    // Her height the place's, her width in the entry frame's proportion, centred across it.
    const float ph = h * sy, pw = ph * ENTRY_ART_OPERATOR_PIC_W / ENTRY_ART_OPERATOR_PIC_H;
    return {x * sx + (w * sx - pw) / 2, y * sy, pw, ph};
}

void entry_art_operator_in(float x, float y, float w, float h, float sx, float sy, int pic, int lips, AetWLayer* body,
                           AetWLayer* mouth) {
    const EntryArtBox at = entry_art_operator_box(x, y, w, h, sx, sy);
    const float px = at.x, py = at.y, pw = at.w, ph = at.h;
    if (body) {
        *body = aet_w_rect("body", pic, px / sx, py / sy, 16, 16);
        body->keys.scale_x = AetWTrack::constant(pw / (kOperatorW * sx));
        body->keys.scale_y = AetWTrack::constant(ph / (kOperatorH * sy));
    }
    // Her lips where the drawing puts them (45, 72 of its 100 x 190 units), as in the entry frame.
    if (mouth) *mouth = aet_w_rect("mouth", lips, (px + pw * 0.45f) / sx, (py + ph * 72 / 190) / sy, pw * 0.06f / sx, ph * 0.02f / sy);
}

uint32_t entry_art_countdown_colour(int stage) { return kCells[P_COUNT1 + (stage & 3)].colour; }
uint32_t entry_art_digit_colour(int) { return 0xFFF4F4F4u; }
bool entry_art_digit_lit(int d, int col, int row) {
    if (d < 0 || d > 9 || col < 0 || col > 2 || row < 0 || row > 4) return false;
    return kDigitGlyphs[d][row][col] == '#';
}

SprWriteBank entry_art_sprite_bank() {
    SprWriteBank bank;
    // Cells: 32 x 32 with the 16 x 16 sprite in the middle and its edge repeated around it.
    {
        std::vector<const char*> names;
        for (const auto& c : kCells) names.push_back(c.name);
        spr_w_add_cells(bank, "entry_cells", names, [](int c, uint32_t x, uint32_t y) {
            const uint32_t lx = x < 8 ? 0 : x > 23 ? 15 : x - 8, ly = y < 8 ? 0 : y > 23 ? 15 : y - 8;
            const bool edge = lx < 1 || ly < 1 || lx >= 15 || ly >= 15;
            return kCells[c].border && edge ? darker(kCells[c].colour) : kCells[c].colour;
        });
    }
    // Digits: 24 x 32, a 3 x 5 glyph of 6 x 6 cells from (3, 1), transparent around.
    {
        const uint32_t cw = 32, w = cw * 10, h = 40;
        std::vector<uint32_t> px(size_t(w) * h, 0);
        for (int d = 0; d < 10; ++d)
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col) {
                    if (!entry_art_digit_lit(d, col, row)) continue;
                    for (uint32_t y = 0; y < 6; ++y)
                        for (uint32_t x = 0; x < 6; ++x)
                            px[size_t(4 + 1 + row * 6 + y) * w + uint32_t(d) * cw + 4 + 3 + uint32_t(col) * 6 + x] =
                                entry_art_digit_colour(d);
                }
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(w, h, px));
        bank.textures.push_back(t);
        bank.texture_names.push_back("entry_digits");
    }
    while (bank.sprites.size() < size_t(kDigitIndex + 10)) bank.sprites.push_back({"", 0, 0, 0, 0, 0});
    for (int d = 0; d < 10; ++d) bank.sprites[size_t(kDigitIndex + d)] = {"", 1, float(d * 32 + 4), 4, 24, 32};
    return bank;
}

SprWriteBank entry_art_main_sprite_bank() {
    SprWriteBank bank;
    std::vector<uint32_t> px(32 * 32, ENTRY_ART_MAIN);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(32, 32, px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("entry_main");
    bank.sprites.push_back({"entry_main_bg", 0, 8, 8, 16, 16});
    return bank;
}

bool entry_art_add_gp_digits(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    struct Sheet {
        uint32_t first;  // the index of digit 0 in the bank
        int cell;        // the digits' character cell
    };
    static const Sheet kSheets[3] = {{0x71, ENTRY_ART_GP_DIGIT_CELL}, {0x86, ENTRY_ART_GP_BONUS_CELL}, {0xA0, ENTRY_ART_GP_DIGIT_CELL}};
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    // One row per sheet in a texture 512 wide, each digit in a box of its cell's size and a
    // margin for the outline (white ink, a dark edge 2 pixels wide, so the digits read on
    // the light, dark and lit plates alike).
    constexpr int kPad = 2;
    const int tw = 512, row_h = ENTRY_ART_GP_DIGIT_CELL + 2 * kPad;
    const int th = 3 * row_h;
    std::vector<uint32_t> px(size_t(tw) * size_t(th), 0);
    std::vector<SprWriteSprite> digits;
    for (int s = 0; s < 3; ++s) {
        const int cell = kSheets[s].cell, box_h = cell + 2 * kPad;
        for (int d = 0; d < 10; ++d) {
            const char text[2] = {char('0' + d), 0};
            const int w = f ? std::clamp(text_art_width(f, text, cell), 1, 48) : cell / 2;
            const int box_w = w + 2 * kPad, ox = d * 50, oy = s * row_h;
            std::vector<uint8_t> ink(size_t(box_w) * size_t(box_h), 0);
            if (f) ok = text_art_draw(f, text, cell, kPad, kPad, ink, box_w, box_h) && ok;
            for (int y = 0; y < box_h; ++y)
                for (int x = 0; x < box_w; ++x) {
                    int edge = 0;
                    for (int dy = -kPad; dy <= kPad; ++dy)
                        for (int dx = -kPad; dx <= kPad; ++dx) {
                            const int sx = x + dx, sy = y + dy;
                            if (sx >= 0 && sy >= 0 && sx < box_w && sy < box_h) edge = std::max(edge, int(ink[size_t(sy * box_w + sx)]));
                        }
                    if (!edge) continue;
                    const int a = ink[size_t(y * box_w + x)];
                    const uint32_t c = uint32_t(0x10 + (0xFF - 0x10) * a / 255);
                    px[size_t(oy + y) * size_t(tw) + size_t(ox + x)] = uint32_t(edge) << 24 | c << 16 | c << 8 | c;
                }
            char name[24];
            std::snprintf(name, sizeof name, "entry_gp_digit_%02X", unsigned(kSheets[s].first + uint32_t(d)));
            digits.push_back({name, 0, float(ox), float(oy), float(box_w), float(box_h)});
        }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(tw), uint32_t(th), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("entry_gp_digits");
    for (int s = 0; s < 3; ++s)
        for (int d = 0; d < 10; ++d) {
            const size_t at = kSheets[s].first + size_t(d);
            if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
            bank.sprites[at] = digits[size_t(s * 10 + d)];
            bank.sprites[at].texture = tex;
        }
    return ok;
}

std::vector<AetWScene> entry_art_sub_layout_bank() {
    AetWScene pad;
    pad.name = "unused_0";
    pad.comps = {AetWComp{}};
    return {pad, sub_scene()};
}

std::vector<AetWScene> entry_art_main_layout_bank() {
    Builder b;
    b.comp("bg", {rect("bg", P_MAIN, 0, 0, 320, 300)});
    return {b.done("entry_main")};
}

std::vector<int32_t> entry_art_voice_ids() {
    std::vector<int32_t> ids = {0x44015601, 0x4401560B, 0x44015615, 0x4401561F, 0x44015629, 0x4401562A,
                                0x4401562C, 0x44015633, 0x44015634, 0x44015636, 0x44015701, 0x44015702,
                                0x4401570B, 0x4401570C, 0x4401570D, 0x4401570E, 0x44015733, 0x44015740};
    const uint32_t sets[13] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x65, 0x66, 0x67, 0x68, 0x07, 0x69, 0x08, 0x6A};
    const uint32_t voices[5] = {0x42004F01, 0x43004201, 0x4200491F, 0x42004929, 0x42004203};
    for (uint32_t set : sets)
        for (uint32_t v : voices) ids.push_back(int32_t(v | set << 16));
    return ids;
}

// ---- The entry's touch-panel layouts of the main banks (the sub screens draw them).
namespace {

const std::vector<AetWMarker> kButtonMarks = {{10, "loop_st"}, {30, "loop_end"}, {40, "point"}, {50, "last"}};
const std::vector<AetWMarker> kKeyMarks = {{10, "on"}, {30, "off"}, {10, "loop_st"}, {40, "loop_end"}};

void button(Builder& b, const std::string& name, int pic, float x, float y, float w, float h,
            const std::vector<AetWMarker>& marks, const char* label) {
    b.labelled(name, {label}, framed("plate", pic, x, y, w, h), marks);
    b.labelled(name + "_black", {(std::string(label) + "_off").c_str()}, {rect("cover", P_TIME, x, y, w, h)}, marks);
}

AetWScene backdrop_scene() {
    Builder b;
    b.comp("bg", {rect("bg", P_MAIN, 0, 0, 320, 300)});
    b.comp("av_base", over({node("av_DM", 16, 40)}, framed("portrait", P_WINDOW, 8, 32, 96, 112)));
    b.region("t_voice", 8, 148, 96, 20);
    return b.done("entry_main");
}

// 0xB0001: the card check's buttons and the card-writing compositions of update and
// version-up.
AetWScene check_scene() {
    Builder b;
    b.comp("card_update_sta", framed("plate", P_INFO, 60, 80, 200, 60));
    b.comp("card_update_end", framed("plate", P_OPERATOR, 60, 80, 200, 60));
    b.comp("card_inheritance_sta", framed("plate", P_INFO, 60, 80, 200, 60));
    b.comp("card_inheritance_end", framed("plate", P_OPERATOR, 60, 80, 200, 60));
    // The check-card sub screen: its panels by the card's state (the pilot's panel in the
    // operator's colour, the others in the info colour), the eject and loading plates and the
    // three choice buttons with their covers.
    const char* const panels[8] = {"card_info_insert", "card_info_base",    "card_info_new",      "card_info_app",
                                   "card_info_old",    "card_dataload_sta", "card_dataload_sta2", "card_info_unuse"};
    for (int k = 0; k < 8; ++k) {
        std::vector<AetWLayer> panel = framed("panel", k == 1 ? P_OPERATOR : k == 7 ? P_TALK : P_INFO,
                                              ENTRY_ART_CARD_PANEL_X, ENTRY_ART_CARD_PANEL_Y, 160, 100);
        if (k == 1) {
            // The pilot's panel: the name in a dark band along its top, the difficulty at the
            // band's right; below, captioned rows: the class icon with the level, the rank
            // icon, the score.
            const float x = ENTRY_ART_CARD_PANEL_X, y = ENTRY_ART_CARD_PANEL_Y;
            panel = framed("panel", P_MAIN, x, y, 160, 100);
            panel = over({rect("band", P_HEADER, x + 2, y + 2, 156, 18)}, panel);
            // White on the dark panel, at the captions' size.
            const auto light = [](const char* n, float nx, float ny, float cell) {
                return aet_w_text(n, P_NODE, nx, ny, cell, 0xFFFFFFFFu);
            };
            panel = over({light("name_main_DM", x + 8, y + 6, 18), light("name2_main_DM", x + 8, y + 6, 18),
                          node("difficulty_DM", x + 136, y + 4), node("rank_DM", x + 48, y + 28),
                          light("lv_DM", x + 66, y + 28, 20), node("scrank_DM", x + 48, y + 52),
                          light("score_DM", x + 48, y + 74, 20)},
                         panel);
            b.labelled(panels[k], {"entry_lbl_pilot_class", "entry_lbl_pilot_rank", "entry_lbl_pilot_score"}, panel);
            continue;
        }
        static const char* const kWords[8][2] = {{"entry_lbl_card_insert", "entry_lbl_card_insert2"}, {},
                                                 {"entry_lbl_card_new", "entry_lbl_card_new2"},
                                                 {"entry_lbl_card_app", "entry_lbl_card_app2"},
                                                 {"entry_lbl_card_old", "entry_lbl_card_old2"},
                                                 {"entry_lbl_card_load", "entry_lbl_card_load2"},
                                                 {"entry_lbl_card_load", "entry_lbl_card_load2"},
                                                 {"entry_lbl_card_unuse", "entry_lbl_card_unuse2"}};
        b.labelled(panels[k], {kWords[k][0], kWords[k][1]}, panel);
    }
    // The update notice, the robot's loading plate and the eject button play out when their
    // moment has passed.
    b.comp("card_update_newc", {rect("note", P_TOUCH, 20, 40, 60, 12)});
    b.leaves();
    b.labelled("robo_loading", {"entry_lbl_robo_loading"}, {rect("loading", P_COUNT1, 240, 40, 60, 12)});
    b.leaves();
    b.labelled("card_eject", {"entry_lbl_eject"}, {rect("eject", P_COUNT2, 250, 100, 60, 40)});
    b.leaves();
    b.comp("boost_ticket", {rect("tickets", P_WINDOW, 20, 150, 120, 24)});
    const struct {
        const char* body;
        const char* cover;
        float x;
    } buttons[3] = {{"card_use", "card_use_black", 20}, {"card_nouse", "card_nouse_black", 115},
                    {"card_update", "card_update_black", 210}};
    for (const auto& bt : buttons) {
        if (bt.x == 115) {
            // With a card in, the no-card button shows no word of its own (the screen hides
            // its text plate): its body carries the word faintly, so the plate does not stand
            // blank; the bright word of the plate lies exactly over it when the choice is open.
            b.labelled(bt.body, {"entry_lbl_nouse"}, {rect("face", P_OPERATOR, bt.x, ENTRY_ART_CARD_BUTTON_Y, 90, 40)});
            b.scene.comps.back().layers.front().keys.opacity = AetWTrack::constant(ENTRY_ART_NOUSE_FAINT);
        } else {
            b.comp(bt.body, {rect("face", P_OPERATOR, bt.x, ENTRY_ART_CARD_BUTTON_Y, 90, 40)});
        }
        b.comp(bt.cover, {rect("cover", P_TIME, bt.x, ENTRY_ART_CARD_BUTTON_Y, 90, 40)});
    }
    // A registered card's "use" button, and the flash along a button's top edge as it opens.
    b.comp("card_use_reg", {rect("face", P_OPERATOR, 20, ENTRY_ART_CARD_BUTTON_Y, 90, 40)});
    for (const char* c : {"card_use_to_act", "card_use_to_act_y"})
        b.comp(c, {rect("flash", P_BALLOON, 20, ENTRY_ART_CARD_BUTTON_Y, 90, 4)});
    b.comp("card_update_to_act", {rect("flash", P_BALLOON, 210, ENTRY_ART_CARD_BUTTON_Y, 90, 4)});
    // The buttons' words, shown over the body by the screen as their own plates.
    static const char* const texts[][2] = {
        {"card_btn_txt_use", "entry_lbl_use"},         {"card_btn_txt_use_t", "entry_lbl_use_reg"},
        {"card_btn_txt_use_net", "entry_lbl_use_net"}, {"card_btn_txt_use_app", "entry_lbl_use_app"},
        {"card_btn_txt_use_inh", "entry_lbl_use_inh"}, {"card_btn_txt_nouse", "entry_lbl_nouse"},
        {"card_btn_txt_update02", "entry_lbl_update"}};
    for (const auto& t : texts) b.labelled(t[0], {t[1]}, {});
    // The first-win marks over the "use" button, after the word 初勝利: the "_on" marks red, the
    // "_off" marks yellow, each pair in one place so the shown one decides the colour; each
    // mark carries its word (デイリー, ウィーク) at its outer end.
    const float fx = ENTRY_ART_FIRST_WIN_X, fy = ENTRY_ART_FIRST_WIN_Y;
    b.labelled("first_win", {"entry_lbl_first_win", "entry_lbl_first_win_day", "entry_lbl_first_win_week"},
               {rect("day_on", P_COUNT3, fx - 14, fy, 28, 10), rect("day_off", P_COUNT1, fx - 14, fy, 28, 10),
                rect("week_on", P_COUNT3, fx + 28, fy, ENTRY_ART_FIRST_WIN_WEEK_W, 10),
                rect("week_off", P_COUNT1, fx + 28, fy, ENTRY_ART_FIRST_WIN_WEEK_W, 10)});
    b.region("t_c_use", 20, 180, 90, 40);
    b.region("t_c_nouse", 115, 180, 90, 40);
    b.region("t_c_update", 210, 180, 90, 40);
    b.region("t_c_eject", 250, 100, 60, 40);
    return b.done("entry_check");
}

// 0xB0002: the game-point sizes.
AetWScene gp_scene() {
    Builder b;
    const char* const sizes[3] = {"s", "m", "l"};
    const char* const big[3] = {"S", "M", "L"};
    for (int s = 0; s < 3; ++s) {
        const float x = 20.0f + 100.0f * float(s), y = 90, w = 80, h = 80;
        const std::string n = std::string("gp_btn_") + sizes[s];
        const std::string gp = std::string("entry_lbl_gp_") + sizes[s], credit = std::string("entry_lbl_credit_") + sizes[s];
        const std::string gp_off = gp + "_off", credit_off = credit + "_off";
        b.labelled(n, {gp.c_str(), credit.c_str()},
                   over({node(std::string(big[s]) + "_gp_DM", x + 60, y + 20), node(std::string(big[s]) + "_credit_DM", x + 60, y + 50)},
                        framed("plate", P_OPERATOR, x, y, w, h)));
        b.labelled(n + "_black", {gp_off.c_str(), credit_off.c_str()},
                   over({node(std::string(big[s]) + "_b_gp_DM", x + 60, y + 20),
                         node(std::string(big[s]) + "_b_credit_DM", x + 60, y + 50)},
                        framed("plate", P_TIME, x, y, w, h)));
        // Over the limit: the size's plate stays readable under a dimming cover.
        AetWLayer dim = rect("cover", P_TIME, x, y, w, h);
        dim.keys.opacity = AetWTrack::constant(0.6f);
        b.comp(n + "_black2", {dim});
        b.labelled(n + "_ON", {gp.c_str(), credit.c_str()},
                   over({node(std::string(big[s]) + "_on_gp_DM", x + 60, y + 20),
                         node(std::string(big[s]) + "_on_credit_DM", x + 60, y + 50)},
                        framed("plate", P_TOUCH, x, y, w, h)));
        b.comp(n + "_to_act", {rect("flash", P_BALLOON, x, y, w, 4)});
        b.labelled(std::string("gp_husoku_") + sizes[s], {(std::string("entry_lbl_gp_short_") + sizes[s]).c_str()},
                   {rect("short", P_COUNT3, x, y + h - 16, w, 16)});
        if (s > 0) {
            b.comp(std::string("gp_bonus_") + sizes[s], over({node(std::string(big[s]) + "_bonus_DM", x + 60, y - 14)},
                                                           {rect("bonus", P_COUNT2, x, y - 18, w, 16)}));
            b.comp(std::string("gp_flash_") + sizes[s], {rect("flash", P_BALLOON, x, y, w, h)});
        }
        b.region(std::string("t_circle_gp_btn_") + sizes[s], x, y, w, h);
    }
    b.comp("gp_add_stop", {rect("stop", P_COUNT3, 20, 172, 280, 8)});
    // The help window holds its title and three lines at the printer's size; it ends left of
    // the clock, which shows on this screen's bottom line. The title prints black on the
    // window's light top, the lines gold on a dark inset (gold on the light window hardly read).
    b.comp("gp_info", over({node("help_title_DM", 20 + ENTRY_ART_GP_HELP_W / 2, 184), node("help_main_DM", 20 + ENTRY_ART_GP_HELP_W / 2, 200),
                            rect("inset", P_HEADER, 24, ENTRY_ART_GP_HELP_INSET_Y, ENTRY_ART_GP_HELP_W - 8, 236 - ENTRY_ART_GP_HELP_INSET_Y)},
                           framed("plate", P_WINDOW, 20, 180, ENTRY_ART_GP_HELP_W, 58)));
    return b.done("entry_gp");
}

// 0xC0001: the character buttons (t_06 is not used).
AetWScene chara_scene() {
    Builder b;
    b.comp("av_base", over({node("av_DM", 124, 40)}, framed("portrait", P_WINDOW, 116, 32, 88, 100)));
    b.comp("guide", {rect("guide", P_HEADER, 0, 0, 320, 24)});
    b.labelled("btn_kettei", {"entry_lbl_chara_decide"}, framed("plate", P_OPERATOR, 240, 200, 72, 32));
    b.comp("btn_male", over({node("chara_m_DM", 4, 4)}, framed("plate", P_INFO, -16, -16, 32, 32)),
           {{10, "loop"}, {10, "loop_st"}, {40, "loop_end"}});
    b.comp("btn_female", over({node("chara_f_DM", 4, 4)}, framed("plate", P_TALK, -16, -16, 32, 32)),
           {{10, "loop"}, {10, "loop_st"}, {40, "loop_end"}});
    b.comp("btn_act", over({node("chara_m_a_DM", 4, 4)}, framed("plate", P_TOUCH, -16, -16, 32, 32)));
    b.comp("btn_flash", {rect("flash", P_BALLOON, -18, -18, 36, 36, 0, 20)});
    for (int n = 1; n <= 14; ++n) {
        if (n == 6) continue;
        const int i = n < 6 ? n - 1 : n - 2;  // 0..12
        const float x = i < 7 ? 12.0f + 40.0f * float(i) : 32.0f + 40.0f * float(i - 7);
        const float y = i < 7 ? 144.0f : 184.0f;
        char name[8];
        std::snprintf(name, sizeof name, "t_%02d", n);
        b.region(name, x, y, 32, 32);
    }
    b.region("t_kettei", 240, 200, 72, 32);
    return b.done("entry_chara");
}

// 0xC0002: the name keyboard (60 keys in 5 rows of 12, the function keys, ten cells).
AetWScene keyboard_scene() {
    Builder b;
    // The name's cells below the title plate, dark under the white letters typed.
    b.comp("waku", framed("cells", P_HEADER, ENTRY_ART_NAME_X, ENTRY_ART_NAME_Y, 240, 24));
    b.comp("n_waku_act", {rect("cursor", P_TOUCH, -12, 8, 20, 3)});
    // The label (the printer's 24) at 0.6, centred on its key.
    b.comp("btn_txt_base", over({scaled_node("txt_DM", -5, -7, 24, 0.6f)}, framed("key", P_HEADER, -11, -9, 22, 18)));
    static const char* const fn[14] = {"han", "zen", "h_kana", "k_kana", "kanji", "eng", "kigo",
                                       "delete", "yaji_up", "yaji_down", "yaji_R", "yaji_L", "kettei", "kojin"};
    static const char* const regions[14] = {"t_hankaku", "t_zenkaku", "t_h_kana", "t_k_kana", "t_kanji",
                                            "t_eng", "t_kigo", "t_delete", "t_yaji_up", "t_yaji_dawn",
                                            "t_yaji_R", "t_yaji_L", "t_kettei", "t_kojin"};
    static const char* const covers[14] = {"btn_han_black", "btn_zen_black", "btn_h_kana_black", "btn_k_kana_black",
                                           "btn_kanji_black", "btn_eng_black", "btn_kigo_black", "btn_delete_black",
                                           "btn_up_black", "btn_down_black", "btn_yaji_R_black", "btn_yaji_L_black",
                                           "btn_kettei_black", nullptr};
    for (int i = 0; i < 14; ++i) {
        const float x = 4.0f + 22.5f * float(i), y = 206, w = 21, h = 28;
        const std::string n = std::string("btn_") + fn[i];
        const std::string word = std::string("entry_lbl_key_") + fn[i];
        b.labelled(n, {word.c_str()}, framed("plate", P_INFO, x, y, w, h));
        if (i < 7) b.labelled(n + "_act", {word.c_str()}, framed("plate", P_TOUCH, x, y, w, h));
        if (covers[i]) b.comp(covers[i], {rect("cover", P_TIME, x, y, w, h)});
        b.region(regions[i], x, y, w, h);
    }
    b.labelled("btn_modoru", {"entry_lbl_key_modoru"}, framed("plate", P_INFO, 94, 206, 21, 28));
    b.labelled("btn_modoru_act", {"entry_lbl_key_modoru"}, framed("plate", P_TOUCH, 94, 206, 21, 28));
    for (int k = 0; k < 60; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "t_%c%02d", 'A' + k / 12, k % 12 + 1);
        b.region(name, ENTRY_ART_KEY_X + ENTRY_ART_KEY_DX * float(k % 12), ENTRY_ART_KEY_Y + ENTRY_ART_KEY_DY * float(k / 12),
                 24, 22);
    }
    for (int i = 0; i < 10; ++i) {
        char name[12];
        std::snprintf(name, sizeof name, "t_waku%02d", i + 1);
        b.region(name, ENTRY_ART_NAME_X + 24.0f * float(i), ENTRY_ART_NAME_Y, 24, 24);
    }
    return b.done("entry_keyboard");
}

// 0xC0003: the progress plates of registration, re-issue and card registration.
AetWScene status_scene() {
    Builder b;
    static const char* const comps[10] = {"orvix_regist", "orvix_registed", "orvix_regist_cancel",
                                          "orvix_regist_canceled", "card_reissue", "card_reissued",
                                          "card_reissue_cancel", "card_reissue_canceled", "card_regist", "card_registed"};
    for (int i = 0; i < 10; ++i)
        b.comp(comps[i], framed("plate", (i % 2) ? P_OPERATOR : P_INFO, 60, 90, 200, 60));
    return b.done("entry_status");
}

// 0xC0004: the yes/no confirmation.
AetWScene confirm_scene() {
    Builder b;
    b.comp("confirm_waku", over({node("titleB_DM", 160, 40), node("txtA_DM", 160, 70), node("txtB_DM", 160, 120)},
                                framed("window", P_WINDOW, 16, 30, 288, 130)));
    b.comp("confirm_title_orvix", {rect("title", P_TITLE, 16, 4, 160, 22)});
    b.comp("confirm_title_card_app", {rect("title", P_TITLE, 16, 4, 160, 22)});
    button(b, "btn_yes", P_OPERATOR, 40, 176, 100, 44, kButtonMarks, "entry_lbl_yes");
    button(b, "btn_no", P_COUNT3, 180, 176, 100, 44, kButtonMarks, "entry_lbl_no");
    b.region("t_yes", 40, 176, 100, 44);
    b.region("t_no", 180, 176, 100, 44);
    return b.done("entry_confirm");
}

// 0xC0005: the PIN keypad (7 8 9 / 4 5 6 / 1 2 3 / 0 on keys "t_a".."t_j").
AetWScene pin_scene() {
    Builder b;
    // The entered places' stars (the printer's 60, bottom-centred) at 0.4 inside the frame.
    b.comp("code_waku", over({scaled_node("num1_DM", 112, 66, 60, 0.4f), scaled_node("num2_DM", 142, 66, 60, 0.4f),
                              scaled_node("num3_DM", 172, 66, 60, 0.4f), scaled_node("num4_DM", 202, 66, 60, 0.4f)},
                             framed("stars", P_WINDOW, 100, 60, 120, 30)));
    button(b, "code_btn_teisei", P_COUNT2, ENTRY_ART_PIN_FN_X, 96, 76, 40, kKeyMarks, "entry_lbl_pin_correct");
    button(b, "code_btn_kettei", P_OPERATOR, ENTRY_ART_PIN_FN_X, ENTRY_ART_PIN_DECIDE_Y, 76, 40, kKeyMarks,
           "entry_lbl_pin_decide");
    button(b, "btn_cancel", P_COUNT3, ENTRY_ART_PIN_FN_X, 184, 76, 40, kButtonMarks, "entry_lbl_pin_cancel");
    // The key's digit (the printer's 26, bottom-centred) at 0.75 inside its key.
    b.comp("code_btn_s", over({scaled_node("txt_DM", -6, 0, 26, 0.75f)}, framed("key", P_HEADER, -20, -16, 40, 32)));
    b.comp("code_btn_s_black", {rect("cover", P_TIME, -20, -16, 40, 32)});
    b.comp("code_btn_s_ef", {rect("flash", P_BALLOON, 0, 0, 8, 8, 0, 12)});
    static const char* const keys[10] = {"t_a", "t_b", "t_c", "t_d", "t_e", "t_f", "t_g", "t_h", "t_i", "t_j"};
    for (int k = 0; k < 10; ++k) {
        const int col = k < 9 ? k % 3 : 1, row = k < 9 ? k / 3 : 3;
        b.region(keys[k], ENTRY_ART_PIN_KEY_X + 46.0f * float(col), ENTRY_ART_PIN_KEY_Y + 36.0f * float(row), 40, 32);
    }
    b.region("t_teisei", ENTRY_ART_PIN_FN_X, 96, 76, 40);
    b.region("t_kettei", ENTRY_ART_PIN_FN_X, ENTRY_ART_PIN_DECIDE_Y, 76, 40);
    b.region("t_cancel", ENTRY_ART_PIN_FN_X, 184, 76, 40);
    return b.done("entry_pin");
}

}  // namespace

std::vector<AetWScene> entry_art_touch_layout_bank(int bank) {
    if (bank == 11) return {backdrop_scene(), check_scene(), gp_scene()};
    return {backdrop_scene(), chara_scene(), keyboard_scene(), status_scene(), confirm_scene(), pin_scene()};
}

void entry_art_add_operator(SprWriteBank& bank) {
    gameseq_art_add_operator(bank);
    bank.sprites.back().name = ENTRY_ART_OPERATOR_SPRITE;
}
