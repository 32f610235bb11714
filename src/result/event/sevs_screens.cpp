// The screen factory of the event reports.
#include "result/event/sevs.h"
#include "result/event/sevs_screens.h"

// Turns a screen number into a new screen object that the caller owns; the bool picks the solo or
// the team variant. Unknown numbers, such as the -1 of sevs_screen_for, give null, which
// make_screen and sevs_embed_open accept as no screen.
SEVSBase* sevs_screen_create(int number) {
    switch (number) {
    case SEVS_REPORT: return sevs_make_report(false);
    case SEVS_TEAM_REPORT: return sevs_make_report(true);
    case SEVS_END_RESULT: return sevs_make_end_result(false);
    case SEVS_TEAM_END_RESULT: return sevs_make_end_result(true);
    case SEVS_RESULT: return sevs_make_battle_result(false);
    case SEVS_TEAM_RESULT: return sevs_make_battle_result(true);
    case SEVS_PRIZE: return sevs_make_prize();
    case SEVS_RANKING_END_RESULT: return sevs_make_ranking_result();
    case SEVS_SCRM_RESULT: return sevs_make_scramble_result(false);
    case SEVS_TEAM_SCRM_RESULT: return sevs_make_scramble_result(true);
    default: return nullptr;  // the result screens are not built yet
    }
}
