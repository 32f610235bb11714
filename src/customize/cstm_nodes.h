// Node draw callbacks of the customise layouts: a "..._DM" node gets one of these with a
// 32-bit value and draws text or sprites in place of its placeholder. Values carrying two
// numbers pack them as (high << 16) | low. The texts come from cstm_node_text, which the
// text callbacks draw (false: nothing to draw). Main thread, inside the layout draw.
#pragma once
#include <cstddef>
#include <cstdint>

struct SprDraw;
struct EmblemItems;

enum class CstmText : int {
    Balloon, PartBuyLabel, ArmsBuyLabel, WeaponClassName, Number, Gp, Percent, Page, StockCount, StockCountDev,
    GpNotice, SetBonus, ChipCapacity, ChipProgress, MaterialName, MaterialFamily, MaterialValue, MaterialRarity,
    ExchangeDeadline, Achievement, ChipCost,
    // Item and data texts.
    PartName, PartSeriesName, ArmsName, ChipDescription, ChipNameAlert, ColourName, EmblemName, EmblemPairName,
    EmblemPairRarity, Rarity, ItemRarity, AvatarPartName, VoiceName, MaterialText, ClassName, MobilityDown,
    Description,
    // Rows of the windows (ParamTextRow, CstmInfoRow, CstmCountRow pointers).
    RowLabel, RowLabelColoured, RowLabelMarked, RowTextColoured, MaterialNeed, RowName, RowCount, RowLevel, RowHave,
    RowHaveNext,
    // The exchange window's texts.
    ExchangeQuestion, DailyLimit, ExchangeName, CounterName, CounterNameAmount, ItemName, WeaponName,
};
// The text a text callback draws for `value` and, where the callback fixes one, its ARGB
// colour (left unchanged otherwise). False when the callback draws nothing.
bool cstm_node_text(CstmText kind, uintptr_t value, char* out, size_t cap, uint32_t* colour = nullptr);
// The seconds the count digits show for a time in frames (0..99).
int cstm_node_count_seconds(int32_t frames);

// Sprite callbacks.
// A node that shows nothing: `cstm_node_hide` draws nothing in its place; `cstm_node_blank`
// leaves the colourless copy (what a mask target keeps).
bool cstm_node_hide(SprDraw* s, uintptr_t unused);
bool cstm_node_blank(SprDraw* s, uintptr_t unused);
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

// Sprites from the item data, the chip table, emblems, avatars and the windows' rows.
bool cstm_node_part_series_icon(SprDraw* s, uintptr_t item);
bool cstm_node_chip_type_icon(SprDraw* s, uintptr_t chip);
bool cstm_node_chip_type_icon_small(SprDraw* s, uintptr_t chip);
// The large (small = false) or small type icon of chip type 0..141, -1 for none.
int32_t cstm_chip_type_sprite(int type, bool small);
bool cstm_node_chip_stars(SprDraw* s, uintptr_t chip);
bool cstm_node_item_paint_icon(SprDraw* s, uintptr_t item);
// The value points at an emblem pair (EmblemItems). The emblem is built, drawn from its two
// layers (bank 94's sprites, held by the customise task; no canvas slot) and released in the
// one call, so any number of them show side by side in one frame.
bool cstm_node_emblem(SprDraw* s, uintptr_t pair);
// The value is an EmblemInst* the caller holds (composed in its own canvas slot).
bool cstm_node_emblem_held(SprDraw* s, uintptr_t emblem);
// An emblem item's pair record: the item in the half its definition is flagged for (0x1 the
// first, else 0x2 the second), colours 0; false for no emblem item or neither flag.
bool cstm_item_emblem_pair(uint32_t item, EmblemItems* pair);
bool cstm_node_avatar_portrait(SprDraw* s, uintptr_t value);
bool cstm_node_avatar_icon(SprDraw* s, uintptr_t value);
bool cstm_node_exchange_cost(SprDraw* s, uintptr_t index);
// Where the exchange cost group puts its pieces: badge, mark and each digit (last first).
struct CstmCostLayout {
    uint32_t badge = 0;
    float badge_x = 0, mark_x = 0;
    int digits = 0;
    int digit[6] = {};
    float digit_x[6] = {};
};
bool cstm_exchange_cost_layout(int index, CstmCostLayout* out);
bool cstm_node_row_icon(SprDraw* s, uintptr_t row);
bool cstm_node_class_plate(SprDraw* s, uintptr_t row);
uint32_t cstm_class_plate_sprite(int cls);
// Texts (each draws cstm_node_text of its kind, in the style the callback fixes).
bool cstm_node_part_name(SprDraw* s, uintptr_t item);
bool cstm_node_part_series_name(SprDraw* s, uintptr_t item);
bool cstm_node_arms_name(SprDraw* s, uintptr_t item);
bool cstm_node_chip_description(SprDraw* s, uintptr_t chip);
bool cstm_node_chip_name_alert(SprDraw* s, uintptr_t chip);
bool cstm_node_colour_name(SprDraw* s, uintptr_t item_row);
bool cstm_node_emblem_name(SprDraw* s, uintptr_t item_row);
bool cstm_node_emblem_pair_name(SprDraw* s, uintptr_t pair);
bool cstm_node_emblem_pair_rarity(SprDraw* s, uintptr_t pair);
bool cstm_node_rarity(SprDraw* s, uintptr_t item_row);
bool cstm_node_item_rarity(SprDraw* s, uintptr_t item);
bool cstm_node_avatar_part_name(SprDraw* s, uintptr_t item_row);
bool cstm_node_voice_name(SprDraw* s, uintptr_t item_row);
bool cstm_node_material_text(SprDraw* s, uintptr_t counter);
bool cstm_node_class_name(SprDraw* s, uintptr_t row);
bool cstm_node_mobility_down(SprDraw* s, uintptr_t sheet);
bool cstm_node_description(SprDraw* s, uintptr_t text);
bool cstm_node_row_label(SprDraw* s, uintptr_t row);
bool cstm_node_row_label_coloured(SprDraw* s, uintptr_t row);
bool cstm_node_row_label_marked(SprDraw* s, uintptr_t row);
bool cstm_node_row_text_coloured(SprDraw* s, uintptr_t row);
bool cstm_node_material_need(SprDraw* s, uintptr_t row);
bool cstm_node_row_name(SprDraw* s, uintptr_t row);
bool cstm_node_row_count(SprDraw* s, uintptr_t row);
bool cstm_node_row_level(SprDraw* s, uintptr_t row);
bool cstm_node_row_have(SprDraw* s, uintptr_t row);
bool cstm_node_row_have_next(SprDraw* s, uintptr_t row);
// The exchange window's callbacks.
bool cstm_node_exchange_question(SprDraw* s, uintptr_t entry);
bool cstm_node_daily_limit(SprDraw* s, uintptr_t count);
bool cstm_node_exchange_name(SprDraw* s, uintptr_t entry);
bool cstm_node_counter_name(SprDraw* s, uintptr_t counter);
bool cstm_node_counter_name_amount(SprDraw* s, uintptr_t value);
bool cstm_node_item_name(SprDraw* s, uintptr_t item);
bool cstm_node_weapon_name(SprDraw* s, uintptr_t item);
bool cstm_node_weapon_icon(SprDraw* s, uintptr_t item);
bool cstm_node_token_amount(SprDraw* s, uintptr_t value);
bool cstm_node_gp_amount(SprDraw* s, uintptr_t amount);
bool cstm_node_digit(SprDraw* s, uintptr_t digit);
bool cstm_node_box_icon(SprDraw* s, uintptr_t entry);
bool cstm_node_exchange_kind_icon(SprDraw* s, uintptr_t entry);
// The kind icon of an exchange entry (-1: none).
int32_t cstm_exchange_kind_sprite(int entry);
