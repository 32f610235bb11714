// Results mode 8, the co-operative experience page, and its counting: the experience
// count-up, the gauge that runs through as many union levels as the experience reaches (with a
// level-up per level), the difficulty gauge and the record's time figures. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "result/results/rslt_work.h"

// Experience from level index k to k + 1: 210 + 30 k for 0..998; -1 (no next level) outside.
int coop_exp_need(int level);
// Whole seconds as the record shows them: minutes capped at 99, seconds 0..59; a negative
// time gives -1 for both.
void coop_exp_split_time(int seconds, int* minutes, int* secs);

// The page's digit tables: which sprite draws a character of a figure (0: nothing). A blank
// (' ') takes the table's blank sprite; ':' and '-' its mark sprite.
enum CoopExpDigits : int {
    COOP_DIGITS_GETEXP = 0,   // "getexp_*_DM"
    COOP_DIGITS_GETEXPL,      // "getexpl_*_DM"
    COOP_DIGITS_BONUS,        // "bonusexp_*_DM"
    COOP_DIGITS_BONUSL,       // "bonusexpl_*_DM" (no sprites)
    COOP_DIGITS_MINUTES,
    COOP_DIGITS_SECONDS,
    COOP_DIGITS_SCORE,
    COOP_DIGITS_COUNTS,
    COOP_DIGITS_LEVEL0,
    COOP_DIGITS_LEVEL1,
    COOP_DIGITS_EXP,
    COOP_DIGITS_TABLES
};
uint32_t coop_exp_digit_sprite(int table, char c);
uint32_t coop_exp_dash_sprite();  // a negative time's mark
// The character of place `place` (0 = ten thousands .. 4 = units) of a figure printed "%*d" in
// `places` places (values held to fit).
char coop_exp_place_char(int value, int places, int place);
// The record's sprites: the difficulty mark (class held to 0..3), the outcome (none when the
// result is void or the flow's flag 0x10000 is set).
uint32_t coop_exp_difficulty_sprite(int difficulty);
uint32_t coop_exp_outcome_sprite(bool won, bool decided, bool none);

// The own player's kill counts as the record shows them: aces, special units, other units
// (0..999) and drones (0..9999).
void coop_exp_kill_counts(int out[4]);

// The order phases as the record shows them: each phase's time (whole seconds) and count (held
// to 99), both -1 when the phase did not happen; the total time when both have one, else -1.
struct CoopOrderPhase;
struct CoopExpPhaseFigures {
    int32_t time[2] = {-1, -1}, count[2] = {-1, -1};
    int32_t total = -1;
    bool second_happened = false;
};
CoopExpPhaseFigures coop_exp_phase_figures(const CoopOrderPhase phases[2]);
// The core break grade: none when the result is void (or the play ran out), the second phase did
// not happen or the enemy side's core gauge is unknown (negative); else by the gauge 0..1.
uint32_t coop_exp_core_break_sprite(bool none, bool second_happened, float gauge);

struct CoopExpInputs {
    int32_t gained = 0;        // experience gained
    int32_t into_after = 0;    // experience into the level after the battle
    int32_t into_before = 0;   // experience into the level before
    int32_t level_after = 0, level_before = 0;  // indexes
    int32_t bonus = 0;         // order bonus experience
    int32_t cap = 0;           // level cap (the rule's maximum union level - 1)
    bool no_gauge = false;     // play types 3..5 or solo
};

struct CoopExpRun {
    int32_t gained = 0, shown = 0, count_frames = 0, count_length = 0;
    int32_t bonus = 0;
    int32_t before = 0, after = 0, level = 0, into = 0, needed = 0;
    int64_t total = 0, progress = 0;
    int32_t gauge_frames = 0, gauge_length = 0;
    uint8_t no_exp = 0, final_reached = 0, at_max = 0;
    int32_t level_ups = 0;     // level-up banners raised
    int32_t voice_at = -1;     // the level-up after which the level-up voice plays (the last)

    void begin(const CoopExpInputs& in);
    // One frame of the count-up (phase 4); true once complete.
    bool count_step(int frames);
    // One frame of the gauge (phase 5); true once complete.
    bool gauge_step(int frames);
    // The player's skip: every figure at its final value.
    void complete();

private:
    int32_t into_after_ = 0, cap_ = 0;
    bool no_gauge_ = false;
    void level_up();
};

// The co-operative record as the page reads it from this cabinet's score record's result
// block (the co-op experience and level after and before, the grade sums as the difficulty
// gauge values, the played time); false without a record.
bool coop_exp_inputs_from_result(const uint8_t* block, int cap, bool no_gauge, CoopExpInputs& out,
                                 float* gauge_before, float* gauge_after, float* played_s);

class RsltModeCoopExp : public RsltModeBase {
public:
    void begin(RsltWork* w) override;
    bool update(RsltWork* w) override;
    void end(RsltWork* w) override;
    void draw(RsltWork* w) override;

    int32_t phase = 0;
    AetSlot layers[18]{};
    CoopExpRun run;
    float ratio_before = 0, ratio_after = 0, ratio_shown = 0;
    int32_t diff_frames = 0, diff_length = 0;
    int32_t wait = 0;
    // Frames since the record began to play: its frame 100 when the record animation is
    // missing or shorter.
    int32_t record_frames = 0;
    uint8_t banner = 0, new_items = 0, voice_played = 0, record_cued = 0;
    int32_t held[3] = {0, 0, 0};  // count-up, gauge and difficulty cues while held (their ids)
    int32_t diff_cue = 0;
    float played_s = -1;
    CoopExpPhaseFigures phase_figures;
    // Node values (their callbacks read them through the user word).
    uintptr_t exp_nodes[10] = {}, bonus_nodes[6] = {}, level_nodes[2] = {}, exp_numbers[2] = {};
    uintptr_t record_nodes[16] = {};
    void set_figures();
    // Ours (tests): the level-up voices played, the banners raised.
    int32_t voices = 0, banners = 0, new_item_banners = 0;
    // Items available but not owned (ids in order), and whether a union level makes one of
    // them buyable.
    std::vector<uint16_t> unlockables;
    void coop_exp_collect_unlockables();
    bool coop_exp_level_unlocks(int level) const;

private:
    void raise_new_items();
    void hold_cue(int index, int32_t cue, bool running);
    void skip();
};
