// The tutorial's demo art.
#include "attract/tutorial_art.h"

#include <set>
#include <string>

#include "attract/tutorial_help.h"
#include "attract/tutorial_script.h"
#include "ui2d/text_art.h"

namespace {

enum Pic { P_PANEL, P_GOAL, P_SUCCESS, P_TIMEOVER, P_DARK, P_LIGHT, P_MODE, P_BUTTON, P_NODE, P_REGION };

// A text node over the clear cell: font 10, a 10-unit cell.
AetWLayer node(const std::string& name, float x, float y) { return aet_w_text(name, P_NODE, x, y, 10); }

const std::vector<AetWPicture> kPictures = {
    {16, 16, 1, {"tut_panel"}}, {16, 16, 1, {"tut_goal"}},   {16, 16, 1, {"tut_success"}}, {16, 16, 1, {"tut_timeover"}},
    {16, 16, 1, {"tut_dark"}},  {16, 16, 1, {"tut_light"}},  {16, 16, 1, {"tut_mode"}},    {16, 16, 1, {"tut_button"}},
    {16, 16, 1, {"tut_node"}},  {16, 16, 1, {}},
};

// The help pages of one layout: every composition the page rows name, and the progress bar.
AetWScene help_scene(bool rules) {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    std::set<std::string> names;
    const TutorialHelpPage* pages = tutorial_help_page_table();
    for (int p = rules ? 146 : 0; p < (rules ? TUTORIAL_HELP_PAGES : 146); ++p)
        if (pages[p].comp) names.insert(pages[p].comp);
    const float x = TUT_ART_PANEL_X, y = TUT_ART_PANEL_Y;
    for (const std::string& n : names)
        b.comp(n, {node("number01_DM", x + 4, y + 4), node("help_title_DM", x + 24, y + 4), node("help_main_DM", x + 8, y + 26),
                   aet_w_rect("plate", P_PANEL, x, y, TUT_ART_PANEL_W, TUT_ART_PANEL_H)},
               {});
    // The chapter bar: one marker a chapter.
    std::vector<AetWMarker> marks;
    for (int c = 1; c <= 10; ++c) marks.push_back({float(c * 6), std::to_string(c)});
    b.comp(rules ? "rule_genzai" : "kihon_genzai", {aet_w_rect("bar", P_MODE, 220, 2, 96, 6)}, marks);
    return b.done(rules ? "tutorial_rules" : "tutorial_basic", kPictures);
}

AetWScene goal_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    b.comp("norma_base", {node("norma_DM", TUT_ART_GOAL_X + 6, TUT_ART_GOAL_Y + 4), node("count_DM", TUT_ART_GOAL_X + 190, TUT_ART_GOAL_Y + 4),
                          aet_w_rect("plate", P_GOAL, TUT_ART_GOAL_X, TUT_ART_GOAL_Y, 220, 24)});
    b.comp("norma_back_01", {aet_w_rect("back", P_LIGHT, 0, 40, 320, 4)});
    b.comp("norma_back_02", {aet_w_rect("back", P_LIGHT, 0, 46, 320, 4)});
    return b.done("tutorial_goal", kPictures);
}

AetWScene play_scene() {
    AetWSceneBuilder b({{10, "in"}, {20, "loop_st"}, {40, "loop_end"}, {50, "out_b"}, {55, "out"}});
    b.comp("success", {aet_w_rect("stamp", P_SUCCESS, 110, 90, 100, 40)}, {});
    b.comp("timeover", {aet_w_rect("stamp", P_TIMEOVER, 110, 90, 100, 40)}, {});
    b.comp("black_out", {aet_w_rect("fade", P_DARK, 0, 0, 320, 240)}, {});
    b.comp("white_out", {aet_w_rect("fade", P_LIGHT, 0, 0, 320, 240)}, {});
    b.comp("tutorial_mode", {aet_w_rect("tag", P_MODE, 4, 2, 60, 10)}, {});
    b.comp("btn_skip", {aet_w_rect("button", P_BUTTON, 276, 222, 40, 14)});
    b.region(aet_w_rect("t_btn", P_REGION, 276, 222, 40, 14));
    return b.done("tutorial_play", kPictures);
}

AetWScene select_scene() {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    const char* const buttons[3] = {"btn_kihon", "btn_rule", "btn_skip"};
    const char* const regions[3] = {"t_kihon", "t_rule", "t_skip"};
    for (int i = 0; i < 3; ++i) {
        const float x = TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i), y = TUT_ART_BUTTON_Y;
        // The price at a cell that reads on the stretched plate (nodes keep their size),
        // right-aligned before its unit, the tutorial's name left of it.
        const bool priced = i < 2;
        // (A right-aligned node text ends at its 16-pixel picture's right edge.)
        const float right = x + TUT_ART_PRICE_RIGHT - 16 / TUT_ART_SELECT_SX;
        b.comp(buttons[i], {aet_w_text(i == 0 ? "kihon_GP_DM" : i == 1 ? "rule_GP_DM" : "skip_DM", P_NODE,
                                       priced ? right : x + 8, priced ? y + TUT_ART_PRICE_Y : y + 4,
                                       TUT_ART_PRICE_CELL, 0xFFFFFFFFu, priced ? "right" : "LT"),
                            aet_w_rect("button", P_BUTTON, x, y, TUT_ART_BUTTON_W, TUT_ART_BUTTON_H)});
        b.region(aet_w_rect(regions[i], P_REGION, x, y, TUT_ART_BUTTON_W, TUT_ART_BUTTON_H));
    }
    for (const char* n : {"btn_kihon_black", "btn_rule_black"}) b.comp(n, {aet_w_rect("dark", P_DARK, 0, 0, 1, 1)});
    for (const char* n : {"btn_kihon_sumi", "btn_rule_sumi"}) b.comp(n, {aet_w_rect("done", P_TIMEOVER, 0, 0, 1, 1)});
    b.comp("waku_base", {aet_w_rect("frame", P_PANEL, 10, 150, 300, 44)});
    // The offer shares the sub-monitor with the entry's frame, balloon and count: its buttons
    // are drawn on the same design, stretched onto the screen as that one is.
    AetWScene s = b.done("tutorial_select", kPictures);
    aet_w_stretch(s, TUT_ART_SELECT_SX, TUT_ART_SELECT_SY, 1024, 600);
    // The skip button's word between its node (in front) and its plate.
    for (const AetWLayer& c : s.comps.back().layers) {
        if (c.kind != 3 || c.name != "btn_skip" || c.item < 0 || c.item + 1 >= int(s.comps.size())) continue;
        std::vector<AetWLayer>& layers = s.comps[size_t(c.item)].layers;
        for (AetWLayer& l : layers)
            if (l.parent >= 1) ++l.parent;
        layers.insert(layers.begin() + 1, text_art_label_layer(tutorial_art_skip_label(), int(s.pictures.size())));
        s.pictures.push_back(text_art_label_picture(tutorial_art_skip_label().label));
        break;
    }
    // The header's title with the buttons' frame (the entry frame's title node shows nothing
    // during the offer), the names and units on their buttons.
    const char* const kComps[5] = {"waku_base", "btn_kihon", "btn_rule", "btn_kihon", "btn_rule"};
    for (size_t k = 0; k < tutorial_art_offer_labels().size(); ++k) text_art_label_comp(s, kComps[k], tutorial_art_offer_labels()[k]);
    return s;
}

}  // namespace

const TextArtPlaced& tutorial_art_skip_label() {
    static const TextArtPlaced p = [] {
        // The name the operator's balloon gives the button, centred on its plate.
        const float x = TUT_ART_BUTTON_X + 2 * TUT_ART_BUTTON_STEP, y = TUT_ART_BUTTON_Y;
        TextArtPlaced l;
        l.label = {"tut_lbl_skip", "ゲームモード選択へ", 20, int(TUT_ART_BUTTON_W * TUT_ART_SELECT_SX),
                   int(TUT_ART_BUTTON_H * TUT_ART_SELECT_SY), 0xFFFFFFFFu};
        l.x = int(x * TUT_ART_SELECT_SX);
        l.y = int(y * TUT_ART_SELECT_SY);
        return l;
    }();
    return p;
}

const std::vector<TextArtPlaced>& tutorial_art_offer_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        auto at = [](const char* sprite, const char* text, int size, float x, float y, float w, float h) {
            TextArtPlaced l;
            l.label = {sprite, text, size, int(w), int(h), 0xFFFFFFFFu};
            l.x = int(x);
            l.y = int(y);
            return l;
        };
        // The entry frame's header title place (its titles are 24 on a 320 x 36 box from (140, 6)).
        std::vector<TextArtPlaced> out = {at("tut_lbl_title", "チュートリアル", 24, 140, 6, 320, 36)};
        const char* const kNames[2][2] = {{"tut_lbl_basic", "基本操作"}, {"tut_lbl_rules", "ゲームルール"}};
        for (int i = 0; i < 2; ++i) {
            const float x = (TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i)) * TUT_ART_SELECT_SX,
                        y = TUT_ART_BUTTON_Y * TUT_ART_SELECT_SY, h = TUT_ART_BUTTON_H * TUT_ART_SELECT_SY;
            out.push_back(at(kNames[i][0], kNames[i][1], 20, x + 6, y, 130, h));
        }
        for (int i = 0; i < 2; ++i) {
            const float x = (TUT_ART_BUTTON_X + TUT_ART_BUTTON_STEP * float(i) + TUT_ART_PRICE_RIGHT) * TUT_ART_SELECT_SX,
                        y = TUT_ART_BUTTON_Y * TUT_ART_SELECT_SY, h = TUT_ART_BUTTON_H * TUT_ART_SELECT_SY;
            out.push_back(at(i == 0 ? "tut_lbl_gp_basic" : "tut_lbl_gp_rules", "GP", 18, x + 2, y + 2, 36, h - 4));
        }
        return out;
    }();
    return v;
}

const TextArtPlaced& tutorial_art_offer_label(const char* sprite) { return text_art_find_placed(tutorial_art_offer_labels(), sprite); }

std::vector<AetWScene> tutorial_art_layout_bank() {
    auto pad = [](const char* name) {
        AetWScene s;
        s.name = name;
        s.comps = {AetWComp{}};
        return s;
    };
    return {select_scene(), help_scene(false), pad("unused_2"), pad("unused_3"), help_scene(true), goal_scene(), play_scene()};
}

SprWriteBank tutorial_art_sprite_bank(FitFont* (*font_of)(int file), bool* labels_ok) {
    SprWriteBank bank;
    const std::vector<const char*> names = {"tut_panel", "tut_goal",  "tut_success", "tut_timeover", "tut_dark",
                                            "tut_light", "tut_mode",  "tut_button",  "tut_node"};
    spr_w_add_cells(bank, "tut_cells", names, [](int c, uint32_t, uint32_t) -> uint32_t {
        switch (c) {
        case 0: return TUT_ART_PANEL;
        case 1: return TUT_ART_GOAL;
        case 2: return TUT_ART_SUCCESS;
        case 3: return TUT_ART_TIMEOVER;
        case 4: return 0xFF181818u;
        case 5: return 0xFFF0F0F0u;
        case 6: return TUT_ART_MODE;
        case 7: return 0xFFC0A000u;
        default: return 0;  // node stand-in: the callbacks draw in its place
        }
    });
    std::vector<TextArtPlaced> words = {tutorial_art_skip_label()};
    words.insert(words.end(), tutorial_art_offer_labels().begin(), tutorial_art_offer_labels().end());
    const bool ok = text_art_add_placed(bank, "tut_labels", words, font_of);
    if (labels_ok) *labels_ok = ok;
    return bank;
}
