// The display of the two radio channels (avatar, name, spoken line and order plate in
// the friend, enemy or ace style) and of the centre announcement (operator portrait,
// expression, talking mouth, name plate and text). Main thread only.
#pragma once
#include <cstdint>

struct BattleHudWork;
struct SprDraw;

constexpr uint32_t kRadioLayout = 0x20013;
constexpr uint32_t kAnnounceLayout = 0x2000E;

void radio_display_setup(BattleHudWork* w);
void radio_display_update(BattleHudWork* w);
void radio_display_release(BattleHudWork* w);
void radio_display_draw(BattleHudWork* w);

// Row names of a channel (0, 1) by side: 0 friend, 1 enemy, 2 ace. which: 0 base, 1 attack,
// 2 support, 3 occupation plate, 4 avatar node, 5 text node, 6 name node, 7..9 the order
// text nodes.
const char* radio_row_name(int channel, int side, int which);
// The order plate of an order type: 2 occupation, 3 support, else attack (1..3).
int radio_order_plate(int order_type);
// The announcement's side: 2 (neutral) in co-operative and kind-5 battles, else the team.
int announce_side(int team);
// Slot compositions of the announcement (slot 0..4) for side and expression; slot 4 is
// null without the flag.
const char* announce_comp(int slot, int side, int expression, bool flag, char* buf, int size);

bool radio_draw_avatar(SprDraw* sprite, uintptr_t channel);
bool radio_draw_text(SprDraw* sprite, uintptr_t channel);
bool radio_draw_order(SprDraw* sprite, uintptr_t channel);
bool radio_draw_name(SprDraw* sprite, uintptr_t channel);
bool announce_draw_text(SprDraw* sprite, uintptr_t unused);
