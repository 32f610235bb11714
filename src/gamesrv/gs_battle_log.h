// The battle mode's log: one line per notable event, stamped with the remaining
// battle time and a category. Lines go to an attached sink; with none (the program
// attaches none) they are composed and dropped.
#pragma once
#include <cstdint>

namespace gsm {

enum BattleLogCategory : int { BTLG_NONE = 0, BTLG_CP, BTLG_CORE, BTLG_CORED, BTLG_DOWN, BTLG_MACHINE };

using BattleLogSink = void (*)(void* context, const char* line);

struct BattleLog {
    BattleLogSink sink = nullptr;
    void* context = nullptr;
    bool enabled = true;
    bool started = false;
    int32_t last_tick_second = -1;
    bool tick = false;
    int32_t period = 5;
};

void battle_log_tick(BattleLog& log, int32_t remaining_ms);
// 0 when a line was composed, -1 when refused. No battle mode: refused.
int battle_log_write(BattleLog& log, int category, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace gsm
