// The event screens by number (see sevs.h): each file builds its screens' objects.
#pragma once
#include <cstddef>
#include <cstdint>

class SEVSBase;

SEVSBase* sevs_make_report(bool team);      // screens 0 (solo) and 3 (team)
SEVSBase* sevs_make_end_result(bool team);  // screens 1 (solo) and 4 (team)
SEVSBase* sevs_make_battle_result(bool team);  // screens 2 (solo) and 5 (team)
SEVSBase* sevs_make_prize();                   // screen 9
SEVSBase* sevs_make_ranking_result();          // screen 8
SEVSBase* sevs_make_scramble_result(bool team);  // screens 6 (solo) and 7 (team)
// "hh:mm〜hh:mm" of a ranking period window (hour << 8 | minute); hours of 6 or less count on.
void sevs_period_text(uint16_t start, uint16_t end, char* out, size_t size);
