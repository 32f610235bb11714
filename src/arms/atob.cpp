// The ATOB task: an ordered map from object key to a list of timed entries.
#include "arms/atob.h"

#include <map>
#include <new>

#include "base/heap.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"

namespace {

// Keeps, for each object key, a doubly linked list of heap entries inside a map that the task's
// work block owns. The public calls look the map up again through live_map each time, so without
// an active task they return false, 0 or null. The update ages the entries, frees expired ones and
// erases keys whose list has run empty. In a filled list the first entry's prev is the last entry
// and the last entry's next is null; adding and unlinking both rely on this.
constexpr int kTaskId = TASK_TID_TAGGED;
constexpr int kPriority = 8;
constexpr uint32_t kTag = make_tag("ATOB");

using AtobMap = std::map<int32_t, AtobList>;
struct AtobWork {
    AtobMap* map;
};

AtobMap* live_map() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & TASK_ACTIVE) || !t->work) return nullptr;
    return static_cast<AtobWork*>(t->work)->map;
}

// The map stores bare pointers, so erasing a key or deleting the map frees no entries; this must
// run first on a list that still has some.
void free_list(AtobList& l) {
    AtobEntry* e = l.first;
    while (e) {
        AtobEntry* next = e->next;
        delete e;
        e = next;
    }
    l.first = nullptr;
    l.count = 0;
}

void unlink(AtobList& l, AtobEntry* e) {
    // Only the first entry knows the tail, so it is read before first changes. With A, B, C,
    // removing A makes B.prev = C, and removing C makes A.prev = B. The entry must belong to this
    // list.
    AtobEntry* last = l.first->prev;
    if (e == l.first) {
        l.first = e->next;
        if (l.first) l.first->prev = (last == e) ? nullptr : last;
    } else {
        e->prev->next = e->next;
        if (e->next) e->next->prev = e->prev;
        else l.first->prev = e->prev;  // e was the last entry
    }
    delete e;
    if (l.count > 0) --l.count;
}

// Ages one list; true when entries remain.
bool age(AtobList& l, float step) {
    for (AtobEntry* e = l.first; e;) {
        // unlink deletes the entry, so its successor is read beforehand.
        AtobEntry* next = e->next;
        e->time_left -= step;
        if (e->time_left <= 0.0f) unlink(l, e);
        e = next;
    }
    return l.first != nullptr;
}

// Creates an empty list for an unknown key. Map nodes do not move, so the reference survives later
// insertions.
AtobList& list_of(AtobMap& m, int32_t key) {
    auto it = m.find(key);
    if (it == m.end()) it = m.emplace(key, AtobList{key, nullptr, 0}).first;
    return it->second;
}

}  // namespace

void atob_init(void* work) {
    if (work) static_cast<AtobWork*>(work)->map = new AtobMap;
}

void atob_update(void* work) {
    AtobMap* m = work ? static_cast<AtobWork*>(work)->map : nullptr;
    if (!m) return;
    const float step = frame_time_factor();
    for (auto it = m->begin(); it != m->end();) {
        // erase returns the following iterator; advancing the erased one would be undefined.
        if (!age(it->second, step)) it = m->erase(it);
        else ++it;
    }
}

void atob_exit(void* work) {
    if (!work) return;
    AtobWork* w = static_cast<AtobWork*>(work);
    if (w->map) {
        for (auto& kv : *w->map) free_list(kv.second);
        delete w->map;
    }
    // With the pointer cleared, a later update or exit on this work block finds no map and does
    // nothing.
    w->map = nullptr;
}

void atob_open() {
    TaskInfo* t = open_task_with(int(sizeof(AtobWork)), kTaskId, int32_t(kTag), kPriority,
                                 {atob_init, atob_update, atob_exit, [](void*) {}});
    if (!t) return;
    t->flags |= TASK_SCREEN;
    task_init_now(t);
}

bool atob_add(int32_t object_key, int32_t source_key, int32_t kind, float time_left, int32_t id, int32_t value_a,
              int32_t value_b, uint8_t flag) {
    AtobMap* m = live_map();
    if (!m) return false;
    AtobList& l = list_of(*m, object_key);
    AtobEntry* e = new (std::nothrow) AtobEntry{};
    if (!e) return false;
    e->kind = kind;
    e->id = id;
    e->source_key = source_key;
    e->spare = -1;
    // A source key with any of its top four bits set gets index -1; key -1 is one such case.
    e->source_index = (uint32_t(source_key) & 0xF0000000u) ? -1 : int32_t(obj_handle_index(uint32_t(source_key)));
    e->time_left = time_left;
    e->value_a = value_a;
    e->value_b = value_b;
    e->flag = flag;
    if (!l.first) {
        // A lone entry is its own tail, which lets the next add find it through first->prev.
        e->prev = e;
        l.first = e;
    } else {
        AtobEntry* last = l.first->prev;
        last->next = e;
        e->prev = last;
        l.first->prev = e;
    }
    ++l.count;
    return true;
}

bool atob_remove(int32_t object_key, int32_t source_key, int32_t kind) {
    AtobMap* m = live_map();
    if (!m) return false;
    AtobList& l = list_of(*m, object_key);
    for (AtobEntry* e = l.first; e;) {
        AtobEntry* next = e->next;
        // A stored source of -1 matches whatever source is asked for. With sources 5 and -1 of one
        // kind, removing source 5 takes both, while atob_count for 5 finds one. The result is true
        // even when nothing matched.
        if (e->kind == kind && (e->source_key == source_key || e->source_key == -1)) unlink(l, e);
        e = next;
    }
    return true;
}

// Here the wildcard is the argument: source_key -1 counts the kind from every source.
int32_t atob_count(int32_t kind, int32_t object_key, int32_t source_key) {
    AtobMap* m = live_map();
    if (!m) return 0;
    auto it = m->find(object_key);
    if (it == m->end()) return 0;
    int32_t n = 0;
    for (const AtobEntry* e = it->second.first; e; e = e->next)
        if (e->kind == kind && (source_key == -1 || e->source_key == source_key)) ++n;
    return n;
}

// The list pointer holds until an update erases the key, and its entries until they are removed or
// expire.
const AtobList* atob_find(int32_t object_key) {
    AtobMap* m = live_map();
    if (!m) return nullptr;
    auto it = m->find(object_key);
    return it == m->end() ? nullptr : &it->second;
}
