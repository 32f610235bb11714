// The enemies' current phase as their event schedule keeps it, for the HUD's co-op rules: an
// opening (ENE_EV_OPENING) or main (ENE_EV_MAIN) event from `start` ms lasting `duration` s,
// applied as the game server's forms would be. ENE_EV_NONE leaves the enemies without a list.
#pragma once
#include <cstdint>

#include "enemy/ene_event.h"

inline void set_enemy_phase(int type, uint32_t start = 0, int duration = 0) {
    ene_situation_free();
    if (type == ENE_EV_NONE) return;
    ene_situation_reset(nullptr);
    EneEvent e;
    e.key = uint8_t(type == ENE_EV_OPENING ? 1 : 2);
    e.type = type;
    e.state = e.request_state = 2;
    e.start = e.finish = start;
    e.duration = int16_t(duration);
    ene_event_apply(e);
}
