// Bookkeeping and other-settings records, their field tables and the counters.
#include "card/bookkeep.h"

#include <cmath>
#include <cstring>

#include "card/backup.h"
#include "card/backup_list.h"
#include "card/card_services.h"
#include "card/fieldtab.h"
#include "core/launch.h"

using backup::BackupSramBookkeep;
using backup::BackupSramOthers_V2;
using backup::Field;
using backup::FieldTable;
using backup::FieldType;

namespace {

// Builds one table row from a member's name: the name as text, its type, its byte offset and
// element count in the stored image, and its offset in the live struct. Stored and live offsets
// are separate, so the struct can be packed differently from the record.
#define BK(name, type, ofs, count) Field{#name, FieldType::type, ofs, count, offsetof(BackupSramBookkeep, name), 0, nullptr}
// The third column is the stored format, so moving an offset would make existing records decode
// into the wrong counters. Gaps are part of the layout: play_ticks covers bytes 44..55 and the
// next field starts at 152. A member without a row here is neither saved nor loaded.
const Field kBookkeepFields[] = {
    BK(power_on_mark, U32, 0, 1),       BK(power_on_ticks, U32, 4, 1),      BK(attract_seconds, U32, 8, 1),
    BK(total_play_seconds, U32, 12, 1), BK(average_play_seconds, F32, 16, 1), BK(credits_closed, U32, 20, 1),
    BK(credit_kind, I32, 24, 1),        BK(credit_ticks, U32, 28, 1),       BK(credit_mode_ticks, U32, 32, 3),
    BK(play_ticks, U32, 44, 3),         BK(battle_seconds, U32, 152, 1),    BK(single_seconds, U32, 156, 1),
    BK(customise_seconds, U32, 160, 1), BK(tutorial_seconds, U32, 164, 1),  BK(entry_seconds, U32, 168, 1),
    BK(entry_count, U32, 172, 1),       BK(promotion_cards, U32, 176, 1),   BK(forfeited_gp, F32, 180, 1),
    BK(plays, U32, 184, 1),             BK(card_plays, U32, 188, 1),        BK(starts, U32, 196, BK_COST_ENTRIES),
    BK(continues, U32, 248, BK_COST_ENTRIES), BK(gp_bonus_count, U32, 288, 1), BK(accounting_count, U32, 300, 1),
    BK(bought_parts, U32, 308, 1),      BK(paint_changes, U32, 312, 1),     BK(avatar_changes, U32, 316, 1),
    BK(gp_bought, U32, 324, 1),         BK(gp_time, U32, 328, 1),           BK(gp_parts, U32, 332, 1),
    BK(gp_paint, U32, 336, 1),          BK(gp_avatar, U32, 340, 1),         BK(nationwide_seconds, U32, 348, 1),
    BK(event_seconds, U32, 352, 1),     BK(clan_seconds, U32, 356, 1),      BK(shop_seconds, U32, 364, 1),
    BK(union_seconds, U32, 368, 1),     BK(disconnects, U32, 696, 1),
};
#undef BK
const FieldTable kBookkeepTable{kBookkeepFields, sizeof kBookkeepFields / sizeof kBookkeepFields[0], BOOKKEEP_SIZE};

#define OT(name, type, ofs, count) Field{#name, FieldType::type, ofs, count, offsetof(BackupSramOthers_V2, name), 0, nullptr}
const Field kOthersFields[] = {OT(play_ticks, U32, 0, 1), OT(title_data_versions, U32, 4, 3)};
#undef OT
const FieldTable kOthersTable{kOthersFields, sizeof kOthersFields / sizeof kOthersFields[0], OTHERS_SIZE};

// Holds no counters itself: each override works on the single live struct from bookkeep(), so
// whatever the counting functions changed is what the next encode stores.
class BookkeepRecord final : public backup::Record {
public:
    BookkeepRecord() : Record(BACKUP_ID_BOOKKEEP, "BKKP", backup::RECORD_VERSION, BOOKKEEP_SIZE) {}
    void encode(uint8_t* p) const override { backup::bookkeep_encode(backup::bookkeep(), p); }
    void decode(const uint8_t* p) override { backup::bookkeep_decode(p, &backup::bookkeep()); }
    void set_defaults() override { backup::fields_defaults(kBookkeepTable, &backup::bookkeep()); }
};

class OthersRecord final : public backup::Record {
public:
    OthersRecord() : Record(BACKUP_ID_OTHERS, "OTH2", backup::RECORD_VERSION, OTHERS_SIZE) {}
    void encode(uint8_t* p) const override { backup::others_encode(backup::others(), p); }
    void decode(const uint8_t* p) override { backup::others_decode(p, &backup::others()); }
    void set_defaults() override { backup::fields_defaults(kOthersTable, &backup::others()); }
};

// Tick up to which attract time has been counted. It means something only once g_attract_marked is
// set, since 0 is also a possible tick count.
uint32_t g_attract_mark = 0;
bool g_attract_marked = false;

BackupSramBookkeep& bk() { return backup::bookkeep(); }
void add(uint32_t& c, uint64_t n) { c = sat_add_u32(c, n); }

}  // namespace

namespace backup {

// Created zeroed on first use, so it can be called before the other statics of the program are set
// up.
BackupSramBookkeep& bookkeep() {
    static BackupSramBookkeep r{};
    return r;
}
BackupSramOthers_V2& others() {
    static BackupSramOthers_V2 r{};
    return r;
}
void bookkeep_encode(const BackupSramBookkeep& r, uint8_t* out) { fields_encode(kBookkeepTable, &r, out); }
void bookkeep_decode(const uint8_t* in, BackupSramBookkeep* r) { fields_decode(kBookkeepTable, in, r); }
void others_encode(const BackupSramOthers_V2& r, uint8_t* out) { fields_encode(kOthersTable, &r, out); }
void others_decode(const uint8_t* in, BackupSramOthers_V2* r) { fields_decode(kOthersTable, in, r); }

Record& bookkeep_record() {
    static BookkeepRecord r;
    return r;
}
Record& others_record() {
    static OthersRecord r;
    return r;
}

}  // namespace backup

// The sum is made in 64 bits so that overflow shows before narrowing: 0xFFFFFFF0 + 0x20 gives
// 0x100000010, which is returned as 0xFFFFFFFF.
uint32_t sat_add_u32(uint32_t a, uint64_t b) {
    uint64_t s = uint64_t(a) + b;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(s);
}

PlaytimeBookkeeping playtime_bookkeeping;
// Refers straight into the other-settings record, so the tick total is stored with it, while dirty
// and last_commit_tick live in memory only.
uint32_t& PlaytimeBookkeeping::ticks() { return backup::others().play_ticks; }

void playtime_bookkeeping_add(uint32_t tick_now) {
    // With last_commit_tick 0xFFFFFFF0 and tick_now 0x10 the delta is 32. last_commit_tick starts
    // at 0, so a first call counts all of tick_now unless it was set before.
    uint32_t delta = tick_now - playtime_bookkeeping.last_commit_tick;  // wraps as the counter does
    playtime_bookkeeping.ticks() = sat_add_u32(playtime_bookkeeping.ticks(), delta);
    playtime_bookkeeping.last_commit_tick = tick_now;
    playtime_bookkeeping.dirty = true;
}

static bool g_closing_credit = false;  // the end of a credit is committing the backup

void bookkeeping_start_credit() {
    // A credit that starts is a play; with a card's player data loaded, a card play.
    bookkeeping_count_play(pdata_is_loaded());
    bk().credit_ticks = 0;
    for (uint32_t& t : bk().credit_mode_ticks) t = 0;
    bk().credit_kind = 0;   // no kind of credit is told apart (docs/decisions/card.md)
}

// Each call counts as one tick of the credit, whatever the mask. Mask bits 8, 9 and 10 select
// index 0, 1 and 2, and several may be set: 0x500 raises indexes 0 and 2, both per credit and
// lifetime.
void bookkeeping_add_play_time(int mask) {
    add(bk().credit_ticks, 1);
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1 << (8 + i)))) continue;
        add(bk().credit_mode_ticks[i], 1);
        add(bk().play_ticks[i], 1);
    }
}

void bookkeeping_add_attract_time() {
    uint32_t now = launch_block.tick_count;
    // The first call has no starting point to measure from, so it only sets the mark and adds
    // nothing.
    if (!g_attract_marked) {
        g_attract_mark = now;
        g_attract_marked = true;
        return;
    }
    // With the mark at 100 and now at 250, 150 ticks give 2 seconds; the mark moves to 220 and 30
    // ticks stay for later. The unsigned difference also holds across a wrap of the tick counter.
    uint32_t secs = (now - g_attract_mark) / 60;
    add(bk().attract_seconds, secs);
    g_attract_mark += secs * 60;  // the part of a second left counts next time
}

// Order matters: the total and the count must include this credit before the average is taken,
// credit_ticks is cleared only after it was read, and the commit comes last so that the stored
// record has it all. Part seconds are dropped: 3659 ticks add 60.
void bookkeeping_end_credit() {
    BackupSramBookkeep& r = bk();
    add(r.total_play_seconds, r.credit_ticks / 60);
    add(r.credits_closed, 1);
    // Divided in double because a float cannot hold every total above 2^24 exactly; 300 seconds
    // over 4 credits give 75.0.
    r.average_play_seconds = r.credits_closed ? float(double(r.total_play_seconds) / r.credits_closed) : 0.0f;
    r.credit_ticks = 0;
    for (uint32_t& t : r.credit_mode_ticks) t = 0;
    bookkeeping_add_attract_time();
    // Set only around the commit, so code that runs inside it can tell this commit from others
    // through bookkeeping_closing_credit().
    g_closing_credit = true;
    backup_commit();
    g_closing_credit = false;
}

bool bookkeeping_closing_credit() { return g_closing_credit; }

void bookkeeping_set_power_on_mark(uint32_t tick) { bk().power_on_mark = tick; }
void bookkeeping_add_power_on(uint32_t ticks) { add(bk().power_on_ticks, ticks); }

// A play with a card raises both counters, so card_plays is a part of plays, not an addition to
// it.
void bookkeeping_count_play(bool with_card) {
    add(bk().plays, 1);
    if (with_card) add(bk().card_plays, 1);
}

void bookkeeping_count_start(int e) {
    // Entries outside 0..4 are ignored, which keeps the index inside the array.
    if (e >= 0 && e < BK_COST_ENTRIES) add(bk().starts[e], 1);
}
void bookkeeping_count_continue(int e) {
    if (e >= 0 && e < BK_COST_ENTRIES) add(bk().continues[e], 1);
}
void bookkeeping_count_disconnect() { add(bk().disconnects, 1); }
void bookkeeping_count_promotion_card() { add(bk().promotion_cards, 1); }

void bookkeeping_add_forfeited_gp(float gp) {
    // Written as !(gp > 0) because every comparison with NaN is false; gp <= 0 would let NaN
    // through.
    if (!(gp > 0.0f) || !std::isfinite(gp)) return;  // negative, NaN and infinite amounts are not counted
    float s = bk().forfeited_gp + gp;
    // A sum that overflows to infinity is dropped and the old total stays, as an infinite total
    // could never be counted on from again.
    if (std::isfinite(s)) bk().forfeited_gp = s;
}

void bookkeeping_add_gp_bought(uint32_t gp) { add(bk().gp_bought, gp); }

// A null pointer counts no entry. The part of a second is lost with the clearing: 2900 ms add 2
// seconds.
void bk_add_entry_time(uint32_t* entry_elapsed_ms) {
    if (!entry_elapsed_ms) return;
    add(bk().entry_seconds, *entry_elapsed_ms / 1000);
    add(bk().entry_count, 1);
    *entry_elapsed_ms = 0;
}

void bookkeep_paint_fee(uint32_t gp) {
    add(bk().paint_changes, 1);
    add(bk().gp_paint, gp);
}
void bookkeep_avatar_fee(uint32_t gp) {
    add(bk().avatar_changes, 1);
    add(bk().gp_avatar, gp);
}
void bookkeep_parts_fee(uint32_t gp) {
    add(bk().bought_parts, 1);
    add(bk().gp_parts, gp);
}

// Encodes the live counters, so the copy can be ahead of what was last committed to the backup
// memory. A null out does nothing.
void bookkeeping_copy(uint8_t out[BOOKKEEP_SIZE]) {
    if (out) backup::bookkeep_encode(bk(), out);
}
void bookkeep_record_copy(uint8_t out[BOOKKEEP_SIZE]) { bookkeeping_copy(out); }

// The tables are local to this source, so layout checks reach them through these accessors.
const backup::FieldTable& backup::bookkeep_table() { return kBookkeepTable; }
const backup::FieldTable& backup::others_table() { return kOthersTable; }
