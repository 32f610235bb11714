// The card entry's demo art: one texture of 32 x 32 cells, one of title plates and one of
// digits, and the scenes built from them. Compositions carry "loop_st" 10, "loop_end" 40
// and "last" 50 over 60 frames.
#include "screens/entry_art.h"

#include <string>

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
const int kTitleIndex[10] = {0x199, 0x1A2, 0x1A0, 0x1A6, 0x199, 0x199, 0x19A, 0x19B, 0x19E, 0x19D};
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
// A node drawn by a callback: a transparent 16 x 16 cell at unit scale.
AetWLayer node(const std::string& name, float x, float y, float from = 0, float to = 60) {
    AetWLayer l = rect(name, P_NODE, x, y, 16, 16, from, to);
    l.params = "TRodinbu_CFF000000_ALT_S1";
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

struct Builder : AetWSceneBuilder {
    Builder() : AetWSceneBuilder({{10, "loop_st"}, {40, "loop_end"}, {50, "last"}}) {}
    void region(const std::string& name, float x, float y, float w, float h) {
        AetWSceneBuilder::region(rect(name, P_REGION, x, y, w, h));
    }
    AetWScene done(const std::string& name) { return AetWSceneBuilder::done(name, pictures()); }
};

AetWScene sub_scene() {
    Builder b;
    b.comp("waku", framed("frame", P_WAKU, 0, 0, 320, 240));
    b.comp("time_server", {node("time_server_DM", 228, 220),
                           rect("plate", P_CLOCK, ENTRY_ART_CLOCK_X, ENTRY_ART_CLOCK_Y, 92, 16)});
    b.comp("hedda_base", {rect("bar", P_HEADER, 0, 0, 320, 24)});
    b.comp("time_base", {node("count_DM", ENTRY_ART_DIGIT_X, ENTRY_ART_DIGIT_Y), rect("plate", P_TIME, 244, 28, 72, 40)});
    b.comp("title_base", {rect("plate", P_TITLE, 8, 28, 150, 28)});
    b.comp("ope01_loop", {rect("body", P_OPERATOR, 8, 150, 48, 80)});
    b.comp("ope01_talk", {rect("mouth", P_TALK, 20, 166, 24, 8)});
    b.comp("ope01_touch", {rect("star", P_TOUCH, 56, 140, 16, 16)});
    b.comp("hukidasi", over({node("hukidasi_DM", 70, 156)}, framed("balloon", P_BALLOON, 64, 150, 180, 60)));
    const int counts[4] = {P_COUNT1, P_COUNT2, P_COUNT3, P_COUNT4};
    for (int i = 0; i < 4; ++i)
        b.comp("time_count_0" + std::to_string(i + 1),
               {rect("bar", counts[i], ENTRY_ART_BAR_X, ENTRY_ART_BAR_Y, ENTRY_ART_BAR_W, ENTRY_ART_BAR_H)});
    b.comp("title_text", {node("title_txt_DM", ENTRY_ART_TITLE_X, ENTRY_ART_TITLE_Y)});
    // The information button and its windows: a window shows from its start to "last"
    // (the closed pose after it shows nothing).
    b.comp("info_btn", framed("button", P_INFO, 168, 28, 40, 20));
    const struct {
        const char* size;
        float x, y, w, h;
    } wins[3] = {{"S", 40, 40, 240, 120}, {"M", 30, 30, 260, 160}, {"L", 20, 20, 280, 200}};
    for (const auto& w : wins) {
        b.comp(std::string("info_win_") + w.size,
               over({node("free_top_DM", w.x + 8, w.y + 8, 0, 50), node("free_center_DM", w.x + 8, w.y + w.h / 2 - 8, 0, 50),
                     node("free_bottom_DM", w.x + 8, w.y + w.h - 24, 0, 50)},
                    framed("window", P_WINDOW, w.x, w.y, w.w, w.h, 50)));
        b.region(std::string("t_info_win_") + w.size, w.x, w.y, w.w, w.h);
    }
    b.region("t_op", 8, 150, 48, 80);
    b.region("t_02", 168, 28, 40, 20);
    return b.done("entry_sub");
}

}  // namespace

uint32_t entry_art_countdown_colour(int stage) { return kCells[P_COUNT1 + (stage & 3)].colour; }
uint32_t entry_art_digit_colour(int d) {
    static const uint32_t k[10] = {0xFFFFFFFFu, 0xFFFF4040u, 0xFF40FF40u, 0xFF4080FFu, 0xFFFFFF40u,
                                   0xFFFF40FFu, 0xFF40FFFFu, 0xFFFFA040u, 0xFFA0A0FFu, 0xFFA0FFA0u};
    return k[d >= 0 && d <= 9 ? d : 0];
}
bool entry_art_digit_lit(int d, int col, int row) {
    if (d < 0 || d > 9 || col < 0 || col > 2 || row < 0 || row > 4) return false;
    return kDigitGlyphs[d][row][col] == '#';
}
uint32_t entry_art_title_colour(int mode) {
    static const uint32_t k[10] = {0xFFFFC040u, 0xFF80FF80u, 0xFF80C0FFu, 0xFFFF80C0u, 0xFFFFC040u,
                                   0xFFFFC040u, 0xFFC080FFu, 0xFF80FFFFu, 0xFFFF8080u, 0xFFC0C0C0u};
    return k[mode >= 0 && mode <= 9 ? mode : 0];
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
    // Titles: 128 x 24 plates, one per mode, with a darker band on the left.
    const uint32_t tw = 128 + 8, th = 24 + 8;
    {
        const uint32_t w = tw * 10, h = th;
        std::vector<uint32_t> px(size_t(w) * h, 0);
        for (int m = 0; m < 10; ++m)
            for (uint32_t y = 0; y < th; ++y)
                for (uint32_t x = 0; x < tw; ++x) {
                    const uint32_t lx = x < 4 ? 0 : x >= 132 ? 127 : x - 4;
                    const uint32_t c = entry_art_title_colour(m);
                    px[size_t(y) * w + uint32_t(m) * tw + x] = lx < 12 ? darker(c) : c;
                }
        TexsetTexture t;
        t.levels.push_back(spr_rgba_level(w, h, px));
        bank.textures.push_back(t);
        bank.texture_names.push_back("entry_titles");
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
    for (int m = 9; m >= 0; --m)  // the shared ids keep the first mode's plate
        bank.sprites[size_t(kTitleIndex[m])] = {"", 1, float(uint32_t(m) * tw + 4), 4, 128, 24};
    for (int d = 0; d < 10; ++d) bank.sprites[size_t(kDigitIndex + d)] = {"", 2, float(d * 32 + 4), 4, 24, 32};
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

std::vector<AetWScene> entry_art_sub_layout_bank() {
    AetWScene pad;
    pad.name = "unused_0";
    pad.comps = {AetWComp{}};
    return {pad, sub_scene()};
}

std::vector<AetWScene> entry_art_main_layout_bank() {
    Builder b;
    b.comp("bg", {rect("bg", P_MAIN, 0, 0, 320, 240)});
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
