// The arms task: the home of every arms unit, their per-frame update, the remote
// load-out table and the small accessors of the weapon display's state.
#include <list>
#include <new>
#include <unordered_set>
#include <vector>

#include "arms/arms_disp.h"
#include "arms/arms_held.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/arms_sound.h"
#include "arms/arms_special.h"
#include "arms/armstable.h"
#include "base/task.h"
#include "base/task_open.h"
#include "hud/battle_hud.h"
#include "player/player.h"

namespace {

constexpr int kArmsTid = 4;

// Arms ids of the remote table at slots 0, 1, 2, 6 and 7; every other slot is empty.
const int kRemoteIds[ARMS_REMOTE_ROWS][5] = {
    {271, 272, 356, 1011, 646}, {318, 319, 357, 468, 1011}, {320, 321, 358, 1011, 1011},
    {322, 323, 359, 1011, 1011}, {395, 396, 397, 648, 1011}, {398, 399, 400, 649, 1011},
    {401, 402, 403, 469, 1011}, {564, 565, 566, 1011, 1011}, {567, 568, 569, 647, 1011},
    {570, 571, 572, 1011, 1011}, {634, 635, 636, 1011, 1011},
};

int remote_init_id(int row, int col) {
    switch (col) {
    case 0: return kRemoteIds[row][0];
    case 1: return kRemoteIds[row][1];
    case 2: return kRemoteIds[row][2];
    case 6: return kRemoteIds[row][3];
    case 7: return kRemoteIds[row][4];
    default: return ARMS_NONE;
    }
}

void arms_task_init(void* w);
void arms_task_update(void* w);
void arms_task_exit(void* w);
void arms_task_draw(void* w);

// The unit list outlives nothing: a list still held when init runs again (the task
// reopened without its exit) is released first instead of being lost.
std::list<ArmsUnit>* g_orphan = nullptr;
// The list's units by address: whether a unit is still held is asked many times a frame, and
// a walk of the list each time grows with every robot's own units. One list lives at a time.
std::unordered_set<const ArmsUnit*> g_held;
// The list's units in its order: the frame's walk reads these side by side instead of each
// list node's links, a cache line of their own beside the unit's head.
std::vector<ArmsUnit*> g_order;

void destroy_list(std::list<ArmsUnit>*& list) {
    if (!list) return;
    g_held.clear();
    g_order.clear();
    for (ArmsUnit& u : *list) arms_unit_release_sounds(u);
    delete list;
    list = nullptr;
}

void arms_task_init(void* w) {
    auto* work = new (w) ArmsTaskWork();
    arms_table_load();
    destroy_list(g_orphan);
    work->units = new std::list<ArmsUnit>();
    g_orphan = work->units;
    work->arms_word = ARMS_NONE;
    work->aim.sight_point[0] = 0.0f;
    work->aim.sight_point[1] = 100.0f;
    work->aim.sight_handle = OBJ_HANDLE_NONE;
    work->aim.normal = {0, 1, 0};
    work->aim.scale = 1.0f;
    for (int r = 0; r < ARMS_REMOTE_ROWS; ++r)
        for (int c = 0; c < ARMS_REMOTE_COLS; ++c) {
            ArmsSlot& s = work->remote_slots[r][c];
            arms_slot_init(s, remote_init_id(r, c), nullptr, -1);
            s.model = 0;
        }
}

void arms_task_update(void* w) {
    auto* work = static_cast<ArmsTaskWork*>(w);
    if (!work->units) return;
    // Units released while the list is walked are only marked; they are erased after
    // the walk so the walk never stands on an erased element.
    // A unit made during the walk is walked too (appended, as to the list).
    ++work->walking;
    arms_units_walk_begin();
    for (size_t i = 0; i < g_order.size(); ++i) arms_unit_update(*g_order[i]);
    arms_units_walk_end();
    --work->walking;
    arms_unit_collect();
    if (work->hud_unit) {
        arms_sight_update(*work, work->aim);  // the sight's state first: the display reads it
        arms_behave(ArmsBehaviour::SightUpdate, *work->hud_unit);
        arms_behave(ArmsBehaviour::HudInfoUpdate, *work->hud_unit);
    }
    if (work->hud_unit && work->hud_unit->current) {
        work->hud_flags &= ~0x7Fu;
        for (ArmsSlot& s : work->hud_unit->slots) s.refilled = 0;
    }
}

void arms_task_exit(void* w) {
    auto* work = static_cast<ArmsTaskWork*>(w);
    arms_sight_reset(work->aim);  // held sight sounds are released, not dropped
    arms_hud_state_release(*work);
    if (g_orphan == work->units) g_orphan = nullptr;
    destroy_list(work->units);
    work->hud_unit = work->hud_unit2 = work->aux_unit = nullptr;
    work->~ArmsTaskWork();
}

void arms_task_draw(void* w) {
    auto* work = static_cast<ArmsTaskWork*>(w);
    if (work->hud_unit && work->hud_unit->current) arms_behave(ArmsBehaviour::DisplayDraw, *work->hud_unit);
}

}  // namespace

bool arms_battle_suspended() { return (battle_hud_work().flags & HUD_BATTLE_OVER) != 0; }
void arms_part_pair(uint32_t, int, int) {}
bool arms_part_link_back(uint32_t, int) { return true; }
bool arms_direction_arrow_hidden(int) { return false; }
bool arms_ground_lock_point(int, Vec3&) { return false; }

void* arms_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(ArmsTaskWork)), kArmsTid, kArmsTid, 10,
                                 {arms_task_init, arms_task_update, arms_task_exit, arms_task_draw});
    if (!t) return nullptr;
    t->flags |= TASK_HOLDABLE;
    task_init_now(t);
    return t->work;
}

ArmsTaskWork* arms_task_work() {
    TaskInfo* t = find_task(kArmsTid);
    if (!t || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) || !t->work) return nullptr;
    auto* w = static_cast<ArmsTaskWork*>(t->work);
    return w->units ? w : nullptr;
}

int arms_task_unit_count() {
    ArmsTaskWork* w = arms_task_work();
    if (!w) return 0;
    int n = 0;
    for (const ArmsUnit& u : *w->units) n += u.in_use ? 1 : 0;
    return n;
}

static int remote_id_of(const ArmsUnit& u) {
    ArmsTaskWork* w = arms_task_work();
    if (!w || u.link_slot < 0 || u.link_slot >= ARMS_REMOTE_COLS || u.link_unit < 0 ||
        u.link_unit >= ARMS_REMOTE_ROWS)
        return ARMS_NONE;
    return w->remote_slots[u.link_unit][u.link_slot].arms_id;
}

int arms_task_remote_arms_id(ArmsUnit* const* holder) {
    if (!holder || !*holder) return 0;
    return remote_id_of(**holder);
}

int arms_unit_shown_arms_id(const ArmsUnit& unit, int mode) {
    if (!(mode & 0x70)) return unit.current ? unit.current->arms_id : ARMS_NONE;
    return remote_id_of(unit);
}

bool arms_set_sight(float out[2], bool raw) {
    ArmsTaskWork* w = arms_task_work();
    if (!w || !w->hud_unit || !w->hud_unit->in_use || !w->hud_unit->current) return false;
    const ArmsUnit& u = *w->hud_unit;
    const ArmsSlot& s = *u.current;
    bool centre = false;
    if (!raw) {
        if (s.flags & 0x2000) centre = true;
        if ((s.flags & 0x100) && (u.flags & aflag::ZOOM)) centre = true;
    }
    out[0] = centre ? 0.0f : w->aim.sight_point[0];
    out[1] = centre ? 0.0f : w->aim.sight_point[1];
    return true;
}

void* arms_task_aim_block(uint8_t guidance) {
    ArmsTaskWork* w = arms_task_work();
    if (!w) return nullptr;
    w->aim.guidance = guidance;
    return &w->aim;
}

bool arms_task_apply(const PlayerShotRequest& record) {
    if (!arms_task_work()) return false;
    arms_replay_shot(record);
    return true;
}

int arms_task_hud_byte() {
    ArmsTaskWork* w = arms_task_work();
    return w ? w->aim.roof_above : 0;
}

bool arms_task_set_byte(uint8_t b) {
    ArmsTaskWork* w = arms_task_work();
    if (!w) return false;
    w->flag_bytes[3] = b;
    return true;
}

bool arms_task_set_point(const Vec3& p) {
    ArmsTaskWork* w = arms_task_work();
    if (!w) return false;
    w->point = p;
    return true;
}

bool arms_task_add_hud_flags(int player_id, uint32_t bits) {
    ArmsTaskWork* w = arms_task_work();
    if (!w) return false;
    const bool own = player_id == -2 || (player_id >= 0 && has_local_player() &&
                                         player_id == get_local_player_index());
    if (!own) return false;
    w->hud_flags |= bits;
    return true;
}

uint32_t arms_task_hud_bits() {
    ArmsTaskWork* w = arms_task_work();
    return w ? w->hud_bits : 0;
}

void arms_task_set_hud_bits(uint32_t bits) {
    if (ArmsTaskWork* w = arms_task_work()) w->hud_bits = bits;
}

void arms_task_set_hud_units(ArmsUnit* const* second, ArmsUnit* const* holder) {
    arms_unit_wake(second);
    arms_unit_wake(holder);
    ArmsTaskWork* w = arms_task_work();
    if (!w) return;
    w->hud_unit = holder ? *holder : nullptr;
    w->hud_unit2 = (second && *second) ? *second : w->hud_unit;
}

// ---- the unit list ----

ArmsUnit* arms_unit_alloc() {
    ArmsTaskWork* w = arms_task_work();
    if (!w) return nullptr;
    w->units->emplace_back();
    ArmsUnit* u = &w->units->back();
    g_held.insert(u);
    g_order.push_back(u);
    return u;
}

void arms_unit_collect() {
    ArmsTaskWork* w = arms_task_work();
    if (!w || w->walking > 0) return;
    // The order holds the list's units: the list is walked only when some went.
    if (std::erase_if(g_order, [](const ArmsUnit* u) { return !u->in_use; }) == 0) return;
    w->units->remove_if([](const ArmsUnit& u) {
        if (u.in_use) return false;
        g_held.erase(&u);
        return true;
    });
}

bool arms_unit_held(const ArmsUnit* unit) {
    ArmsTaskWork* w = arms_task_work();
    return w && unit && g_held.count(unit) != 0;
}

std::list<ArmsUnit>* arms_unit_list() {
    ArmsTaskWork* w = arms_task_work();
    return w ? w->units : nullptr;
}

void* arms_task_aim_block_address() {
    ArmsTaskWork* w = arms_task_work();
    return w ? &w->aim : nullptr;
}
