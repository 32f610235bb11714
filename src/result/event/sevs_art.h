// Our own art for the event reports, drawn in code on a 320 x 240 design: layout bank 16
// with the team gauge (scene 1), the operator frame and backdrop (scene 2), the prize
// exchange (scene 5) and the solo gauge and report windows (scene 6); sprite bank 18 with
// flat cells and the digit rows the number callbacks draw. The design is stretched onto the
// sub-monitor as the results' (x by SEVS_ART_SX, y by SEVS_ART_SY: the upper 1024 x 480,
// the backdrop down to the bottom edge): plates, buttons and touch regions stretch, texts
// and digits keep their size at their nodes. romtool writes them.
#pragma once
#include <cstdint>
#include <vector>

#include "result/results/rslt_art.h"
#include "screens/modeselect/ms_event_art.h"
#include "ui2d/aet_write.h"
#include "render/spr_write.h"

enum : uint32_t {
    SEVS_ART_WAKU = 0xFF101830u,
    SEVS_ART_PLATE = 0xFF405070u,
    SEVS_ART_OPERATOR = 0xFF34466Au,  // the plate behind her picture
    SEVS_ART_TALK = 0xFFFF4040u,
    SEVS_ART_BALLOON = 0xFFF0F0F0u,
    SEVS_ART_NEXT = 0xFF30C030u,
    SEVS_ART_GAUGE = 0xFF303030u,
    SEVS_ART_ARROW = 0xFFFFC000u,
    SEVS_ART_PANEL = 0xFF204060u,
    SEVS_ART_VOVA = 0xFF2060FFu,
    SEVS_ART_ZIV = 0xFFFF3030u,
};

// The seed awards' grade icons (sprites 5..10 of the bank, grade 1 first): a coin of the
// grade's colour with a pale seed on it, 32 texels across (drawn at its node's top left).
constexpr uint32_t SEVS_ART_SEED_ICON_FIRST = 5;
constexpr uint32_t SEVS_ART_SEED_GRADE[6] = {0xFFB87333u, 0xFFC0C8D0u, 0xFFF0C020u,
                                             0xFF30B060u, 0xFF3070E0u, 0xFFD03050u};

// Where things sit (design units; sevs_art_px gives screen pixels): the results' design
// and stretch, which the reports share.
using SevsArtRect = RsltArtRect;
constexpr float SEVS_ART_SX = RSLT_ART_SX, SEVS_ART_SY = RSLT_ART_SY;
constexpr SevsArtRect sevs_art_px(SevsArtRect r) { return rslt_art_px(r); }
constexpr SevsArtRect SEVS_ART_NEXT_RECT = {250, 206, 62, 26};
constexpr SevsArtRect SEVS_ART_OPERATOR_RECT = {250, 40, 60, 100};
constexpr SevsArtRect SEVS_ART_GAUGE_RECT = {20, 96, 24, 64};  // the arrow runs beside it
constexpr SevsArtRect SEVS_ART_PANEL_RECT = {80, 96, 160, 64};
// The report's figures (18 units high; a number node's x is its last digit's left edge):
// the EP total's row and the five best EP's row below the panel's top, the best values'
// columns; the days left's plate and its figure's node.
constexpr float SEVS_ART_SCORE_DY = 4, SEVS_ART_BEST_DY = 34, SEVS_ART_BEST_PITCH = 32;
constexpr float sevs_art_best_ep_x(int i) { return SEVS_ART_PANEL_RECT.x + SEVS_ART_BEST_PITCH * float(i + 1) - 8; }
constexpr SevsArtRect SEVS_ART_DAYS_RECT = {20, 74, 60, 20};
constexpr float SEVS_ART_DAYS_X = 72;
// The team gauge, VOVA from the left, ZIV from the right: between the solo gauge's arrow and
// the operator. Each team's force under its end of the gauge, drawn right to left from its
// last digit (VOVA's last digit SEVS_ART_TEAM_FIGURE_IN in from the gauge's left end, ZIV's
// at the right end).
constexpr SevsArtRect SEVS_ART_TEAM_RECT = {60, 100, 184, 20};
constexpr float SEVS_ART_TEAM_FIGURE_IN = 20;
// The event battle's results: the battle's row (its top; the time's text node, the outcome
// word's node, the place's and the points' number nodes), the EP gained's box with its five
// digits (the ones at SEVS_ART_GETEP_X, each place PITCH to the left), the three plates
// (outcome, grade, performance) right of it and the practice plate left of the panel.
constexpr float SEVS_ART_BATTLE_ROW_Y = 162;
constexpr float SEVS_ART_TIME_X = 32, SEVS_ART_OUTCOME_X = 94, SEVS_ART_PLACE_X = 160, SEVS_ART_POINTS_X = 238;
constexpr SevsArtRect SEVS_ART_GETEP_RECT = {4, 179, 82, 16};
constexpr float SEVS_ART_GETEP_X = 78, SEVS_ART_GETEP_PITCH = 5;
constexpr SevsArtRect SEVS_ART_PLATE_RECT(int row) { return {88 + 54 * float(row), 179, 52, 16}; }
constexpr SevsArtRect SEVS_ART_PRACTICE_RECT = {46, 100, 32, 14};
// The prize exchange: button k's region at x = X + k * PITCH, y 76, 40 x 24 (the five left
// of the operator, under the balloon); the drawn prizes' cell (moved apart by the screen), the row under the
// cells with the points (their last digit's node), the tries' and the time's text nodes.
constexpr float SEVS_ART_PRIZE_X = 14, SEVS_ART_PRIZE_PITCH = 46;
constexpr SevsArtRect sevs_art_prize_button(int k) { return {SEVS_ART_PRIZE_X + SEVS_ART_PRIZE_PITCH * float(k), 76, 40, 24}; }
// A cell: its kind's band on top with the kind's word, the item's icon node under it left
// and its name's strip at the bottom (the name's text node on it).
constexpr SevsArtRect SEVS_ART_PRIZE_CELL_RECT = {130, 114, 60, 42};
constexpr SevsArtRect SEVS_ART_PRIZE_KIND_RECT = {132, 116, 56, 12};
constexpr SevsArtRect SEVS_ART_PRIZE_NAME_RECT = {132, 142, 56, 12};
constexpr SevsArtRect SEVS_ART_PRIZE_ROW_RECT = {4, 159, 240, 16};
constexpr float SEVS_ART_PRIZE_EP_X = 60, SEVS_ART_PRIZE_TRIES_X = 132, SEVS_ART_PRIZE_TIME_X = 214;
// The pick's result window behind the drawn cells (the outer cells reach 68 units to each
// side of the middle one), its title's band above them; the message strip left of the
// retry button.
constexpr SevsArtRect SEVS_ART_PRIZE_WINDOW_RECT = {56, 101, 208, 57};
constexpr SevsArtRect SEVS_ART_PRIZE_TITLE_RECT = {56, 101, 208, 12};
constexpr SevsArtRect SEVS_ART_PRIZE_MESSAGE_RECT = {4, 178, 122, 16};
constexpr SevsArtRect sevs_art_grown(SevsArtRect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }
// The scramble pages' rank gauge: the track (-100 at its left end, +100 at its right, the
// middle of the rank at its centre) filled from the left by the shown points, the rank's
// icon node left of it, the points' figure above its right end, the marks' words under it;
// the rank change's plate under the marks. It stands below the plate frame, in the screen's
// lower part, as the EP panel takes the middle.
constexpr SevsArtRect SEVS_ART_SCRM_GAUGE_RECT = {96, 262, 144, 10};
constexpr float SEVS_ART_SCRM_RANK_X = 80, SEVS_ART_SCRM_POINTS_X = 232, SEVS_ART_SCRM_POINTS_Y = 241;
constexpr SevsArtRect SEVS_ART_SCRM_CHANGE_RECT = {120, 285, 96, 14};
// The battle's rank points ("srankpoint_*"): the plate right of the track's end, the
// figure's node at its middle (whole pixels on the screen), and the figures' cells.
constexpr SevsArtRect SEVS_ART_SCRM_CHANGE_POINTS_RECT = {246, 256, 48, 16};
constexpr float SEVS_ART_SCRM_CHANGE_POINTS_X = 270, SEVS_ART_SCRM_CHANGE_POINTS_Y = 258;
// The scramble rows' figures (the ones' digit's node): the solo score and aether share (its
// decimals' node DECIMALS_DX right of it), the team's outcome word, score and lead; and the notice
// plate a practice or a dropped-out battle puts across the gauge.
constexpr float SEVS_ART_SCRM_SCORE_X = 100, SEVS_ART_SCRM_SHARE_X = 158, SEVS_ART_SCRM_DECIMALS_DX = 17;
constexpr float SEVS_ART_TSCRM_OUTCOME_X = 76, SEVS_ART_TSCRM_SCORE_X = 136, SEVS_ART_TSCRM_LEAD_X = 180;
constexpr SevsArtRect SEVS_ART_SCRM_INFO_RECT = {SEVS_ART_SCRM_GAUGE_RECT.x - 6, SEVS_ART_SCRM_GAUGE_RECT.y - 3,
                                                 SEVS_ART_SCRM_GAUGE_RECT.w + 10, 16};
constexpr int SEVS_ART_RANK_DIGIT_W = 14, SEVS_ART_RANK_DIGIT_H = 24, SEVS_ART_RANK_DIGIT_SIZE = 20;
// The ranking event's final result (scene 8): its backdrop, the date's row (the digits'
// nodes, 16 x 32 pixels each), the periods' rows and their columns.
constexpr SevsArtRect SEVS_ART_RANKING_BACK_RECT = {4, 76, 242, 116};
constexpr float SEVS_ART_RANKING_DATE_Y = 78, SEVS_ART_RANKING_MONTH_X = 70, SEVS_ART_RANKING_DAY_X = 92;
constexpr float SEVS_ART_RANKING_DIGIT = 5;  // 16 pixels
constexpr float SEVS_ART_RANKING_ROW_Y = 100, SEVS_ART_RANKING_ROW_PITCH = 30, SEVS_ART_RANKING_ROW_H = 26;
constexpr float SEVS_ART_RANKING_SCORE_X = 100, SEVS_ART_RANKING_PLACE_X = 150, SEVS_ART_RANKING_TIER_X = 136;
constexpr SevsArtRect SEVS_ART_OK_RECT = {250, 177, 50, 18};
constexpr SevsArtRect SEVS_ART_DECIDE_RECT = {190, 177, 50, 18};
constexpr SevsArtRect SEVS_ART_RETRY_RECT = {130, 177, 50, 18};

std::vector<AetWScene> sevs_art_layout_bank();
SprWriteBank sevs_art_sprite_bank();
// The next button's words (sprites "sevs_lbl_next", "sevs_lbl_next_off") where the frame
// shows them, and their pictures appended to a bank (romtool appends them to bank 18 last;
// clear without a font).
struct TextArtPlaced;
struct FitFont;
const std::vector<TextArtPlaced>& sevs_art_labels();
// The frame's consumption notices' words ("cons_sst", "cons_gp") on their plate between the
// credit panel and the time's plate.
constexpr SevsArtRect SEVS_ART_NOTICE_RECT = {220, 3, 35, 14};
const std::vector<TextArtPlaced>& sevs_art_notice_labels();
// The pages' titles (sprites 0x74..0x76 of bank 18: the event battle's results, the final
// results, the interim report) where the title node shows them; sevs_art_add_labels puts
// their pictures in those places.
constexpr uint32_t SEVS_ART_TITLE_FIRST = 0x74;
// The title's node on the header's title plate and its words' box, the mode select's event
// page's (the same frame): up to the results' next button, which stands over the plate's
// right part on the results' pages.
constexpr float SEVS_ART_TITLE_X = MS_EVENT_TITLE_X, SEVS_ART_TITLE_Y = MS_EVENT_TITLE_Y;
constexpr int SEVS_ART_TITLE_W = MS_EVENT_TITLE_W;
// The longest title ("イベントバトル結果", nine glyphs) ends inside the box at 13 pixels (at 14
// its last glyph was cut by the box's edge).
constexpr int SEVS_ART_TITLE_PX = 13;
static_assert(SEVS_ART_TITLE_W <= int((RSLT_ART_NEXT_RECT.x - SEVS_ART_TITLE_X) * SEVS_ART_SX), "the title ends before the next button");
const std::vector<TextArtPlaced>& sevs_art_titles();
bool sevs_art_add_labels(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The battle page's words (captions and the plates' words) where they stand, and the outcome
// words (won decisively .. not rated) the outcome node draws by their ids in bank 18.
const std::vector<TextArtPlaced>& sevs_art_battle_labels();
// Those of one composition (the scramble rows' captions, a notice's words), in their order.
std::vector<TextArtPlaced> sevs_art_comp_labels(const std::string& comp);
// The prize exchange's words: the five prizes' (on their buttons), the captions of the
// points, the tries and the time, and the OK, decide and retry buttons' words.
const std::vector<TextArtPlaced>& sevs_art_prize_labels();
const std::vector<TextArtPlaced>& sevs_art_outcome_words();
// The picks' result windows' titles ("win_char", "win_paint", "win_soz_metal", "win_soz_ena",
// "win_soz_rare") and the messages "mes1".."mes3" in that order, where they stand; their
// pictures appended to a bank (romtool: after every other sprite of bank 18).
const std::vector<TextArtPlaced>& sevs_art_result_words();
bool sevs_art_add_result_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The drawn prizes' kind words on their cells' bands (head, body and decoration parts, paint,
// material), in the cells' compositions' order.
const std::vector<TextArtPlaced>& sevs_art_cell_labels();
// The rank gauge's words: its caption, the marks (-100, 0, +100) under the track, then the
// rank change's plates (up, down, highest rank, no lower rank).
const std::vector<TextArtPlaced>& sevs_art_scramble_labels();
// The ranking result's words where they stand (the date's caption and units, each
// period's name and score caption) and the marks its nodes draw by id (the place's "位",
// the tiers 0..3); appended to bank 18 after every other sprite, the marks at their ids.
const std::vector<TextArtPlaced>& sevs_art_ranking_words();
const std::vector<TextArtPlaced>& sevs_art_ranking_marks();
constexpr uint32_t SEVS_ART_RANKING_MARK_IDS[5] = {0xDF, 0xDE, 0xDB, 0xDC, 0xDD};
bool sevs_art_add_ranking_words(SprWriteBank& bank, FitFont* (*font_of)(int file));
// The rank-point figures' glyphs in the common sprite bank (2) at the ids the figures draw,
// a set each for small (tier 0), middling and large gains and losses, in the set's ink;
// false without a font.
uint32_t sevs_art_rank_digit_ink(bool gain, int tier);
bool sevs_art_add_rank_digits(SprWriteBank& bank, FitFont* (*font_of)(int file));
constexpr uint32_t SEVS_ART_OUTCOME_IDS[5] = {0x26B, 0x275, 0x276, 0x27A, 0x277};
