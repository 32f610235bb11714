// Results mode 1: the class points page. A gauge runs from the old to the new class
// points between the class's borders, the breakdown and the battle's key figures are
// shown, and when a border was crossed the page writes the new class (class byte, ace
// level, points, exemption and mission) into the player's data and shows the change.
// Main thread only.
#pragma once
#include <cstdint>

#include "result/results/rslt_work.h"

struct SprDraw;
struct PopupWindow;

// What the page reads of the battle: this cabinet's score record's class-points result.
struct RsltRankRecord {
    int32_t base = 0;         // the base change (the total without the bonuses)
    int32_t total = 0;        // the total change
    int32_t start_points = 0; // class points before the battle
    uint8_t class_up = 0, class_set = 0;
    int32_t new_class = 0;    // with class_set
    uint8_t ace_up = 0, ace_down = 0;
    float battle_seconds = 0;
    float ratio1 = 0, ratio2 = 0;
    int32_t win_bonus = 0, revenge = 0, five_wins = 0, mvp = 0, cp_bonus = 0;
    int32_t revenge_count = 0, five_win_count = 0;  // the figures behind the two flags
    int32_t penalty = 0;      // the halved part of a penalty (negative when halved)
    int32_t mission_result = 0;  // the class-check mission: 1 success, -1 failed, 0 running or none
    uint8_t mission_untimed = 0;
    // The ace bonus: kind 1 or 2 (0 none), its plus flag and value (`rslt_ace_bonus`).
    int32_t ace_bonus_kind = 0, ace_bonus_value = 0;
    uint8_t ace_bonus_plus = 0;
    // The class-check mission's lines: per target whether the battle achieved it, its grade
    // (1..4), the current value; the mission row and its time in seconds.
    uint8_t line_marked[3] = {};
    int32_t line_grade[3] = {}, line_value[3] = {};
    int32_t mission_row = 0;
    int32_t mission_seconds = 0;
    int32_t mission_badges = 0;  // badges the mission gives (0..10)
    int32_t mission_points = 0;
};
// Reads this cabinet's record from the scoring module; false when there is none.
bool rslt_rank_read_record(RsltRankRecord& out);

class RsltModeRank : public RsltModeBase {
public:
    void begin(RsltWork* w) override;
    bool update(RsltWork* w) override;
    void end(RsltWork* w) override;
    void draw(RsltWork* w) override;

    AetSlot slots[56] = {};
    int32_t sub_page = 0;  // 0 main, 1 mission notice, 2 class change, 3 ace level, 4 mission result,
                           // 5 mission progress, 6 mission failed, 7 done
    int32_t step = 0;
    uint8_t skip = 0;
    int32_t point_kind = 0;
    int32_t cls = 0, cls_before = 0, class_cap = 19;
    int32_t ace = 0, ace_before = 0;
    int32_t upper = 0, lower = 0, promo_mission = 0, follow_a = 0, follow_b = 0;
    float target_ratio = 0, shown_ratio = 0, ratio_step = 0;
    int32_t target_points = 0, gain = 0, shown_points = 0, bar_range = 1;
    uint8_t rated_win = 0, special_win = 0, ace_bonus = 0, half_penalty = 0, half_text = 0, exempt = 0;
    uint8_t moving = 0;
    RsltRankRecord rec;
    // Our own: the class change was written for this page (it is written once), the wipe
    // was started, the gauge's held sound runs.
    uint8_t committed = 0;
    uint8_t wiping = 0;
    uint8_t gauge_sound = 0;
    uint8_t started = 0;
    uint8_t skipped_shown = 0;
    uint8_t weapon_change = 0;  // a class drop reset the equipped weapons
    int32_t cues[10] = {};  // the animation sounds scheduled by the main sub-page
    int32_t cue_count = 0;
    int32_t held_cue = 0;     // the gauge's held looping sound (0 none)
    float glow = 1.0f;        // the target glow's opacity (slot 1)
    uint8_t glow_made = 0, rest_made = 0;
    uint8_t rose = 0;         // the class change was a rise
    uint8_t voice_played = 0; // the rise overlay played from "voice" to "point"
    uint8_t notice_flag = 0;  // sub-page 4 shows the notice
    int32_t badges_shown = 0, badge_timer = 0;
    int32_t shown_ace = 0;    // the ace level sub-page 3 shows
    PopupWindow* notice = nullptr;
    char notice_text[256] = {};  // the notice's string, kept while the window shows it
    void schedule(int32_t cue, int frames);
    void make_breakdown();
    void make_bonus_plates();

    // The sub-page the main page chooses once the gauge has reached its target (7: none).
    int choose_next() const;
    // The class change of sub-page 2; false when nothing changes.
    bool commit_class_change(RsltWork* w);
    bool commit_ace_change();
    void commit_promotion_mission();
    void commit_mission_failed();
    void release_gauge_sound();
    bool finished_overlay(RsltWork* w);
    // The mission sub-pages (1, 3..6) and the main page's glow, gauge faces and ace bonus.
    void make_rest_slots();
    void step_glow();
    void make_mission_lines(bool result);
    bool lines_finished() const;
    void make_badges(bool all);
    bool open_notice(uint32_t text, uint32_t flags);
    // 0 open, 1 answered and closed (or none).
    int step_notice();
    void close_notice();
    int run_sub_page(RsltWork* w, bool& wipe);
};

// The class change overlay on frame slots 12..15 and its close.
void rslt_rank_change_show(RsltFrame* f, int new_class, int old_class, bool class_max, bool weapon_change);
void rslt_rank_change_finish(RsltFrame* f);
// The class badge's sprites (group letter, grade mark, number): how many of out[3] are set.
int rslt_class_badge_sprites(int cls, uint32_t out[3]);
// Sprite ids of the large class icons (the change overlay) and of the second class-icon table.
uint32_t rslt_large_class_icon(int cls);
uint32_t rslt_class_icon2_sprite(int cls);
// The ace bonus plate of the class page's slot 11 ("" none) and its sound.
const char* rslt_ace_bonus_comp(int kind, bool plus, bool two, int32_t* cue);
// Whether the breakdown shows an ace bonus plate: kind 1, or kind 2 with its plus flag.
bool rslt_ace_bonus_shown(int kind, bool plus);

// The stores the class change made for the battle of `battle_key`; the class page writes
// once per battle (a second page for the same battle only shows). Tests reset it.
void rslt_rank_reset_battle_guard();

// The class points page's node callbacks.
bool rslt_cb_points4(SprDraw* s, uintptr_t points);    // "%4d", -999..9999
bool rslt_cb_number18(SprDraw* s, uintptr_t value);
bool rslt_cb_time(SprDraw* s, uintptr_t min_sec);      // minutes low 16 bits, seconds high
bool rslt_cb_class_name(SprDraw* s, uintptr_t cls);
bool rslt_cb_ace_level(SprDraw* s, uintptr_t level);
bool rslt_cb_num_or_void(SprDraw* s, uintptr_t value);
bool rslt_cb_outcome_icon(SprDraw* s, uintptr_t);
uint32_t rslt_outcome_icon_sprite(bool is_void, bool no_points, bool won, int factor);
bool rslt_cb_class_badge(SprDraw* s, uintptr_t cls);
bool rslt_cb_class_icon2(SprDraw* s, uintptr_t cls);
bool rslt_cb_score_text(SprDraw* s, uintptr_t line_and_row);  // line 0..2 | mission row << 8
bool rslt_cb_num(SprDraw* s, uintptr_t value);
bool rslt_cb_num_nonneg(SprDraw* s, uintptr_t value);
bool rslt_cb_num2a(SprDraw* s, uintptr_t value);
bool rslt_cb_num2b(SprDraw* s, uintptr_t value);
