// Timed per-object entry lists (the "ATOB" task): per target object a list of entries that
// say what was done to it, by whom and for how long; the task ages them every frame by the
// game-speed-scaled frame step and drops the expired ones. Opened at battle set-up, lives
// for the battle. Main thread only.
#pragma once
#include <cstdint>

struct AtobEntry {
    int32_t kind;          // 0 continuing effect, 1 stacked hit, or the caller's own
    int32_t id;            // what caused it (the arms kind for weapon entries)
    int32_t source_key;    // the causing object's handle
    int32_t spare;         // always -1
    int32_t source_index;  // index part of the source handle, -1 when a top bit is set
    float time_left;       // frames until it expires
    int32_t value_a, value_b;
    uint8_t flag;
    AtobEntry* prev;  // the first entry's prev is the last entry
    AtobEntry* next;
};

struct AtobList {
    int32_t key;
    AtobEntry* first;
    int32_t count;
};

void atob_open();
bool atob_add(int32_t object_key, int32_t source_key, int32_t kind, float time_left, int32_t id, int32_t value_a,
              int32_t value_b, uint8_t flag);
bool atob_remove(int32_t object_key, int32_t source_key, int32_t kind);
int32_t atob_count(int32_t kind, int32_t object_key, int32_t source_key);
const AtobList* atob_find(int32_t object_key);

// Task callbacks (work: one pointer to the list map).
void atob_init(void* work);
void atob_update(void* work);
void atob_exit(void* work);
