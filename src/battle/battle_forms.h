// The battle as a whole, above its subsystems: which of them takes a received form. The
// network session reaches it through its imports (GamenetImports: hand_form, hand_player_form).
#pragma once
#include "gamenet/gamenet_imports.h"

class AbstractNetForm;
struct NetSource;

// A player form goes to the player records (from the station that announced the player)
// and, for an event form, to the HUD's event characters and co-op timer notice.
void battle_hand_player_form(NetSource source, AbstractNetForm& f);
// A form of one of the battle's systems goes to the system that owns it; the forms of
// systems with no owner yet are dropped.
void battle_hand_form(NetGameSystem system, AbstractNetForm& f);
