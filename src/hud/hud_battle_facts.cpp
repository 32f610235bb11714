// The neighbours' facts the battle HUD reads before their owners keep them.
#include "hud/hud_battle_facts.h"

namespace {
HudBattleFacts g_facts;
}

HudBattleFacts& hud_battle_facts() { return g_facts; }
void hud_battle_facts_reset() { g_facts = HudBattleFacts{}; }
