// The notice feed display panel (the event and chat logs, the three notice lines with
// plates, "+" and combo effects, the medal decoration) and the installer of this module's
// battle HUD panels. Main thread only.
#pragma once
#include <cstdint>

struct BattleHudWork;

void notice_feed_setup(BattleHudWork* w);
void notice_feed_update(BattleHudWork* w);
void notice_feed_release(BattleHudWork* w);
void notice_feed_draw(BattleHudWork* w);

// The combo effect index of a notice's flag word, its composition (null: none), and the
// plate composition of its medal bits.
int feed_effect_index(uint32_t flags);
const char* feed_effect_comp(int index);
const char* feed_plate_comp(uint32_t flags);

// Registers the radio, notice feed, information panel and status banner panels with the
// battle HUD task.
