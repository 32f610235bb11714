// The zako list: at most 30 units, created from spawn requests, one sensing unit per
// frame, the per-frame pass and removal, and the shared navigation object.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/log.h"
#include "base/log_levels.h"
#include "bot/bot_manager.h"
#include "bot/navi/navi_set.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/zako/zako.h"

namespace {

// The single list. It stays set while zako_list_destroy empties it, because zako_drop_navi lowers
// navi_users only while the list exists.
std::unique_ptr<ZakoList> g_list;

struct KindRow {
    int param;
    float hover;
};
// Indexed by ZakoUnit::kind: param is looked up for the hit points, and a hover of 0 marks a unit
// that walks.
constexpr KindRow kKinds[4] = {{36, 0.0f}, {37, 10.0f}, {38, 7.0f}, {39, 10.0f}};

void remove_unit(ZakoList& list, ZakoUnit& u) {
    (void)list;
    zako_unit_gone(u);
    zako_path_drop(u.path);
    zako_drop_navi(u.path);
}

}  // namespace

ZakoList* zako_list() { return g_list.get(); }

void zako_list_create() {
    if (g_list) zako_list_destroy();
    g_list = std::make_unique<ZakoList>();
}

void zako_list_destroy() {
    if (!g_list) return;
    // Units go before the navigation object, since their paths may still point at it and
    // zako_drop_navi compares that pointer with g_list->navi.
    for (ZakoUnit& u : g_list->units) remove_unit(*g_list, u);
    g_list->units.clear();
    if (g_list->navi) {
        g_list->navi->release();
        delete g_list->navi;
    }
    g_list.reset();
}

ZakoUnit* ene_find_zako(ZakoList* list, EnemyId id) {
    if (!list || id == ENEMY_ID_NONE) return nullptr;
    for (ZakoUnit& u : list->units)
        if (u.id == id) return &u;
    return nullptr;
}

ZakoUnit* ene_zako_at(ZakoList* list, int n) {
    if (!list || n < 0) return nullptr;
    for (ZakoUnit& u : list->units)
        if (n-- == 0) return &u;
    return nullptr;
}

// Pair a non-null result with one zako_drop_navi. Destroying the list frees the object whatever
// navi_users says, so the pointer must not outlive the list.
BotNavi* zako_take_navi() {
    if (!g_list || !g_list->navi) return nullptr;
    ++g_list->navi_users;
    return g_list->navi;
}

void zako_drop_navi(ZakoPath& p) {
    // Only a path holding the shared object lowers the count; a second call finds p.navi null and
    // changes nothing.
    if (g_list && p.navi && p.navi == g_list->navi) g_list->navi_users = std::max(0, g_list->navi_users - 1);
    p.navi = nullptr;
}

bool zako_spawn(ZakoList* list, EnemyId id, int team, bool local) {
    if (!list) return false;
    if (int(list->units.size()) >= ZAKO_MAX) {
        log_print(LOG_SEV_NOTICE, "enemy: zako list full (%d units); id 0x%08x refused\n", ZAKO_MAX, unsigned(id));
        return false;
    }
    // All refusals come before emplace_back, so a rejected id leaves no half-built unit in the
    // list.
    if (id == ENEMY_ID_NONE || enemy_id_kind(id) > 5) return false;
    const int cat = ene_get_kind_category(id);
    if (cat != 0 && cat != 1) return false;
    const EneGroupMember* m = ene_find_member(id, nullptr);
    if (!m || m->type != 1 || ene_find_zako(list, id)) return false;
    list->units.emplace_back();
    ZakoUnit& u = list->units.back();
    u.id = id;
    u.member = *m;
    u.flags = local ? 1u : 0u;
    u.team = team;
    // The clamp keeps the kKinds index in range: a state of 7 becomes kind 3, which hovers at 10.
    u.kind = std::clamp(m->state, 0, 3);
    u.hp_max = u.hp = ene_get_param(kKinds[u.kind].param);
    u.conquest = ene_unit_point(id);
    u.conquest_sent = -1;
    u.hover_kind = kKinds[u.kind].hover;
    // Local units get an owner number of -32 or below: player 5 gives -37, and a negative player
    // number counts as 0 and gives -32.
    if (local) u.owner_player = -32 - std::abs(std::max(0, ene_own_player()));
    zako_body_init(u.body, id, u.kind == 0);
    if (local) zako_create_weapon(u);
    zako_create_visual(u);
    u.state = 0;   // appears in its first update (local) or with its owner's first form
    log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x (kind %d, team %d) spawned%s at point %d\n", unsigned(id), u.kind, team,
              local ? " here" : "", u.conquest);
    return true;
}

void zako_list_update(ZakoList& list) {
    const float step = ene_frame_advance();
    if (list.navi) {
        list.navi->update(int32_t(step));
    } else {
        // The stage's walking mesh, once the bots' manager has it.
        if (const BotNaviSet* set = bot_navi_data(0); set && set->kind == NAVI_KIND_MESH && set->cell_count > 0) {
            list.navi = bot_navi_create(NAVI_KIND_MESH);
            if (list.navi) {
                list.navi->setup(set);
                list.navi->flags = (list.navi->flags & ~3u) | NAVI_NO_COSTLY_CHARGE;
            }
        }
    }
    ZakoUnit* senser = nullptr;
    for (ZakoUnit& u : list.units) {
        if (!(u.flags & 1u)) continue;
        ++u.sense_wait;
        // The longest wait wins and ties go to the earlier unit, so three local units that start
        // equal take turns 1, 2, 3, 1. A unit that zako_sense skips for its state still uses up
        // its turn.
        if (!senser || u.sense_wait > senser->sense_wait) senser = &u;
    }
    if (senser) {
        zako_sense(*senser);
        senser->sense_wait = 0;
    }
    for (auto it = list.units.begin(); it != list.units.end();) {
        // Tested before the update, so a unit that reaches state 5 during its update stays in the
        // list until the next frame's pass.
        if (it->state == 5) {
            remove_unit(list, *it);
            it = list.units.erase(it);
            continue;
        }
        zako_unit_update(*it, list.send_countdown);
        ++it;
    }
    // Reloaded after the units have run, so they get to see the value at or below 0. With a step
    // of 1 they see 11 down to 0, then 11 again.
    if (list.send_countdown <= 0) list.send_countdown = 12;
    if (list.send_countdown >= 0) list.send_countdown -= std::max(0, int(step));
}

void zako_unit_update(ZakoUnit& u, int send_countdown) { zako_update(u, send_countdown); }
