// Card forms of the custom data: the field copies and the ownership transfer by id range.
#include "customize/card_forms.h"

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/version.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "model/avatar.h"

using bytes::get_u16le;
using bytes::put_u16le;

namespace {

// An ownership layout: the item-info layouts by their avatar and character offsets, or
// the oldest id-indexed bitmap.
struct Layout {
    // Offsets count from the start of the ownership block, not of the form. With by_id set, the
    // block is one bitmap indexed by item id.
    size_t avatar_at, chara_at;
    bool by_id;
};
constexpr Layout k332{0, 272, true};
// The 596 layout serves two forms: it starts at byte 164 in the 760 form and at 172 in the 768
// form. The number in each name is the block's size, so 172 + 596 = 768.
constexpr Layout k680{548, 676, false};
constexpr Layout k596{464, 592, false};
constexpr Layout k616{484, 612, false};
constexpr Layout k756{604, 752, false};

bool test(const Layout& l, const uint8_t* info, uint32_t id) {
    // The id bitmap has 272 bytes, so ids from 2176 up lie outside it and read as not owned.
    if (l.by_id) return id < 272 * 8 && cstm_get_item(id) && cstm_bit_test(int(id), info);
    return cstm_owned_test_layout(id, info, l.avatar_at, l.chara_at);
}

void set(const Layout& l, uint8_t* info, uint32_t id, bool v) {
    if (l.by_id) {
        if (id < CSTM_FORM_LIMIT_1010 && cstm_get_item(id)) cstm_bit_write(int(id), info, v);
        return;
    }
    cstm_owned_set_layout(id, v, info, l.avatar_at, l.chara_at);
}

// Moves the bits of ids below `limit`; counts the owned ids at or above it. Avatar rows
// count only for the block's own character: the avatar bitmap holds part numbers, so a
// row of another character would alias one of its parts.
int transfer(const uint8_t* src, const Layout& sl, uint8_t* dst, const Layout& dl, int limit, bool write_cleared = false,
             int skip_chara = -1) {
    // An indexed source names its own character, which replaces the caller's value. The id bitmap
    // has no such byte, so there skip_chara must come from the caller; -1 lets the avatar rows of
    // every character through.
    if (!sl.by_id) skip_chara = src[sl.chara_at];
    int dropped = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        if (!cstm_get_item(id)) continue;
        // The bits of own_index above the low 11 are the character: 4100 >> 11 is 2, so that row
        // is passed over, and not counted as dropped, unless the block belongs to character 2.
        if (skip_chara >= 0 && cstm_item_kind(id) == CSTM_KIND_AVATAR &&
            (cstm_get_item(id)->own_index >> 11) != skip_chara)
            continue;
        const bool owned = test(sl, src, id);
        // The limit is exclusive: with 977, id 976 is carried and id 977 is only counted. Bits at
        // or above the limit are not written, not even with write_cleared.
        if (int(id) >= limit) {
            if (owned) ++dropped;
            continue;
        }
        if (owned) set(dl, dst, id, true);
        else if (write_cleared) set(dl, dst, id, false);
    }
    return dropped;
}

// The count is handed out even when it is 0; the log line appears only for a real loss.
void report(int dropped, int limit, int* out) {
    if (out) *out = dropped;
    if (dropped > 0)
        log_print(LOG_STAMP | LOG_SEV_NOTICE,
                  "customise: the card form keeps ids below %d; %d owned item(s) not carried (the player data keeps them)\n",
                  limit, dropped);
}

void copy(uint8_t* dst, size_t dst_off, const uint8_t* src, size_t src_off, size_t n) {
    std::memmove(dst + dst_off, src + src_off, n);
}

// Fills the 32 bytes of chip slots with two chips and zeros. It does not touch ownership, so
// callers mark both ids as owned themselves.
void set_chips_initial(uint8_t* form, size_t chips_at) {
    std::memset(form + chips_at, 0, 32);
    put_u16le(form + chips_at, 4459);
    put_u16le(form + chips_at + 2, 4503);
}

}  // namespace

bool cstm_custom_v332_to_v812(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    // The result is built in a local buffer and copied out last, so the source is fully read
    // before the destination changes. The other conversions that use such a buffer rely on the
    // same order.
    uint8_t out[812] = {};
    copy(out, 0, s, 0, 16);
    copy(out, 16, s, 16, 8);  // four avatar ids; ids 5 and 6 stay 0
    // The arms move from 24 to 28 because the avatar field grows from four ids to six.
    copy(out, 28, s, 24, 32);
    copy(out, 128, s, 56, 4);
    uint16_t av[6] = {};
    for (int i = 0; i < 6; ++i) av[i] = get_u16le(out + 16 + 2 * i);
    // The old form stores no character, so it is worked out from the worn parts, written to the
    // new block and used to filter the avatar rows.
    const int chara = cstm_avatar_chara_from_parts(av);
    out[132 + k680.chara_at] = uint8_t(chara);
    const int n = transfer(s + 60, k332, out + 132, k680, CSTM_FORM_LIMIT_1010, false, chara);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_1010, dropped);
    return true;
}

bool cstm_custom_v812_trim(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[812];
    std::memcpy(out, s, sizeof(out));
    std::memset(out + 60, 0, 32 + 32 + 4);  // chips, emblems, names
    // The transfer only sets bits here, so the block must be zero first; that is also what removes
    // the ids from 1951 up. The character byte is then put back.
    std::memset(out + 132, 0, 680);
    out[132 + k680.chara_at] = s[132 + k680.chara_at];
    const int n = transfer(s + 132, k680, out + 132, k680, CSTM_FORM_LIMIT_2008);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_2008, dropped);
    return true;
}

bool cstm_custom_v812_to_v760(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[760] = {};
    copy(out, 0, s, 0, 60);       // units, avatar, arms
    // Names and settings move up by 32 bytes because the emblem entries widen from two bytes to
    // four. Old chips and emblems are not carried: emblems stay zero and chips get the initial
    // pair.
    copy(out, 156, s, 124, 4);    // names
    copy(out, 160, s, 128, 4);    // settings
    set_chips_initial(out, 60);
    out[164 + k596.chara_at] = s[132 + k680.chara_at];
    // Ids 4459 and 4503 lie above this limit of 4350, so the transfer cannot deliver them and they
    // are set separately.
    const int n = transfer(s + 132, k680, out + 164, k596, CSTM_FORM_LIMIT_3000);
    set(k596, out + 164, 4459, true);
    set(k596, out + 164, 4503, true);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_3000, dropped);
    return true;
}

bool cstm_custom_v760_convert_emblems(const uint8_t* s, uint8_t* d) {
    if (!s || !d) return false;
    uint8_t out[760];
    std::memcpy(out, s, sizeof(out));
    for (int e = 0; e < 16; ++e) {
        out[92 + 4 * e + 2] = s[92 + 4 * e + 2];
        // Only the low byte of an entry's second value survives: 0xFF9C becomes 0x009C.
        out[92 + 4 * e + 3] = 0;
    }
    // Ownership of every chip is cleared before the two initial ones are granted; the other order
    // would take them away again. Without the tables nothing is cleared.
    if (const CustomTables* t = cstm_tables())
        for (uint32_t id = 1; id <= CSTM_ID_MAX && t; ++id)
            if (cstm_item_kind(id) == CSTM_KIND_CHIP) set(k596, out + 164, id, false);
    set_chips_initial(out, 60);
    set(k596, out + 164, 4459, true);
    set(k596, out + 164, 4503, true);
    std::memcpy(d, out, sizeof(out));
    return true;
}

bool cstm_custom_v760_fix_avatar(const uint8_t* s, uint8_t* d) {
    if (!s || !d) return false;
    uint8_t out[760];
    std::memcpy(out, s, sizeof(out));
    // Worn ids are rewritten first and checked afterwards, so that the migrated ids, not the
    // earlier ones, end up owned.
    avatar_migrate_items(out + 16);
    for (int i = 0; i < 6; ++i) {
        const uint16_t id = get_u16le(out + 16 + 2 * i);
        if (!test(k596, out + 164, id)) set(k596, out + 164, id, true);
    }
    std::memcpy(d, out, sizeof(out));
    return true;
}

bool cstm_custom_v760_to_v768(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[768] = {};
    copy(out, 0, s, 0, 160);  // units .. names
    // A new four-byte field at 160 pushes the settings to 164 and the ownership block to 172. Its
    // id 9712 is above the transfer's limit of 9400, hence the separate grant below.
    put_u16le(out + 160, 9712);
    copy(out, 164, s, 160, 4);
    out[172 + k596.chara_at] = s[164 + k596.chara_at];
    const int n = transfer(s + 164, k596, out + 172, k596, CSTM_FORM_LIMIT_5001);
    set(k596, out + 172, 9712, true);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_5001, dropped);
    return true;
}

bool cstm_custom_v768_drop_voice_packs(const uint8_t* s, uint8_t* d) {
    if (!s || !d) return false;
    uint8_t out[768];
    std::memcpy(out, s, sizeof(out));
    // Takes away eight ids, both ends included; the other bytes pass through unchanged.
    for (uint32_t id = 9564; id <= 9571; ++id) set(k596, out + 172, id, false);
    std::memcpy(d, out, sizeof(out));
    return true;
}

bool cstm_custom_v768_trim(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[768] = {};
    copy(out, 0, s, 0, 172);
    out[172 + k596.chara_at] = s[172 + k596.chara_at];
    const int n = transfer(s + 172, k596, out + 172, k596, CSTM_FORM_LIMIT_6001);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_6001, dropped);
    return true;
}

bool cstm_custom_v768_to_v788(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[788] = {};
    copy(out, 0, s, 0, 172);
    out[172 + k616.chara_at] = s[172 + k596.chara_at];
    // The first 172 bytes match in both forms, but the avatar bitmap moves from 464 to 484, so
    // ownership goes over id by id instead of as a block.
    const int n = transfer(s + 172, k596, out + 172, k616, CSTM_FORM_LIMIT_9000);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_9000, dropped);
    return true;
}

bool cstm_custom_v788_to_v928(const uint8_t* s, CustomData* d, int* dropped) {
    if (!s || !d) return false;
    CustomData out;
    copy(out.b, 0, s, 0, 172);
    out.b[172 + k756.chara_at] = s[172 + k616.chara_at];
    const int n = transfer(s + 172, k616, out.b + 172, k756, CSTM_FORM_LIMIT_788);
    *d = out;
    report(n, CSTM_FORM_LIMIT_788, dropped);
    return true;
}

// Goes from the full block to the 768 form directly, without the 788 form between, so the 13662
// limit is the only cut.
bool cstm_custom_to_v768(const CustomData* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[768] = {};
    copy(out, 0, s->b, 0, 172);
    out[172 + k596.chara_at] = s->b[172 + k756.chara_at];
    const int n = transfer(s->b + 172, k756, out + 172, k596, CSTM_FORM_LIMIT_9000);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_9000, dropped);
    return true;
}

bool cstm_custom_v768_to_v332(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[332] = {};
    copy(out, 0, s, 0, 16);
    copy(out, 16, s, 16, 8);
    // Undoes the shift of the arms and settings. Avatar ids 5 and 6, chips, emblems and names have
    // no place in this form and are lost without being counted in `dropped`.
    copy(out, 24, s, 28, 32);
    copy(out, 56, s, 164, 4);
    const int n = transfer(s + 172, k596, out + 60, k332, CSTM_FORM_LIMIT_1010);
    std::memcpy(d, out, sizeof(out));
    report(n, CSTM_FORM_LIMIT_1010, dropped);
    return true;
}

bool cstm_custom_v768_to_v812(const uint8_t* s, uint8_t* d, const char* target_version, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[812] = {};
    copy(out, 0, s, 0, 92);  // units, avatar, arms, chips
    // Keeps the first value of each four-byte emblem entry: entry 3 goes from byte 104 to byte 98.
    for (int e = 0; e < 16; ++e) put_u16le(out + 92 + 2 * e, get_u16le(s + 92 + 4 * e));
    copy(out, 124, s, 156, 4);
    copy(out, 128, s, 164, 4);
    out[132 + k680.chara_at] = s[172 + k596.chara_at];
    // Targets below 1.5 get the lower limit, 1951; a null version counts as newer and gets 4350.
    const bool old = target_version && version_to_int(target_version) < version_to_int("1.5");
    const int limit = old ? CSTM_FORM_LIMIT_2008 : CSTM_FORM_LIMIT_3000;
    const int n = transfer(s + 172, k596, out + 132, k680, limit);
    std::memcpy(d, out, sizeof(out));
    report(n, limit, dropped);
    return true;
}

namespace {
bool to_760(const uint8_t* s, uint8_t* d, bool old_emblems, int limit, int* dropped) {
    if (!s || !d) return false;
    uint8_t out[760] = {};
    copy(out, 0, s, 0, 160);
    // Older emblems hold a signed 16-bit second value, so the low byte is sign-extended: 0x9C
    // becomes 0xFF9C, or -100. This reverses the narrowing in cstm_custom_v760_convert_emblems.
    if (old_emblems)
        for (int e = 0; e < 16; ++e) put_u16le(out + 92 + 4 * e + 2, uint16_t(int16_t(int8_t(s[92 + 4 * e + 2]))));
    copy(out, 160, s, 164, 4);
    out[164 + k596.chara_at] = s[172 + k596.chara_at];
    const int n = transfer(s + 172, k596, out + 164, k596, limit);
    std::memcpy(d, out, sizeof(out));
    report(n, limit, dropped);
    return true;
}
}  // namespace

bool cstm_custom_v768_to_v760_old(const uint8_t* s, uint8_t* d, int* dropped) {
    return to_760(s, d, true, CSTM_FORM_LIMIT_4002, dropped);
}

bool cstm_custom_v768_to_v760(const uint8_t* s, uint8_t* d, int* dropped) {
    return to_760(s, d, false, CSTM_FORM_LIMIT_5001, dropped);
}

bool cstm_custom_v768_copy_trim(const uint8_t* s, uint8_t* d, int* dropped) {
    if (!s || !d) return false;
    // This conversion writes straight into the destination, so the source is copied first in case
    // both are the same block.
    std::vector<uint8_t> src(s, s + 768);
    std::memcpy(d, src.data(), 172);
    d[172 + k596.chara_at] = src[172 + k596.chara_at];
    // The destination is not zeroed, so cleared bits must be written too. Ids from 12450 up keep
    // whatever the destination already held, which means it must be initialised beforehand.
    const int n = transfer(src.data() + 172, k596, d + 172, k596, CSTM_FORM_LIMIT_6001, true);
    report(n, CSTM_FORM_LIMIT_6001, dropped);
    return true;
}

// Takes the starting set of the full block and narrows it, so both forms start from the same
// defaults.
bool cstm_custom_data_init_as_old(uint8_t* form768) {
    if (!form768) return false;
    CustomData cd;
    cstm_custom_data_init(&cd);
    return cstm_custom_to_v768(&cd, form768);
}
