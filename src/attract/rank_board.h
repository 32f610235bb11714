// The ranking board task (task 54): the national or store rankings of this and the last
// period (modes 0 and 1) or the current events one after another (mode 2), each shown by a
// ranking page on a private copy of one cache entry, a faction event by the standings page.
// Main thread only.
#pragma once
#include <cstdint>

#include "attract/force_view.h"
#include "attract/rank_cache.h"

struct TaskInfo;

constexpr int RANK_BOARD_TASK_ID = 54;

struct RankBoardWork {
    int32_t state = 0, mode = 0, entry = 0;
    bool copy_empty = true;
    RankCacheEntry copy;
    uint16_t event_ids[6] = {};
    int32_t slot = -1, next_slot = -1;
    bool slot_started = false;
    ForceView standings;
    bool view_open = false;
    int32_t pages = 0;  // ranking pages opened (read by the tests)
};

// The event schedule's state of an event (the event slots and the page view read it).
uint32_t rank_board_event_state(uint16_t id);

// The standings page of the current event slot: its banks and view.
void force_page_begin(RankBoardWork* b);
void force_page_end(RankBoardWork* b);

TaskInfo* rank_board_open(int mode);
RankBoardWork* rank_board_work();
void rank_board_close();
bool rank_board_is_gone();
bool rank_board_shows_force();
