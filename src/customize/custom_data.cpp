// Custom data: field access, ownership bits, the starting set, avatar rules and repairs.
#include "customize/custom_data.h"

#include <cstring>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/log.h"
#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "customize/cstm_records.h"
#include "customize/cstm_table.h"
#include "customize/item_work.h"
#include "model/avatar.h"
#include "model/emblem.h"

using bytes::get_u16le;
using bytes::put_u16le;

// Reads and edits the customise block: which items its bitmaps mark as owned, which items its
// fields hold, and how both are brought back into agreement. An ownership call turns an item id
// into a bit through the item table, then reads or writes that bit in one of two bitmaps placed by
// layout offsets. Initialising fills the fields first and then marks what they hold as owned,
// because the ownership pass would otherwise replace or clear it. The repair passes build a fresh
// starting set for replacement values, test each field with a predicate of their own and return a
// change count. Chips, names and emblems are emptied rather than replaced, and chip lists are
// closed up so that no gap remains.
uint8_t cd_chara(const CustomData& cd) { return cd.b[cdoff::INFO + CSTM_INFO_CHARA]; }

// Bit 10 is bit 2 of byte 1. A null buffer or negative bit reads false, but there is no upper
// limit here, so the caller must keep the bit inside the buffer; layout_bit does this for
// ownership.
bool cstm_bit_test(int bit, const uint8_t* buf) { return buf && bit >= 0 && ((buf[bit >> 3] >> (bit & 7)) & 1); }

// Changes one bit and leaves the other seven of its byte alone. As in the test, only null and
// negative bits are refused, so the upper bound is the caller's duty.
void cstm_bit_write(int bit, uint8_t* buf, bool value) {
    if (!buf || bit < 0) return;
    if (value) buf[bit >> 3] = uint8_t(buf[bit >> 3] | (1u << (bit & 7)));
    else buf[bit >> 3] = uint8_t(buf[bit >> 3] & ~(1u << (bit & 7)));
}

namespace {

// The bit of an item in a layout: -1 when it has none there.
int layout_bit(uint32_t id, size_t avatar_at, size_t chara_at, const uint8_t** base_out, bool* avatar) {
    // Index 0xFFFF marks an item that has no ownership bit, so it has to be refused before the
    // index is used as a position.
    const CustomItem* it = cstm_get_item(id);
    if (!it || it->own_index == 0xFFFF) return -1;
    if ((it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_AVATAR) {
        // Avatar items are numbered within their own bitmap by the low 11 bits of the index. The
        // region ends at the character byte: with offsets 604 and 752 it has 148 * 8 = 1184 bits,
        // so index 1184 is refused, as its bit would fall in the character byte.
        const int part = it->own_index & 0x7FF;
        if (size_t(part) >= (chara_at - avatar_at) * 8) return -1;
        *avatar = true;
        return part;
    }
    (void)base_out;
    *avatar = false;
    // Other items count from the start of the block and must stay below the avatar bitmap. With
    // avatar_at 604 the last usable index is 4831; 4832 would already be avatar bit 0.
    return size_t(it->own_index) < avatar_at * 8 ? int(it->own_index) : -1;
}

// The starting set's arms, class-major.
constexpr uint16_t kStartArms[16] = {21, 33, 40, 46, 47, 53, 65, 68, 80, 72, 111, 95, 97, 105, 114, 118};
constexpr uint16_t kStartParts[4] = {122, 123, 124, 125};
// Used as a whole when the first avatar slot can't be resolved; the zeros leave those slots empty.
constexpr uint16_t kDefaultAvatar[6] = {238, 242, 0, 290, 0, 0};
constexpr uint16_t kStartChip = 4503;
constexpr uint16_t kStartName[2] = {1950, 2206};
constexpr uint16_t kStartReqArms = 9712;

// The result is dropped, so an item without an ownership bit is passed over silently.
void set_owned_info(CustomData& cd, uint32_t id) { cstm_owned_set(id, true, cd_info(cd)); }

bool kind_is(uint32_t id, uint32_t kind) { return cstm_item_kind(id) == kind; }

}  // namespace

// False covers both "not owned" and "has no bit in this layout"; a caller that must tell them
// apart can't do so from this result.
bool cstm_owned_test_layout(uint32_t id, const uint8_t* info, size_t avatar_at, size_t chara_at) {
    if (!info) return false;
    bool avatar = false;
    const int bit = layout_bit(id, avatar_at, chara_at, nullptr, &avatar);
    if (bit < 0) return false;
    return cstm_bit_test(bit, avatar ? info + avatar_at : info);
}

// True means that a bit was written, not that its value changed. On false the block is untouched.
bool cstm_owned_set_layout(uint32_t id, bool value, uint8_t* info, size_t avatar_at, size_t chara_at) {
    if (!info) return false;
    bool avatar = false;
    const int bit = layout_bit(id, avatar_at, chara_at, nullptr, &avatar);
    if (bit < 0) return false;
    cstm_bit_write(bit, avatar ? info + avatar_at : info, value);
    return true;
}

// The offset pair is what tells one layout from another, and the test and the set of a layout must
// use the same pair. Mixing pairs would read avatar bits from the wrong place.
bool cstm_item_is_owned(uint32_t id, const uint8_t* info) { return cstm_owned_test_layout(id, info, 604, 752); }
bool cstm_owned_set(uint32_t id, bool v, uint8_t* info) { return cstm_owned_set_layout(id, v, info, 604, 752); }
// The three older layouts each leave 128 bytes, or 1024 bits, for avatar items, against 1184 in
// the current one. Avatar index 1100 therefore has a bit in the current layout but reads false and
// is refused in these.
bool cstm_owned_test_v680(uint32_t id, const uint8_t* info) { return cstm_owned_test_layout(id, info, 548, 676); }
bool cstm_owned_set_v680(uint32_t id, bool v, uint8_t* info) { return cstm_owned_set_layout(id, v, info, 548, 676); }
bool cstm_owned_test_v616(uint32_t id, const uint8_t* info) { return cstm_owned_test_layout(id, info, 484, 612); }
bool cstm_owned_set_v616(uint32_t id, bool v, uint8_t* info) { return cstm_owned_set_layout(id, v, info, 484, 612); }
bool cstm_owned_test_v596(uint32_t id, const uint8_t* info) { return cstm_owned_test_layout(id, info, 464, 592); }
bool cstm_owned_set_v596(uint32_t id, bool v, uint8_t* info) { return cstm_owned_set_layout(id, v, info, 464, 592); }

// Reports only that a block was given: an id that has no bit still returns true.
bool cstm_owned_set_if_block(uint8_t* info, uint32_t id, bool value) {
    if (!info) return false;
    cstm_owned_set(id, value, info);
    return true;
}

// The first part that names a character decides, so later parts of another character go unnoticed.
// Null or six undecided parts give character 0, which can't be told from a real 0 except by the
// log line.
int cstm_avatar_chara_from_parts(const uint16_t ids[6]) {
    if (ids)
        for (int i = 0; i < 6; ++i) {
            const int c = cstm_item_avatar_chara(ids[i]);
            if (c >= 0) return c;
        }
    dbg_print("custom avatar chara unrecognized!\n");
    return 0;
}

bool cstm_avatar_parts_from_codes(const uint16_t codes[6], uint16_t out[6]) {
    if (!out) return false;
    for (int i = 0; i < 6; ++i) out[i] = codes ? cstm_find_item_by_kind(CSTM_KIND_AVATAR, codes[i]) : 0;
    // The first slot decides for the whole set: if its code finds no item, or codes is null, all
    // six are replaced by the default. False then still leaves a usable set in out. An unknown
    // code in a later slot only leaves that slot 0.
    if (out[0] == 0) {
        std::memcpy(out, kDefaultAvatar, sizeof(kDefaultAvatar));
        return false;
    }
    return true;
}

bool cstm_avatar_preset_parts(int preset, uint16_t out[6]) {
    const AvatarData* ad = avatar_data();
    const int count = ad ? int(ad->defaults.size()) : 0;
    // A negative preset asks for a random one, scaled into 0..69. The draw comes before the checks
    // below, so the shared sequence moves on even when the call then fails.
    if (preset < 0) preset = game_rand() * 70 / (GAME_RAND_MAX + 1);
    if (preset >= 70 || preset >= count || !out) return false;
    return cstm_avatar_parts_from_codes(ad->defaults[size_t(preset)].data(), out);
}

// Takes one number from the game's generator to pick colour 218, 219 or 220, so callers that must
// not disturb the sequence have to save and restore its state or use the coloured form.
bool cstm_custom_data_init(CustomData* cd) {
    if (!cd) return false;
    return cstm_custom_data_init_coloured(cd, uint16_t(218 + game_rand() % 3));
}

bool cstm_custom_data_init_coloured(CustomData* cd, uint16_t colour) {
    if (!cd) return false;
    *cd = CustomData();
    for (int u = 0; u < 4; ++u) cd_set_u16(*cd, cdoff::UNITS + 4 * size_t(u), kStartParts[u]);
    for (int u = 0; u < 4; ++u) cd_set_u16(*cd, cdoff::UNITS + 4 * size_t(u) + 2, colour);
    // Without a preset for group 0 the avatar fields keep their default-constructed values.
    if (const uint16_t* preset = avatar_group_defaults(0)) {
        uint16_t av[6];
        cstm_avatar_parts_from_codes(preset, av);
        for (int i = 0; i < 6; ++i) cd_set_u16(*cd, cdoff::AVATAR + 2 * size_t(i), av[i]);
    }
    for (int i = 0; i < 16; ++i) cd_set_u16(*cd, cdoff::ARMS + 2 * size_t(i), kStartArms[i]);
    cd_set_u16(*cd, cdoff::CHIPS, kStartChip);
    cd_set_u16(*cd, cdoff::NAME, kStartName[0]);
    cd_set_u16(*cd, cdoff::NAME + 2, kStartName[1]);
    cd_set_u16(*cd, cdoff::REQ_ARMS, kStartReqArms);
    cd->b[cdoff::MOUSE] = 255;
    cd->b[cdoff::VOLUME] = 255;
    uint16_t av[6];
    // The avatar is read back from the block, so the character byte and the ownership bits below
    // follow what was really stored, whether or not a preset was found.
    for (int i = 0; i < 6; ++i) av[i] = cd_avatar(*cd, i);
    cd->b[cdoff::INFO + CSTM_INFO_CHARA] = uint8_t(cstm_avatar_chara_from_parts(av));
    for (int u = 0; u < 4; ++u) {
        set_owned_info(*cd, cd_part(*cd, u));
        set_owned_info(*cd, cd_colour(*cd, u));
    }
    // All three starting colours become owned, whichever one the parts wear. A colour given from
    // outside this range was already marked in the loop above.
    for (uint16_t c = 218; c <= 220; ++c) set_owned_info(*cd, c);
    for (int i = 0; i < 6; ++i) set_owned_info(*cd, av[i]);
    for (uint16_t a : kStartArms) set_owned_info(*cd, a);
    set_owned_info(*cd, 1);
    for (uint16_t e : {5, 6, 9, 10, 13, 14, 17, 18}) set_owned_info(*cd, e);
    set_owned_info(*cd, kStartName[0]);
    set_owned_info(*cd, kStartName[1]);
    for (int i = 0; i < 16; ++i)
        if (cd_chip(*cd, i)) set_owned_info(*cd, cd_chip(*cd, i));
    set_owned_info(*cd, kStartReqArms);
    return true;
}

// Switches the block to a character, or with a negative number to the one its avatar parts belong
// to. Besides the block it also changes the player's stored stats, so it isn't a pure edit of
// `cd`.
bool cstm_custom_data_set_chara(int chara, CustomData* cd) {
    if (!cd) return false;
    uint16_t av[6];
    for (int i = 0; i < 6; ++i) av[i] = cd_avatar(*cd, i);
    const int parts_chara = cstm_avatar_chara_from_parts(av);
    const int want = chara < 0 ? parts_chara : chara;
    // Both the stored byte and the parts must agree before the work is skipped. If only one
    // matches, the avatar is rebuilt and its ownership starts afresh.
    if (cd_chara(*cd) == want && parts_chara == want) return true;
    // Clears just the 148 avatar bytes; ownership of other items stays. The bits for the new
    // character are worked out again below.
    std::memset(cd_info(*cd) + CSTM_INFO_AVATAR, 0, CSTM_INFO_CHARA - CSTM_INFO_AVATAR);
    cd->b[cdoff::INFO + CSTM_INFO_CHARA] = uint8_t(want);
    if (want >= 0 && want <= 20)
        if (const uint16_t* preset = avatar_group_defaults(want)) {
            cstm_avatar_parts_from_codes(preset, av);
            for (int i = 0; i < 6; ++i) cd_set_u16(*cd, cdoff::AVATAR + 2 * size_t(i), av[i]);
        }
    PlayerStats st;
    pdata_get_stats(st);
    // The stat is zeroed and stored before the unlock evaluation below, so that any condition read
    // from the stored stats sees the new value.
    bytes::put_u32le(st.b + 100, 0);
    pdata_set_stats(st);
    CustomItemWork* w = new CustomItemWork();
    cstm_item_work_clear(w);
    iw_set(*w, iwoff::OWNER, -1);
    // The evaluation runs on a temporary work copy: ownership goes in, unlocks are worked out
    // before grants, and the result is copied back.
    std::memcpy(iw_set_ptr(*w, iwoff::OWNED), cd_info(*cd), CSTM_INFO_BYTES);
    // The unlock bitmap has a character byte at the same offset, which must name the new character
    // before avatar items are evaluated.
    iw_set_ptr(*w, iwoff::UNLOCKED)[CSTM_INFO_CHARA] = cd_chara(*cd);
    cstm_item_work_eval_unlocks(w, CSTM_KIND_AVATAR);
    cstm_item_work_eval_grants(w, CSTM_KIND_AVATAR);
    std::memcpy(cd_info(*cd), iw_set_ptr(*w, iwoff::OWNED), CSTM_INFO_BYTES);
    // The copy back covers the whole info, character byte included, so the byte is written again
    // to hold the wanted character whatever the work copy contained.
    cd->b[cdoff::INFO + CSTM_INFO_CHARA] = uint8_t(want);
    delete w;
    cd->b[cdoff::PITCH] = 0;
    return true;
}

void cstm_emblem_ids_from_codes(const uint16_t codes[2], uint16_t out[2][2]) {
    if (!out) return;
    for (int i = 0; i < 2; ++i) {
        const uint16_t c = codes ? codes[i] : 0xFFFF;
        // The empty mark is tested before the split, since it would otherwise read as emblem 2047
        // with upper value 31.
        if (c == 0xFFFF) {
            out[i][0] = out[i][1] = 0;
            continue;
        }
        // The low 11 bits are the emblem's number and the upper 5 a separate value: 0x1005 gives
        // number 5 and upper value 2.
        out[i][0] = cstm_find_item_by_kind(CSTM_KIND_EMBLEM, c & 0x7FF);
        out[i][1] = uint16_t(c >> 11);
    }
}

// Code 255 means an empty slot, while 0 is looked up like any other code. A null list empties all
// sixteen entries.
void cstm_chip_ids_from_codes(const uint8_t codes[16], uint16_t out[16]) {
    if (!out) return;
    for (int i = 0; i < 16; ++i)
        out[i] = codes && codes[i] != 255 ? cstm_find_item_by_kind(CSTM_KIND_CHIP, codes[i]) : 0;
}

// Keeps the order of the chips and fills the end with zeros. Empty entries are closed up without
// being counted, so a list that only had gaps changes but returns 0.
int cstm_chips_pack(uint16_t chips[16]) {
    uint16_t kept[16] = {};
    int n = 0, removed = 0;
    for (int i = 0; i < 16; ++i) {
        if (chips[i] == 0) continue;
        if (kind_is(chips[i], CSTM_KIND_CHIP)) kept[n++] = chips[i];
        else ++removed;
    }
    std::memcpy(chips, kept, sizeof(kept));
    return removed;
}

namespace {

void read_chips(const CustomData& cd, uint16_t c[16]) {
    for (int i = 0; i < 16; ++i) c[i] = cd_chip(cd, i);
}
void write_chips(CustomData& cd, const uint16_t c[16]) {
    for (int i = 0; i < 16; ++i) cd_set_u16(cd, cdoff::CHIPS + 2 * size_t(i), c[i]);
}
// Repacks and counts a change when the list differs.
int repack_chips(CustomData& cd, bool (*keep)(uint16_t, const CustomData&)) {
    uint16_t c[16], out[16] = {};
    read_chips(cd, c);
    int n = 0;
    for (int i = 0; i < 16; ++i)
        if (c[i] && keep(c[i], cd)) out[n++] = c[i];
    // Compares whole lists, so closing a gap counts as a change even when no chip was dropped. The
    // result is at most 1, however many chips went.
    if (std::memcmp(c, out, sizeof(c)) == 0) return 0;
    write_chips(cd, out);
    return 1;
}

// Replaces every u16 field of the set-up that fails `ok` by the starting set's value.
template <typename Ok>
int replace_fields(CustomData& cd, const CustomData& start, Ok ok, bool avatar_too) {
    int changed = 0;
    auto fix = [&](size_t off, uint32_t kind) {
        const uint16_t v = cd_u16(cd, off);
        if (!ok(v, kind, off)) {
            // A field that fails but already holds the starting value is left and not counted.
            // Otherwise a starting item that fails the test would be reported as a change on every
            // run.
            if (v != cd_u16(start, off)) {
                cd_set_u16(cd, off, cd_u16(start, off));
                ++changed;
            }
        }
    };
    for (int u = 0; u < 4; ++u) {
        fix(cdoff::UNITS + 4 * size_t(u), CSTM_KIND_PART);
        fix(cdoff::UNITS + 4 * size_t(u) + 2, CSTM_KIND_COLOUR);
    }
    if (avatar_too)
        for (int i = 0; i < 6; ++i) fix(cdoff::AVATAR + 2 * size_t(i), CSTM_KIND_AVATAR);
    for (int i = 0; i < 16; ++i) fix(cdoff::ARMS + 2 * size_t(i), CSTM_KIND_ARMS);
    // The requested weapon is tested with the same kind as the sixteen others; a predicate tells
    // it apart by its offset.
    fix(cdoff::REQ_ARMS, CSTM_KIND_ARMS);
    return changed;
}

// Empties the name halves (names) or the emblem entries (emblems) that fail `ok`.
template <typename Ok>
int clear_fields(CustomData& cd, Ok ok, bool names, bool emblems) {
    int changed = 0;
    if (names)
        for (int h = 0; h < 2; ++h) {
            const size_t off = cdoff::NAME + 2 * size_t(h);
            const uint16_t v = cd_u16(cd, off);
            // Zero means empty and is skipped here, so the predicates of these fields need not
            // allow for it.
            if (v != 0 && !ok(v)) {
                cd_set_u16(cd, off, 0);
                ++changed;
            }
        }
    if (emblems)
        for (int l = 0; l < 16; ++l) {
            const size_t off = cdoff::EMBLEM + 4 * size_t(l);
            const uint16_t v = cd_u16(cd, off);
            if (v != 0 && !ok(v)) {
                cd_set_u16(cd, off, 0);
                // The two bytes after the id belong to the same emblem entry and are cleared with
                // it, so an empty entry keeps no leftover settings.
                cd.b[off + 2] = 0;
                cd.b[off + 3] = 0;
                ++changed;
            }
        }
    return changed;
}

CustomData starting_set() {
    CustomData s;
    const uint32_t saved = game_rand_state();
    cstm_custom_data_init(&s);
    game_rand_set_state(saved);  // a repair never moves the shared sequence
    return s;
}

}  // namespace

// Makes each field hold an item of its proper kind. Avatar fields are passed over in the shared
// replacement because they are converted below instead of reset. Zero gets no exemption for parts,
// colours and weapons, unlike in the other passes.
int cstm_custom_data_fix_kinds(CustomData* cd) {
    if (!cd) return 0;
    const CustomData start = starting_set();
    int changed = replace_fields(
        *cd, start, [](uint16_t v, uint32_t kind, size_t) { return kind == CSTM_KIND_AVATAR || kind_is(v, kind); }, false);
    // Avatar fields: a foreign kind becomes the same part of the block's character.
    uint16_t av[6];
    for (int i = 0; i < 6; ++i) {
        av[i] = cd_avatar(*cd, i);
        if (av[i] != 0 && !kind_is(av[i], CSTM_KIND_AVATAR)) {
            // Uses the character byte of the block, not the character the other parts suggest, so
            // that byte has to be right before this pass runs.
            av[i] = avatar_item_for_group(av[i], cd_chara(*cd));
            ++changed;
        }
    }
    uint16_t before[6];
    std::memcpy(before, av, sizeof(av));
    // The six parts are then corrected as a set. Whatever number of slots this alters, it adds one
    // to the count.
    avatar_fix_items(av);
    if (std::memcmp(before, av, sizeof(av)) != 0) ++changed;
    for (int i = 0; i < 6; ++i) cd_set_u16(*cd, cdoff::AVATAR + 2 * size_t(i), av[i]);
    // Name halves: the first in the lower 256 numbers of its 512-number segment, the second
    // in the upper 256; numbers from 2048 fit neither.
    for (int h = 0; h < 2; ++h) {
        const size_t off = cdoff::NAME + 2 * size_t(h);
        const uint16_t v = cd_u16(*cd, off);
        const CustomItem* it = cstm_get_item(v);
        bool ok = it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_NAME && it->kind_value < 2048;
        // Number 700 is 188 within its segment, so it fits the first half only; 800 is 288 and
        // fits the second only.
        if (ok) ok = ((it->kind_value % 512) >= 256) == (h == 1);
        if (!ok) {
            cd_set_u16(*cd, off, 0);
            ++changed;
        }
    }
    changed += clear_fields(*cd, [](uint16_t v) { return kind_is(v, CSTM_KIND_EMBLEM); }, false, true);
    changed += repack_chips(*cd, [](uint16_t v, const CustomData&) { return kind_is(v, CSTM_KIND_CHIP); });
    return changed;
}

// Blocked parts, colours, weapons and avatar items fall back to the starting set; blocked names,
// emblems and chips are removed. An empty field passes.
int cstm_custom_data_drop_blocked(CustomData* cd) {
    if (!cd) return 0;
    const CustomData start = starting_set();
    int changed = replace_fields(
        *cd, start, [](uint16_t v, uint32_t, size_t) { return v == 0 || !cstm_item_is_blocked(v); }, true);
    changed += clear_fields(*cd, [](uint16_t v) { return !cstm_item_is_blocked(v); }, true, true);
    changed += repack_chips(*cd, [](uint16_t v, const CustomData&) { return !cstm_item_is_blocked(v); });
    return changed;
}

// Tests the fields against the ownership bits of the same block, so those bits must be final
// before the call. The pass itself changes fields only, not ownership.
int cstm_custom_data_drop_unowned(CustomData* cd, bool keep_special_names) {
    if (!cd) return 0;
    const CustomData start = starting_set();
    const uint8_t* info = cd_info(*cd);
    int changed = replace_fields(
        *cd, start, [info](uint16_t v, uint32_t, size_t) { return v == 0 || cstm_item_is_owned(v, info); }, true);
    changed += clear_fields(*cd, [info](uint16_t v) { return cstm_item_is_owned(v, info); }, true, true);
    if (!keep_special_names)
        for (int h = 0; h < 2; ++h) {
            const size_t off = cdoff::NAME + 2 * size_t(h);
            const CustomItem* it = cstm_get_item(cd_u16(*cd, off));
            // Name numbers 512..1535 are cleared even when owned, unless the caller keeps them.
            // Keeping them only skips this step: they still had to pass the ownership test above.
            if (it && it->kind_value >= 512 && it->kind_value < 1536) {
                cd_set_u16(*cd, off, 0);
                ++changed;
            }
        }
    changed += repack_chips(*cd, [](uint16_t v, const CustomData& c) { return cstm_item_is_owned(v, cd_info(c)); });
    return changed;
}

// An id above 1010 reads record 0 instead of running past the accepted range.
uint32_t cstm_arms_usage(uint32_t arms_id) {
    const ArmsRecord& r = get_arms_record(arms_id <= 1010 ? int(arms_id) : 0, false);
    return bytes::get_u32le(r.raw + 260);
}

// Drops items whose simple conditions aren't met, and weapons placed in a class or slot their
// record doesn't allow.
int cstm_custom_data_drop_locked(CustomData* cd) {
    if (!cd) return 0;
    const CustomData start = starting_set();
    int changed = replace_fields(
        *cd, start,
        [](uint16_t v, uint32_t kind, size_t off) {
            if (v == 0) return true;
            if (!cstm_item_simple_met(v)) return false;
            if (kind != CSTM_KIND_ARMS) return true;
            const CustomItem* it = cstm_get_item(v);
            if (!it) return false;
            const uint32_t mask = cstm_arms_usage(it->kind_value);
            // The requested weapon must carry no class or slot bit at all; bit 8 isn't tested
            // here.
            if (off == cdoff::REQ_ARMS) return (mask & 0xFF) == 0;
            const int k = int(off - cdoff::ARMS) / 2;
            // Weapon index 6 is class 1, slot 2, so bits 0x02 and 0x40 are allowed. A mask of 0x42
            // passes, while 0x43 fails for the extra class 0 bit. Bit 8 fails in every one of the
            // sixteen places, and a mask without any of the nine bits fits everywhere.
            const uint32_t allowed = (1u << (k / 4)) | (16u << (k % 4));
            return (mask & ~allowed & 0x1FF) == 0;
        },
        true);
    changed += clear_fields(*cd, [](uint16_t v) { return cstm_item_simple_met(v); }, true, true);
    changed += repack_chips(*cd, [](uint16_t v, const CustomData&) { return cstm_item_simple_met(v); });
    return changed;
}

// The total adds up the changes of the four passes, not distinct fields: a chip list repacked in
// two passes counts twice. Zero means that no pass counted a change.
int cstm_custom_data_repair(CustomData* cd, bool keep_special_names) {
    if (!cd) return 0;
    return cstm_custom_data_fix_kinds(cd) + cstm_custom_data_drop_blocked(cd) +
           cstm_custom_data_drop_unowned(cd, keep_special_names) + cstm_custom_data_drop_locked(cd);
}

bool cstm_emblem_is_restricted(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    // Numbers above 1193 are refused before the emblem table is asked, and items of another kind
    // are never restricted.
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_EMBLEM || it->kind_value > 1193) return false;
    const EmblemDef* def = emblem_def_get(int(it->kind_value));
    return def && (def->flags & 0x8);
}

// Does for four saved robot sets what the blocked pass does for the block. In each 84-byte set the
// units start at 0, the weapons at 16, the chips at 48 and the requested weapon at 80; the last
// two bytes aren't touched.
int cstm_robot_sets_drop_blocked(uint8_t sets[4][84]) {
    if (!sets) return 0;
    const CustomData start = starting_set();
    int changed = 0;
    for (int s = 0; s < 4; ++s) {
        uint8_t* p = sets[s];
        auto fix = [&](size_t off, size_t start_off) {
            const uint16_t v = get_u16le(p + off);
            if (v != 0 && cstm_item_is_blocked(v)) {
                put_u16le(p + off, cd_u16(start, start_off));
                ++changed;
            }
        };
        for (int u = 0; u < 4; ++u) {
            fix(4 * size_t(u), cdoff::UNITS + 4 * size_t(u));
            fix(4 * size_t(u) + 2, cdoff::UNITS + 4 * size_t(u) + 2);
        }
        for (int a = 0; a < 16; ++a) fix(16 + 2 * size_t(a), cdoff::ARMS + 2 * size_t(a));
        fix(80, cdoff::REQ_ARMS);
        uint16_t chips[16], out[16] = {};
        int n = 0;
        for (int c = 0; c < 16; ++c) {
            chips[c] = get_u16le(p + 48 + 2 * size_t(c));
            if (chips[c] != 0 && !cstm_item_is_blocked(chips[c])) out[n++] = chips[c];
            else if (chips[c] != 0) ++changed;
        }
        for (int c = 0; c < 16; ++c) put_u16le(p + 48 + 2 * size_t(c), out[c]);
    }
    return changed;
}

// Keeps the chips that are unlocked, not blocked, not yet owned and not among the three optional
// exclusions, in their order. Returns how many of the examined chips were dropped.
int cstm_chip_list_filter(uint16_t list[12], const CustomItemWork* w, const uint16_t* excluded) {
    if (!list) return 0;
    uint16_t kept[12] = {};
    int seen = 0, n = 0;
    // Only the first ten entries are examined, and the first empty or invalid id ends the list.
    // Entries after that point, and the last two in any case, come out as zero without being
    // counted.
    for (int i = 0; i < 10; ++i) {
        const uint16_t id = list[i];
        if (id == 0 || !cstm_id_valid(id)) break;
        ++seen;
        bool ok = cstm_item_is_chip(id) && cstm_item_work_is_unlocked(w, id) && !cstm_item_is_blocked(id) &&
                  !cstm_item_work_is_owned(w, id);
        if (excluded)
            for (int e = 0; e < 3; ++e)
                if (excluded[e] == id) ok = false;
        if (ok) kept[n++] = id;
    }
    std::memcpy(list, kept, sizeof(kept));
    return seen - n;
}

// Brings the set-up and the carried ownership bits of one block into another. The target keeps its
// character and avatar fields, apart from what the final ownership pass resets.
bool cstm_custom_data_merge(CustomData* target, const CustomData* source) {
    if (!target) return false;
    const int chara = cd_chara(*target);
    const CustomTables* t = cstm_tables();
    auto carried = [&](uint32_t id, const CustomItem& it) {
        // Only items with this acquire bit are carried. Avatar items must also belong to the
        // target's character, so another character's bits are left as they are.
        if (!(it.cond.acquire & 0x400000)) return false;
        if ((it.kind_word & CSTM_KIND_MASK) == CSTM_KIND_AVATAR && cstm_item_avatar_chara(id) != chara) return false;
        return true;
    };
    if (t)
        for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
            const CustomItem* it = cstm_get_item(id);
            // Carried bits are cleared first, so the source replaces them rather than adding to
            // them: an item owned in the target but not in the source ends unowned. With no source
            // they simply stay cleared.
            if (it && carried(id, *it)) cstm_owned_set(id, false, cd_info(*target));
        }
    if (source) {
        std::memcpy(target->b + cdoff::UNITS, source->b + cdoff::UNITS, 16);
        std::memcpy(target->b + cdoff::ARMS, source->b + cdoff::ARMS, 32);
        std::memcpy(target->b + cdoff::CHIPS, source->b + cdoff::CHIPS, 32);
        std::memcpy(target->b + cdoff::EMBLEM, source->b + cdoff::EMBLEM, 64);
        std::memcpy(target->b + cdoff::NAME, source->b + cdoff::NAME, 4);
        std::memcpy(target->b + cdoff::REQ_ARMS, source->b + cdoff::REQ_ARMS, 2);
        if (t)
            for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
                const CustomItem* it = cstm_get_item(id);
                if (it && carried(id, *it) && cstm_item_is_owned(id, cd_info(*source)))
                    cstm_owned_set(id, true, cd_info(*target));
            }
    } else {
        std::memset(target->b + cdoff::EMBLEM + 8, 0, 56);  // layers 1..7, both entries of each
    }
    // The copied fields may hold items that the target doesn't own, so this pass must come after
    // the bits are settled. Special names survive only when a source was given.
    cstm_custom_data_drop_unowned(target, source != nullptr);
    return true;
}

void cstm_chips_of(const CustomData& cd, uint16_t out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = cd_u16(cd, cdoff::CHIPS + 2 * size_t(i));
}
// Stores the list as it is, without packing or checking kinds; cstm_chips_pack does that for a
// caller who needs it.
void cstm_set_chips(CustomData& cd, const uint16_t in[16]) {
    for (int i = 0; i < 16; ++i) cd_set_u16(cd, cdoff::CHIPS + 2 * size_t(i), in[i]);
}
// Parts and colours alternate in one run of words, so out[3] is the colour of unit 1.
void cstm_units_of(const CustomData& cd, uint16_t out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = cd_u16(cd, cdoff::UNITS + 2 * size_t(i));
}
