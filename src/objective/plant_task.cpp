// The plant registry: the task, creation, lookup, iteration and the per-plant update.
#include <algorithm>
#include <new>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/frame_clock.h"
#include "hud/hud_services.h"
#include "netform/forms.h"
#include "objective/ctpt_data.h"
#include "objective/objective_internal.h"
#include "objective/plant_internal.h"
#include "player/player.h"
#include "stage/scene.h"

using namespace objective_detail;
using namespace plant_detail;

namespace {

// Keeps the list of plant records and runs each one's per-frame step. Records are made by create,
// reached through get_or_create, and found by a linear search on their key; outside the task's own
// callbacks, access goes through work(), which gives null until the task is ready. Each update
// sends what the record has gathered, refreshes its HUD target and ages its one-frame flags, and a
// second pass erases the records marked for removal. A record pointer stays valid until that pass
// or the task's exit.
struct PlantTypeRow {
    float vital_max;
    uint32_t flags;
    int target_class;
};
// Indexed by type. Flags 0x20 are PLF_TYPE_BIT, 0x60 adds PLF_INVULNERABLE, so plant_damage
// refuses types 4 and 5, and 0x24 adds PLF_DESTROYED, so a type 7 plant counts as broken until it
// is set.
const PlantTypeRow kTypes[8] = {
    {40000, 0, 5}, {14000, 0, 6}, {30000, 0x20, 7}, {50000, 0x20, 8},
    {40000, 0x60, 0}, {40000, 0x60, 0}, {14000, 0, 6}, {2000, 0x24, 10},
};
const PlantTypeRow kOtherType = {40000, 0, 0};
const PlantTypeRow& type_row(int type) { return type >= 0 && type < 8 ? kTypes[type] : kOtherType; }

TgifData target_info(const PlantRecord& p) {
    TgifData t;
    t.team = p.team;
    // Guards the division for a plant with no maximum.
    t.scale = p.vital_max < 0.00001f ? 0.0f : p.vital / p.vital_max;
    if (p.flags & PLF_TARGETABLE) t.flags |= 1u << 2;
    if (p.flags & PLF_DESTROYED_BY_ME) t.flags |= 1u << 18;
    return t;
}

void plant_update(PlantRecord& p) {
    flush_damage(p);
    ++p.frame_count;
    if (p.repair_amount > 0.0f) {
        // The first repair starts a tenth-of-a-second wait, counted in updates. At 60 frames a
        // second it starts at 6 and the report leaves on the sixth update, with everything
        // gathered meanwhile.
        if (p.repair_countdown < 1) p.repair_countdown = int(nominal_fps * 0.1f);
        if (--p.repair_countdown < 1) report_repair(p);
    }
    if (p.update_cooldown < 1 && p.update_requests > 0) {
        send_state_report(p);
        // Lowered once in this same update, so at most one report leaves in six updates, however
        // many changes were noted.
        p.update_cooldown = 6;
        p.update_requests = 0;
    }
    if (p.update_cooldown > 0) --p.update_cooldown;
    hud_target_update(4, p.key, target_info(p));
    // Must follow the HUD update, which reads the flags cleared here. A repair noted since the
    // last update moves to PLF_REPAIRED_PREV and so stays readable until the next one.
    p.flags = (p.flags & ~(PLF_REPAIRED_PREV | PLF_DESTROYED_BY_ME | PLF_REPAIRED)) |
              ((p.flags & PLF_REPAIRED) ? PLF_REPAIRED_PREV : 0u);
}

void task_init(void* work) {
    auto* w = new (work) PlantTaskWork();
    w->list = new std::list<PlantRecord>();
    // A cabinet that joins late gets every plant the server knows.
    NetForm_Query q;
    q.request = 0x20;
    send_form(q, my_player_id());
}

void task_update(void* work) {
    auto* w = static_cast<PlantTaskWork*>(work);
    if (!w->list) return;
    for (PlantRecord& p : *w->list) plant_update(p);
    // A pass of its own, so no record is erased while the update loop stands on it. The HUD target
    // goes first because its key is read from the record.
    for (auto i = w->list->begin(); i != w->list->end();) {
        if (i->flags & PLF_REMOVE) {
            hud_target_clear(4, i->key);
            i = w->list->erase(i);
            --w->count;
        } else {
            ++i;
        }
    }
}

void task_exit(void* work) {
    auto* w = static_cast<PlantTaskWork*>(work);
    if (w->list)
        for (PlantRecord& p : *w->list) hud_target_clear(4, p.key);
    // The task owns the list. The block was built by placement new, so its destructor is called by
    // hand and its memory is not freed here.
    delete w->list;
    w->~PlantTaskWork();
}

void task_draw(void*) {}

}  // namespace

namespace plant_detail {

PlantTaskWork* work() {
    TaskInfo* t = find_task(PLANT_TID);
    if (!t || t->uid != PLANT_TID || !(t->flags & 3u) || (t->flags & TASK_INIT_PENDING) || !t->work) return nullptr;
    auto* w = static_cast<PlantTaskWork*>(t->work);
    return w->list ? w : nullptr;
}

// Does not look for an existing record with this key; get_or_create does that first.
PlantRecord* create(PlantTaskWork& w, int32_t key) {
    if (w.count >= PLANT_MAX) {
        log_print(LOG_SEV_ERROR, "plant: table full; plant %08x not created\n", unsigned(key));
        return nullptr;
    }
    w.list->emplace_back();
    ++w.count;
    ++w.created;
    PlantRecord& p = w.list->back();
    p.key = key;
    // Key 0x3FF07012, for example, splits into high part 0xFF, type 7 and serial 0x012.
    p.key_high = (uint32_t(key) >> 20) & 0xFF;
    p.type = (uint32_t(key) >> 12) & 0xFF;
    const PlantTypeRow& row = type_row(p.type);
    p.flags = PLF_IN_USE | PLF_TARGETABLE | row.flags;
    p.vital_max = p.vital = row.vital_max;
    // Registers an empty target; the next plant_update fills it in.
    hud_target_set(4, key, TgifData{});
    return &p;
}

PlantRecord* get_or_create(int32_t key) {
    PlantTaskWork* w = work();
    // The key check keeps a form with a foreign id from adding a record.
    if (!w || !plant_key_valid(key)) return nullptr;
    PlantRecord* p = plant_find(key);
    return p ? p : create(*w, key);
}

int frames_elapsed() { return std::max(1, int(frame_step_scale)); }

}  // namespace plant_detail

void plant_task_open() {
    open_task_once(int(sizeof(PlantTaskWork)), PLANT_TID, PLANT_TID, 6,
                   {task_init, task_update, task_exit, task_draw}, "plant");
}

bool plant_task_live() { return work() != nullptr; }

int32_t plant_make_key(int type, int serial) {
    // Out-of-range parts wrap instead of spilling into their neighbours: serial 0x1003 becomes
    // 0x003.
    return int32_t(0x3FF00000u | (uint32_t(type & 0xFF) << 12) | (uint32_t(serial) & 0xFFFu));
}

bool plant_key_valid(int32_t key) { return (uint32_t(key) & 0xFFF00000u) == 0x3FF00000u; }

PlantRecord* plant_find(int32_t key) {
    PlantTaskWork* w = work();
    // -1 is the key that stands for no plant.
    if (!w || key == -1) return nullptr;
    for (PlantRecord& p : *w->list)
        if (p.key == key) return &p;
    return nullptr;
}

bool plant_find_into(int32_t key, PlantRecord** out) {
    PlantRecord* p = plant_find(key);
    if (out) *out = p;
    return p != nullptr;
}

void plant_make_handle(int32_t key, PlantHandle& out) { out = {plant_find(key), 0}; }
int plant_handle_type(const PlantHandle& h) { return h.record ? h.record->type : -1; }

int plant_get_type(int32_t key) {
    const PlantRecord* p = plant_find(key);
    return p ? p->type : -1;
}

int plant_get_team(int32_t key) {
    const PlantRecord* p = plant_find(key);
    return p ? p->team : -1;
}

int plant_count() {
    PlantTaskWork* w = work();
    return w ? w->count : 0;
}

PlantRecord* plant_at(int n) {
    PlantTaskWork* w = work();
    if (!w || n < 0) return nullptr;
    for (PlantRecord& p : *w->list)
        if (n-- == 0) return &p;
    return nullptr;
}

int32_t plant_key_at(int n) {
    const PlantRecord* p = plant_at(n);
    return p ? p->key : -1;
}

void plant_iter_first(PlantIter& it) {
    // One before the start, so the shared step lands on record 0.
    it.index = -1;
    plant_iter_next(it);
}

void plant_iter_next(PlantIter& it) {
    ++it.index;
    // Past the end the key is -1 and the record null, which ends the loop. The position is an
    // index, so an erase in between shifts the records that follow.
    it.record = plant_find(plant_key_at(it.index));
}

void plant_set_targetable(int32_t key, bool on) {
    if (PlantRecord* p = plant_find(key)) p->flags = on ? (p->flags | PLF_TARGETABLE) : (p->flags & ~PLF_TARGETABLE);
}

void plant_set_pose(PlantRecord* p, const Vec3& angles, const Vec3& pos) {
    if (!p) return;
    p->rot = angles;
    p->pos = pos;
}

// Creates the plant on first request, from the low 12 bits of the crystal's key; -1 if that fails.
int32_t plant_crystal_key(int32_t crystal_key) {
    if (!work()) return -1;
    const int32_t key = plant_make_key(7, crystal_key & 0xFFF);
    return get_or_create(key) ? key : -1;
}

int plant_target_class(int type) { return type_row(type).target_class; }

// Returns how many rows were set; a row refused by a full table is left out.
int plant_set_stage_plants(bool send) {
    if (!work()) return 0;
    int n = 0;
    for (const StagePlantDef& d : ctpt_stage_data(scn_current_stage()).plants)
        if (plant_set(d.type, d.serial, d.team, d.vital, send) != -1) ++n;
    return n;
}
