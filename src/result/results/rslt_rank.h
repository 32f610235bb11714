// Results mode 1: the class points page. A gauge runs from the old to the new class
// points between the class's borders, the breakdown and the battle's key figures are
// shown, and when a border was crossed the page writes the new class (class byte, ace
// level, points, exemption and mission) into the player's data and shows the change.
// Main thread only.
#pragma once
#include <cstdint>

#include "result/results/rslt_work.h"

struct SprDraw;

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
    void schedule(int32_t cue, int frames);
    void make_breakdown();
    void make_bonus_plates();

    // The sub-page the main page chooses once the gauge has reached its target (7: none).
    int choose_next() const;
    // The class change of sub-page 2; false when nothing changes.
    bool commit_class_change(RsltWork* w);
    bool commit_ace_change();
    void commit_promotion_mission();
    bool finished_overlay(RsltWork* w);
};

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
