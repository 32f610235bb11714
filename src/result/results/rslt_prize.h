// Results mode 2, the battle prize page: the boxes the battle earned fall, the player opens
// them by touch (the rest open by themselves after 11 s), each opened box adds its material
// at once; then the info panels run, a scan-bonus campaign may be granted and the wipe
// covers the screen. Main thread only.
#pragma once
#include <cstdint>

#include "result/results/rslt_info.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_prize_cells.h"
#include "result/results/rslt_prize_plan.h"
#include "result/results/rslt_work.h"

constexpr uint32_t PRIZE_LAYOUT = 0xA0000;
constexpr int PRIZE_CELLS = 18;

using PrizeCell = PrizeBoxCell;

class RsltModePrize : public RsltModeBase {
public:
    void begin(RsltWork* w) override;
    bool update(RsltWork* w) override;
    void end(RsltWork* w) override;
    void draw(RsltWork* w) override;

    int32_t page = 0, sub = 0;
    int32_t voice_state = 0;
    float voice_timer = 0;
    uint8_t page_done = 0;
    PrizePlan plan;
    int32_t remaining = 0;
    int32_t last_opened = -1;
    uint8_t scan_plays = 0;
    char date_text[256] = {};
    char tickets[5][256] = {};
    int32_t ticket_count = 0;
    uint16_t needs[35] = {};
    PrizeCell cells[PRIZE_CELLS];
    AetSlot layers[12]{};
    AetSlot stock[32]{};
    char stock_text[32][16] = {};
    int32_t help_timer = 0;
    uint8_t show_skipped = 0, layers_made = 0;

    RsltRankingBattleInfo ranking;
    RsltTokenBattleInfo token;
    RsltChipDevelopInfo chip;
    RsltUnlockInfo unlock;
    RsltFirstWinBonusInfo first_win;
    RsltPlayBonusInfo play_bonus;
    RsltWarningInfo warning;

    // Ours: how often boxes reached the stock, and the pass cues (tests).
    int32_t adds = 0;
    int32_t opened_materials[PRIZE_CELLS] = {};

    void open_cell(int i, bool with_cues);
    void page_show(RsltWork* w);
    void page_pick(RsltWork* w);
    void page_auto_open(RsltWork* w);
    void page_reveal(RsltWork* w);
    void page_panel(RsltWork* w, RsltInfoPanel& p, int next);
    void page_scan_bonus(RsltWork* w);
    void page_wipe(RsltWork* w);
    void end_show(RsltWork* w, bool completed);
    void start_doubleup();  // the double-up chance plays in and the counter stops again
    void cells_step();
    void stock_step();
    void voice_step();
    int after_reveal() const;
    int after_ranking() const;
    int after_token() const;
};

// The boost-ticket texts of a boost list (at most 5): kind 5 "%s＋%d個", kinds 0, 1 and 4
// "%s×%.2f倍"; kinds 2 and 3 give none.
int prize_boost_texts(char out[5][256]);
