// The ranking cache and its fetch task "RKPL": ten rankings (national and store of this and
// the last period, six events) fetched one at a time from the venue file service with
// "get_ranking -kind %d -zone %d" and kept byte for byte; the fetch waits while the venue file
// client is down and takes the event ids once the title server is linked. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct TaskInfo;

constexpr int RANK_ENTRIES = 10;
constexpr int RANK_ROWS = 51;  // row 0 unused, rows 1..50 are the ranks
constexpr size_t RANK_ANSWER_SIZE = 13296;
constexpr size_t RANK_ROWS_OFS = 36;
constexpr size_t RANK_ROW_SIZE = 260;

// Field offsets of one 260-byte row.
enum : size_t {
    RROW_RANK = 0, RROW_PREV_RANK = 2, RROW_WORD4 = 4, RROW_SCORE = 8, RROW_NAME = 12, RROW_NICK = 76,
    RROW_GRADE = 80, RROW_LEVEL = 82, RROW_WORD84 = 84, RROW_RIBBONS = 86, RROW_SHOP = 92, RROW_PARTS = 174,
    RROW_AVATAR = 190, RROW_WEAPONS = 202, RROW_CLASS = 212, RROW_CHIPS = 216, RROW_EMBLEM = 248, RROW_BA = 256,
};
constexpr size_t RROW_NAME_LEN = 64, RROW_SHOP_LEN = 82;

struct RankCacheEntry {
    uint8_t valid = 0;
    uint8_t vetted = 0;
    uint8_t answer[RANK_ANSWER_SIZE] = {};
    uint16_t event_id = 0;
};

// The page entries' ranking kind and zone (entries 4..9: event slot 0..5, zone from its id).
struct RankPageEntry {
    int32_t kind, zone, next, event_slot;
    uint32_t layout;
};
extern const RankPageEntry rank_page_entries[RANK_ENTRIES];

RankCacheEntry* rank_cache_entry(int entry);  // null outside 0..9
uint8_t* rank_cache_row(int entry, int row);  // null outside 0..9 / 0..50
void rank_cache_clear();
void rank_row_reset(uint8_t* row, int index);
// An answer that may be shown: exact size, rank range, NUL-ended texts and item ids. A row
// that fails is reset (it shows as NO-ENTRY); false when the answer as a whole is refused.
bool rank_answer_vet(uint8_t* answer, size_t size, int* rows_reset = nullptr);

int32_t rank_cache_rank_for_score(int32_t entry, int32_t score);
int32_t rank_cache_find_event(uint16_t event_id);
// An entry's month (its answer's month byte, 1..12; 0 or less when none is known) and the
// player ids of its ranks 1..50 (0 for an empty rank). False, with month 0 and no ids, for
// an entry that holds no ranking.
constexpr int RANK_BOARD_IDS = 50;
bool rank_cache_board_list(int entry, int* month, uint32_t ids[RANK_BOARD_IDS]);


struct RkplWork {
    int32_t state = 0, entry = 0, request = -1, pause = 0;
    uint8_t to_fetch[RANK_ENTRIES] = {};
    bool ids_loaded = false;
    uint16_t event_ids[6] = {};
    bool group_updated = false;
    // A request whose entry keeps its to-fetch flag until its answer is stored.
    int32_t pending_entry = -1;
};

TaskInfo* rkpl_task_open();
RkplWork* rkpl_work();  // null without the task
void rkpl_get_event_ids(uint16_t out[6]);
bool rkpl_has_event();
