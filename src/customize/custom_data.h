// The 928-byte customise block of a player (`CustomData`, stored on the card and in the
// save record, so its offsets are a format), the ownership bitmaps in their current and
// older layouts, the starting set, the avatar-character rules and the repair passes.
#pragma once
#include <cstddef>
#include <cstdint>

struct CustomData;
struct CustomItemWork;

// Offsets inside CustomData.
namespace cdoff {
constexpr size_t UNITS = 0;       // 4 x (part u16, colour u16)
constexpr size_t AVATAR = 16;     // 6 x u16
constexpr size_t ARMS = 28;       // 16 x u16, class-major
constexpr size_t CHIPS = 60;      // 16 x u16, packed
constexpr size_t EMBLEM = 92;     // 16 x {u16 id, u8 attribute, u8 0}
constexpr size_t NAME = 156;      // 2 x u16
constexpr size_t REQ_ARMS = 160;
constexpr size_t MOUSE = 164;
constexpr size_t VOLUME = 165;
constexpr size_t SET_FLAGS = 166;
constexpr size_t PITCH = 168;
constexpr size_t INFO = 172;      // 756-byte item info
constexpr size_t SIZE = 928;
}  // namespace cdoff

constexpr size_t CSTM_INFO_BYTES = 756;
constexpr size_t CSTM_INFO_AVATAR = 604;
constexpr size_t CSTM_INFO_CHARA = 752;

// Field access on the raw block (little-endian).
uint16_t cd_u16(const CustomData& cd, size_t off);
void cd_set_u16(CustomData& cd, size_t off, uint16_t v);
uint8_t* cd_info(CustomData& cd);
const uint8_t* cd_info(const CustomData& cd);
uint16_t cd_part(const CustomData& cd, int unit);
uint16_t cd_colour(const CustomData& cd, int unit);
uint16_t cd_avatar(const CustomData& cd, int slot);
uint16_t cd_arms(const CustomData& cd, int cls, int slot);
uint16_t cd_chip(const CustomData& cd, int i);
uint16_t cd_emblem(const CustomData& cd, int layer);  // layer 0..15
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
// The class-and-slot mask of an arms record (bits 0..3 classes, 4..7 slots, 8 requested).
uint32_t cstm_arms_usage(uint32_t arms_id);
