// The lobby's and the game-setting screens' demo art.
#include "battle/gs_setting_art.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ui2d/text_art.h"
#include "ui2d/txt.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
// Nodes show the clear cell; regions have no picture at all (the last one).
const Cell kCells[] = {{"gset_clear", 0},           {"gset_frame", 0xFF203040u},  {"gset_header", 0xFF304868u},
                       {"gset_plate", 0xFF506080u}, {"gset_operator", 0xFF806040u}, {"gset_touch", 0xFFE0C080u},
                       {"gset_balloon", 0xFFF0F0F0u}, {"gset_start", 0xFF30B050u}, {"gset_black", 0xFF303030u},
                       {"gset_banner", 0xFFE0A020u}, {"gset_board", 0xFF182430u}, {"gset_green", 0xFF1E6430u},
                       {"gset_orange", 0xFFD07020u}, {"gset_yellow", 0xFFC0B020u}, {"gset_purple", 0xFF8040B0u},
                       {"gset_empty", 0xFF485058u},  {"gset_team0", 0xFF3060D0u},  {"gset_team1", 0xFFC03030u},
                       {"gset_decide", 0xFFE0E040u}, {"gset_yellow_dim", 0xFF585020u}, {"gset_purple_dim", 0xFF3C2454u},
                       {"gset_mouth", 0xFFE05060u}, {"gset_title", 0xFF203858u}};
// The screens' backdrop under the frame (romtool appends it to the bank by this name).
constexpr const char* kBackdropSprite = "gset_backdrop_art";
constexpr int kBackdropW = 256, kBackdropH = 150;
enum Pic {
    P_CLEAR, P_FRAME, P_HEADER, P_PLATE, P_OPERATOR, P_TOUCH, P_BALLOON, P_START, P_BLACK, P_BANNER, P_BOARD,
    P_GREEN, P_ORANGE, P_YELLOW, P_PURPLE, P_EMPTY, P_TEAM0, P_TEAM1, P_DECIDE, P_YELLOW_DIM, P_PURPLE_DIM, P_MOUTH,
    P_TITLE, P_REGION, P_BACKDROP
};
constexpr int kCellCount = int(sizeof kCells / sizeof kCells[0]);
// The titles' words, at the indexes in sprite bank 79 the screens draw in "title_txt_DM".
struct Title {
    int index;
    const char* text;
};
constexpr int kTitleLast = 182;
const Title kTitles[] = {{17, "出撃ロビー"}, {18, "クランロビー"}, {182, "店内ロビー"}, {19, "陣営選択"}, {181, "エントリー受付"}};
constexpr float kTitleNodeX = 8, kTitleNodeY = 3;  // design units, in the title plate
constexpr uint32_t kInk = 0xFFFFFFFFu, kInkDim = 0xFF8C8C8Cu, kInkDark = 0xFF182028u;

AetWLayer rect(const std::string& name, int pic, const GsetArtRect& r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> pics;
    // The operator is our own picture of her (romtool appends it to the bank by this name).
    for (const Cell& c : kCells)
        pics.push_back(&c == &kCells[P_OPERATOR] ? AetWPicture{GSET_ART_OPERATOR_W, GSET_ART_OPERATOR_H, 1, {GSET_ART_OPERATOR_SPRITE}}
                                                 : AetWPicture{16, 16, 1, {c.name}});
    pics.push_back({16, 16, 1, {}});
    pics.push_back({uint16_t(kBackdropW), uint16_t(kBackdropH), 1, {kBackdropSprite}});
    return pics;
}

AetWScene pad(int index) {
    AetWScene s;
    s.name = "unused_" + std::to_string(index);
    s.comps = {AetWComp{}};
    return s;
}

AetWSceneBuilder builder() { return AetWSceneBuilder({{5, "loop_st"}, {30, "loop_end"}, {40, "out"}, {50, "end"}}); }

AetWScene finish(AetWSceneBuilder& b, const char* name) {
    AetWScene s = b.done(name, pictures());
    aet_w_stretch(s, GSET_ART_SX, GSET_ART_SY, 1024, 600);
    return s;
}

// A member's panel around its place's centre: the colour plate, its name, second line,
// area and rank nodes (suffix names the colour the screens bind).
// `half` the plate's half height: the team lists' rows are thinner than the lobby's places;
// `half_w` its half width (the team lists' places are narrower: their panels stay on the
// screen), the avatar, rank and name moving in with its left end.
// The lobby centres a name on its node's cell: that node stands where the cell's middle is
// the middle of the name's space (between the rank and the second line), so a long name
// stays on the plate; the other screens print from the node's left.
std::vector<AetWLayer> panel(const std::string& suffix, int pic, bool entry_names = false, float half = GSET_ART_PANEL_HALF,
                             bool centred_name = false, float half_w = 48) {
    const std::string second = entry_names && suffix != "green" ? "orange" : suffix;
    const float top = -half + 1, in = 48 - half_w;
    const float pictures = half == GSET_ART_PANEL_HALF ? -half : -half + 1 / GSET_ART_SY;
    const float name_x = centred_name ? GSET_ART_NAME_MIDDLE - 8 / GSET_ART_SX : GSET_ART_NAME_LEFT + in;
    return {aet_w_text("name_" + suffix + "_DM", P_CLEAR, name_x, top, 8), aet_w_text("name2nd_clan_" + second + "_DM", P_CLEAR, 10, top, 8),
            aet_w_text("area_" + suffix + "_DM", P_CLEAR, 10, half > 5 ? 0 : top, 8),
            aet_w_text("chara_" + suffix + "_DM", P_CLEAR, GSET_ART_AVATAR_X + in, pictures, 8),
            aet_w_text("rank_" + suffix + "_DM", P_CLEAR, GSET_ART_RANK_X + in, pictures, 8),
            aet_w_rect("plate", pic, -half_w, -half, 2 * half_w, 2 * half)};
}

// A word centred on the plate of a finished scene's composition (kept at its own size).
void word(AetWScene& s, const char* comp, const char* sprite, const char* text, uint32_t ink, std::vector<TextArtPlaced>* out,
          int size = 24) {
    TextArtPlaced p;
    p.label.sprite = sprite;
    p.label.text = text;
    p.label.size = size;
    p.label.ink = ink;
    if (text_art_label_plate(s, comp, &p) && out) out->push_back(p);
}

// The member markers of a screen: this cabinet's pilot's (a pointer at its panel's side) and
// the same clan's (a star on the panel's end), each its sign on a gold plate. The team lists'
// pointers stand at their panels' inner ends: the left team's points left, the right team's
// right.
void marker_words(AetWScene& s, const std::vector<const char*>& own, const std::string& tag, std::vector<TextArtPlaced>* out) {
    for (const char* comp : own) {
        const std::string c = comp;
        const bool right = c.size() > 2 && c.compare(c.size() - 2, 2, "_r") == 0;
        const bool left = c.size() > 2 && c.compare(c.size() - 2, 2, "_l") == 0;
        word(s, comp, ("gset_lbl_own_" + tag + (right ? "_r" : "")).c_str(), left ? "◀" : "▶", kInkDark, out, left || right ? 12 : 16);
    }
    word(s, "team_friend", ("gset_lbl_friend_" + tag).c_str(), "★", kInkDark, out, 14);
}

AetWScene hub_scene(std::vector<TextArtPlaced>* labels) {
    AetWSceneBuilder b = builder();
    // The backdrop down to the screen's bottom edge.
    AetWLayer backdrop = aet_w_rect("frame", P_BACKDROP, 0, 0, 0, 0);
    backdrop.keys.scale_x = AetWTrack::constant(320.0f / kBackdropW);
    backdrop.keys.scale_y = AetWTrack::constant(300.0f / kBackdropH);
    b.comp("waku", {backdrop});
    b.comp("hedda_base", {aet_w_rect("header", P_HEADER, 0, 0, 320, 22)});
    b.comp("title_base", {aet_w_rect("title", P_TITLE, 6, 2, 120, 18)});
    // The title's word is a sprite drawn at its own size from the node's top left.
    b.comp("title_text", {aet_w_text("title_txt_DM", P_CLEAR, kTitleNodeX, kTitleNodeY, 8)});
    const GsetArtRect& op = GSET_ART_OPERATOR;
    AetWLayer figure = rect("operator", P_OPERATOR, op);
    figure.keys.scale_x = AetWTrack::constant(op.w / float(GSET_ART_OPERATOR_W));
    figure.keys.scale_y = AetWTrack::constant(op.h / float(GSET_ART_OPERATOR_H));
    b.comp("ope01_loop", {figure});
    b.comp("ope01_touch", {aet_w_rect("touch", P_TOUCH, op.x, op.y + op.h - 2, op.w, 2)});
    // Her lips, where the picture has them (its 100 x 190 units: 46..54 across, 73 down).
    b.comp("ope01_talk", {aet_w_rect("talk", P_MOUTH, op.x + op.w * 0.44f, op.y + op.h * 73 / 190, op.w * 0.12f, 1.2f)});
    for (const char* h : {"hukidasi", "hukidasi_g"})
        b.comp(h, {aet_w_text("hukidasi_DM", P_CLEAR, GSET_ART_BALLOON_TEXT_X, GSET_ART_BALLOON_TEXT_Y, 8, 0xFF000000u), aet_w_rect("balloon", P_BALLOON, 46, 26, 186, 28)});
    b.comp("time_base", {aet_w_text("count_DM", P_CLEAR, GSET_ART_COUNT_X, GSET_ART_COUNT_Y, 8), aet_w_rect("time", P_PLATE, 250, 26, 66, 20)});
    for (const char* c : {"time_count_01", "time_count_02", "time_count_03", "time_count_04"})
        b.comp(c, {aet_w_rect("count", P_BANNER, 250, 48, 66, 6)});
    b.comp("btn_start", {rect("start", P_START, GSET_ART_START)});
    b.comp("btn_black_start", {rect("black", P_BLACK, GSET_ART_START)});
    // The closing banner is built paused at its first frame for the lobby's whole time:
    // it comes in from the second frame, once the lobby closes and it plays.
    AetWLayer banner = aet_w_rect("banner", P_BANNER, 60, 100, 200, 40);
    banner.start = 1;
    b.comp("trial_end", {banner});
    b.region(rect("t_02", P_REGION, GSET_ART_START));
    b.region(rect("t_op", P_REGION, GSET_ART_OPERATOR));
    AetWScene s = finish(b, "gset_hub");
    word(s, "btn_start", "gset_lbl_start", "開始", kInk, labels);
    word(s, "btn_black_start", "gset_lbl_start_off", "開始", kInkDim, labels);
    word(s, "trial_end", "gset_lbl_closed", "受付終了", kInkDark, labels, 28);
    // Its word comes in with the banner (paused at its first frame for the lobby's time).
    for (const AetWLayer& c : s.comps.back().layers)
        if (c.kind == 3 && c.name == "trial_end") s.comps[size_t(c.item)].layers.front().start = 1;
    return s;
}

GsetArtRect place(int index, bool ten) { return gset_art_lobby_place(index, ten); }

AetWScene lobby_scene(std::vector<TextArtPlaced>* labels) {
    AetWSceneBuilder b = builder();
    b.comp("base", {aet_w_rect("board", P_BOARD, 58, 56, 204, 136)});
    b.comp("base10", {aet_w_rect("board", P_BOARD, 58, 89, 204, 104)});
    b.comp("orange_noentry", {aet_w_rect("empty", P_EMPTY, -48, -5, 96, 10)});
    b.comp("green", panel("green", P_GREEN, false, GSET_ART_PANEL_HALF, true));
    b.comp("orange", panel("orange", P_ORANGE, false, GSET_ART_PANEL_HALF, true));
    b.comp("team_friend", {aet_w_rect("friend", P_BANNER, 40, -5, 6, 10)});
    b.comp("player_clan_lobby_avator", {aet_w_rect("avatar", P_BANNER, -58, -6, 10, 12)});
    for (const char* lv : {"LV_normal", "LV_hard", "LV_veryhard", "LV_superhard"})
        b.comp(lv, {aet_w_rect("level", P_BANNER, 130, 26, 60, 20)});
    for (int i = 0; i < 20; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "t_position%02d", i + 1);
        b.region(rect(name, P_REGION, place(i, false)));
    }
    for (int i = 0; i < 10; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "t_position%03d", i + 1);
        b.region(rect(name, P_REGION, place(i, true)));
    }
    AetWScene s = finish(b, "gset_lobby");
    marker_words(s, {"player_clan_lobby_avator"}, "lobby", labels);
    // The co-operative battle's difficulty on its plate, in the grade bands' names.
    const char* const levels[4][2] = {{"LV_normal", "NORMAL"}, {"LV_hard", "HARD"}, {"LV_veryhard", "VERY HARD"},
                                      {"LV_superhard", "SUPER HARD"}};
    for (const auto& lv : levels) word(s, lv[0], (std::string("gset_lbl_") + lv[0]).c_str(), lv[1], kInkDark, labels, 22);
    return s;
}

AetWScene team_scene(std::vector<TextArtPlaced>* labels) {
    AetWSceneBuilder b = builder();
    b.comp("info_base", {aet_w_text("time_DM", P_CLEAR, 262, 30, 8), aet_w_text("player_clan_team01_DM", P_CLEAR, 94, 62, 8),
                         aet_w_text("player_clan_team02_DM", P_CLEAR, 162, 62, 8), aet_w_rect("time", P_PLATE, 250, 26, 66, 20),
                         aet_w_rect("list", P_BOARD, 90, 58, 140, 136)});
    const char* const buttons[2] = {"btn_vova", "btn_ziv"};
    for (int t = 0; t < 2; ++t) {
        b.comp(buttons[t], {rect("team", t == 0 ? P_TEAM0 : P_TEAM1, GSET_ART_TEAM[t])});
        b.comp(std::string(buttons[t]) + "_black", {rect("black", P_BLACK, GSET_ART_TEAM[t])});
    }
    b.comp("btn_reset", {rect("reset", P_PLATE, GSET_ART_RESET)});
    b.comp("btn_reset_black", {rect("black", P_BLACK, GSET_ART_RESET)});
    b.comp("btn_kakutei", {rect("decide", P_DECIDE, GSET_ART_DECIDE)});
    b.comp("btn_kakutei_black", {rect("black", P_BLACK, GSET_ART_DECIDE)});
    b.comp("trial_vova", {aet_w_rect("banner", P_TEAM0, 60, 100, 200, 40)});
    b.comp("trial_ziv", {aet_w_rect("banner", P_TEAM1, 60, 100, 200, 40)});
    // The team lists' rows are 9.5 units apart: their panels and markers leave a gap between.
    b.comp("green_l", panel("green", P_GREEN, false, GSET_ART_TEAM_HALF, false, GSET_ART_TEAM_HALF_W));
    b.comp("green_r", panel("green", P_GREEN, false, GSET_ART_TEAM_HALF, false, GSET_ART_TEAM_HALF_W));
    b.comp("yellow", panel("yellow", P_YELLOW, false, GSET_ART_TEAM_HALF, false, GSET_ART_TEAM_HALF_W));
    b.comp("purple", panel("purple", P_PURPLE, false, GSET_ART_TEAM_HALF, false, GSET_ART_TEAM_HALF_W));
    b.comp("no_entry_chara", {aet_w_rect("empty", P_EMPTY, -38, -3, 76, 6)});
    b.comp("yellow_noentry", {aet_w_rect("empty", P_YELLOW_DIM, -40, -4, 80, 8)});
    b.comp("purple_noentry", {aet_w_rect("empty", P_PURPLE_DIM, -40, -4, 80, 8)});
    b.comp("team_friend", {aet_w_rect("friend", P_BANNER, 40, -5, 6, 10)});
    // The own pilot's pointer at the panel's inner end, pointing at it (the left team's
    // places start at the screen's edge), as high as the row.
    const float mark_w = 8, inner = GSET_ART_TEAM_HALF_W;
    b.comp("player_clan_team_avator_l", {aet_w_rect("avatar", P_BANNER, inner, -GSET_ART_TEAM_HALF, mark_w, 2 * GSET_ART_TEAM_HALF)});
    b.comp("player_clan_team_avator_r",
           {aet_w_rect("avatar", P_BANNER, -inner - mark_w, -GSET_ART_TEAM_HALF, mark_w, 2 * GSET_ART_TEAM_HALF)});
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 10; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, t == 0 ? "t_position_vova%02d" : "t_position_ziv%02d", i + 1);
            b.region(aet_w_rect(name, P_REGION, t == 0 ? 2 : 234, float(100 + 9.5f * i), 84, 9));
        }
    b.region(rect("t_btn_vova", P_REGION, GSET_ART_TEAM[0]));
    b.region(rect("t_btn_ziv", P_REGION, GSET_ART_TEAM[1]));
    b.region(rect("t_btn_reset", P_REGION, GSET_ART_RESET));
    b.region(rect("t_btn_kakutei", P_REGION, GSET_ART_DECIDE));
    b.region(rect("t_op", P_REGION, GSET_ART_OPERATOR));
    AetWScene s = finish(b, "gset_team");
    marker_words(s, {"player_clan_team_avator_l", "player_clan_team_avator_r"}, "team", labels);
    word(s, "btn_vova", "gset_lbl_vova", "VOVA", kInk, labels, 28);
    word(s, "btn_vova_black", "gset_lbl_vova_off", "VOVA", kInkDim, labels, 28);
    word(s, "btn_ziv", "gset_lbl_ziv", "ZIV", kInk, labels, 28);
    word(s, "btn_ziv_black", "gset_lbl_ziv_off", "ZIV", kInkDim, labels, 28);
    word(s, "btn_reset", "gset_lbl_reset", "リセット", kInk, labels);
    word(s, "btn_reset_black", "gset_lbl_reset_off", "リセット", kInkDim, labels);
    word(s, "btn_kakutei", "gset_lbl_decide", "決定", kInkDark, labels);
    word(s, "btn_kakutei_black", "gset_lbl_decide_off", "決定", kInkDim, labels);
    word(s, "trial_vova", "gset_lbl_in_vova", "VOVA 所属", kInk, labels, 28);
    word(s, "trial_ziv", "gset_lbl_in_ziv", "ZIV 所属", kInk, labels, 28);
    return s;
}

AetWScene entry_scene(std::vector<TextArtPlaced>* labels) {
    AetWSceneBuilder b = builder();
    b.comp("base", {aet_w_rect("board", P_BOARD, 58, 56, 204, 136)});
    b.comp("base10", {aet_w_rect("board", P_BOARD, 58, 56, 204, 136)});
    b.comp("info_time", {aet_w_text("time_DM", P_CLEAR, 262, 30, 8), aet_w_rect("time", P_PLATE, 250, 26, 66, 20)});
    b.comp("info_entrynum", {aet_w_text("entrynum_DM", P_CLEAR, 254, 52, 8), aet_w_text("entrynum_mini_DM", P_CLEAR, 288, 52, 8),
                             aet_w_rect("count", P_PLATE, 250, 48, 66, 18)});
    b.comp("info_l_member_non", {aet_w_rect("banner", P_EMPTY, 60, 196, 170, 30)});
    b.comp("info_l_member_confi", {aet_w_rect("banner", P_BANNER, 60, 196, 170, 30)});
    b.comp("green", panel("green", P_GREEN, true));
    b.comp("e_color", panel("e_color", P_ORANGE, true));
    b.comp("e_color_noentry", {aet_w_rect("empty", P_EMPTY, -48, -6, 96, 12)});
    b.comp("team_friend", {aet_w_rect("friend", P_BANNER, 40, -5, 6, 10)});
    b.comp("player_clan_entryinfo_avator", {aet_w_rect("avatar", P_BANNER, -58, -6, 10, 12)});
    AetWScene s = finish(b, "gset_entry");
    marker_words(s, {"player_clan_entryinfo_avator"}, "entry", labels);
    word(s, "info_l_member_non", "gset_lbl_short", "人数不足", kInk, labels);
    word(s, "info_l_member_confi", "gset_lbl_fixed", "出撃メンバー確定", kInkDark, labels);
    return s;
}

std::vector<AetWScene> layout_bank(std::vector<TextArtPlaced>* labels) {
    AetWScene hub = hub_scene(labels), team = team_scene(labels), entry = entry_scene(labels);
    return {pad(0), hub, pad(2), lobby_scene(labels), team, pad(5), entry};
}

}  // namespace

std::vector<AetWScene> gset_art_layout_bank() { return layout_bank(nullptr); }

GsetArtRect gset_art_lobby_place(int index, bool ten) {
    // Ten places start under the sortie lobby's line on the operation's difficulty (printed
    // at pixel row 160) and end above the start button.
    const int rows = ten ? 5 : 10, c = index / rows, r = index % rows;
    return {float(62 + 100 * c), float(ten ? 93 + 22 * r : 60 + 13 * r), 96, 12};
}

const std::vector<TextArtPlaced>& gset_art_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        layout_bank(&out);
        return out;
    }();
    return v;
}

TextArtPlaced gset_art_digit(int d) {
    TextArtPlaced p;
    p.label.sprite = "gset_digit_" + std::to_string(d);
    p.label.text = std::to_string(d);
    p.label.size = GSET_ART_DIGIT_SIZE;
    p.label.h = GSET_ART_DIGIT_SIZE;
    p.label.ink = kInk;
    return p;
}

TextArtPlaced gset_art_difficulty(int difficulty) {
    static const char* const kWords[4] = {"NORMAL", "HARD", "VERY HARD", "SUPER HARD"};
    TextArtPlaced p;
    p.label.sprite = "gset_difficulty_" + std::to_string(difficulty);
    p.label.text = kWords[difficulty < 0 ? 0 : difficulty > 3 ? 3 : difficulty];
    p.label.size = GSET_ART_DIFFICULTY_SIZE;
    p.label.w = 72;
    p.label.h = GSET_ART_DIFFICULTY_SIZE + 4;
    p.label.ink = 0xFFF2DB34u;
    return p;
}

TextArtPlaced gset_art_title(int index) {
    TextArtPlaced p;
    for (const Title& t : kTitles)
        if (t.index == index) p.label.text = t.text;
    p.label.sprite = "gset_title_" + std::to_string(index);
    p.label.size = 24;
    p.label.w = 360;
    p.label.h = 32;
    p.label.ink = kInk;
    p.x = int(kTitleNodeX * GSET_ART_SX);
    p.y = int(kTitleNodeY * GSET_ART_SY);
    return p;
}

SprWriteBank gset_art_sprite_bank(FitFont* (*font_of)(int file), bool* words_ok) {
    SprWriteBank bank;
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "gset_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    // The titles at the indexes the screens draw them by (17..19, 181, 182), the cells that
    // stood there moved past 19 (the layouts name the cells), the buttons' words after.
    const std::vector<SprWriteSprite> cells = bank.sprites;
    std::vector<TextArtPlaced> words;
    for (const Title& t : kTitles) words.push_back(gset_art_title(t.index));
    bool ok = text_art_add_placed(bank, "gset_titles", words, font_of);
    const std::vector<SprWriteSprite> titles(bank.sprites.begin() + long(cells.size()), bank.sprites.end());
    bank.sprites.assign(kTitleLast + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    for (size_t i = 0; i < cells.size(); ++i) bank.sprites[i < 17 ? i : i + 3] = cells[i];
    for (size_t i = 0; i < titles.size(); ++i) {
        bank.sprites[size_t(kTitles[i].index)] = titles[i];
        bank.sprites[size_t(kTitles[i].index)].name.clear();  // drawn by id
    }
    static_assert(kCellCount + 3 <= GSET_ART_DIGIT_FIRST, "the cells end before the digits");
    static_assert(GSET_ART_DIGIT_FIRST + 10 <= GSET_ART_DIFFICULTY_FIRST && GSET_ART_DIFFICULTY_FIRST + 4 <= 181,
                  "the digits and the difficulty words end before the entry wait's title");
    // The digits and the difficulty words at their ids, like the titles: every digit's box
    // as wide as the widest digit's advance, the digit centred in it.
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    int advance = GSET_ART_DIGIT_SIZE / 2;
    if (f)
        for (int d = 0; d < 10; ++d) advance = std::max(advance, text_art_width(f, std::to_string(d).c_str(), GSET_ART_DIGIT_SIZE));
    std::vector<TextArtPlaced> fixed;
    for (int d = 0; d < 10; ++d) {
        fixed.push_back(gset_art_digit(d));
        fixed.back().label.w = advance;
    }
    for (int d = 0; d < 4; ++d) fixed.push_back(gset_art_difficulty(d));
    const size_t before = bank.sprites.size();
    ok = text_art_add_placed(bank, "gset_numbers", fixed, font_of) && ok;
    for (size_t i = 0; i < fixed.size(); ++i) {
        const size_t at = size_t(i < 10 ? GSET_ART_DIGIT_FIRST + int(i) : GSET_ART_DIFFICULTY_FIRST + int(i - 10));
        bank.sprites[at] = bank.sprites[before + i];
        bank.sprites[at].name.clear();  // drawn by id
    }
    bank.sprites.resize(before);
    ok = text_art_add_placed(bank, "gset_labels", gset_art_labels(), font_of) && ok;
    spr_w_add_backdrop(bank, kBackdropSprite, kBackdropW, kBackdropH);
    if (words_ok) *words_ok = ok;
    return bank;
}
