// Results mode 0: the battle's record list (the player record window task) inside the
// frame and, when the room offers one, the rematch choice with its ten-second countdown.
// Main thread only.
#pragma once
#include <cstdint>

#include "result/results/rslt_work.h"

class RsltModeGeneral : public RsltModeBase {
public:
    void begin(RsltWork* w) override;
    bool update(RsltWork* w) override;
    void end(RsltWork* w) override;
    void draw(RsltWork* w) override;

    AetSlot slots[6] = {};  // rematch_win, time_base2, btn_mission, btn_black_error, rematch_difficulty, rematch_info
    int32_t state = 0;      // 0 offer open, 1 choice made, 2 choice closed, 3 waiting, 4 wiping, 5 done
    RsltButton rematch_btn = {};
    RsltButton cancel_btn = {};
    // Our own: the closing segments were started.
    uint8_t closing = 0;
};

bool rslt_cb_countdown(SprDraw* s, uintptr_t seconds);
bool rslt_cb_error_icon(SprDraw* s, uintptr_t kind);
bool rslt_cb_difficulty_icon(SprDraw* s, uintptr_t level);
uint32_t rslt_error_icon_sprite(int kind);
