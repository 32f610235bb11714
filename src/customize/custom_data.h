// The 928-byte customise block of a player (`CustomData`, stored on the card and in the
// save record, so its offsets are a format), the ownership bitmaps in their current and
// older layouts, the starting set, the avatar-character rules and the repair passes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "card/custom_fields.h"

struct CustomData;
struct CustomItemWork;

constexpr size_t CSTM_INFO_BYTES = 756;
constexpr size_t CSTM_INFO_AVATAR = 604;
constexpr size_t CSTM_INFO_CHARA = 752;

// The character byte of the item info (the other fields: card/custom_fields.h).
uint8_t cd_chara(const CustomData& cd);

// Raw bits, least significant first.
bool cstm_bit_test(int bit, const uint8_t* buf);
void cstm_bit_write(int bit, uint8_t* buf, bool value);

// Ownership in the current layout and the three older ones. Invalid ids, rows without an
// ownership index and indices that would leave their region read false and write nothing.
bool cstm_item_is_owned(uint32_t id, const uint8_t* info);
bool cstm_owned_set(uint32_t id, bool value, uint8_t* info);
bool cstm_owned_test_v680(uint32_t id, const uint8_t* info);
bool cstm_owned_set_v680(uint32_t id, bool value, uint8_t* info);
bool cstm_owned_test_v616(uint32_t id, const uint8_t* info);
bool cstm_owned_set_v616(uint32_t id, bool value, uint8_t* info);
bool cstm_owned_test_v596(uint32_t id, const uint8_t* info);
bool cstm_owned_set_v596(uint32_t id, bool value, uint8_t* info);
bool cstm_owned_set_if_block(uint8_t* info, uint32_t id, bool value);
// The same for a layout given by its avatar-bitmap offset and character-byte offset.
bool cstm_owned_test_layout(uint32_t id, const uint8_t* info, size_t avatar_at, size_t chara_at);
bool cstm_owned_set_layout(uint32_t id, bool value, uint8_t* info, size_t avatar_at, size_t chara_at);

// Starting set and avatar.
bool cstm_custom_data_init(CustomData* cd);
// The same with the parts' colour given (218..220): draws nothing from the game's seeded
// generator, for a screen that only shows the starting set.
bool cstm_custom_data_init_coloured(CustomData* cd, uint16_t colour);
bool cstm_custom_data_init_as_old(uint8_t* form768);
int cstm_avatar_chara_from_parts(const uint16_t ids[6]);
bool cstm_avatar_parts_from_codes(const uint16_t codes[6], uint16_t out[6]);
bool cstm_avatar_preset_parts(int preset, uint16_t out[6]);
bool cstm_custom_data_set_chara(int chara, CustomData* cd);
void cstm_emblem_ids_from_codes(const uint16_t codes[2], uint16_t out[2][2]);
void cstm_chip_ids_from_codes(const uint8_t codes[16], uint16_t out[16]);

// Repair passes: each returns the number of fields it changed.
int cstm_custom_data_repair(CustomData* cd, bool keep_special_names);
int cstm_custom_data_fix_kinds(CustomData* cd);
int cstm_custom_data_drop_blocked(CustomData* cd);
int cstm_custom_data_drop_unowned(CustomData* cd, bool keep_special_names);
int cstm_custom_data_drop_locked(CustomData* cd);

bool cstm_emblem_is_restricted(uint32_t id);
int cstm_robot_sets_drop_blocked(uint8_t sets[4][84]);
int cstm_chip_list_filter(uint16_t list[12], const CustomItemWork* work, const uint16_t* excluded);
bool cstm_custom_data_merge(CustomData* target, const CustomData* source);

// Packs a 16-entry chip list from the front keeping only chip rows; the number removed.
int cstm_chips_pack(uint16_t chips[16]);
// The block's 16 chip ids and 4 x (part, colour) unit words, read and written as arrays.
void cstm_chips_of(const CustomData& cd, uint16_t out[16]);
void cstm_set_chips(CustomData& cd, const uint16_t in[16]);
void cstm_units_of(const CustomData& cd, uint16_t out[8]);
// The class-and-slot mask of an arms record (bits 0..3 classes, 4..7 slots, 8 requested).
uint32_t cstm_arms_usage(uint32_t arms_id);
