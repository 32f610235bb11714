// The main mode-select screen's demo art.
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_connect_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "render/spr.h"
#include "render/spr_write.h"
#include "base/log.h"
#include "ui2d/txt.h"
#include "ui2d/text_art.h"

namespace {

constexpr uint32_t kBadgeFirst = 0x8B, kBadgeLast = 0x92;
constexpr uint32_t kSecondsFirst = 0xE8;  // the digits the time plate's seconds draw with
// The bonus badges' plates and words, 0x8B..0x92 (0x8C is in no badge table: a plain "UP").
const uint32_t kBadgeColours[8] = {0xFFC05010u, 0xFF606870u, 0xFF2C8C2Cu, 0xFFB02070u,
                                   0xFF1C6CB8u, 0xFF107868u, 0xFF7030B0u, 0xFFA07010u};
const char* const kBadgeWords[8] = {"経験値UP", "UP", "勲章UP", "報酬UP", "ポイントUP", "素材UP", "ボーナス", "レベルUP"};
const char* const kBlack[7] = {"m_btn_cpu_black",   "m_btn_zenkoku_black", "m_btn_zenkoku_2_black", "m_btn_cust_black",
                               "m_btn_event_black", "m_btn_clan_black",    "m_btn_coop_black"};
const char* const kRegions[7] = {"t_m_cpu",   "t_m_zenkoku", "t_m_zenkoku_2", "t_m_custom",
                                 "t_m_event", "t_m_clan",    "t_m_coop"};
enum Pic { P_BLACK, P_PLATE, P_UP1, P_UP2, P_NODE, P_REGION, P_NO_FRIEND, P_FRIEND, P_COMRADE, P_TEXT, P_LOADING,
           P_OTHER_CARD, P_INFO, P_SOBI_BASE, P_SOBI_WEP, P_SOBI_LOCK, P_RQWEP_LOCK, P_WINDOW, P_YES, P_NO, P_OK,
           P_OWN, P_EX_PANEL, P_EX_INFO, P_EX_KIND, P_EX_OFF, P_EX_START, P_EX_ARROW, P_EX_TOGGLE, P_EX_MENU,
           P_EX_CPUSET, P_BUTTON, P_END_BUTTON, P_RULE_KIND, P_SHADE };  // nodes show a clear cell; regions have none
// The profile strip's cells in the order of the pictures from P_NO_FRIEND on.
const uint32_t kPanelColours[] = {MS_ART_NO_FRIEND, MS_ART_FRIEND, MS_ART_COMRADE, MS_ART_TEXT, MS_ART_LOADING,
                                  MS_ART_OTHER_CARD, MS_ART_INFO, MS_ART_SOBI_BASE, MS_ART_SOBI_WEP, MS_ART_SOBI_LOCK,
                                  MS_ART_RQWEP_LOCK, MS_ART_WINDOW, MS_ART_YES, MS_ART_NO, MS_ART_OK, MS_ART_OWN,
                                  MS_ART_EX_PANEL, MS_ART_EX_INFO, MS_ART_EX_KIND, MS_ART_EX_OFF, MS_ART_EX_START,
                                  MS_ART_EX_ARROW, MS_ART_EX_TOGGLE, MS_ART_EX_MENU, MS_ART_EX_CPUSET,
                                  MS_ART_BUTTON, MS_ART_END_BUTTON, MS_ART_RULE_KIND, MS_ART_SHADE};
const char* const kPanelCells[] = {"ms_no_friend", "ms_friend", "ms_comrade", "ms_text", "ms_loading", "ms_other_card",
                                   "ms_info", "ms_sobi_base", "ms_sobi_wep", "ms_sobi_lock", "ms_rqwep_lock",
                                   "ms_window", "ms_yes", "ms_no", "ms_ok", "ms_own", "ms_ex_panel", "ms_ex_info",
                                   "ms_ex_kind", "ms_ex_off", "ms_ex_start", "ms_ex_arrow", "ms_ex_toggle",
                                   "ms_ex_menu", "ms_ex_cpuset", "ms_button", "ms_end_button", "ms_rule_kind",
                                   "ms_shade"};
constexpr int kPanelCellCount = int(sizeof kPanelColours / sizeof kPanelColours[0]);

AetWLayer rect(const std::string& name, int pic, const MsArtRect& r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }

}  // namespace

uint32_t ms_art_badge_colour(uint32_t id) {
    const uint32_t i = id & 0xFFFF;
    return (id >> 16) == 5 && i >= kBadgeFirst && i <= kBadgeLast ? kBadgeColours[i - kBadgeFirst] : 0;
}
const char* ms_art_badge_word(uint32_t id) {
    const uint32_t i = id & 0xFFFF;
    return (id >> 16) == 5 && i >= kBadgeFirst && i <= kBadgeLast ? kBadgeWords[i - kBadgeFirst] : nullptr;
}

// The entries stand below the frame's title and time plates (they end at y 68), the end
// button below the last row.
MsArtRect ms_art_entry_rect(int e) {
    const int c = (e / 4) & 1, r = e % 4;
    return {float(8 + 156 * c), float(70 + 36 * r), 150, 32};
}

// A badge column, five badges tall (12 pixels apart) from 1 pixel under the entry's top. The
// nationwide entries' at their right end, the event and co-operative entries' right of the
// name (their status plate stands right of it); the up arrow left of a right-end column and
// right of the others; the shard badge along the co-operative entry's foot, under the name.
MsArtRect ms_art_badge_rect(int object) {
    const int entry = object == 37 ? 1 : object == 40 ? 2 : object == 48 ? 4 : 6;
    const MsArtRect r = ms_art_entry_rect(entry);
    const float w = MS_ART_BONUS_W / MS_ART_SX, h = 5 * MS_ART_BONUS_H / MS_ART_SY;
    if (object == 59) return {r.x + 2.5f, r.y + r.h - 7, 100 / MS_ART_SX, MS_ART_BONUS_H / MS_ART_SY};
    if (object == 37 || object == 40) return {r.x + r.w - 2 - w, r.y + 0.5f, w, h};
    return {r.x + 57.5f, r.y + 0.5f, w, h};
}
MsArtRect ms_art_badge_up_rect(int object) {
    const MsArtRect c = ms_art_badge_rect(object);
    const float w = MS_ART_UP_PX / MS_ART_SX, h = MS_ART_UP_PX / MS_ART_SY;
    if (object == 37 || object == 40) return {c.x - 1 - w, c.y, w, h};
    return {c.x + c.w + 1, c.y, w, h};
}

// The profile strip fills the band between the shared header (it covers y 0..24) and the
// entries: the tabs on its top row, the slots they switch below them.
MsArtRect ms_art_slot_rect(int k) { return {float(104 + 48 * k), 38, 44, 30}; }
MsArtRect ms_art_tab_rect(int t) { return {float(104 + 58 * t), 25, 54, 12}; }
MsArtRect ms_art_own_rect() { return {8, 25, 92, 43}; }
// The strip's right column: the friend list's state marks, the requested weapon.
MsArtRect ms_art_side_rect() { return {296, 38, 22, 30}; }
// The event and co-operative entries' status plates start right of their badge column and
// its arrow; the co-operative one leaves the difficulty mark its corner. The nationwide
// entries' notes and hours end left of their badge column.
MsArtRect ms_art_note_rect(int entry) {
    const MsArtRect r = ms_art_entry_rect(entry);
    if (entry == 1 || entry == 2) return {r.x + 72, r.y + 8, 50, 16};
    if (entry == 4) return {r.x + 86, r.y + 8, 60, 16};
    if (entry == 6) return {r.x + 86, r.y + 8, 40, 16};
    return {r.x + 78, r.y + 8, 68, 16};
}

MsArtRect ms_art_rule_node_rect(int entry) {
    const MsArtRect r = ms_art_entry_rect(entry);
    return {r.x + 4, r.y + 17, 14, 14};
}

// Between the frame's title and time plates above and the operator's balloon below.
MsArtRect ms_art_ex_panel(int p) { return {float(8 + 156 * (p & 1)), 70, 148, 78}; }
MsArtRect ms_art_ex_kind(int p) {
    const MsArtRect r = ms_art_ex_panel(p);
    return {r.x + 26, r.y + 2, 96, 14};
}
MsArtRect ms_art_ex_cpuset(int p) {
    const MsArtRect r = ms_art_ex_panel(p);
    return {r.x + 4, r.y + 18, 100, 14};
}
MsArtRect ms_art_ex_option(int p, int option) {
    const MsArtRect r = ms_art_ex_panel(p);
    return {r.x + 4, r.y + 34 + 16 * float(option & 1), 100, 14};
}
MsArtRect ms_art_ex_button(int b) {
    if (b == 14) return MS_ART_END_RECT;
    const int p = b < 7 ? 0 : 1, k = b - 7 * p;
    const MsArtRect r = ms_art_ex_panel(p);
    switch (k) {
    case 0: return {r.x + 4, r.y + 64, 140, 12};                                 // start
    case 1: case 2: return {r.x + 4 + 120 * float(k - 1), r.y + 2, 20, 14};      // rule arrows
    case 3: case 4: return {r.x + 108 + 20 * float(k - 3), r.y + 18, 16, 14};    // strength arrows
    default: return {r.x + 108, r.y + 34 + 16 * float(k - 5), 36, 14};          // toggles
    }
}

namespace {

// The exercise page: two panels side by side, each with its rule-kind plate, option
// captions and their "off" plates, the CPU setting plate, the start button, arrows and
// toggles; the panel texts' nodes in "base"; the menu button at the bottom right.
AetWScene ms_art_exercise_scene(const std::vector<AetWPicture>& pics) {
    AetWSceneBuilder b({{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}});
    const std::vector<AetWMarker> toggles = {{0, "st"},          {4, "fadein_st_off"}, {8, "loop_st_off"},
                                             {16, "loop_end_off"}, {20, "loop_st_on"},   {30, "loop_end_on"},
                                             {40, "end"}};
    static const char* const kKinds[2][6] = {{"kobo_K", "union_K", "scramble_K", "scramble_team_K", "squad_K", "conquest_K"},
                                             {"kobo_T", "union_T", "scramble_T", "scramble_team_T", "squad_T", "conquest_T"}};
    static const char* const kRegions[15] = {"t_kojin", "t_KL1", "t_KR1", "t_KL2",  "t_KR2",  "t_Ktg1", "t_Ktg2", "t_tennai",
                                             "t_TL1",   "t_TR1", "t_TL2", "t_TR2", "t_Ttg1", "t_Ttg2", "t_menu"};
    std::vector<AetWLayer> base_nodes;
    for (int p = 0; p < 2; ++p) {
        const char* c = p ? "T" : "K";
        const char* lc = p ? "t" : "k";
        const MsArtRect panel = ms_art_ex_panel(p);
        const std::string info = p ? "info_tennai" : "info_kojin";
        // The info panels carry a rule plate of their own in the kinds' place: a rule of none
        // of the kinds (a base battle) has no kind plate, and its row stood empty.
        for (const char* suffix : {"", "_union", "_scramble"})
            b.comp(info + suffix, {rect("kind", P_EX_KIND, ms_art_ex_kind(p)), rect("panel", P_EX_PANEL, panel)});
        for (const char* k : kKinds[p]) b.comp(k, {rect("kind", P_EX_KIND, ms_art_ex_kind(p))});
        const MsArtRect cpu = ms_art_ex_cpuset(p);
        b.comp(std::string("suitable_") + c, {aet_w_rect("suitable", P_EX_INFO, cpu.x, cpu.y, 40, 14)});
        b.comp(std::string("sel_mnv_txt_yousei_") + c, {rect("caption", P_EX_INFO, ms_art_ex_option(p, 0))});
        b.comp(std::string("sel_mnv_txt_yousei_off_") + c, {rect("off", P_EX_OFF, ms_art_ex_option(p, 0))});
        b.comp(std::string("sel_mnv_txt_tokusyu_") + c, {rect("caption", P_EX_INFO, ms_art_ex_option(p, 1))});
        b.comp(std::string("sel_mnv_txt_tokusyu_off_") + c, {rect("off", P_EX_OFF, ms_art_ex_option(p, 1))});
        b.comp(std::string("sel_mnv_txt_cpuset_") + c, {rect("cpuset", P_EX_CPUSET, ms_art_ex_cpuset(p))});
        b.comp(std::string("black_") + c + "_all1", {rect("black", P_BLACK, panel)});
        b.comp(std::string("black_") + c + "_all2", {rect("black", P_BLACK, ms_art_ex_button(7 * p))});
        for (int k = 0; k < 7; ++k) {
            const int btn = 7 * p + k;
            const MsArtRect r = ms_art_ex_button(btn);
            b.region(rect(kRegions[btn], P_REGION, r));
            std::string main, dark;
            if (k == 0) {
                main = p ? "btn_tennai" : "btn_kojin";
                dark = p ? "black_tennai" : "black_kojin";
                b.comp(main, {rect("start", P_EX_START, r)});
                if (p) b.comp("btn_tenpo", {rect("start", P_EX_START, r)});
                b.comp(p ? "tennai_close" : "kojin_close", {rect("start", P_EX_START, r)});
            } else if (k <= 4) {
                static const char* const kArrows[4] = {"L1", "R1", "L2", "R2"};
                main = std::string("btn_yaji_") + c + kArrows[k - 1];
                dark = std::string("black_yaji_") + c + kArrows[k - 1];
                b.comp(main, {rect("arrow", P_EX_ARROW, r)});
            } else {
                main = std::string("btn_toggle_") + c + "_" + std::to_string(k - 4);
                dark = std::string("black_toggle_") + c + "_" + std::to_string(k - 4);
                b.comp(main, {rect("toggle", P_EX_TOGGLE, r)}, toggles);
            }
            // A button that cannot be used is shaded: its plate and word show through, dimmed.
            b.comp(dark, {rect("black", P_SHADE, r)});
        }
        // The stage's name and icons on the title line above the panel, right of the panel's
        // word; the CPU's strength (or the union rules' difficulty) on the CPU plate, right of
        // its caption.
        // The subtitle and its rule badges follow the name a size smaller, so a long subtitle
        // with its badges ends inside the panel (the badges move the subtitle left by half
        // their width).
        const struct {
            const char* node;
            float x, y, cell;
            const char* align;
        } kNodes[] = {{"senjo_%s_DM", panel.x + MS_ART_EX_STAGE_X, panel.y + MS_ART_EX_STAGE_Y, MS_ART_EX_STAGE_CELL, "LT"},
                      {"senjo_sub_%s_DM", panel.x + MS_ART_EX_SUB_X, panel.y + MS_ART_EX_STAGE_Y, MS_ART_EX_SUB_CELL, "LT"},
                      {"cpuo_%s_DM", cpu.x + 46, cpu.y + 3, 14, "LT"},
                      {"cpuc_%s_DM", cpu.x + 46, cpu.y + 3, 14, "LT"},
                      {"suitable_%s_DM", cpu.x + 46, cpu.y + 3, 14, "LT"}};
        for (const auto& n : kNodes) {
            char name[32];
            std::snprintf(name, sizeof name, n.node, lc);
            base_nodes.push_back(aet_w_text(name, P_NODE, n.x, n.y, n.cell, 0xFFFFFFFFu, n.align));  // the printer's cell in pixels
        }
    }
    b.comp("base", base_nodes);
    b.comp("btn_menu", {rect("menu", P_EX_MENU, ms_art_ex_button(14))});
    b.region(rect("t_menu", P_REGION, ms_art_ex_button(14)));
    return b.done("exercise", pics);
}

}  // namespace

namespace {
// The buttons' words: the entries' names at the top left of their plates (the badges hold
// the top right, the rule icons the lower half), the end, start and menu buttons' centred.
struct MsArtLabel {
    const char* comp;
    const char* sprite;
    const char* text;
    int entry;  // 0..7 an entry's plate; -1 the end button, -2 an exercise button (its number in `button`)
    int button;
    bool exercise;
};
const MsArtLabel kLabels[] = {
    {"m_btn_cpu", "ms_lbl_cpu", "演習バトル", 0, 0, false},
    {"m_btn_tenpo", "ms_lbl_tenpo", "店内対戦", 0, 0, false},
    {"m_btn_zenkoku", "ms_lbl_zenkoku", "全国対戦", 1, 0, false},
    {"m_btn_zenkoku_1", "ms_lbl_zenkoku", "全国対戦", 1, 0, false},
    {"m_btn_zenkoku_2", "ms_lbl_zenkoku_2", "全国対戦２", 2, 0, false},
    {"m_btn_custom", "ms_lbl_custom", "カスタマイズ", 3, 0, false},
    {"m_btn_event", "ms_lbl_event", "イベント", 4, 0, false},
    {"m_btn_daikobo", "ms_lbl_daikobo", "大規模戦", 4, 0, false},
    {"m_btn_scramble", "ms_lbl_scramble", "スクランブル", 4, 0, false},
    {"m_btn_squad", "ms_lbl_squad", "分隊戦", 4, 0, false},
    {"m_btn_seiatsu", "ms_lbl_seiatsu", "制圧戦", 4, 0, false},
    {"m_btn_clan", "ms_lbl_clan", "クラン戦", 5, 0, false},
    {"m_btn_coop", "ms_lbl_coop", "協力戦", 6, 0, false},
    {"m_btn_end", "ms_lbl_end", "終了", -1, 0, false},
    {"btn_kojin", "ms_lbl_start_k", "開始", -2, 0, true},
    {"btn_tennai", "ms_lbl_start_t", "開始", -2, 7, true},
    {"btn_tenpo", "ms_lbl_start_t", "開始", -2, 7, true},
    // The rule and strength arrows of both panels.
    {"btn_yaji_KL1", "ms_lbl_yaji_KL1", "◀", -2, 1, true}, {"btn_yaji_KR1", "ms_lbl_yaji_KR1", "▶", -2, 2, true},
    {"btn_yaji_KL2", "ms_lbl_yaji_KL2", "◀", -2, 3, true}, {"btn_yaji_KR2", "ms_lbl_yaji_KR2", "▶", -2, 4, true},
    {"btn_yaji_TL1", "ms_lbl_yaji_TL1", "◀", -2, 8, true}, {"btn_yaji_TR1", "ms_lbl_yaji_TR1", "▶", -2, 9, true},
    {"btn_yaji_TL2", "ms_lbl_yaji_TL2", "◀", -2, 10, true}, {"btn_yaji_TR2", "ms_lbl_yaji_TR2", "▶", -2, 11, true},
    {"btn_menu", "ms_lbl_menu", "メニュー", -1, 0, true},
    // The profile strip's tabs, and why an entry is closed or how its event stands (at the
    // right half of the entry's plate).
    {"friend_tab_friend", "ms_lbl_tab_friend", "フレンド", -3, 0, false},
    {"friend_tab_sobi", "ms_lbl_tab_sobi", "装備", -3, 1, false},
    {"m_btn_cpu_info02", "ms_lbl_closed_cpu", "受付停止中", 0, 1, false},
    {"m_btn_zen_info02", "ms_lbl_closed_zen", "時間外", 1, 1, false},
    {"m_btn_zen_info04", "ms_lbl_closed_zen", "時間外", 1, 1, false},
    {"m_btn_zen_info05", "ms_lbl_closed_zen2", "時間外", 2, 1, false},
    {"m_btn_custom_info02", "ms_lbl_closed_custom", "利用不可", 3, 1, false},
    {"m_btn_custom_info03", "ms_lbl_closed_custom", "利用不可", 3, 1, false},
    {"m_btn_eve_info02", "ms_lbl_no_event", "開催なし", 4, 1, false},
    {"m_btn_eve_info03", "ms_lbl_event_off", "受付停止中", 4, 1, false},
    {"m_btn_event_plan", "ms_lbl_event_plan", "開催予定", 4, 1, false},
    {"m_btn_event_today", "ms_lbl_event_today", "本日開催", 4, 1, false},
    {"m_btn_event_now", "ms_lbl_event_now", "開催中", 4, 1, false},
    {"m_btn_event_today_end", "ms_lbl_event_end", "本日終了", 4, 1, false},
    {"m_btn_clan_info02", "ms_lbl_no_team", "チーム未所属", 5, 1, false},
    {"m_btn_clan_info03", "ms_lbl_clan_off", "受付停止中", 5, 1, false},
    {"m_btn_coop_info02", "ms_lbl_no_coop", "開催なし", 6, 1, false},
    {"m_btn_coop_info03", "ms_lbl_coop_off", "受付停止中", 6, 1, false},
    {"m_btn_coop_plan", "ms_lbl_coop_plan", "開催予定", 6, 1, false},
    {"m_btn_coop_today", "ms_lbl_coop_today", "本日開催", 6, 1, false},
    {"m_btn_coop_now", "ms_lbl_coop_now", "開催中", 6, 1, false},
    {"m_btn_coop_today_end", "ms_lbl_coop_end", "本日終了", 6, 1, false},
};

// Words on plates placed by their own rectangles (design units), centred.
struct MsArtPlateLabel {
    const char* comp;
    const char* sprite;
    const char* text;
    MsArtRect r;
    int size;
};
const MsArtPlateLabel kPlateLabels[] = {
    {"friend_info_mark", "ms_lbl_no_friends", "フレンド", {296, 40, 22, 12}, 14},
    {"friend_info_mark", "ms_lbl_no_friends2", "なし", {296, 52, 22, 12}, 14},
    {"sobi_lock_rqwep", "ms_lbl_rqwep", "リクエスト", {296, 40, 22, 12}, 13},
    {"sobi_lock_rqwep", "ms_lbl_rqwep2", "武器なし", {296, 52, 22, 12}, 13},
    {"sobi_lock", "ms_lbl_sobi_lock", "未解放", {-22, -15, 44, 30}, 16},  // drawn around its slot's centre
};

// The exercise page's plates' words (design units, centred): each panel's title above it,
// the rule kinds' names on their plate, the CPU plate's and the options' captions (dimmed on
// the "off" plates that cover them), and the word over a panel that is closed.
struct MsArtExerciseWord {
    const char* comp;  // "%s": K or T by panel
    const char* sprite;
    const char* text;
    int part;  // 0 title, 1 kind, 2 CPU caption, 3 option 0, 4 option 1, 5 the closed panel
    bool dim;
    int size;
};
const MsArtExerciseWord kExerciseWords[] = {
    {"info_%s", "ms_lbl_ex_title_%s", nullptr, 0, false, 20},
    {"info_%s", "ms_lbl_ex_normal", "通常戦", 1, false, 18},
    {"kobo_%s", "ms_lbl_ex_kobo", "攻防戦", 1, false, 18},
    {"union_%s", "ms_lbl_ex_union", "協力戦", 1, false, 18},
    {"scramble_%s", "ms_lbl_ex_scramble", "スクランブル", 1, false, 18},
    {"scramble_team_%s", "ms_lbl_ex_scramble_team", "チームスクランブル", 1, false, 16},
    {"squad_%s", "ms_lbl_ex_squad", "分隊戦", 1, false, 18},
    {"conquest_%s", "ms_lbl_ex_conquest", "制圧戦", 1, false, 18},
    {"sel_mnv_txt_cpuset_%s", "ms_lbl_ex_cpu", "CPU", 2, false, 18},
    {"suitable_%s", "ms_lbl_ex_suitable", "難易度", 2, false, 18},
    {"sel_mnv_txt_yousei_%s", "ms_lbl_ex_yousei", "要請兵装", 3, false, 18},
    {"sel_mnv_txt_yousei_off_%s", "ms_lbl_ex_yousei_off", "要請兵装なし", 3, true, 18},
    {"sel_mnv_txt_tokusyu_%s", "ms_lbl_ex_tokusyu", "特殊指令", 4, false, 18},
    {"sel_mnv_txt_tokusyu_off_%s", "ms_lbl_ex_tokusyu_off", "特殊指令なし", 4, true, 18},
    {"black_%s_all1", "ms_lbl_ex_closed", "受付停止中", 5, false, 28},
};
constexpr const char* kExerciseTitles[2] = {"ソロ演習", "店内演習"};

// The option toggles' words, dark on their plates: "OFF" over the toggle's off part (frames
// up to its "loop_st_on" marker, 20), "ON" over its on part.
constexpr float kToggleOnFrame = 20;
struct MsArtToggleWord {
    const char* sprite;
    const char* text;
    bool on;
};
const MsArtToggleWord kToggleWords[] = {{"ms_lbl_toggle_off", "OFF", false}, {"ms_lbl_toggle_on", "ON", true}};
constexpr int kToggleButtons[4] = {5, 6, 12, 13};
std::string toggle_comp(int button) {
    return std::string("btn_toggle_") + (button < 7 ? "K" : "T") + "_" + std::to_string(button % 7 - 4);
}
TextArtPlaced toggle_word(const MsArtToggleWord& w, int button) {
    const MsArtRect r = ms_art_px(ms_art_ex_button(button));
    TextArtPlaced t;
    t.label = {w.sprite, w.text, 18, int(r.w), std::min(int(r.h), 26), 0xFF101828u};
    t.x = int(r.x);
    t.y = int(r.y) + (int(r.h) - t.label.h) / 2;
    return t;
}

MsArtRect exercise_word_rect(int part, int p) {
    const MsArtRect panel = ms_art_ex_panel(p), cpu = ms_art_ex_cpuset(p);
    switch (part) {
    case 0: return {panel.x, panel.y - 15, 56, 14};
    case 1: return ms_art_ex_kind(p);
    case 2: return {cpu.x, cpu.y, 40, cpu.h};
    case 3: case 4: return ms_art_ex_option(p, part - 3);
    default: return panel;
    }
}

// Each word of the exercise page as placed for panel p, its sprite's name filled in.
std::vector<std::pair<std::string, TextArtPlaced>> exercise_words() {
    std::vector<std::pair<std::string, TextArtPlaced>> out;
    for (int p = 0; p < 2; ++p)
        for (const MsArtExerciseWord& w : kExerciseWords) {
            char comp[48], sprite[48];
            const char* c = p ? "T" : "K";
            std::snprintf(comp, sizeof comp, w.comp, c);
            std::snprintf(sprite, sizeof sprite, w.sprite, c);
            if (std::strncmp(w.comp, "info_", 5) == 0) std::snprintf(comp, sizeof comp, "%s", p ? "info_tennai" : "info_kojin");
            const MsArtRect r = ms_art_px(exercise_word_rect(w.part, p));
            TextArtPlaced t;
            t.label = {sprite, w.text ? w.text : kExerciseTitles[p], w.size, int(r.w), std::min(int(r.h), w.size + 8),
                       w.dim ? 0xFF8C8C8Cu : (w.part == 1 ? 0xFF101828u : 0xFFFFFFFFu)};
            t.x = int(r.x);
            t.y = int(r.y) + (int(r.h) - t.label.h) / 2;
            out.emplace_back(comp, t);
        }
    return out;
}

const std::vector<TextArtPlaced>& placed_labels() {
    static const std::vector<TextArtPlaced> v = [] {
        std::vector<TextArtPlaced> out;
        for (const MsArtLabel& l : kLabels) {
            bool seen = false;
            for (const TextArtPlaced& p : out) seen = seen || p.label.sprite == l.sprite;
            if (seen) continue;
            const bool note = l.entry >= 0 && l.button == 1;  // centred on its own plate
            const MsArtRect r = ms_art_px(note ? ms_art_note_rect(l.entry)
                                          : l.entry >= 0 ? ms_art_entry_rect(l.entry)
                                          : l.entry == -1 ? MS_ART_END_RECT
                                          : l.entry == -3 ? ms_art_tab_rect(l.button)
                                                          : ms_art_ex_button(l.button));
            const bool name = l.entry >= 0 && !note;
            const int size = name || l.entry == -1 ? 28 : 20;
            TextArtPlaced p;
            const bool arrow = std::string(l.comp).rfind("btn_yaji", 0) == 0;  // dark on the light arrow plates
            // An entry's name keeps to the button's upper part: the rule's marks run along its
            // foot (under a name centred lower they touched its glyphs).
            p.label = {l.sprite, l.text, size, name ? 180 : int(r.w), size + (l.entry == -1 ? 12 : 4),
                       arrow ? 0xFF101828u : 0xFFFFFFFFu};
            p.x = name ? int(r.x) + 4 : int(r.x);
            p.y = name ? int(r.y) + 2 : int(r.y) + (int(r.h) - p.label.h) / 2;
            out.push_back(p);
        }
        for (const auto& [comp, w] : exercise_words()) {
            bool seen = false;
            for (const TextArtPlaced& p : out) seen = seen || p.label.sprite == w.label.sprite;
            if (!seen) out.push_back(w);
        }
        for (const MsArtToggleWord& w : kToggleWords) out.push_back(toggle_word(w, kToggleButtons[0]));
        for (const MsArtPlateLabel& l : kPlateLabels) {
            const MsArtRect r = ms_art_px(l.r);
            TextArtPlaced p;
            p.label = {l.sprite, l.text, l.size, int(r.w), l.size + 6, 0xFFFFFFFFu};
            p.x = int(r.x);
            p.y = int(r.y) + (int(r.h) - p.label.h) / 2;
            out.push_back(p);
        }
        // The shard badge: its word on the entry's face, under the name.
        const MsArtRect shard = ms_art_px(ms_art_badge_rect(59));
        TextArtPlaced sp;
        sp.label = {"ms_lbl_shard", "カケラボーナス", MS_ART_BONUS_CELL, int(shard.w), MS_ART_BONUS_H, 0xFFFFE060u};
        sp.x = int(shard.x);
        sp.y = int(shard.y);
        out.push_back(sp);
        return out;
    }();
    return v;
}
}  // namespace

const std::vector<TextArtPlaced>& ms_art_labels() { return placed_labels(); }
const TextArtPlaced& ms_art_label(const char* sprite) { return text_art_find_placed(placed_labels(), sprite); }
const TextArtPlaced& ms_art_shard_label() { return ms_art_label("ms_lbl_shard"); }
TextArtPlaced ms_art_toggle_word(int button, bool on) { return toggle_word(kToggleWords[on ? 1 : 0], button); }
bool ms_art_add_rule_badges(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    static const struct {
        uint32_t id;
        const char* text;
    } kBadges[] = {{0x200D0, "リクエスト不可"}, {0x200D1, "指令なし"}};
    // White words on a red plate with cut corners, one under the other 2 clear rows apart:
    // they stand on an entry that cannot be chosen under its dark cover as often as not,
    // where red words on a clear ground sank into the cover's dark.
    constexpr int kW = MS_ART_BADGE_W, kH = MS_ART_BADGE_H, kN = int(sizeof kBadges / sizeof kBadges[0]);
    // Clear columns left of the plate: a badge drawn straight after a stage's subtitle keeps
    // that gap from the words.
    constexpr int kGap = MS_ART_BADGE_GAP, kTw = kW + kGap;
    // The layout puts a badge's top rows inside the entry name's band: the plate starts
    // below them, so the name stays clear of it.
    constexpr int kClearTop = 2;
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    if (!f) return false;
    bool ok = true;
    std::vector<uint32_t> px(size_t(kTw) * size_t(kN * (kH + 2)), 0);
    const int tex = int(bank.textures.size());
    std::vector<SprWriteSprite> added;
    for (int k = 0; k < kN; ++k) {
        std::vector<uint8_t> ink(size_t(kW) * size_t(kH), 0);
        TextArtLabel l;
        l.text = kBadges[k].text;
        l.size = 16;
        l.w = kW, l.h = kH;
        if (!text_art_draw(f, l.text.c_str(), l.size, (kW - text_art_width(f, l.text.c_str(), l.size)) / 2,
                           text_art_label_top(l), ink, kW, kH)) {
            log_print(3, "text art : rule badge %s: a character has no glyph\n", l.text.c_str());
            ok = false;
        }
        for (int y = kClearTop; y < kH; ++y)
            for (int c = 0; c < kW; ++c) {
                if ((y == kClearTop || y == kH - 1) && (c == 0 || c == kW - 1)) continue;
                const uint32_t a = ink[size_t(y) * size_t(kW) + size_t(c)];
                uint32_t out = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8) out |= (((MS_ART_RULE_BADGE >> sh & 0xFF) * (255 - a) + 255 * a) / 255) << sh;
                px[size_t(k * (kH + 2) + y) * size_t(kTw) + size_t(kGap + c)] = out;
            }
        added.push_back({"", tex, 0, float(k * (kH + 2)), float(kTw), float(kH)});
    }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(kTw), uint32_t(kN * (kH + 2)), px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("ms_badges");
    for (int i = 0; i < kN; ++i) {
        const size_t at = size_t(spr_id_index(kBadges[i].id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        SprWriteSprite& slot = bank.sprites[at];
        if (!slot.name.empty() || slot.width > 0) continue;  // another art's sprite there: keep it
        slot = added[size_t(i)];
    }
    return ok;
}

namespace {
// An up arrow's texel (16 x 16, y down): one chevron, or two stacked for the strong bonus.
bool chevron(int x, int y, int top) {
    const int dy = y - top, half = std::abs(2 * x - 15);  // 1, 3 .. 15 from the middle
    return dy >= 0 && dy < 14 && half <= 2 * dy + 1 && half >= 2 * dy - 7;
}
uint32_t up_texel(bool strong, int x, int y) {
    const bool on = strong ? (chevron(x, y, 1) && y < 9) || chevron(x, y, 7) : chevron(x, y, 4);
    return on ? uint32_t(strong ? MS_ART_UP1 : MS_ART_UP2) : 0u;
}
}  // namespace

// The bonus badges: the badge sprites' records point into one texture of plates with their
// words (the plain cells stay behind for a bank written without a font), the up arrows'
// named sprites into one of chevrons.
static bool ms_art_add_badges(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    FitFont* f = font_of ? font_of(txt_font_file(TEXT_ART_LABEL_FONT)) : nullptr;
    if (!f) return false;
    constexpr int kW = MS_ART_BONUS_W, kH = MS_ART_BONUS_H, kRows = int(kBadgeLast - kBadgeFirst + 1);
    // The badges one under the other, 2 clear rows apart, then the two arrows side by side.
    constexpr int kDigitW = MS_ART_SECONDS_W, kDigitH = MS_ART_SECONDS_H;
    const int tex_w = 10 * (kDigitW + 2), tex_h = kRows * (kH + 2) + 18 + 3 * (MS_ART_DIFFICULTY_H + 2) + kDigitH + 2;
    std::vector<uint32_t> px(size_t(tex_w) * size_t(tex_h), 0);
    bool ok = true;
    const int tex = int(bank.textures.size());
    for (int k = 0; k < kRows; ++k) {
        std::vector<uint8_t> ink(size_t(kW) * size_t(kH), 0);
        TextArtLabel l;
        l.text = kBadgeWords[k];
        l.size = MS_ART_BONUS_CELL;
        l.w = kW, l.h = kH;
        const int x = (kW - text_art_width(f, l.text.c_str(), l.size)) / 2;
        if (!text_art_draw(f, l.text.c_str(), l.size, x, text_art_label_top(l), ink, kW, kH)) {
            log_print(3, "text art : badge %s: a character has no glyph\n", l.text.c_str());
            ok = false;
        }
        const uint32_t ground = kBadgeColours[k];
        for (int y = 0; y < kH; ++y)
            for (int c = 0; c < kW; ++c) {
                const bool corner = (y == 0 || y == kH - 1) && (c == 0 || c == kW - 1);
                if (corner) continue;
                const uint32_t a = ink[size_t(y) * size_t(kW) + size_t(c)];
                uint32_t out = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8) out |= (((ground >> sh & 0xFF) * (255 - a) + 255 * a) / 255) << sh;
                px[size_t(k * (kH + 2) + y) * size_t(tex_w) + size_t(c)] = out;
            }
        if (bank.sprites.size() <= kBadgeFirst + size_t(k)) bank.sprites.resize(kBadgeFirst + size_t(k) + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        bank.sprites[kBadgeFirst + size_t(k)] = {"", tex, 0, float(k * (kH + 2)), float(kW), float(kH)};
    }
    // The co-operative difficulty marks (0x5000E, 0x5000D, 0x50010 by grade band) over the
    // cells those records held: the cells move to the bank's end under their names.
    static const struct {
        uint32_t index;
        const char* word;
        uint32_t ground;
    } kDifficulty[] = {{0x0E, "初級", 0xFF2C8C2Cu}, {0x0D, "中級", 0xFFB08010u}, {0x10, "上級", 0xFFB02828u}};
    const int diff_y = kRows * (kH + 2) + 18;
    for (int k = 0; k < 3; ++k) {
        constexpr int dw = MS_ART_DIFFICULTY_W, dh = MS_ART_DIFFICULTY_H;
        std::vector<uint8_t> ink(size_t(dw) * size_t(dh), 0);
        TextArtLabel l;
        l.text = kDifficulty[k].word;
        l.size = 14;
        l.w = dw, l.h = dh;
        if (!text_art_draw(f, l.text.c_str(), l.size, (dw - text_art_width(f, l.text.c_str(), l.size)) / 2,
                           text_art_label_top(l), ink, dw, dh))
            ok = false;
        for (int y = 0; y < dh; ++y)
            for (int c = 0; c < dw; ++c) {
                const uint32_t a = ink[size_t(y) * size_t(dw) + size_t(c)], g = kDifficulty[k].ground;
                uint32_t out = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8) out |= (((g >> sh & 0xFF) * (255 - a) + 255 * a) / 255) << sh;
                px[size_t(diff_y + k * (dh + 2) + y) * size_t(tex_w) + size_t(c)] = out;
            }
        const size_t at = kDifficulty[k].index;
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        if (!bank.sprites[at].name.empty()) bank.sprites.push_back(bank.sprites[at]);
        bank.sprites[at] = {"", tex, 0, float(diff_y + k * (dh + 2)), float(dw), float(dh)};
    }
    // The time plate's seconds (0xE8..0xF1): white figures of the label font, drawn 33 apart.
    // The plate's 40 pixels take a figure of the font's 34 at most, whose 20 pixels left
    // gaps as wide as a figure at that pitch: each is widened by MS_ART_SECONDS_SCALE_X, a
    // display clock's broad figures.
    const int digits_y = diff_y + 3 * (MS_ART_DIFFICULTY_H + 2);
    const int narrow = int(float(kDigitW) / MS_ART_SECONDS_SCALE_X + 0.5f);
    for (int d = 0; d < 10; ++d) {
        std::vector<uint8_t> ink(size_t(narrow) * size_t(kDigitH), 0);
        const char text[2] = {char('0' + d), 0};
        TextArtLabel l;
        l.size = MS_ART_SECONDS_SIZE;
        l.w = narrow, l.h = kDigitH;
        if (!text_art_draw(f, text, l.size, (narrow - text_art_width(f, text, l.size)) / 2, text_art_label_top(l), ink,
                           narrow, kDigitH))
            ok = false;
        for (int y = 0; y < kDigitH; ++y)
            for (int c = 0; c < kDigitW; ++c) {
                const float sx = (float(c) + 0.5f) / MS_ART_SECONDS_SCALE_X - 0.5f;
                const int x0 = int(std::floor(sx));
                const float t = sx - float(x0);
                auto at = [&](int x) { return x < 0 || x >= narrow ? 0.0f : float(ink[size_t(y) * size_t(narrow) + size_t(x)]); };
                const uint32_t a = uint32_t(std::lround(at(x0) * (1 - t) + at(x0 + 1) * t));
                px[size_t(digits_y + y) * size_t(tex_w) + size_t(d * (kDigitW + 2) + c)] = a << 24 | 0xF4F4F4u;
            }
        if (bank.sprites.size() <= kSecondsFirst + size_t(d)) bank.sprites.resize(kSecondsFirst + size_t(d) + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        bank.sprites[kSecondsFirst + size_t(d)] = {"", tex, float(d * (kDigitW + 2)), float(digits_y), float(kDigitW), float(kDigitH)};
    }
    const int arrows_y = kRows * (kH + 2);
    for (int a = 0; a < 2; ++a)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) px[size_t(arrows_y + 1 + y) * size_t(tex_w) + size_t(1 + 18 * a + x)] = up_texel(a == 0, x, y);
    for (SprWriteSprite& s : bank.sprites)
        if (s.name == "ms_up1" || s.name == "ms_up2") s = {s.name, tex, float(s.name == "ms_up1" ? 1 : 19), float(arrows_y + 1), 16, 16};
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(uint32_t(tex_w), uint32_t(tex_h), px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("ms_bonus_badges");
    return ok;
}

bool ms_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file)) {
    const bool badges = ms_art_add_badges(bank, font_of);
    return text_art_add_placed(bank, "ms_labels", placed_labels(), font_of) && badges;
}

std::vector<AetWScene> ms_art_layout_bank() {
    AetWSceneBuilder b({{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}});
    for (int e = 0; e < 7; ++e) {  // the special movie's (entry 7) are the card entry layout's
        b.comp(kBlack[e], {rect("black", P_SHADE, ms_art_entry_rect(e))});
        b.region(rect(kRegions[e], P_REGION, ms_art_entry_rect(e)));
    }
    b.comp("m_btn_zenkoku_1_black", {rect("black", P_SHADE, ms_art_entry_rect(1))});
    // With a second nationwide battle the first's button answers to a region of its own.
    b.region(rect("t_m_zenkoku_1", P_REGION, ms_art_entry_rect(1)));
    {
        // The second battle's hours: on the note's place while they run (no note then),
        // under the "時間外" note outside them.
        const MsArtRect n = ms_art_note_rect(2);
        b.comp("zen_2_info_time", {aet_w_text("time_txt_2_DM", P_NODE, n.x + 2, n.y + 4, MS_ART_LINE_CELL),
                                   aet_w_text("time_txt_1_DM", P_NODE, n.x + 2, n.y + n.h + 1, MS_ART_LINE_CELL)});
    }
    struct Badge {
        int object;
        const char* comp;
        const char* node;
    } const badges[] = {{37, "bonus_zen1", "zen1_up_DM"}, {40, "bonus_zen2", "zen2_up_DM"},
                        {48, "bonus_eve", "eve_up_DM"},   {58, "bonus_uni", "uni_up_DM"}};
    for (const Badge& g : badges) {
        const MsArtRect r = ms_art_badge_rect(g.object), up = ms_art_badge_up_rect(g.object);
        b.comp(g.comp, {aet_w_rect(g.node, P_NODE, r.x, r.y, 16, 16), rect("icon_up1", P_UP1, up), rect("icon_up2", P_UP2, up)});
    }
    // The shard badge's word replaces this clear cell once the scene is stretched.
    b.comp("up_uni", {rect("shard_info", P_NODE, ms_art_badge_rect(59))});
    b.region(rect("t_m_end", P_REGION, MS_ART_END_RECT));
    // The entry buttons (the dark overlays above lie over them); the national, second and
    // clan buttons carry the rule information's nodes.
    auto button = [&](const char* comp, int e) {
        const MsArtRect r = ms_art_entry_rect(e), k = ms_art_rule_node_rect(e);
        std::vector<AetWLayer> layers;
        if (e == 1 || e == 2 || e == 5) {
            const bool clan = e == 5;
            layers.push_back(aet_w_rect("rule_DM", P_NODE, k.x, k.y, k.w, k.h));
            layers.push_back(aet_w_rect("hpn_DM", P_NODE, k.x + 20, k.y, k.w, k.h));
            layers.push_back(aet_w_rect(clan ? "clan_dwep_DM" : "zen_dwep_DM", P_NODE, k.x + 40, k.y, k.w, k.h));
            layers.push_back(aet_w_rect(clan ? "clan_rote_DM" : "zen_rote_DM", P_NODE, k.x + 60, k.y, k.w, k.h));
            if (!clan) layers.push_back(aet_w_rect("zen_txt01_DM", P_NODE, r.x + 84, r.y + 24, 8, 8));
        }
        if (e == 6) layers.push_back(aet_w_rect("difficulty_DM", P_NODE, MS_ART_DIFFICULTY_X, r.y + 8, 16, 16));
        layers.push_back(rect("face", P_BUTTON, r));
        b.comp(comp, layers);
    };
    for (const char* c : {"m_btn_cpu", "m_btn_tenpo"}) button(c, 0);
    for (const char* c : {"m_btn_zenkoku", "m_btn_zenkoku_1"}) button(c, 1);
    button("m_btn_zenkoku_2", 2);
    button("m_btn_custom", 3);
    for (const char* c : {"m_btn_event", "m_btn_daikobo", "m_btn_scramble", "m_btn_squad", "m_btn_seiatsu"}) button(c, 4);
    button("m_btn_clan", 5);
    button("m_btn_coop", 6);
    b.comp("m_btn_end", {rect("face", P_END_BUTTON, MS_ART_END_RECT)});
    {
        // The clan rule's stage name, where the nationwide entries show theirs.
        const MsArtRect r = ms_art_entry_rect(5);
        b.comp("m_btn_clan_stage_name", {aet_w_rect("clan_txt01_DM", P_NODE, r.x + 84, r.y + 24, 8, 8)});
    }
    for (const MsArtLabel& l : kLabels)
        if (l.entry >= 0 && l.button == 1) b.comp(l.comp, {rect("plate", P_END_BUTTON, ms_art_note_rect(l.entry))});
    // The tabs: each runs into its active loop and back out to its inactive one.
    const std::vector<AetWMarker> tab_marks = {{0, "inactive_st"}, {0, "change_to_active"}, {10, "loop_active"},
                                               {30, "change_to_inactive"}, {40, "loop_inactive"}, {59, "inactive_end"}};
    b.comp("friend_tab_friend", {rect("tab", P_BUTTON, ms_art_tab_rect(0))}, tab_marks);
    b.comp("friend_tab_sobi", {rect("tab", P_BUTTON, ms_art_tab_rect(1))}, tab_marks);
    b.comp("friend_tab_friend_black", {rect("cover", P_SHADE, ms_art_tab_rect(0))});
    b.region(rect("t_friend", P_REGION, ms_art_tab_rect(0)));
    b.region(rect("t_sobi", P_REGION, ms_art_tab_rect(1)));
    // The game-point guide under the header's points, and the first-win marks (daily, weekly;
    // the "_on" red, the "_off" yellow in one place) beside the tabs.
    b.comp("gp_guide", {rect("guide", P_PLATE, {181, 24, 38, 3})});
    b.comp("first_win", {rect("day_on", P_UP1, {78, 27, 9, 7}), rect("day_off", P_COMRADE, {78, 27, 9, 7}),
                         rect("week_on", P_UP1, {89, 27, 9, 7}), rect("week_off", P_COMRADE, {89, 27, 9, 7})});

    // The profile strip along the top: the own profile at the left, then four slots that
    // are the friend plates on the friends tab and the loadout types on the equipment tab.
    // Slot objects are drawn around their origin and placed at their region's centre.
    // The own profile: the name large, then the team line, the CP or level, the condition
    // and the event, union or rush line, in the cells of the text nodes (pixels).
    const MsArtRect own = ms_art_own_rect();
    auto line = [&](const char* node, float dx, float row, float cell) {
        return aet_w_text(node, P_NODE, own.x + dx, own.y + row, cell);
    };
    b.comp("chara_base", {line("name_DM", 4, 2, MS_ART_NAME_CELL), line("torina_DM", 4, 11, MS_ART_LINE_CELL),
                          line("cp_DM", 4, 18, MS_ART_LINE_CELL), line("cp_num_DM", 20, 18, MS_ART_LINE_CELL),
                          line("cdt_DM", 46, 18, MS_ART_LINE_CELL), line("ul_DM", 4, 25, MS_ART_LINE_CELL),
                          line("ul_num_DM", 50, 25, MS_ART_LINE_CELL), line("rp_DM", 4, 32, MS_ART_LINE_CELL),
                          line("rp_num_DM", 50, 32, MS_ART_LINE_CELL), rect("own", P_OWN, own)});
    // The equipment band behind the slots: the robot's parts in two columns right of the
    // tabs, the requested weapon in the right column (its lock covers it when there is none).
    std::vector<AetWLayer> sobi;
    static const char* const kParts[4] = {"txt_head_DM", "txt_body_DM", "txt_arm_DM", "txt_leg_DM"};
    for (int k = 0; k < 4; ++k)
        sobi.push_back(aet_w_text(kParts[k], P_NODE, MS_ART_PARTS_X + 50 * float(k & 1), 25 + 6 * float(k >> 1),
                                  MS_ART_ITEM_CELL));
    const MsArtRect side = ms_art_side_rect();
    sobi.push_back(aet_w_text("txt_rqwep_DM", P_NODE, side.x + 1, side.y + 2, MS_ART_ITEM_CELL));
    sobi.push_back(aet_w_rect("base", P_SOBI_BASE, 102, 24, 216, 45));
    b.comp("sobi_base", sobi);
    const std::vector<AetWMarker> buttons = {{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {45, "point"}, {50, "end"}};
    auto centred = [](const char* name, int pic, float w, float h) { return aet_w_rect(name, pic, -w / 2, -h / 2, w, h); };
    b.comp("friend_no_base", {centred("plate", P_NO_FRIEND, 44, 32)});
    b.comp("friend_black", {centred("black", P_BLACK, 44, 32)});
    b.comp("friend_mark_base", {centred("plate", P_FRIEND, 44, 32)});
    b.comp("friend_senyu_base", {centred("plate", P_COMRADE, 44, 32)});
    for (const char* t : {"friend_mark_txt", "friend_senyu_txt"})
        b.comp(t, {aet_w_rect("name_DM", P_NODE, -18, 6, 36, 8), aet_w_rect("name_bar", P_TEXT, -18, 10, 36, 4)});
    b.comp("friend_loading", {aet_w_rect("select_main_friend_loading.pic", P_LOADING, 12, -14, 8, 8)});
    b.comp("friend_senyu_diffarent_card", {aet_w_rect("mark", P_OTHER_CARD, -20, -14, 8, 8)});
    b.comp("friend_info_mark", {rect("mark", P_INFO, side)});
    b.comp("friend_loading_spinner", {aet_w_rect("spinner", P_LOADING, side.x + 4, side.y + 8, 14, 14)});
    b.comp("friend_guide", {aet_w_rect("guide", P_COMRADE, side.x, side.y + side.h - 6, side.w, 6)});
    // A loadout type's four weapons, one a row, dark on its plate.
    std::vector<AetWLayer> weapons;
    static const char* const kWeapons[4] = {"txt_main_DM", "txt_sub_DM", "txt_extra_DM", "txt_spe_DM"};
    for (int k = 0; k < 4; ++k)
        weapons.push_back(aet_w_text(kWeapons[k], P_NODE, -20, -14 + 7 * float(k), MS_ART_ITEM_CELL, MS_ART_WEAPON_INK));
    weapons.push_back(centred("plate", P_SOBI_WEP, 44, 30));
    b.comp("sobi_wep_txt", weapons);
    b.comp("sobi_lock", {centred("plate", P_SOBI_LOCK, 44, 30)});
    b.comp("sobi_lock_rqwep", {rect("lock", P_RQWEP_LOCK, side)});
    for (int k = 0; k < 4; ++k) {
        const MsArtRect r = ms_art_slot_rect(k);
        b.region(rect("t_friend_btn_" + std::to_string(k + 1), P_REGION, r));
        b.region(rect("t_sobi_btn_" + std::to_string(k + 1), P_REGION, r));
        // The friend window opens below the slot: yes and no (or OK) on its lower edge.
        const float cx = r.x + r.w / 2, top = r.y + r.h / 2 + 20;
        b.region(aet_w_rect("t_friend_btn_yes_" + std::to_string(k + 1), P_REGION, cx - 26, top + 14, 24, 12));
        b.region(aet_w_rect("t_friend_btn_no_" + std::to_string(k + 1), P_REGION, cx + 2, top + 14, 24, 12));
        b.region(aet_w_rect("t_friend_btn_ok_" + std::to_string(k + 1), P_REGION, cx - 12, top + 14, 24, 12));
    }
    for (const char* v : {"_1", "_2", "_3", "_4"})
        b.comp(std::string("friend_window") + v, {aet_w_rect("window", P_WINDOW, -30, 20, 60, 30)}, buttons);
    for (const char* v : {"_1", "_2"}) {
        b.comp(std::string("friend_btn_yes") + v, {aet_w_rect("yes", P_YES, -26, 34, 24, 12)}, buttons);
        b.comp(std::string("friend_btn_no") + v, {aet_w_rect("no", P_NO, 2, 34, 24, 12)}, buttons);
        b.comp(std::string("friend_btn_ok") + v, {aet_w_rect("ok", P_OK, -12, 34, 24, 12)}, buttons);
    }
    std::vector<AetWPicture> pics = {{16, 16, 1, {"ms_black"}}, {16, 16, 1, {"ms_badge_plate"}}, {16, 16, 1, {"ms_up1"}},
                                     {16, 16, 1, {"ms_up2"}},   {16, 16, 1, {"ms_clear"}},       {16, 16, 1, {}}};
    for (const char* c : kPanelCells) pics.push_back({16, 16, 1, {c}});
    AetWScene menu = b.done("menu", pics);
    AetWScene pad2;
    pad2.name = "unused_2";
    pad2.comps = {AetWComp{}};
    AetWScene exercise = ms_art_exercise_scene(pics);
    for (AetWScene* sc : {&menu, &exercise}) aet_w_stretch(*sc, MS_ART_SX, MS_ART_SY, 1024, 600);
    for (const MsArtLabel& l : kLabels) text_art_label_comp(l.exercise ? exercise : menu, l.comp, ms_art_label(l.sprite));
    for (const MsArtPlateLabel& l : kPlateLabels) text_art_label_comp(menu, l.comp, ms_art_label(l.sprite));
    // The shard badge's word is its "shard_info" layer (the screen shows it by that name).
    if (text_art_label_comp(menu, "up_uni", ms_art_shard_label()))
        for (const AetWLayer& c : menu.comps.back().layers)
            if (c.kind == 3 && c.name == "up_uni" && c.item >= 0) {
                std::vector<AetWLayer>& layers = menu.comps[size_t(c.item)].layers;
                layers.pop_back();  // the clear cell
                layers.front().name = "shard_info";
                break;
            }
    // Each toggle's two words, each shown over its own part of the toggle's time.
    for (int button : kToggleButtons)
        for (const MsArtToggleWord& w : kToggleWords) {
            const std::string comp = toggle_comp(button);
            if (!text_art_label_comp(exercise, comp, toggle_word(w, button))) continue;
            for (const AetWLayer& c : exercise.comps.back().layers) {
                if (c.kind != 3 || c.name != comp || c.item < 0) continue;
                AetWLayer& word = exercise.comps[size_t(c.item)].layers.front();
                word.start = w.on ? kToggleOnFrame : 0;
                word.end = w.on ? exercise.end : kToggleOnFrame;
                break;
            }
        }
    // A word shared by both panels (a kind's name, a caption) is one sprite placed on each.
    for (const auto& [comp, w] : exercise_words()) {
        if (comp == "info_kojin" || comp == "info_tennai") {
            for (const char* suffix : {"", "_union", "_scramble"}) text_art_label_comp(exercise, comp + suffix, w);
        } else {
            text_art_label_comp(exercise, comp, w);
        }
    }
    return {ms_connect_art_scene(), menu, pad2, exercise};
}

SprWriteBank ms_art_sprite_bank() {
    SprWriteBank bank;
    std::vector<const char*> names = {"ms_black", "ms_badge_plate", "ms_up1", "ms_up2", "ms_clear"};
    static const char* const kBadgeNames[8] = {"ms_badge_8b", "ms_badge_8c", "ms_badge_8d", "ms_badge_8e",
                                               "ms_badge_8f", "ms_badge_90", "ms_badge_91", "ms_badge_92"};
    for (const char* n : kBadgeNames) names.push_back(n);
    for (const char* n : kPanelCells) names.push_back(n);
    static const uint32_t kColours[5] = {MS_ART_BLACK, MS_ART_BADGE_PLATE, MS_ART_UP1, MS_ART_UP2, 0};
    spr_w_add_cells(bank, "ms_cells", names, [](int c, uint32_t, uint32_t) {
        return c < 5 ? kColours[c] : c < 13 ? kBadgeColours[c - 5] : kPanelColours[(c - 13) % kPanelCellCount];
    });
    // The badge sprites at their ids' indexes (the cells stay at 0..12 too), and the rule-kind
    // icons at theirs, all in one colour.
    bank.sprites.resize(kBadgeLast + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    for (uint32_t i = kBadgeFirst; i <= kBadgeLast; ++i) {
        SprWriteSprite s = bank.sprites[5 + (i - kBadgeFirst)];
        s.name.clear();
        bank.sprites[i] = s;
    }
    SprWriteSprite kind = bank.sprites[size_t(13 + P_RULE_KIND - P_NO_FRIEND)];
    kind.name.clear();
    for (uint32_t i : {0x72u, 0x80u, 0x83u, 0x85u, 0x89u}) bank.sprites[i] = kind;
    // The time plate's seconds: the demo digits (16 x 32 cells) at 0xE8..0xF1.
    const SprWriteBank common = spr_demo_common();
    const int tex = int(bank.textures.size());
    bank.textures.push_back(common.textures[1]);
    bank.texture_names.push_back("ms_digits");
    bank.sprites.resize(kSecondsFirst + 10, SprWriteSprite{"", 0, 0, 0, 0, 0});
    for (uint32_t d = 0; d < 10; ++d) bank.sprites[kSecondsFirst + d] = {"", tex, float(16 * d), 0, 16, 32};
    return bank;
}
