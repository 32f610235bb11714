// Field access on the customise block.
#include "card/custom_fields.h"

#include "base/bytes.h"
#include "card/pdata.h"

// Reads and writes the customise block's 16-bit fields by byte offset. Each indexed getter checks
// its index, turns it into an offset and reads through cd_u16, which refuses a read past
// cdoff::SIZE; the assertion ties that limit to the real block size. cd_info hands out a plain
// pointer, so its users keep their own bounds.
static_assert(cdoff::SIZE == PDATA_CUSTOM_SIZE, "the customise block's size");

uint16_t cd_u16(const CustomData& cd, size_t off) { return off + 2 <= cdoff::SIZE ? bytes::get_u16le(cd.b + off) : 0; }
void cd_set_u16(CustomData& cd, size_t off, uint16_t v) {
    if (off + 2 <= cdoff::SIZE) bytes::put_u16le(cd.b + off, v);
}
uint8_t* cd_info(CustomData& cd) { return cd.b + cdoff::INFO; }
const uint8_t* cd_info(const CustomData& cd) { return cd.b + cdoff::INFO; }
uint16_t cd_part(const CustomData& cd, int u) { return u >= 0 && u < 4 ? cd_u16(cd, cdoff::UNITS + 4 * size_t(u)) : 0; }
uint16_t cd_colour(const CustomData& cd, int u) {
    return u >= 0 && u < 4 ? cd_u16(cd, cdoff::UNITS + 4 * size_t(u) + 2) : 0;
}
uint16_t cd_avatar(const CustomData& cd, int s) { return s >= 0 && s < 6 ? cd_u16(cd, cdoff::AVATAR + 2 * size_t(s)) : 0; }
// Class 1, slot 2 is entry 1 * 4 + 2 = 6, at byte 28 + 12 = 40.
uint16_t cd_arms(const CustomData& cd, int c, int s) {
    return c >= 0 && c < 4 && s >= 0 && s < 4 ? cd_u16(cd, cdoff::ARMS + 2 * size_t(c * 4 + s)) : 0;
}
uint16_t cd_chip(const CustomData& cd, int i) { return i >= 0 && i < 16 ? cd_u16(cd, cdoff::CHIPS + 2 * size_t(i)) : 0; }
uint16_t cd_emblem(const CustomData& cd, int l) { return l >= 0 && l < 16 ? cd_u16(cd, cdoff::EMBLEM + 4 * size_t(l)) : 0; }
