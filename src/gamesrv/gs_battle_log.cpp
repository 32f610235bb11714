// Battle log lines.
#include "gamesrv/gs_battle_log.h"

#include <cstdarg>
#include <cstdio>

#include "gamesrv/gs_battle.h"

namespace gsm {
namespace {

// Composes battle log lines and hands them to the sink. battle_log_tick runs first in a step with
// the remaining time and opens the CP and CORE categories once per period; battle_log_write then
// refuses those two while the flag is down and stamps accepted lines with the mode's remaining
// time.
const char* const kNames[] = {"NONE", "CP", "CORE", "CORED", "DOWN", "MACHINE"};

}  // namespace

void battle_log_tick(BattleLog& log, int32_t remaining_ms) {
    if (!gs_battle_mode()) return;
    log.tick = false;
    if (!log.enabled) return;
    const int32_t s = remaining_ms / 1000;
    // With period 5, 25400 ms gives second 25 and ticks; 25100 ms is still second 25, so
    // last_tick_second stops a repeat.
    if (s % log.period == 0 && s != log.last_tick_second) {
        log.last_tick_second = s;
        log.tick = true;
    }
}

int battle_log_write(BattleLog& log, int category, const char* format, ...) {
    if (!log.enabled || category < 0 || category > 5) return -1;
    if ((category == BTLG_CP || category == BTLG_CORE) && !log.tick) return -1;
    GsmBattle* b = gs_battle_mode();
    if (!b) return -1;
    log.started = true;
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    const int32_t rem = b->remaining_ms;
    char prefix[256];
    std::snprintf(prefix, sizeof prefix, "[BTLG::%s] <%04d.%1d> ", kNames[category], int(rem / 1000),
                  int(rem % 1000 / 100));
    if (log.sink) {
        char line[512];
        std::snprintf(line, sizeof line, "%s%s", prefix, text);
        log.sink(log.context, line);
    }
    return 0;
}

}  // namespace gsm
