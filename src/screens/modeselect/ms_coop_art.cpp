// The co-operative information page's demo art (see ms_coop_art.h).
#include "screens/modeselect/ms_coop_art.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "ui2d/txt.h"
#include "screens/entry_art.h"
#include "ui2d/text_art.h"

namespace {

struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {
    {"coop_waku", 0xFF141C2Cu},    {"coop_header", 0xFF2C3C5Cu}, {"coop_plate", 0xFF405070u},
    {"coop_panel", 0xFF1E3048u},   {"coop_plan", 0xFF808080u},   {"coop_today", 0xFF2080C0u},
    {"coop_now", 0xFFC04020u},     {"coop_today_end", 0xFF606060u}, {"coop_join", 0xFF2A8A3Au},
    {"coop_store", 0xFF2A5A9Au},   {"coop_back", 0xFF8A4A2Au},   {"coop_dark", 0xC0101010u},
    {"coop_operator", 0xFF34466Au}, {"coop_talk", 0xFFFF4040u},  {"coop_balloon", 0xFF304060u},
    {"coop_warn", 0xFFE0A000u},    {"coop_rules", 0xFF243A30u},  {"coop_clear", 0x00000000u},
};
enum Pic { P_WAKU, P_HEADER, P_PLATE, P_PANEL, P_PLAN, P_TODAY, P_NOW, P_TODAY_END, P_JOIN, P_STORE, P_BACK, P_DARK,
           P_OPERATOR, P_TALK, P_BALLOON, P_WARN, P_RULES, P_NODE, P_LABEL0, P_LABEL1, P_LABEL2, P_WORD0,
           P_REGION = P_WORD0 + 6 /* after the words' pictures (kWordCount) */ };
constexpr int kCellCount = int(sizeof kCells / sizeof kCells[0]);

const char* const kLabels[3] = {"参加する", "店内で協力", "もどる"};
// The words on the frame's consumption notices and the page's status plates, each a picture
// of its plate's size (MS_COOP_WORDS order).
struct Word {
    const char* sprite;
    const char* text;
    MsArtRect at;
};
const Word kWords[] = {{"coop_lbl_cons_sst", "無料時間消費中", MS_COOP_NOTICE_RECT}, {"coop_lbl_cons_gp", "GP消費中", MS_COOP_NOTICE_RECT},
                       {"coop_lbl_plan", "開催予定", MS_COOP_STATUS_RECT},        {"coop_lbl_today", "本日開催", MS_COOP_STATUS_RECT},
                       {"coop_lbl_now", "開催中", MS_COOP_STATUS_RECT},           {"coop_lbl_today_end", "本日終了", MS_COOP_STATUS_RECT}};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);
static_assert(P_REGION == P_WORD0 + kWordCount, "the regions' picture follows the words'");
int word_w(int k) { return int(std::lround(kWords[k].at.w * MS_ART_SX)); }
int word_h(int k) { return int(std::lround(kWords[k].at.h * MS_ART_SY)); }
const char* const kLabelSprites[3] = {"coop_lbl_sanka", "coop_lbl_store", "coop_lbl_cancel"};
constexpr const char* kTitle = "協力戦";
constexpr const char* kResultTitle = "協力戦結果";
constexpr int kTitleW = 200, kTitleH = 28, kTitleSize = 24;
constexpr int kLabelFont = 10;  // the printer's gothic, as the page's texts

const MsArtRect kOperator = MS_COOP_OPERATOR_RECT;

AetWLayer rect(const std::string& name, int pic, const MsArtRect& r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }
AetWLayer text(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, MS_COOP_TEXT_CELL); }

// A label picture (its own size: the button's place on the screen) laid over the button.
AetWLayer label(int button) {
    const MsArtRect r = ms_coop_art_button(button);
    AetWLayer l;
    l.name = "label";
    l.item = P_LABEL0 + button;
    l.keys.pos_x = AetWTrack::constant(r.x);
    l.keys.pos_y = AetWTrack::constant(r.y);
    // Stretching multiplies the scale by the design's stretch, which gives the picture's own.
    l.keys.scale_x = AetWTrack::constant(1.0f / MS_ART_SX);
    l.keys.scale_y = AetWTrack::constant(1.0f / MS_ART_SY);
    return l;
}
// A word's picture over its plate, likewise.
AetWLayer word(int k) {
    AetWLayer l;
    l.name = "label";
    l.item = P_WORD0 + k;
    l.keys.pos_x = AetWTrack::constant(kWords[k].at.x);
    l.keys.pos_y = AetWTrack::constant(kWords[k].at.y);
    l.keys.scale_x = AetWTrack::constant(1.0f / MS_ART_SX);
    l.keys.scale_y = AetWTrack::constant(1.0f / MS_ART_SY);
    return l;
}
int label_w(int button) { return int(std::lround(ms_coop_art_button(button).w * MS_ART_SX)); }
int label_h(int button) { return int(std::lround(ms_coop_art_button(button).h * MS_ART_SY)); }

std::vector<AetWPicture> pictures() {
    std::vector<AetWPicture> v;
    for (const Cell& c : kCells) v.push_back({16, 16, 1, {c.name}});
    for (int b = 0; b < 3; ++b) v.push_back({uint16_t(label_w(b)), uint16_t(label_h(b)), 1, {kLabelSprites[b]}});
    for (int k = 0; k < kWordCount; ++k) v.push_back({uint16_t(word_w(k)), uint16_t(word_h(k)), 1, {kWords[k].sprite}});
    v.push_back({16, 16, 1, {}});  // regions: no sources
    v.push_back(entry_art_operator_picture());  // the operator (the card entry's bank)
    return v;
}

const std::vector<AetWMarker> kMarkers = {{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}};

AetWScene frame_scene() {
    AetWSceneBuilder b(kMarkers);
    b.comp("waku", {rect("back", P_WAKU, {0, 0, 320, 300})});  // down to the screen's bottom edge
    b.comp("hedda_base", {rect("header", P_HEADER, {0, 0, 320, 20})});
    b.comp("time_base", {rect("time", P_PLATE, {256, 3, 60, 14})});
    b.comp("mugen", {rect("unlimited", P_WARN, {256, 3, 60, 14})});
    // The title in the header band, as every other screen's frame shows it: the pages under
    // the frame (the information page from y 42, the results' lists from y 30) keep clear of it.
    b.comp("title_base", {rect("title", P_PLATE, MS_COOP_TITLE_RECT)});
    b.comp("title_text", {aet_w_text("title_txt_DM", P_NODE, MS_COOP_TITLE_RECT.x + 4, MS_COOP_TITLE_RECT.y + 1, kTitleH)});
    AetWLayer her, lips;
    entry_art_operator_in(kOperator.x, kOperator.y, kOperator.w, kOperator.h, MS_ART_SX, MS_ART_SY, P_REGION + 1, P_TALK, &her,
                          &lips);
    b.comp("ope01_loop", {her, rect("operator", P_OPERATOR, kOperator)});  // her picture on her place's plate
    b.comp("ope01_talk", {lips});
    b.comp("ope01_touch", {rect("touch", P_WARN, {kOperator.x, kOperator.y, kOperator.w, 4})});
    b.comp("hukidasi", {rect("balloon", P_BALLOON, {8, 206, 236, 30}), text("hukidasi_DM", 12, 210)});
    // The time warnings a line under the time's plate; the consumption notices with their
    // words in the header between the credit panel and the time (the panel stands over the
    // header's middle).
    for (const char* c : {"time_count_01", "time_count_02", "time_count_03", "time_count_04"})
        b.comp(c, {rect("warning", P_WARN, {256, 17.5f, 60, 1.5f})});
    b.comp("cons_sst", {word(0), rect("notice", P_WARN, MS_COOP_NOTICE_RECT)});
    b.comp("cons_gp", {word(1), rect("notice", P_WARN, MS_COOP_NOTICE_RECT)});
    b.region(rect("t_op", P_REGION, kOperator));
    AetWScene s = b.done("coop_frame", pictures());
    aet_w_stretch(s, MS_ART_SX, MS_ART_SY, 1024, 600);
    return s;
}

AetWScene page_scene() {
    AetWSceneBuilder b(kMarkers);
    b.comp("bg", {rect("panel", P_PANEL, {4, 42, 188, 160}), rect("rules", P_RULES, {194, 42, 122, 58})});
    static const char* const kStatus[4] = {"plan", "today", "now", "today_end"};
    for (int k = 0; k < 4; ++k) b.comp(kStatus[k], {word(2 + k), rect("status", P_PLAN + k, MS_COOP_STATUS_RECT)});
    for (const char* c : {"title", "title_default"})
        b.comp(c, {text("event_title_DM", MS_COOP_NAME_X, MS_COOP_NAME_Y), rect("name", P_PLATE, {58, 43, 132, 14})});
    std::vector<AetWLayer> info;
    for (int row = 0; row < 6; ++row) {
        const float y = ms_coop_art_info_y(row);
        const std::string n = "info_txt0" + std::to_string(row + 1);
        info.push_back(text(n + "_title_DM", MS_COOP_INFO_X, y));
        info.push_back(text(n + "_DM", MS_COOP_VALUE_X, y));
        // The stage's subtitle line: its callback centres the subtitle with its icons on the
        // node, so the node is a centred one in the middle of the values' column.
        if (row == 4)
            info.push_back(aet_w_text(n + "_sub_DM", P_NODE, MS_COOP_SUB_X, y + 10, MS_COOP_TEXT_CELL, 0xFFFFFFFFu, "center"));
    }
    b.comp("info", info);
    std::vector<AetWLayer> rules;
    for (int k = 0; k < 4; ++k)
        rules.push_back(text("union_info_txt0" + std::to_string(k + 1) + "_DM", MS_COOP_RULE_X, MS_COOP_RULE_Y + MS_COOP_RULE_STEP * float(k)));
    b.comp("info_union", rules);
    static const char* const kFaces[3][3] = {{"btn_sanka", "btn_sanka_black", "t_btn_sanka"},
                                             {"btn_store", "btn_store_black", "t_btn_store"},
                                             {"btn_cancel", "btn_cancel_black", "t_btn_cancel"}};
    for (int k = 0; k < 3; ++k) {
        const MsArtRect r = ms_coop_art_button(k);
        b.comp(kFaces[k][0], {label(k), rect("face", P_JOIN + k, r)});
        b.comp(kFaces[k][1], {rect("cover", P_DARK, r)});
        b.region(rect(kFaces[k][2], P_REGION, r));
    }
    AetWScene s = b.done("coop_page", pictures());
    aet_w_stretch(s, MS_ART_SX, MS_ART_SY, 1024, 600);
    return s;
}

AetWScene pad_scene(size_t index) {
    AetWScene pad;
    pad.name = "unused_" + std::to_string(index);
    pad.comps = {AetWComp{}};
    return pad;
}

// White words centred on a clear picture of w x h (the label's face shows through).
bool words(SprWriteBank& bank, FitFont* f, const char* name, const char* utf8, int w, int h, int size, bool centred) {
    std::vector<uint8_t> ink(size_t(w) * size_t(h), 0);
    const int x = centred ? (w - text_art_width(f, utf8, size)) / 2 : 0;
    const bool ok = text_art_draw(f, utf8, size, x, (h - size) / 2, ink, w, h);
    std::vector<uint32_t> px(ink.size());
    for (size_t i = 0; i < ink.size(); ++i) px[i] = uint32_t(ink[i]) << 24 | 0xFFFFFFu;
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(w), uint32_t(h), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back(name);
    bank.sprites.push_back({name, tex, 0, 0, float(w), float(h)});
    return ok;
}

}  // namespace

MsArtRect ms_coop_art_button(int button) {
    switch (button) {
    case 0: return {200, 104, 112, 26};
    case 1: return {200, 132, 112, 26};
    default: return {200, 160, 112, 26};
    }
}

const char* ms_coop_art_label(int button) { return kLabels[button < 0 || button > 2 ? 2 : button]; }
const char* ms_coop_art_word(int k) { return kWords[k < 0 || k >= kWordCount ? 0 : k].text; }
const char* ms_coop_art_title() { return kTitle; }
const char* ms_coop_art_result_title() { return kResultTitle; }

float ms_coop_art_info_y(int row) {
    static const float kRows[6] = {62, 80, 102, 120, 138, 166};
    return kRows[row < 0 || row > 5 ? 0 : row];
}

std::vector<AetWScene> ms_coop_art_layout_bank(std::vector<AetWScene> bank) {
    while (bank.size() < 8) bank.push_back(pad_scene(bank.size()));
    bank[1] = frame_scene();
    bank[7] = page_scene();
    return bank;
}

bool ms_coop_art_sprite_bank(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    bank = SprWriteBank{};
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "coop_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c % kCellCount].colour; });
    FitFont* f = font_of ? font_of(txt_font_file(kLabelFont)) : nullptr;
    bool ok = f != nullptr;
    for (int k = 0; k < 3 && f; ++k)
        ok = words(bank, f, kLabelSprites[k], kLabels[k], label_w(k), label_h(k), label_h(k) * 3 / 5, true) && ok;
    for (int k = 0; k < kWordCount && f; ++k)
        ok = words(bank, f, kWords[k].sprite, kWords[k].text, word_w(k), word_h(k), MS_COOP_WORD_SIZE, true) && ok;
    // The title texts at their ids' indexes (the sprites between stay empty): the page's, then
    // the co-operative results' header title right after it.
    const struct {
        int index;
        const char* name;
        const char* text;
    } titles[] = {{MS_COOP_TITLE_SPRITE, "coop_title", kTitle}, {MS_COOP_RESULT_TITLE_SPRITE, "coop_result_title", kResultTitle}};
    for (const auto& t : titles) {
        if (!f) break;
        SprWriteBank title;
        ok = words(title, f, t.name, t.text, kTitleW, kTitleH, kTitleSize, false) && ok;
        bank.sprites.resize(size_t(t.index), SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite s = title.sprites[0];
        s.texture = int32_t(bank.textures.size());
        s.name.clear();
        bank.textures.push_back(title.textures[0]);
        bank.texture_names.push_back(t.name);
        bank.sprites.push_back(s);
    }
    return ok;
}
