// The avatar test screen (AVT TEST): assemble an avatar one part per category from the
// avatar data, move, scale, turn and flip it over a choice of backgrounds, and show it
// inside the game's own layouts (the display test). Tests drive the pieces directly.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct AvatarInst;
struct EmblemInst;
struct PadState;

constexpr int AVT_CATEGORIES = 6;
constexpr int AVT_LAYOUT_SLOTS = 34;
constexpr int AVT_NAME = 48;
constexpr uint16_t AVT_NO_ITEM = 0xFFFF;

struct AvtCategory {
    uint16_t* list;  // item ids (avatar part numbers), heap, null when empty
    uint16_t item;   // AVT_NO_ITEM: none
    int32_t index;   // -1: no part
    int32_t count;
    char name[AVT_NAME];
};

// The avatar draw record the screen hands to the avatar drawing.
struct AvtDrawParams {
    uint32_t flags;  // bit 0 flip, bit 28 edge line
    float pivot[2], trans[2], scale[2];
    float rot;  // radians
};

struct AvatarTestWork {
    int32_t view;  // 0 information, 1 help, 2 nothing
    uint8_t preset, display_test, layout_loaded;
    AvtDrawParams draw;
    int32_t sprite_bank;  // 256: none
    uint8_t entry;
    int32_t entry_count;
    char entry_name[AVT_NAME];
    int32_t bg_index;
    AvatarInst* avatars[AVT_CATEGORIES + 1];  // previews of categories 1..5; [6] the composite
    int32_t category;
    AvtCategory categories[AVT_CATEGORIES];
    AetSlot layouts[AVT_LAYOUT_SLOTS];
    EmblemInst* emblem;
};

// Characters are the avatar data's groups, preset sets its default part sets, items its
// parts (category = part kind, character = group).
int avttest_character_count();
int avttest_preset_count();

void avttest_init(void* work);
void avttest_update(void* work);
void avttest_exit(void* work);
void avttest_draw(void* work);
void avttest_select_entry(AvatarTestWork* w, int entry);
void avttest_load_chara(AvatarTestWork* w, int chara);
void avttest_load_preset(AvatarTestWork* w, int set);
void avttest_refresh_items(AvatarTestWork* w);
void avttest_rebuild_avatar(AvatarTestWork* w);
// One frame's selection and adjustment buttons (the update without the layouts and exit).
void avttest_step(AvatarTestWork* w, const PadState& pad);
// The display test's layouts, emblem and node callbacks (loaded once per screen).
void avttest_layout_open(AvatarTestWork* w);
void avttest_layout_close();
// The display test's live users (its shared memory is released with the last one).
int avttest_display_users();

// Node callbacks of the display test.
bool avttest_cb_avatar(SprDraw* s, uintptr_t v);
bool avttest_cb_avatar_plain(SprDraw* s, uintptr_t v);
bool avttest_cb_avatar_bubble(SprDraw* s, uintptr_t v);
bool avttest_cb_emblem(SprDraw* s, uintptr_t v);
bool avttest_cb_emblem_alt(SprDraw* s, uintptr_t v);
bool avttest_cb_ribbon(SprDraw* s, uintptr_t v);
bool avttest_cb_ribbon_small(SprDraw* s, uintptr_t v);
bool avttest_cb_sprite(SprDraw* s, uintptr_t v);
bool avttest_cb_sprite_tint(SprDraw* s, uintptr_t v);
bool avttest_cb_cutin_message(SprDraw* s, uintptr_t v);
bool avttest_cb_player_name(SprDraw* s, uintptr_t team);
bool avttest_cb_cutin_caption(SprDraw* s, uintptr_t v);
bool avttest_cb_rank_icon(SprDraw* s, uintptr_t team);
bool avttest_cb_region(SprDraw* s, uintptr_t team);
bool avttest_cb_player_name_small(SprDraw* s, uintptr_t team);
bool avttest_cb_street_name(SprDraw* s, uintptr_t team);
bool avttest_cb_balloon(SprDraw* s, uintptr_t team);
bool avttest_cb_balloon_long(SprDraw* s, uintptr_t team);
bool avttest_cb_number(SprDraw* s, uintptr_t v);
// The team colour of the display test's texts (team below 0 reads 0, above 1 reads 1).
uint32_t avttest_team_colour(int team);
