#include "customize/cstm_demo_layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "customize/cstm_nodes.h"
#include "customize/cstm_window.h"
#include "ui2d/txt.h"
#include "score/score_box.h"
#include "render/spr_write.h"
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
    "t_btn_E_rqwep03", "t_btn_E_rqwep04",
    // The detail windows' damage categories (the equipped side's, the candidate's, the requested weapon's).
    "t_category01", "t_category02", "t_rqwep_category01"};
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

// The robot (6) and paint (5) screens' regions that have a place of their own (screen
// pixels) and the word their plate carries (null: a plate without a word, or, with
// kNoPlate, no plate of the screen's own: the list's rows and buttons draw their own).
struct Place {
    int scene;
    const char* region;
    float x, y, w, h;
    const char* word;
    bool plate = true;
};
constexpr bool kNoPlate = false;
constexpr float kColX = 16, kColW = 184, kColH = 40;
constexpr float kAvatarColX = 16, kAvatarColY = 64, kAvatarPitch = 48;
// The Token mode (composition 10): its list at the right (the weapon being looked at stands
// left of it, where the preview's viewport puts it), on a dark panel: the three tabs, the six
// rank tabs with the seeds held, the six exchange rows, the page arrows and number, and the
// exchange and token purchase buttons under it.
constexpr float kTokX = 620, kTokW = 390, kTokTabY = 60, kTokTabW = 126, kTokTabPitch = 132, kTokTabH = 32;
constexpr float kTokRankY = 100, kTokRankW = 60, kTokRankPitch = 66, kTokRankH = 28;
constexpr float kTokRowY = 136, kTokRowPitch = 46, kTokRowH = 42, kTokPageY = 416, kTokPageH = 32, kTokArrowW = 48;
constexpr float kKoukanX = 864, kKoukanY = 456, kKoukanW = 144, kKoukanH = 44;
constexpr float kKounyuX = kKoukanX - 152;
// The list's rows and the category select's buttons are one kind of row (kRowW x kListH),
// placed at their regions' centres: the categories in a column right of the robot's room
// (their words, then their rows), the list at the right; the left keeps the chart, the class
// tabs, the gauges and the chips.
constexpr float kRowW = 268;
constexpr float kCatWordX = CSTM_DEMO_ROBOT_RECT.x + CSTM_DEMO_ROBOT_RECT.w + 4, kCatWordW = 62;
constexpr float kCatX = kCatWordX + kCatWordW + 2, kCatY = 60, kCatPitch = 46;
constexpr float kListX = 712, kListY = 64, kListW = kRowW, kListH = 44, kListPitch = 50;
constexpr float kSwatchX = 376, kSwatchY = 64, kSwatchW = 52, kSwatchH = 48;
constexpr float kTabX = 16, kTabY = 200, kTabW = 50, kTabH = 28, kTabPitch = 54;
constexpr float kChipX = 16, kChipY = 440, kChipPitch = 34;
constexpr float kCameraX = 16, kCameraY = 520, kCameraW = 200, kCameraH = 36;
// The category column's short words (above) in a narrow column left of its rows; the net-set band in the left column between
// the set bonuses and the chips (the operator's balloon runs along the bottom); the list's
// fast page arrows above it.
constexpr int kCatWordSize = 18;
constexpr float kNetBaseX = 16, kNetBaseY = 404, kNetBaseW = 224, kNetBaseH = 36;
constexpr float kNetX = 18, kNetY = 406, kNetW = 36, kNetH = 32, kNetPitch = 40, kNetResetW = 62;
constexpr float kFastY = 30, kFastW = 44, kFastH = 30;
// The left column under the class tabs: the weight gauge (its word at the left, the trough
// as long as the screen's gauge), the overload plate under it, then the fitted chips' names.
constexpr float kGaugeX = 60, kGaugeY = 240, kGaugeLen = 127, kGaugeH = 10;
constexpr float kChipNamesY = 290, kChipNamePitch = 16, kChipNameColW = 94;
// The weapon class's name above the chart, right of its top corner.
constexpr float kChartClassX = 118, kChartClassY = 54;
// The sub-monitor menu's clock.
constexpr float kClockX = 716, kClockY = 12;
// The chip list's tabs in a row under its rows; its buttons: equip and favourite between
// the page arrows (where the parts list has equip and buy), the three resets and the close
// in a row under them.
constexpr float kChipTabY = 366, kChipTabW = 72, kChipTabH = 34, kChipBtnPitch = 76, kChipBtnW = 72;
// The detail window's page switch (概要 / 性能) and the shop's details button above the list,
// between the fast page arrows and the page number.
constexpr float kPageBtnX = kListX + 96, kPageBtnW = 52, kSyousaiX = kListX + 152, kSyousaiW = 48;
// The sub-monitor's detail window (see make_windows): beside the list, over the lower
// part of the category column while a list is open (the worn parts' rows, the robot, the
// chart and the list stay in view); the equipped item's column left of the candidate's.
constexpr float kWinX = CSTM_DEMO_WINDOW_RECT.x, kWinY = CSTM_DEMO_WINDOW_RECT.y, kWinW = CSTM_DEMO_WINDOW_RECT.w,
                kWinH = CSTM_DEMO_WINDOW_RECT.h;
constexpr float kColE = kWinX + 4, kColS = kWinX + 168, kSideW = 160;  // the two columns
constexpr float kNameY = kWinY + 32, kRowsY = kWinY + 80, kRowPitch = 20, kRowsH = kRowPitch * 6 + 4;
constexpr float kValueDX = 90, kMarkDX = 130;  // a row's value and mark, from its column
constexpr float kTagW = 44;  // a side's tag (装備中 / 変更後)
constexpr float kShopY = kWinY + 82, kShopRowsY = kWinY + 180, kAlertY = kWinY + 204;
constexpr float kCreditY = kWinY + kWinH - 22;

// The paint screen's own worded elements (composition 5; their names are the robot screen's
// too, at other places): the palette's title for either tab, and the page arrows under the
// palette, the colours' and the emblems' at the same places (one tab shows at a time).
constexpr float kPalX = kSwatchX, kPalW = 6 * (kSwatchW + 4) - 4, kPalArrowY = kSwatchY + 6 * (kSwatchH + 8) + 4;
constexpr float kPalTitleY = 32, kPalTitleH = 28, kPalArrowW = 48, kPalArrowH = 36;
// The emblem colours: three lines of six under the emblem tab's four lines of emblems.
constexpr float kEmColourY = kSwatchY + 4 * (kSwatchH + 8) + 24, kEmColourPitch = 28;
struct PaintWord {
    const char* element;
    const char* region;  // the touch region at the same place (null: none)
    const char* word;
    float x, y, w, h;
};
const PaintWord kPaintWords[] = {
    {"btn_yaji_L2", "t_win_page_L2", "<<", kPalX, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_L", "t_win_page_L", "<", kPalX + kPalArrowW + 4, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_R", "t_win_page_R", ">", kPalX + kPalW - 2 * kPalArrowW - 4, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_R2", "t_win_page_R2", ">>", kPalX + kPalW - kPalArrowW, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_L2_emblem", "t_em_win_page_L2", "<<", kPalX, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_L_emblem", "t_em_win_page_L", "<", kPalX + kPalArrowW + 4, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_R_emblem", "t_em_win_page_R", ">", kPalX + kPalW - 2 * kPalArrowW - 4, kPalArrowY, kPalArrowW, kPalArrowH},
    {"btn_yaji_R2_emblem", "t_em_win_page_R2", ">>", kPalX + kPalW - kPalArrowW, kPalArrowY, kPalArrowW, kPalArrowH},
    {"em_title_base", nullptr, "カラー", kPalX, kPalTitleY, 160, kPalTitleH},
    {"em_title_base_emblem", nullptr, "エンブレム", kPalX, kPalTitleY, 160, kPalTitleH},
    // The emblem tab's colours under its 24 emblems: their base with its title, and the note
    // in their place for the set position, whose emblem takes no colour.
    {"btn_emblem_base", nullptr, "エンブレムカラー", kPalX, kEmColourY - 24, kPalW, 22},
    {"em_txt_set", nullptr, "セットのエンブレムは色を変えられません", kPalX, kEmColourY, kPalW, 3 * kEmColourPitch},
};
TextArtPlaced paint_label(const PaintWord& w) {
    TextArtPlaced t;
    t.label = {std::string("cstm_lbl_5_") + w.element, w.word, 18, int(w.w), int(w.h), CSTM_DEMO_INK};
    t.x = int(w.x);
    t.y = int(w.y);
    return t;
}
// The Token mode's page arrows under its list, with their words.
const std::vector<TextArtPlaced>& token_arrow_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        const struct {
            const char* element;
            const char* word;
            float x;
        } arrows[2] = {{"btn_yaji_L", "<", kTokX}, {"btn_yaji_R", ">", kTokX + kTokW - kTokArrowW}};
        for (const auto& a : arrows) {
            TextArtPlaced t;
            t.label = {std::string("cstm_lbl_10_") + a.element, a.word, 18, int(kTokArrowW), int(kTokPageH), CSTM_DEMO_INK};
            t.x = int(a.x);
            t.y = int(kTokPageY);
            out.push_back(t);
        }
        return out;
    }();
    return v;
}
const PaintWord* paint_word(const char* name) {
    for (const PaintWord& w : kPaintWords)
        if (std::strcmp(w.element, name) == 0) return &w;
    return nullptr;
}

// The material and medal view (composition 9): one window over the left part of the Shop
// (the list stays in view at the right), the three page tabs along its top, the rows' grid
// (page 0: 4 lines of 7, the medal pages: 4 lines of 6) with the page arrows under it, the
// cursor item's detail in a column at the right with the exchange button at its foot. The
// rows, their covers and the cursor frame are drawn around the scene's centre (the view
// places them at their regions' centres). The button that opens and closes it lies under the
// list. Our words: the Part names no captions.
constexpr float kStockX = 0, kStockY = 40, kStockW = 716, kStockH = 460;
constexpr float kStockTabX = 120, kStockTabY = 70, kStockTabW = 100, kStockTabH = 32, kStockTabPitch = 104;
constexpr float kStockGridX = 16, kStockGridY = 116, kPce = 56;
constexpr float kStockPitch0 = 62, kStockPitch1 = 72, kStockLinePitch = 72;
constexpr float kStockArrowY = 400, kStockArrowW = 48, kStockArrowH = 32;
constexpr float kStockDetailX = 460;
// The stock rows' places: "t_sozai_A1".."t_sozai_D7" (7 a line) and "t_souko_A1".."t_souko_D6".
void stock_row_place(bool medals, int row, float* x, float* y) {
    const int per_line = medals ? 6 : 7;
    *x = kStockGridX + (medals ? kStockPitch1 : kStockPitch0) * float(row % per_line);
    *y = kStockGridY + kStockLinePitch * float(row / per_line);
}

std::vector<Place> make_places() {
    std::vector<Place> v;
    static const char* const kCategories[10] = {"t_parts_head", "t_parts_body", "t_parts_arm", "t_parts_leg", "t_wep_main",
                                                "t_wep_sub",    "t_wep_opt",    "t_wep_sp",    "t_wep_chip",  "t_rqwep"};
    for (int i = 0; i < 10; ++i) v.push_back({6, kCategories[i], kCatX, kCatY + kCatPitch * float(i), kRowW, kColH, nullptr, kNoPlate});
    static const char* const kClass[4] = {"t_wep_assalt", "t_wep_heavy", "t_wep_snipe", "t_wep_sup"};
    for (int i = 0; i < 4; ++i) v.push_back({6, kClass[i], kTabX + kTabPitch * float(i), kTabY, kTabW, kTabH, nullptr, kNoPlate});
    static const char* const kChips[12] = {"t_chip_01", "t_chip_02", "t_chip_03", "t_chip_04", "t_chip_05", "t_chip_06",
                                           "t_chip_07", "t_chip_08", "t_chip_09", "t_chip_10", "t_chip_11", "t_chip_12"};
    for (int i = 0; i < 12; ++i)
        v.push_back({6, kChips[i], kChipX + kChipPitch * float(i % 6), kChipY + kChipPitch * float(i / 6), 30, 30, nullptr, kNoPlate});
    static const char* const kRows[7] = {"t_win_01", "t_win_02", "t_win_03", "t_win_04", "t_win_05", "t_win_06", "t_win_07"};
    for (int i = 0; i < 7; ++i) v.push_back({6, kRows[i], kListX, kListY + kListPitch * float(i), kListW, kListH, nullptr, kNoPlate});
    // The chip list's rows: two columns of six in the list's place.
    static std::string chip_rows[12];
    for (int i = 0; i < 12; ++i) {
        chip_rows[i] = "t_win_chip_" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        v.push_back({6, chip_rows[i].c_str(), kListX + (kListW / 2 + 2) * float(i % 2), kListY + kListPitch * float(i / 2),
                     kListW / 2 - 2, kListH, nullptr, kNoPlate});
    }
    v.push_back({6, "t_win_page_L", kListX, 416, 48, 36, nullptr, kNoPlate});
    v.push_back({6, "t_win_page_R", kListX + kListW - 48, 416, 48, 36, nullptr, kNoPlate});
    v.push_back({6, "t_equip", kListX + 56, 416, 90, 36, nullptr, kNoPlate});
    v.push_back({6, "t_buy", kListX + 154, 416, 90, 36, nullptr, kNoPlate});
    v.push_back({6, "t_close", kListX, 460, kListW, 36, nullptr, kNoPlate});
    v.push_back({6, "t_camera_cust_kitai", kCameraX, kCameraY, kCameraW, kCameraH, nullptr, kNoPlate});
    // The net-set buttons on their band under the category column; the fast page arrows
    // above the list, left of its page number.
    static const char* const kNetSet[5] = {"t_btn_netset_A", "t_btn_netset_B", "t_btn_netset_C", "t_btn_netset_D",
                                           "t_btn_netset_reset"};
    for (int i = 0; i < 5; ++i)
        v.push_back({6, kNetSet[i], kNetX + kNetPitch * float(i), kNetY, i < 4 ? kNetW : kNetResetW, kNetH, nullptr, kNoPlate});
    // The chip list's tabs and buttons; the requested weapons' list in the list's place.
    static const char* const kChipTabs[4] = {"t_tub_c_spe", "t_tub_c_str", "t_tub_c_act", "t_tub_c_fab"};
    for (int i = 0; i < 4; ++i)
        v.push_back({6, kChipTabs[i], kListX + kChipBtnPitch * float(i), kChipTabY, kChipTabW, kChipTabH, nullptr, kNoPlate});
    v.push_back({6, "t_install", kListX + 56, 416, 90, 36, nullptr, kNoPlate});
    v.push_back({6, "t_fab_install", kListX + 154, 416, 90, 36, nullptr, kNoPlate});
    static const char* const kChipButtons[4] = {"t_chip_remove", "t_chip_syokika", "t_chip_reset", "t_close_chip"};
    for (int i = 0; i < 4; ++i)
        v.push_back({6, kChipButtons[i], kListX + kChipBtnPitch * float(i), 460, kChipBtnW, 36, nullptr, kNoPlate});
    static const char* const kReqRows[4] = {"t_btn_E_rqwep01", "t_btn_E_rqwep02", "t_btn_E_rqwep03", "t_btn_E_rqwep04"};
    for (int i = 0; i < 4; ++i) v.push_back({6, kReqRows[i], kListX, kListY + kListPitch * float(i), kListW, kListH, nullptr, kNoPlate});
    v.push_back({6, "t_win_page_rqwep_L", kListX, 416, 48, 36, nullptr, kNoPlate});
    v.push_back({6, "t_win_page_rqwep_R", kListX + kListW - 48, 416, 48, 36, nullptr, kNoPlate});
    v.push_back({6, "t_btn_E_rqwep_sentaku", kListX + 56, 416, 90, 36, nullptr, kNoPlate});
    v.push_back({6, "t_close_rqwep", kListX, 460, kListW, 36, nullptr, kNoPlate});
    v.push_back({6, "t_seino", kPageBtnX, kFastY, kPageBtnW, kFastH, nullptr, kNoPlate});
    v.push_back({6, "t_btn_syousai", kSyousaiX, kFastY, kSyousaiW, kFastH, nullptr, kNoPlate});
    v.push_back({6, "t_btn_syousai2", kSyousaiX, kFastY, kSyousaiW, kFastH, nullptr, kNoPlate});
    v.push_back({6, "t_win_page_L2", kListX, kFastY, kFastW, kFastH, nullptr, kNoPlate});
    v.push_back({6, "t_win_page_R2", kListX + kFastW + 4, kFastY, kFastW, kFastH, nullptr, kNoPlate});
    // The detail windows' damage categories: the icons stand one region's width apart around its centre.
    // (on the row under the weight's).
    v.push_back({6, "t_category01", kColE + 70, kRowsY + kRowPitch * 5, 22, 18, nullptr, kNoPlate});
    v.push_back({6, "t_category02", kColS + 70, kRowsY + kRowPitch * 5, 22, 18, nullptr, kNoPlate});
    v.push_back({6, "t_rqwep_category01", kColE + 70, kRowsY + kRowPitch * 4, 22, 18, nullptr, kNoPlate});
    static const char* const kPaint[8][2] = {{"t_color_head", "頭部"}, {"t_color_body", "胴体"}, {"t_color_arm", "腕部"},
                                             {"t_color_leg", "脚部"},   {"t_color_all", "全体"},  {"t_color_base", "ベース"},
                                             {"t_color_main", "メイン"}, {"t_color_set", "セット"}};
    for (int i = 0; i < 8; ++i)
        v.push_back({5, kPaint[i][0], kColX, 64 + 48.0f * float(i) + (i >= 5 ? 12.0f : 0.0f), kColW, kColH, kPaint[i][1], kNoPlate});
    static std::string swatches[36];
    for (int i = 0; i < 36; ++i) {
        swatches[i] = std::string("t_color_") + char('A' + i / 6) + std::to_string(i % 6 + 1);
        v.push_back({5, swatches[i].c_str(), kSwatchX + (kSwatchW + 4) * float(i % 6), kSwatchY + (kSwatchH + 8) * float(i / 6),
                     kSwatchW, kSwatchH, nullptr, kNoPlate});
    }
    for (const PaintWord& w : kPaintWords)
        if (w.region) v.push_back({5, w.region, w.x, w.y, w.w, w.h, nullptr, kNoPlate});
    static std::string emblem_colours[18];
    for (int i = 0; i < 18; ++i) {
        emblem_colours[i] = "t_em_color_A" + std::to_string(i + 1);
        v.push_back({5, emblem_colours[i].c_str(), kSwatchX + (kSwatchW + 4) * float(i % 6), kEmColourY + kEmColourPitch * float(i / 6),
                     kSwatchW, kEmColourPitch - 2, nullptr, kNoPlate});
    }
    // The Avatar mode's categories and voice: worded plates in a column at the left (the
    // skin's button is one at the first); the Token mode's exchange button at the lower right.
    static const char* const kAvatarCats[7][2] = {{"t_avt_skin", "スキン"}, {"t_avt_head", "ヘア"},  {"t_avt_face2", "フェイス"},
                                                  {"t_avt_cloth", "ボディ"},    {"t_avt_deco", "アクセ"}, {"t_avt_face", "表情"},
                                                  {"t_avt_voice", "ボイス"}};
    for (int i = 0; i < 7; ++i)
        v.push_back({1, kAvatarCats[i][0], kAvatarColX, kAvatarColY + kAvatarPitch * float(i), kColW, kColH,
                     i == 0 ? nullptr : kAvatarCats[i][1], i != 0});
    v.push_back({10, "t_koukan", kKoukanX, kKoukanY, kKoukanW, kKoukanH, nullptr, kNoPlate});  // its button is a worded plate
    v.push_back({10, "t_kounyu", kKounyuX, kKoukanY, kKoukanW, kKoukanH, nullptr, kNoPlate});
    static std::string token_regions[15];
    for (int i = 0; i < 15; ++i) {
        char name[24];
        if (i < 6) std::snprintf(name, sizeof name, "t_btn_%02d", i + 1);
        else if (i < 9) std::snprintf(name, sizeof name, "t_btn_tab%02d", i - 5);
        else std::snprintf(name, sizeof name, "t_btn_tab_rare%02d", i - 8);
        token_regions[i] = name;
        if (i < 6) v.push_back({10, token_regions[i].c_str(), kTokX, kTokRowY + kTokRowPitch * float(i), kTokW, kTokRowH, nullptr, kNoPlate});
        else if (i < 9) v.push_back({10, token_regions[i].c_str(), kTokX + kTokTabPitch * float(i - 6), kTokTabY, kTokTabW, kTokTabH, nullptr, kNoPlate});
        else v.push_back({10, token_regions[i].c_str(), kTokX + kTokRankPitch * float(i - 9), kTokRankY, kTokRankW, kTokRankH, nullptr, kNoPlate});
    }
    for (const auto& [region, r] : {std::pair{"t_hyouji", CSTM_DEMO_TOKEN_TOGGLE_RECT}, std::pair{"t_seino", CSTM_DEMO_TOKEN_PAGE_RECT},
                                     std::pair{"t_btn_type", CSTM_DEMO_TOKEN_TYPE_RECT}})
        v.push_back({10, region, r.x, r.y, r.w, r.h, nullptr, kNoPlate});  // their buttons are the window's
    v.push_back({10, "t_win_page_L", kTokX, kTokPageY, kTokArrowW, kTokPageH, nullptr, kNoPlate});
    v.push_back({10, "t_win_page_R", kTokX + kTokW - kTokArrowW, kTokPageY, kTokArrowW, kTokPageH, nullptr, kNoPlate});
    // The material and medal view's buttons and rows.
    const struct {
        const char* region;
        float x, y, w, h;
    } stock[] = {{"t_sozai", kStockTabX, kStockTabY, kStockTabW, kStockTabH},
                 {"t_kunsyo", kStockTabX + kStockTabPitch, kStockTabY, kStockTabW, kStockTabH},
                 {"t_kunsyo_b", kStockTabX + 2 * kStockTabPitch, kStockTabY, kStockTabW, kStockTabH},
                 {"t_win_page_L2", kStockGridX, kStockArrowY, kStockArrowW, kStockArrowH},
                 {"t_win_page_L", kStockGridX + 52, kStockArrowY, kStockArrowW, kStockArrowH},
                 {"t_win_page_R", kStockGridX + 324, kStockArrowY, kStockArrowW, kStockArrowH},
                 {"t_win_page_R2", kStockGridX + 376, kStockArrowY, kStockArrowW, kStockArrowH},
                 {"t_koukan", kStockDetailX, 444, 120, 40},
                 {"t_open_close", kListX, 498, kListW, 22}};
    for (const auto& b : stock) v.push_back({9, b.region, b.x, b.y, b.w, b.h, nullptr, kNoPlate});
    static std::string stock_rows[52];
    for (int r = 0; r < 52; ++r) {
        const bool medals = r >= 28;
        const int k = medals ? r - 28 : r, per_line = medals ? 6 : 7;
        stock_rows[r] = std::string(medals ? "t_souko_" : "t_sozai_") + char('A' + k / per_line) + std::to_string(k % per_line + 1);
        float x = 0, y = 0;
        stock_row_place(medals, k, &x, &y);
        v.push_back({9, stock_rows[r].c_str(), x, y, kPce, kPce, nullptr, kNoPlate});
    }
    return v;
}
const std::vector<Place>& places() {
    static const std::vector<Place> v = make_places();
    return v;
}
const Place* place_of(int scene, const std::string& region) {
    for (const Place& p : places())
        if (p.scene == scene && region == p.region) return &p;
    return nullptr;
}
// The regions without a place of their own: small cells in a band across the screen below
// the art (touch only; no art shows them).
constexpr float kSpareX = 16, kSpareY = 488, kSpareW = 30, kSpareH = 14;
constexpr int kSpareColumns = 32;

// A placed word: its plate's box, the word centred in it.
TextArtPlaced place_label(const Place& p) {
    TextArtPlaced t;
    t.label = {std::string("cstm_lbl_") + std::to_string(p.scene) + "_" + p.region, p.word ? p.word : "",
               p.h >= 40 ? 24 : 20, int(p.w), int(p.h), CSTM_DEMO_INK};
    t.x = int(p.x);
    t.y = int(p.y);
    return t;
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

// Keys from v0 at frame 0 to v1 at frame 119, the last frame a 120-frame layer plays (a
// ratio's frame), in a straight line: a key's tangent is its slope a frame, and flat
// tangents eased in and out, so a ratio between the ends fell short of or overshot its share.
std::vector<float> straight(float v0, float v1) {
    const float m = (v1 - v0) / 119;
    return {0, v0, m, 119, v1, m};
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

enum { kSquare, kBars, kRegion, kCellPic };  // kCellPic: the first of the cells' pictures

// The flat cells the demo screens draw with (romtool adds them to the common bank): the
// screen's panels, plates and covers, gauges, marks and the operator's corner.
struct Cell {
    const char* name;
    uint32_t colour;
};
const Cell kCells[] = {
    {"cstm_panel", CSTM_DEMO_PANEL},       {"cstm_header", CSTM_DEMO_HEADER},   {"cstm_plate", CSTM_DEMO_PLATE},
    {"cstm_row", CSTM_DEMO_ROW},           {"cstm_cover", CSTM_DEMO_COVER},     {"cstm_accent", CSTM_DEMO_ACCENT},
    {"cstm_gauge_b", 0xFF3070E0u},         {"cstm_gauge_g", 0xFF30C060u},       {"cstm_gauge_y", 0xFFE0C030u},
    {"cstm_warn", 0xFFE04040u},            {"cstm_balloon", 0xFFF4F4F4u},       {"cstm_operator", 0xFF40A040u},
    {"cstm_mark", 0xFFFFD040u},            {"cstm_sel", 0xFFFFA020u},           {"cstm_window", CSTM_DEMO_WINDOW},
    {"cstm_clear", 0},  // what a node shows until its callback draws
    {"cstm_lips", 0xFFFF4060u},
};
enum { C_PANEL, C_HEADER, C_PLATE, C_ROW, C_COVER, C_ACCENT, C_GAUGE_B, C_GAUGE_G, C_GAUGE_Y, C_WARN, C_BALLOON,
       C_OPERATOR, C_MARK, C_SEL, C_WINDOW, C_CLEAR, C_LIPS, C_COUNT };
static_assert(sizeof kCells / sizeof *kCells == C_COUNT, "one cell per colour");

bool has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

struct ElementWord;
const ElementWord* element_word(const char* name);

// The cell an element of the demo screens is drawn with, by what its name says it is.
int cell_for(const std::string& n, int item) {
    // A plate that carries a dark word is light: the new marks and the bought plate yellow,
    // the rest white (the category words' and the net-set buttons' plates too).
    if (element_word(n.c_str()) && !has(n, "black") && !has(n, "lock"))
        return has(n, "new") || has(n, "bought") ? C_MARK : C_PLATE;
    if (n == "btn_netset_base") return C_HEADER;
    if (n == "btn_yaji_color_base" || n == "btn_yaji_emblem_base") return C_PANEL;  // the page figure's plate
    // The Token mode: its exchange rows, their cost band, the rank tabs and the panel behind
    // the list (names the rules below would take for plates and headers).
    if (n == "btn_metal" || n == "btn_ena" || n == "btn_rare" || n == "btn_paint" || n == "btn_ava") return C_ROW;
    if (n == "btn_pane_obi") return C_HEADER;
    if (n.rfind("btn_tab_rare", 0) == 0) return C_ROW;
    if (n.rfind("tab0", 0) == 0) return C_PANEL;
    if (n.rfind("t_chip_", 0) == 0) return C_ROW;  // the robot screen's chip slots
    if (n == "btn_yoyaku_no") return C_COVER;  // over the reserve button: no reservation free
    if (has(n, "black") || has(n, "lock") || has(n, "not_buy") || has(n, "item_none") || has(n, "emblem_none")) return C_COVER;
    if (has(n, "_sel")) return C_SEL;
    if (has(n, "new") || has(n, "trend") || has(n, "sp_icon")) return C_MARK;
    if (has(n, "info_equip") || has(n, "info_select")) return C_ACCENT;
    if (has(n, "gauge_B")) return C_GAUGE_B;
    if (has(n, "gauge_G") || has(n, "chip_gauge")) return C_GAUGE_G;
    if (has(n, "gauge_Y")) return C_GAUGE_Y;
    if (has(n, "over") || has(n, "border") || has(n, "time_count") || has(n, "chip_left_ef")) return C_WARN;
    if (has(n, "hukidasi")) return C_BALLOON;
    if (has(n, "mecha") || has(n, "ope02")) return C_OPERATOR;
    if (has(n, "waku") || has(n, "hedda") || has(n, "kitai_bg") || has(n, "tab")) return C_HEADER;
    if (has(n, "title_base") || has(n, "robo_loading") || has(n, "setbonus")) return C_ACCENT;
    if (has(n, "win_") || has(n, "chip_left")) return C_WINDOW;
    if (has(n, "_bg")) return C_PANEL;
    if (has(n, "btn_parts") || has(n, "btn_wep") || has(n, "btn_brand") || has(n, "btn_rqwep") || has(n, "btn_chip_") ||
        has(n, "btn_item_") || has(n, "btn_color") || has(n, "btn_emblem") || has(n, "btn_vo"))
        return C_ROW;
    if (has(n, "btn_") || has(n, "weight_capacity")) return C_PLATE;
    if (has(n, "base") || has(n, "page") || has(n, "bg") || has(n, "graph") || has(n, "1ran") || has(n, "cons_") ||
        has(n, "souko"))
        return C_PANEL;
    return item == kBars ? C_PANEL : C_PLATE;
}

// A node the screen draws into: a clear cell (a picture with a source, so the layout
// reaches its callback), a text node in the printer's font at a 20-unit cell from its top
// left unless its name says it shows an icon, stars or an emblem.
AetWLayer node_at(const std::string& name, float x, float y, float cell = CSTM_DEMO_TEXT_CELL) {
    // A colour's swatch, at its own size: the node's sprite takes the node layer's scale, so
    // the layer is the clear cell unscaled (stretched to the swatch's box it drew each swatch
    // 2.5 x 2 times its size, over its neighbours).
    if (name == "color_icon_DM" || name == "paint_DM") return aet_w_rect(name, kCellPic + int(C_CLEAR), x, y, 16, 16);
    // A palette cell's emblem (64 pixels) at 40, the node scaled 40/64: whole inside its
    // 52 x 48 cell (unscaled it reached over the next cells).
    if (name == "emblem_icon_DM") return aet_w_rect(name, kCellPic + int(C_CLEAR), x, y, 10, 10);
    // A position button's emblem at 32 (scaled 32/64), inside the 40-pixel plate's right end.
    if (name == "emblem_DM") return aet_w_rect(name, kCellPic + int(C_CLEAR), x, y, 8, 8);
    if (has(name, "icon") || has(name, "star") || has(name, "emblem") || has(name, "_black_DM") || name == "avt_DM")
        return aet_w_rect(name, kCellPic + int(C_CLEAR), x, y, 16, 16);
    return aet_w_text(name, kCellPic + int(C_CLEAR), x, y, cell);
}

// A picture layer of an element: its cell (by the element's name) at the size the
// element's scale gives the square (32 x 32) or the bars (128 x 32); regions stay regions.
AetWLayer art_of(const std::string& element, int item, float x, float y, float sx, float sy) {
    if (item == kRegion) return picture(element + "_pic", item, x, y, sx, sy);
    const float w = item == kBars ? 128 : 32;
    return picture(element + "_pic", kCellPic + cell_for(element, item), x, y, sx * w / 16, sy * 32 / 16);
}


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
        c.layers.push_back(art_of(name, item, x, kMenuY, sx, sy));
        root.layers.push_back(comp(name.c_str(), int(s.comps.size())));
        s.comps.push_back(c);
    };
    // White plates over their regions; the covers are the colour bars over them.
    for (int i = 0; i < 6; ++i) add(kButtons[i], kSquare, kMenuX + kMenuPitch * float(i), kMenuW / 32, kMenuH / 32);
    for (int i = 0; i < 5; ++i)
        add(std::string(kButtons[i]) + "_black", kBars, kMenuX + kMenuPitch * float(i), kMenuW / 128, kMenuH / 32);
    add("btn_token_black_txt", kBars, kMenuX + kMenuPitch * 4, kMenuW / 128, kMenuH / 64);
}

// The robot's loading indicator on the frame: a dark plate with its words where the robot
// stands while its model loads.
TextArtPlaced robo_loading_label() {
    TextArtPlaced t;
    // Small, between the paint screen's buttons and the robot screen's category words.
    t.label = {"cstm_lbl_robo_loading", "ロボット読込中", 14, 102, 40, 0xFFFFFFFFu};
    t.x = 203;
    t.y = 256;
    return t;
}

// The chart's axes by the names the chart's values go by, each just outside its outer
// corner; the gauge's word left of its trough.
std::vector<TextArtPlaced> chart_axis_labels() {
    static const char* const kAxes[5] = {"AP", "SH", "EN", "SE", "MV"};
    // From the corner to the box's top left: above the top, right of the right, beside the
    // two lower corners (the class tabs lie just under them), left of the left.
    static const float kAt[5][2] = {{-12, -20}, {4, -9}, {6, -14}, {-30, -14}, {-26, -9}};
    std::vector<TextArtPlaced> out;
    for (int i = 0; i < 5; ++i) {
        float v[2];
        robot_chart_vertex(i, 1.0f, v);
        TextArtPlaced t;
        t.label = {std::string("cstm_lbl_chart_") + kAxes[i], kAxes[i], 14, 24, 18, 0xFFE8ECF4u};
        t.x = int(v[0] + kAt[i][0]);
        t.y = int(v[1] + kAt[i][1]);
        out.push_back(t);
    }
    return out;
}
TextArtPlaced gauge_word_label() {
    TextArtPlaced t;
    t.label = {"cstm_lbl_weight", "重量", 14, 40, 18, 0xFFE8ECF4u};
    t.x = int(kColX);
    t.y = int(kGaugeY + kGaugeH / 2 - 9);
    return t;
}

// The loading plate's fade-in before its loop.
constexpr float kLoadingIn = 10;
AetWLayer comp_marked(const char* name, int item, std::vector<std::pair<int, std::string>> markers);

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
        // The time counter in the top bar left of the information overlay's status icons (its
        // two digits drawn leftwards from the node); the title in the header, over its strip.
        {"time_base", kSquare, 840, 0, 2, 1, "count_DM"},
        {"title_base", kSquare, 0, 32, 8, 0.5f, nullptr},
        {"title_text", kRegion, 16, 0, 1, 1, "title_txt_DM"},
        {"robo_loading", kSquare, 203, 256, 102.0f / 32, 40.0f / 32, nullptr},
        {"time_count_01", kSquare, 480, 280, 1, 1, nullptr},
        {"time_count_02", kSquare, 480, 280, 1, 1, nullptr},
        {"time_count_03", kSquare, 480, 280, 1, 1, nullptr},
        {"time_count_04", kSquare, 480, 280, 1, 1, nullptr},
        {"cons_sst", kBars, 384, 280, 2, 1, nullptr},
        {"cons_gp", kBars, 384, 320, 2, 1, nullptr},
        // The operator's corner and its balloon stay left of the end-play button (bottom right).
        {"mecha_w_loop", kSquare, 868, 528, 2, 2, nullptr},
        {"mecha_w_talk", kSquare, 868, 528, 2, 1, nullptr},
        {"mecha_w_touch", kBars, 868, 528, 0.5f, 2, nullptr},
        {"mecha_loop", kSquare, 868, 528, 2, 2, nullptr},
        {"mecha_talk", kSquare, 868, 528, 2, 1, nullptr},
        {"mecha_touch", kBars, 868, 528, 0.5f, 2, nullptr},
        {"ope02_loop", kSquare, 868, 528, 2, 2, nullptr},
        {"ope02_talk", kSquare, 868, 528, 2, 1, nullptr},
        {"ope02_touch", kBars, 868, 528, 0.5f, 2, nullptr},
        {"hukidasi_mecha_w", kBars, 232, 524, 4.9f, 1.25f, "hukidasi_DM"},
        {"hukidasi_mecha", kBars, 232, 524, 4.9f, 1.25f, "hukidasi_DM"},
        {"hukidasi_ope", kBars, 232, 524, 4.9f, 1.25f, "hukidasi_DM"},
        {"hukidasi_ope02", kBars, 232, 524, 4.9f, 1.25f, "hukidasi_DM"},
    };
    // The operators' corner shows our picture of her (the common bank's "gsld_operator_art",
    // 128 x 256), and her lips while she talks, at her mouth.
    const int her = int(s.pictures.size());
    s.pictures.push_back({128, 256, 1, {"gsld_operator_art"}});
    const CstmDemoRect op = CSTM_DEMO_OPERATOR_RECT;
    for (const Element& e : kElements) {
        AetWComp c;
        if (e.node) c.layers.push_back(node_at(e.node, e.x + 4, e.y + 4));  // in front of its plate
        const std::string name = e.name;
        const bool corner = has(name, "mecha") || has(name, "ope02");
        if (corner && has(name, "_loop"))
            c.layers.push_back(picture(name + "_pic", her, op.x, op.y, op.w / 128, op.h / 256));
        else if (corner && has(name, "_talk"))
            c.layers.push_back(picture(name + "_pic", kCellPic + int(C_LIPS), op.x + op.w * 0.46f, op.y + op.h * 72 / 190,
                                       op.w * 0.1f / 16, 2.0f / 16));
        else if (name == "robo_loading") {
            const TextArtPlaced w = robo_loading_label();
            c.layers.push_back(text_art_label_layer(w, int(s.pictures.size())));
            c.layers.back().end = 120;
            s.pictures.push_back(text_art_label_picture(w.label));
            c.layers.push_back(picture(name + "_pic", kCellPic + int(C_WINDOW), e.x, e.y, e.sx * 2, e.sy * 2));
            // Nothing at the start, where the frame holds it paused while nothing loads (the
            // menu, the chip screen); it fades in to "loop_st" as a load begins, and is played
            // from "loop_end" to the end once the robot is there: it fades and is gone by
            // "end" (a played-out object stays on its last frame).
            for (AetWLayer& l : c.layers) {
                l.end = 90;
                l.keys.opacity.keys = {0, 0, 0, kLoadingIn, 1, 0, 60, 1, 0, 90, 0, 0};
            }
            root.layers.push_back(comp_marked(e.name, int(s.comps.size()),
                                              {{int(kLoadingIn), "loop_st"}, {60, "loop_end"}, {90, "end"}}));
            s.comps.push_back(c);
            continue;
        } else
            c.layers.push_back(art_of(e.name, e.item, e.x, e.y, e.sx, e.sy));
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
    int markers;  // 0 loop markers, 1 chip count, 2 press, 3 open/close, 4 idle then press, 5 camera, 6 press from "on_sta", 7 in/on/out
};

// The list's fixed buttons: where the robot screen shows them (the regions they answer
// to) and their words.
struct ElementWord {
    const char* element;
    const char* word;
    float x, y, w, h;
    int size = 0;  // the word's size (0: by the plate's height)
};
constexpr float kEquipX = kListX + 56, kBuyX = kListX + 154, kButtonsY = 416, kButtonW = 90, kCloseY = 460;
const ElementWord kElementWords[] = {
    {"btn_equip", "装備", kEquipX, kButtonsY, kButtonW, 36},     {"btn_buy", "購入", kBuyX, kButtonsY, kButtonW, 36},
    {"btn_sentaku", "選択", kEquipX, kButtonsY, kButtonW, 36},   {"btn_kaihatu", "開発", kEquipX, kButtonsY, kButtonW, 36},
    {"btn_kaihatu_stop", "中止", kEquipX, kButtonsY, kButtonW, 36}, {"btn_yoyaku", "予約", kBuyX, kButtonsY, kButtonW, 36},
    {"btn_yoyaku_stop", "取消", kBuyX, kButtonsY, kButtonW, 36}, {"btn_back", "戻る", kListX, kCloseY, kListW, 36},
    {"btn_close", "閉じる", kListX, kCloseY, kListW, 36},        {"btn_close2", "閉じる", kListX, kCloseY, kListW, 36},
    {"btn_close_chip", "閉じる", kListX + 3 * kChipBtnPitch, kCloseY, kChipBtnW, 36, 18},   {"btn_close_rqwep", "閉じる", kListX, kCloseY, kListW, 36},
    {"btn_assalt", "強襲", kTabX, kTabY, kTabW, kTabH},          {"btn_heavy", "重火", kTabX + kTabPitch, kTabY, kTabW, kTabH},
    {"btn_snipe", "狙撃", kTabX + 2 * kTabPitch, kTabY, kTabW, kTabH}, {"btn_sup", "支援", kTabX + 3 * kTabPitch, kTabY, kTabW, kTabH},
    {"btn_camera_cust_kitai", "視点切替", kCameraX, kCameraY, kCameraW, kCameraH},
    // The Avatar mode's skin category and the Token mode's exchange button.
    {"btn_avt_skin", "スキン", kAvatarColX, kAvatarColY, kColW, kColH},
    {"btn_koukan", "交換", kKoukanX, kKoukanY, kKoukanW, kKoukanH},
    // The Token mode's tabs (items, boxes, materials: our words), token purchase, the empty
    // list's line and the sold-out marks (drawn around the row's centre).
    {"btn_tab01", "アイテム", kTokX, kTokTabY, kTokTabW, kTokTabH, 18},
    {"btn_tab02", "ボックス", kTokX + kTokTabPitch, kTokTabY, kTokTabW, kTokTabH, 18},
    {"btn_tab03", "素材", kTokX + 2 * kTokTabPitch, kTokTabY, kTokTabW, kTokTabH, 18},
    {"btn_kounyu", "トークン購入", kKounyuX, kKoukanY, kKoukanW, kKoukanH, 18},
    {"tab_base_txt01", "交換できるものはありません", kTokX, kTokRowY + 2 * kTokRowPitch, kTokW, kTokRowH, 18},
    {"btn_shop_black_txt04", "交換済み", 512 - 20, 300 - 12, 96, 24, 16},
    {"btn_shop_black_txt01", "上限です", 512 - 20, 300 - 12, 96, 24, 16},
    // The category select's words left of its rows, its title, the chip row's new mark.
    {"btn_parts_base_head", "頭部", kCatWordX, kCatY, kCatWordW, kColH, kCatWordSize},
    {"btn_parts_base_body", "胴体", kCatWordX, kCatY + kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_parts_base_arm", "腕部", kCatWordX, kCatY + 2 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_parts_base_leg", "脚部", kCatWordX, kCatY + 3 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_wep_base_main", "主武器", kCatWordX, kCatY + 4 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_wep_base_sub", "副武器", kCatWordX, kCatY + 5 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_wep_base_opt", "補助", kCatWordX, kCatY + 6 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_wep_base_sp", "特殊", kCatWordX, kCatY + 7 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"btn_chip", "チップ", kCatWordX, kCatY + 8 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"1ran_rqwep_base", "要請", kCatWordX, kCatY + 9 * kCatPitch, kCatWordW, kColH, kCatWordSize},
    {"1ran_base_txt", "装備一覧", kCatX, kCatY - 26, 120, 24},
    {"1ran_base_txt_num", "所持率", kCatX, kCatY - 26, 120, 24},
    {"info_new_chip", "NEW", kCatX + kRowW - 52, kCatY + 8 * kCatPitch + 10, 48, 20},
    // The net-set buttons on their band.
    {"btn_netset_A", "A", kNetX, kNetY, kNetW, kNetH},
    {"btn_netset_B", "B", kNetX + kNetPitch, kNetY, kNetW, kNetH},
    {"btn_netset_C", "C", kNetX + 2 * kNetPitch, kNetY, kNetW, kNetH},
    {"btn_netset_D", "D", kNetX + 3 * kNetPitch, kNetY, kNetW, kNetH},
    {"btn_netset_reset", "リセット", kNetX + 4 * kNetPitch, kNetY, kNetResetW, kNetH, 14},
    // The chip list's tabs, its equip and favourite faces and its three resets.
    {"btn_tab_c_spe", "特殊", kListX, kChipTabY, kChipTabW, kChipTabH, 18},
    {"btn_tab_c_str", "強化", kListX + kChipBtnPitch, kChipTabY, kChipTabW, kChipTabH, 18},
    {"btn_tab_c_act", "行動", kListX + 2 * kChipBtnPitch, kChipTabY, kChipTabW, kChipTabH, 18},
    {"btn_tab_c_fab", "お気に入り", kListX + 3 * kChipBtnPitch, kChipTabY, kChipTabW, kChipTabH, 14},
    {"btn_soutyaku", "装着", kEquipX, kButtonsY, kButtonW, 36}, {"btn_hazusu", "外す", kEquipX, kButtonsY, kButtonW, 36},
    {"btn_fab_touroku", "登録", kBuyX, kButtonsY, kButtonW, 36}, {"btn_fab_kaijo", "解除", kBuyX, kButtonsY, kButtonW, 36},
    {"btn_fab_kaijo2", "解除", kBuyX, kButtonsY, kButtonW, 36},
    {"btn_sub_remove", "全て外す", kListX, kCloseY, kChipBtnW, 36, 16},
    {"btn_sub_syokika", "初期化", kListX + kChipBtnPitch, kCloseY, kChipBtnW, 36, 18},
    {"btn_sub_reset", "リセット", kListX + 2 * kChipBtnPitch, kCloseY, kChipBtnW, 36, 16},
    {"btn_page_gaiyo", "概要", kPageBtnX, kFastY, kPageBtnW, kFastH, 16},
    {"btn_page_seino", "性能", kPageBtnX, kFastY, kPageBtnW, kFastH, 16},
    {"btn_syousai", "詳細", kSyousaiX, kFastY, kSyousaiW, kFastH, 16},
    {"btn_syousai2", "詳細", kSyousaiX, kFastY, kSyousaiW, kFastH, 16},
    // The list's page arrows (the fast ones above the list) and the bought item's plate.
    {"btn_yaji_L", "<", kListX, kButtonsY, 48, 36},
    {"btn_yaji_R", ">", kListX + kListW - 48, kButtonsY, 48, 36},
    {"btn_yaji_rqwep_L", "<", kListX, kButtonsY, 48, 36},
    {"btn_yaji_rqwep_R", ">", kListX + kListW - 48, kButtonsY, 48, 36},
    {"btn_yaji_L2", "<<", kListX, kFastY, kFastW, kFastH},
    {"btn_yaji_R2", ">>", kListX + kFastW + 4, kFastY, kFastW, kFastH},
    {"win_shop_bought", "購入済み", kWinX + kWinW - 112, kWinY + 4, 108, 28},
    // The frame's decide and back (composition 3) on their regions t_01 and t_02.
    {"btn_kakutei", "決定", 68, 564, 56, 32}, {"btn_kanryo", "完了", 68, 564, 56, 32}, {"btn_cancel", "戻る", 132, 564, 56, 32},
    // The paint screen's parts (composition 5) on their regions t_color_head .. t_color_set.
    {"btn_bui_head", "頭部", kColX, 64, kColW, kColH}, {"btn_bui_body", "胴体", kColX, 112, kColW, kColH},
    {"btn_bui_arm", "腕部", kColX, 160, kColW, kColH}, {"btn_bui_leg", "脚部", kColX, 208, kColW, kColH},
    {"btn_all", "全体", kColX, 256, kColW, kColH},    {"btn_bui_base", "ベース", kColX, 316, kColW, kColH},
    {"btn_bui_main", "メイン", kColX, 364, kColW, kColH}, {"btn_bui_set", "セット", kColX, 412, kColW, kColH},
};
const ElementWord* element_word(const char* name) {
    for (const ElementWord& w : kElementWords)
        if (std::strcmp(w.element, name) == 0) return &w;
    return nullptr;
}
TextArtPlaced element_label(const ElementWord& w) {
    TextArtPlaced t;
    t.label = {std::string("cstm_lbl_") + w.element, w.word, w.size ? w.size : w.h >= 36 ? 24 : 18, int(w.w), int(w.h),
               CSTM_DEMO_INK};
    t.x = int(w.x);
    t.y = int(w.y);
    return t;
}


// The paint screen's panel: the fee notice (three lines) across its top, the cursor entry's
// name and rarity under it (centred texts, at the left half's middle), the emblem's preview at
// its right, clear of the notice's lines (one under another, the name lay over the notice).
bool paint_panel_node(const char* element, const char* node, float x, float y, float w, float* nx, float* ny) {
    if (std::strcmp(element, "btn_color_base") != 0) return false;
    const std::string n = node;
    if (n == "txt_DM") *nx = x + 8, *ny = y + 4;
    else if (n == "color_name_DM") *nx = x + 92, *ny = y + 52;
    else if (n == "rare_DM") *nx = x + 92, *ny = y + 74;
    else if (n == "emblem_pre_DM") *nx = x + w - 72, *ny = y + 8;
    else return false;
    return true;
}

// A chip slot (btn_chip_A/B/C, and the small _s ones) holds its type's icon and its rarity
// stars inside its square: the icon from the top, centred, under it the stars, which the
// star node lays out five to a row in up to two rows (ten, the most a chip has). Their
// scale lets a full row span the slot less a pixel each side and both rows fill the room
// between the icon and the bottom edge. The shop's cost stays under the slot.
// False for other nodes.
constexpr int kChipIconPx = 16, kChipStarsPerRow = 5, kChipStarRows = 2;
bool chip_slot_node(const SubElement& e, const char* node, AetWComp* c) {
    const std::string name = e.name;
    if (name.rfind("btn_chip_", 0) != 0 || name.size() < 10 || !std::strchr("ABC", name[9]) ||
        (name.size() > 10 && name.substr(10) != "_s"))
        return false;
    // About the square's centre (the list's small slots lie about the scene's centre).
    const float half = 16 * e.sx, cx = e.x + half, cy = e.y + half;
    if (std::strcmp(node, "icon_DM") == 0) {
        c->layers.push_back(node_at(node, cx - kChipIconPx / 2, cy - half + 1));
    } else if (std::strcmp(node, "star_DM") == 0) {
        // The node's box is 16 units at the scale (a node's sprite takes its layer's scale);
        // a star is drawn centred across its box's width, from its top.
        const float px = float(CSTM_DEMO_CHIP_STAR_PX);
        const float room = 2 * half - 1 - kChipIconPx;  // from under the icon to the edge
        const float scale = std::min((2 * half - 2) / (kChipStarsPerRow * px), room / (kChipStarRows * px));
        const float star = px * scale, box = 16 * scale;
        const float left = cx - kChipStarsPerRow * star / 2 - (box - star) / 2, top = cy + half - kChipStarRows * star;
        c->layers.push_back(aet_w_rect(node, kCellPic + int(C_CLEAR), left, top, box, box));
    } else {
        return false;
    }
    c->layers.back().end = 120;
    return true;
}

void add_sub_elements(AetWScene& s, AetWComp& root, const std::vector<SubElement>& list) {
    for (SubElement e : list) {
        AetWComp c;
        // A button the screen places at a region's centre is drawn around the scene's
        // centre (where a placed object is anchored): its small offsets are moved there.
        // (The robot screen's developing chip plate is placed by its top left.)
        if (std::fabs(e.x) <= 40 && std::fabs(e.y) <= 40 && !element_word(e.name) && !has(e.name, "btn_chip_"))
            e.x += 512, e.y += 300;
        if (const ElementWord* w = element_word(e.name)) {  // a plate at its place, its word in front
            e.item = kSquare, e.x = w->x, e.y = w->y, e.sx = w->w / 32, e.sy = w->h / 32;
            AetWLayer word = text_art_label_layer(element_label(*w), int(s.pictures.size()));
            word.end = 120;  // through every segment the button plays
            c.layers.push_back(word);
            s.pictures.push_back(text_art_label_picture(element_label(*w).label));
        }
        // The text and icon nodes in front of the plate (a composition draws its last layer
        // first), below one another from its top left.
        // A thin gauge's figures stand on a line of their own above it, not on its bar.
        const bool thin_gauge = has(e.name, "gauge") && e.item == kBars && e.sy * 32 < 16;
        float y = thin_gauge ? e.y - CSTM_DEMO_GAUGE_LINE : e.y + 4;
        const bool worded = element_word(e.name) != nullptr;
        for (const char* n : e.nodes) {
            // A worded plate's node (its colour) sits at its right end, clear of the word.
            float px = 0, py = 0;
            if (chip_slot_node(e, n, &c)) {}
            else if (paint_panel_node(e.name, n, e.x, e.y, e.sx * 128, &px, &py)) c.layers.push_back(node_at(n, px, py));
            else c.layers.push_back(worded ? node_at(n, e.x + e.sx * 32 - 48, e.y + 4) : node_at(n, e.x + 8, y));
            // As long as the plate: a row that loops from its press to the end kept its plate
            // and lost its name past a layer's default 60 frames.
            c.layers.back().end = 120;
            y += 20;
        }
        c.layers.push_back(art_of(e.name, e.item, e.x, e.y, e.sx, e.sy));
        const bool capacity_gauge = std::strcmp(e.name, "chip_gauge") == 0;
        if (capacity_gauge) {
            // The screen holds the gauge at its capacity's frame (tenths, up to a byte's 25.5):
            // the green bar grows from nothing to the whole trough over those frames, so its
            // length is the capacity on a fixed scale, the trough's rest the room above it.
            const float full = e.sx * 128 / 16;
            c.layers.back().keys.scale_x.keys = {0, 0, full / 255, 255, full, full / 255};
            c.layers.push_back(art_of("chip_gauge_black", e.item, e.x, e.y, e.sx, e.sy));
            for (AetWLayer& l : c.layers) l.end = CSTM_DEMO_CHIP_GAUGE_FRAMES;
        }
        const int at = int(s.comps.size());
        s.comps.push_back(c);
        if (capacity_gauge) {
            AetWLayer l = comp(e.name, at);
            l.end = CSTM_DEMO_CHIP_GAUGE_FRAMES;
            root.layers.push_back(l);
            continue;
        }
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
        case 6:  // the paint screen's buttons: pressed from "on_sta"
            root.layers.push_back(comp_marked(e.name, at, {{0, "on_sta"}, {30, "on_end"}, {60, "loop_st"}, {90, "loop_end"},
                                                            {100, "on"}, {110, "end"}}));
            break;
        case 7:  // shown from "in" to "on" (looped), "on" to "out" when taken
            root.layers.push_back(comp_marked(e.name, at, {{0, "in"}, {30, "on"}, {60, "out"}, {110, "end"}}));
            break;
        case 3:
            root.layers.push_back(comp_marked(e.name, at, {{0, "loop01_st"}, {20, "loop01_end"}, {30, "loop02_sta"},
                                                            {50, "loop02_end"}, {60, "close"}}));
            break;
        default: root.layers.push_back(comp(e.name, at)); break;
        }
    }
}

// The paint screen's arrows with their covers, and the palette's title (its tab's word at
// the tab's marker) with the tab switch's flash along its foot.
void add_paint_words(AetWScene& s, AetWComp& root) {
    auto word_layer = [&s](const PaintWord& w, float start, float end) {
        AetWLayer l = text_art_label_layer(paint_label(w), int(s.pictures.size()));
        l.start = start;
        l.end = end;
        s.pictures.push_back(text_art_label_picture(paint_label(w).label));
        return l;
    };
    for (const PaintWord& w : kPaintWords) {
        if (!w.region) continue;
        AetWComp c;
        c.layers.push_back(word_layer(w, 0, 120));
        c.layers.push_back(art_of(w.element, kSquare, w.x, w.y, w.w / 32, w.h / 32));
        root.layers.push_back(comp_marked(w.element, int(s.comps.size()), {{20, "on_st"}, {50, "on_end"}, {60, "loop_st"},
                                                                          {90, "loop_end"}, {100, "on"}, {110, "end"}}));
        s.comps.push_back(c);
        // Its cover: "btn_yaji_L_black", "btn_yaji_L_black_emblem", ...
        std::string cover = w.element;
        const size_t em = cover.find("_emblem");
        cover = em == std::string::npos ? cover + "_black" : cover.substr(0, em) + "_black_emblem";
        AetWComp k;
        k.layers.push_back(art_of(cover, kSquare, w.x, w.y, w.w / 32, w.h / 32));
        root.layers.push_back(comp(cover.c_str(), int(s.comps.size())));
        s.comps.push_back(k);
    }
    const PaintWord* colour = paint_word("em_title_base");
    const PaintWord* emblem = paint_word("em_title_base_emblem");
    AetWComp title;
    title.layers.push_back(word_layer(*colour, 0, 60));
    title.layers.push_back(word_layer(*emblem, 60, 120));
    title.layers.push_back(picture("em_title_base_pic", kCellPic + int(C_PLATE), colour->x, colour->y, colour->w / 16, colour->h / 16));
    root.layers.push_back(comp_marked("em_title_base", int(s.comps.size()), {{0, "color"}, {60, "emblem"}, {119, "end"}}));
    s.comps.push_back(title);
    for (const char* name : {"btn_emblem_base", "em_txt_set"}) {
        const PaintWord* w = paint_word(name);
        AetWComp c;
        c.layers.push_back(word_layer(*w, 0, 120));
        c.layers.push_back(picture(std::string(name) + "_pic", kCellPic + int(C_PLATE), w->x, w->y,
                                   w->w / 16, w->h / 16));
        root.layers.push_back(comp(name, int(s.comps.size())));
        s.comps.push_back(c);
    }
    AetWComp flash;
    flash.layers.push_back(picture("em_base_ef_pic", kCellPic + int(C_SEL), colour->x, colour->y + colour->h, kPalW / 16, 4.0f / 16));
    root.layers.push_back(comp("em_base_ef", int(s.comps.size())));
    s.comps.push_back(flash);
}

// The chart's base: the web of its five axes (cstm_demo_chart_web_texel), the axes' names
// at the outer corners, and the weapon class's name above it.
void add_robot_chart(AetWScene& s, AetWComp& root) {
    AetWComp c;
    c.layers.push_back(node_at("heiso_DM", kChartClassX, kChartClassY, CSTM_DEMO_WINDOW_TEXT_CELL));
    for (const TextArtPlaced& t : chart_axis_labels()) {
        c.layers.push_back(text_art_label_layer(t, int(s.pictures.size())));
        s.pictures.push_back(text_art_label_picture(t.label));
    }
    for (AetWLayer& l : c.layers) l.end = 120;  // through the whole loop
    const int web = int(s.pictures.size());
    s.pictures.push_back({uint16_t(CSTM_DEMO_CHART_WEB_SIZE), uint16_t(CSTM_DEMO_CHART_WEB_SIZE), 1, {"cstm_chart_web"}});
    float x = 0, y = 0;
    cstm_demo_chart_web_origin(&x, &y);
    c.layers.push_back(picture("graph_base_pic", web, x, y, 1, 1));
    root.layers.push_back(comp("graph_base", int(s.comps.size())));
    s.comps.push_back(c);
}

// The weight gauge on one line under the class tabs: its word, a dark trough as long as the
// gauge, the three fills growing over their frames from the trough's left (the screen puts
// the green and yellow ones along it), the capacity's red mark and the load's light tick
// moving along it over theirs.
void add_robot_gauge(AetWScene& s, AetWComp& root) {
    auto add = [&](const char* name, std::vector<AetWLayer> layers) {
        AetWComp c;
        c.layers = std::move(layers);
        root.layers.push_back(comp(name, int(s.comps.size())));
        s.comps.push_back(c);
    };
    const TextArtPlaced word = gauge_word_label();
    AetWLayer w = text_art_label_layer(word, int(s.pictures.size()));
    w.end = 120;
    s.pictures.push_back(text_art_label_picture(word.label));
    add("weight_base", {w, picture("weight_base_pic", kCellPic + int(C_ROW), kGaugeX - 2, kGaugeY - 2, (kGaugeLen + 4) / 16,
                                   (kGaugeH + 4) / 16)});
    auto fill = [&](const char* name, int cell) {
        AetWLayer l = picture(std::string(name) + "_pic", kCellPic + cell, kGaugeX, kGaugeY, 0, kGaugeH / 16);
        l.keys.scale_x.keys = straight(0, kGaugeLen / 16);
        add(name, {l});
    };
    fill("weight_gauge_B", C_GAUGE_B);
    fill("weight_gauge_G", C_GAUGE_G);
    fill("weight_gauge_Y", C_GAUGE_Y);
    auto mark = [&](const char* name, int cell, float y, float h) {
        AetWLayer l = picture(std::string(name) + "_pic", kCellPic + cell, kGaugeX - 1, y, 2.0f / 16, h / 16);
        l.keys.pos_x.keys = straight(kGaugeX - 1, kGaugeX - 1 + kGaugeLen);
        return l;
    };
    add("weight_border", {mark("weight_border", C_WARN, kGaugeY - 4, kGaugeH + 8)});
    AetWLayer tick = mark("weight_capacity", C_PLATE, kGaugeY + kGaugeH + 2, 5);
    AetWLayer digits = node_at("weight_DM", kGaugeX, kGaugeY + kGaugeH + 2, CSTM_DEMO_WINDOW_TEXT_CELL);
    digits.keys.pos_x.keys = straight(kGaugeX, kGaugeX + kGaugeLen);
    digits.end = 120;
    add("weight_capacity", {digits, tick});
}

// The fitted chips' names in the left column under the gauge, two columns (the screen plays
// the segment of the chips' count; every name node is there).
void add_robot_chip_names(AetWScene& s, AetWComp& root) {
    AetWComp c;
    for (int i = 0; i < 12; ++i) {
        char n[12];
        std::snprintf(n, sizeof n, "chip%d_DM", i + 1);
        c.layers.push_back(node_at(n, kColX + 4 + kChipNameColW * float(i % 2), kChipNamesY + 2 + kChipNamePitch * float(i / 2),
                                   CSTM_DEMO_CHIP_NAME_CELL));
        c.layers.back().end = 120;
    }
    // The panel holds the rows of the segment's count: flat over each segment.
    AetWLayer panel = picture("chip_left_kouka_pic", kCellPic + int(C_WINDOW), kColX, kChipNamesY, kColW / 16, 1);
    panel.keys.scale_y.keys.clear();
    std::vector<std::pair<int, std::string>> m;
    for (int i = 1; i <= 12; ++i) {
        char t[4];
        std::snprintf(t, sizeof t, "%02d", i);
        m.push_back({(i - 1) * 8, t});
        const float h = (kChipNamePitch * float((i + 1) / 2) + 4) / 16;
        for (float f : {float((i - 1) * 8), float(i * 8 - 1)}) panel.keys.scale_y.keys.insert(panel.keys.scale_y.keys.end(), {f, h, 0});
    }
    c.layers.push_back(panel);
    root.layers.push_back(comp_marked("chip_left_kouka", int(s.comps.size()), m));
    s.comps.push_back(c);
}

// The Robot and Shop modes' elements in the robot composition (6): set bonuses, the chart's
// base, the weight gauge, the fitted chips and the chip development panel.
void add_sub_robot(AetWScene& s, AetWComp& root) {
    add_sub_elements(s, root, {
        {"setbonus", kBars, 16, 360, 1.5f, 0.625f, {"txt_DM"}, 0},
        {"setbonus2", kBars, 16, 384, 1.5f, 0.625f, {"txt_DM"}, 0},
        {"weight_over", kBars, kColX, kGaugeY + 26, 1.5f, 0.625f, {"txt_DM"}, 0},
        {"chip_left_kaihatutyu", kSquare, 640, 200, 4, 1, {"chip_name_DM", "chip_status_DM"}, 0},
        {"chip_left_yoyaku1", kSquare, 640, 240, 4, 0.5f, {"chip_name_DM"}, 0},
        {"chip_left_yoyaku2", kSquare, 640, 260, 4, 0.5f, {"chip_name_DM"}, 0},
        {"chip_left_ef1", kBars, 640, 240, 1, 0.5f, {}, 0},
        {"chip_left_ef2", kBars, 640, 260, 1, 0.5f, {}, 0},
        {"btn_chip_A", kSquare, -16, -16, 1, 1, {"icon_DM", "star_DM", "cost_DM"}, 2},
        {"btn_chip_B", kSquare, -16, -16, 1, 1, {"icon_DM", "star_DM", "cost_DM"}, 2},
        {"btn_chip_C", kSquare, -16, -16, 1, 1, {"icon_DM", "star_DM", "cost_DM"}, 2},
        // A fitted chip's slot darkened past the capacity (placed on the slot's centre).
        {"btn_chip_ABC_s_black", kSquare, -15, -15, 30.0f / 32, 30.0f / 32, {}, 0},
        // The sub-monitor's camera button: a white band along the bottom.
        {"btn_camera_cust_kitai", kSquare, kCameraX, kCameraY, kCameraW / 32, kCameraH / 32, {}, 5},
    });
    add_robot_chart(s, root);
    add_robot_gauge(s, root);
    add_robot_chip_names(s, root);
    // The category select's frame: the worded plates (at their places, see kElementWords),
    // the class tabs' new marks and locks, the chips' covers, the net-set band and its covers.
    std::vector<SubElement> frame = {
        {"btn_parts_base_head", kSquare, 0, 0, 1, 1, {}, 0}, {"btn_parts_base_body", kSquare, 0, 0, 1, 1, {}, 0},
        {"btn_parts_base_arm", kSquare, 0, 0, 1, 1, {}, 0},  {"btn_parts_base_leg", kSquare, 0, 0, 1, 1, {}, 0},
        {"btn_wep_base_main", kSquare, 0, 0, 1, 1, {}, 0},   {"btn_wep_base_sub", kSquare, 0, 0, 1, 1, {}, 0},
        {"btn_wep_base_opt", kSquare, 0, 0, 1, 1, {}, 0},    {"btn_wep_base_sp", kSquare, 0, 0, 1, 1, {}, 0},
        {"btn_chip", kSquare, 0, 0, 1, 1, {}, 4},            {"1ran_rqwep_base", kSquare, 0, 0, 1, 1, {}, 0},
        {"1ran_base_txt", kSquare, 0, 0, 1, 1, {}, 0},       {"1ran_base_txt_num", kSquare, 0, 0, 1, 1, {}, 0},
        {"info_new_chip", kSquare, 0, 0, 1, 1, {}, 0},
        {"btn_chip_lock", kSquare, kCatX, kCatY + 8 * kCatPitch, kRowW / 32, kColH / 32, {}, 0},
        {"chip_base_black", kSquare, kChipX, kChipY, 6 * kChipPitch / 32, 2 * kChipPitch / 32, {}, 0},
        {"btn_netset_base", kSquare, kNetBaseX, kNetBaseY, kNetBaseW / 32, kNetBaseH / 32, {}, 0},
    };
    static const char* const kTabs[4] = {"assalt", "heavy", "snipe", "sup"};
    static std::string tab_names[8];
    for (int i = 0; i < 4; ++i) {
        const float x = kTabX + kTabPitch * float(i);
        tab_names[i] = std::string("info_new_") + kTabs[i];  // a yellow corner on the tab
        tab_names[4 + i] = std::string("btn_") + kTabs[i] + "_lock";  // the tab darkened
        frame.push_back({tab_names[i].c_str(), kSquare, x + kTabW - 12, kTabY, 12.0f / 32, 12.0f / 32, {}, 0});
        frame.push_back({tab_names[4 + i].c_str(), kSquare, x, kTabY, kTabW / 32, kTabH / 32, {}, 0});
    }
    for (const char* n : {"btn_netset_A", "btn_netset_B", "btn_netset_C", "btn_netset_D", "btn_netset_reset"})
        frame.push_back({n, kSquare, 0, 0, 1, 1, {}, 4});
    static const char* const kNetBlack[5] = {"btn_netset_A_black", "btn_netset_B_black", "btn_netset_C_black",
                                             "btn_netset_D_black", "btn_netset_reset_black"};
    for (int i = 0; i < 5; ++i)
        frame.push_back({kNetBlack[i], kSquare, kNetX + kNetPitch * float(i), kNetY, (i < 4 ? kNetW : kNetResetW) / 32,
                         kNetH / 32, {}, 0});
    add_sub_elements(s, root, frame);
}

// The item list and the category select in the robot composition (6): row buttons and
// marks drawn around the row centre they are placed at (a placed object is anchored at the
// scene's centre, so they are drawn around it), and the list's fixed buttons.
constexpr float kRowL = -kRowW / 2, kRowT = -kListH / 2, kRowSX = kRowW / 32, kRowSY = kListH / 32;

// The rows' tags, drawn around the row centre they are placed at (so around the scene's
// centre): the shop's cart mark on what the player asked for, the requested weapon in use,
// and why a chip cannot be fitted.
struct RowTag {
    const char* element;
    const char* word;
    float dx, dy, w, h;  // from the row's centre
    int cell;
    uint32_t ink;
};
const RowTag kRowTags[] = {
    {"cart_icon_item", "カート", 60, -20, 52, 20, C_MARK, CSTM_DEMO_INK},
    {"cart_icon_brand", "カート", 60, -20, 52, 20, C_MARK, CSTM_DEMO_INK},
    {"cart_icon_category", "カート", 60, -10, 52, 20, C_MARK, CSTM_DEMO_INK},
    {"btn_rqwep_alert_use", "使用中", 42, -10, 52, 20, C_WARN, 0xFFFFFFFFu},
    {"btn_chip_alert_action", "同操作", 14, -20, 50, 20, C_WARN, 0xFFFFFFFFu},
    {"btn_chip_alert_system", "同系統", 14, -20, 50, 20, C_WARN, 0xFFFFFFFFu},
    // The shop rows' and the development list's status, in the row's lower half.
    {"btn_shop_bought", "購入済", 42, 1, 52, 20, C_PLATE, CSTM_DEMO_INK},
    {"btn_shop_misikyu", "未支給", 42, 1, 52, 20, C_COVER, 0xFFFFFFFFu},
    {"btn_shop_mikaiho", "未開放", 42, 1, 52, 20, C_COVER, 0xFFFFFFFFu},
    {"btn_chip_kaihatu_s", "所持", 14, 1, 50, 20, C_PLATE, CSTM_DEMO_INK},
    {"btn_chip_misikyu", "未支給", 14, 1, 50, 20, C_COVER, 0xFFFFFFFFu},
    {"btn_chip_mikaiho", "未開放", 14, 1, 50, 20, C_COVER, 0xFFFFFFFFu},
    {"btn_chip_kaihatu_t", "開発中", 14, 1, 50, 20, C_ACCENT, 0xFFFFFFFFu},
    {"btn_chip_kaihatu_y1", "予約1", 14, 1, 50, 20, C_ACCENT, 0xFFFFFFFFu},
    {"btn_chip_kaihatu_y2", "予約2", 14, 1, 50, 20, C_ACCENT, 0xFFFFFFFFu},
    {"info_fab_icon", "★", -64, -10, 20, 20, C_MARK, CSTM_DEMO_INK},  // a favourite chip
    // The new mark right of the centre along the top (inside a chip's half-width row too, left
    // of the cart); what the row holds now in its lower right: the worn part or weapon, the
    // fitted chip (a chip row's lower half), the requested weapon chosen.
    {"info_new01", "NEW", 20, -20, 36, 18, C_MARK, CSTM_DEMO_INK},
    {"info_equip", "装備中", 80, 1, 52, 20, C_ACCENT, 0xFFFFFFFFu},
    {"info_equip_chip", "装着中", 14, 1, 50, 20, C_ACCENT, 0xFFFFFFFFu},
    {"info_select", "選択中", 80, 1, 52, 20, C_ACCENT, 0xFFFFFFFFu},
};
TextArtPlaced row_tag_label(const RowTag& t) {
    TextArtPlaced p;
    p.label = {std::string("cstm_lbl_") + t.element, t.word, 14, int(t.w), int(t.h), t.ink};
    p.x = int(512 + t.dx);
    p.y = int(300 + t.dy);
    return p;
}
const RowTag* row_tag(const char* name) {
    for (const RowTag& t : kRowTags)
        if (std::strcmp(t.element, name) == 0) return &t;
    return nullptr;
}
void add_row_tags(AetWScene& s, AetWComp& holder) {
    for (const RowTag& t : kRowTags) {
        AetWComp c;
        AetWLayer word = text_art_label_layer(row_tag_label(t), int(s.pictures.size()));
        word.end = 120;
        c.layers.push_back(word);
        s.pictures.push_back(text_art_label_picture(row_tag_label(t).label));
        c.layers.push_back(picture(std::string(t.element) + "_pic", kCellPic + t.cell, 512 + t.dx, 300 + t.dy, t.w / 16, t.h / 16));
        holder.layers.push_back(comp_marked(t.element, int(s.comps.size()), {{20, "on_st"}, {50, "on_end"}, {60, "loop_st"},
                                                                            {90, "loop_end"}, {100, "on"}, {110, "end"}}));
        s.comps.push_back(c);
    }
}

// The lists' one-shot flashes: a pale sheet over the rows that fades in a third of a second
// when the list changes (its set, the chip tab, the requested weapons' page) and over the
// develop button when a development starts; nothing is left once it has played.
struct Flash {
    const char* name;
    float x, y, w, h;
};
const Flash kFlashes[] = {
    {"btn_kirikae", kListX, kListY, kListW, kListPitch * 6 + kListH},
    {"btn_kirikae_chip", kListX, kListY, kListW, kListPitch * 5 + kListH},
    {"win_base_change_chip", kListX, kListY, kListW, kListPitch * 5 + kListH},
    {"btn_kirikae_ba", kListX, kListY, kListW, kListPitch * 3 + kListH},
    {"btn_kaihatu_ef", kEquipX, kButtonsY, kButtonW, 36},
    // A choice made in the list: over its rows.
    {"btn_select_eff", kListX, kListY, kListW, kListPitch * 6 + kListH},
    {"btn_shop_eff", kListX, kListY, kListW, kListPitch * 6 + kListH},
    {"btn_rqwep_select_eff", kListX, kListY, kListW, kListPitch * 3 + kListH},
};
void add_flashes(AetWScene& s, AetWComp& holder) {
    for (const Flash& f : kFlashes) {
        AetWComp c;
        AetWLayer sheet = picture(std::string(f.name) + "_pic", kCellPic + int(C_BALLOON), f.x, f.y, f.w / 16, f.h / 16);
        sheet.end = 20;
        sheet.keys.opacity.keys = {0, 0.6f, 0, 20, 0, 0};
        c.layers.push_back(sheet);
        holder.layers.push_back(comp(f.name, int(s.comps.size())));
        s.comps.push_back(c);
    }
}

// The brand list's class highlight: one row of the list lit along its top and left, row r between
// the markers "0<r+1>_st" and "0<r+1>_end" (the list plays from the previous row's end to
// the row's start as the cursor comes, on to its end as it leaves: nothing shows at an end).
void add_class_highlight(AetWScene& s, AetWComp& holder) {
    for (const char* name : {"win_base_act_class", "win_base_act_wep_class"}) {
        AetWComp c;
        std::vector<std::pair<int, std::string>> markers;
        for (int r = 0; r < 7; ++r) {
            const float y = kListY + kListPitch * float(r);
            // Its top edge and its left end lit (the cursor's bar runs along the foot).
            for (const auto& [x0, y0, w, h] : {std::array<float, 4>{kListX, y, kListW, 3}, std::array<float, 4>{kListX, y, 5, kListH}}) {
                AetWLayer edge = picture(std::string(name) + "_pic" + std::to_string(r), kCellPic + int(C_SEL), x0, y0, w / 16, h / 16);
                edge.start = float(10 * r);
                edge.end = float(10 * r + 9);
                c.layers.push_back(edge);
            }
            markers.push_back({10 * r + 5, "0" + std::to_string(r + 1) + "_st"});
            markers.push_back({10 * r + 9, "0" + std::to_string(r + 1) + "_end"});
        }
        holder.layers.push_back(comp_marked(name, int(s.comps.size()), markers));
        s.comps.push_back(c);
    }
}

// The act windows the category select plays as the list opens (one per list kind): the
// list's outline lit from the start to "point01", held to "stop", gone by the end.
void add_act_windows(AetWScene& s, AetWComp& holder) {
    constexpr float kTop = kListY - 4, kH = kListPitch * 7 + 4, kEdge = 3;
    for (const char* name : {"win_base_act", "win_base_act_wep", "win_base_act_chip", "win_base_act_rqwep"}) {
        AetWComp c;
        const std::array<float, 4> edges[4] = {{kListX - 4, kTop, kListW + 8, kEdge},
                                               {kListX - 4, kTop + kH - kEdge, kListW + 8, kEdge},
                                               {kListX - 4, kTop, kEdge, kH},
                                               {kListX + kListW + 4 - kEdge, kTop, kEdge, kH}};
        for (const auto& [x, y, w, h] : edges) {
            AetWLayer edge = picture(std::string(name) + "_edge", kCellPic + int(C_ACCENT), x, y, w / 16, h / 16);
            edge.end = 30;
            edge.keys.opacity.keys = {0, 0, 0, 10, 1, 0, 20, 1, 0, 30, 0, 0};
            c.layers.push_back(edge);
        }
        AetWLayer l = comp_marked(name, int(s.comps.size()), {{10, "point01"}, {20, "stop"}});
        l.end = 30;
        holder.layers.push_back(l);
        s.comps.push_back(c);
    }
}

void add_sub_list(AetWScene& s, AetWComp& root) {
    std::vector<SubElement> e = {
        // Rows (placed at their region centres; shifted to the scene centre below).
        // A row is a dark plate across the list (kListW x kListH) with its name at the
        // left; its marks at the right end, the cursor a bar along its foot.
        {"btn_parts", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM", "icon_DM"}, 4},
        {"btn_wep", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM", "icon_DM", "star_DM"}, 4},
        {"btn_brand", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM", "icon_DM"}, 4},
        {"btn_brand_wep", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM", "icon_DM"}, 4},
        {"btn_parts_shop", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM"}, 4},
        {"btn_wep_shop", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM"}, 4},
        {"btn_rqwep", kSquare, kRowL, kRowT, kRowSX, kRowSY, {"name_DM", "icon_DM", "star_DM"}, 4},
        {"btn_not_buy", kBars, 96, kRowT, 0.6f, kRowSY, {}, 0},
        {"btn_brand_black", kBars, kRowL, kRowT, kListW / 128, kRowSY, {}, 0},  // over the whole button
        {"btn_rqwep_black", kBars, 96, kRowT, 0.6f, kRowSY, {}, 0},
        {"btn_lock", kBars, 96, kRowT, 0.6f, kRowSY, {}, 0},
        {"btn_chip_black", kBars, 96, kRowT, 0.6f, kRowSY, {"txt_chip_DM"}, 0},
        {"btn_chip_A_s", kSquare, -14, -14, 0.875f, 0.875f, {"icon_DM", "star_DM"}, 1},
        {"btn_chip_B_s", kSquare, -14, -14, 0.875f, 0.875f, {"icon_DM", "star_DM"}, 1},
        {"btn_chip_C_s", kSquare, -14, -14, 0.875f, 0.875f, {"icon_DM", "star_DM"}, 1},
        {"btn_chip_s_sel", kBars, -16, 14, 0.25f, 0.125f, {}, 1},
        {"btn_parts_sel", kBars, kRowL, kListH / 2 - 4, kListW / 128, 0.125f, {}, 4},
        {"btn_wep_sel", kBars, kRowL, kListH / 2 - 4, kListW / 128, 0.125f, {}, 4},
        {"btn_brand_sel", kBars, kRowL, kListH / 2 - 4, kListW / 128, 0.125f, {}, 4},
        {"btn_chip_sel", kBars, -(kListW / 2 - 2) / 2, kListH / 2 - 4, (kListW / 2 - 2) / 128, 0.125f, {}, 4},  // a chip row's width
        {"btn_rqwep_sel", kBars, kRowL, kListH / 2 - 4, kListW / 128, 0.125f, {}, 4},
        // The list's fixed buttons and texts.
        {"btn_back", kSquare, 900, 300, 1, 0.5f, {}, 4},
        {"btn_equip", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_buy", kSquare, 900, 380, 1, 0.5f, {}, 4},
        {"btn_close", kSquare, 960, 300, 1, 0.5f, {}, 4},
        {"btn_close2", kSquare, 960, 340, 1, 0.5f, {}, 4},
        {"btn_close_chip", kSquare, 960, 300, 1, 0.5f, {}, 4},
        {"btn_close_rqwep", kSquare, 960, 300, 1, 0.5f, {}, 4},
        {"btn_sentaku", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"page_num", kBars, kListX + kListW - 96, 36, 0.75f, 0.75f, {"page_DM"}, 0},
        {"page_num_w", kBars, kListX + kListW - 96, 36, 0.75f, 0.75f, {"page_DM"}, 0},
        {"page_num_c", kBars, kListX + kListW - 96, 36, 0.75f, 0.75f, {"page_DM"}, 0},
        {"page_num_r", kBars, kListX + kListW - 96, 36, 0.75f, 0.75f, {"page_DM"}, 0},
        // The category select's frame.
        {"1ran_base", kBars, 0, 160, 2, 0.25f, {}, 0},
        {"chip_gauge", kBars, CSTM_DEMO_CHIP_GAUGE_X, CSTM_DEMO_CHIP_GAUGE_Y, 1, 0.25f, {"capacity_DM"}, 0},
        {"btn_assalt", kSquare, 0, 130, 0.5f, 0.5f, {}, 4},
        {"btn_heavy", kSquare, 20, 130, 0.5f, 0.5f, {}, 4},
        {"btn_snipe", kSquare, 40, 130, 0.5f, 0.5f, {}, 4},
        {"btn_sup", kSquare, 60, 130, 0.5f, 0.5f, {}, 4},
        // The page arrows, their covers and the covers of the list's buttons; the bought plate.
        {"btn_yaji_L", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_yaji_R", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_yaji_L2", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_yaji_R2", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_yaji_rqwep_L", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_yaji_rqwep_R", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_yaji_L_black", kSquare, kListX, kButtonsY, 1.5f, 36.0f / 32, {}, 0},
        {"btn_yaji_R_black", kSquare, kListX + kListW - 48, kButtonsY, 1.5f, 36.0f / 32, {}, 0},
        {"btn_yaji_L_rqwep_black", kSquare, kListX, kButtonsY, 1.5f, 36.0f / 32, {}, 0},
        {"btn_yaji_R_rqwep_black", kSquare, kListX + kListW - 48, kButtonsY, 1.5f, 36.0f / 32, {}, 0},
        {"btn_yaji_L2_black", kSquare, kListX, kFastY, kFastW / 32, kFastH / 32, {}, 0},
        {"btn_yaji_R2_black", kSquare, kListX + kFastW + 4, kFastY, kFastW / 32, kFastH / 32, {}, 0},
        {"btn_equip_black", kSquare, kEquipX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"btn_sentaku_black", kSquare, kEquipX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"btn_buy_black", kSquare, kBuyX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"win_shop_bought", kSquare, 0, 0, 1, 1, {}, 0},
        // The chip development list's development and reservation button faces.
        {"btn_kaihatu", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_kaihatu_stop", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_yoyaku", kSquare, 900, 340, 1, 0.5f, {}, 4},
        {"btn_yoyaku_stop", kSquare, 900, 340, 1, 0.5f, {}, 4},
        // The chip list's tabs (placed with their words), their new marks, its equip and
        // favourite faces, its resets and their covers.
        {"btn_tab_c_spe", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_tab_c_str", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_tab_c_act", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_tab_c_fab", kSquare, 0, 0, 1, 1, {}, 4},
        {"info_new_chip_spe", kSquare, kListX + kChipTabW - 12, kChipTabY, 12.0f / 32, 12.0f / 32, {}, 0},
        {"info_new_chip_str", kSquare, kListX + kChipBtnPitch + kChipTabW - 12, kChipTabY, 12.0f / 32, 12.0f / 32, {}, 0},
        {"info_new_chip_act", kSquare, kListX + 2 * kChipBtnPitch + kChipTabW - 12, kChipTabY, 12.0f / 32, 12.0f / 32, {}, 0},
        {"btn_soutyaku", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_hazusu", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_fab_touroku", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_fab_kaijo", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_fab_kaijo2", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_sub_remove", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_sub_syokika", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_sub_reset", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_soutyaku_black", kSquare, kEquipX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"btn_kaihatu_black", kSquare, kEquipX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"btn_kaijo_black", kSquare, kBuyX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"btn_yoyaku_no", kSquare, kBuyX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
        {"btn_sub_remove_black", kSquare, kListX, kCloseY, kChipBtnW / 32, 36.0f / 32, {}, 0},
        {"btn_sub_syokika_black", kSquare, kListX + kChipBtnPitch, kCloseY, kChipBtnW / 32, 36.0f / 32, {}, 0},
        {"btn_sub_reset_black", kSquare, kListX + 2 * kChipBtnPitch, kCloseY, kChipBtnW / 32, 36.0f / 32, {}, 0},
        // The category select's requested-weapon row darkened until requests are open to the player.
        {"btn_rqwep_black_kaihou", kBars, 512 + kRowL, 300 - kColH / 2, kRowW / 128, kColH / 32, {}, 0},
        {"btn_page_gaiyo", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_page_seino", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_syousai", kSquare, 0, 0, 1, 1, {}, 4},
        {"btn_syousai2", kSquare, 0, 0, 1, 1, {}, 4},
        // Buying needs the title server: the buy button darkened while it is out of reach.
        {"btn_buy_black_txt01", kSquare, kBuyX, kButtonsY, kButtonW / 32, 36.0f / 32, {}, 0},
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
    // The chosen chip tab (played from "on_end" on) carries a bar along its foot.
    for (const AetWLayer& l : holder.layers) {
        const ElementWord* w = l.name.rfind("btn_tab_c_", 0) == 0 ? element_word(l.name.c_str()) : nullptr;
        if (!w || l.item < 0 || size_t(l.item) >= s.comps.size()) continue;
        AetWLayer bar = picture(l.name + "_sel_pic", kCellPic + int(C_SEL), w->x, w->y + w->h - 5, w->w / 16, 5.0f / 16);
        bar.start = 50;
        bar.end = 120;
        s.comps[size_t(l.item)].layers.insert(s.comps[size_t(l.item)].layers.begin(), bar);
    }
    add_row_tags(s, holder);
    add_flashes(s, holder);
    add_class_highlight(s, holder);
    add_act_windows(s, holder);
    const int at = int(s.comps.size());
    s.comps.push_back(holder);
    AetWLayer l = comp("list_parts", at);
    l.start = 1000;
    l.end = 1001;
    root.layers.push_back(l);
}

// The sub-monitor's detail windows in the robot composition (6): a window beside the list
// (over the category column) for the item under the list's cursor. Each composition the
// windows set up is a plate (or none), its words and the text nodes the windows fill, all
// at their places on the screen; the equipped item's side above the candidate's.
struct WinNode {
    std::string name;
    float x, y;
    float line_gap = 0;  // a column's extra pixels between its lines (at the printer's pitch they touch)
    float scale = 0;     // a picture node drawn at this scale of its own size (0: the node's usual cell)
};
struct WinWord {
    const char* text;
    float x, y, w, h;
    uint32_t ink = 0xFFFFFFFFu;
    int size = 18;
    float start = 0, end = 120;  // the frames it shows (a two-faced button's word one face each)
};
struct WinComp {
    std::string name;
    int cell;  // -1: no plate
    float x, y, w, h;
    std::vector<WinNode> nodes;
    std::vector<WinWord> words;
    int markers = 0;  // 0 loops, 1 the category icons' two loops, 2 a gauge that fills over its frames,
                      // 3 the Token detail toggle's two faces, 4 a button pressed from "on_st" or at "on"
    std::string label = "cstm_lbl_";  // its words' sprite names start so
};

// The parameter rows of a side in its column: titles and values one under the other (the
// candidate's marks right of its values), then the weight and, for parts, the chip capacity
// on one row.
void side_rows(std::vector<WinNode>& n, std::vector<WinWord>& w, float col, float top, int rows, bool capacity) {
    for (int i = 0; i < rows; ++i) {
        char t[24], v[24];
        std::snprintf(t, sizeof t, "para_tit_%02d_DM", i + 1);
        std::snprintf(v, sizeof v, "para%02d_DM", i + 1);
        n.push_back({t, col + 4, top + kRowPitch * float(i)});
        n.push_back({v, col + kValueDX, top + kRowPitch * float(i)});
    }
    const float y = top + kRowPitch * float(rows);
    w.push_back({"重量", col + 2, y - 1, 36, 20, 0xFFFFFFFFu, 14});
    n.push_back({"weight_DM", col + 40, y});
    if (capacity) {
        w.push_back({"容量", col + 86, y - 1, 36, 20, 0xFFFFFFFFu, 14});
        n.push_back({"c_capa_DM", col + 124, y});
    }
}

// A name row across a column: the icon, the name, the stars; the genre below.
std::vector<WinNode> name_row(float col, float width) {
    return {{"name_DM", col + 20, kNameY + 3},        {"star_DM", col + width - 36, kNameY + 3},
            {"genre_tit_DM", col + 4, kNameY + 26},   {"genre_DM", col + 64, kNameY + 26}};
}

std::vector<WinComp> make_windows() {
    std::vector<WinComp> v;
    const uint32_t kDark = CSTM_DEMO_INK, kWhite = 0xFFFFFFFFu;
    // The window bases: the panel, its header band with the list's icon, title and count. The
    // parts', weapons' and chips' lists name themselves in the title node (頭部, メイン武器, ...);
    // the support weapons' window, whose title node stays empty, carries its own word there.
    struct Base {
        const char* name;
        const char* title;  // null: the title node's
    };
    for (const Base& b : {Base{"win_base_parts", nullptr}, Base{"win_base_wep", nullptr}, Base{"win_base_chip", nullptr},
                          Base{"win_base_rqwep", "支援兵装"}}) {
        WinComp c{b.name, C_WINDOW, kWinX, kWinY, kWinW, kWinH, {}, {}, 0};
        c.nodes = {{"icon_DM", kWinX + 6, kWinY + 6}, {"title_DM", kWinX + 28, kWinY + 4}, {"num_DM", kWinX + 290, kWinY + 6}};
        if (b.title) c.words = {{b.title, kWinX + 28, kWinY + 2, 112, 24, kWhite, 20}};
        v.push_back(c);
        v.push_back({std::string(b.name) + "_hdr", C_HEADER, kWinX, kWinY, kWinW, 28, {}, {}, 0});
    }
    v.push_back({"win_base_bg_brand", C_ACCENT, kWinX, kWinY + 28, kWinW, 3, {}, {}, 0});
    v.push_back({"win_base_bg_brand_w", C_ACCENT, kWinX, kWinY + 28, kWinW, 3, {}, {}, 0});
    for (const char* n : {"win_base_parts_txt_num", "win_base_wep_txt_num"})
        v.push_back({n, -1, 0, 0, 0, 0, {{"num_kou_DM", kWinX + 200, kWinY + 6}, {"num_syo_DM", kWinX + 260, kWinY + 6}}, {}, 0});
    v.push_back({"win_base_chip_txt_num", -1, 0, 0, 0, 0,
                 {{"num_kai_DM", kWinX + 200, kWinY + 6}, {"num_syo_DM", kWinX + 260, kWinY + 6}}, {}, 0});
    // The equipped item's column and the candidate's, each with a tag saying which it is.
    for (int side = 0; side < 2; ++side) {
        const float col = side == 0 ? kColE : kColS;
        const std::string s = side == 0 ? "E" : "S";
        WinComp name{"win_soubi_" + s, C_ROW, col, kNameY, kSideW, 22, name_row(col, kSideW), {}, 0};
        // The tag at the row's right end, clear of the genre's value (a part's type, HEAD the widest).
        name.words = {{side == 0 ? "装備中" : "変更後", col + kSideW - kTagW, kNameY + 24, kTagW, 18, kDark, 12}};
        v.push_back(name);
        v.push_back({"win_soubi_" + s + "_hdr", C_PLATE, col + kSideW - kTagW, kNameY + 24, kTagW, 18, {}, {}, 0});
        v.push_back({"win_soubi_" + s + "_buki_icon", -1, 0, 0, 0, 0, {{"icon_DM", col + 3, kNameY + 3}}, {}, 0});
        WinComp p1{"win_soubi_" + s + "_p1", C_ROW, col, kRowsY - 2, kSideW, kRowsH, {}, {}, 0};
        side_rows(p1.nodes, p1.words, col, kRowsY, 5, true);
        v.push_back(p1);
        WinComp arms{"win_soubi_" + s + "_arms1", C_ROW, col, kRowsY - 2, kSideW, kRowsH, {}, {}, 0};
        side_rows(arms.nodes, arms.words, col, kRowsY, 4, false);
        v.push_back(arms);
        v.push_back({"win_soubi_" + s + "_p2", C_ROW, col, kRowsY - 2, kSideW, kRowsH, {{"txt_DM", col + 4, kRowsY}}, {}, 0});
        // The weapon's type A / B look: a tag on the weight's row, where parts show their capacity.
        const float ty = kRowsY + kRowPitch * 4 - 1;
        for (const char* t : {"A", "B"}) {
            v.push_back({std::string("type") + t + "_base_soubi_" + s, C_ACCENT, col + 96, ty, 64, 18, {}, {}, 0});
            v.push_back({std::string("type") + t + "_txt_soubi_" + s, -1, 0, 0, 0, 0, {},
                         {{t[0] == 'A' ? "タイプA" : "タイプB", col + 96, ty, 64, 18, kWhite, 14}}, 0});
        }
    }
    // The candidate's better and worse marks beside its rows (6: the chip capacity's).
    for (int i = 1; i <= 6; ++i) {
        const float y = kRowsY + kRowPitch * float(i <= 5 ? i - 1 : 5) - 1;
        const float x = i <= 5 ? kColS + kMarkDX : kColS + kSideW - 18;
        char up[16], down[16];
        std::snprintf(up, sizeof up, "para_up%02d", i);
        std::snprintf(down, sizeof down, "para_down%02d", i);
        v.push_back({up, -1, 0, 0, 0, 0, {}, {{"▲", x, y, 18, 18, 0xFF40E070u, 14}}, 0});
        v.push_back({down, -1, 0, 0, 0, 0, {}, {{"▼", x, y, 18, 18, 0xFFFF5050u, 14}}, 0});
    }
    // The damage categories, placed at their regions' centres (so drawn around the scene's).
    struct Icon {
        const char* name;
        const char* word;
    };
    for (const Icon& i : {Icon{"category_hyphen", "－"}, Icon{"category_bullet", "弾"}, Icon{"category_burst", "爆"},
                          Icon{"category_laser", "光"}, Icon{"category_fight", "格"}})
        v.push_back({i.name, C_MARK, 502, 291, 20, 18, {}, {{i.word, 502, 291, 20, 18, kDark, 14}}, 1});
    // The chip: its face across the window (its stars, five to a row, two rows for the most,
    // at the right end of its name's row, which they fill top to bottom), the three fitting alerts.
    constexpr float kWinStarScale = CSTM_DEMO_CHIP_WINDOW_STAR_SCALE;
    WinComp chip{"win_soubi_chip", C_ROW, kColE, kNameY, kWinW - 8, 22, {}, {}, 0};
    chip.nodes = {{"icon_DM", kColE + 3, kNameY + 3},      {"name_DM", kColE + 20, kNameY + 3},
                  {"star_DM", kColS + kSideW - 4 - 5 * CSTM_DEMO_CHIP_STAR_PX * kWinStarScale, kNameY + 2, 0, kWinStarScale},
                  {"para_tit_01_DM", kColE + 4, kNameY + 26},
                  {"para01_DM", kColE + kValueDX, kNameY + 26}, {"txt_DM", kColE + 4, kRowsY}};
    v.push_back(chip);
    struct Alert {
        const char* name;
        const char* word;
    };
    for (const Alert& a : {Alert{"chip_alert_shortage", "チップ容量が足りません"},
                           Alert{"chip_alert_system", "同じ系統のチップがあります"},
                           Alert{"chip_alert_action", "同じ操作のチップがあります"}})
        v.push_back({a.name, C_WARN, kColE, kAlertY, kWinW - 8, 26, {}, {{a.word, kColE, kAlertY, kWinW - 8, 26, kWhite, 16}}, 0});
    v.push_back({"txt_right_base", C_HEADER, kWinX, kCreditY, kWinW, kWinY + kWinH - kCreditY, {{"txt_right_DM", kColE + 4, kCreditY + 3}}, {}, 0});
    // The requested weapon: its name across, its rows at the left, its text at the right.
    WinComp req{"win_soubi_E_rqwep", C_ROW, kColE, kNameY, kWinW - 8, 22, name_row(kColE, kWinW - 8), {}, 0};
    req.nodes.push_back({"icon_DM", kColE + 3, kNameY + 3});
    req.nodes.push_back({"select_icon_DM", kColS + 60, kNameY + 26});
    req.nodes.push_back({"select_icon2_DM", kColS + 80, kNameY + 26});
    v.push_back(req);
    WinComp req_rows{"win_soubi_E_rqwep_arms", C_ROW, kColE, kRowsY - 2, kSideW, kRowsH, {}, {}, 0};
    req_rows.nodes = {{"para_tit_01_DM", kColE + 4, kRowsY},          {"class_icon_DM", kColE + kValueDX, kRowsY},
                      {"para_tit_02_DM", kColE + 4, kRowsY + kRowPitch}, {"para02_DM", kColE + kValueDX, kRowsY + kRowPitch},
                      {"para_tit_03_DM", kColE + 4, kRowsY + 2 * kRowPitch},
                      {"para03_DM", kColE + kValueDX, kRowsY + 2 * kRowPitch},
                      {"weight_DM", kColE + 40, kRowsY + 3 * kRowPitch}};
    req_rows.words = {{"重量", kColE + 2, kRowsY + 3 * kRowPitch - 1, 36, 20, kWhite, 14}};
    v.push_back(req_rows);
    v.push_back({"win_soubi_E_rqwep_p", C_ROW, kColS, kRowsY - 2, kSideW, kRowsH, {{"txt_DM", kColS + 4, kRowsY}}, {}, 0});
    // The shop: the name across; how the item is obtained (conditions with their gauges) at
    // the left, what it takes (medal, materials, points) at the right; the parameters below.
    WinComp shop{"win_shop2", C_ROW, kColE, kNameY, kWinW - 8, 22, name_row(kColE, kWinW - 8), {}, 0};
    shop.nodes.push_back({"cart_icon_DM", kColS + kSideW - 56, kNameY + 3});
    shop.words = {{"必要素材", kColS + 4, kShopY, 64, 18, kWhite, 14}, {"GP", kColS + 92, kShopY, 24, 18, kWhite, 14}};
    shop.nodes.push_back({"GP_DM", kColS + 118, kShopY});
    static const char* const kStuff[4][4] = {
        {"kunsho_DM", "kunsho_name_DM", "kunsho_num_DM", "kunsho_have_num_DM"},
        {"sozai01_DM", "sozai_name01_DM", "sozai_num01_DM", "sozai_have_num01_DM"},
        {"sozai02_DM", "sozai_name02_DM", "sozai_num02_DM", "sozai_have_num02_DM"},
        {"sozai03_DM", "sozai_name03_DM", "sozai_num03_DM", "sozai_have_num03_DM"}};
    for (int i = 0; i < 4; ++i) {
        const float y = kShopY + 20 + 18 * float(i);
        shop.nodes.push_back({kStuff[i][0], kColS + 2, y + 1});
        shop.nodes.push_back({kStuff[i][1], kColS + 20, y});
        shop.nodes.push_back({kStuff[i][2], kColS + 112, y});
        shop.nodes.push_back({kStuff[i][3], kColS + 140, y});
    }
    v.push_back(shop);
    v.push_back({"win_shop2_hdr", C_ROW, kColS, kShopY - 2, kSideW, 96, {}, {}, 0});
    v.push_back({"win_base_shop", C_ROW, kColE, kShopY - 2, kSideW, 96, {}, {{"入手条件", kColE + 4, kShopY, 64, 18, kWhite, 14}}, 0});
    WinComp cond{"win_shop2_k", -1, 0, 0, 0, 0, {}, {}, 0};
    cond.nodes = {{"class_txt_DM", kColE + 6, kShopY + 20},    {"class_plate_DM", kColE + 6, kShopY + 20},
                  {"tassei_num_DM", kColE + 120, kShopY + 20}, {"sozai_name01_DM", kColE + 6, kShopY + 40},
                  {"sozai_num01_DM", kColE + 120, kShopY + 40}, {"sozai_name02_DM", kColE + 6, kShopY + 60},
                  {"sozai_num02_DM", kColE + 120, kShopY + 60}};
    v.push_back(cond);
    v.push_back({"win_shop2_s", -1, 0, 0, 0, 0, {}, {{"解放リストの品", kColE + 6, kShopY + 20, 112, 18, kWhite, 14}}, 0});
    v.push_back({"win_shop2_cla_txt", C_ACCENT, kColE, kShopY + 20, 3, 18, {}, {}, 0});
    v.push_back({"win_shop2_gauge", C_GAUGE_G, kColE + 6, kShopY + 40, kSideW - 12, 6, {}, {}, 2});
    v.push_back({"win_shop_buki_icon", -1, 0, 0, 0, 0, {{"icon_DM", kColE + 3, kNameY + 3}}, {}, 0});
    v.push_back({"win_shop_kunsho2", -1, 0, 0, 0, 0,
                 {{"kunsho2_DM", kColE + 6, kShopY + 21}, {"kunsho2_name_DM", kColE + 24, kShopY + 20},
                  {"kunsho2_num_DM", kColE + 112, kShopY + 20}, {"kunsho2_have_num_DM", kColE + 140, kShopY + 20}},
                 {}, 0});
    v.push_back({"win_shop2_line", -1, 0, 0, 0, 0,
                 {{"play_info_DM", kColE + 6, kShopY + 20}, {"class_plate_DM", kColE + 6, kShopY + 20},
                  {"tassei_num_DM", kColE + 120, kShopY + 20}, {"play_info2_DM", kColE + 6, kShopY + 52},
                  {"class_plate2_DM", kColE + 6, kShopY + 52}, {"tassei_num2_DM", kColE + 120, kShopY + 52}},
                 {}, 0});
    v.push_back({"win_shop2_line_cla_txt", C_ACCENT, kColE, kShopY + 20, 3, 18, {}, {}, 0});
    v.push_back({"win_shop2_line_gauge1", C_GAUGE_G, kColE + 6, kShopY + 40, kSideW - 12, 6, {}, {}, 2});
    v.push_back({"win_shop2_line_gauge2", C_GAUGE_G, kColE + 6, kShopY + 72, kSideW - 12, 6, {}, {}, 2});
    // The shop's parameters: the first three rows at the left, the others and the weight at the right.
    auto shop_rows = [&](const char* name, int rows, bool capacity) {
        WinComp c{name, C_ROW, kColE, kShopRowsY - 2, kWinW - 8, kRowPitch * 3 + 4, {}, {}, 0};
        for (int i = 0; i < rows; ++i) {
            char t[24], val[24];
            std::snprintf(t, sizeof t, "para_tit_%02d_DM", i + 1);
            std::snprintf(val, sizeof val, "para%02d_DM", i + 1);
            const float col = i < 3 ? kColE : kColS, y = kShopRowsY + kRowPitch * float(i % 3);
            c.nodes.push_back({t, col + 4, y});
            c.nodes.push_back({val, col + kValueDX, y});
        }
        const float y = kShopRowsY + kRowPitch * float(rows - 3);
        c.words.push_back({"重量", kColS + 2, y - 1, 36, 20, kWhite, 14});
        c.nodes.push_back({"weight_DM", kColS + 40, y});
        if (capacity) {
            c.words.push_back({"容量", kColS + 86, y - 1, 36, 20, kWhite, 14});
            c.nodes.push_back({"c_capa_DM", kColS + 124, y});
        }
        v.push_back(c);
    };
    shop_rows("win_shop_p1", 5, true);
    shop_rows("win_shop_arms1", 4, false);
    v.push_back({"win_shop_p2", C_ROW, kColE, kShopRowsY - 2, kWinW - 8, kRowPitch * 3 + 4, {{"txt_DM", kColE + 4, kShopRowsY}}, {}, 0});
    for (const char* t : {"A", "B"}) {
        v.push_back({std::string("type") + t + "_base_shop", C_ACCENT, kColS + kSideW - 64, kNameY + 24, 64, 18, {}, {}, 0});
        v.push_back({std::string("type") + t + "_txt_shop", -1, 0, 0, 0, 0, {},
                     {{t[0] == 'A' ? "タイプA" : "タイプB", kColS + kSideW - 64, kNameY + 24, 64, 18, kWhite, 14}}, 0});
    }
    // Chip development: the chip's face, what developing it takes and its progress.
    WinComp dev = chip;
    dev.name = "win_shop_chip";
    dev.nodes.push_back({"kaihatu_h_DM", kColS + 40, kNameY + 26});
    dev.words = {{"開発", kColS + 4, kNameY + 25, 32, 18, kWhite, 14}};
    v.push_back(dev);
    v.push_back({"win_shop_chip_m", C_ROW, kColS, kRowsY - 2, kSideW, kRowsH,
                 {{"mikaiho_con_DM", kColS + 4, kRowsY + 20}, {"mikaiho_per_DM", kColS + 120, kRowsY + 20},
                  {"mikaiho_cla_DM", kColS + 4, kRowsY + 40}, {"mikaiho_chi_DM", kColS + 4, kRowsY + 60}},
                 {{"開発条件", kColS + 4, kRowsY, 64, 18, kWhite, 14}}, 0});
    v.push_back({"win_shop_chip_m_g", C_GAUGE_G, kColS + 6, kRowsY + 84, kSideW - 12, 6, {}, {}, 2});
    return v;
}
const std::vector<WinComp>& windows() {
    static const std::vector<WinComp> v = make_windows();
    return v;
}

// The Token mode's detail window (composition 10) over the weapon being looked at, left of
// the list: the item's class and slot, its name and stars, its genre, then its figures
// (性能) or its description (概要); on its header the page switch and the type switch, the
// detail toggle under the weapon (their regions with them).
std::vector<WinComp> make_token_windows() {
    std::vector<WinComp> v;
    const uint32_t kDark = CSTM_DEMO_INK, kWhite = 0xFFFFFFFFu;
    constexpr float X = CSTM_DEMO_TOKEN_WINDOW_RECT.x, Y = CSTM_DEMO_TOKEN_WINDOW_RECT.y, W = CSTM_DEMO_TOKEN_WINDOW_RECT.w,
                    H = CSTM_DEMO_TOKEN_WINDOW_RECT.h;
    constexpr float kRows = Y + 112, kValue = 150;
    WinComp base{"win_base_shop", C_WINDOW, X, Y, W, H, {}, {{"アイテム詳細", X + 8, Y + 2, 140, 24, kWhite, 18}}, 0};
    // The name first: the class icon's box reaches down over the name's line, and the first
    // listed draws on top.
    base.nodes = {{"name_DM", X + 10, Y + 58},         {"heiso_icon_DM", X + 16, Y + 44}, {"heiso_name_DM", X + 32, Y + 36},
                  {"cate_eng_DM", X + 200, Y + 36},    {"cate_name_DM", X + 280, Y + 36}, {"star_DM", X + W - 150, Y + 66},
                  {"genre_tit_DM", X + 10, Y + 84},    {"genre_DM", X + kValue, Y + 84},  {"cart_icon_DM", X + W - 24, Y + 44}};
    v.push_back(base);
    v.push_back({"win_base_shop_hdr", C_HEADER, X, Y, W, 28, {}, {}, 0});
    v.push_back({"win_shop_buki_icon", -1, 0, 0, 0, 0, {{"icon_DM", X + W - 40, Y + 66}}, {}, 0});
    // The figures: four rows one under the other, the weight at the right.
    WinComp arms{"win_shop_arms1", C_ROW, X + 4, kRows - 4, W - 8, 4 * kRowPitch + 8, {}, {}, 0};
    for (int i = 0; i < 4; ++i) {
        char t[24], val[24];
        std::snprintf(t, sizeof t, "para_tit_%02d_DM", i + 1);
        std::snprintf(val, sizeof val, "para%02d_DM", i + 1);
        arms.nodes.push_back({t, X + 10, kRows + kRowPitch * float(i)});
        arms.nodes.push_back({val, X + kValue, kRows + kRowPitch * float(i)});
    }
    arms.words = {{"重量", X + 300, kRows - 1, 36, 20, kWhite, 14}};
    arms.nodes.push_back({"weight_DM", X + 344, kRows});
    v.push_back(arms);
    v.push_back({"win_shop_p2", C_ROW, X + 4, kRows - 4, W - 8, 4 * kRowPitch + 8, {{"txt_DM", X + 10, kRows}}, {}, 0});
    for (const char* t : {"A", "B"}) {
        v.push_back({std::string("type") + t + "_base_shop", C_ACCENT, X + W - 80, Y + 84, 72, 18, {}, {}, 0});
        v.push_back({std::string("type") + t + "_txt_shop", -1, 0, 0, 0, 0, {},
                     {{t[0] == 'A' ? "タイプA" : "タイプB", X + W - 80, Y + 84, 72, 18, kWhite, 14}}, 0});
    }
    // The buttons: the toggle's two faces (off, then on), the page switch, the type switch.
    const CstmDemoRect tg = CSTM_DEMO_TOKEN_TOGGLE_RECT, pg = CSTM_DEMO_TOKEN_PAGE_RECT, ty = CSTM_DEMO_TOKEN_TYPE_RECT;
    WinComp toggle{"btn_hyouji", C_PLATE, tg.x, tg.y, tg.w, tg.h, {}, {}, 3};
    toggle.words = {{"詳細を表示", tg.x, tg.y, tg.w, tg.h, kDark, 18, 0, 60}, {"詳細を隠す", tg.x, tg.y, tg.w, tg.h, kDark, 18, 60, 120}};
    v.push_back(toggle);
    v.push_back({"btn_page_gaiyo", C_PLATE, pg.x, pg.y, pg.w, pg.h, {}, {{"概要", pg.x, pg.y, pg.w, pg.h, kDark, 16}}, 4});
    v.push_back({"btn_page_seino", C_PLATE, pg.x, pg.y, pg.w, pg.h, {}, {{"性能", pg.x, pg.y, pg.w, pg.h, kDark, 16}}, 4});
    v.push_back({"btn_shop_type_C", C_PLATE, ty.x, ty.y, ty.w, ty.h, {}, {{"タイプ切替", ty.x, ty.y, ty.w, ty.h, kDark, 14}}, 4});
    // A box's featured items not held yet, and the flashes of a page, a tab and a pick (nothing
    // to see in the demo art: compositions with a clear node).
    for (int n = 1; n <= 2; ++n) {  // on the item box window's cell n, at the end of its rarity's line
        const float px = CSTM_DEMO_TOKEN_ITEM_BOX_RECT.x + 4 + float(n) * (CSTM_DEMO_TOKEN_ITEM_BOX_CELL_W + 4) - 100,
                    py = CSTM_DEMO_TOKEN_ITEM_BOX_CELLS_Y + 10;
        v.push_back({"info_pickup0" + std::to_string(n), C_MARK, px, py, 88, 18, {}, {{"PICKUP!", px, py, 88, 18, kDark, 14}}, 0});
    }
    for (const char* n : {"btn_kirikae", "btn_shop_eff", "btn_shop_eff2", "win01_base_change", "win02_base_change", "win03_base_change"})
        v.push_back({n, -1, X, Y, 0, 0, {}, {}, 0});
    // A box of materials: its name under the title, the table's heads (レア, 素材名称, 所持数
    // are the screen's own words) over its three columns, and at the right the box's two first
    // materials in a cell each, icon, name and rarity.
    {
        constexpr CstmDemoRect b = CSTM_DEMO_TOKEN_BOX_RECT;
        constexpr float kHead = CSTM_DEMO_TOKEN_BOX_TABLE_Y, kBody = kHead + 24, kCellX = b.x + 352,
                        kGap = CSTM_DEMO_TOKEN_BOX_LINE - CSTM_DEMO_WINDOW_TEXT_CELL;
        WinComp box{"win_gacha_sozai", C_WINDOW, b.x, b.y, b.w, b.h, {}, {{"ボックス詳細", b.x + 8, b.y + 2, 140, 24, kWhite, 18}}, 0};
        box.nodes = {{"txt01_DM", b.x + 10, b.y + 36}, {"txt02_DM", b.x + 10, kHead},  {"txt03_DM", b.x + 64, kHead},
                     {"txt04_DM", b.x + 260, kHead},   {"txt05_DM", b.x + 18, kBody, kGap},  {"txt06_DM", b.x + 64, kBody, kGap},
                     {"txt07_DM", b.x + 268, kBody, kGap}};
        // Cell 2 holds the first material, so it stands on top.
        for (int n = 2; n >= 1; --n) {
            const float cy = kHead + float(2 - n) * 64;
            box.nodes.push_back({"icon0" + std::to_string(n) + "_DM", kCellX + 6, cy + 12});
            box.nodes.push_back({"name0" + std::to_string(n) + "_DM", kCellX + 48, cy + 8});
            box.nodes.push_back({"rare0" + std::to_string(n) + "_DM", kCellX + 48, cy + 30});
        }
        v.push_back(box);
        v.push_back({"win_gacha_sozai_hdr", C_HEADER, b.x, b.y, b.w, 28, {}, {}, 0});
        v.push_back({"win_gacha_sozai_hdr_cells", C_ROW, kCellX, kHead - 4, b.w - (kCellX - b.x) - 8, 120, {}, {}, 0});
        v.push_back({"win_gacha_sozai_hdr_table", C_ROW, b.x + 4, kHead - 4, kCellX - b.x - 12, b.y + b.h - kHead, {}, {}, 0});
    }
    // A box of colours, emblems or character items: its name under the title, its two featured
    // items in a cell each, side by side: the item's picture (a swatch, an emblem, the
    // character's head, body or decoration) under its cover (none to feature, or held already),
    // its rarity beside it, the PICKUP! tag at that line's end while the item is still to be
    // had, and its name across the cell; then the table's heads (レア, アイテム名称 are the
    // screen's own words) over its two columns.
    {
        constexpr CstmDemoRect b = CSTM_DEMO_TOKEN_ITEM_BOX_RECT;
        constexpr float kHead = CSTM_DEMO_TOKEN_ITEM_BOX_TABLE_Y, kBody = kHead + 24, kCellY = CSTM_DEMO_TOKEN_ITEM_BOX_CELLS_Y,
                        kGap = CSTM_DEMO_TOKEN_BOX_LINE - CSTM_DEMO_WINDOW_TEXT_CELL;
        for (const char* name : {"win_color", "win_emblem", "win_ava"}) {
            WinComp w{name, C_WINDOW, b.x, b.y, b.w, b.h, {}, {{"ボックス詳細", b.x + 8, b.y + 2, 140, 24, kWhite, 18}}, 0};
            w.nodes = {{"txt01_DM", b.x + 10, b.y + 36}, {"txt02_DM", b.x + 10, kHead}, {"txt03_DM", b.x + 64, kHead},
                       {"txt04_DM", b.x + 18, kBody, kGap}, {"txt05_DM", b.x + 64, kBody, kGap}};
            for (int n = 1; n <= 2; ++n) {
                const std::string k = "0" + std::to_string(n);
                const float cx = b.x + 4 + float(n - 1) * (CSTM_DEMO_TOKEN_ITEM_BOX_CELL_W + 4);
                w.nodes.push_back({"image" + k + "_black_DM", cx + 6, kCellY + 6});  // listed first: over the picture
                // A character item's avatar stands on its group's anchor (the bust's bottom middle)
                // at the node: the node at the cover's bottom middle, scaled from the avatar's
                // 256-unit canvas to the cover's size.
                if (w.name == "win_ava")
                    for (const char* part : {"head", "body", "decor"})
                        w.nodes.push_back({std::string("char_icon_") + part + k + "_DM", cx + 6 + CSTM_DEMO_BOX_COVER_W / 2,
                                           kCellY + 6 + CSTM_DEMO_BOX_COVER_H, 0, CSTM_DEMO_BOX_COVER_W / 256.0f});
                else if (w.name == "win_color")  // the 40 x 32 swatch in the cover's middle
                    w.nodes.push_back({"icon" + k + "_DM", cx + 6 + (CSTM_DEMO_BOX_COVER_W - 40) / 2, kCellY + 6 + (CSTM_DEMO_BOX_COVER_H - 32) / 2});
                else
                    w.nodes.push_back({"icon" + k + "_DM", cx + 6, kCellY + 6});
                w.nodes.push_back({"rare" + k + "_DM", cx + 12 + CSTM_DEMO_BOX_COVER_W, kCellY + 10});
                w.nodes.push_back({"name" + k + "_DM", cx + 6, kCellY + 12 + CSTM_DEMO_BOX_COVER_H});
                v.push_back({w.name + "_hdr_cell" + k, C_ROW, cx, kCellY, CSTM_DEMO_TOKEN_ITEM_BOX_CELL_W, CSTM_DEMO_TOKEN_ITEM_BOX_CELL_H, {}, {}, 0});
            }
            v.push_back(w);
            v.push_back({w.name + "_hdr", C_HEADER, b.x, b.y, b.w, 28, {}, {}, 0});
            v.push_back({w.name + "_hdr_table", C_ROW, b.x + 4, kHead - 4, b.w - 8, b.y + b.h - kHead, {}, {}, 0});
        }
    }
    // A material: its icon and name, its text, then a row each for its family, rarity and the
    // amount held (the row titles are the screen's own words).
    {
        WinComp m{"win_sozai", C_WINDOW, X, Y, W, H, {}, {{"素材詳細", X + 8, Y + 2, 140, 24, kWhite, 18}}, 0};
        m.nodes = {{"icon_sozai_DM", X + 12, Y + 36}, {"name_DM", X + 56, Y + 44}, {"txt_DM", X + 12, Y + 80}};
        for (int i = 0; i < 3; ++i) {
            const std::string k(1, char('A' + i));
            m.nodes.push_back({k + "01_DM", X + 10, kRows + kRowPitch * float(i)});
            m.nodes.push_back({k + "02_DM", X + kValue, kRows + kRowPitch * float(i)});
        }
        v.push_back(m);
        v.push_back({"win_sozai_hdr", C_HEADER, X, Y, W, 28, {}, {}, 0});
        v.push_back({"win_sozai_hdr_rows", C_ROW, X + 4, kRows - 4, W - 8, 3 * kRowPitch + 8, {}, {}, 0});
    }
    for (WinComp& c : v) c.label = "cstm_lbl_10_";
    return v;
}
const std::vector<WinComp>& token_windows() {
    static const std::vector<WinComp> v = make_token_windows();
    return v;
}

TextArtPlaced window_word(const WinComp& c, size_t i) {
    const WinWord& w = c.words[i];
    TextArtPlaced t;
    t.label = {c.label + c.name + (i ? "_" + std::to_string(i) : std::string()), w.text, w.size, int(w.w), int(w.h), w.ink};
    t.x = int(w.x);
    t.y = int(w.y);
    return t;
}

// The windows' compositions, held in one layer that starts after the root's end (the main
// screens never show them; the windows set each up by its name). A base's header band and its
// inner plates ("_hdr", "_hdr_*") are compositions of their own drawn with the base, so the
// panel's plate stays its last layer.
void add_windows(AetWScene& s, AetWComp& root, const std::vector<WinComp>& list) {
    AetWComp holder;
    for (const WinComp& w : list) {
        if (w.name.size() > 4 && (w.name.compare(w.name.size() - 4, 4, "_hdr") == 0 || w.name.find("_hdr_") != std::string::npos))
            continue;
        AetWComp c;  // in front first: the nodes, the words, the plates
        for (const WinNode& n : w.nodes) {
            AetWLayer node = n.scale > 0 ? aet_w_rect(n.name, kCellPic + int(C_CLEAR), n.x, n.y, 16 * n.scale, 16 * n.scale)
                                         : node_at(n.name, n.x, n.y, CSTM_DEMO_WINDOW_TEXT_CELL);
            if (n.line_gap > 0) node.params += "_Y" + std::to_string(int(n.line_gap));
            node.end = 120;  // as the words: a window stays open past a layer's default 60 frames
            c.layers.push_back(node);
        }
        for (size_t i = 0; i < w.words.size(); ++i) {
            AetWLayer word = text_art_label_layer(window_word(w, i), int(s.pictures.size()));
            word.start = w.words[i].start;
            word.end = w.words[i].end;
            c.layers.push_back(word);
            s.pictures.push_back(text_art_label_picture(window_word(w, i).label));
        }
        auto plate = [&](const WinComp& p) {
            AetWLayer l = picture(p.name + "_pic", kCellPic + p.cell, p.x, p.y, p.w / 16, p.h / 16);
            if (p.markers == 2) l.keys.scale_x.keys = straight(0, p.w / 16);  // fills as the window sets its ratio
            c.layers.push_back(l);
        };
        for (const WinComp& h : list)
            if (h.name == w.name + "_hdr" || h.name.rfind(w.name + "_hdr_", 0) == 0) plate(h);
        if (w.cell >= 0) plate(w);
        if (c.layers.empty()) c.layers.push_back(node_at(w.name + "_DM", w.x, w.y));  // never an empty composition
        const int at = int(s.comps.size());
        s.comps.push_back(c);
        if (w.markers == 1)
            holder.layers.push_back(comp_marked(w.name.c_str(), at, {{0, "loop_st"}, {30, "loop_end"}, {60, "loop_st2"}, {90, "loop_end2"}, {110, "end"}}));
        else if (w.markers == 3)  // off: "on_end01".."on_st02", on: "on_end02".."out01"
            holder.layers.push_back(comp_marked(w.name.c_str(), at, {{0, "on_st01"}, {10, "on_end01"}, {50, "on_st02"},
                                                                    {60, "on_end02"}, {110, "out01"}, {119, "end"}}));
        else if (w.markers == 4)
            holder.layers.push_back(comp_marked(w.name.c_str(), at, {{20, "on_st"}, {50, "on_end"}, {60, "loop_st"}, {90, "loop_end"},
                                                                    {100, "on"}, {110, "end"}}));
        else
            holder.layers.push_back(comp(w.name.c_str(), at));
    }
    const int at = int(s.comps.size());
    s.comps.push_back(holder);
    AetWLayer l = comp("win_parts", at);
    l.start = 1000;
    l.end = 1001;
    root.layers.push_back(l);
}

struct StockWord {
    const char* comp;    // the composition that shows it
    const char* sprite;  // its label's name (after "cstm_lbl_9_")
    const char* word;
    float x, y, w, h;
    int size;
    int plate;       // its plate's cell, -1 none
    bool dark_ink;   // a dark word on a light plate
    float start = 0, end = 120;
};
const StockWord kStockWords[] = {
    {"souko_win", "souko_title", "素材・勲章", kStockX + 8, kStockY, 200, 22, 18, -1, false},
    {"btn_sozai", "btn_sozai", "素材", kStockTabX, kStockTabY, kStockTabW, kStockTabH, 20, C_PLATE, true},
    {"btn_kunsyo", "btn_kunsyo", "勲章", kStockTabX + kStockTabPitch, kStockTabY, kStockTabW, kStockTabH, 20, C_PLATE, true},
    {"btn_kunsyo_b", "btn_kunsyo_b", "特殊勲章", kStockTabX + 2 * kStockTabPitch, kStockTabY, kStockTabW, kStockTabH, 20, C_PLATE, true},
    {"btn_yaji_L2", "btn_yaji_L2", "<<", kStockGridX, kStockArrowY, kStockArrowW, kStockArrowH, 20, C_PLATE, true},
    {"btn_yaji_L", "btn_yaji_L", "<", kStockGridX + 52, kStockArrowY, kStockArrowW, kStockArrowH, 20, C_PLATE, true},
    {"btn_yaji_R", "btn_yaji_R", ">", kStockGridX + 324, kStockArrowY, kStockArrowW, kStockArrowH, 20, C_PLATE, true},
    {"btn_yaji_R2", "btn_yaji_R2", ">>", kStockGridX + 376, kStockArrowY, kStockArrowW, kStockArrowH, 20, C_PLATE, true},
    {"btn_koukan", "btn_koukan", "交換", kStockDetailX, 444, 120, 40, 22, C_PLATE, true},
    {"sozai_base", "sozai_base", "素材の詳細", kStockDetailX, 72, 244, 26, 18, C_ACCENT, false},
    {"sozai_base", "sozai_koukan", "交換に使う素材", kStockDetailX, 328, 244, 24, 16, C_HEADER, false},
    {"souko_base", "souko_base", "勲章の詳細", kStockDetailX, 72, 244, 26, 18, C_ACCENT, false},
    {"no_item", "no_item", "表示できるものがありません", kStockGridX, 220, 420, 40, 20, -1, false},
    {"btn_open_close", "open", "素材・勲章を見る", kListX, 498, kListW, 22, 16, C_PLATE, true, 0, 25},
    {"btn_open_close", "close", "素材・勲章を閉じる", kListX, 498, kListW, 22, 16, C_PLATE, true, 25, 120},
};
TextArtPlaced stock_label(const StockWord& w) {
    TextArtPlaced t;
    t.label = {std::string("cstm_lbl_9_") + w.sprite, w.word, w.size, int(w.w), int(w.h), w.dark_ink ? CSTM_DEMO_INK : 0xFFFFFFFFu};
    t.x = int(w.x);
    t.y = int(w.y);
    return t;
}
void add_stock_view(AetWScene& s, AetWComp& root) {
    auto cell = [](const std::string& name, int c, float x, float y, float w, float h) {
        return aet_w_rect(name, kCellPic + c, x, y, w, h);
    };
    std::vector<std::pair<std::string, AetWComp>> comps;
    auto comp_of = [&comps](const std::string& name) -> AetWComp& {
        for (auto& c : comps)
            if (c.first == name) return c.second;
        comps.push_back({name, AetWComp{}});
        return comps.back().second;
    };
    // The words in front, then the nodes, then the plates (a composition draws its last layer first).
    for (const StockWord& w : kStockWords) {
        AetWLayer l = text_art_label_layer(stock_label(w), int(s.pictures.size()));
        l.start = w.start;
        l.end = w.end;
        s.pictures.push_back(text_art_label_picture(stock_label(w).label));
        comp_of(w.comp).layers.push_back(l);
    }
    AetWComp& win = comp_of("souko_win");
    const float dx = kStockDetailX + 4;
    for (const char* n : {"icon_sozai_DM", "icon_DM"}) win.layers.push_back(node_at(n, dx, 108));
    win.layers.push_back(node_at("name_DM", dx + 56, 112));
    const char* const rows[3][2] = {{"A01_DM", "A02_DM"}, {"B01_DM", "B02_DM"}, {"C01_DM", "C02_DM"}};
    for (int r = 0; r < 3; ++r) {
        win.layers.push_back(node_at(rows[r][0], dx, 160 + 26.0f * float(r), 18));
        win.layers.push_back(node_at(rows[r][1], dx + 100, 160 + 26.0f * float(r), 18));
    }
    win.layers.push_back(node_at("txt_DM", dx, 244, 16));
    win.layers.push_back(node_at("kunsho_DM", dx, 360));
    win.layers.push_back(node_at("kunsho_name_DM", dx + 56, 364, 18));
    win.layers.push_back(node_at("kunsho_num_DM", dx + 56, 392, 18));
    win.layers.push_back(node_at("kunsho_have_num_DM", dx + 140, 392, 18));
    win.layers.push_back(node_at("page_DM", kStockGridX + 170, kStockArrowY + 6));
    win.layers.push_back(cell("detail", C_ROW, kStockDetailX - 4, 68, 252, 424));
    win.layers.push_back(cell("header", C_HEADER, kStockX, kStockY, kStockW, 22));
    win.layers.push_back(cell("panel", C_PANEL, kStockX, kStockY, kStockW, kStockH));
    for (const StockWord& w : kStockWords)
        if (w.plate >= 0) comp_of(w.comp).layers.push_back(cell(std::string(w.sprite) + "_plate", w.plate, w.x, w.y, w.w, w.h));
    // The chosen page's tab: a bar along its foot from "on_end" on.
    for (const char* t : {"btn_sozai", "btn_kunsyo", "btn_kunsyo_b"}) {
        AetWComp& c = comp_of(t);
        for (const StockWord& w : kStockWords)
            if (std::strcmp(w.comp, t) == 0) {
                AetWLayer bar = cell("chosen", C_SEL, w.x, w.y + w.h - 3, w.w, 3);
                bar.start = 30;
                c.layers.insert(c.layers.begin(), bar);
            }
    }
    // The covers of the arrows and of the exchange button when they cannot be used.
    for (const StockWord& w : kStockWords)
        if (has(w.comp, "btn_yaji") || std::strcmp(w.comp, "btn_koukan") == 0)
            comp_of(std::string(w.comp) + "_black").layers.push_back(cell("cover", C_COVER, w.x, w.y, w.w, w.h));
    // A row: a dark plate with the item's icon and its held count, around the scene's centre.
    const float cx = 512 - kPce / 2, cy = 300 - kPce / 2;
    AetWComp& pce = comp_of("btn_pce");
    pce.layers.push_back(node_at("count_DM", cx + 4, cy + kPce - 18, 14));
    for (const char* n : {"icon_sozai_DM", "icon_DM"}) pce.layers.push_back(node_at(n, cx + 4, cy + 2));
    pce.layers.push_back(cell("plate", C_ROW, cx, cy, kPce, kPce));
    comp_of("btn_pce_black").layers.push_back(cell("cover", C_COVER, cx, cy, kPce, kPce));
    AetWComp& sel = comp_of("btn_pce_sel");
    sel.layers = {cell("top", C_SEL, cx - 3, cy - 3, kPce + 6, 3), cell("bottom", C_SEL, cx - 3, cy + kPce, kPce + 6, 3),
                  cell("left", C_SEL, cx - 3, cy, 3, kPce), cell("right", C_SEL, cx + kPce, cy, 3, kPce)};
    comp_of("win_ef").layers.push_back(cell("flash", C_CLEAR, kStockX, kStockY, 16, 16));
    for (auto& [name, c] : comps) {
        const int at = int(s.comps.size());
        s.comps.push_back(c);
        if (name.rfind("btn_sozai", 0) == 0 || name.rfind("btn_kunsyo", 0) == 0)
            root.layers.push_back(comp_marked(name.c_str(), at, {{0, "on_st"}, {30, "on_end"}, {60, "loop_st"}, {90, "loop_end"}, {110, "end"}}));
        else if (name == "btn_open_close")
            root.layers.push_back(comp_marked(name.c_str(), at, {{0, "loop01_st"}, {20, "loop01_end"}, {30, "loop02_sta"},
                                                                  {50, "loop02_end"}, {60, "close"}}));
        else
            root.layers.push_back(comp(name.c_str(), at));
    }
}

AetWScene scene_with(int index) {
    AetWScene s;
    s.name = "cstm_" + std::to_string(index);
    s.end = 120;
    s.width = 1024;
    s.height = 600;
    s.pictures = {{32, 32, 1, {"square"}}, {128, 32, 1, {"bars"}}, {56, 32, 1, {}}};
    for (const Cell& c : kCells) s.pictures.push_back({16, 16, 1, {c.name}});
    int first = 0;
    const std::vector<std::string> names = region_names(index, &first);
    AetWComp art;
    switch (index) {
    case 8:  // the menu: colour bars across the top
        art.layers.push_back(art_of("menu_bg", kBars, 0, 0, 8, 4));
        break;
    case 6:  // the robot screen: a dark band along the bottom, under the camera button and the balloon
        art.layers.push_back(art_of("kitai_bg", kBars, 0, 516, 8, 1.5f));
        break;
    case 3:  // decide and back: a panel behind their buttons
        art.layers.push_back(art_of("btn_bg", kBars, 60, 558, 1.125f, 1.25f));
        break;
    case 9:  // the material and medal view: its window is a composition of its own
        art.layers.push_back(node_at("art_DM", 0, 0));  // never an empty composition
        break;
    case 1:  // avatar: a dark panel behind the category column
        art.layers.push_back(art_of("avt_bg", kSquare, kAvatarColX - 8, kAvatarColY - 8, (kColW + 16) / 32,
                                    (kAvatarPitch * 7 + 8) / 32));
        break;
    case 5:  // paint: a white block at the bottom left
        art.layers.push_back(art_of("color_bg", kSquare, 0, 472, 4, 4));
        break;
    case 10:  // token exchange: a dark panel round the exchange button
        art.layers.push_back(art_of("koukan_bg", kSquare, kKounyuX - 8, kKoukanY - 8, (kKoukanX + kKoukanW - kKounyuX + 16) / 32,
                                    (kKoukanH + 16) / 32));
        break;
    default: break;
    }
    AetWComp regions;
    int spare = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        float x = 0, y = 0;
        cell_of(first, int(i), &x, &y);
        if (index == 8) {  // the menu's regions are its buttons' plates
            regions.layers.push_back(picture(names[i], kRegion, kMenuX + kMenuPitch * float(i), kMenuY, kMenuW / 56, kMenuH / 32));
        } else if (const Place* p = place_of(index, names[i])) {
            regions.layers.push_back(picture(names[i], kRegion, p->x, p->y, p->w / 56, p->h / 32));
            if (p->plate) art.layers.insert(art.layers.begin(), art_of(names[i], kSquare, p->x, p->y, p->w / 32, p->h / 32));
        } else if (index == 5 || index == 6) {
            regions.layers.push_back(picture(names[i], kRegion, kSpareX + (kSpareW + 1) * float(spare % kSpareColumns),
                                             kSpareY + (kSpareH + 2) * float(spare / kSpareColumns), kSpareW / 56, kSpareH / 32));
            ++spare;
        } else {
            regions.layers.push_back(picture(names[i], kRegion, x, y, 1, 1));
        }
    }
    // The placed plates' words, in front of the plates.
    for (const Place& p : places()) {
        if (p.scene != index || !p.word || !p.plate) continue;
        AetWLayer word = text_art_label_layer(place_label(p), int(s.pictures.size()));
        word.end = 120;
        art.layers.insert(art.layers.begin(), word);
        s.pictures.push_back(text_art_label_picture(place_label(p).label));
    }
    AetWComp root;
    root.layers.push_back(comp("art", 0));
    root.layers.push_back(comp("region", 1));
    s.comps = {art, regions};
    if (index == 8) add_sub_menu(s, root);
    if (index == 6) {
        add_sub_robot(s, root);
        add_sub_list(s, root);
        add_windows(s, root, windows());
    }
    if (index == 10) {  // the Token mode's tabs, exchange rows and their parts, cursor and texts
        // The rows and their parts are drawn around the scene's centre (the screen places
        // them at the rows' regions' centres); the rest where it shows.
        constexpr float kL = 512 - kTokW / 2, kT = 300 - kTokRowH / 2, kSX = kTokW / 32, kSY = kTokRowH / 32;
        std::vector<SubElement> token = {
            {"btn_koukan", kSquare, 0, 0, 1, 1, {}, 2},  // the exchange button: a worded plate
            {"btn_kounyu", kSquare, 0, 0, 1, 1, {}, 2},
            {"btn_koukan_black", kSquare, kKoukanX, kKoukanY, kKoukanW / 32, kKoukanH / 32, {}, 0},
            {"btn_kounyu_black", kSquare, kKounyuX, kKoukanY, kKoukanW / 32, kKoukanH / 32, {}, 0},
            {"tab_base_txt01", kBars, 0, 0, 1, 1, {}, 0},
            {"btn_tab01", kSquare, 0, 0, 1, 1, {}, 2},
            {"btn_tab02", kSquare, 0, 0, 1, 1, {}, 2},
            {"btn_tab03", kSquare, 0, 0, 1, 1, {}, 2},
            {"btn_yaji_L_black", kSquare, kTokX, kTokPageY, kTokArrowW / 32, kTokPageH / 32, {}, 0},
            {"btn_yaji_R_black", kSquare, kTokX + kTokW - kTokArrowW, kTokPageY, kTokArrowW / 32, kTokPageH / 32, {}, 0},
            {"btn_shop_black_txt04", kSquare, 0, 0, 1, 1, {}, 7},
            {"btn_shop_black_txt01", kSquare, 0, 0, 1, 1, {}, 7},
            // Each tab's panel behind the rows and the page arrows (under the tabs: the panel,
            // set up after them, would hide them).
            {"tab01_base", kSquare, kTokX - 8, kTokRowY - 8, (kTokW + 16) / 32, (kTokPageY + kTokPageH + 8 - kTokRowY + 8) / 32, {}, 0},
            {"tab02_base", kSquare, kTokX - 8, kTokRowY - 8, (kTokW + 16) / 32, (kTokPageY + kTokPageH + 8 - kTokRowY + 8) / 32, {}, 0},
            {"tab03_base", kSquare, kTokX - 8, kTokRowY - 8, (kTokW + 16) / 32, (kTokPageY + kTokPageH + 8 - kTokRowY + 8) / 32, {}, 0},
            // An exchange row by what it offers, its name from its top left; the
            // cover when it cannot be had, the expiry tag and the cost band at its right end,
            // the cursor along its foot.
            {"btn_wep", kSquare, kL, kT, kSX, kSY, {"name_DM"}, 7},
            {"btn_metal", kSquare, kL, kT, kSX, kSY, {"name_DM"}, 7},
            {"btn_ena", kSquare, kL, kT, kSX, kSY, {"name_DM"}, 7},
            {"btn_rare", kSquare, kL, kT, kSX, kSY, {"name_DM"}, 7},
            {"btn_paint", kSquare, kL, kT, kSX, kSY, {"name_DM"}, 7},
            {"btn_ava", kSquare, kL, kT, kSX, kSY, {"name_DM"}, 7},
            {"btn_shop_black", kSquare, kL, kT, kSX, kSY, {}, 7},
            {"btn_period", kBars, 512 + kTokW / 2 - 100, 300 + 2, 96.0f / 128, 18.0f / 32, {"period_DM"}, 7},
            {"btn_pane_obi", kBars, 512 + kTokW / 2 - 100, 300 - 19, 96.0f / 128, 20.0f / 32, {"ep_paint_DM"}, 7},
            {"btn_sel", kBars, kL, 300 + kTokRowH / 2 - 4, kTokW / 128, 0.125f, {}, 0},
            {"page_num", kBars, kTokX + kTokW / 2 - 32, kTokPageY, 64.0f / 128, kTokPageH / 32, {"page_DM"}, 0},
        };
        for (int r = 1; r <= 6; ++r) {
            static std::string names[6];
            names[r - 1] = "btn_tab_rare0" + std::to_string(r);
            token.push_back({names[r - 1].c_str(), kSquare, kTokX + kTokRankPitch * float(r - 1), kTokRankY, kTokRankW / 32,
                             kTokRankH / 32, {"seed_num_DM"}, 2});
        }
        add_sub_elements(s, root, token);
        add_windows(s, root, token_windows());
        // The page arrows (the robot screen's list has arrows of these names at other places).
        for (const TextArtPlaced& a : token_arrow_labels()) {
            AetWComp c;
            AetWLayer word = text_art_label_layer(a, int(s.pictures.size()));
            word.end = 120;
            c.layers.push_back(word);
            s.pictures.push_back(text_art_label_picture(a.label));
            const std::string name = a.label.sprite.substr(std::strlen("cstm_lbl_10_"));
            c.layers.push_back(art_of(name, kSquare, float(a.x), float(a.y), kTokArrowW / 32, kTokPageH / 32));
            root.layers.push_back(comp_marked(name.c_str(), int(s.comps.size()), {{20, "on_st"}, {50, "on_end"}, {60, "loop_st"},
                                                                                {90, "loop_end"}, {100, "on"}, {110, "end"}}));
            s.comps.push_back(c);
        }
    }
    if (index == 1)  // the Avatar mode's buttons (placed at their cells), cursors, samples and text bases
        add_sub_elements(s, root, {
            {"btn_avt_skin", kSquare, 0, 0, 1, 1, {}, 2},  // the skin category: a worded plate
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
            // A palette cell: a dark plate with the colour's swatch in it.
            {"btn_color", kSquare, -kSwatchW / 2, -kSwatchH / 2, kSwatchW / 32, kSwatchH / 32, {"color_icon_DM"}, 6},
            // An emblem's cell: the same plate, its emblem 40 pixels inside it (see node_at).
            {"btn_emblem", kSquare, -kSwatchW / 2, -kSwatchH / 2, kSwatchW / 32, kSwatchH / 32, {"emblem_icon_DM"}, 6},
            {"btn_emblem_none", kBars, -4, -4, 0.05f, 0.25f, {}, 6},
            {"info_new_color", kBars, 4, -12, 0.05f, 0.25f, {}, 0},
            {"btn_emblem_color", kSquare, -8, -8, 0.5f, 0.5f, {"emblem_color_icon_DM"}, 6},
            // The parts' buttons (placed with their words), each with the part's colour.
            {"btn_bui_head", kSquare, 0, 0, 1, 1, {"paint_DM"}, 6},
            {"btn_bui_body", kSquare, 0, 0, 1, 1, {"paint_DM"}, 6},
            {"btn_bui_arm", kSquare, 0, 0, 1, 1, {"paint_DM"}, 6},
            {"btn_bui_leg", kSquare, 0, 0, 1, 1, {"paint_DM"}, 6},
            {"btn_all", kSquare, 0, 0, 1, 1, {}, 6},
            // The emblem positions' buttons, each with the emblem chosen for it (our bank has
            // no "none" mark: a position without one shows its word alone).
            {"btn_bui_base", kSquare, 0, 0, 1, 1, {"emblem_DM"}, 6},
            {"btn_bui_main", kSquare, 0, 0, 1, 1, {"emblem_DM"}, 6},
            {"btn_bui_set", kSquare, 0, 0, 1, 1, {"emblem_DM"}, 6},
            {"btn_color_sel", kBars, -kSwatchW / 2, kSwatchH / 2 - 4, kSwatchW / 128, 0.125f, {}, 0},
            {"btn_emblem_color_sel", kBars, -16, 12, 0.25f, 0.1f, {}, 0},
            {"btn_color_base", kBars, kListX, kListY, kListW / 128, 3, {"txt_DM", "color_name_DM", "rare_DM", "emblem_pre_DM"}, 0},
            // The palettes' page figure between their arrows (at the foot's left it lay over the
            // decide and back buttons).
            {"btn_yaji_color_base", kBars, kPalX + kPalW / 2 - 32, kPalArrowY + 6, 0.5f, 0.75f, {"page_DM"}, 0},
            {"btn_yaji_emblem_base", kBars, kPalX + kPalW / 2 - 32, kPalArrowY + 6, 0.5f, 0.75f, {"page_DM"}, 0},
            {"txt_right_base", kBars, kListX, kListY + 104, kListW / 128, 1.5f, {"txt_right_DM"}, 0},
        });
    if (index == 5) add_paint_words(s, root);
    if (index == 9) add_stock_view(s, root);
    if (index == 3) {  // the sub-monitor clock: one text node, no picture of its own
        AetWComp clock;
        // In the top bar right of the game points' plate, clear of the header's strip.
        clock.layers.push_back(node_at("time_server_DM", kClockX, kClockY));
        root.layers.push_back(comp("time_server", int(s.comps.size())));
        s.comps.push_back(clock);
        add_sub_frame(s, root);
        add_sub_elements(s, root, {{"btn_kakutei", kSquare, 896, 520, 1, 1, {}, 0},
                                   {"btn_cancel", kSquare, 960, 520, 1, 1, {}, 0},
                                   {"btn_kanryo", kSquare, 896, 520, 1, 1, {}, 0},
                                   {"btn_black_R", kBars, 68, 564, 0.4375f, 1, {}, 0}});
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
    for (const TextArtPlaced& p : cstm_demo_labels()) labels.push_back(p.label);
    const bool ok = text_art_add_labels(bank, "cstm_labels", labels, font_of);
    std::vector<const char*> names;
    for (const Cell& c : kCells) names.push_back(c.name);
    spr_w_add_cells(bank, "cstm_cells", names, [](int c, uint32_t, uint32_t) { return kCells[c].colour; });
    constexpr int n = CSTM_DEMO_CHART_WEB_SIZE;
    std::vector<uint32_t> px(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[size_t(y) * n + size_t(x)] = cstm_demo_chart_web_texel(x, y);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(n, n, px));
    bank.sprites.push_back({"cstm_chart_web", int(bank.textures.size()), 0, 0, float(n), float(n)});
    bank.textures.push_back(t);
    bank.texture_names.push_back("cstm_chart_web");
    return ok;
}

void cstm_demo_chart_web_origin(float* x, float* y) {
    float c[2];
    robot_chart_vertex(0, -1.0f, c);  // towards the centre: the inner ring's corner
    float centre[2], top[2];
    robot_chart_vertex(0, 1.0f, top);
    // The inner ring is 0.2 of the way out: the centre lies 0.25 of (inner - top) past it.
    centre[0] = c[0] + (c[0] - top[0]) * 0.25f;
    centre[1] = c[1] + (c[1] - top[1]) * 0.25f;
    if (x) *x = std::round(centre[0]) - float(CSTM_DEMO_CHART_WEB_SIZE / 2);
    if (y) *y = std::round(centre[1]) - float(CSTM_DEMO_CHART_WEB_SIZE / 2);
}

namespace {
float segment_distance(float px, float py, const float a[2], const float b[2]) {
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float ex = a[0] + t * dx - px, ey = a[1] + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}
}  // namespace

uint32_t cstm_demo_chart_web_texel(int x, int y) {
    float ox = 0, oy = 0;
    cstm_demo_chart_web_origin(&ox, &oy);
    const float px = ox + float(x) + 0.5f, py = oy + float(y) + 0.5f;  // the texel's screen point
    // The least value's pentagon (where a chart of nothing lies), half and full.
    float ring[3][5][2];
    static const float kValues[3] = {0.0f, 0.5f, 1.0f};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 5; ++i) robot_chart_vertex(i, kValues[r], ring[r][i]);
    // Inside the full pentagon: on the inner side of each edge (the corners run clockwise on
    // screen, y down).
    bool inside = true;
    for (int i = 0; i < 5; ++i) {
        const float* a = ring[2][i];
        const float* b = ring[2][(i + 1) % 5];
        if ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]) < 0) inside = false;
    }
    // Rings at half and full only, the spokes from the least to the full: a chart of nothing
    // (the inner pentagon) and the ground inside it stay clear of lines.
    float line = 1e9f;
    for (int r = 1; r < 3; ++r)
        for (int i = 0; i < 5; ++i) line = std::min(line, segment_distance(px, py, ring[r][i], ring[r][(i + 1) % 5]));
    float spoke = 1e9f;
    for (int i = 0; i < 5; ++i) spoke = std::min(spoke, segment_distance(px, py, ring[0][i], ring[2][i]));
    if (line <= 0.8f) return 0xD09AAAC4u;   // the rings
    if (spoke <= 0.6f) return 0xC08898B0u;  // the spokes
    return inside ? 0xA0101C30u : 0u;       // the web's ground
}

std::vector<AetWScene> cstm_demo_layout_scenes() {
    std::vector<AetWScene> out;
    for (int i = 0; i < 11; ++i) out.push_back(scene_with(i));
    return out;
}

const std::vector<TextArtPlaced>& cstm_demo_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (const Place& p : places())
            if (p.word && p.plate) out.push_back(place_label(p));
        for (const ElementWord& w : kElementWords) {
            const TextArtPlaced t = element_label(w);
            bool seen = false;  // one sprite per name
            for (const TextArtPlaced& o : out) seen = seen || o.label.sprite == t.label.sprite;
            if (!seen) out.push_back(t);
        }
        for (const PaintWord& w : kPaintWords) out.push_back(paint_label(w));
        for (const TextArtPlaced& t : token_arrow_labels()) out.push_back(t);
        for (const RowTag& t : kRowTags) out.push_back(row_tag_label(t));
        for (const std::vector<WinComp>* list : {&windows(), &token_windows()})
            for (const WinComp& w : *list)
                for (size_t i = 0; i < w.words.size(); ++i) out.push_back(window_word(w, i));
        out.push_back(robo_loading_label());
        for (const TextArtPlaced& t : chart_axis_labels()) out.push_back(t);
        out.push_back(gauge_word_label());
        for (const StockWord& w : kStockWords) out.push_back(stock_label(w));
        return out;
    }();
    return v;
}

bool cstm_demo_label(int scene, const char* name, TextArtPlaced* out) {
    if (!name) return false;
    const Place* p = place_of(scene, name);
    if (p && p->word && p->plate) {
        if (out) *out = place_label(*p);
        return true;
    }
    if (scene == 9)  // the view's words by their label's name or their composition
        for (const StockWord& w : kStockWords)
            if (std::strcmp(w.sprite, name) == 0 || std::strcmp(w.comp, name) == 0) {
                if (out) *out = stock_label(w);
                return true;
            }
    if (const PaintWord* pw = scene == 5 ? paint_word(name) : nullptr) {
        if (out) *out = paint_label(*pw);
        return true;
    }
    if (const RowTag* t = scene == 6 ? row_tag(name) : nullptr) {  // around the scene's centre
        if (out) *out = row_tag_label(*t);
        return true;
    }
    if (scene == 10) {
        for (const TextArtPlaced& t : token_arrow_labels())
            if (t.label.sprite == std::string("cstm_lbl_10_") + name) {
                if (out) *out = t;
                return true;
            }
        for (const WinComp& c : token_windows())  // the detail window's compositions: their first word
            if (c.name == name && !c.words.empty()) {
                if (out) *out = window_word(c, 0);
                return true;
            }
    }
    const ElementWord* w = scene == 6 || scene == 5 || scene == 3 || scene == 10 ? element_word(name) : nullptr;
    if (w && out) *out = element_label(*w);
    if (w || scene != 6) return w != nullptr;
    for (const WinComp& c : windows())  // a detail window's composition: its first word
        if (c.name == name && !c.words.empty()) {
            if (out) *out = window_word(c, 0);
            return true;
        }
    return false;
}

uint32_t cstm_demo_swatch_colour(int v) {
    // The starting colours first (steel, sand, olive), then the draw pools' (crimson, navy),
    // the rest round the colour wheel.
    static const uint32_t kFirst[5] = {0xFF7890A8u, 0xFFC8A878u, 0xFF6E7E3Cu, 0xFFB02830u, 0xFF28407Cu};
    if (v >= 0 && v < 5) return kFirst[v];
    const float h = float((v * 47) % 360) / 60.0f;
    const int i = int(h);
    const float f = h - float(i), vv = 0.85f, sat = 0.7f;
    const float p = vv * (1 - sat), q = vv * (1 - sat * f), t = vv * (1 - sat * (1 - f));
    float r = vv, g = t, b = p;
    switch (i % 6) {
    case 1: r = q, g = vv, b = p; break;
    case 2: r = p, g = vv, b = t; break;
    case 3: r = p, g = q, b = vv; break;
    case 4: r = t, g = p, b = vv; break;
    case 5: r = vv, g = p, b = q; break;
    default: break;
    }
    return 0xFF000000u | uint32_t(r * 255) << 16 | uint32_t(g * 255) << 8 | uint32_t(b * 255);
}

void cstm_demo_add_swatches(SprWriteBank& bank) {
    constexpr int kCount = 230, kW = int(CSTM_DEMO_SWATCH_W), kH = int(CSTM_DEMO_SWATCH_H), kColumns = 16;
    constexpr size_t kFirst = 0x1B7;
    const uint32_t tw = kColumns * kW, th = uint32_t((kCount + kColumns - 1) / kColumns) * kH;
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    for (int v = 0; v < kCount; ++v) {
        const uint32_t c = cstm_demo_swatch_colour(v);
        const int ox = (v % kColumns) * kW, oy = (v / kColumns) * kH;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool edge = x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2;
                px[size_t(oy + y) * tw + size_t(ox + x)] = edge ? 0xFFE8ECF4u : c;
            }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("cstm_swatches");
    for (int v = 0; v < kCount; ++v) {
        const size_t at = kFirst + size_t(v);
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite: keep it
        char name[24];
        std::snprintf(name, sizeof name, "cstm_swatch_%03d", v);
        slot = {name, tex, float((v % kColumns) * kW), float((v / kColumns) * kH), float(kW), float(kH)};
    }
}

uint32_t cstm_demo_material_icon_colour(int m) {
    // A hue a family (metal blue-grey, crystal cyan, chip green, circuit amber, seed lime),
    // lighter up the tiers, and a step a row so neighbours of one family differ.
    const MaterialDesc* d = material_descriptor(m);
    if (!d) return 0xFF000000u;
    static const uint8_t kHue[5][3] = {{96, 112, 140}, {40, 150, 190}, {50, 150, 80}, {190, 120, 30}, {140, 180, 40}};
    const int f = d->family == kFamSeed ? 4 : std::min(int(d->family), 3);
    const int lift = 8 * std::min(int(d->tier), 7) + 3 * (m % 4);
    uint32_t c = 0xFF000000u;
    for (int k = 0; k < 3; ++k) c |= uint32_t(std::min(255, kHue[f][k] + lift)) << (16 - 8 * k);
    return c;
}

namespace {
// A five-pointed star of `fill` filling the n x n square at (ox, oy) of a w-wide picture, its
// edges smoothed over 4 x 4 samples a texel, its arms stout: drawn a few pixels wide in a
// chip slot it stays a bright star (a dark edge there turned it into a muddy dot).
void star_art(std::vector<uint32_t>& px, uint32_t w, int ox, int oy, int n, uint32_t fill) {
    constexpr float kPi = 3.14159265f;
    const float c = n / 2.0f, outer = n * 0.5f - 0.2f, inner = outer * 0.5f;
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + float(i) * kPi / 5, r = i % 2 ? inner : outer;
        vx[i] = c + r * std::cos(a), vy[i] = c + 0.6f + r * std::sin(a);
    }
    auto inside = [&](float x, float y) {
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) in = !in;
        return in;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int body = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) body += inside(float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4);
            if (body > 0) px[size_t(oy + y) * w + size_t(ox + x)] = uint32_t(255 * body / 16) << 24 | (fill & 0xFFFFFFu);
        }
}
}  // namespace

bool cstm_demo_add_chip_icons(SprWriteBank& bank) {
    constexpr int kTypes = 142, kLarge = 32, kSmall = 16, kStar = CSTM_DEMO_CHIP_STAR_PX, kColumns = 16;
    constexpr int kRows = (kTypes + kColumns - 1) / kColumns;
    // Large icons in the top rows, the small ones under them, the star last.
    const uint32_t tw = kColumns * kLarge, th = kRows * kLarge + kRows * kSmall + kStar;
    static_assert(2 * kStar <= kColumns * kLarge, "both stars on the last row");
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && uint32_t(x) < tw && uint32_t(y) < th) px[size_t(y) * tw + size_t(x)] = c;
    };
    auto chip = [&](int type, int ox, int oy, int n) {
        // The type's colour round the hue circle, its number as up to seven pips in two rows.
        const float h = float((type * 47) % 360) / 60.0f;
        const float f = h - std::floor(h), q = 1 - f;
        float r = 0, g = 0, b = 0;
        switch (int(h) % 6) {
        case 0: r = 1, g = f; break;
        case 1: r = q, g = 1; break;
        case 2: g = 1, b = f; break;
        case 3: g = q, b = 1; break;
        case 4: r = f, b = 1; break;
        default: r = 1, b = q; break;
        }
        const uint32_t body = 0xFF000000u | uint32_t(60 + 150 * r) << 16 | uint32_t(60 + 150 * g) << 8 | uint32_t(60 + 150 * b);
        const int pin = std::max(1, n / 8), in = n / 6;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool inside = x >= in && y >= in && x < n - in && y < n - in;
                const bool edge = inside && (x == in || y == in || x == n - in - 1 || y == n - in - 1);
                // Pins: short stubs out of each side, two per side.
                const bool pins = !inside && ((x % (2 * pin + 1) == 0 && (x > in && x < n - in - 1)) ||
                                              (y % (2 * pin + 1) == 0 && (y > in && y < n - in - 1)));
                if (inside) put(ox + x, oy + y, edge ? 0xFFF0F2F6u : body);
                else if (pins) put(ox + x, oy + y, 0xFFB0B8C0u);
            }
        const int pips = type % 8, d = std::max(1, n / 10), gap = std::max(1, n / 16);
        for (int k = 0; k < pips; ++k) {
            const int cx = ox + n / 2 + (k % 4 - 2) * (d + gap) + gap / 2, cy = oy + n / 2 + (k / 4 - 1) * (d + gap) + gap / 2;
            for (int y = 0; y < d; ++y)
                for (int x = 0; x < d; ++x) put(cx + x, cy + y, 0xFF202830u);
        }
    };
    for (int t = 0; t < kTypes; ++t) {
        chip(t, (t % kColumns) * kLarge, (t / kColumns) * kLarge, kLarge);
        chip(t, (t % kColumns) * kSmall, kRows * kLarge + (t / kColumns) * kSmall, kSmall);
    }
    // The stars, side by side: the developing chip's gold, the next chip's silver.
    const int sy = kRows * kLarge + kRows * kSmall;
    for (int k = 0; k < 2; ++k) star_art(px, tw, k * kStar, sy, kStar, k == 0 ? 0xFFFFD040u : 0xFFD8E0EAu);
    TexsetTexture tex;
    tex.levels.push_back(spr_rgba_level(tw, th, px));
    const int texture = int(bank.textures.size());
    bank.textures.push_back(tex);
    bank.texture_names.push_back("cstm_chip_icons");
    std::vector<bool> ours;
    bool ok = true;
    auto place = [&](uint32_t id, const std::string& name, float x, float y, float size) {
        if (int(id >> 16) != CSTM_DEMO_CHIP_BANK) return;
        const size_t at = id & 0xFFFFu;
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        if (ours.size() <= at) ours.resize(at + 1, false);
        SprWriteSprite& slot = bank.sprites[at];
        if (ours[at]) return;  // one of ours already: the earlier one stays
        if (!slot.name.empty() || slot.width > 0) {
            ok = false;  // another art's sprite
            return;
        }
        slot = {name, texture, x, y, size, size};
        ours[at] = true;
    };
    place(CSTM_DEMO_CHIP_STAR, "cstm_chip_star", 0, float(sy), kStar);
    place(CSTM_DEMO_CHIP_NEXT_STAR, "cstm_chip_next_star", float(kStar), float(sy), kStar);
    char name[32];
    for (int t = 0; t < kTypes; ++t) {
        const int32_t id = cstm_chip_type_sprite(t, true);
        std::snprintf(name, sizeof name, "cstm_chip_s%03d", t);
        if (id >= 0) place(uint32_t(id), name, float((t % kColumns) * kSmall), float(kRows * kLarge + (t / kColumns) * kSmall), kSmall);
    }
    for (int t = 0; t < kTypes; ++t) {
        const int32_t id = cstm_chip_type_sprite(t, false);
        std::snprintf(name, sizeof name, "cstm_chip_l%03d", t);
        if (id >= 0) place(uint32_t(id), name, float((t % kColumns) * kLarge), float((t / kColumns) * kLarge), kLarge);
    }
    return ok;
}

bool cstm_demo_add_material_icons(SprWriteBank& bank) {
    constexpr int kW = CSTM_DEMO_MATERIAL_ICON, kColumns = 8, kRows = (34 + kColumns - 1) / kColumns;
    const uint32_t tw = kColumns * kW, th = kRows * kW;
    std::vector<uint32_t> px(size_t(tw) * th, 0);
    for (int m = 1; m <= 34; ++m) {
        const MaterialDesc* d = material_descriptor(m);
        const uint32_t c = cstm_demo_material_icon_colour(m);
        const int ox = ((m - 1) % kColumns) * kW, oy = ((m - 1) / kColumns) * kW;
        const int fam = d && d->family != kFamSeed ? int(d->family) : 4, tiers = d ? std::min(int(d->tier), 7) : 0;
        for (int y = 0; y < kW; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool edge = x < 2 || y < 2 || x >= kW - 2 || y >= kW - 2;
                // The family's mark in the upper third: a bar, a diamond, a block, a cross, a dot.
                const int mx = x - kW / 2, my = y - 8;
                bool mark = false;
                switch (fam) {
                case 0: mark = std::abs(my) <= 1 && std::abs(mx) <= 8; break;
                case 1: mark = std::abs(mx) + std::abs(my) <= 5; break;
                case 2: mark = std::abs(mx) <= 4 && std::abs(my) <= 4; break;
                case 3: mark = (std::abs(mx) <= 1 && std::abs(my) <= 5) || (std::abs(my) <= 1 && std::abs(mx) <= 5); break;
                default: mark = mx * mx + my * my <= 20; break;
                }
                // A pip a tier along the foot, three pixels wide with a gap.
                constexpr int px_from = 4;
                const bool pip = y >= kW - 7 && y < kW - 4 && x >= px_from && (x - px_from) % 4 < 3 && (x - px_from) / 4 < tiers;
                px[size_t(oy + y) * tw + size_t(ox + x)] = edge ? 0xFFF0F2F6u : mark ? 0xFF202830u : pip ? 0xFFFFFFFFu : c;
            }
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(tw, th, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("cstm_material_icons");
    bool ok = true;
    for (int m = 1; m <= 34; ++m) {
        const size_t at = size_t(kMaterialIconFirst + m);
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) {
            ok = false;  // another art's sprite: the table's icon would show it
            continue;
        }
        char name[28];
        std::snprintf(name, sizeof name, "cstm_material_%02d", m);
        slot = {name, tex, float(((m - 1) % kColumns) * kW), float(((m - 1) / kColumns) * kW), float(kW), float(kW)};
    }
    return ok;
}

bool cstm_demo_region_centre(int scene, const char* node, float* x, float* y) {
    int first = 0;
    const std::vector<std::string> names = region_names(scene, &first);
    int spare = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // As the scene is written: every scene but the menu puts a placed region at its place.
        const Place* p = scene != 8 ? place_of(scene, names[i]) : nullptr;
        const bool spare_cell = (scene == 5 || scene == 6) && !p;
        if (!node || names[i] != node) {
            spare += spare_cell;
            continue;
        }
        if (scene == 8) {
            if (x) *x = kMenuX + kMenuPitch * float(i) + kMenuW / 2;
            if (y) *y = kMenuY + kMenuH / 2;
            return true;
        }
        if (p) {  // as the list finds a region's centre: whole pixels
            if (x) *x = float(int(p->x + p->w * 0.5f));
            if (y) *y = float(int(p->y + p->h * 0.5f));
            return true;
        }
        if (spare_cell) {
            if (x) *x = float(int(kSpareX + (kSpareW + 1) * float(spare % kSpareColumns) + kSpareW * 0.5f));
            if (y) *y = float(int(kSpareY + (kSpareH + 2) * float(spare / kSpareColumns) + kSpareH * 0.5f));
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

namespace {

// One figure inked in `colour` with a dark edge a pixel wide (so it reads on any band) into a
// `box`-square cell of the sheet `px` (`sheet_w` wide) at (ox, oy); its sprite record, unnamed.
// A wider box (`box_w` pixels) holds a word.
SprWriteSprite edged_figure(FitFont* f, const char* text, int cell, int pad, std::vector<uint32_t>& px, int sheet_w,
                            int ox, int oy, uint32_t colour, bool& ok, int box_w = 0) {
    const int box = cell + 2 * pad, bw = std::max(box_w, box);
    const int w = f ? std::clamp(text_art_width(f, text, cell), 1, bw - 2 * pad) : cell / 2;
    std::vector<uint8_t> ink(size_t(bw) * size_t(box), 0);
    if (f) ok = text_art_draw(f, text, cell, pad, pad, ink, bw, box) && ok;
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < bw; ++x) {
            int edge = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < bw && sy < box) edge = std::max(edge, int(ink[size_t(sy * bw + sx)]));
                }
            if (!edge) continue;
            const uint32_t a = ink[size_t(y * bw + x)];
            auto mix = [&](int shift) { return (((colour >> shift) & 0xFFu) * a / 255u) & 0xFFu; };
            px[size_t(oy + y) * size_t(sheet_w) + size_t(ox + x)] = uint32_t(edge) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
        }
    return {"", 0, float(ox), float(oy), float(std::min(w + 2 * pad, bw)), float(box)};
}

// The sheet `px` as a texture of the bank and each figure's sprite at its own index (named by
// `name_format` from the index), empty records between.
void place_figure_sheet(SprWriteBank& bank, const char* texture_name, const char* name_format, int w, int h,
                        const std::vector<uint32_t>& px, std::vector<std::pair<uint32_t, SprWriteSprite>>& figures) {
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(w), uint32_t(h), px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back(texture_name);
    for (auto& [at, sp] : figures) {
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        char name[32];
        std::snprintf(name, sizeof name, name_format, unsigned(at));
        sp.name = name;
        sp.texture = tex;
        bank.sprites[at] = sp;
    }
}

}  // namespace

bool cstm_demo_add_frame_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    constexpr int kCell = CSTM_DEMO_COUNT_CELL, kPad = 1, kBox = kCell + 2 * kPad, kW = 10 * kBox;
    std::vector<uint32_t> px(size_t(kW) * size_t(kBox), 0);
    std::vector<std::pair<uint32_t, SprWriteSprite>> digits;
    for (int d = 0; d < 10; ++d) {
        const uint32_t at = 0x161u + uint32_t(d);
        const char text[2] = {char('0' + d), 0};
        SprWriteSprite sp = edged_figure(f, text, kCell, kPad, px, kW, d * kBox, 0, 0xFFFFFFFFu, ok);
        if (at < bank.sprites.size() && (!bank.sprites[at].name.empty() || bank.sprites[at].width > 0)) continue;
        digits.push_back({at, sp});
    }
    place_figure_sheet(bank, "cstm_count_digits", "cstm_count_digit_%02X", kW, kBox, px, digits);
    // The titles, by the ids the modes' frames name (menu, robot, shop, paint, avatar, token).
    static const struct {
        uint32_t at;
        const char* text;
    } kTitles[] = {{0x15D, "カスタマイズ"}, {0x15E, "機体カスタマイズ"}, {0x15F, "ショップ"},
                   {0x15C, "ペイント"},     {0x15B, "キャラクター"},     {0x160, "トークン交換"}};
    std::vector<TextArtLabel> labels;
    for (const auto& t : kTitles) {
        TextArtLabel l;
        l.sprite = "cstm_title_" + std::to_string(t.at);
        l.text = t.text;
        l.size = 24;
        l.w = CSTM_DEMO_TITLE_W;
        l.h = CSTM_DEMO_TITLE_H;
        labels.push_back(l);
    }
    // The item window's header: a title and an icon per list (the parts' four slots, the
    // weapons' four, the chips' four groups), and the list's mark.
    static const char* const kHeads[3][4] = {{"頭部", "胴部", "腕部", "脚部"},
                                             {"メイン武器", "サブ武器", "補助武器", "特殊武器"},
                                             {"スペシャル", "ストレングス", "アクション", "ファブリック"}};
    static const uint32_t kHeadAt[3][4] = {{0x20D, 0x20A, 0x209, 0x20E}, {0x20F, 0x213, 0x20B, 0x211}, {0x210, 0x212, 0x208, 0x20C}};
    static const uint32_t kIconAt[3][4] = {{0x1BA, 0x1B8, 0x1B7, 0x1BB}, {0x1BF, 0x1C1, 0x1BE, 0x1C0}, {0x1BC, 0x1BD, 0x1B6, 0x1B9}};
    std::vector<uint32_t> title_at;
    for (const auto& t : kTitles) title_at.push_back(t.at);
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 4; ++i) {
            TextArtLabel l;
            l.sprite = "cstm_head_" + std::to_string(kHeadAt[g][i]);
            l.text = kHeads[g][i];
            l.size = 20;
            l.w = 200;
            l.h = 28;
            labels.push_back(l);
            title_at.push_back(kHeadAt[g][i]);
        }
    constexpr int kIcon = 28, kIconCell = 18;
    static const uint32_t kIconPlate[3] = {0xFF3C6EB4u, 0xFFB4643Cu, 0xFF3CA064u};
    std::vector<uint32_t> icons(size_t(13 * kIcon) * kIcon, 0);
    std::vector<std::pair<uint32_t, SprWriteSprite>> icon_sprites;
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 4; ++i) {
            const int c = g * 4 + i;
            for (int y = 1; y < kIcon - 1; ++y)
                for (int x = 1; x < kIcon - 1; ++x) icons[size_t(y) * size_t(13 * kIcon) + size_t(c * kIcon + x)] = kIconPlate[g];
            std::string first(kHeads[g][i]);
            first = first.substr(0, 3);  // the first character (three bytes of UTF-8)
            edged_figure(f, first.c_str(), kIconCell, (kIcon - kIconCell) / 2, icons, 13 * kIcon, c * kIcon, 0, 0xFFFFFFFFu, ok);
            icon_sprites.push_back({kIconAt[g][i], {"", 0, float(c * kIcon), 0, float(kIcon), float(kIcon)}});
        }
    std::vector<std::pair<uint32_t, SprWriteSprite>> free_icons;
    for (auto& e : icon_sprites)
        if (e.first >= bank.sprites.size() || (bank.sprites[e.first].name.empty() && bank.sprites[e.first].width <= 0))
            free_icons.push_back(e);
    place_figure_sheet(bank, "cstm_head_icons", "cstm_head_icon_%02X", 13 * kIcon, kIcon, icons, free_icons);
    // The owned mark, drawn centred on a palette cell (and on the item list's row): an orange
    // outline round the swatch or emblem, inside the cell's dark plate edge (52 x 48), so both
    // stay in view.
    if (0x159 >= bank.sprites.size() || (bank.sprites[0x159].name.empty() && bank.sprites[0x159].width <= 0)) {
        constexpr int kW = 40, kH = 36, kEdge = 2;
        std::vector<uint32_t> mark(size_t(kW) * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (x < kEdge || y < kEdge || x >= kW - kEdge || y >= kH - kEdge) mark[size_t(y) * kW + size_t(x)] = 0xFFFFA020u;
        std::vector<std::pair<uint32_t, SprWriteSprite>> owned = {{0x159, {"", 0, 0, 0, float(kW), float(kH)}}};
        place_figure_sheet(bank, "cstm_owned_mark", "cstm_owned_mark_%02X", kW, kH, mark, owned);
    }
    const size_t first = bank.sprites.size();
    ok = text_art_add_labels(bank, "cstm_titles", labels, font_of) && ok;
    for (size_t i = 0; i < labels.size() && first + i < bank.sprites.size(); ++i) {
        const size_t at = title_at[i];
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite there: keep it
        slot = bank.sprites[first + i];
        slot.name.clear();  // drawn by id
    }
    return ok;
}

bool cstm_demo_add_weight_digits(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    struct Set {
        uint32_t sign, zero;  // the sign's index and digit 0's
        const char* sign_text;
        uint32_t colour;
    };
    static const Set kSets[3] = {{0xB6, 0xB7, "+", 0xFFFF6060u}, {0xC1, 0xC2, "-", 0xFFFFFFFFu}, {0xCC, 0xC2, "±", 0xFFFFFFFFu}};
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    constexpr int kCell = int(CSTM_DEMO_WEIGHT_DIGIT_CELL), kPad = 1, kBox = kCell + 2 * kPad, kW = 16 * kBox;
    std::vector<uint32_t> px(size_t(kW) * size_t(2 * kBox), 0);
    // Row 0: the red set's sign and digits; row 1: the white digits and the two signs.
    auto draw = [&](const char* text, int ox, int oy, uint32_t colour) {
        return edged_figure(f, text, kCell, kPad, px, kW, ox, oy, colour, ok);
    };
    std::vector<std::pair<uint32_t, SprWriteSprite>> out;
    int slot = 0;
    for (int s = 0; s < 3; ++s) {
        const Set& set = kSets[s];
        const int row = s == 0 ? 0 : 1;
        if (s == 0) slot = 0;
        out.push_back({set.sign, draw(set.sign_text, (slot++) * kBox, row * kBox, set.colour)});
        if (s == 2) break;  // the zero set's digits are the white ones
        for (int d = 0; d < 10; ++d) {
            const char text[2] = {char('0' + d), 0};
            out.push_back({set.zero + uint32_t(d), draw(text, (slot++) * kBox, row * kBox, set.colour)});
        }
        if (s == 0) slot = 0;
    }
    place_figure_sheet(bank, "cstm_weight_digits", "cstm_weight_digit_%02X", kW, 2 * kBox, px, out);
    return ok;
}

bool cstm_demo_add_token_figures(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    constexpr int kCell = int(CSTM_DEMO_TOKEN_DIGIT_CELL), kPad = 1, kBox = kCell + 2 * kPad;
    constexpr int kBadges = 6, kW = 11 * kBox;
    std::vector<uint32_t> px(size_t(kW) * size_t(3 * kBox), 0);
    auto draw = [&](const char* text, int ox, int oy, uint32_t colour) {
        return edged_figure(f, text, kCell, kPad, px, kW, ox, oy, colour, ok);
    };
    std::vector<std::pair<uint32_t, SprWriteSprite>> out;
    // Row 0: the bright set (the selected rank's count, an exchange's cost), row 1 the grey.
    static const struct {
        uint32_t zero, times, colour;
    } kSets[2] = {{0x410, 0x41B, 0xFFFFFFFFu}, {0x41D, 0x427, 0xFFA8B0C0u}};
    for (int r = 0; r < 2; ++r) {
        for (int d = 0; d < 10; ++d) {
            const char text[2] = {char('0' + d), 0};
            out.push_back({kSets[r].zero + uint32_t(d), draw(text, d * kBox, r * kBox, kSets[r].colour)});
        }
        out.push_back({kSets[r].times, draw("×", 10 * kBox, r * kBox, kSets[r].colour)});
    }
    // Row 2: the token's badge a rank, a disc of the rank's colour with a light rim.
    static const uint32_t kRank[kBadges] = {0xFF60A0E0u, 0xFF50C070u, 0xFFE0B030u, 0xFFE06040u, 0xFFB060E0u, 0xFFF0F0F0u};
    for (int b = 0; b < kBadges; ++b) {
        const float c = (kBox - 1) / 2.0f;
        for (int y = 0; y < kBox; ++y)
            for (int x = 0; x < kBox; ++x) {
                const float d = std::hypot(x - c, y - c);
                if (d > c) continue;
                px[size_t(2 * kBox + y) * size_t(kW) + size_t(b * kBox + x)] = d > c - 2 ? 0xFFF8F8F8u : kRank[b];
            }
        out.push_back({CSTM_DEMO_TOKEN_BADGE + uint32_t(b), {"", 0, float(b * kBox), float(2 * kBox), float(kBox), float(kBox)}});
    }
    place_figure_sheet(bank, "cstm_token_figures", "cstm_token_figure_%03X", kW, 3 * kBox, px, out);
    return ok;
}

bool cstm_demo_add_arms_words(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    constexpr int kCell = int(CSTM_DEMO_ARMS_WORD_CELL), kPad = 1, kBox = kCell + 2 * kPad, kWordW = 6 * kCell, kW = 4 * kWordW;
    std::vector<uint32_t> px(size_t(kW) * size_t(4 * kBox), 0);
    // A row a set, in the records' order: the class marks and names (assault, heavy, sniper,
    // support), the slots' English and Japanese names (extra, main, special, sub).
    static const struct {
        uint32_t first, colour;
        const char* words[4];
    } kSets[4] = {{CSTM_DEMO_ARMS_CLASS_MARK, 0xFFFFD040u, {"強", "重", "狙", "支"}},
                  {CSTM_DEMO_ARMS_CLASS_MARK + 4, 0xFFFFFFFFu, {"強襲兵装", "重火力兵装", "狙撃兵装", "支援兵装"}},
                  {CSTM_DEMO_ARMS_CLASS_MARK + 8, 0xFF80C0FFu, {"EXTRA", "MAIN", "SPECIAL", "SUB"}},
                  {CSTM_DEMO_ARMS_CLASS_MARK + 12, 0xFFFFFFFFu, {"補助武器", "主武器", "特別装備", "副武器"}}};
    std::vector<std::pair<uint32_t, SprWriteSprite>> out;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            out.push_back({kSets[r].first + uint32_t(i),
                           edged_figure(f, kSets[r].words[i], kCell, kPad, px, kW, i * kWordW, r * kBox, kSets[r].colour, ok, kWordW)});
    place_figure_sheet(bank, "cstm_arms_words", "cstm_arms_word_%03X", kW, 4 * kBox, px, out);
    return ok;
}

bool cstm_demo_add_box_covers(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    bool ok = f != nullptr;
    constexpr int kW = CSTM_DEMO_BOX_COVER_W, kH = CSTM_DEMO_BOX_COVER_H, kCell = 14, kPad = 1, kBox = kCell + 2 * kPad;
    std::vector<uint32_t> px(size_t(3 * kW) * size_t(2 * kH), 0);
    // Row 0 the empty plates (a dark cell with a light rim), row 1 the veils (the picture shows
    // dimmed through), each with its word across the middle; a column a box kind.
    std::vector<std::pair<uint32_t, SprWriteSprite>> out;
    static const struct {
        uint32_t first, fill;
        const char* word;
    } kRows[2] = {{0x40D, 0xFF283038u, "なし"}, {0x45D, 0xA0000000u, "所持済"}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) {
            const int ox = k * kW, oy = r * kH;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool rim = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
                    px[size_t(oy + y) * size_t(3 * kW) + size_t(ox + x)] = rim && r == 0 ? 0xFF8890A0u : kRows[r].fill;
                }
            // The word into a clear strip, then onto the cell over its fill.
            std::vector<uint32_t> strip(size_t(kW) * size_t(kBox), 0);
            const SprWriteSprite w = edged_figure(f, kRows[r].word, kCell, kPad, strip, kW, 0, 0, 0xFFFFFFFFu, ok, kW);
            const int wx = (kW - int(w.width)) / 2, wy = (kH - kBox) / 2;
            for (int y = 0; y < kBox; ++y)
                for (int x = 0; x < int(w.width); ++x) {
                    const uint32_t c = strip[size_t(y) * size_t(kW) + size_t(x)];
                    if (c >> 24) px[size_t(oy + wy + y) * size_t(3 * kW) + size_t(ox + wx + x)] = c | 0xFF000000u;
                }
            out.push_back({kRows[r].first + uint32_t(k), {"", 0, float(ox), float(oy), float(kW), float(kH)}});
        }
    place_figure_sheet(bank, "cstm_box_covers", "cstm_box_cover_%03X", 3 * kW, 2 * kH, px, out);
    return ok;
}

bool cstm_demo_window_node(const char* comp, const char* node, float* x, float* y) {
    return cstm_demo_window_node(6, comp, node, x, y);
}

bool cstm_demo_window_node(int scene, const char* comp, const char* node, float* x, float* y) {
    if (!comp || !node || (scene != 6 && scene != 10)) return false;
    for (const WinComp& c : scene == 6 ? windows() : token_windows()) {
        if (c.name != comp) continue;
        for (const WinNode& n : c.nodes)
            if (n.name == node) {
                if (x) *x = n.x;
                if (y) *y = n.y;
                return true;
            }
    }
    return false;
}
