// The frame the mode-select screens share on layout 0x120001: header, select-time plate,
// unlimited-time sign, title plate, the operator (idle loop, talk, touch reaction) and her
// balloon, the countdown warning, the consumption notice and the title text. Eleven slots in
// that order; the screen keeps them in its own object table. Main thread only.
#pragma once
#include <cstdint>

#include "screens/modeselect/ms_indicators.h"
#include "ui2d/aet_obj.h"

struct ModeSelectWork;

enum MsFrameSlot {
    MS_FRAME_HEADER, MS_FRAME_TIME, MS_FRAME_MUGEN, MS_FRAME_TITLE, MS_FRAME_OPE_LOOP, MS_FRAME_OPE_TALK,
    MS_FRAME_OPE_TOUCH, MS_FRAME_BALLOON, MS_FRAME_WARNING, MS_FRAME_CONSUMPTION, MS_FRAME_TITLE_TEXT,
    MS_FRAME_SLOTS
};

struct MsFrame {
    AetSlot* s = nullptr;  // MS_FRAME_SLOTS slots
    float voice_left = 0;  // frames of the operator's voice still to play
    bool closing = false;  // the closing parts were started (timer hold)
    MsCountdownWarning countdown{};
    MsConsumptionNotice consumption{};
};

// Sets the frame up: balloon text `balloon` (0..3), the title text's sprite, the operator's
// voice length in frames (0: she does not talk).
void ms_frame_begin(MsFrame& f, AetSlot* slots, ModeSelectWork* w, int balloon, uint32_t title_sprite, int voice_frames);
// One frame: the select time, the sign, the operator's talk (and a touch on her when
// `op_touched`), the countdown warning and the consumption notice; once the timer hold is
// set and `may_close`, the header, time, sign, title, operator and balloon play their
// closing parts once.
void ms_frame_update(MsFrame& f, ModeSelectWork* w, bool op_touched, bool may_close);
// The operator's idle loop has finished its closing part (or is absent).
bool ms_frame_operator_closed(const MsFrame& f);
