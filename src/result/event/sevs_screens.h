// The event screens by number (see sevs.h): each file builds its screens' objects.
#pragma once

class SEVSBase;

SEVSBase* sevs_make_report(bool team);      // screens 0 (solo) and 3 (team)
SEVSBase* sevs_make_end_result(bool team);  // screens 1 (solo) and 4 (team)
SEVSBase* sevs_make_battle_result(bool team);  // screens 2 (solo) and 5 (team)
SEVSBase* sevs_make_prize();                   // screen 9
