// The counting of the co-operative experience page: the experience count-up, the gauge that
// runs through as many union levels as the experience reaches (with a level-up per level),
// and the record's time figures. The page's layers are not built yet; this is its model.
// Main thread only.
#pragma once
#include <cstdint>

// Experience from level index k to k + 1: 210 + 30 k for 0..998; -1 (no next level) outside.
int coop_exp_need(int level);
// Whole seconds as the record shows them: minutes capped at 99, seconds 0..59; a negative
// time gives -1 for both.
void coop_exp_split_time(int seconds, int* minutes, int* secs);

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
