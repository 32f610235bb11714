// The sortie screen's opening: a small task ("STWT", opened with the battle tasks) watches
// this cabinet's pilot and opens the sortie screen on its type page whenever the pilot comes
// into the battle. The player code keeps no sortie state of its own; the watch reads the
// pilot record's state (0 empty, 1 entering, 2 leaving, 5 active, 6 and 7 down).
#pragma once
#include <cstdint>

struct TaskInfo;

// True when the pilot comes into the battle this frame: the state becomes entering (1),
// or the pilot is first seen active (5) after an empty or leaving record. A revival from
// down (6 -> 5) is no new sortie.
bool sortie_entry_edge(int previous_state, int state);

// The pilot's record state (the local player's record); false without a pilot.
bool sortie_watch_pilot_state(int* state);

struct SortieWatchWork {
    int32_t last_state;
    int32_t opened;  // screens opened by this watch
};
TaskInfo* sortie_watch_open();  // the one watch; an open watch is kept
bool sortie_watch_close();
SortieWatchWork* sortie_watch_work();
void sortie_watch_step(SortieWatchWork* w);  // one frame: opens the sortie screen on an entry
