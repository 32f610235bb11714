// The player record window's demo art.
#include "screens/gameseq/gsrw_art.h"

#include <cmath>
#include <string>
#include <tuple>

#include "screens/gameseq/gsrw_cells.h"
#include "render/spr.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {{"gsrw_table", GSRW_ART_TABLE},   {"gsrw_blue", GSRW_ART_BLUE},       {"gsrw_red", GSRW_ART_RED},
                       {"gsrw_green", GSRW_ART_GREEN},   {"gsrw_friend", GSRW_ART_FRIEND},   {"gsrw_node", 0},
                       {"gsrw_medal", GSRW_ART_MEDAL},   {"gsrw_mvp", GSRW_ART_MVP},         {"gsrw_win", GSRW_ART_WIN},
                       {"gsrw_lose", GSRW_ART_LOSE},     {"gsrw_empty", GSRW_ART_EMPTY},     {"gsrw_index", GSRW_ART_INDEX},
                       {"gsrw_row_blue", GSRW_ART_ROW_BLUE}, {"gsrw_row_red", GSRW_ART_ROW_RED}, {"gsrw_window", GSRW_ART_WINDOW},
                       {"gsrw_edge", 0xFFD8E0F0u}};
enum Pic {
    P_TABLE, P_BLUE, P_RED, P_GREEN, P_FRIEND, P_NODE, P_MEDAL, P_MVP, P_WIN, P_LOSE, P_EMPTY, P_INDEX,
    P_ROW_BLUE, P_ROW_RED, P_WINDOW, P_EDGE, P_REGION
};

constexpr float kButton = 24;  // the chat and friend buttons: the code's touch squares at the plate's top corners

// A plate at (x, y): a light edge around the team colour, the name node in the middle row
// (its clear cell lets the layout reach the node's callback), clear of the buttons above and
// the medals below.
std::vector<AetWLayer> plate(const char* node, int pic, float x, float y) {
    const float w = GSRW_ART_W, h = GSRW_ART_H, i = GSRW_ART_NAME_INSET;
    return {aet_w_text(node, P_NODE, x + i, y + kButton + 3, GSRW_ART_NAME_CELL), aet_w_rect("plate", pic, x + 2, y + 2, w - 4, h - 4),
            aet_w_rect("edge", P_EDGE, x, y, w, h)};
}

// A list row about its centre (half sizes rw, rh): the name and the figures at their columns
// from the row's left edge; the place column is the table's, its numbers showing through.
std::vector<AetWLayer> list_row(int pic, float rw, float rh, float name_x, float kills_x, float downs_x, float score_x) {
    return {aet_w_text("name_DM", P_NODE, -rw + name_x, -6, 10), aet_w_text("kill_DM", P_NODE, -rw + kills_x, -6, 10),
            aet_w_text("death_DM", P_NODE, -rw + downs_x, -6, 10), aet_w_text("score_DM", P_NODE, -rw + score_x, -6, 10),
            aet_w_rect("row", pic, -rw + name_x - 8, -rh, 2 * rw - name_x + 8, 2 * rh)};
}

// The details window over the list's middle, its name on top and the close button in its
// top-right corner (the close region there too). Under the name, a row per weapon slot: its
// caption's strip and the weapon's name node.
void add_details_window(AetWSceneBuilder& b) {
    {
        const float wx = GSRW_ART_WIN_X, wy = GSRW_ART_WIN_Y;
        std::vector<AetWLayer> win = {aet_w_text("win_name_DM", P_NODE, 340, 190, 16), aet_w_text("win_tag_DM", P_NODE, 560, 186, 16)};
        const char* const kSlots[5] = {"win_main_DM", "win_sub_DM", "win_extra_DM", "win_spe_DM", "win_ba_DM"};
        for (int k = 0; k < 5; ++k) {
            const float ry = wy + GSRW_ART_WIN_ROW_Y + GSRW_ART_WIN_ROW_PITCH * float(k);
            win.push_back(aet_w_text(kSlots[k], P_NODE, wx + GSRW_ART_WIN_NAME_X, ry + 8, 14));
            win.push_back(aet_w_rect("caption", P_INDEX, wx + 16, ry, GSRW_ART_WIN_CAPTION_W, GSRW_ART_WIN_ROW_H));
        }
        win.push_back(aet_w_rect("window", P_WINDOW, wx, wy, 400, 240));
        win.push_back(aet_w_rect("edge", P_EDGE, wx - 2, wy - 2, 404, 244));
        b.comp("win", win);
    }
    b.comp("win_btn_close", {aet_w_rect("close", P_FRIEND, 672, 186, 32, 32)});
    b.region(aet_w_rect("t_m_close", P_REGION, 672, 186, 32, 32));
}

}  // namespace

AetWScene gsrw_art_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}});
    const float w = GSRW_ART_W, h = GSRW_ART_H, y = GSRW_ART_Y, own = GSRW_ART_OWN_X, other = GSRW_ART_OTHER_X;
    b.comp("table", {aet_w_rect("table", P_TABLE, GSRW_ART_TABLE_X, GSRW_ART_TABLE_Y, GSRW_ART_TABLE_W, GSRW_ART_TABLE_H),
                     aet_w_rect("edge", P_EDGE, GSRW_ART_TABLE_X - 2, GSRW_ART_TABLE_Y - 2, GSRW_ART_TABLE_W + 4,
                                GSRW_ART_TABLE_H + 4)});
    // The column index above the list's first row; the band between the two teams' lists.
    for (const char* index : {"index_regist", "index_friend"})
        b.comp(index, {aet_w_rect("index", P_INDEX, 278, GSRW_ART_INDEX_Y[0], 433, GSRW_ART_INDEX_H),
                       aet_w_rect("index", P_INDEX, 278, GSRW_ART_INDEX_Y[1], 433, GSRW_ART_INDEX_H)});
    // A list row at its team's first row; the code moves it 18 down per place.
    b.comp("list_blue", {aet_w_rect("row", P_ROW_BLUE, 278, 93, 433, 17)});
    b.comp("list_red", {aet_w_rect("row", P_ROW_RED, 278, 343, 433, 17)});
    // The momentum marks of the scramble kinds: one to three gold bars leaning forward at the
    // row's right end, in the score column's gap (the code moves them with the row).
    for (int m = 1; m <= 3; ++m) {
        std::vector<AetWLayer> bars;
        for (int k = 0; k < m; ++k) {
            AetWLayer bar = aet_w_rect("bar", P_MEDAL, GSRW_ART_MOMENTUM_X + 6 * float(k), 95, 3, 12);
            bar.keys.rot_z = AetWTrack::constant(20);
            bars.push_back(bar);
        }
        b.comp("ikioi_s_0" + std::to_string(m), bars);
    }
    b.comp("blue", plate("name_blue_DM", P_BLUE, own, y));
    b.comp("green", plate("name_green_DM", P_GREEN, own, y));
    b.comp("red", plate("name_red_DM", P_RED, other, y));
    const float bt = kButton - 4;
    b.comp("btn_plus_b", {aet_w_rect("plus", P_FRIEND, own + w - bt - 2, y + 2, bt, bt)});
    b.comp("btn_plus_r", {aet_w_rect("plus", P_FRIEND, other + w - bt - 2, y + 2, bt, bt)});
    b.comp("btn_mark", {aet_w_rect("mark", P_FRIEND, own + w - bt - 2, y + 2, bt, bt)});
    // The chat switch rests at "on" (its ON word showing) or at "off" (OFF): the words take
    // the halves of its time either side of frame 30 (set once the words are in).
    b.comp("chat_m", {aet_w_rect("chat", P_FRIEND, own + 2, y + 2, bt, bt)}, {{20, "on"}, {40, "off"}});
    b.comp("no_entry_blue", plate("name_DM", P_EMPTY, own, y));
    b.comp("no_entry_red", plate("name_DM", P_EMPTY, other, y));
    const float m = GSRW_ART_MEDAL_SIZE;
    // The medal cell draws the kind's medal over the plate.
    b.comp("medal_blue", {aet_w_text("medal_DM", P_NODE, own + w - m - 4, y + h - m - 4, m),
                          aet_w_rect("medal", P_MEDAL, own + w - m - 4, y + h - m - 4, m, m)});
    b.comp("medal_red", {aet_w_text("medal_DM", P_NODE, other + 4, y + 4, m), aet_w_rect("medal", P_MEDAL, other + 4, y + 4, m, m)});
    b.comp("mvp", {aet_w_rect("mvp", P_MVP, GSRW_ART_MVP_X, GSRW_ART_MVP_Y, GSRW_ART_MVP_W, GSRW_ART_MVP_H)});
    const float by = GSRW_ART_BANNER_Y, bw = GSRW_ART_BANNER_W, bh = GSRW_ART_BANNER_H;
    for (const char* suffix : {"", "_s"}) {
        b.comp(std::string("b_rslt_win") + suffix, {aet_w_rect("banner", P_WIN, own, by, bw, bh)});
        b.comp(std::string("b_rslt_lose") + suffix, {aet_w_rect("banner", P_LOSE, own, by, bw, bh)});
        b.comp(std::string("r_rslt_win") + suffix, {aet_w_rect("banner", P_WIN, GSRW_ART_OTHER_BANNER_X, by, bw, bh)});
        b.comp(std::string("r_rslt_lose") + suffix, {aet_w_rect("banner", P_LOSE, GSRW_ART_OTHER_BANNER_X, by, bw, bh)});
    }
    add_details_window(b);
    // The team's glow around the table (red where every pilot fights for himself).
    const float tx = GSRW_ART_TABLE_X, ty = GSRW_ART_TABLE_Y, tw = GSRW_ART_TABLE_W, th = GSRW_ART_TABLE_H;
    for (const auto& [name, pic] : {std::pair<const char*, int>{"clan_ef_blue", P_BLUE}, {"clan_ef_red", P_RED}}) {
        AetWLayer glow = aet_w_rect("glow", pic, tx - 8, ty - 8, tw + 16, th + 16);
        glow.keys.opacity = AetWTrack::constant(0.6f);
        b.comp(name, {glow});
    }
    // The plates' columns: a dark backing behind each team's two columns of plates, with a
    // strip of the team's colour along its top.
    const float cw = GSRW_ART_COLUMNS_W, cy = GSRW_ART_Y - 6, ch = 600 - cy;
    const float cols[2] = {own - 4, other + w + 4 - cw};
    for (const char* name : {"player_cnsl_rank", "player_cnsl_rank_union", "player_cnsl_rank_scramble", "player_cnsl_rank_tsc"}) {
        std::vector<AetWLayer> l;
        for (float x : cols) {
            AetWLayer back = aet_w_rect("column", P_TABLE, x, cy, cw, ch);
            back.keys.opacity = AetWTrack::constant(0.7f);
            l.push_back(back);
        }
        b.comp(name, l);
    }
    for (const char* name : {"player_cnsl_rank_avator", "player_cnsl_rank_union_avator", "player_cnsl_rank_scramble_avator", "avator_tsc"})
        b.comp(name, {aet_w_rect("strip", P_BLUE, cols[0], cy, cw, 4), aet_w_rect("strip", P_RED, cols[1], cy, cw, 4)});
    // An empty place's lower part (where a pilot's avatar and class show), under its plate.
    b.comp("no_entry_chara_blue", {aet_w_rect("chara", P_EMPTY, own + 2, y + h, w - 4, GSRW_ART_CARD_H - h - 2)});
    b.comp("no_entry_chara_red", {aet_w_rect("chara", P_EMPTY, other + 2, y + h, w - 4, GSRW_ART_CARD_H - h - 2)});
    // The friends' count under the table (its node prints "(登録人数：n/m)").
    b.comp("info_guide", {aet_w_text("info_DM", P_NODE, GSRW_ART_GUIDE_X + 6, GSRW_ART_GUIDE_Y + 4, 14),
                          aet_w_rect("guide", P_INDEX, GSRW_ART_GUIDE_X, GSRW_ART_GUIDE_Y, GSRW_ART_GUIDE_W, GSRW_ART_GUIDE_H)});
    // This cabinet's team's tag above the table, left of the MVP plate.
    for (const char* name : {"y_team_vova", "y_team_ziv"})
        b.comp(name, {aet_w_rect("tag", P_BLUE, gsrw_art_team_tag().x, gsrw_art_team_tag().y, float(gsrw_art_team_tag().label.w),
                                 float(gsrw_art_team_tag().label.h))});
    std::vector<AetWPicture> pics;
    for (const Cell& c : kCells) pics.push_back({16, 16, 1, {c.name}});
    pics.push_back({16, 16, 1, {}});
    AetWScene s = b.done("gsrw", pics, 1024, 600);
    for (const char* index : {"index_regist", "index_friend"})
        for (const TextArtPlaced& h : gsrw_art_headers()) {
            TextArtPlaced lower = h;
            lower.y += GSRW_ART_INDEX_Y[1] - GSRW_ART_INDEX_Y[0];
            text_art_label_comp(s, index, h);
            text_art_label_comp(s, index, lower);
        }
    for (const char* name : {"y_team_vova", "y_team_ziv"}) text_art_label_comp(s, name, gsrw_art_team_tag());
    for (const GsrwArtWord& word : gsrw_art_words()) text_art_label_comp(s, word.comp, word.placed);
    for (const AetWLayer& c : s.comps.back().layers)
        if (c.kind == 3 && c.name == "chat_m" && c.item >= 0 && c.item + 1 < int(s.comps.size()))
            for (AetWLayer& l : s.comps[size_t(c.item)].layers) {
                if (l.name == "gsrw_lbl_chat_on") l.start = 0, l.end = 30;
                if (l.name == "gsrw_lbl_chat_off") l.start = 30, l.end = 60;
            }
    for (const TextArtPlaced& banner : gsrw_art_banners()) {
        const bool own = banner.x < 512;
        std::string kind = banner.label.sprite.substr(std::string("gsrw_lbl_").size());  // rslt_win, rslt_lose_s, ...
        if (!own) kind.resize(kind.size() - 2);  // the other side's sprite ends "_r"
        text_art_label_comp(s, (own ? "b_" : "r_") + kind, banner);
    }
    return s;
}

const std::vector<TextArtPlaced>& gsrw_art_headers() {
    // Over the text layer's columns (from its base 291: place 0, name 40, sub-scores 200, 240,
    // 280, kills 320, downs 350, score 380; figures print from a column's left edge).
    static const std::vector<TextArtPlaced> v = [] {
        const struct {
            const char* sprite;
            const char* text;
            int x, w;
        } cols[] = {{"gsrw_lbl_place", "順位", 281, 36},   {"gsrw_lbl_name", "パイロット", 331, 150},
                    {"gsrw_lbl_battle", "戦闘", 483, 40},  {"gsrw_lbl_capture", "占拠", 523, 40},
                    {"gsrw_lbl_support", "貢献", 563, 40}, {"gsrw_lbl_kills", "撃破", 602, 30},
                    {"gsrw_lbl_downs", "被撃破", 629, 36}, {"gsrw_lbl_score", "スコア", 664, 44}};
        std::vector<TextArtPlaced> out;
        for (const auto& c : cols) {
            TextArtPlaced p;
            p.label = {c.sprite, c.text, 11, c.w, GSRW_ART_INDEX_H, 0xFFD8E0F0u};
            p.x = c.x;
            p.y = GSRW_ART_INDEX_Y[0];
            out.push_back(p);
        }
        return out;
    }();
    return v;
}

// The result banners' words, centred on this cabinet's team's banner and on the other's.
const std::vector<TextArtPlaced>& gsrw_art_banners() {
    static const std::vector<TextArtPlaced> v = [] {
        const struct {
            const char* kind;
            const char* text;
            bool won;
        } words[] = {{"rslt_win", "勝利", true}, {"rslt_win_s", "圧勝", true}, {"rslt_lose", "敗北", false},
                     {"rslt_lose_s", "完敗", false}};
        std::vector<TextArtPlaced> out;
        const float xs[2] = {GSRW_ART_OWN_X, GSRW_ART_OTHER_BANNER_X};
        for (float x : xs)
            for (const auto& w : words) {
                TextArtPlaced p;
                // Dark on the bright win banner, white on the grey loss banner; one sprite per side.
                p.label = {std::string("gsrw_lbl_") + w.kind, w.text, 28, int(GSRW_ART_BANNER_W), 36,
                           w.won ? 0xFF102028u : 0xFFFFFFFFu};
                if (x > 512) p.label.sprite = std::string("gsrw_lbl_") + w.kind + "_r";
                p.x = int(x);
                p.y = int(GSRW_ART_BANNER_Y) + (int(GSRW_ART_BANNER_H) - 36) / 2;
                out.push_back(p);
            }
        return out;
    }();
    return v;
}

void gsrw_art_add_rematch_plates(AetWScene& scene) {
    // Appended under the root with the scene's own cells: the difficulty's icon node on a
    // plate, and under it the note's (the results set both up on this layout).
    AetWComp root = scene.comps.back();
    scene.comps.pop_back();
    const float x = GSRW_ART_REMATCH_X, y = GSRW_ART_REMATCH_Y, w = GSRW_ART_REMATCH_W, h = GSRW_ART_REMATCH_H;
    int row = 0;
    for (const char* name : {"rematch_difficulty", "rematch_info"}) {
        AetWComp c;
        const float top = y + float(row++) * (h + 4);
        c.layers = {aet_w_text("difficulty_DM", P_NODE, x + 6, top + 4, 16), aet_w_rect("plate", P_INDEX, x, top, w, h)};
        for (AetWLayer& l : c.layers) l.end = 60;
        AetWLayer ref;
        ref.name = name;
        ref.kind = 3;
        ref.item = int(scene.comps.size());
        ref.markers = {{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}};
        scene.comps.push_back(c);
        root.layers.push_back(ref);
    }
    scene.comps.push_back(root);
}

const TextArtPlaced& gsrw_art_team_tag() {
    static const TextArtPlaced t = [] {
        TextArtPlaced p;
        p.label = {"gsrw_lbl_y_team", "あなたのチーム", 16, 160, 22, 0xFFFFFFFFu};
        p.x = int(GSRW_ART_TABLE_X) + 6;
        p.y = 38;  // down on the table's edge, clear of the header's title above it
        return p;
    }();
    return t;
}

bool gsrw_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> all = gsrw_art_headers();
    const std::vector<TextArtPlaced>& banners = gsrw_art_banners();
    all.insert(all.end(), banners.begin(), banners.end());
    all.push_back(gsrw_art_team_tag());
    return text_art_add_placed(bank, "gsrw_labels", all, font_of);
}

const std::vector<GsrwArtWord>& gsrw_art_words() {
    static const std::vector<GsrwArtWord> v = [] {
        const float w = GSRW_ART_W, y = GSRW_ART_Y, own = GSRW_ART_OWN_X, other = GSRW_ART_OTHER_X, bt = kButton - 4;
        const struct {
            const char* comp;
            const char* sprite;
            const char* text;
            int size;
            float x, y, w, h;
            uint32_t ink;
        } words[] = {
            {"mvp", "gsrw_lbl_mvp", "MVP", 28, GSRW_ART_MVP_X, GSRW_ART_MVP_Y + 2, GSRW_ART_MVP_W, 36, 0xFF300830u},
            {"btn_plus_b", "gsrw_lbl_plus_b", "＋", 16, own + w - bt - 2, y + 2, bt, bt, 0xFF302800u},
            {"btn_plus_r", "gsrw_lbl_plus_r", "＋", 16, other + w - bt - 2, y + 2, bt, bt, 0xFF302800u},
            {"btn_mark", "gsrw_lbl_mark", "済", 16, own + w - bt - 2, y + 2, bt, bt, 0xFF302800u},
            {"chat_m", "gsrw_lbl_chat_on", "ON", 8, own + 2, y + 2, bt, bt, 0xFF302800u},
            {"chat_m", "gsrw_lbl_chat_off", "OFF", 8, own + 2, y + 2, bt, bt, 0xFF302800u},
            // Above the dash the empty place's name cell prints, left of the buttons' corner.
            {"no_entry_blue", "gsrw_lbl_no_entry_b", "NO-ENTRY", 14, own + 4, y + 5, w - bt - 10, 18, 0xFF283038u},
            {"no_entry_red", "gsrw_lbl_no_entry_r", "NO-ENTRY", 14, other + 4, y + 5, w - bt - 10, 18, 0xFF283038u},
            {"win_btn_close", "gsrw_lbl_close", "×", 24, 672, 186, 32, 32, 0xFF302800u},
        };
        std::vector<GsrwArtWord> out;
        static const char* const kCaptions[5][2] = {{"gsrw_lbl_win_main", "メイン武器"}, {"gsrw_lbl_win_sub", "サブ武器"},
                                                    {"gsrw_lbl_win_extra", "補助武器"}, {"gsrw_lbl_win_spe", "特別装備"},
                                                    {"gsrw_lbl_win_ba", "追加装備"}};
        for (int k = 0; k < 5; ++k) {
            GsrwArtWord a{"win", {}};
            a.placed.label = {kCaptions[k][0], kCaptions[k][1], 14, int(GSRW_ART_WIN_CAPTION_W), int(GSRW_ART_WIN_ROW_H), 0xFFD8E0F0u};
            a.placed.x = int(GSRW_ART_WIN_X + 16);
            a.placed.y = int(GSRW_ART_WIN_Y + GSRW_ART_WIN_ROW_Y + GSRW_ART_WIN_ROW_PITCH * float(k));
            out.push_back(a);
        }
        for (const auto& d : words) {
            GsrwArtWord a{d.comp, {}};
            a.placed.label = {d.sprite, d.text, d.size, int(d.w), int(d.h), d.ink};
            a.placed.x = int(d.x);
            a.placed.y = int(d.y);
            out.push_back(a);
        }
        return out;
    }();
    return v;
}

bool gsrw_art_add_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> all;
    for (const GsrwArtWord& w : gsrw_art_words()) all.push_back(w.placed);
    return text_art_add_placed(bank, "gsrw_words", all, font_of);
}

uint32_t gsrw_art_medal_ring(int kind) {
    static const uint32_t k[6] = {0xFFD02828u, 0xFF2868D8u, 0xFF28A048u, 0xFF9040C8u, 0xFF20A8B8u, 0xFFE8E8F0u};
    return k[kind < 0 ? 0 : kind > 5 ? 5 : kind];
}

void gsrw_art_add_medals(SprWriteBank& bank) {
    // Six 16 x 16 medals in one texture, a clear texel between them against filtering.
    constexpr int kSize = int(GSRW_ART_MEDAL_SIZE), kPitch = kSize + 2;
    const uint32_t tw = uint32_t(6 * kPitch), th = uint32_t(kPitch);
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    const uint32_t rim = 0xFF906008u, shine = 0xFFFFE070u;
    for (int k = 0; k < 6; ++k)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float u = float(x) + 0.5f - kSize / 2.0f, v = float(y) + 0.5f - kSize / 2.0f;
                const float d = std::sqrt(u * u + v * v);
                uint32_t c = 0;
                if (d <= 8.0f) c = gsrw_art_medal_ring(k);  // the ribbon's ring
                if (d <= 6.0f) c = rim;
                if (d <= 5.0f) c = GSRW_ART_MEDAL;
                if (d <= 5.0f && u + v < -4.0f) c = shine;  // the light on its upper left
                px[size_t(y + 1) * tw + size_t(k * kPitch + 1 + x)] = c;
            }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("gsrw_medals");
    for (int k = 0; k < 6; ++k) {
        const size_t at = size_t(spr_id_index(gsrw_medal_sprite(k)));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite stays
        slot = {"gsrw_medal_" + std::to_string(k), tex, float(k * kPitch + 1), 1, float(kSize), float(kSize)};
    }
}

std::vector<AetWScene> gsrw_art_layout_bank(std::vector<AetWScene> scenes) {
    // The window's layout by kind: normal (21), co-operative (100), scramble (114) and team
    // scramble (130); the normal and co-operative kinds share the art (each asks for its own column names). The
    // co-operative one also carries the results' rematch difficulty and its note.
    for (size_t index : {size_t(21), size_t(100), size_t(114), size_t(130)}) {
        aet_w_pad(scenes, index + 1);
        if (scenes[index].name.rfind("unused_", 0) != 0) continue;  // another art's scene
        scenes[index] = index == 114 ? gsrw_art_scramble_scene() : index == 130 ? gsrw_art_team_scramble_scene() : gsrw_art_scene();
        if (index == 100) gsrw_art_add_rematch_plates(scenes[index]);
    }
    return scenes;
}

SprWriteBank gsrw_art_sprite_bank(SprWriteBank bank) {
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "gsrw_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    return bank;
}

GsrwArtRect gsrw_art_sc_card(int k) {
    return {GSRW_ART_SC_CARD_X + GSRW_ART_SC_CARD_PITCH * float(k), GSRW_ART_SC_CARD_Y, GSRW_ART_SC_CARD_W, GSRW_ART_SC_CARD_H};
}
GsrwArtRect gsrw_art_sc_row(int k) {
    return {GSRW_ART_SC_LIST_X, GSRW_ART_SC_LIST_Y + GSRW_ART_SC_LIST_PITCH * float(k), GSRW_ART_SC_LIST_W, GSRW_ART_SC_LIST_H};
}
GsrwArtRect gsrw_art_sc_momentum(int k) {
    const GsrwArtRect r = gsrw_art_sc_row(k);
    return {r.x + r.w - GSRW_ART_SC_MOMENTUM_W, r.y, GSRW_ART_SC_MOMENTUM_W, r.h};
}

namespace {

// The list's columns, from the row's left edge: place, name, kills, downs, score; the
// momentum mark takes the row's right end.
constexpr float kScPlaceX = 4, kScNameX = 52, kScKillsX = 352, kScDownsX = 414, kScScoreX = 480;

TextArtPlaced sc_label(const char* sprite, const char* text, int size, float x, float y, float w, float h,
                       uint32_t ink = 0xFFFFFFFFu) {
    TextArtPlaced p;
    p.label = {sprite, text, size, int(w), int(h), ink};
    p.x = int(std::lround(x));
    p.y = int(std::lround(y));
    return p;
}

}  // namespace

const std::vector<TextArtPlaced>& gsrw_art_sc_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        const float lx = GSRW_ART_SC_LIST_X, hy = GSRW_ART_SC_HEAD_Y;
        // The headers over the list's columns (the figures print from a column's left edge).
        out.push_back(sc_label("gsrw_sc_place", "順位", 12, lx, hy, 44, 20));
        out.push_back(sc_label("gsrw_sc_name", "パイロット", 12, lx + kScNameX, hy, 200, 20));
        out.push_back(sc_label("gsrw_sc_kills", "撃破", 12, lx + kScKillsX - 12, hy, 52, 20));
        out.push_back(sc_label("gsrw_sc_downs", "被撃破", 12, lx + kScDownsX - 12, hy, 60, 20));
        out.push_back(sc_label("gsrw_sc_score", "スコア", 12, lx + kScScoreX - 8, hy, 70, 20));
        out.push_back(sc_label("gsrw_sc_momentum", "勢い", 12, lx + GSRW_ART_SC_LIST_W - GSRW_ART_SC_MOMENTUM_W, hy,
                               GSRW_ART_SC_MOMENTUM_W, 20));
        // Row k is always the k-th place of the overall list.
        for (int k = 0; k < GSRW_ART_SC_ROWS; ++k) {
            static const char* const kNames[GSRW_ART_SC_ROWS] = {"gsrw_sc_p1", "gsrw_sc_p2", "gsrw_sc_p3", "gsrw_sc_p4",
                                                                 "gsrw_sc_p5", "gsrw_sc_p6", "gsrw_sc_p7", "gsrw_sc_p8",
                                                                 "gsrw_sc_p9", "gsrw_sc_p10"};
            static const char* const kTexts[GSRW_ART_SC_ROWS] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
            const GsrwArtRect r = gsrw_art_sc_row(k);
            out.push_back(sc_label(kNames[k], kTexts[k], 14, r.x + kScPlaceX, r.y + 2, 36, r.h - 4));
        }
        // The own card's captions: whose card it is, its place and its figures.
        const float ox = GSRW_ART_SC_OWN_X, oy = GSRW_ART_SC_OWN_Y;
        const float top = oy + GSRW_ART_SC_OWN_INSET;
        out.push_back(sc_label("gsrw_sc_own", "あなた", 14, ox + 10, top + 6, 104, 20));
        out.push_back(sc_label("gsrw_sc_own_score", "スコア", 14, ox + 10, top + 148, 90, 20));
        out.push_back(sc_label("gsrw_sc_own_kills", "撃破", 14, ox + 10, top + 172, 90, 20));
        out.push_back(sc_label("gsrw_sc_own_downs", "被撃破", 14, ox + 10, top + 196, 90, 20));
        return out;
    }();
    return v;
}

const std::vector<GsrwArtWord>& gsrw_art_sc_moving_words() {
    // About the card's centre: its captions, and "＋" / "済" on its friend button.
    static const std::vector<GsrwArtWord> v = [] {
        const float hw = GSRW_ART_SC_CARD_W / 2, hh = GSRW_ART_SC_CARD_H / 2;
        return std::vector<GsrwArtWord>{
            {"red", sc_label("gsrw_sc_card_score", "スコア", 12, -hw + 4, 24, 60, 16)},
            {"red", sc_label("gsrw_sc_card_kills", "撃破", 12, -hw + 4, 66, 40, 16)},
            {"btn_plus_r", sc_label("gsrw_sc_plus", "＋", 16, hw - 24, -hh + 2, 20, 20, 0xFF302800u)},
            {"btn_mark", sc_label("gsrw_sc_mark", "済", 16, hw - 24, -hh + 2, 20, 20, 0xFF302800u)},
        };
    }();
    return v;
}

AetWScene gsrw_art_scramble_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}});
    const float lx = GSRW_ART_SC_LIST_X, lw = GSRW_ART_SC_LIST_W;
    const GsrwArtRect last = gsrw_art_sc_row(GSRW_ART_SC_ROWS - 1);
    // The table behind the list, its header bar on top.
    const float tx = lx - 6, ty = GSRW_ART_SC_HEAD_Y - 6, tw = lw + 12, th = last.y + last.h + 6 - ty;
    b.comp("table", {aet_w_rect("table", P_TABLE, tx, ty, tw, th), aet_w_rect("edge", P_EDGE, tx - 2, ty - 2, tw + 4, th + 4)});
    for (const char* index : {"index_regist", "index_friend"})
        b.comp(index, {aet_w_rect("index", P_INDEX, lx, GSRW_ART_SC_HEAD_Y, lw, 20)});
    // A list row about its centre: the name and the figures; the place column is the table's
    // (its numbers show through, row k always being the k-th place).
    const float rw = GSRW_ART_SC_LIST_W / 2, rh = GSRW_ART_SC_LIST_H / 2;
    auto row = [&](int pic) { return list_row(pic, rw, rh, kScNameX, kScKillsX, kScDownsX, kScScoreX); };
    b.comp("list_blue", row(P_ROW_BLUE));
    b.comp("list_red", row(P_ROW_RED));
    for (int m = 1; m <= 3; ++m) {
        std::vector<AetWLayer> bars;
        for (int k = 0; k < m; ++k) {
            AetWLayer bar = aet_w_rect("bar", P_MEDAL, -10 + 7 * float(k), -6, 3, 12);
            bar.keys.rot_z = AetWTrack::constant(20);
            bars.push_back(bar);
        }
        b.comp("ikioi_s_0" + std::to_string(m), bars);
    }
    // This cabinet's player's card about its centre: avatar and class on the left, the name
    // and place on the right, the figures under them. The avatars are drawn by their
    // callbacks at the pictures' 256-pixel size: their nodes scale them into their frames
    // (this cabinet's player's about its centre, the others' about their bottom centre).
    {
        const float s = GSRW_ART_SC_OWN_S / 2, top = -s + GSRW_ART_SC_OWN_INSET;
        AetWLayer avatar = aet_w_text("chara_green_DM", P_NODE, -s + 62, top + 83, 16);
        avatar.keys.scale_x = avatar.keys.scale_y = AetWTrack::constant(104.0f / 256.0f);
        avatar.params.clear();
        b.comp("green", {aet_w_text("rank_green_DM", P_NODE, -s + 10, top + 30, 16), avatar,
                         aet_w_text("name_green_DM", P_NODE, -s + 124, top + 34, 12),
                         aet_w_text("place_DM", P_NODE, -s + 124, top + 64, 24),
                         aet_w_text("score_DM", P_NODE, -s + 110, top + 150, 16),
                         aet_w_text("kill_DM", P_NODE, -s + 110, top + 174, 16),
                         aet_w_text("death_DM", P_NODE, -s + 110, top + 198, 16),
                         aet_w_rect("avatar", P_TABLE, -s + 10, top + 30, 104, 106),
                         aet_w_rect("plate", P_GREEN, -s + 2, top + 2, 2 * s - 4, 2 * s - GSRW_ART_SC_OWN_INSET - 4),
                         aet_w_rect("edge", P_EDGE, -s, top, 2 * s, 2 * s - GSRW_ART_SC_OWN_INSET)});
        b.comp("sel_list_self", {aet_w_rect("sel", P_FRIEND, -s - 4, top - 4, 2 * s + 8, 2 * s - GSRW_ART_SC_OWN_INSET + 8)});
    }
    // A rival's card about its centre: avatar and class on top, the name, the score and
    // kills under them; the friend button in its top-right corner (the code's touch square).
    {
        const float hw = GSRW_ART_SC_CARD_W / 2, hh = GSRW_ART_SC_CARD_H / 2;
        AetWLayer avatar = aet_w_text("chara_red_DM", P_NODE, 0, -hh + 96, 16);
        avatar.keys.scale_x = avatar.keys.scale_y = AetWTrack::constant(90.0f / 256.0f);
        avatar.params.clear();
        const std::vector<AetWLayer> card = {aet_w_text("rank_red_DM", P_NODE, -hw + 6, -hh + 6, 16),
                                             avatar,
                                             aet_w_text("name_red_DM", P_NODE, -hw + 4, 4, 10),
                                             aet_w_text("score_DM", P_NODE, -hw + 8, 42, 14),
                                             aet_w_text("kill_DM", P_NODE, -hw + 54, 66, 12),
                                             aet_w_rect("avatar", P_TABLE, -hw + 6, -hh + 6, 2 * hw - 12, 90),
                                             aet_w_rect("plate", P_RED, -hw + 2, -hh + 2, 2 * hw - 4, 2 * hh - 4),
                                             aet_w_rect("edge", P_EDGE, -hw, -hh, 2 * hw, 2 * hh)};
        b.comp("red", card);
        b.comp("sel_list_enemy", {aet_w_rect("sel", P_FRIEND, -hw - 4, -hh - 4, 2 * hw + 8, 2 * hh + 8)});
        for (const char* name : {"btn_plus_r", "btn_mark"})
            b.comp(name, {aet_w_rect("button", P_FRIEND, hw - 24, -hh + 2, 20, 20)});
    }
    add_details_window(b);
    // The table's glow, the backing under the rivals' cards with the scramble's red strip.
    {
        AetWLayer glow = aet_w_rect("glow", P_RED, tx - 4, ty - 4, tw + 8, th + 8);
        glow.keys.opacity = AetWTrack::constant(0.6f);
        b.comp("clan_ef_red", {glow});
        const GsrwArtRect c0 = gsrw_art_sc_card(0), c8 = gsrw_art_sc_card(GSRW_ART_SC_CARDS - 1);
        const float bx = c0.x - 8, by = c0.y - 6, bw = c8.x + c8.w + 8 - bx, bh = c0.h + 12;
        AetWLayer back = aet_w_rect("column", P_TABLE, bx, by, bw, bh);
        back.keys.opacity = AetWTrack::constant(0.7f);
        b.comp("player_cnsl_rank_scramble", {back});
        b.comp("player_cnsl_rank_scramble_avator", {aet_w_rect("strip", P_RED, bx, by, bw, 4)});
    }
    b.comp("info_guide", {aet_w_text("info_DM", P_NODE, GSRW_ART_GUIDE_X + 6, GSRW_ART_GUIDE_Y + 4, 14),
                          aet_w_rect("guide", P_INDEX, GSRW_ART_GUIDE_X, GSRW_ART_GUIDE_Y, GSRW_ART_GUIDE_W, GSRW_ART_GUIDE_H)});
    for (int k = 0; k < GSRW_ART_SC_CARDS; ++k) {
        const GsrwArtRect c = gsrw_art_sc_card(k);
        b.region(aet_w_rect("t_enemy_r" + std::to_string(k + 1), P_REGION, c.x, c.y, c.w, c.h));
    }
    for (int k = 0; k < GSRW_ART_SC_ROWS; ++k) {
        const GsrwArtRect r = gsrw_art_sc_row(k), m = gsrw_art_sc_momentum(k);
        b.region(aet_w_rect("t_list_r" + std::to_string(k + 1), P_REGION, r.x, r.y, r.w, r.h));
        b.region(aet_w_rect("t_ikioi_r" + std::to_string(k + 1), P_REGION, m.x, m.y, m.w, m.h));
    }
    std::vector<AetWPicture> pics;
    for (const Cell& c : kCells) pics.push_back({16, 16, 1, {c.name}});
    pics.push_back({16, 16, 1, {}});
    AetWScene s = b.done("gsrw_scramble", pics, 1024, 600);
    for (const TextArtPlaced& l : gsrw_art_sc_labels()) {
        const bool own = l.label.sprite.rfind("gsrw_sc_own", 0) == 0;
        const bool header = l.y < GSRW_ART_SC_LIST_Y;
        text_art_label_comp(s, own ? "green" : header ? "index_regist" : "table", own ? [&] {
            TextArtPlaced r = l;  // the card's composition is drawn about its centre
            r.x -= int(GSRW_ART_SC_OWN_X + GSRW_ART_SC_OWN_S / 2);
            r.y -= int(GSRW_ART_SC_OWN_Y + GSRW_ART_SC_OWN_S / 2);
            return r;
        }() : l);
        if (header) text_art_label_comp(s, "index_friend", l);
    }
    for (const GsrwArtWord& w : gsrw_art_sc_moving_words()) text_art_label_comp(s, w.comp, w.placed);
    // The details window's captions and close mark, as in the other kinds.
    for (const GsrwArtWord& word : gsrw_art_words())
        if (std::string(word.comp).rfind("win", 0) == 0) text_art_label_comp(s, word.comp, word.placed);
    return s;
}

bool gsrw_art_add_scramble_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtPlaced> all = gsrw_art_sc_labels();
    for (const GsrwArtWord& w : gsrw_art_sc_moving_words()) all.push_back(w.placed);
    return text_art_add_placed(bank, "gsrw_sc_words", all, font_of);
}

GsrwArtRect gsrw_art_ts_card(int side, int k) {
    return {side == 0 ? GSRW_ART_TS_OWN_X : GSRW_ART_TS_OTHER_X, GSRW_ART_TS_CARD_Y + GSRW_ART_TS_CARD_PITCH * float(k),
            GSRW_ART_TS_CARD_W, GSRW_ART_TS_CARD_H};
}
GsrwArtRect gsrw_art_ts_row(int side, int k) {
    const float top = GSRW_ART_TS_HEAD_Y[side == 0 ? 0 : 1] + GSRW_ART_TS_HEAD_H + 4;
    return {GSRW_ART_TS_LIST_X, top + GSRW_ART_TS_ROW_PITCH * float(k), GSRW_ART_TS_LIST_W, GSRW_ART_TS_ROW_H};
}

namespace {

// The team scramble list's columns from the row's left edge (place, name, kills, downs,
// score; the momentum mark at the right end), and a card's parts from its top-left corner:
// the avatar's frame on the left, the name and the figures right of it.
constexpr float kTsNameX = 44, kTsKillsX = 300, kTsDownsX = 352, kTsScoreX = 404;
constexpr float kTsAvatar = 76, kTsTextX = 88, kTsFigureX = 150, kTsBtn = 20;

}  // namespace

const std::vector<TextArtPlaced>& gsrw_art_ts_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        const float lx = GSRW_ART_TS_LIST_X;
        for (int side = 0; side < 2; ++side) {
            // One sprite per word: the second bar and list show the same pictures lower down.
            const float hy = GSRW_ART_TS_HEAD_Y[side];
            out.push_back(sc_label("gsrw_ts_place", "順位", 12, lx, hy, 40, 20));
            out.push_back(sc_label("gsrw_ts_name", "パイロット", 12, lx + kTsNameX, hy, 200, 20));
            out.push_back(sc_label("gsrw_ts_kills", "撃破", 12, lx + kTsKillsX - 8, hy, 44, 20));
            out.push_back(sc_label("gsrw_ts_downs", "被撃破", 12, lx + kTsDownsX - 8, hy, 52, 20));
            out.push_back(sc_label("gsrw_ts_score", "スコア", 12, lx + kTsScoreX - 4, hy, 48, 20));
            out.push_back(sc_label("gsrw_ts_momentum", "勢い", 12, lx + GSRW_ART_TS_LIST_W - GSRW_ART_TS_MOMENTUM_W, hy,
                                   GSRW_ART_TS_MOMENTUM_W, 20));
            static const char* const kNames[GSRW_ART_TS_PLACES] = {"gsrw_ts_p1", "gsrw_ts_p2", "gsrw_ts_p3", "gsrw_ts_p4",
                                                                  "gsrw_ts_p5"};
            static const char* const kTexts[GSRW_ART_TS_PLACES] = {"1", "2", "3", "4", "5"};
            for (int k = 0; k < GSRW_ART_TS_PLACES; ++k) {
                const GsrwArtRect r = gsrw_art_ts_row(side, k);
                out.push_back(sc_label(kNames[k], kTexts[k], 14, r.x + 4, r.y + 2, 32, r.h - 4));
            }
        }
        // Under this cabinet's team's column, left of the friends' count.
        const GsrwArtRect last = gsrw_art_ts_card(0, GSRW_ART_TS_PLACES - 1);
        out.push_back(sc_label("gsrw_ts_team", "あなたのチーム", 16, last.x, last.y + last.h + 4, last.w, 22));
        return out;
    }();
    return v;
}

const std::vector<GsrwArtWords>& gsrw_art_ts_moving_words() {
    static const std::vector<GsrwArtWords> v = [] {
        const float hw = GSRW_ART_TS_CARD_W / 2, hh = GSRW_ART_TS_CARD_H / 2;
        const float bx = hw - kTsBtn - 4, by = -hh + 4;
        const uint32_t dark = 0xFF302800u;
        return std::vector<GsrwArtWords>{
            {{"blue", "green", "red"}, sc_label("gsrw_ts_card_score", "スコア", 12, -hw + kTsTextX, -hh + 38, 56, 16)},
            {{"blue", "green", "red"}, sc_label("gsrw_ts_card_kills", "撃破", 12, -hw + kTsTextX, -hh + 60, 56, 16)},
            {{"btn_plus_b", "btn_plus_r"}, sc_label("gsrw_ts_plus", "＋", 16, bx, by, kTsBtn, kTsBtn, dark)},
            {{"btn_mark"}, sc_label("gsrw_ts_mark", "済", 16, bx, by, kTsBtn, kTsBtn, dark)},
            {{"chat_m"}, sc_label("gsrw_ts_chat_on", "ON", 8, bx - kTsBtn - 4, by, kTsBtn, kTsBtn, dark)},
            {{"chat_m"}, sc_label("gsrw_ts_chat_off", "OFF", 8, bx - kTsBtn - 4, by, kTsBtn, kTsBtn, dark)},
            {{"no_entry_blue", "no_entry_red"},
             sc_label("gsrw_ts_no_entry", "NO-ENTRY", 14, -hw + kTsTextX, -hh + 8, 2 * hw - kTsTextX - 8, 18, 0xFF283038u)},
        };
    }();
    return v;
}

AetWScene gsrw_art_team_scramble_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "last"}});
    const float lx = GSRW_ART_TS_LIST_X, lw = GSRW_ART_TS_LIST_W;
    const GsrwArtRect last = gsrw_art_ts_row(1, GSRW_ART_TS_PLACES - 1);
    // The table behind both lists, a header bar over each.
    const float tx = lx - 6, ty = GSRW_ART_TS_HEAD_Y[0] - 6, tw = lw + 12, th = last.y + last.h + 6 - ty;
    b.comp("table", {aet_w_rect("table", P_TABLE, tx, ty, tw, th), aet_w_rect("edge", P_EDGE, tx - 2, ty - 2, tw + 4, th + 4)});
    for (const char* index : {"index_regist", "index_friend"})
        b.comp(index, {aet_w_rect("index", P_INDEX, lx, GSRW_ART_TS_HEAD_Y[0], lw, GSRW_ART_TS_HEAD_H),
                       aet_w_rect("index", P_INDEX, lx, GSRW_ART_TS_HEAD_Y[1], lw, GSRW_ART_TS_HEAD_H)});
    // A list row about its centre: the name and the figures (the place column is the table's).
    const float rw = lw / 2, rh = GSRW_ART_TS_ROW_H / 2;
    auto row = [&](int pic) { return list_row(pic, rw, rh, kTsNameX, kTsKillsX, kTsDownsX, kTsScoreX); };
    b.comp("list_blue", row(P_ROW_BLUE));
    b.comp("list_red", row(P_ROW_RED));
    // The momentum marks stand with their row (the window moves them to the row's centre).
    for (int m = 1; m <= 3; ++m) {
        std::vector<AetWLayer> bars;
        for (int k = 0; k < m; ++k) {
            AetWLayer bar = aet_w_rect("bar", P_MEDAL, rw - GSRW_ART_TS_MOMENTUM_W + 10 + 7 * float(k), -6, 3, 12);
            bar.keys.rot_z = AetWTrack::constant(20);
            bars.push_back(bar);
        }
        b.comp("ikioi_s_0" + std::to_string(m), bars);
    }
    // A card about its centre: the avatar's frame with the class over its corner on the left,
    // the name and the figures right of it. This cabinet's pilot's avatar is drawn about its
    // centre, the others' about their bottom centre; the nodes scale the 256-pixel pictures.
    const float hw = GSRW_ART_TS_CARD_W / 2, hh = GSRW_ART_TS_CARD_H / 2;
    const float ax = -hw + 6, ay = -hh + 6;
    for (const auto& [comp, colour, pic] : {std::tuple<const char*, const char*, int>{"blue", "blue", P_BLUE},
                                            {"green", "green", P_GREEN},
                                            {"red", "red", P_RED}}) {
        const std::string c = colour;
        const bool own = c == "green";
        AetWLayer avatar = aet_w_text("chara_" + c + "_DM", P_NODE, ax + kTsAvatar / 2, own ? ay + kTsAvatar / 2 : ay + kTsAvatar, 16);
        avatar.keys.scale_x = avatar.keys.scale_y = AetWTrack::constant(kTsAvatar / 256.0f);
        avatar.params.clear();
        b.comp(comp, {aet_w_text("rank_" + c + "_DM", P_NODE, ax, ay, 16), avatar,
                      aet_w_text("name_" + c + "_DM", P_NODE, -hw + GSRW_ART_TS_NAME_X, -hh + GSRW_ART_TS_NAME_Y,
                                 GSRW_ART_TS_NAME_PX),
                      aet_w_text("score_DM", P_NODE, -hw + kTsFigureX, -hh + 40, 14),
                      aet_w_text("kill_DM", P_NODE, -hw + kTsFigureX, -hh + 62, 14),
                      aet_w_rect("avatar", P_TABLE, ax, ay, kTsAvatar, kTsAvatar),
                      aet_w_rect("plate", pic, -hw + 2, -hh + 2, 2 * hw - 4, 2 * hh - 4),
                      aet_w_rect("edge", P_EDGE, -hw, -hh, 2 * hw, 2 * hh)});
    }
    b.comp("sel_list_self", {aet_w_rect("sel", P_FRIEND, -hw - 4, -hh - 4, 2 * hw + 8, 2 * hh + 8)});
    b.comp("sel_list_enemy", {aet_w_rect("sel", P_FRIEND, -hw - 4, -hh - 4, 2 * hw + 8, 2 * hh + 8)});
    const float bx = hw - kTsBtn - 4, by = -hh + 4;
    for (const char* name : {"btn_plus_b", "btn_plus_r", "btn_mark"}) b.comp(name, {aet_w_rect("button", P_FRIEND, bx, by, kTsBtn, kTsBtn)});
    b.comp("chat_m", {aet_w_rect("chat", P_FRIEND, bx - kTsBtn - 4, by, kTsBtn, kTsBtn)}, {{20, "on"}, {40, "off"}});
    // An empty place: its plate with the dash its name node prints under NO-ENTRY, and the
    // empty avatar frame.
    b.comp("no_entry_blue", {aet_w_text("name_DM", P_NODE, -hw + kTsTextX, -hh + 40, 10),
                             aet_w_rect("plate", P_EMPTY, -hw + kTsAvatar + 8, -hh, 2 * hw - kTsAvatar - 8, 2 * hh)});
    b.comp("no_entry_red", {aet_w_text("name_DM", P_NODE, -hw + kTsTextX, -hh + 40, 10),
                            aet_w_rect("plate", P_EMPTY, -hw + kTsAvatar + 8, -hh, 2 * hw - kTsAvatar - 8, 2 * hh)});
    for (const char* name : {"no_entry_chara_blue", "no_entry_chara_red"})
        b.comp(name, {aet_w_rect("chara", P_EMPTY, -hw, -hh, kTsAvatar + 6, 2 * hh)});
    // The result banners in the screen's top corners, as in the normal kinds.
    const float gy = GSRW_ART_BANNER_Y, gw = GSRW_ART_BANNER_W, gh = GSRW_ART_BANNER_H;
    for (const char* suffix : {"", "_s"}) {
        b.comp(std::string("b_rslt_win") + suffix, {aet_w_rect("banner", P_WIN, GSRW_ART_OWN_X, gy, gw, gh)});
        b.comp(std::string("b_rslt_lose") + suffix, {aet_w_rect("banner", P_LOSE, GSRW_ART_OWN_X, gy, gw, gh)});
        b.comp(std::string("r_rslt_win") + suffix, {aet_w_rect("banner", P_WIN, GSRW_ART_OTHER_BANNER_X, gy, gw, gh)});
        b.comp(std::string("r_rslt_lose") + suffix, {aet_w_rect("banner", P_LOSE, GSRW_ART_OTHER_BANNER_X, gy, gw, gh)});
    }
    add_details_window(b);
    // The table's glow; each team's column backing with its colour's strip on top.
    {
        AetWLayer glow = aet_w_rect("glow", P_BLUE, tx - 4, ty - 4, tw + 8, th + 8);
        glow.keys.opacity = AetWTrack::constant(0.6f);
        b.comp("clan_ef_blue", {glow});
        std::vector<AetWLayer> backs, strips;
        for (int side = 0; side < 2; ++side) {
            const GsrwArtRect c0 = gsrw_art_ts_card(side, 0), c4 = gsrw_art_ts_card(side, GSRW_ART_TS_PLACES - 1);
            const float x = c0.x - 6, y = c0.y - 6, w = c0.w + 12, h = c4.y + c4.h + 6 - y;
            AetWLayer back = aet_w_rect("column", P_TABLE, x, y, w, h);
            back.keys.opacity = AetWTrack::constant(0.7f);
            backs.push_back(back);
            strips.push_back(aet_w_rect("strip", side == 0 ? P_BLUE : P_RED, x, y, w, 4));
        }
        b.comp("player_cnsl_rank_tsc", backs);
        b.comp("avator_tsc", strips);
    }
    b.comp("info_guide", {aet_w_text("info_DM", P_NODE, GSRW_ART_GUIDE_X + 6, GSRW_ART_GUIDE_Y + 4, 14),
                          aet_w_rect("guide", P_INDEX, GSRW_ART_GUIDE_X, GSRW_ART_GUIDE_Y, GSRW_ART_GUIDE_W, GSRW_ART_GUIDE_H)});
    const TextArtPlaced& tag = gsrw_art_ts_labels().back();
    for (const char* name : {"y_team_vova", "y_team_ziv"})
        b.comp(name, {aet_w_rect("tag", P_BLUE, float(tag.x), float(tag.y), float(tag.label.w), float(tag.label.h))});
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < GSRW_ART_TS_PLACES; ++k) {
            const std::string n = std::to_string(k + 1);
            const GsrwArtRect c = gsrw_art_ts_card(side, k), r = gsrw_art_ts_row(side, k);
            b.region(aet_w_rect((side == 0 ? "t_team_b" : "t_enemy_r") + n, P_REGION, c.x, c.y, c.w, c.h));
            b.region(aet_w_rect((side == 0 ? "t_list_b" : "t_list_r") + n, P_REGION, r.x, r.y, r.w, r.h));
        }
    std::vector<AetWPicture> pics;
    for (const Cell& c : kCells) pics.push_back({16, 16, 1, {c.name}});
    pics.push_back({16, 16, 1, {}});
    AetWScene s = b.done("gsrw_team_scramble", pics, 1024, 600);
    for (const TextArtPlaced& l : gsrw_art_ts_labels()) {
        if (&l == &tag) {
            for (const char* name : {"y_team_vova", "y_team_ziv"}) text_art_label_comp(s, name, l);
            continue;
        }
        const bool header = l.y < GSRW_ART_TS_HEAD_Y[0] + GSRW_ART_TS_HEAD_H ||
                            (l.y >= GSRW_ART_TS_HEAD_Y[1] && l.y < GSRW_ART_TS_HEAD_Y[1] + GSRW_ART_TS_HEAD_H);
        text_art_label_comp(s, header ? "index_regist" : "table", l);
        if (header) text_art_label_comp(s, "index_friend", l);
    }
    for (const GsrwArtWords& w : gsrw_art_ts_moving_words())
        for (const char* comp : w.comps) text_art_label_comp(s, comp, w.placed);
    for (const AetWLayer& c : s.comps.back().layers)
        if (c.kind == 3 && c.name == "chat_m" && c.item >= 0 && c.item + 1 < int(s.comps.size()))
            for (AetWLayer& l : s.comps[size_t(c.item)].layers) {
                if (l.name == "gsrw_ts_chat_on") l.start = 0, l.end = 30;
                if (l.name == "gsrw_ts_chat_off") l.start = 30, l.end = 60;
            }
    for (const GsrwArtWord& word : gsrw_art_words())
        if (std::string(word.comp).rfind("win", 0) == 0) text_art_label_comp(s, word.comp, word.placed);
    for (const TextArtPlaced& banner : gsrw_art_banners()) {
        const bool own = banner.x < 512;
        std::string kind = banner.label.sprite.substr(std::string("gsrw_lbl_").size());
        if (!own) kind.resize(kind.size() - 2);
        text_art_label_comp(s, (own ? "b_" : "r_") + kind, banner);
    }
    return s;
}

bool gsrw_art_add_team_scramble_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    // Each word once, though the second list and several compositions show it again.
    std::vector<TextArtPlaced> all;
    auto add = [&](const TextArtPlaced& p) {
        for (const TextArtPlaced& a : all)
            if (a.label.sprite == p.label.sprite) return;
        all.push_back(p);
    };
    for (const TextArtPlaced& l : gsrw_art_ts_labels()) add(l);
    for (const GsrwArtWords& w : gsrw_art_ts_moving_words()) add(w.placed);
    return text_art_add_placed(bank, "gsrw_ts_words", all, font_of);
}
