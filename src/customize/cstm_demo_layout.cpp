#include "customize/cstm_demo_layout.h"

#include <cstring>
#include <string>

#include "ui2d/spr_write.h"
#include "ui2d/text_art.h"

namespace {

constexpr float kCellW = 64, kCellH = 40;
constexpr int kColumns = 16;

const char* const kDecide[] = {"t_01", "t_02", "t_op", "t_op2"};
const char* const kMenu[] = {"t_kitai", "t_shop", "t_color", "t_chara", "t_token", "t_menu"};
const char* const kRobot[] = {
    // The select's buttons.
    "t_parts_head", "t_parts_body", "t_parts_arm", "t_parts_leg", "t_wep_main", "t_wep_sub", "t_wep_opt", "t_wep_sp",
    "t_wep_assalt", "t_wep_heavy", "t_wep_snipe", "t_wep_sup", "t_chip_01", "t_chip_02", "t_chip_03", "t_chip_04",
    "t_chip_05", "t_chip_06", "t_chip_07", "t_chip_08", "t_chip_09", "t_chip_10", "t_chip_11", "t_chip_12",
    "t_wep_chip", "t_chip_left_kaihatutyu", "t_chip_left_yoyaku1", "t_chip_left_yoyaku2", "t_rqwep",
    "t_btn_netset_A", "t_btn_netset_B", "t_btn_netset_C", "t_btn_netset_D", "t_btn_netset_reset",
    "t_camera_cust_kitai",
    // The list's window buttons, tabs and rows.
    "t_win_page_L", "t_win_page_R", "t_win_page_L2", "t_win_page_R2", "t_win_page_rqwep_L", "t_win_page_rqwep_R",
    "t_btn_E_type", "t_btn_S_type", "t_seino", "t_btn_syousai", "t_btn_syousai2", "t_win_close", "t_equip", "t_buy",
    "t_close", "t_chip_remove", "t_chip_syokika", "t_chip_reset", "t_install", "t_fab_install", "t_close_chip",
    "t_btn_E_rqwep_sentaku", "t_close_rqwep", "t_tub_c_spe", "t_tub_c_str", "t_tub_c_act", "t_tub_c_fab", "t_win_01",
    "t_win_02", "t_win_03", "t_win_04", "t_win_05", "t_win_06", "t_win_07", "t_win_chip_01", "t_win_chip_02",
    "t_win_chip_03", "t_win_chip_04", "t_win_chip_05", "t_win_chip_06", "t_win_chip_07", "t_win_chip_08",
    "t_win_chip_09", "t_win_chip_10", "t_win_chip_11", "t_win_chip_12", "t_btn_E_rqwep01", "t_btn_E_rqwep02",
    "t_btn_E_rqwep03", "t_btn_E_rqwep04"};
const char* const kStock[] = {"t_sozai", "t_kunsyo", "t_kunsyo_b", "t_win_page_L", "t_win_page_R", "t_win_page_L2",
                              "t_win_page_R2", "t_koukan", "t_koukan_L", "t_koukan_R", "t_koukan_yes", "t_koukan_no",
                              "t_open_close"};

// Paint (composition 5) and Avatar (composition 1): their fixed buttons; the cells
// follow (see region_names).
const char* const kPaint[] = {"t_color_head", "t_color_body", "t_color_arm", "t_color_leg", "t_color_all",
                              "t_color_base", "t_color_main", "t_color_set", "t_win_page_L", "t_win_page_R",
                              "t_win_page_L2", "t_win_page_R2", "t_em_win_page_L", "t_em_win_page_R",
                              "t_em_win_page_L2", "t_em_win_page_R2"};
const char* const kAvatar[] = {"t_avt_skin", "t_avt_head", "t_avt_face2", "t_avt_cloth", "t_avt_deco", "t_avt_face",
                               "t_avt_voice", "t_win_page_L", "t_win_page_R", "t_win_page_L2", "t_win_page_R2"};

// Token exchange (composition 10): list cells, tabs, rank tabs, buttons, the exchange
// window's buttons and the result display's OK buttons.
const char* const kToken[] = {
    "t_btn_01", "t_btn_02", "t_btn_03", "t_btn_04", "t_btn_05", "t_btn_06", "t_btn_tab01", "t_btn_tab02", "t_btn_tab03",
    "t_btn_tab_rare01", "t_btn_tab_rare02", "t_btn_tab_rare03", "t_btn_tab_rare04", "t_btn_tab_rare05",
    "t_btn_tab_rare06", "t_win_page_L", "t_win_page_R", "t_hyouji", "t_btn_type", "t_seino", "t_koukan", "t_kounyu",
    "t_koukan_yaji_ue01", "t_koukan_yaji_ue02", "t_koukan_yaji_shita01", "t_koukan_yaji_shita02", "t_koukan_yes",
    "t_koukan_no", "t_win_s_btn_yes", "t_win_l_btn_yes"};

struct SceneRegions {
    const char* const* names;
    int count;
    int first_cell;  // cells are counted from the top left, row by row
};

SceneRegions regions_of(int scene) {
    switch (scene) {
    case 1: return {kAvatar, int(sizeof kAvatar / sizeof *kAvatar), 0};
    case 3: return {kDecide, 4, 225};
    case 10: return {kToken, int(sizeof kToken / sizeof *kToken), 0};
    case 5: return {kPaint, int(sizeof kPaint / sizeof *kPaint), 0};
    case 6: return {kRobot, int(sizeof kRobot / sizeof *kRobot), 0};
    case 8: return {kMenu, 6, 112};
    case 9: return {kStock, int(sizeof kStock / sizeof *kStock), 128};
    default: return {nullptr, 0, 0};
    }
}

// Stock rows "t_sozai_A1".."t_sozai_D7" and "t_souko_A1".."t_souko_D6" follow the named
// regions of composition 9.
int stock_row_cells(std::vector<std::string>* names) {
    for (char line = 'A'; line <= 'D'; ++line) {
        for (int n = 1; n <= 7; ++n) names->push_back(std::string("t_sozai_") + line + std::to_string(n));
    }
    for (char line = 'A'; line <= 'D'; ++line) {
        for (int n = 1; n <= 6; ++n) names->push_back(std::string("t_souko_") + line + std::to_string(n));
    }
    return int(names->size());
}

std::vector<std::string> region_names(int scene, int* first_cell) {
    const SceneRegions r = regions_of(scene);
    std::vector<std::string> out(r.names, r.names + r.count);
    if (scene == 9) stock_row_cells(&out);
    if (scene == 5) {
        for (int i = 0; i < 36; ++i) out.push_back(std::string("t_color_") + char('A' + i / 6) + std::to_string(i % 6 + 1));
        for (int i = 1; i <= 18; ++i) out.push_back("t_em_color_A" + std::to_string(i));
    }
    if (scene == 1) {
        for (int i = 0; i < 24; ++i) out.push_back(std::string("t_avt_") + char('A' + i / 6) + std::to_string(i % 6 + 1));
        for (int i = 1; i <= 6; ++i) out.push_back("t_sample_" + std::to_string(i));
    }
    *first_cell = r.first_cell;
    return out;
}

void cell_of(int first, int i, float* x, float* y) {
    const int cell = first + i;
    *x = float(cell % kColumns) * kCellW + 4;
    *y = float(cell / kColumns) * kCellH + 4;
}

AetWLayer picture(const std::string& name, int item, float x, float y, float sx, float sy) {
    AetWLayer l;
    l.name = name;
    l.item = item;
    l.end = 120;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = AetWTrack::constant(sx);
    l.keys.scale_y = AetWTrack::constant(sy);
    return l;
}

AetWLayer comp(const char* name, int item) {
    AetWLayer l;
    l.name = name;
    l.kind = 3;
    l.item = item;
    l.end = 120;
    l.markers = {{0, "loop_st"}, {60, "loop_end"}, {90, "end"}};
    return l;
}

enum { kSquare, kBars, kRegion };

// The menu's six buttons (composition 8): a row of plates, each its touch region too.
constexpr float kMenuX = 12, kMenuPitch = 168, kMenuY = 200, kMenuW = 136, kMenuH = 64;
const char* const kMenuWords[6] = {"機体", "ショップ", "カラー", "キャラ", "トークン", "メニュー"};

// The sub-monitor menu's pictures in the menu composition: "base" is the colour bars, the
// six buttons white squares in a row at y 200, the five covers colour bars over them.
void add_sub_menu(AetWScene& s, AetWComp& root) {
    static const char* const kButtons[6] = {"btn_kitai", "btn_shop", "btn_color", "btn_chara", "btn_token", "btn_menu"};
    root.layers.push_back(comp("base", 0));
    auto add = [&](const std::string& name, int item, float x, float sx, float sy) {
        AetWComp c;
        c.layers.push_back(picture(name + "_pic", item, x, kMenuY, sx, sy));
        root.layers.push_back(comp(name.c_str(), int(s.comps.size())));
        s.comps.push_back(c);
    };
    // White plates over their regions; the covers are the colour bars over them.
    for (int i = 0; i < 6; ++i) add(kButtons[i], kSquare, kMenuX + kMenuPitch * float(i), kMenuW / 32, kMenuH / 32);
    for (int i = 0; i < 5; ++i)
        add(std::string(kButtons[i]) + "_black", kBars, kMenuX + kMenuPitch * float(i), kMenuW / 128, kMenuH / 32);
    add("btn_token_black_txt", kBars, kMenuX + kMenuPitch * 4, kMenuW / 128, kMenuH / 64);
}

// The sub-monitor frame's elements in composition 3: each a small picture of its own
// (border, header, title, time and its warnings, operator, balloons, loading), with the
// text nodes the frame's callbacks draw into.
void add_sub_frame(AetWScene& s, AetWComp& root) {
    struct Element {
        const char* name;
        int item;
        float x, y, sx, sy;
        const char* node;  // a text node inside, or null
    };
    static const Element kElements[] = {
        {"waku", kBars, 0, 568, 8, 1, nullptr},
        {"hedda_base", kBars, 0, 0, 4, 1, nullptr},
        {"time_base", kSquare, 960, 0, 2, 1, "count_DM"},
        {"title_base", kSquare, 0, 32, 8, 0.5f, nullptr},
        {"title_text", kRegion, 16, 32, 1, 1, "title_txt_DM"},
        {"robo_loading", kSquare, 224, 256, 1, 1, nullptr},
        {"time_count_01", kSquare, 480, 280, 1, 1, nullptr},
        {"time_count_02", kSquare, 480, 280, 1, 1, nullptr},
        {"time_count_03", kSquare, 480, 280, 1, 1, nullptr},
        {"time_count_04", kSquare, 480, 280, 1, 1, nullptr},
        {"cons_sst", kBars, 384, 280, 2, 1, nullptr},
        {"cons_gp", kBars, 384, 320, 2, 1, nullptr},
        {"mecha_w_loop", kSquare, 896, 440, 2, 2, nullptr},
        {"mecha_w_talk", kSquare, 896, 440, 2, 1, nullptr},
        {"mecha_w_touch", kBars, 896, 440, 1, 2, nullptr},
        {"mecha_loop", kSquare, 896, 440, 2, 2, nullptr},
        {"mecha_talk", kSquare, 896, 440, 2, 1, nullptr},
        {"mecha_touch", kBars, 896, 440, 1, 2, nullptr},
        {"ope02_loop", kSquare, 896, 440, 2, 2, nullptr},
        {"ope02_talk", kSquare, 896, 440, 2, 1, nullptr},
        {"ope02_touch", kBars, 896, 440, 1, 2, nullptr},
        {"hukidasi_mecha_w", kBars, 640, 400, 2, 1, "hukidasi_DM"},
        {"hukidasi_mecha", kBars, 640, 400, 2, 1, "hukidasi_DM"},
        {"hukidasi_ope", kBars, 640, 400, 2, 1, "hukidasi_DM"},
        {"hukidasi_ope02", kBars, 640, 400, 2, 1, "hukidasi_DM"},
    };
    for (const Element& e : kElements) {
        AetWComp c;
        c.layers.push_back(picture(std::string(e.name) + "_pic", e.item, e.x, e.y, e.sx, e.sy));
        if (e.node) c.layers.push_back(picture(e.node, kRegion, e.x + 4, e.y + 4, 1, 1));
        root.layers.push_back(comp(e.name, int(s.comps.size())));
        s.comps.push_back(c);
    }
}

AetWLayer comp_marked(const char* name, int item, std::vector<std::pair<int, std::string>> markers) {
    AetWLayer l = comp(name, item);
    l.markers.clear();
    for (auto& m : markers) l.markers.push_back({float(m.first), m.second});
    return l;
}

struct SubElement {
    const char* name;
    int item;
    float x, y, sx, sy;
    std::vector<const char*> nodes;  // text nodes inside, placed below one another
    int markers;                     // 0 loop markers, 1 chip count, 2 press, 3 open/close, 4 idle then press, 5 camera
};

void add_sub_elements(AetWScene& s, AetWComp& root, const std::vector<SubElement>& list) {
    for (const SubElement& e : list) {
        AetWComp c;
        c.layers.push_back(picture(std::string(e.name) + "_pic", e.item, e.x, e.y, e.sx, e.sy));
        float y = e.y + 4;
        for (const char* n : e.nodes) {
            c.layers.push_back(picture(n, kRegion, e.x + 4, y, 1, 1));
            y += 20;
        }
        const int at = int(s.comps.size());
        s.comps.push_back(c);
        switch (e.markers) {
        case 1: {
            std::vector<std::pair<int, std::string>> m;
            for (int i = 1; i <= 12; ++i) {
                char t[4];
                std::snprintf(t, sizeof t, "%02d", i);
                m.push_back({(i - 1) * 8, t});
            }
            root.layers.push_back(comp_marked(e.name, at, m));
            break;
        }
        case 2:
            root.layers.push_back(comp_marked(e.name, at, {{0, "on_st"}, {30, "on_end"}, {60, "loop_st"}, {90, "loop_end"}, {110, "end"}}));
            break;
        case 4:  // an idle stretch before the press, as the list's buttons play "to on_st"
            root.layers.push_back(comp_marked(e.name, at, {{20, "on_st"}, {50, "on_end"}, {60, "loop_st"}, {90, "loop_end"},
                                                            {100, "on"}, {110, "end"}}));
            break;
        case 5:  // the camera button's points and on/off loops
            root.layers.push_back(comp_marked(e.name, at, {{0, "point01_st"}, {20, "point01_end"}, {30, "point02_st"},
                                                            {60, "off_loop_end"}, {70, "on_loop_st"},
                                                            {100, "on_loop_end"}, {110, "end"}}));
            break;
        case 3:
            root.layers.push_back(comp_marked(e.name, at, {{0, "loop01_st"}, {20, "loop01_end"}, {30, "loop02_sta"},
                                                            {50, "loop02_end"}, {60, "close"}}));
            break;
        default: root.layers.push_back(comp(e.name, at)); break;
        }
    }
}

// The Robot and Shop modes' elements in the robot composition (6): set bonuses, the chart's
// base, the weight gauge, the fitted chips and the chip development panel.
void add_sub_robot(AetWScene& s, AetWComp& root) {
    add_sub_elements(s, root, {
        {"setbonus", kBars, 640, 80, 1, 0.5f, {"txt_DM"}, 0},
        {"setbonus2", kBars, 640, 100, 1, 0.5f, {"txt_DM"}, 0},
        {"graph_base", kBars, 8, 300, 1, 0.25f, {"heiso_DM"}, 0},
        {"weight_base", kSquare, 200, 400, 4, 0.25f, {}, 0},
        {"weight_gauge_B", kBars, 200, 410, 0.5f, 0.25f, {}, 0},
        {"weight_gauge_G", kBars, 200, 420, 0.5f, 0.25f, {}, 0},
        {"weight_gauge_Y", kBars, 200, 430, 0.5f, 0.25f, {}, 0},
        {"weight_border", kSquare, 200, 440, 0.1f, 0.5f, {}, 0},
        {"weight_capacity", kSquare, 200, 456, 1, 0.5f, {"weight_DM"}, 0},
        {"weight_over", kBars, 340, 400, 1, 0.5f, {"txt_DM"}, 0},
        {"chip_left_kouka", kSquare, 640, 200, 2, 0.5f,
         {"chip1_DM", "chip2_DM", "chip3_DM", "chip4_DM", "chip5_DM", "chip6_DM", "chip7_DM", "chip8_DM", "chip9_DM",
          "chip10_DM", "chip11_DM", "chip12_DM"}, 1},
        {"chip_left_kaihatutyu", kSquare, 640, 200, 4, 1, {"chip_name_DM", "chip_status_DM"}, 0},
        {"chip_left_yoyaku1", kSquare, 640, 240, 4, 0.5f, {"chip_name_DM"}, 0},
        {"chip_left_yoyaku2", kSquare, 640, 260, 4, 0.5f, {"chip_name_DM"}, 0},
        {"chip_left_ef1", kBars, 640, 240, 1, 0.5f, {}, 0},
        {"chip_left_ef2", kBars, 640, 260, 1, 0.5f, {}, 0},
        {"btn_chip_A", kSquare, -16, -16, 1, 1, {"icon_DM", "star_DM", "cost_DM"}, 2},
        {"btn_chip_B", kSquare, -16, -16, 1, 1, {"icon_DM", "star_DM", "cost_DM"}, 2},
        {"btn_chip_C", kSquare, -16, -16, 1, 1, {"icon_DM", "star_DM", "cost_DM"}, 2},
        // The sub-monitor's camera button: a white band along the bottom.
        {"btn_camera_cust_kitai", kSquare, 0, 520, 32, 2.5f, {}, 5},
    });
}

// The item list and the category select in the robot composition (6): row buttons and
// marks drawn around the row centre they are placed at (a placed object is anchored at the
// scene's centre, so they are drawn around it), and the list's fixed buttons.
void add_sub_list(AetWScene& s, AetWComp& root) {
    std::vector<SubElement> e = {
        // Rows (placed at their region centres; shifted to the scene centre below).
        {"btn_parts", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM", "icon_DM"}, 4},
        {"btn_wep", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM", "icon_DM", "star_DM"}, 4},
        {"btn_brand", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM", "icon_DM"}, 4},
        {"btn_brand_wep", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM", "icon_DM"}, 4},
        {"btn_parts_shop", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM"}, 4},
        {"btn_wep_shop", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM"}, 4},
        {"btn_rqwep", kSquare, -24, -12, 1.5f, 0.75f, {"name_DM", "icon_DM", "star_DM"}, 4},
        {"btn_not_buy", kBars, -24, -4, 0.1f, 0.25f, {}, 0},
        {"btn_brand_black", kBars, -24, -12, 0.375f, 0.75f, {}, 0},  // over the whole button
        {"btn_rqwep_black", kBars, -24, -4, 0.1f, 0.25f, {}, 0},
        {"btn_lock", kBars, -24, -4, 0.1f, 0.25f, {}, 0},
        {"info_equip", kBars, 16, -12, 0.05f, 0.25f, {}, 0},
        {"info_equip_chip", kBars, 16, -12, 0.05f, 0.25f, {}, 0},
        {"info_select", kBars, 16, -12, 0.05f, 0.25f, {}, 0},
        {"info_new01", kBars, 16, 4, 0.05f, 0.25f, {}, 0},
        {"btn_chip_black", kBars, -24, -4, 0.1f, 0.25f, {"txt_chip_DM"}, 0},
        {"btn_chip_A_s", kSquare, -12, -12, 0.75f, 0.75f, {"icon_DM", "star_DM"}, 1},
        {"btn_chip_B_s", kSquare, -12, -12, 0.75f, 0.75f, {"icon_DM", "star_DM"}, 1},
        {"btn_chip_C_s", kSquare, -12, -12, 0.75f, 0.75f, {"icon_DM", "star_DM"}, 1},
        {"btn_chip_s_sel", kBars, -16, 12, 0.25f, 0.1f, {}, 1},
        {"btn_parts_sel", kBars, -28, 14, 0.45f, 0.1f, {}, 4},
        {"btn_wep_sel", kBars, -28, 14, 0.45f, 0.1f, {}, 4},
        {"btn_brand_sel", kBars, -28, 14, 0.45f, 0.1f, {}, 4},
        {"btn_chip_sel", kBars, -28, 14, 0.45f, 0.1f, {}, 4},
        {"btn_rqwep_sel", kBars, -28, 14, 0.45f, 0.1f, {}, 4},
        // The list's fixed buttons and texts.
        {"btn_back", kSquare, 900, 300, 1, 0.5f, {}, 4},
        {"btn_equip", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_buy", kSquare, 900, 380, 1, 0.5f, {}, 4},
        {"btn_close", kSquare, 960, 300, 1, 0.5f, {}, 4},
        {"btn_close2", kSquare, 960, 340, 1, 0.5f, {}, 4},
        {"btn_close_chip", kSquare, 960, 300, 1, 0.5f, {}, 4},
        {"btn_close_rqwep", kSquare, 960, 300, 1, 0.5f, {}, 4},
        {"btn_sentaku", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"page_num", kBars, 640, 470, 0.5f, 0.5f, {"page_DM"}, 0},
        {"page_num_w", kBars, 640, 470, 0.5f, 0.5f, {"page_DM"}, 0},
        {"page_num_c", kBars, 640, 470, 0.5f, 0.5f, {"page_DM"}, 0},
        {"page_num_r", kBars, 640, 470, 0.5f, 0.5f, {"page_DM"}, 0},
        // The category select's frame.
        {"1ran_base", kBars, 0, 160, 2, 0.25f, {}, 0},
        {"chip_gauge", kBars, 0, 470, 1, 0.25f, {"capacity_DM"}, 0},
        {"btn_assalt", kSquare, 0, 130, 0.5f, 0.5f, {}, 4},
        {"btn_heavy", kSquare, 20, 130, 0.5f, 0.5f, {}, 4},
        {"btn_snipe", kSquare, 40, 130, 0.5f, 0.5f, {}, 4},
        {"btn_sup", kSquare, 60, 130, 0.5f, 0.5f, {}, 4},
        // The chip development list's development and reservation button faces.
        {"btn_kaihatu", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_kaihatu_stop", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_yoyaku", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_yoyaku_stop", kSquare, 900, 340, 1, 0.5f, {}, 4},
    };
    const size_t placed = 25;  // the rows' elements above
    for (size_t i = 0; i < placed; ++i) e[i].x += 512, e[i].y += 300;
    // The popularity icons by class and rank, of items, brands ("cls_") and chips ("chip_").
    static std::string trend[36];
    static const char* const kClass[4] = {"as", "hvy", "snp", "sup"};
    static const char* const kKind[3] = {"", "cls_", "chip_"};
    for (int i = 0; i < 36; ++i) {
        trend[i] = std::string("info_trend_") + kKind[i / 12] + kClass[i % 12 / 3] + std::to_string(i % 3 + 1);
        e.push_back({trend[i].c_str(), kBars, 512, 280, 0.05f, 0.25f, {}, 0});
    }
    // Held in one layer that starts after the root's end: the main screens, which play the
    // whole root, never show them; the sub-monitor sets each up by its name.
    AetWComp holder;
    add_sub_elements(s, holder, e);
    const int at = int(s.comps.size());
    s.comps.push_back(holder);
    AetWLayer l = comp("list_parts", at);
    l.start = 1000;
    l.end = 1001;
    root.layers.push_back(l);
}

AetWScene scene_with(int index) {
    AetWScene s;
    s.name = "cstm_" + std::to_string(index);
    s.end = 120;
    s.width = 1024;
    s.height = 600;
    s.pictures = {{32, 32, 1, {"square"}}, {128, 32, 1, {"bars"}}, {56, 32, 1, {}}};
    int first = 0;
    const std::vector<std::string> names = region_names(index, &first);
    AetWComp art;
    switch (index) {
    case 8:  // the menu: colour bars across the top
        art.layers.push_back(picture("menu_bg", kBars, 0, 0, 8, 4));
        break;
    case 6:  // the robot screen: a white band along the bottom
        art.layers.push_back(picture("kitai_bg", kSquare, 0, 520, 32, 2.5f));
        break;
    case 3:  // decide and back: a white block at the top right
        art.layers.push_back(picture("btn_bg", kSquare, 896, 0, 4, 4));
        break;
    case 9:  // the material and medal view: a white block at the top left
        art.layers.push_back(picture("souko_win", kSquare, 0, 0, 4, 4));
        break;
    case 1:  // avatar: a white block at the left, halfway down
        art.layers.push_back(picture("avt_bg", kSquare, 0, 320, 4, 4));
        break;
    case 5:  // paint: a white block at the bottom left
        art.layers.push_back(picture("color_bg", kSquare, 0, 472, 4, 4));
        break;
    case 10:  // token exchange: a white block at the right, halfway down
        art.layers.push_back(picture("koukan_bg", kSquare, 896, 320, 4, 4));
        break;
    default: break;
    }
    AetWComp regions;
    for (size_t i = 0; i < names.size(); ++i) {
        float x = 0, y = 0;
        cell_of(first, int(i), &x, &y);
        if (index == 8)  // the menu's regions are its buttons' plates
            regions.layers.push_back(picture(names[i], kRegion, kMenuX + kMenuPitch * float(i), kMenuY, kMenuW / 56, kMenuH / 32));
        else
            regions.layers.push_back(picture(names[i], kRegion, x, y, 1, 1));
    }
    AetWComp root;
    root.layers.push_back(comp("art", 0));
    root.layers.push_back(comp("region", 1));
    s.comps = {art, regions};
    if (index == 8) add_sub_menu(s, root);
    if (index == 6) {
        add_sub_robot(s, root);
        add_sub_list(s, root);
    }
    if (index == 10) {  // the Token mode's tabs, shop button parts, cursor and texts
        std::vector<SubElement> token = {
            {"btn_koukan", kSquare, 896, 320, 4, 4, {}, 2},  // the exchange button: a white block
            {"tab_base_txt01", kBars, 640, 300, 1, 0.5f, {}, 0},
            {"tab01_base", kBars, 640, 0, 0.5f, 0.25f, {}, 0},
            {"tab02_base", kBars, 704, 0, 0.5f, 0.25f, {}, 0},
            {"tab03_base", kBars, 768, 0, 0.5f, 0.25f, {}, 0},
            {"btn_shop_black", kBars, -12, -12, 0.2f, 0.75f, {}, 0},
            {"btn_period", kBars, -12, 8, 0.2f, 0.25f, {"period_DM"}, 0},
            {"btn_pane_obi", kBars, -12, 16, 0.2f, 0.25f, {"ep_paint_DM"}, 0},
            {"btn_sel", kBars, -16, 12, 0.25f, 0.1f, {}, 0},
            {"page_num", kBars, 640, 560, 0.5f, 0.5f, {"page_DM"}, 0},
            {"win_sozai", kSquare, 640, 320, 2, 2, {"icon_sozai_DM", "name_DM", "txt_DM", "C02_DM"}, 0},
        };
        for (int r = 1; r <= 6; ++r) {
            static std::string names[6];
            names[r - 1] = "btn_tab_rare0" + std::to_string(r);
            token.push_back({names[r - 1].c_str(), kSquare, 640.0f + 24.0f * float(r), 40, 0.5f, 0.5f, {"seed_num_DM"}, 2});
        }
        add_sub_elements(s, root, token);
    }
    if (index == 1)  // the Avatar mode's buttons (placed at their cells), cursors, samples and text bases
        add_sub_elements(s, root, {
            {"btn_avt_skin", kSquare, 0, 320, 4, 4, {}, 2},  // the skin category: a white block
            {"btn_item_skin", kSquare, -12, -12, 0.75f, 0.75f, {"avt_DM"}, 2},
            {"btn_item_head", kSquare, -12, -12, 0.75f, 0.75f, {"avt_DM"}, 2},
            {"btn_item_face", kSquare, -12, -12, 0.75f, 0.75f, {"avt_DM"}, 2},
            {"btn_item_body", kSquare, -12, -12, 0.75f, 0.75f, {"avt_DM"}, 2},
            {"btn_item_decor", kSquare, -12, -12, 0.75f, 0.75f, {"avt_DM"}, 2},
            {"btn_item_expression", kSquare, -12, -12, 0.75f, 0.75f, {"avt_DM"}, 2},
            {"btn_item_voice", kBars, -12, -12, 0.2f, 0.75f, {"avt_DM"}, 2},
            {"item_none", kBars, -4, -4, 0.05f, 0.25f, {}, 2},
            {"sp_icon", kBars, 4, 4, 0.05f, 0.25f, {}, 0},
            {"info_new_item", kBars, 4, -12, 0.05f, 0.25f, {}, 0},
            {"btn_item_sel", kBars, -16, 12, 0.25f, 0.1f, {}, 0},
            {"btn_vo_sample", kSquare, -8, -8, 0.5f, 0.5f, {"sample_on_DM", "sample_n_DM"}, 0},
            {"win_avt_base", kBars, 640, 560, 1, 0.5f, {"txt_DM", "name_DM", "rare_DM", "avt_DM"}, 0},
            {"page", kBars, 768, 560, 0.5f, 0.5f, {"page_DM"}, 0},
            {"txt_right_base", kBars, 832, 560, 1, 0.5f, {"txt_right_DM"}, 0},
        });
    if (index == 5)  // the Paint mode's buttons (placed at their cells), cursor and page texts
        add_sub_elements(s, root, {
            {"btn_color", kSquare, -12, -12, 0.75f, 0.75f, {"color_icon_DM"}, 2},
            {"btn_emblem", kBars, -12, -12, 0.2f, 0.75f, {"emblem_icon_DM"}, 2},
            {"btn_emblem_none", kBars, -4, -4, 0.05f, 0.25f, {}, 2},
            {"info_new_color", kBars, 4, -12, 0.05f, 0.25f, {}, 0},
            {"btn_emblem_color", kSquare, -8, -8, 0.5f, 0.5f, {"emblem_color_icon_DM"}, 2},
            {"btn_color_sel", kBars, -16, 12, 0.25f, 0.1f, {}, 0},
            {"btn_emblem_color_sel", kBars, -16, 12, 0.25f, 0.1f, {}, 0},
            {"btn_color_base", kBars, 0, 560, 1, 0.5f, {"txt_DM", "color_name_DM", "rare_DM", "emblem_pre_DM"}, 0},
            {"btn_yaji_color_base", kBars, 128, 560, 0.5f, 0.5f, {"page_DM"}, 0},
            {"btn_yaji_emblem_base", kBars, 192, 560, 0.5f, 0.5f, {"page_DM"}, 0},
            {"txt_right_base", kBars, 256, 560, 1, 0.5f, {"txt_right_DM"}, 0},
        });
    if (index == 9) add_sub_elements(s, root, {{"btn_open_close", kBars, 960, 520, 0.5f, 1, {}, 3}});
    if (index == 3) {  // the sub-monitor clock: one text node, no picture of its own
        AetWComp clock;
        clock.layers.push_back(picture("time_server_DM", kRegion, 448, 8, 1, 1));
        root.layers.push_back(comp("time_server", int(s.comps.size())));
        s.comps.push_back(clock);
        add_sub_frame(s, root);
        add_sub_elements(s, root, {{"btn_kakutei", kSquare, 896, 520, 1, 1, {}, 0},
                                   {"btn_cancel", kSquare, 960, 520, 1, 1, {}, 0},
                                   {"btn_kanryo", kSquare, 896, 520, 1, 1, {}, 0},
                                   {"btn_black_R", kBars, 896, 520, 0.5f, 2, {}, 0}});
    }
    s.comps.push_back(root);
    if (index == 8)
        for (int i = 0; i < 6; ++i) {
            static const char* const kButtons[6] = {"btn_kitai", "btn_shop", "btn_color", "btn_chara", "btn_token", "btn_menu"};
            TextArtPlaced p = cstm_demo_menu_label(i);
            text_art_label_comp(s, kButtons[i], p);
        }
    return s;
}

}  // namespace

TextArtPlaced cstm_demo_menu_label(int i) {
    i = i < 0 ? 0 : i > 5 ? 5 : i;
    TextArtPlaced p;
    p.label = {"cstm_lbl_menu_" + std::to_string(i), kMenuWords[i], 28, int(kMenuW), 40, 0xFF101828u};
    p.x = int(kMenuX + kMenuPitch * float(i));
    p.y = int(kMenuY + (kMenuH - 40) / 2);
    return p;
}

bool cstm_demo_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    std::vector<TextArtLabel> labels;
    for (int i = 0; i < 6; ++i) labels.push_back(cstm_demo_menu_label(i).label);
    return text_art_add_labels(bank, "cstm_labels", labels, font_of);
}

std::vector<AetWScene> cstm_demo_layout_scenes() {
    std::vector<AetWScene> out;
    for (int i = 0; i < 11; ++i) out.push_back(scene_with(i));
    return out;
}

bool cstm_demo_region_centre(int scene, const char* node, float* x, float* y) {
    int first = 0;
    const std::vector<std::string> names = region_names(scene, &first);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!node || names[i] != node) continue;
        if (scene == 8) {
            if (x) *x = kMenuX + kMenuPitch * float(i) + kMenuW / 2;
            if (y) *y = kMenuY + kMenuH / 2;
            return true;
        }
        float cx = 0, cy = 0;
        cell_of(first, int(i), &cx, &cy);
        if (x) *x = cx + 28;
        if (y) *y = cy + 16;
        return true;
    }
    return false;
}

void cstm_demo_sub_sprites(SprWriteBank& bank) {
    const size_t first = 0x3BA;
    if (bank.sprites.size() > first) return;  // already there (or a bank this layout does not fit)
    const size_t before = bank.sprites.size();
    const int tex = spr_w_add_cells(bank, "cstm_chart", {"cstm_chart_dot", "cstm_chart_edge"},
                                    [](int, uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    // Move the two new records to their indices, empty records between.
    std::vector<SprWriteSprite> added(bank.sprites.begin() + long(before), bank.sprites.end());
    bank.sprites.resize(before);
    bank.sprites.resize(first, SprWriteSprite{"", tex, 0, 0, 0, 0});
    // The dot is 2 x 2 texels, the edge a 16 x 16 piece stretched along the edge.
    added[0].x += 7, added[0].y += 7, added[0].width = 2, added[0].height = 2;
    for (SprWriteSprite& sp : added) bank.sprites.push_back(sp);
}
