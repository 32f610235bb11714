// Results mode 9, the co-operative prize page: up to twelve boxes from prize tables chosen by
// the co-operative difficulty, each opened by touch and added to the stock at once; a box may
// hold a union cube whose stamps fly onto the stamp card; then the bonus stamps, the card
// rewards, the info panels and the wipe. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "result/results/rslt_info.h"
#include "result/results/rslt_prize_cells.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_stamp_card.h"
#include "result/results/rslt_work.h"

constexpr int COOP_PRIZE_CELLS = 12;

// The co-operative record's bonus-box factor (the player's participation in the battle) and
// its order, difficulty and rare-boss bonus stamps (the second order value, the difficulty
// bonus and the variant bonus), as the scoring wrote them into the score record's result block.
void coop_prize_record_fields(const uint8_t* block, float* factor, int32_t stamps[3]);

struct CoopPrizeInputs {
    int winner = 255;           // battle-result summary (255: none)
    bool decided = false;       // the summary's flag bit 2
    int own_team = -1;
    bool own_missing = false;   // no own player or no record
    uint32_t flow_flags = 0;
    int play_type = 1;
    uint32_t rule_flags = 0;
    int difficulty = 0;         // the rule's difficulty, a signed byte
    bool void_result = false;   // rslt_is_result_void
    bool void_mark = false;     // the own player's void mark
    int32_t score_sum = 0;      // the three score categories
    float bonus_factor = 0;
    int32_t bonus_stamps[3] = {0, 0, 0};
};

struct CoopPrizePlan {
    uint8_t won = 0, no_cube = 0;
    uint8_t raw_break = 0, raw_sp_break = 0;
    uint8_t break_chance = 0, doubleup = 0, union_chance = 0, sp_break = 0, sp_doubleup = 0, sp_union = 0;
    int32_t union_stamps = 0, order_stamps = 0, difficulty_stamps = 0, rare_stamps = 0;
    int32_t score_boxes = 0, bonus_boxes = 0, total = 0, remaining = 0;
    int32_t d = 0, table = 0, tier = 0;
};

CoopPrizePlan coop_prize_plan(const CoopPrizeInputs& in);
CoopPrizeInputs coop_prize_inputs();

// Gives each of the 12 records a cube kind; false (nothing written) without records or for a
// class above 3. `random` draws 0..32767 (the game generator by default).
bool union_cube_draw(int d, LotteryRecord* records, float factor, bool practice, bool reduced,
                     const std::function<int()>& random = nullptr);

bool coop_grade_mark_cb(SprDraw* s, uintptr_t grade);
bool coop_wish_mark_cb(SprDraw* s, uintptr_t on);
bool coop_quantity_badge_cb(SprDraw* s, uintptr_t quantity);
// Packed value: style in the low 16 bits, count in the high 16 bits.
bool coop_counter_digits_cb(SprDraw* s, uintptr_t packed);
bool coop_reward_count_cb(SprDraw* s, uintptr_t packed);
uintptr_t coop_pack(int count, int style);
// The sprites those two draw: a counter's digit 0..9 and a reward count 0..4 of style 0 or 1
// (0 outside those ranges).
uint32_t coop_prize_digit_sprite(int style, int digit);
uint32_t coop_prize_reward_sprite(int style, int count);

struct CoopPrizeCell : PrizeBoxCell {
    int32_t cube = 0;
    int32_t cube_delay = 0;
    int32_t mark_state = 0;  // cube mark: 0 idle, 1 counting down, 2 shown
    AetSlot cube_layer{}, mark{};
};

class RsltModeCoopPrize : public RsltModeBase {
public:
    void begin(RsltWork* w) override;
    bool update(RsltWork* w) override;
    void end(RsltWork* w) override;
    void draw(RsltWork* w) override;

    int32_t page = 0, sub = 0;
    uint8_t page_done = 0;
    CoopPrizePlan plan;
    int32_t remaining = 0;
    int32_t last_opened = -1;
    int32_t help_timer = 0;
    StampCard card;
    CoopPrizeCell cells[COOP_PRIZE_CELLS];
    uint16_t needs[35] = {};
    AetSlot layers[17]{};
    char ticket[256] = {};
    char time_text[16] = {};
    SeedAwardList rewards;
    SeedAwardWindow window;
    uint8_t show_reached_end = 0, layers_made = 0, bonus_stored = 0;

    RsltChipDevelopInfo chip;
    RsltUnlockInfo unlock;
    RsltFirstWinBonusInfo first_win;
    RsltWarningInfo warning;

    // Ours (tests): boxes that reached the stock, cube cues, card rewards paid.
    int32_t adds = 0, cube_cues = 0, rewards_paid = 0;

    void open_cell(int i, bool with_cues, int cube_delay);
    void coop_prize_page_show(RsltWork* w);
    void coop_prize_page_pick(RsltWork* w);
    void coop_prize_page_auto_open(RsltWork* w);
    void coop_prize_page_reveal(RsltWork* w);
    void coop_prize_page_bonus_stamps(RsltWork* w);
    void finish_bonus_stamps(int from);
    void coop_prize_page_card_reward(RsltWork* w);
    void page_panel(RsltInfoPanel& p, int next);
    void coop_prize_page_wipe();
    void end_show(RsltWork* w);
    void cells_step();
    void show_rewards();
    int after_card() const;
};
