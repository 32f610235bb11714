// The fields of a player's 928-byte customise block (`CustomData`, card/pdata.h): its
// offsets are a stored format (card and save record), read and written little-endian. Out
// of range units, slots and offsets read 0 and write nothing. Ownership bits, the starting
// set and the repairs are customise's (customize/custom_data.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct CustomData;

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
