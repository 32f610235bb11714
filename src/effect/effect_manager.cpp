// The effect manager task: the effect list with generation-checked ids, the spawn rule,
// and the update, draw and exit passes over effects, locators and particles.
#include "effect/effect_manager.h"

#include <cmath>
#include <vector>

#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "effect/efc_env.h"
#include "effect/efc_marks.h"
#include "effect/emitter.h"
#include "effect/particle.h"
#include "render/effect_batch.h"

EffectManagerWork* effect_manager = nullptr;

namespace {
constexpr int kTaskId = 13, kPriority = 12;

// A slot outlives its effects: the generation moves on whenever one is destroyed, so an id kept
// from an earlier effect no longer matches. Slot 3 at generation 1 gives the id 0x00010003; its
// next effect gets 0x00020003.
struct Slot {
    Effect* effect = nullptr;
    uint16_t generation = 0;
};
struct List {
    Slot slots[EFFECT_MAX];
    std::vector<uint16_t> order;  // slot indices in spawn order
};
List* g_list = nullptr;
EffectManagerWork g_own;  // the work record of effect_manager_start
uint32_t g_owner = 0;
// Limits the message to one per manager run, since a full table can refuse spawns frame after
// frame; exit resets it.
bool g_full_logged = false;

// Runs one operation of an effect with it as the owner of what it spawns.
template <typename F>
int as_owner(Effect* e, F f) {
    // Saved and restored because operations nest: an update that spawns an effect runs the new
    // one's start through here, and afterwards the outer effect must own its spawns again.
    const uint32_t saved = g_owner;
    g_owner = e->id;
    const int r = f();
    g_owner = saved;
    return r;
}

// Deletes an effect (its slot is freed; its id goes stale) and releases the persistent
// particles of the emitters it spawned.
void destroy(uint16_t slot) {
    Slot& s = g_list->slots[slot];
    Effect* e = s.effect;
    // Cleared before the delete, so a lookup of this id from the destructor finds nothing.
    s.effect = nullptr;
    s.generation = uint16_t(s.generation + 1 ? s.generation + 1 : 1);
    // Copied now because the emitters are released by id after e is gone.
    const uint32_t id = e->id;
    delete e;
    emitter_release_persistent_of(id);
}

int find_free() {
    for (int i = 0; i < EFFECT_MAX; ++i)
        if (!g_list->slots[i].effect) return i;
    return -1;
}
}  // namespace

uint32_t effect_current_owner() { return g_owner; }
float effect_time_scale() { return effect_manager ? effect_manager->time_scale : 1.0f; }
float efc_frame_time_scale() { return frame_time_factor() * effect_time_scale(); }
int effect_count() { return g_list ? int(g_list->order.size()) : 0; }
Effect* effect_listed(int n) {
    if (!g_list || n < 0 || n >= int(g_list->order.size())) return nullptr;
    return g_list->slots[g_list->order[size_t(n)]].effect;
}

Effect* effect_from_id(uint32_t id) {
    if (!effect_manager || !g_list || !id) return nullptr;
    const uint32_t i = id & 0xFFFF;
    if (i >= uint32_t(EFFECT_MAX)) return nullptr;
    const Slot& s = g_list->slots[i];
    // Comparing the whole id checks the generation along with the slot.
    return s.effect && s.effect->id == id ? s.effect : nullptr;
}

void effect_kill_ref(uint32_t* slot) {
    if (!slot || !effect_manager) return;
    // The slot stays taken until clean-up, so effect_from_id still finds a killed effect for the
    // rest of the pass.
    if (Effect* e = effect_from_id(*slot)) e->alive = 0;
    *slot = 0;
}

// Takes ownership of e in every case: a refused spawn deletes it, so the caller must not touch e
// after a result of 0.
uint32_t efc_spawn_effect(Effect* e, const LocatorTriple& attach) {
    if (!e) return 0;
    if (!effect_manager || !g_list) {
        delete e;
        return 0;
    }
    const int slot = find_free();
    if (slot < 0) {
        if (!g_full_logged) log_print(3, "effect manager: %d effects live; further spawns fail\n", EFFECT_MAX);
        g_full_logged = true;
        delete e;
        return 0;
    }
    Slot& s = g_list->slots[slot];
    // Covers a fresh slot and a count that has run past 65535 to 0. Slot 0 at generation 0 would
    // give the id 0, which means no effect.
    if (!s.generation) s.generation = 1;
    e->id = uint32_t(s.generation) << 16 | uint32_t(slot);
    e->alive = 1;
    e->locator = locator_create(attach);
    // In place before start runs, so the effect can already be looked up by its id there.
    s.effect = e;
    if (!as_owner(e, [e] { return e->start(); })) {
        destroy(uint16_t(slot));  // no finish for a refused start
        return 0;
    }
    // Listed only after start succeeds, so effects that start itself spawned stand earlier in the
    // order than this one.
    efc_list_push(e);
    return e->id;
}

bool efc_list_push(Effect* e) {
    if (!e || !g_list) return false;
    const uint32_t slot = e->id & 0xFFFF;
    if (!e->id || slot >= uint32_t(EFFECT_MAX) || g_list->slots[slot].effect != e) return false;
    // A slot listed twice would have its effect updated and drawn twice in a pass.
    for (uint16_t listed : g_list->order)
        if (listed == slot) return false;
    g_list->order.push_back(uint16_t(slot));
    return true;
}

void effect_manager_init(void* work) {
    effect_renderer_create();
    if (!g_list) g_list = new List();
    // On failure effect_manager stays null, which makes spawns, updates and draws do nothing.
    if (!locator_pool_init()) return;
    auto* w = static_cast<EffectManagerWork*>(work);
    w->time_scale = 1.0f;
    w->list_ready = true;
    particle_system_init();
    emitter_groups_init();
    efc_marks_init();
    effect_manager = w;
}

void effect_manager_update(void*) {
    if (!effect_manager || !g_list) return;
    std::vector<uint16_t>& order = g_list->order;
    efc_nearest_marker_reset();  // the marker effects fill it during the pass
    // Walked by index because a spawn can grow the vector and invalidate iterators.
    for (size_t i = 0; i < order.size(); ++i) {  // effects spawned in the pass are reached too
        Effect* e = g_list->slots[order[i]].effect;
        if (e && e->alive) as_owner(e, [e] { return e->update(); });
    }
    // Closes the gaps in place and keeps spawn order: with slots 4, 7, 9 and 7 dead, 9 moves to
    // index 1 and the list shrinks to two. Effects that a finish spawns are appended and reached
    // by the same loop.
    size_t keep = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        Effect* e = g_list->slots[order[i]].effect;
        if (e && !e->alive) {
            as_owner(e, [e] { return e->finish(); });
            destroy(order[i]);
            continue;
        }
        order[keep++] = order[i];
    }
    order.resize(keep);
    efc_marks_update();
    particle_update();
    emitter_groups_step();
}

void effect_manager_draw(void*) {
    if (!effect_manager || !g_list) return;
    effect_renderer_update_view();
    const std::vector<uint16_t>& order = g_list->order;
    for (size_t i = 0; i < order.size(); ++i) {
        Effect* e = g_list->slots[order[i]].effect;
        if (e && e->alive) as_owner(e, [e] { return e->draw(); });
    }
    locator_refresh();
    efc_marks_draw();
    particle_draw_prepare();
}

void effect_manager_exit(void*) {
    // Cleared first so that a finish below cannot spawn: efc_spawn_effect then refuses, and the
    // list does not grow while the loop iterates over it. Lookups by id give null from here on
    // too.
    effect_manager = nullptr;
    if (g_list) {
        for (uint16_t slot : g_list->order) {
            Effect* e = g_list->slots[slot].effect;
            if (!e) continue;
            as_owner(e, [e] { return e->finish(); });
            destroy(slot);
        }
        g_list->order.clear();
    }
    efc_marks_exit();
    emitter_groups_exit();
    particle_system_exit();
    delete g_list;
    g_list = nullptr;
    g_full_logged = false;
    locator_pool_free();
    effect_renderer_destroy();
}

void effect_manager_open() {
    // The callbacks go in as init, update, exit, draw; all four share one signature, so the
    // compiler would not notice a swap.
    TaskInfo* t = open_task_with(int(sizeof(EffectManagerWork)), kTaskId, kTaskId, kPriority,
                                 {effect_manager_init, effect_manager_update, effect_manager_exit, effect_manager_draw},
                                 "effect manager");
    if (!t) return;
    task_init_now(t);
}

bool effect_manager_start() {
    // Resets the static record, so a restart does not inherit the last run's time scale.
    g_own = EffectManagerWork{};
    effect_manager_init(&g_own);
    return effect_manager != nullptr;
}

void effect_manager_stop() { effect_manager_exit(&g_own); }
