// Node draw callbacks of the customise layouts: a "..._DM" node gets one of these with a
// 32-bit value and draws text or sprites in place of its placeholder. Values carrying two
// numbers pack them as (high << 16) | low. The texts come from cstm_node_text, which the
// text callbacks draw (false: nothing to draw). Main thread, inside the layout draw.
#pragma once
#include <cstddef>
#include <cstdint>

struct SprDraw;

enum class CstmText : int {
    Balloon, PartBuyLabel, ArmsBuyLabel, WeaponClassName, Number, Gp, Percent, Page, StockCount, StockCountDev,
    GpNotice, SetBonus, ChipCapacity, ChipProgress, MaterialName, MaterialFamily, MaterialValue, MaterialRarity,
    ExchangeDeadline, Achievement, ChipCost,
};
// The text a text callback draws for `value` and, where the callback fixes one, its ARGB
// colour (left unchanged otherwise). False when the callback draws nothing.
bool cstm_node_text(CstmText kind, uintptr_t value, char* out, size_t cap, uint32_t* colour = nullptr);
// The seconds the count digits show for a time in frames (0..99).
int cstm_node_count_seconds(int32_t frames);

// Sprite callbacks.
bool cstm_node_sprite(SprDraw* s, uintptr_t sprite_id);
bool cstm_node_sprite_plain(SprDraw* s, uintptr_t sprite_id);
bool cstm_node_web_brand_icon(SprDraw* s, uintptr_t);
bool cstm_node_seed_brand_icon(SprDraw* s, uintptr_t);
bool cstm_node_new_mark(SprDraw* s, uintptr_t);
bool cstm_node_emblem_none(SprDraw* s, uintptr_t);
bool cstm_node_class_icon(SprDraw* s, uintptr_t cls);
bool cstm_node_voice_pitch_icon(SprDraw* s, uintptr_t item);
bool cstm_node_material_icon(SprDraw* s, uintptr_t counter);
bool cstm_node_exchange_icon(SprDraw* s, uintptr_t index);
bool cstm_node_sprite_placed(SprDraw* s, uintptr_t sprite_id);
bool cstm_node_sprite_at_node(SprDraw* s, uintptr_t sprite_id);
bool cstm_node_arms_icon(SprDraw* s, uintptr_t item);
bool cstm_node_arms_stars(SprDraw* s, uintptr_t item);
bool cstm_node_arms_type_icon(SprDraw* s, uintptr_t item);
bool cstm_node_arms_type_name(SprDraw* s, uintptr_t item);
bool cstm_node_arms_class_icon(SprDraw* s, uintptr_t item);
bool cstm_node_arms_class_label(SprDraw* s, uintptr_t item);
bool cstm_node_arms_category_en(SprDraw* s, uintptr_t item);
bool cstm_node_arms_category_name(SprDraw* s, uintptr_t item);
bool cstm_node_colour_swatch(SprDraw* s, uintptr_t item);
bool cstm_node_exchange_counter_icon(SprDraw* s, uintptr_t index);
// (item id << 16) | avatar character 0..20: the skin mark of an avatar part, if it has one.
bool cstm_node_avatar_slot_mark(SprDraw* s, uintptr_t value);
// The skin-mark sprite of an avatar item for a character, -1 for none.
int32_t cstm_skin_mark_sprite(uint32_t item, int chara);
// Number callbacks.
bool cstm_node_count_digits(SprDraw* s, uintptr_t frames);
bool cstm_node_weight_diff(SprDraw* s, uintptr_t diff);
bool cstm_node_seed_count(SprDraw* s, uintptr_t value);
// Text callbacks (each draws cstm_node_text of its kind).
bool cstm_node_balloon(SprDraw* s, uintptr_t index);
bool cstm_node_part_buy_label(SprDraw* s, uintptr_t index);
bool cstm_node_arms_buy_label(SprDraw* s, uintptr_t index);
bool cstm_node_weapon_class_name(SprDraw* s, uintptr_t index);
bool cstm_node_number(SprDraw* s, uintptr_t value);
bool cstm_node_number2(SprDraw* s, uintptr_t value);
bool cstm_node_number3(SprDraw* s, uintptr_t value);
bool cstm_node_gp(SprDraw* s, uintptr_t value);
bool cstm_node_percent(SprDraw* s, uintptr_t ratio_bits);
bool cstm_node_page(SprDraw* s, uintptr_t value);
bool cstm_node_stock_count(SprDraw* s, uintptr_t value);
bool cstm_node_stock_count_dev(SprDraw* s, uintptr_t value);
bool cstm_node_gp_notice(SprDraw* s, uintptr_t value);
bool cstm_node_set_bonus(SprDraw* s, uintptr_t value);
bool cstm_node_chip_capacity(SprDraw* s, uintptr_t value);
bool cstm_node_chip_progress(SprDraw* s, uintptr_t value);
bool cstm_node_chip_cost(SprDraw* s, uintptr_t chip);
bool cstm_node_material_name(SprDraw* s, uintptr_t counter);
bool cstm_node_material_family(SprDraw* s, uintptr_t counter);
bool cstm_node_material_value(SprDraw* s, uintptr_t counter);
bool cstm_node_material_rarity(SprDraw* s, uintptr_t counter);
bool cstm_node_exchange_deadline(SprDraw* s, uintptr_t index);
// Achievement: the value points at the row's ratio (a float), 0 for no row.
bool cstm_node_achievement(SprDraw* s, uintptr_t ratio_ptr);
