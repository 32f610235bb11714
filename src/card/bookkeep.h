// Operator bookkeeping: the 1024-byte bookkeeping record (`backup::BackupSramBookkeep`),
// the other-settings record (`backup::BackupSramOthers_V2`) and the play-time
// bookkeeping. Every counter saturates: one at its maximum stays there.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t BOOKKEEP_SIZE = 1024;
constexpr size_t OTHERS_SIZE = 128;
constexpr int BK_COST_ENTRIES = 5;

namespace backup {

// Fields by byte offset in the stored record (u32 unless said otherwise).
struct BackupSramBookkeep {
    uint32_t power_on_mark;          // 0: tick count when test mode was last left
    uint32_t power_on_ticks;         // 4: cabinet power-on time, 1/60 s
    uint32_t attract_seconds;        // 8
    uint32_t total_play_seconds;     // 12
    float average_play_seconds;      // 16
    uint32_t credits_closed;         // 20: credits whose play time was counted
    int32_t credit_kind;             // 24: kind of the credit in progress
    uint32_t credit_ticks;           // 28: ticks of the credit in progress
    uint32_t credit_mode_ticks[3];   // 32: per credit, ticks with mask bits 8, 9, 10
    uint32_t play_ticks[3];          // 44: lifetime ticks with mask bits 8, 9, 10
    uint32_t battle_seconds;         // 152
    uint32_t single_seconds;         // 156: individual practice
    uint32_t customise_seconds;      // 160
    uint32_t tutorial_seconds;       // 164
    uint32_t entry_seconds;          // 168
    uint32_t entry_count;            // 172
    uint32_t promotion_cards;        // 176: cards issued through card promotion
    float forfeited_gp;              // 180: unspent GP given up by forced ends
    uint32_t plays;                  // 184
    uint32_t card_plays;             // 188
    uint32_t starts[BK_COST_ENTRIES];     // 196: game starts by cost entry (4: restored with GP)
    uint32_t continues[BK_COST_ENTRIES];  // 248
    uint32_t gp_bonus_count;         // 288
    uint32_t accounting_count;       // 300
    uint32_t bought_parts;           // 308
    uint32_t paint_changes;          // 312
    uint32_t avatar_changes;         // 316
    uint32_t gp_bought;              // 324
    uint32_t gp_time;                // 328
    uint32_t gp_parts;               // 332
    uint32_t gp_paint;               // 336
    uint32_t gp_avatar;              // 340
    uint32_t nationwide_seconds;     // 348
    uint32_t event_seconds;          // 352
    uint32_t clan_seconds;           // 356
    uint32_t shop_seconds;           // 364
    uint32_t union_seconds;          // 368
    uint32_t disconnects;            // 696
};

struct BackupSramOthers_V2 {
    uint32_t play_ticks;             // 0: the play-time bookkeeping counter
    uint32_t title_data_versions[3]; // 4: title server's parameter, capability, seal data
};

BackupSramBookkeep& bookkeep();
BackupSramOthers_V2& others();
void bookkeep_encode(const BackupSramBookkeep& r, uint8_t out[BOOKKEEP_SIZE]);
void bookkeep_decode(const uint8_t in[BOOKKEEP_SIZE], BackupSramBookkeep* r);
void others_encode(const BackupSramOthers_V2& r, uint8_t out[OTHERS_SIZE]);
void others_decode(const uint8_t in[OTHERS_SIZE], BackupSramOthers_V2* r);

}  // namespace backup

// Saturating adds (also used by the play-time bookkeeping of the launch code).
uint32_t sat_add_u32(uint32_t a, uint64_t b);

// The play-time bookkeeping: 60 Hz ticks played (kept in the other-settings record),
// a dirty mark and the tick count of the last commit.
struct PlaytimeBookkeeping {
    uint32_t& ticks();
    bool dirty = false;
    uint32_t last_commit_tick = 0;
};
extern PlaytimeBookkeeping playtime_bookkeeping;
// Adds the ticks since the last commit (saturating), notes tick_now and marks it dirty.
void playtime_bookkeeping_add(uint32_t tick_now);


void bookkeeping_start_credit();
void bookkeeping_add_play_time(int mask);
void bookkeeping_end_credit();
// True while the end of a credit commits the backup records.
bool bookkeeping_closing_credit();
// Adds the time since the last call to the attract time counter (whole seconds;
// the remainder is kept for the next call).
void bookkeeping_add_attract_time();
void bookkeeping_set_power_on_mark(uint32_t tick);
void bookkeeping_add_power_on(uint32_t ticks);
void bookkeeping_count_play(bool with_card);
void bookkeeping_count_start(int cost_entry);
void bookkeeping_count_continue(int cost_entry);
void bookkeeping_count_disconnect();
void bookkeeping_count_promotion_card();
void bookkeeping_add_forfeited_gp(float gp);
// Game points bought with credits (saturating).
void bookkeeping_add_gp_bought(uint32_t gp);
// Adds entry_elapsed_ms / 1000 to the entry seconds, counts one entry, clears it.
void bk_add_entry_time(uint32_t* entry_elapsed_ms);
void bookkeep_paint_fee(uint32_t gp);
void bookkeep_avatar_fee(uint32_t gp);
void bookkeep_parts_fee(uint32_t gp);
// Copies the 1024-byte stored image of the live record.
void bookkeeping_copy(uint8_t out[BOOKKEEP_SIZE]);
void bookkeep_record_copy(uint8_t out[BOOKKEEP_SIZE]);
