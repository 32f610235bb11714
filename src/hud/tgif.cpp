// The target-info task and its list: a fixed pool of entries kept in insertion order,
// the update pass (removal, own-robot factors, relation, kind routines) and the draw pass
// (farthest first). The lock-on feed, the NP-change indication and the recycle-button hit
// test are the list's public operations too.
#include "base/task_open.h"
#include "core/gamerule.h"
#include "hud/tgif.h"
#include "hud/tgif_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/stable_sort.h"
#include "base/task.h"
#include "core/gameflow.h"
#include "hud/overlay_env.h"
#include "player/player.h"
#include "render/render_core.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"

namespace {
constexpr uint32_t kTag = make_tag("TGIF");
constexpr int kTaskId = 80;
constexpr int kPriority = 10;

// The task's shared state. Only tgif_task_init sets open and only tgif_task_exit clears it, and
// the list operations that check open return false (the hit test -1) while it is 0.
TargetInfoWork g_work;
TargetInfo g_pool[kTgifMaxEntries];
bool g_used[kTgifMaxEntries];
// Pointers into g_pool. Closing gaps moves only these pointers, so an entry keeps its address from
// tgif_add until destroy.
TargetInfo* g_list[kTgifMaxEntries];  // insertion order
int g_count = 0;
TargetInfo* g_draw[kTgifMaxEntries];  // draw order, rebuilt by every draw pass
TargetInfo* g_draw_scratch[kTgifMaxEntries];  // its sort's merge space

// The handle class of each kind: -1 none, -2 the id itself, -3 the arms-area form.
constexpr int kHandleClass[kTgifKinds] = {0, 1, 5, 6, 3, -1, 4, 8, 2, -2, -2, -1, 11, 11, 11, -1, -1, -1, -1, -2, -3};

// The slot groups an entry of a kind owns.
struct Group {
    // Points into the entry itself; the group owns nothing.
    HudSlot* slots;
    int n;
};
// The one table that both reset_groups and free_groups go by, so a slot array left out here would
// be neither prepared nor freed. It returns how many groups it wrote; a robot fills all four,
// which is why callers pass room for four. Kinds that reach default, such as TGIF_CAPTURE_GAUGE,
// own none.
int groups_of(TargetInfo* e, Group out[4]) {
    int n = 0;
    auto add = [&](HudSlot* s, int c) { out[n++] = {s, c}; };
    switch (e->kind) {
        case TGIF_ROBOT:
            add(e->gauges, 10);
            add(e->danger, 3);
            add(e->extras, 9);
            add(e->sight, 8);
            break;
        case TGIF_MACHINE:
        case TGIF_LIFT:
        case TGIF_BOUNDER:
        case TGIF_PLANT:
        case TGIF_PORT:
        case TGIF_MARKER:
        case TGIF_BUNKER_PORT:
        case TGIF_ZAKO:
        case TGIF_SPRING:
        case TGIF_ARMS_AREA: add(e->gauges, 10); break;
        case TGIF_ENEMY_OBJECT:
            add(e->gauges, 10);
            add(e->danger, 3);
            break;
        case TGIF_CONTROL_POINT: add(e->point_icons, 3); break;
        case TGIF_CORE:
        case TGIF_BOSS: add(e->core_mark, 1); break;
        case TGIF_SUPPORT_ITEM:
        case TGIF_PLACED_OBJECT: add(e->item_slots, 3); break;
        case TGIF_LOCK_TARGET: add(e->scope, 3); break;
        case TGIF_NP_CHANGE: add(e->np_slot, 1); break;
        case TGIF_ND_PORT: add(e->nd_port_slot, 1); break;
        default: break;
    }
    return n;
}

// Needs e->kind set first. It overwrites the slots without freeing them, so it fits only a new
// entry that holds no layout objects yet. Arrays the kind does not own stay zeroed from
// alloc_entry.
void reset_groups(TargetInfo* e) {
    Group g[4];
    const int n = groups_of(e, g);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < g[i].n; ++k) g[i].slots[k] = HudSlot{nullptr, 0, 3u, -1};
}

void free_groups(TargetInfo* e) {
    Group g[4];
    const int n = groups_of(e, g);
    for (int i = 0; i < n; ++i) tgif_slots_free(g[i].slots, g[i].n);
}

// Gives the layout objects and the pool place back but leaves g_list alone. The caller has to drop
// the pointer as well, as the update's compaction and clear_all do, or the list would name a place
// that alloc_entry can hand out again.
void destroy(TargetInfo* e) {
    free_groups(e);
    const int index = int(e - g_pool);
    if (index >= 0 && index < kTgifMaxEntries) g_used[index] = false;
}

// Takes the first free place, or null when none is left. The memset keeps a reused place from
// showing its former owner's state; defaults other than zero are tgif_add's work.
TargetInfo* alloc_entry() {
    for (int i = 0; i < kTgifMaxEntries; ++i)
        if (!g_used[i]) {
            g_used[i] = true;
            std::memset(&g_pool[i], 0, sizeof g_pool[i]);
            return &g_pool[i];
        }
    return nullptr;
}

// An index outside 0..kPlayerCount-1 reads as player 0, so the result can be used as an index and
// never equals the -1 that init stores in own_index.
int own_player_now() {
    const int own = get_local_player_index();
    return own >= 0 && own < kPlayerCount ? own : 0;
}

void update_entry(TargetInfo* e) {
    // The relation is worked out anew in each pass, so a team change shows at the next update.
    // With the compared team at 1, an entry of team 1 gets 0, one of team 0 gets 1, and one of
    // team -1 gets 2.
    if (e->desc.team == -1)
        e->relation = 2;
    else
        e->relation = e->desc.team == get_player_team(-2) ? 0 : 1;
    switch (e->kind) {
        case TGIF_ROBOT:
            if (!(e->desc.display_flags & TGIF_DF_ROBOT_WANTED)) break;
            if (e->desc.display_flags & TGIF_DF_OWN) {
                tgif_place_standard(e);
                tgif_update_sight(e);
            } else {
                tgif_update_gauges(e);
            }
            tgif_update_danger(e);
            tgif_update_extras(e);
            break;
        case TGIF_MACHINE:
        case TGIF_LIFT:
        case TGIF_BOUNDER:
        case TGIF_PLANT:
        case TGIF_PORT:
        case TGIF_MARKER:
        case TGIF_BUNKER_PORT:
        case TGIF_ZAKO:
        case TGIF_SPRING:
        case TGIF_ARMS_AREA: tgif_update_gauges(e); break;
        case TGIF_ENEMY_OBJECT:
            tgif_update_gauges(e);
            tgif_update_danger(e);
            break;
        case TGIF_CONTROL_POINT: tgif_update_point(e); break;
        case TGIF_CORE:
        case TGIF_BOSS: tgif_update_core(e); break;
        case TGIF_SUPPORT_ITEM:
        case TGIF_PLACED_OBJECT: tgif_update_item(e); break;
        case TGIF_LOCK_TARGET: tgif_update_scope(e); break;
        case TGIF_NP_CHANGE: tgif_update_np_change(e); break;
        case TGIF_ND_PORT: tgif_update_nd_port(e); break;
        case TGIF_CAPTURE_GAUGE: tgif_update_capture(e); break;
        default: break;
    }
}

void draw_entry(TargetInfo* e) {
    // An entry cleared after the last update stays in the list until the next one; this test keeps
    // it from being drawn in between.
    if (!(e->state & TGIF_ST_ACTIVE)) return;
    switch (e->kind) {
        case TGIF_ROBOT:
            if (!(e->desc.display_flags & TGIF_DF_ROBOT_WANTED)) break;
            if (e->desc.display_flags & TGIF_DF_OWN)
                tgif_draw_sight(e);
            else
                tgif_draw_gauges(e);
            tgif_draw_danger(e);
            tgif_draw_extras(e);
            break;
        case TGIF_MACHINE:
        case TGIF_LIFT:
        case TGIF_BOUNDER:
        case TGIF_PLANT:
        case TGIF_PORT:
        case TGIF_MARKER:
        case TGIF_BUNKER_PORT:
        case TGIF_ZAKO:
        case TGIF_SPRING:
        case TGIF_ARMS_AREA: tgif_draw_gauges(e); break;
        case TGIF_ENEMY_OBJECT:
            tgif_draw_gauges(e);
            tgif_draw_danger(e);
            break;
        case TGIF_CONTROL_POINT: tgif_draw_point(e); break;
        case TGIF_CORE:
        case TGIF_BOSS: tgif_draw_core(e); break;
        case TGIF_SUPPORT_ITEM:
        case TGIF_PLACED_OBJECT: tgif_draw_item(e); break;
        case TGIF_LOCK_TARGET: tgif_draw_scope(e); break;
        case TGIF_NP_CHANGE:
            if (e->np_slot[0].flags & 1u) tgif_slots_draw(e->np_slot, 1, 1.0f);
            break;
        case TGIF_ND_PORT: tgif_draw_nd_port(e); break;
        case TGIF_CAPTURE_GAUGE: tgif_draw_capture(e); break;
        default: break;
    }
}

void clear_all() {
    for (int i = 0; i < g_count; ++i) destroy(g_list[i]);
    g_count = 0;
}
}  // namespace

TargetInfoWork& tgif_work() { return g_work; }
bool tgif_running() { return g_work.open != 0; }

bool tgif_task_open() {
    // The callbacks go in the order init, update, exit, draw.
    TaskInfo* t = open_task_with(0, kTaskId, int32_t(kTag), kPriority,
                                 {tgif_task_init, tgif_task_update, tgif_task_exit, tgif_task_draw});
    if (!t) return false;
    task_init_now(t);
    return true;
}

void tgif_task_init(void*) {
    // The pool and list are static and outlive a run, so entries still listed are freed before the
    // state is reset.
    clear_all();
    g_work = TargetInfoWork{};
    // No player has index -1, so the first update always sees own_changed as true.
    g_work.own_index = -1;
    g_work.range_scale = g_work.view_scale = 1.0f;
    g_work.open = 1;
}

void tgif_task_exit(void*) {
    clear_all();
    g_work.open = 0;
}

void tgif_task_update(void*) {
    if (!g_work.open) return;
    // 1. Entries let go by their owners go, with their layout objects.
    int kept = 0;
    // Closes the gaps in place and keeps the order. With A, B, C listed and B cleared, A stays at
    // 0, B is destroyed, C moves to 1 and the count becomes 2. The write index never passes the
    // read index, so no entry is overwritten before it is looked at.
    for (int i = 0; i < g_count; ++i) {
        if (g_list[i]->state & TGIF_ST_ACTIVE)
            g_list[kept++] = g_list[i];
        else
            destroy(g_list[i]);
    }
    g_count = kept;
    const int own = own_player_now();
    // own_index keeps the previous player until the entries are done, and own_changed is true only
    // during a pass in which the player differs.
    g_work.own_changed = own != g_work.own_index;
    // 2..4. The own robot's factors, the happening's display range, the co-op area.
    // A factor that is not a finite non-negative number reads as 1.0 (0.0 for the item sight).
    auto factor = [](float v, float none) { return std::isfinite(v) && v >= 0.0f ? v : none; };
    // For example 0.0 and 2.5 pass unchanged, while -0.5, NaN and infinity become 1.0.
    g_work.range_scale = factor(tgw::range_scale(), 1.0f);
    g_work.item_sight = factor(tgw::item_sight(), 0.0f);
    g_work.assembly_flag = tgw::assembly_flag();
    g_work.view_scale = 1.0f;
    if (tgw::happening_running(1)) g_work.view_scale = factor(tgw::view_scale(), 1.0f);
    // Cleared first, so the flag cannot linger once neither mode condition holds.
    g_work.inside_area = 0;
    if (game_flow().play_type == 7 || player_battle_kind() == kBattleKindCoop)
        g_work.inside_area = tgw::inside_coop_area() ? 1 : 0;
    // 5. Every entry, in list order (an entry's own code may end it, never remove it here).
    tgif_camera_hold(true);
    // g_count is read again at each step, so an entry appended by a kind routine is still updated
    // in this pass.
    for (int i = 0; i < g_count; ++i) update_entry(g_list[i]);
    tgif_spread_labels(g_list, g_count);
    tgif_camera_hold(false);
    // Cleared only after the entries have run, so a value set between two passes lasts for exactly
    // one update.
    g_work.suppress = 0;
    g_work.own_index = own;
    g_work.own_changed = false;
}

void tgif_task_draw(void*) {
    if (!g_work.open) return;
    // The markers' draw only queues their pictures (their layouts and node callbacks change
    // no entry): a frame nobody sees leaves it out. Their update, which carries the fades and
    // animations from frame to frame, always runs, so a captured frame shows them exactly.
    if (render_core_frame_unseen()) return;
    // The sort works on a copy because g_list must stay in insertion order for the next passes and
    // the hit test.
    std::copy(g_list, g_list + g_count, g_draw);
    // Farthest first; equal distances keep list order.
    base::stable_sort_with(g_draw, size_t(g_count), g_draw_scratch,
                           [](const TargetInfo* a, const TargetInfo* b) { return a->distance > b->distance; });
    // Distances 30, 10, 20 are drawn as 30, 20, 10, so the nearest marker lands on top.
    for (int i = 0; i < g_count; ++i) draw_entry(g_draw[i]);
}

void tgif_desc_init(TargetInfoDesc* desc) {
    if (!desc) return;
    std::memset(desc, 0, sizeof *desc);
    // Zero is a real team, so "no team" has to be set apart from the cleared bytes.
    desc->team = -1;
}

// At most one entry matches, since tgif_add looks here before it appends. An entry that was
// cleared but not yet removed is found too.
TargetInfo* tgif_find(int kind, int id) {
    for (int i = 0; i < g_count; ++i)
        if (g_list[i]->kind == kind && g_list[i]->id == id) return g_list[i];
    return nullptr;
}

// The class goes into the top four bits and the id into the lower 28. A TGIF_MACHINE (class 1)
// with id 5 gives 0x10000005, and a TGIF_ARMS_AREA with id 5 gives 0xc2000005. Three kinds share
// class 11, so a handle alone does not tell the kind. Robot 0 also yields 0, the value returned
// for kinds without a handle.
uint32_t tgif_handle_for(int kind, int id) {
    if (kind < 0 || kind >= kTgifKinds) return 0;
    const int cls = kHandleClass[kind];
    if (cls == -1) return 0;
    if (cls == -2) return uint32_t(id);
    if (cls == -3) return 0xc2000000u | (uint32_t(id) & 0x7fffffu);
    return (uint32_t(id) & 0x0fffffffu) | (uint32_t(cls) << 28);
}

TargetInfo* tgif_add(const TargetInfoDesc* desc, int kind, int id) {
    if (kind < 0 || kind >= kTgifKinds) return nullptr;
    if (TargetInfo* e = tgif_find(kind, id)) {
        // Set again before the removal pass: the owner wants it after all.
        e->state |= TGIF_ST_ACTIVE;
        // A null description leaves the entry's present one as it is.
        if (desc) e->desc = *desc;
        return e;
    }
    TargetInfo* e = g_count < kTgifMaxEntries ? alloc_entry() : nullptr;
    if (!e) {
        // Logged once per run of the task; init clears the flag again.
        if (!g_work.full_logged)
            log_print(3, "tgif : list full (%d entries), kind %d id %d refused\n", g_count, kind, id);
        g_work.full_logged = 1;
        return nullptr;
    }
    e->state = TGIF_ST_ACTIVE | TGIF_ST_BLOCKED;
    e->kind = kind;
    e->id = id;
    if (desc)
        e->desc = *desc;
    else
        tgif_desc_init(&e->desc);
    e->distance = 0.0f;
    e->label_scale = e->mark_scale = 1.0f;
    // These fields use -1 for "none" or "unknown", because the zero left by the memset would read
    // as a real value.
    e->invasion_seconds = -1.0f;
    e->front_index = -1;
    e->remembered_candidate = -1;
    for (int& t : e->sight_target) t = -1;
    tgif_build_label(e);
    e->handle = tgif_handle_for(kind, id);
    // Has to follow the kind and come before the setup calls, since it would overwrite any object
    // they put into a slot.
    reset_groups(e);
    if (kind == TGIF_ROBOT) tgif_setup_sight(e);
    if (kind == TGIF_LOCK_TARGET) tgif_setup_scope(e);
    g_list[g_count++] = e;
    return e;
}

bool tgif_set_target(int kind, int id, const TargetInfoDesc* desc) {
    if (!g_work.open) return false;
    return tgif_add(desc, kind, id) != nullptr;
}

// Only drops the active bit. The entry and its layout objects live on until the next update, so
// pointers to it hold until then, and a tgif_add before that update revives it with its marker
// state intact.
bool tgif_clear_target(int kind, int id) {
    if (!g_work.open) return false;
    TargetInfo* e = tgif_find(kind, id);
    if (!e) return false;
    e->state &= ~uint32_t(TGIF_ST_ACTIVE);
    return true;
}

// Unlike tgif_set_target, this neither creates an entry nor revives a cleared one.
bool tgif_update_target(const TargetInfoDesc* desc, int kind, int id) {
    if (!g_work.open) return false;
    TargetInfo* e = tgif_find(kind, id);
    if (!e) return false;
    if (desc) e->desc = *desc;
    return true;
}

int tgif_count() { return g_count; }
TargetInfo* tgif_entry(int index) { return index >= 0 && index < g_count ? g_list[index] : nullptr; }

// Ops 1 and 3 count a lock in progress and store its progress; 2 and 4 count a finished lock. Ops
// 3 and 4 also set the scope bit, and 1 and 2 clear it, so the last call decides that bit while
// the counts add up over calls. The target's entry is created on demand.
bool tgif_lock_count(uint32_t target, int op, float progress) {
    if (!g_work.open) return false;
    if (op < 1 || op > 4) return false;
    TargetInfo* e = tgif_add(nullptr, TGIF_LOCK_TARGET, int32_t(target));
    if (!e) return false;
    e->handle = target;
    if (op == 1 || op == 3) {
        ++e->being_locked;
        e->lock_progress = progress;
    } else {
        ++e->locked;
    }
    if (op >= 3)
        e->state |= TGIF_ST_SCOPE;
    else
        e->state &= ~uint32_t(TGIF_ST_SCOPE);
    return true;
}

bool tgif_set_lock_room(int capacity, int locked) {
    if (!g_work.open) return false;
    // Capacity 4 with 3 locked gives 1; with 4 locked it gives 0.
    g_work.lock_room = locked < capacity ? 1 : 0;
    return true;
}

bool tgif_set_lock_fire(bool flag) {
    if (!g_work.open) return false;
    g_work.lock_fire = flag ? 1 : 0;
    return true;
}

int tgif_hit_recycle_button(const float point[2]) {
    if (!g_work.open || !point) return -1;
    const uint32_t button = 0x20c20;
    const float w = float(spr_get_width(button)), h = float(spr_get_height(button));
    int hit = -1;
    for (int i = 0; i < g_count; ++i) {
        const TargetInfo* e = g_list[i];
        if (e->distance > 3.4028235e38f) break;  // not placed yet
        if (!(e->state & TGIF_ST_RECYCLE)) continue;
        // The anchor is the middle of the button's bottom edge and y grows downwards. For a 40 x
        // 20 button anchored at (100, 50) the hit area is x 80..120 and y 30..50, edges included.
        // The loop goes on after a hit, so where buttons overlap the later entry in the list wins.
        if (point[0] >= e->anchor[0] - w / 2 && point[0] <= e->anchor[0] + w / 2 && point[1] >= e->anchor[1] - h &&
            point[1] <= e->anchor[1])
            hit = e->id;
    }
    return hit;
}
