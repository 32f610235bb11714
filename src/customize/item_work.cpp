// Item work: the work record, condition tests, evaluations, the unlock list and draws.
#include "customize/item_work.h"

#include <cstring>

#include "base/bytes.h"
#include "base/rand.h"
#include "base/version.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "customize/cstm_records.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"

using bytes::get_u16le;
using bytes::get_u32le;
using bytes::put_u16le;
using bytes::put_u32le;

// The offset counts bytes into the record and the value is read byte-wise as little-endian, so
// fields need no alignment and keep one layout on any host.
int32_t iw_get(const CustomItemWork& w, size_t off) { return int32_t(get_u32le(w.b + off)); }
void iw_set(CustomItemWork& w, size_t off, int32_t v) { put_u32le(w.b + off, uint32_t(v)); }
uint8_t* iw_set_ptr(CustomItemWork& w, size_t off) { return w.b + off; }
const uint8_t* iw_set_ptr(const CustomItemWork& w, size_t off) { return w.b + off; }

// The upper five bits of an avatar item's own_index hold the character, leaving 2048 places for
// each: own_index 4100 gives 4100 >> 11 = 2. The value 0xFFFF means no index; without that test it
// would read as character 31.
int cstm_item_avatar_chara(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR || it->own_index == 0xFFFF) return -1;
    return it->own_index >> 11;
}

namespace {

constexpr int kCounters = 35;
constexpr int kMedals = 168;

// The player values the tests read, taken once per evaluation.
struct Ctx {
    // A snapshot taken by the constructor. Items granted during a pass do not change the totals
    // that later ids are tested against, while ownership is read live from the work record.
    PlayerStats st;
    const uint8_t* required = nullptr;
    Ctx() {
        pdata_get_stats(st);
        required = battle_setup().rule.required_items;
    }
    uint32_t u32(size_t o) const { return get_u32le(st.b + o); }
    int32_t i32(size_t o) const { return int32_t(get_u32le(st.b + o)); }
    uint8_t u8(size_t o) const { return st.b[o]; }
    // Avatars and chips have their own totals; the remaining kinds share the one at offset 96.
    // value() below is split differently: there avatars share with the rest.
    uint32_t total(uint32_t kind) const {
        return kind == CSTM_KIND_AVATAR ? u32(100) : kind == CSTM_KIND_CHIP ? u32(976) : u32(96);
    }
    int32_t value(uint32_t kind) const { return kind == CSTM_KIND_CHIP ? i32(972) : i32(4); }
    // An index outside the table reads as 0, so bad table data cannot reach past the counters. The
    // 35 counters take bytes 12 to 81 of the stats, the 168 medals bytes 108 to 443.
    int counter(int i) const { return i >= 0 && i < kCounters ? get_u16le(st.b + 12 + 2 * size_t(i)) : 0; }
    int medal(int i) const { return i >= 0 && i < kMedals ? get_u16le(st.b + 108 + 2 * size_t(i)) : 0; }
    // Four records of 28 bytes start at offset 860: the total is at +0 and the signed value that
    // class_value_ok reads is at +8. A class outside 0..3 fails the test.
    bool class_total_ok(int c, uint32_t t) const { return c >= 0 && c < 4 && u32(860 + 28 * size_t(c)) >= t; }
    bool class_value_ok(uint32_t c, int32_t t) const { return c < 4 && i32(868 + 28 * size_t(c)) >= t; }
    // Each level is stored in two forms, and alt picks which one is compared. Unlock tests use the
    // plain form, use tests the alternative, and acquire tests switch to it for the pool flags.
    int level(char which, bool alt) const {
        switch (which) {
        case 'A': return u8(alt ? 609 : 637);
        case 'B': return u8(alt ? 682 : 670);
        case 'C': return u8(alt ? 692 : 671);
        default: return u8(alt ? 710 : 711);
        }
    }
};

const uint8_t* owned_set(const CustomItemWork* w) { return w ? iw_set_ptr(*w, iwoff::OWNED) : nullptr; }
const uint8_t* unlocked_set(const CustomItemWork* w) { return w ? iw_set_ptr(*w, iwoff::UNLOCKED) : nullptr; }

// All nonzero entries must be owned. A list with nothing but zeros returns false, so a block that
// asks for required items without naming one is not met.
bool required_owned(const CustomItemWork* w, const CustomCondition& c) {
    bool any = false;
    for (uint16_t r : c.required) {
        if (r == 0) continue;
        any = true;
        if (!cstm_item_is_owned(r, owned_set(w))) return false;
    }
    return any;
}

// Bits 0x2, 0x4, 0x8 are alternatives; the class-total bits count together.
bool passes(uint32_t tested, uint32_t met) {
    if (met & 0xE) met |= 0xE;
    return (tested & met) != 0 && (tested & ~met) == 0;
}

// The highest flag picks the single class that is checked, and success returns the whole group so
// that lower flags do not stay unmet. Flags 0xC0 check class 1 alone, and the result 0x3C0 covers
// the 0x40 bit as well.
uint32_t class_bits(const Ctx& x, uint32_t flags, uint32_t threshold1) {
    if (!(flags & 0x3C0)) return 0;
    const int c = (flags & 0x200) ? 3 : (flags & 0x100) ? 2 : (flags & 0x80) ? 1 : 0;
    return x.class_total_ok(c, threshold1) ? 0x3C0u : 0u;
}

// Returns just those requested level bits whose level is reached. Callers that go through passes()
// need all the requested ones, while cstm_unlock_row_met is content with one. Without with_d a
// 0x4000000 request is left unmet.
uint32_t level_bits(const Ctx& x, uint32_t flags, int level, bool alt, bool with_d) {
    uint32_t met = 0;
    if ((flags & 0x400) && x.level('A', alt) >= level) met |= 0x400;
    if ((flags & 0x1000000) && x.level('B', alt) >= level) met |= 0x1000000;
    if ((flags & 0x2000000) && x.level('C', alt) >= level) met |= 0x2000000;
    if (with_d && (flags & 0x4000000) && x.level('D', alt) >= level) met |= 0x4000000;
    return met;
}

// Tests one block. Bit 0x1 is met from the start but does not waive the others: 0x11 still needs
// the required-items bit 0x10. A bit below 27 that no line here sets makes the block impossible to
// meet; bits 27 and up are ignored.
bool check_unlock(const Ctx& x, const CustomItemWork* w, const CustomItem& it, const CustomCondition& c) {
    const uint32_t f = c.unlock, kind = it.kind_word & CSTM_KIND_MASK;
    uint32_t met = 0x1;
    if (x.total(kind) >= c.threshold1) met |= 0x2;
    if (x.value(kind) >= c.threshold2) met |= 0x4;
    // For this bit key_value is a class index, and threshold2 is compared with that class's value
    // instead of the kind's.
    if (x.class_value_ok(c.key_value, c.threshold2)) met |= 0x8;
    if (x.required && cstm_item_is_owned(it.id, x.required)) met |= 0x10;
    if (required_owned(w, c)) met |= 0x20;
    met |= class_bits(x, f, c.threshold1);
    met |= level_bits(x, f, c.level, false, true);
    // The mask on met matters because passes() spreads one of 0x2/0x4/0x8 to all three. Unmasked,
    // a reached total would satisfy a block that asks for 0x8 alone.
    return passes(f & 0x7FFFFFF, met & f);
}

// Pairs are counter index and amount. An amount of 0 marks an unused pair; an index past the table
// with a nonzero amount fails the block. Nothing is spent here.
bool materials_ok(const Ctx& x, const CustomCondition& c) {
    for (const auto& m : c.materials)
        if (m[1] != 0 && (m[0] >= kCounters || x.counter(m[0]) < m[1])) return false;
    return true;
}

// Here the empty mark is index 0xFFFF, not a zero amount, so a valid medal with amount 0 passes.
bool medals_ok(const Ctx& x, const CustomCondition& c) {
    for (const auto& m : c.medals)
        if (m[0] != 0xFFFF && (m[0] >= kMedals || x.medal(m[0]) < m[1])) return false;
    return true;
}

// The acquire counterpart of check_unlock, sharing its thresholds but with its own bits for
// materials, medals, career and required items. Since the marker bits are met from the start, a
// block with nothing but 0x40000 passes, and one that adds 0x400 still needs level A.
bool check_acquire(const Ctx& x, const CustomItemWork* w, const CustomItem& it, const CustomCondition& c) {
    const uint32_t f = c.acquire, kind = it.kind_word & CSTM_KIND_MASK;
    const bool pool = (f & 0xC0000) != 0;
    uint32_t met = 0x1 | 0x1F0000;  // the markers always count
    if (x.total(kind) >= c.threshold1) met |= 0x2;
    if (x.value(kind) >= c.threshold2) met |= 0x4;
    if (x.class_value_ok(c.key_value, c.threshold2)) met |= 0x8;
    if (x.required && cstm_item_is_owned(it.id, x.required)) met |= 0x10;
    met |= class_bits(x, f, c.threshold1);
    met |= level_bits(x, f, c.level, pool, true);
    if ((f & 0x2000) && materials_ok(x, c)) met |= 0x2000;
    if ((f & 0x4000) && medals_ok(x, c)) met |= 0x4000;
    if (f & 0x8000) {
        // The career test reads the first medal pair as its two arguments, so the meaning of that
        // pair depends on the flag. The call is made just for blocks that carry 0x8000.
        if (cstm_career_condition_met(c.medals[0][0], c.medals[0][1])) met |= 0x8000;
    }
    if (required_owned(w, c)) met |= 0x200000;
    // With 0x800000 key_value is a threshold, whereas the 0x8 test above takes the same field as a
    // class index.
    if (get_u16le(x.st.b + 652) >= c.key_value) met |= 0x800000;
    // Ignored bits neither satisfy nor bar a block. With 0x2800 the materials alone decide, and
    // 0x800 by itself leaves nothing tested, so the block is not met. For items on the unlock list
    // the materials drop out of the test as well.
    uint32_t ignore = 0x1800;
    if (it.kind_word & CSTM_KIND_UNLOCK_LISTED) ignore |= 0x2000;
    return passes(f & ~ignore, met & f);
}

// A block without use flags is open to everyone, which passes() would reject, hence the early
// return. Beyond that just levels A, B and C can be met, in their alternative form.
bool check_simple(const Ctx& x, const CustomCondition& c) {
    const uint32_t f = c.use;
    if (f == 0 || (f & 0x1)) return true;
    return passes(f & ~0x1800u, level_bits(x, f, c.level, true, false));
}

// Blocks of an item are alternatives, while the bits inside a block must hold together. The first
// block sits in the item itself and the rest are chained; the guard ends the walk if the chain
// loops back on itself.
template <typename Fn>
bool any_block(const CustomItem& it, Fn fn) {
    const CustomCondition* c = &it.cond;
    for (int guard = 0; c && guard <= CSTM_CONDITION_MAX; ++guard, c = cstm_condition_next(c))
        if (fn(*c)) return true;
    return false;
}

// Avatar parts count just for the character stored in the set itself, so the owned and the
// unlocked set must each carry their character byte before an evaluation. Other kinds match
// whatever the set says, even a null one.
bool chara_matches(const CustomItem& it, const uint8_t* set) {
    if ((it.kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR) return true;
    return set && (it.own_index >> 11) == set[CSTM_INFO_CHARA];
}

bool kind_in(const CustomItem& it, uint32_t mask) { return mask == 0 || (it.kind_word & mask) != 0; }

}  // namespace

// The -1 fields mean "none" and have to be written after the wipe, because 0 would read as a real
// owner, state or index.
void cstm_item_work_clear(CustomItemWork* w) {
    if (!w) return;
    std::memset(w->b, 0, sizeof(w->b));
    iw_set(*w, iwoff::OWNER, -1);
    iw_set(*w, iwoff::REQ_STATE, -1);
    iw_set(*w, iwoff::REQ_ITEM, 0);
    iw_set(*w, iwoff::EXCH_INDEX, -1);
    iw_set(*w, iwoff::EXCH_COUNT, 0);
}

// Builds the record from the card's data and returns how many items were added to the recent list.
// The order of the steps decides what counts as new.
int cstm_item_work_setup(CustomItemWork* w, int32_t owner, const CustomData& cd) {
    if (!w) return 0;
    cstm_item_work_clear(w);
    iw_set(*w, iwoff::OWNER, owner);
    std::memcpy(iw_set_ptr(*w, iwoff::OWNED), cd_info(cd), CSTM_INFO_BYTES);
    std::memcpy(iw_set_ptr(*w, iwoff::OWNED_SAVED), cd_info(cd), CSTM_INFO_BYTES);
    // Clearing left the unlocked set empty, and its character byte must be in place before the
    // evaluation, or avatar parts would be matched against character 0.
    iw_set_ptr(*w, iwoff::UNLOCKED)[CSTM_INFO_CHARA] = cd_chara(cd);
    cstm_item_work_eval_unlocks(w, 0);
    // Grants run after the unlocks and also set the unlocked bit of what they give. They change
    // the work record alone; nothing is written to the card here.
    cstm_item_work_eval_grants(w, 0x17FF);
    // Taking the fresh unlocks as the baseline keeps them all from being reported as new.
    // OWNED_SAVED still holds the card's state, so the items just granted do show up in the
    // collection that follows.
    std::memcpy(iw_set_ptr(*w, iwoff::UNLOCKED_SAVED), iw_set_ptr(*w, iwoff::UNLOCKED), CSTM_INFO_BYTES);
    const int n = cstm_item_work_collect_recent(w);
    cstm_item_work_save(w);
    return n;
}

// Moves the baseline: after this the two change functions report 0, and
// cstm_item_work_collect_recent finds nothing until a set changes again.
void cstm_item_work_save(CustomItemWork* w) {
    if (!w) return;
    std::memcpy(iw_set_ptr(*w, iwoff::UNLOCKED_SAVED), iw_set_ptr(*w, iwoff::UNLOCKED), CSTM_INFO_BYTES);
    std::memcpy(iw_set_ptr(*w, iwoff::OWNED_SAVED), iw_set_ptr(*w, iwoff::OWNED), CSTM_INFO_BYTES);
}

bool cstm_item_work_is_unlocked(const CustomItemWork* w, uint32_t id) { return cstm_item_is_owned(id, unlocked_set(w)); }
bool cstm_item_work_is_owned(const CustomItemWork* w, uint32_t id) { return cstm_item_is_owned(id, owned_set(w)); }

// The result is the state before the call, not success; false also stands for a null record.
bool cstm_item_work_mark_unlocked(CustomItemWork* w, uint32_t id) {
    if (!w) return false;
    const bool was = cstm_item_work_is_unlocked(w, id);
    cstm_owned_set(id, true, iw_set_ptr(*w, iwoff::UNLOCKED));
    return was;
}

// Writes through to the card and returns the previous state. The saved copy stays as it was, so
// cstm_item_work_owned_change shows the difference until the next save.
bool cstm_item_work_set_owned(CustomItemWork* w, uint32_t id, bool value) {
    if (!w) return false;
    const bool was = cstm_item_work_is_owned(w, id);
    if (!cstm_owned_set(id, value, iw_set_ptr(*w, iwoff::OWNED))) return was;
    CustomData cd;
    // The card's data is fetched again and just this one item is changed in it, so its other
    // fields keep their current values and differences elsewhere in the work record are not
    // carried over.
    if (pdata_get_custom(cd) && cstm_owned_set(id, value, cd_info(cd))) pdata_set_custom(cd);
    return was;
}

// Unlocks before owning, so that an owned item is not left locked. True means the item exists and
// is now held, even if it was owned before.
bool cstm_item_work_grant(uint32_t id, CustomItemWork* w) {
    if (!w || !cstm_get_item(id)) return false;
    if (!cstm_item_work_is_unlocked(w, id)) cstm_item_work_mark_unlocked(w, id);
    cstm_item_work_set_owned(w, id, true);
    return true;
}

// 1 for unlocked since the last save, -1 for locked again, 0 for no change.
int cstm_item_work_unlock_change(const CustomItemWork* w, uint32_t id) {
    if (!w) return 0;
    const bool now = cstm_item_is_owned(id, iw_set_ptr(*w, iwoff::UNLOCKED));
    const bool saved = cstm_item_is_owned(id, iw_set_ptr(*w, iwoff::UNLOCKED_SAVED));
    return now == saved ? 0 : now ? 1 : -1;
}

int cstm_item_work_owned_change(const CustomItemWork* w, uint32_t id) {
    if (!w) return 0;
    const bool now = cstm_item_is_owned(id, iw_set_ptr(*w, iwoff::OWNED));
    const bool saved = cstm_item_is_owned(id, iw_set_ptr(*w, iwoff::OWNED_SAVED));
    return now == saved ? 0 : now ? 1 : -1;
}

bool cstm_item_work_owned_usable(const CustomItemWork* w, uint32_t id) {
    return cstm_item_work_is_owned(w, id) && cstm_item_simple_met(id);
}

// Recomputes the bits both ways: an item whose conditions no longer hold is locked again unless it
// is owned. Avatar parts of other characters are skipped and keep their bits. Conditions read the
// owned set, which this pass does not change, so the order of ids has no effect.
int cstm_item_work_eval_unlocks(CustomItemWork* w, uint32_t mask) {
    if (!w || !cstm_tables()) return 0;
    const Ctx x;
    uint8_t* un = iw_set_ptr(*w, iwoff::UNLOCKED);
    int changed = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it || !kind_in(*it, mask) || !chara_matches(*it, un)) continue;
        const bool now = any_block(*it, [&](const CustomCondition& c) { return check_unlock(x, w, *it, c); }) ||
                         cstm_item_work_is_owned(w, id);
        if (now != cstm_item_is_owned(id, un)) {
            cstm_owned_set(id, now, un);
            ++changed;
        }
    }
    return changed;
}

// Gives items whose conditions are met outright. It never takes one away, unlike the unlock
// evaluation.
int cstm_item_work_eval_grants(CustomItemWork* w, uint32_t mask) {
    if (!w || !cstm_tables()) return 0;
    const Ctx x;
    uint8_t* own = iw_set_ptr(*w, iwoff::OWNED);
    int changed = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        // Looks at the first block alone. Items without acquire flags are left out, as are those
        // with a pool, milestone or 0x800 flag, which would otherwise be handed out here without a
        // draw.
        if (!it || !kind_in(*it, mask) || it->cond.acquire == 0 || (it->cond.acquire & 0x5F1800)) continue;
        if ((it->kind_word & CSTM_KIND_UNLOCK_LISTED) || !chara_matches(*it, own)) continue;
        const bool was = cstm_item_is_owned(id, own);
        const bool met = any_block(*it, [&](const CustomCondition& c) { return check_acquire(x, w, *it, c); });
        // Owned items whose conditions are not met are counted too, although they stay owned, so
        // the result is not the number of items granted.
        if (met != was) ++changed;
        if (met && !was) {
            // The set is updated in place, so an item given here can satisfy the required list of
            // a higher id in the same pass, but not that of a lower one.
            cstm_owned_set(id, true, own);
            cstm_owned_set(id, true, iw_set_ptr(*w, iwoff::UNLOCKED));
        }
    }
    return changed;
}

// One fulfilled condition is enough here: 0x1, the total, or a single level. This differs from the
// item blocks, where the flags must hold together.
bool cstm_unlock_row_met(const CustomUnlockRow* row, bool gate) {
    if (!row) return false;
    // The low byte of the version is ignored: a row at 0x20105 passes when the current value is
    // 0x20101, since both reduce to 0x20100. Version 0 means the row has no limit.
    if (gate && row->version != 0 && (row->version & ~0xFFu) > (uint32_t(version_to_int(nullptr)) & ~0xFFu))
        return false;
    if (row->flags & 0x1) return true;
    const Ctx x;
    const uint32_t kind = cstm_item_kind(row->item);
    if ((row->flags & 0x2) && x.total(kind) >= row->threshold) return true;
    return level_bits(x, row->flags, row->level, false, false) != 0;
}

// Tells whether a row belongs to the versions up to the current one and, when strict, is newer
// than the reference. A zero on either side passes before the current version is looked at.
bool cstm_version_gate(uint32_t reference, const CustomUnlockRow* row, bool strict) {
    if (!row) return false;
    if (reference == 0 || row->version == 0) return true;
    if ((row->version & ~0xFFu) > (uint32_t(version_to_int(nullptr)) & ~0xFFu)) return false;
    // Just the upper half is compared: with reference 0x20100 a row at 0x20300 is not newer (2
    // against 2), while one at 0x30000 is.
    if (strict && (reference >> 16) >= (row->version >> 16)) return false;
    return true;
}

// The list's counterpart of cstm_item_work_eval_grants, for the items that function skips as
// listed. It changes the work record, not the card, and its count likewise includes owned items
// whose row is not met.
int cstm_item_work_eval_unlock_list(CustomItemWork* w, bool gate) {
    const CustomTables* t = cstm_tables();
    if (!w || !t) return 0;
    int changed = 0;
    for (int i = 0; i < t->unlock_count; ++i) {
        const CustomUnlockRow& r = t->unlocks[i];
        const bool met = cstm_unlock_row_met(&r, gate);
        const bool was = cstm_item_work_is_owned(w, r.item);
        if (met != was) ++changed;
        if (met && !was) {
            cstm_owned_set(r.item, true, iw_set_ptr(*w, iwoff::OWNED));
            cstm_item_work_mark_unlocked(w, r.item);
        }
    }
    return changed;
}

// Takes a new stats snapshot on each call, so a loop over many items is better served by sharing
// one, as the evaluations above do.
bool cstm_item_unlock_met(const CustomItemWork* w, uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    const Ctx x;
    return any_block(*it, [&](const CustomCondition& c) { return check_unlock(x, w, *it, c); });
}

bool cstm_item_acquire_met(const CustomItemWork* w, uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    const Ctx x;
    return any_block(*it, [&](const CustomCondition& c) { return check_acquire(x, w, *it, c); });
}

// Checks a single block without walking the chain; a null block stands for the item's first one.
bool cstm_cond_check_unlock(const CustomItemWork* w, uint32_t id, const CustomCondition* block) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    return check_unlock(Ctx(), w, *it, block ? *block : it->cond);
}

bool cstm_cond_check_acquire(const CustomItemWork* w, uint32_t id, const CustomCondition* block) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    return check_acquire(Ctx(), w, *it, block ? *block : it->cond);
}

bool cstm_item_simple_met(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    const Ctx x;
    return any_block(*it, [&](const CustomCondition& c) { return check_simple(x, c); });
}

bool cstm_cond_check_simple(uint32_t id, const CustomCondition* block) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    return check_simple(Ctx(), block ? *block : it->cond);
}

// Asks whether the item can be had at all, not whether this player qualifies. Here each block of
// the chain has to pass, in contrast to any_block.
bool cstm_item_is_obtainable(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    const uint8_t* required = battle_setup().rule.required_items;
    const bool listed = (it->kind_word & CSTM_KIND_UNLOCK_LISTED) != 0;
    const bool chip = (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP;
    const CustomCondition* c = &it->cond;
    for (int guard = 0; c && guard <= CSTM_CONDITION_MAX; ++guard, c = cstm_condition_next(c)) {
        if ((c->unlock & 0x10) && !(required && cstm_item_is_owned(id, required))) return false;
        const uint32_t a = c->acquire;
        // A block counts if it is free (0x1), or if 0x800 comes with materials, medals or
        // 0x800000: 0x2800 is enough, 0x800 alone is not. Listed items, and chips with some unlock
        // flag, get by without either.
        const bool ok = (a & 0x1) || ((a & 0x800) && (a & (0x800000 | 0x4000 | 0x2000))) || listed ||
                        (chip && c->unlock != 0);
        if (!ok) return false;
    }
    return true;
}

// Looks at the condition data alone; the player's own standing plays no part, nor does it in the
// level D variant below.
bool cstm_item_has_class_cond(uint32_t id, uint32_t value) {
    const CustomItem* it = cstm_get_item(id);
    return it && any_block(*it, [&](const CustomCondition& c) { return (c.acquire & 0x800000) && c.key_value == value; });
}

bool cstm_item_has_level_d_cond(uint32_t id, uint32_t value) {
    const CustomItem* it = cstm_get_item(id);
    return it && any_block(*it, [&](const CustomCondition& c) { return (c.acquire & 0x4000000) && c.level == value; });
}

// Edits the loaded tables in place, so later tests and price readings see the changed blocks, and
// nothing here restores them. True means that an override was in force, not that some block
// changed.
bool cstm_apply_rule_overrides() {
    const uint32_t flags = battle_setup().rule.flags;
    const bool cheap = flags & 0x80, open = flags & 0x100;
    const CustomTables* t = cstm_tables();
    if (!(cheap || open) || !t) return false;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        if (!cstm_get_item(id)) continue;
        CustomCondition* c = &t->items[id].cond;
        // The walk stops at the first block without 0x800, so blocks chained behind it keep their
        // price and conditions.
        for (int guard = 0; c && (c->acquire & 0x800) && guard <= CSTM_CONDITION_MAX; ++guard) {
            if (cheap) c->price = 10;
            if (open) {
                // Drops the total, value, class, level, medal, career and 0x800000 conditions and
                // keeps materials, required items and the markers: 0x2C02 becomes 0x2800. Since
                // 0x800 survives, a second run walks the same blocks.
                c->acquire &= 0xF87F3831u;
                for (auto& m : c->medals) {
                    m[0] = 0xFFFF;
                    m[1] = 0;
                }
            }
            c = (c->next >= 0 && c->next < t->condition_count) ? &t->conditions[c->next] : nullptr;
        }
    }
    return true;
}

// Adds up the materials of the owned list items newer than the reference and returns the number of
// pairs added. The array is wiped first, so it is zeroed even when there are no tables.
int cstm_unlock_list_material_sum(uint16_t out[35], const CustomItemWork* w, uint32_t reference) {
    if (!out) return 0;
    std::memset(out, 0, 35 * sizeof(uint16_t));
    const CustomTables* t = cstm_tables();
    if (!t) return 0;
    int pairs = 0;
    for (int i = 0; i < t->unlock_count; ++i) {
        const CustomUnlockRow& r = t->unlocks[i];
        if (!cstm_version_gate(reference, &r, true) || !cstm_item_work_is_owned(w, r.item)) continue;
        const CustomItem* it = cstm_get_item(r.item);
        for (const auto& m : it->cond.materials)
            if (m[0] < 35) {
                const uint32_t sum = uint32_t(out[m[0]]) + m[1];
                // Sums stop at the 16-bit limit instead of wrapping: 65000 + 1000 gives 65535, not
                // 464.
                out[m[0]] = uint16_t(sum > 0xFFFF ? 0xFFFF : sum);
                ++pairs;
            }
    }
    return pairs;
}

int cstm_unlock_list_count(uint32_t reference) {
    const CustomTables* t = cstm_tables();
    if (!t) return 0;
    int n = 0;
    for (int i = 0; i < t->unlock_count; ++i)
        if (cstm_version_gate(reference, &t->unlocks[i], true)) ++n;
    return n;
}

// Gives up an owned item, on the card too, and adds its materials to out. The array is not
// cleared, so several items can be scrapped into one total. The item stays unlocked, and a second
// call returns false without adding more.
bool cstm_item_scrap(uint32_t id, CustomItemWork* w, uint16_t out[35]) {
    if (!w || !out || !cstm_item_work_is_owned(w, id)) return false;
    cstm_item_work_set_owned(w, id, false);
    for (const auto& m : cstm_get_item(id)->cond.materials)
        if (m[0] < 35) {
            const uint32_t sum = uint32_t(out[m[0]]) + m[1];
            out[m[0]] = uint16_t(sum > 0xFFFF ? 0xFFFF : sum);
        }
    return true;
}

// Gathers the items a draw may give and returns the sum of their weights. A null list just counts,
// with no limit.
uint32_t cstm_pool_collect(const CustomItemWork* w, uint16_t* list, int capacity, int* count, uint32_t kinds, int chara,
                           uint32_t pool_flags, int key, bool exclude_owned) {
    if (count) *count = 0;
    // Outside the keyed pools, draws are for colours and avatar parts; other kinds need the
    // 0x100000 flag.
    if (!(pool_flags & 0x100000) && !(kinds & (CSTM_KIND_COLOUR | CSTM_KIND_AVATAR))) return 0;
    if (!cstm_tables()) return 0;
    const Ctx x;
    uint32_t sum = 0;
    int n = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it || !(it->kind_word & kinds)) continue;
        const CustomCondition* c = &it->cond;
        // A block with 0x1 ends the walk, since a free item needs no draw. The first block that
        // fits the pool and is met settles the item, so an item with several matching blocks is
        // entered once.
        for (int guard = 0; c && !(c->acquire & 0x1) && guard <= CSTM_CONDITION_MAX; ++guard, c = cstm_condition_next(c)) {
            if ((pool_flags & 0x100000) && c->pool_key != key) continue;
            if (pool_flags && !(pool_flags & c->acquire)) continue;
            if (!check_acquire(x, w, *it, *c)) continue;
            const bool chara_ok = (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR || cstm_item_avatar_chara(id) == chara;
            if ((!exclude_owned || !cstm_item_work_is_owned(w, id)) && chara_ok) {
                if (list && n < capacity) list[n] = uint16_t(id);
                // When the list is full, further items add neither to the count nor to the sum, so
                // the weights returned belong to the items listed.
                if (!list || n < capacity) {
                    ++n;
                    sum += c->weight;
                }
            }
            break;
        }
    }
    if (count) *count = n;
    return sum;
}

// Draws one item the player does not own yet and grants it at once, so the next draw cannot give
// it again. Returns 0 when there is nothing to draw. The list is static, so calls must not
// overlap.
uint16_t cstm_pool_draw(uint32_t pool_flags, CustomItemWork* w, uint32_t kinds, int chara, int key) {
    static uint16_t list[CSTM_ITEM_COUNT];
    int n = 0;
    const uint32_t sum = cstm_pool_collect(w, list, CSTM_ITEM_COUNT, &n, kinds, chara, pool_flags, key, true);
    // A pool whose weights are all 0 must stop here, because the sum is the divisor below.
    if (n == 0 || sum == 0) return 0;
    const uint32_t pick = uint32_t(game_rand()) % sum;
    uint32_t run = 0;
    for (int i = 0; i < n; ++i) {
        run += cstm_get_item(list[i])->cond.weight;
        if (run >= pick) {
            cstm_item_work_grant(list[i], w);
            return list[i];
        }
    }
    return 0;
}

// Counts what is still left to win from the 0x40000 pool; the next function does the same for
// 0x80000.
int cstm_pool_count_a(const CustomItemWork* w, uint32_t kinds, int chara) {
    int n = 0;
    cstm_pool_collect(w, nullptr, 0, &n, kinds, chara, 0x40000, 0, true);
    return n;
}

int cstm_pool_count_b(const CustomItemWork* w, uint32_t kinds, int chara) {
    int n = 0;
    cstm_pool_collect(w, nullptr, 0, &n, kinds, chara, 0x80000, 0, true);
    return n;
}

int cstm_pool_count_keyed(int key, const CustomItemWork* w, int chara) {
    if (key == 0) return 0;
    int n = 0;
    cstm_pool_collect(w, nullptr, 0, &n, CSTM_KIND_COLOUR | CSTM_KIND_AVATAR | CSTM_KIND_EMBLEM, chara, 0x100000, key, true);
    return n;
}

// Grants items for milestones passed by the last amount of the total. The stats must already
// include that amount, since the state before is found by subtracting it.
int cstm_milestone_draw(CustomItemWork* w, uint32_t amount, uint32_t kinds, int chara) {
    if (!w || !cstm_tables()) return 0;
    const Ctx x;
    const bool avatar = kinds & CSTM_KIND_AVATAR;
    const uint32_t limit = avatar ? x.u32(100) : x.u32(96);
    // An amount as large as the total or larger starts from 0 rather than wrapping below it.
    const uint32_t before = amount < limit ? limit - amount : 0;
    constexpr int kPools = 20;
    // Static to keep 20 KB off the stack, so calls must not overlap. Old entries need no clearing
    // because the counts start at 0.
    static uint16_t members[kPools][512];
    int count[kPools] = {};
    uint32_t weight[kPools] = {};
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it) continue;
        const bool is_avatar = (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_AVATAR;
        if (avatar ? (!is_avatar || cstm_item_avatar_chara(id) != chara) : (is_avatar || !(it->kind_word & kinds)))
            continue;
        const CustomCondition& c = it->cond;
        if ((c.acquire & 0x1) || !any_block(*it, [&](const CustomCondition& b) { return check_acquire(x, w, *it, b); }))
            continue;
        const uint32_t step = c.key_value;
        bool crossing = false;
        if (c.acquire & 0x10000) {
            if (step == 0 || cstm_item_work_is_owned(w, id)) continue;
            // A milestone is passed when the quotient changes: with step 10, total 42 and amount 5
            // it goes from 37 / 10 = 3 to 42 / 10 = 4.
            crossing = before / step != limit / step;
        } else if ((c.acquire & 0x20000) && step != 0 && limit >= c.threshold1) {
            // Steps are counted from threshold1: with 100, step 50, total 152 and amount 4, 48 /
            // 50 = 0 becomes 52 / 50 = 1. Signed 64-bit values are needed because the earlier
            // total may lie below the threshold.
            const int64_t b0 = int64_t(before) - int64_t(c.threshold1), l0 = int64_t(limit) - int64_t(c.threshold1);
            crossing = b0 / int64_t(step) != l0 / int64_t(step);
        }
        // Pool keys of 20 and up, and members past 512, are dropped before their weight is added.
        if (!crossing || c.pool_key >= kPools || count[c.pool_key] >= 512) continue;
        members[c.pool_key][count[c.pool_key]++] = uint16_t(id);
        weight[c.pool_key] += c.weight;
    }
    int granted = 0;
    for (int p = 0; p < kPools; ++p) {
        if (weight[p] < 1) continue;
        const uint32_t r1 = uint32_t(game_rand()) & 0x3FFFFFFF, r2 = uint32_t(game_rand()) & 0x3FFFFFFF;
        const uint32_t r3 = uint32_t(game_rand());
        const uint32_t r = (r3 + (r2 & 1) * 0x8000 + (r1 & 1) * 0x10000 + ((r1 * r2) & 0x3FFFFFFF) * 2) & 0x7FFFFFFF;
        const uint32_t pick = r % weight[p];
        uint32_t run = 0;
        for (int i = 0; i < count[p]; ++i) {
            const CustomCondition& c = cstm_get_item(members[p][i])->cond;
            run += (c.acquire & 0x20000) ? c.weight : 1;
            if (run >= pick) {
                // Owned 0x20000 items stay in their pool, so the pick can land on one; the pool
                // then gives nothing. Each pool is drawn once, so a call grants at most 20 items.
                if (!cstm_item_work_is_owned(w, members[p][i])) {
                    cstm_item_work_mark_unlocked(w, members[p][i]);
                    cstm_item_work_set_owned(w, members[p][i], true);
                    ++granted;
                }
                break;
            }
        }
    }
    return granted;
}

// Keeps the list without gaps, oldest first, with zeros at the end. Returns true if the list
// changed: adding an id already there, or removing one that is not, gives false.
bool cstm_item_work_recent_update(CustomItemWork* w, uint32_t id, bool add) {
    if (!w || id == 0 || id == 0xFFFF) return false;
    uint8_t* r = iw_set_ptr(*w, iwoff::RECENT);
    auto at = [&](int i) { return get_u16le(r + 2 * i); };
    auto put = [&](int i, uint16_t v) { put_u16le(r + 2 * i, v); };
    int found = -1, used = 0;
    for (int i = 0; i < CSTM_RECENT_MAX; ++i) {
        if (at(i) == id && found < 0) found = i;
        if (at(i) != 0) used = i + 1;
    }
    if (add) {
        if (found >= 0) return false;
        for (int i = 0; i < CSTM_RECENT_MAX; ++i)
            if (at(i) == 0) {
                put(i, uint16_t(id));
                return true;
            }
        // A full list drops its oldest entry to make room at the end.
        for (int i = 0; i + 1 < CSTM_RECENT_MAX; ++i) put(i, at(i + 1));
        put(CSTM_RECENT_MAX - 1, uint16_t(id));
        return true;
    }
    (void)used;
    if (found < 0) return false;
    // Closing the gap keeps the zeros at the end, which cstm_item_work_is_recent relies on when it
    // stops at the first one.
    for (int i = found; i + 1 < CSTM_RECENT_MAX; ++i) put(i, at(i + 1));
    put(CSTM_RECENT_MAX - 1, 0);
    return true;
}

// An item that is locked is not reported as recent, even if it is still in the list or is owned.
bool cstm_item_work_is_recent(const CustomItemWork* w, uint32_t id) {
    if (!w || !cstm_item_work_is_unlocked(w, id)) return false;
    const uint8_t* r = iw_set_ptr(*w, iwoff::RECENT);
    for (int i = 0; i < CSTM_RECENT_MAX; ++i) {
        const uint16_t v = get_u16le(r + 2 * i);
        if (v == 0) break;
        if (v == id) return true;
    }
    return false;
}

// Removes entries that are neither unlocked nor owned any more. The index moves on just when
// nothing was removed, because the next entry has then slid into the same place.
int cstm_item_work_recent_prune(CustomItemWork* w) {
    if (!w) return 0;
    const uint8_t* r = iw_set_ptr(*w, iwoff::RECENT);
    int removed = 0;
    for (int i = 0; i < CSTM_RECENT_MAX;) {
        const uint16_t v = get_u16le(r + 2 * i);
        if (v != 0 && !cstm_item_work_is_unlocked(w, v) && !cstm_item_work_is_owned(w, v)) {
            cstm_item_work_recent_update(w, v, false);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

// Adds what has been unlocked or gained since the last save, so it must run before
// cstm_item_work_save makes the two sides equal. Avatar parts of another character are passed
// over.
int cstm_item_work_collect_recent(CustomItemWork* w) {
    if (!w || !cstm_tables()) return 0;
    const uint8_t* un = iw_set_ptr(*w, iwoff::UNLOCKED);
    const uint8_t* uns = iw_set_ptr(*w, iwoff::UNLOCKED_SAVED);
    const uint8_t* own = iw_set_ptr(*w, iwoff::OWNED);
    const uint8_t* owns = iw_set_ptr(*w, iwoff::OWNED_SAVED);
    int added = 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it) continue;
        const bool new_unlock = chara_matches(*it, un) && cstm_item_is_owned(id, un) && !cstm_item_is_owned(id, uns);
        const bool new_own = chara_matches(*it, own) && cstm_item_is_owned(id, own) && !cstm_item_is_owned(id, owns);
        if ((new_unlock || new_own) && cstm_item_work_recent_update(w, id, true)) ++added;
    }
    // Pruning comes last and is not taken off the result, which counts additions alone.
    cstm_item_work_recent_prune(w);
    return added;
}
