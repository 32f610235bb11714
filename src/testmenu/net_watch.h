// Live watching from the matching-server view: the join screen joins a room as a
// watcher, the watch screen follows that room's battles one after another through the
// game's battle sequence. The matching session, the battle set-up and its receiver, the
// loading screen, the wipe, the battle's tasks, the player records and the battle HUD are
// called directly.
#pragma once
#include <cstdint>

// Counters of the watch screen, for tests and the information page.
struct NetWatchState {
    int join_state, join_step, watch_state, wait_count, loads, battles;
    bool watched, ended, connect_failed;
};
NetWatchState net_watch_state();
