// The cockpit HUD's neighbours as plain calls to their owners.
#include "hud/cockpit_world.h"
#include "base/objhandle.h"
#include "field/objaccess.h"

#include <algorithm>

#include "arms/arms_disp.h"
#include "base/mat.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "base/heap.h"
#include "core/gamerule.h"
#include "core/launch.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_imports.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_rank.h"

namespace ckw {

// The escape area the own robot stands in and its four points, as the enemy side posts them.
int g_escape_area = 0;
Vec3 g_escape_points[4];
int g_escape_point_areas[4] = {};

namespace {

const PlayerWork* record(int player) { return get_player_work(player); }

// The own player's machine record, null when it sits in none.
MachineWork* own_machine_record() {
    if (!has_local_player()) return nullptr;
    const int32_t key = machine_of_player(get_local_player_index());
    return key < 0 ? nullptr : machine_find_record(uint32_t(key));
}

}  // namespace

bool sight_position(float out[2]) {
    ArmsInformation info;
    if (!get_arms_information(info, false)) return false;
    out[0] = info.sight_pos[0];
    out[1] = info.sight_pos[1];
    return true;
}

bool tutorial_running() {
    const TaskInfo* t = find_task_by_uid(int(make_tag("TUTO")));
    return t && (t->flags & TASK_ACTIVE) && t->work;
}
bool tutorial_silent() { return tutorial_running() && hud_imports().tutorial_phase() == 0; }

int quiet_level() { return launch_block.quiet_level; }

bool has_emblem(int player) {
    const PlayerWork* w = record(player);
    return w && w->entry.emblem[0].item != 0;
}

// The player records keep no defeat display mode yet: the window shows (mode 1). The
// killer's momentum is its rank-change streak in its score record.
int defeat_display_mode() { return 1; }
int killer_momentum(int player) { return score_get_rank_streak(player); }

int killer_rank(int player) {
    const RankList& all = score_rank_table().lists[2];
    for (int i = 0; i < all.count && i < 24; ++i)
        if (all.entries[i].player == player) return all.entries[i].place;
    return -1;
}

const char* arms_name(int arms) { return get_arms_name(arms); }

int arms_stars(int arms) {
    if (arms < 0 || arms > 1010) return 0;
    return std::clamp(int(get_arms_record(arms, false).stars), 0, 10);
}

uint32_t arms_icon(int arms) { return arms < 0 || arms > 1010 ? 0u : arms_info_icon(arms); }

int arms_type(int arms) {
    ArmsInfoSlot e;
    e.arms_id = arms;
    return arms_info_type_ab(e);
}

bool own_machine(float* life, int* type, float* boost, bool* driver) {
    const MachineWork* m = own_machine_record();
    if (!m) return false;
    *life = m->life_max > 0 ? m->life / m->life_max : 0.0f;
    *type = m->type;
    *boost = 0.0f;  // no vehicle record gives a boost value yet
    *driver = machine_get_seat_of(get_local_player_index(), m->key) == 0;
    return true;
}

bool own_shield(float* ratio, float* recharge, bool* up) {
    const MachineWork* m = own_machine_record();
    if (!m || !m->has_barrier) return false;
    *ratio = m->barrier_max > 0 ? m->barrier / m->barrier_max : 0.0f;
    *recharge = *ratio;  // the barrier refills as it recharges
    *up = m->barrier_up != 0;
    return true;
}

int machine_rider(int seat) {
    const MachineWork* m = own_machine_record();
    return m ? machine_get_rider(seat, m->key) : -1;
}

bool item_position(int key, Vec3* out) {
    ItemRefPair ref;
    return item_find(uint32_t(key), &ref) && item_get_position(ref, out);
}

// An attacker that is a machine, a field object or an enemy: its position by its handle
// (a player's comes from its robot, which the caller asks itself).
bool attacker_position(uint32_t handle, int, Vec3* out) {
    const uint32_t kind = obj_handle_kind(handle);
    return (kind == 1 || kind == 3 || kind == 11) && obj_handle_position(handle, out);
}

// A marker's state byte for the cockpit: 1 while it is in play (landed, carried, deployed
// or armed), 0 while it drops in, waits or is spent.
namespace {
int marker_state_byte(const MarkerRef& m) { return marker_get_class(m) != 0 ? 1 : 0; }
}  // namespace

// The satellite bunker the pilot uses: the one this cabinet's pilot set up.
bool own_marker(float* life, float* timer, int* cls, int* state, int* owner_team) {
    if (!has_local_player()) return false;
    const int32_t key = marker_find_index(get_local_player_index());
    MarkerRef m = nullptr;
    if (key == -1 || !marker_find(m, uint32_t(key))) return false;
    *life = m->vital_max > 0 ? m->vital / m->vital_max : 0.0f;
    *timer = marker_time_left(*m);
    *cls = marker_get_class(m);
    *state = marker_state_byte(m);
    *owner_team = m->team;
    return true;
}

bool marker_reason(int key, int* cls, int* owner_team, int* state) {
    MarkerRef m = nullptr;
    if (key == -1 || !marker_find(m, uint32_t(key))) return false;
    *cls = marker_get_class(m);
    *owner_team = m->team;
    *state = marker_state_byte(m);
    return true;
}
// The quest plate: a plain or in-store play (types 1, 2) that records (game-flow bit 7
// clear), not of match kind 1, without the game setting's bit 3, whose pilot has a quest.
bool quest_shown() {
    const GameFlowState& g = game_flow();
    return (g.play_type == 1 || g.play_type == 2) && game_rule_match_kind() != 1 && !(g.flags & 0x80u) &&
           !(hud_battle_facts().setting_flags & 8u) && pdata_quest_flag();
}
// The aether battles (kinds 5 and 6) rank a pilot by its grade in that battle kind.
int class_points(int player) {
    return get_player_grade(player, player_battle_kind() == kBattleKindTeamAether ? 1 : 0);
}

int class_index(int player) {
    const PlayerWork* w = record(player);
    return w ? w->rank : 0;
}

bool ribbons(int player, int counts[3]) {
    const PlayerWork* w = record(player);
    if (!w) return false;
    counts[0] = uint16_t(w->entry.ribbon[0]);
    counts[1] = uint16_t(w->entry.ribbon[1]);
    counts[2] = w->entry.ribbon[2];
    return true;
}

bool escape_active(int* area) {
    if (g_escape_area <= 0) return false;
    *area = g_escape_area;
    return true;
}

bool escape_point(int index, Vec3* world, int* area) {
    if (g_escape_area <= 0 || index < 0 || index >= 4) return false;
    *world = g_escape_points[index];
    *area = g_escape_point_areas[index];
    return true;
}

}  // namespace ckw

void cockpit_escape_post(int area, const Vec3 points[4], const int point_areas[4]) {
    ckw::g_escape_area = points && point_areas ? area : 0;
    for (int i = 0; i < 4 && ckw::g_escape_area > 0; ++i) {
        ckw::g_escape_points[i] = points[i];
        ckw::g_escape_point_areas[i] = point_areas[i];
    }
}
