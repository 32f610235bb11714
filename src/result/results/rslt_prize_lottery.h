// The prize lottery the battle and co-operative prize pages fill their boxes from, the
// box tiers and cues both play, adding an opened box to the player's stock, and the item
// node callbacks the prize pages share. Draws use the game generator. Main thread only.
#pragma once
#include <cstdint>

struct SprDraw;

struct LotteryRecord {
    int32_t material = 6;
    int32_t quantity = 1;
    int32_t cube_kind = 0;  // left to the union cube draw
};

// Fills `count` records; false (nothing written) for a null pointer, a negative count or a
// table index outside 0..37.
bool material_draw_prize(LotteryRecord* records, int count, int table, float quantity_factor, bool normal_only,
                         bool coop);
// Adds an opened box to the stock (ids above 34 ignored); what the limit keeps out is logged.
void prize_add_material(int quantity, int material);

struct PrizeBoxTier {
    const char* box;
    const char* plate_prefix;
    int32_t cue;
};
const PrizeBoxTier& prize_box_tier(int tier);  // held to 0..9
int32_t prize_grade_cue(int grade);           // grades 1..7 (held)
int32_t prize_quantity_cue(int quantity);     // quantities 1..5 (held)
// The quantity weights of a grade class 0..6 after the quantity factor (five percents).
void prize_quantity_weights(int grade_class, float factor, float out[5]);

bool material_name_text_cb(SprDraw* s, uintptr_t material);
bool material_icon_cb(SprDraw* s, uintptr_t material);
bool paint_item_icon_cb(SprDraw* s, uintptr_t item);
bool title_item_name_text_cb(SprDraw* s, uintptr_t item);
bool paint_item_name_text_cb(SprDraw* s, uintptr_t item);
// A paint's name: its item's display name, as the event prize exchange shows it (no table of
// paint names by icon index is loaded); null for an id that is not a paint.
const char* rslt_paint_item_name(uint32_t item);
bool emblem_item_name_text_cb(SprDraw* s, uintptr_t item);
// The play-bonus frames: ":count" in the bonus digits; the pooled emblem of a pool key.
bool bonus_count_digits_cb(SprDraw* s, uintptr_t count);
bool emblem_item_draw_cb(SprDraw* s, uintptr_t pool_key);
