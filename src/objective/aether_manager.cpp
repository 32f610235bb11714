// The field-object task and its manager: creation from the rule and the stage's
// placements with a silent catch-up, the per-frame order, the confirmed pick-ups, and the
// lookup and iteration services.
#include <algorithm>
#include <new>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "objective/aether.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_events.h"
#include "stage/scene.h"

using namespace objective_detail;

namespace {

// Stays null outside an Aether battle, and is still null while aether_manager_create runs, so the
// build code takes the manager as a parameter. Without it the services below answer false, null, 0
// or -1.
AetherManager* g_manager = nullptr;

// A confirmed pick-up: the collector's side scores it; each team mate simulated here adds it
// to its team-gain tally.
void score_pickup(int collector, int value) {
    if (is_player_controlled_here(collector)) score_aether_event(collector, 7, value, 0, nullptr, nullptr, nullptr, nullptr);
    for (int id = 0; id < 24; ++id) {
        if (!is_player_present(id) || !is_player_controlled_here(id) || !is_player_on_field(id)) continue;
        if (!is_same_team(id, collector)) continue;
        count_score_team_aether_gain(id, value);
    }
}

// The stage's walking mesh, once the bots' manager has loaded it; kept for the battle.
void take_bot_mesh(AetherManager& m) {
    // Each update tries again until the bots' data has arrived; once made, the mesh is not built a
    // second time.
    if (m.bot_mesh) return;
    const BotNaviSet* set = bot_navi_data(0);
    if (!set || set->kind != NAVI_KIND_MESH || set->cell_count <= 0) return;
    m.bot_mesh = bot_navi_create(NAVI_KIND_MESH);
    if (m.bot_mesh) m.bot_mesh->setup(set);
}

}  // namespace

void aether_task_init(void*) {
    if (!is_aether_battle_kind(battle_kind())) return;
    if (!g_manager) g_manager = aether_manager_create();
}
void aether_task_update(void*) {
    if (g_manager) aether_manager_update(*g_manager, aether_now());
}
void aether_task_exit(void*) {
    aether_manager_free(g_manager);
    g_manager = nullptr;
}
void aether_task_draw(void*) {
    if (!g_manager || g_manager->hidden) return;
    for (auto& list : g_manager->lists)
        for (AetherObj* o : list) o->draw();
}

int32_t aether_now() { return clock_ms(); }

void aether_task_open() {
    open_task_once(0, AETHER_TID, AETHER_TID, 6,
                   {aether_task_init, aether_task_update, aether_task_exit, aether_task_draw}, "aether");
}

AetherManager* aether_manager() { return g_manager; }

void aether_place(AetherManager& m, const AetherPlacement& p) {
    if (p.type < 0 || p.type > 2) return;
    const int kind = p.type + 1;
    const int32_t s = m.serials[kind]++;
    // Bits 18 and 19 hold the kind and the low 16 bits the serial, so kind 2 with serial 5 gives
    // 0x80005. aether_list_find takes the list index back out of the same bits; kind 0 belongs to
    // the coins.
    const int32_t key = int32_t(((uint32_t(kind) << 18) & 0xFFFFFu) | (uint32_t(s) & 0xFFFFu));
    m.placements.push_back(p);
    // A placement added beyond the reserved room would move the vector and leave the earlier
    // objects pointing at freed memory.
    const AetherPlacement* at = &m.placements.back();
    AetherObj* o = kind == AETHER_CRYSTAL ? aether_crystal_construct(key, at)
                   : kind == AETHER_SPRINKLER ? aether_sprinkler_construct(key, at)
                                              : aether_gate_construct(key, at);
    if (o) m.lists[kind].push_back(o);
}

AetherManager* aether_manager_create() {
    auto* m = new (std::nothrow) AetherManager();
    if (!m) return nullptr;
    GameRuleRecord r{};
    get_game_rule(&r);
    // A rule whose four Aether bytes are all 0 was made for another battle kind (the demo's
    // one template serves every kind): it gets 3 crystals, 2 waves at level 2, coin level 10.
    static const uint8_t kUnset[4] = {3, 2, 2, 10};
    const uint8_t* bytes = r.detail + RULE_DETAIL_AETHER;
    if (!(bytes[0] | bytes[1] | bytes[2] | bytes[3])) bytes = kUnset;
    // The caps fit what is built from them: three wave slots, six level columns in kVents (0 to
    // 5), and at 10 Aether per coin level a total of at most 300, the end of kMix.
    m->crystal_max = std::min<int>(bytes[0], 10);
    m->wave_count_param = std::min<int>(bytes[1], 3);
    m->wave_level = std::min<int>(bytes[2], 5);
    m->coin_level = std::clamp<int>(bytes[3], 1, 30);
    // Whole-number halves: 3 waves become 1, level 5 becomes 2, and a single wave becomes 0, which
    // leaves the battle without eruptions.
    if (r.flags & 8u) {
        m->wave_count_param /= 2;
        m->wave_level /= 2;
    }
    int stage = scn_current_stage();
    if (stage < 0 || stage > 236) stage = 0;
    int count = 0;
    const CtptStageData& data = ctpt_stage_data(stage);
    const AetherPlacement* rows = data.aether.data();
    count = int(data.aether.size());
    // The objects keep pointers to their placements: the vector never grows past this.
    m->placements.reserve(size_t(std::max(count, 0)));
    // A negative type ends the list early, even when more rows follow it.
    for (int i = 0; rows && i < count && rows[i].type >= 0; ++i) aether_place(*m, rows[i]);
    // Both builders pick from the lists filled just above, so they must follow the placements and
    // precede the catch-up.
    aether_build_waves(*m);
    aether_build_gate_events(*m);
    // A late joiner skips what is already past, without coins or notices.
    const int32_t now = aether_now();
    aether_run_waves(*m, now, true);
    aether_run_gate_events(*m, now, true);
    // A timer equal to now is already due, so the first update may respawn crystals at once.
    for (int32_t& t : m->crystal_timers) t = now;
    return m;
}

void aether_manager_free(AetherManager* m) {
    if (!m) return;
    if (m->bot_mesh) {
        m->bot_mesh->release();
        delete m->bot_mesh;
    }
    // The objects point into the manager's placements, so they are deleted before it.
    for (auto& list : m->lists) {
        for (AetherObj* o : list) delete o;
        list.clear();
    }
    delete m;
}

// The wave and gate runners go before the objects' own updates, so a state or eruption flag they
// set takes effect in the same frame. The transfer step follows the gate runner for the same
// reason: it asks which gates are open now.
void aether_manager_update(AetherManager& m, int32_t now) {
    take_bot_mesh(m);
    m.hidden = game_cutscene_objects_visible() ? 0 : 1;
    // A frame factor of 0 or less counts as one normal frame, so the gate fades and the transfers
    // keep moving.
    m.frame_step = frame_time_factor() > 0.0f ? frame_time_factor() : 1.0f;
    aether_run_waves(m, now, false);
    aether_run_gate_events(m, now, false);
    aether_respawn_crystals(m, now);
    aether_transfer_step(m);
    for (auto it = m.touches.begin(); it != m.touches.end();) {
        // A touch holds a key, not a pointer, because the coin may have been deleted since; the
        // lookup then gives null and the touch just waits for its expiry. Only keys with clear
        // kind bits, the coins, can be confirmed.
        AetherObj* o = aether_list_find(m, it->key);
        if (o && (o->key & 0xC0000) == 0 && aether_coin_confirm(o, it->player)) {
            score_pickup(it->player, o->get_value());
            it = m.touches.erase(it);
        } else if (it->expiry - now < 1) {
            // An unconfirmed touch is dropped without a score: with expiry 5000 it still waits at
            // 4999 and goes at 5000.
            it = m.touches.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& list : m.lists)
        for (auto it = list.begin(); it != list.end();) {
            // An update that returns true asks for its object's deletion. This pass runs after the
            // touches, so a coin confirmed above is still alive when its value is read.
            if ((*it)->update(now)) {
                delete *it;
                it = list.erase(it);
            } else {
                ++it;
            }
        }
}

AetherObj* aether_list_find(AetherManager& m, int32_t key) {
    // -1 means no key; its kind bits would otherwise select list 3.
    if (key == -1) return nullptr;
    for (AetherObj* o : m.lists[(uint32_t(key) >> 18) & 3u])
        if (o->key == key) return o;
    return nullptr;
}

bool aether_next(AetherObj** cursor) {
    if (!cursor || !*cursor || !g_manager) {
        if (cursor) *cursor = nullptr;
        return false;
    }
    // The key of the object under the cursor chooses the list, so that object must still be alive;
    // deleting it between two calls breaks the walk.
    const auto& list = g_manager->lists[(uint32_t((*cursor)->key) >> 18) & 3u];
    auto it = std::find(list.begin(), list.end(), *cursor);
    // At the end of the list, or when the object is no longer in it, the cursor is cleared, so a
    // further call also returns false.
    if (it == list.end() || ++it == list.end()) {
        *cursor = nullptr;
        return false;
    }
    *cursor = *it;
    return true;
}

bool aether_get_position(AetherObj* const* cursor, Vec3& out) {
    return cursor && *cursor && (*cursor)->get_position(out);
}

bool aether_get_matrix(AetherObj* const* cursor, Mat4& out) {
    if (!cursor || !*cursor) return false;
    (*cursor)->get_matrix(out);
    return true;
}

bool aether_get_top_point(Vec3& out, AetherObj* const* cursor) {
    Mat4 m;
    if (!aether_get_matrix(cursor, m)) return false;
    // The same local offset from which aether_build_waves launches the coins. On failure the
    // output is left untouched.
    mat_transform_point(m, {0.0f, 7.1f, 0.0f}, out);
    return true;
}

int aether_gate_count() {
    const size_t n = g_manager ? g_manager->lists[AETHER_GATE].size() : 0;
    // Capped at 256, the limit aether_gate_index also stops at, so both agree on the valid
    // indices.
    return int(n < 256 ? n : 256);
}

AetherObj* aether_gate_at(int index) {
    if (!g_manager || index < 0 || index >= aether_gate_count()) return nullptr;
    for (AetherObj* g : g_manager->lists[AETHER_GATE])
        if (index-- == 0) return g;
    return nullptr;
}

// The inverse of aether_gate_at: the position in list order, or -1 for an unknown key.
int aether_gate_index(int32_t key) {
    if (!g_manager || key == -1) return -1;
    int i = 0;
    for (const AetherObj* g : g_manager->lists[AETHER_GATE]) {
        if (i >= 256) break;
        if (g->key == key) return i;
        ++i;
    }
    return -1;
}

AetherObj* aether_find_by_handle(AetherManager& m, int32_t handle) {
    // A handle has 0xC in its top four bits and its kind in bits 23 and 24: 0xC1000003 is a
    // sprinkler, 0xC0800003 a gate. Neither bit or both give no kind. Crystals are looked up by
    // plant key instead.
    const uint32_t sub = uint32_t(handle) & 0x01800000u;
    const int kind = (uint32_t(handle) >> 28) != 0xC ? -1 : sub == 0x1000000u ? AETHER_SPRINKLER
                                                         : sub == 0x800000u   ? AETHER_GATE
                                                                              : -1;
    if (kind < 0) return nullptr;
    for (AetherObj* o : m.lists[kind])
        if (o->get_handle() == handle) return o;
    return nullptr;
}

bool aether_crystal_part_matrix(Mat4& out, int32_t plant_key, int node) {
    if (!g_manager) return false;
    for (AetherObj* c : g_manager->lists[AETHER_CRYSTAL])
        if (c->get_plant_key() == plant_key) return aether_crystal_node_matrix(c, node, out);
    return false;
}

bool aether_get_by_handle(int32_t handle, AetherObj** out) {
    AetherObj* o = g_manager ? aether_find_by_handle(*g_manager, handle) : nullptr;
    // The output is written on a miss too, as null.
    if (out) *out = o;
    return o != nullptr;
}
