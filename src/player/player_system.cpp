// The 24 player records and the services other subsystems ask of them.
#include "player/player_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "enemy/ene_queries.h"
#include "hud/cockpit.h"
#include "hud/tgif.h"
#include "model/robmodel.h"
#include "movectrl/robmove.h"
#include "player/player_mend.h"
#include "player/player_sortie.h"
#include "score/battle_report.h"
#include "score/score_rank.h"

namespace {
// Every enemy player id is on the battle's enemy team (none while no enemy data loaded).
int enemy_team_of(PlayerId) { return ene_stage_has_enemies(-1); }

// -4, -5 and -6 name the master rather than a place, so callers test for them before comparing an
// id with the place numbers.
bool is_master_id(PlayerId id) { return id == -4 || id == -5 || id == -6; }

constexpr uint32_t kPlayerTaskTag = make_tag("PLCT");

void player_task_update(void*) { player_system().update_frame(); }
void player_task_draw(void*) { player_system().draw_frame(); }
// The robots go with the task: the arms and robot-model tasks may close after it.
void player_task_exit(void*) {
    player_system().release_all_robots();
    player_system().release_bots();
}
}  // namespace


namespace player_instance {
PlayerSystem* built = nullptr;
// The function-local static is constructed on the first call and later calls return the same
// object. built stays null until the constructor, which runs reset_all, has returned.
PlayerSystem& build() {
    static PlayerSystem s;
    built = &s;
    return s;
}
}  // namespace player_instance

PlayerSystem::PlayerSystem() { reset_all(); }

// Empties one place. What hangs on the record is released first, because the assignment of a fresh
// PlayerWork further down loses the flags and the cockpit these steps work from. The index is used
// unchecked and must be 0 to 23.
void PlayerSystem::clear_record(int i) {
    const PlayerWork& old = records_[size_t(i)];
    // old is a reference and not a copy, so this test has to stay ahead of the assignment, after
    // which it would read the fresh record's flags.
    if ((old.flags & pflag::HERE) && (old.flags & pflag::BOT)) player_bot_release(i);
    machine_forget(i);
    robot_release(i);
    hud_destroy(&records_[size_t(i)].cockpit);
    tgif_clear_target(TGIF_ROBOT, i);  // its marker goes with the robot
    records_[size_t(i)] = PlayerWork{};
    // The assignment wiped the id along with the rest, so the place number is written again.
    records_[size_t(i)].id = i;
    player_sortie_forget(i);
    ::robot_assembly_reset(&records_[size_t(i)].assembly);
    owner_peer_[size_t(i)] = 0;
    // final_sent_ holds one bit per place: place 3 clears 0x8 and leaves the other bits alone.
    final_sent_ &= ~(1u << i);
}

void PlayerSystem::player_set_tutorial_hold(bool on) {
    if (on) own_control_flags_ |= 0x2u;
    else own_control_flags_ &= ~0x2u;
}

// Serves the constructor as well as player_reset. A battle kind forced through set_battle_kind
// survives it, which is why player_reset drops that one separately with -1.
void PlayerSystem::reset_all() {
    for (int i = 0; i < kPlayerCount; ++i) clear_record(i);
    player_mends_clear();
    own_control_flags_ = 0;
    // The local and master indexes go back to their defaults along with the records that carried
    // the matching flags, so index and flag stay in step.
    ctx_ = PlayerIdContext{};
    master_frames_ = 0;
    pickups_.clear();
    pickup_slots_.fill(0);
}

void PlayerSystem::set_battle_kind(int kind) { forced_kind_ = kind; }

void player_reset() {
    player_system().reset_all();
    player_system().set_battle_kind(-1);
}

// A forced kind wins over the running battle's rule, and 0 counts as forced because the test is >=
// 0. With neither a forced kind nor a rule the answer is 0.
int PlayerSystem::battle_kind() {
    if (forced_kind_ >= 0) return forced_kind_;
    const GameRuleRecord* r = game_flow().rule;
    return r ? r->battle_kind : 0;
}

// Refreshes the kind at each call, since the forced kind or the rule may have changed in between.
// ctx_.battle_kind read directly is only as fresh as the last call here.
const PlayerIdContext& PlayerSystem::id_context() {
    ctx_.battle_kind = battle_kind();
    return ctx_;
}

int PlayerSystem::index_of(PlayerId id) {
    // A place number names its record whatever the battle: asked for millions of times a
    // battle, it skips the context's refresh.
    if (id >= 0 && id < kPlayerCount) return id;
    return resolve_player_index(id, id_context());
}

// Points into records_, or is null when the id resolves to no record. An empty place has a record
// too, so a non-null result does not mean somebody is playing there; is_player_present answers
// that. The system keeps ownership, and clear_record overwrites the contents in place.
PlayerWork* PlayerSystem::get_player_work(PlayerId id) {
    const int i = index_of(id);
    return i < 0 ? nullptr : &records_[size_t(i)];
}

bool PlayerSystem::has_local_player() { return ctx_.local_index >= 0 && ctx_.local_index < kPlayerCount; }

// The old holder loses OWN before the index changes, otherwise two records would carry it: going
// from 3 to 5 clears record 3, then marks record 5. An index outside 0 to 23 leaves no local
// player.
void PlayerSystem::set_local_player(int index) {
    if (has_local_player()) records_[size_t(ctx_.local_index)].flags &= ~pflag::OWN;
    ctx_.local_index = (index >= 0 && index < kPlayerCount) ? index : -1;
    if (has_local_player()) records_[size_t(ctx_.local_index)].flags |= pflag::OWN;
}

// -2 and -3 are local even when no local player is set. In that case the last test accepts every
// place number as well: id 7 gives true with no local player, but false when the local player is
// 5.
bool PlayerSystem::is_local_player(PlayerId id) {
    if (id == -2 || id == -3) return true;
    if (is_master_id(id)) return false;
    return id >= 0 && id < kPlayerCount && (id == ctx_.local_index || !has_local_player());
}

bool PlayerSystem::is_player_controlled_here(PlayerId id) {
    // The >= 0 test keeps two unset indexes, both -1, from passing as the same player.
    if (is_master_id(id)) return ctx_.master_index >= 0 && ctx_.master_index == ctx_.local_index;
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags & pflag::HERE);
}

void PlayerSystem::set_master_player(int index) {
    const int m = (index >= 0 && index < kPlayerCount) ? index : -1;
    // Naming the same master again keeps the frame count; a real change, also to none, starts it
    // from zero.
    if (m != ctx_.master_index) master_frames_ = 0;
    ctx_.master_index = m;
}

int PlayerSystem::get_player_enemy_id(PlayerId id) {
    if (id < 0 || id >= kPlayerCount) return -1;
    return records_[size_t(id)].enemy_id;
}

bool PlayerSystem::player_task_create() {
    // The tag doubles as the task's uid, so a repeated call finds the open task and reports
    // success without opening a second one.
    if (find_task_by_uid(int32_t(kPlayerTaskTag))) return true;
    TaskInfo* t = open_task_with(0, TASK_TID_TAGGED, int32_t(kPlayerTaskTag), 6,
                                 {nullptr, player_task_update, player_task_exit, player_task_draw}, "player");
    if (!t) return false;
    return true;
}

// ---- teams ------------------------------------------------------------------------------

int PlayerSystem::get_player_team(PlayerId id) {
    if (id >= 0 && id < kPlayerCount) return records_[size_t(id)].team;
    return resolve_player_team(id, id_context(), records_.data(), enemy_team_of);
}

int PlayerSystem::get_player_team2(PlayerId id) {
    if (id == -5 || id == -11) return 0;
    if (id == -6 || id == -12) return 1;
    const PlayerWork* w = get_player_work(id);
    return w ? w->team2 : -1;
}

bool PlayerSystem::is_same_team(PlayerId a, PlayerId b) {
    // Two place numbers (the bots ask it of every place at every decision): the records'
    // teams, as the resolution gives them, without the context's refresh.
    if (a >= 0 && a < kPlayerCount && b >= 0 && b < kPlayerCount) {
        // In a solo battle player_set_team puts everybody but the local player on team 1, so equal
        // team numbers prove nothing there and a place is on the same team only as itself.
        if (battle_kind() == kBattleKindSolo) return a == b;
        const int ta = records_[size_t(a)].team;
        // ta >= 0 keeps two records without a team, both -1, from passing as team mates.
        return ta >= 0 && ta == records_[size_t(b)].team;
    }
    return resolve_same_team(a, b, id_context(), records_.data(), enemy_team_of);
}

bool PlayerSystem::is_other_team(PlayerId a, PlayerId b) {
    return resolve_other_team(a, b, id_context(), records_.data(), enemy_team_of);
}

// A team of -1 means no restriction: the answer is then false whatever the id.
bool PlayerSystem::player_id_differs(int team, PlayerId id) { return team != -1 && team != get_player_team(id); }

bool PlayerSystem::is_enemy_team(PlayerId id) { return is_other_team(-2, id); }
bool PlayerSystem::is_friend_player(PlayerId id) { return is_same_team(-2, id); }
bool PlayerSystem::is_enemy_player(PlayerId id) { return is_other_team(-2, id); }

// The player's entry in the score ranking of this frame: its team's list (or the all-players
// list); with `place` its position there, else its shared place (its place among the humans
// with `byte6`). -1 when the player is not listed.
int PlayerSystem::get_player_team_order(PlayerId id, bool all_players, bool byte6, bool place) {
    int index = -1;
    if (id == -2) index = has_local_player() ? ctx_.local_index : -1;
    else if (id >= 0 && id < kPlayerCount) index = id;
    if (index < 0) return -1;
    // Lists 0 and 1 are the teams', list 2 holds all players. A player without a team has -1 and
    // leaves at the range test, before the number could index the table.
    const int team = all_players ? 2 : get_player_team(index);
    if (team < 0 || team > 2) return -1;
    const RankList& list = score_rank_table().lists[team];
    // Holding the count to 0 to 24 bounds the loop whatever number the table carries.
    const int count = list.count < 0 ? 0 : (list.count > 24 ? 24 : list.count);
    for (int k = 0; k < count; ++k) {
        const RankEntry& e = list.entries[k];
        if (e.player != index) continue;
        // place is tested first, so byte6 has no effect beside it. k counts from 0: the top entry
        // gives 0.
        return place ? k : (byte6 ? e.human_place : e.place);
    }
    return -1;
}

// The reverse of get_player_team_order with place set: rank counts from 0 in the same list. The
// entry's player number is checked too, so the caller receives either -1 or a number that can
// index the records.
PlayerId PlayerSystem::get_player_by_team_rank(int team, int rank) {
    if (team < 0 || team > 2 || rank < 0) return -1;
    const RankList& list = score_rank_table().lists[team];
    const int count = list.count < 0 ? 0 : (list.count > 24 ? 24 : list.count);
    if (rank >= count) return -1;
    const int p = list.entries[rank].player;
    return (p >= 0 && p < kPlayerCount) ? p : -1;
}

bool PlayerSystem::player_same_clan(PlayerId a, PlayerId b) {
    const int ia = index_of(a), ib = index_of(b);
    if (ia < 0 || ib < 0) return false;
    const int clan = records_[size_t(ia)].clan;
    // Clan 0 stands for none, so two players without a clan are not clan mates.
    return clan != 0 && clan == records_[size_t(ib)].clan;
}

int PlayerSystem::player_set_team(int index, int team) {
    if (index < 0 || index >= kPlayerCount) return -1;
    PlayerWork& w = records_[size_t(index)];
    const int old = w.team;
    // A solo battle ignores the team argument and tells players apart by team2. With local player
    // 5, place 5 gets team 0 and team2 5, while place 7 gets team 1 and team2 7. set_local_player
    // does not redo this, so the local index must already be set when teams are given out.
    if (battle_kind() == kBattleKindSolo) {
        w.team = index == ctx_.local_index ? 0 : 1;
        w.team2 = index;
    } else {
        w.team = w.team2 = team;
    }
    w.side = w.team;  // the owner number the stage and field objects carry: their team
    // A valid entry carries its own copy of the team, which has to follow or the two would
    // disagree.
    if (w.entry.valid) w.entry.team = w.team;
    return old;
}

// Counts the entered opponents around a player and names them as bits in mask: places 2 and 5 give
// 0x24 and a count of 2. mask is zeroed before the first return, so it can be read even when the
// id has no record.
int PlayerSystem::count_enemies_near(PlayerId id, uint32_t& mask) {
    mask = 0;
    const int me = index_of(id);
    if (me < 0) return 0;
    const Vec3 p = records_[size_t(me)].pos;
    int n = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork& w = records_[size_t(i)];
        if (i == me || !(w.flags & pflag::ENTERED) || !is_other_team(me, i)) continue;
        const float dx = w.pos.x - p.x, dy = w.pos.y - p.y, dz = w.pos.z - p.z;
        // Comparing squares spares the root, and the edge counts: an offset of 30, 0, 40 gives
        // exactly 2500 and is in.
        if (dx * dx + dy * dy + dz * dz <= 50.0f * 50.0f) {
            mask |= 1u << i;
            ++n;
        }
    }
    return n;
}

// ---- state predicates -------------------------------------------------------------------

bool PlayerSystem::is_player_down(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->state == 6 || w->state == 7);
}
bool PlayerSystem::player_is_state7(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->state == 7;
}
bool PlayerSystem::player_in_state_3(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->state == 3;
}
bool PlayerSystem::is_player_targetable(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags2 & pflag2::IN_HITS);
}
// States 0 to 2 are out. States 3, 4 and 21 count only while IN_HITS is set, and the remaining
// ones count as they are, so a robot that is down (6 or 7) is still in battle.
bool PlayerSystem::is_player_in_battle(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || !(w->flags & pflag::ENTERED) || w->state <= 2) return false;
    if (w->state == 3 || w->state == 4 || w->state == 21) return (w->flags2 & pflag2::IN_HITS) != 0;
    return true;
}
bool PlayerSystem::is_player_present(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->state != 0 && (w->flags & pflag::ENTERED);
}
bool PlayerSystem::player_has_entered(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags & pflag::ENTERED);
}
bool PlayerSystem::is_player_on_field(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags & pflag::PRESENCE) && w->state != 11;
}
// With require_not_deployed, a robot in state 4 that already has IN_HITS set is not reported.
bool PlayerSystem::is_player_warping(PlayerId id, bool require_not_deployed) {
    const PlayerWork* w = get_player_work(id);
    if (!w || w->state != 4) return false;
    return !require_not_deployed || !(w->flags2 & pflag2::IN_HITS);
}
bool PlayerSystem::is_player_bot(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->bot_index != -1;
}
// Goes by flags, whereas is_player_bot goes by bot_index. The local player is ruled out first;
// with no local player set, is_local_player accepts every place number, so they get false here
// too. A remote record is judged by its entry, which counts only while valid.
bool PlayerSystem::is_player_cpu(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || is_local_player(id)) return false;
    if (w->flags & (pflag::BOT | pflag::CPU)) return true;
    return (w->flags & pflag::REMOTE) && w->entry.valid && w->entry.is_bot;
}
bool PlayerSystem::player_is_unhelpable(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && ((w->flags2 & (1u << 18)) || w->state == 10);
}
bool PlayerSystem::robot_shown(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && w->state != 0 && w->robot_model && w->robot_model->in_use && (w->robot_model->flags & RM_DRAWN);
}
bool PlayerSystem::player_select_flag() {
    if (!has_local_player()) return false;
    return (records_[size_t(ctx_.local_index)].status_bits & (1u << 6)) != 0;
}

// ---- geometry ---------------------------------------------------------------------------

bool PlayerSystem::get_player_position(PlayerId id, Vec3& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    out = w->pos;
    return true;
}
bool PlayerSystem::get_player_rotation(PlayerId id, Vec3& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    out = w->view_angles;
    return true;
}
bool PlayerSystem::get_player_velocity(PlayerId id, Vec3& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    // The stored velocity covers one update step, so dividing by the step's length scales it to a
    // full one: 0.5 at a step of 0.5 gives 1.0. A step that is not positive is taken as 1 to keep
    // the division defined.
    const float s = frame_step_ > 0.0f ? frame_step_ : 1.0f;
    Vec3 v{w->velocity.x / s, w->velocity.y / s, w->velocity.z / s};
    // Tiny remainders become exact zeros, so a resting robot compares equal to 0.
    if (std::fabs(v.x) < MATH_EPS) v.x = 0.0f;
    if (std::fabs(v.y) < MATH_EPS) v.y = 0.0f;
    if (std::fabs(v.z) < MATH_EPS) v.z = 0.0f;
    out = v;
    return true;
}
bool PlayerSystem::get_player_move_vector(PlayerId id, Vec3& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    out = w->move_vector;
    return true;
}
RobModel* PlayerSystem::get_player_robot(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w ? w->robot_model : nullptr;
}
// Gives a copy through out and a pointer into the record itself. What the pointer shows changes
// when the record is cleared or filled again, so a caller that needs a lasting snapshot passes
// out.
const RobotAssembly* PlayerSystem::get_player_assembly(PlayerId id, RobotAssembly* out) {
    if (is_master_id(id)) return nullptr;
    const PlayerWork* w = get_player_work(id);
    if (!w) return nullptr;
    if (out) *out = w->assembly;
    return &w->assembly;
}
bool PlayerSystem::get_player_custom(PlayerId id, CustomBlock& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    out = w->custom;
    return true;
}
float PlayerSystem::get_player_life_ratio(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    // Written as !(x > 0) so that a NaN maximum is turned away together with zero and negative
    // ones before the division.
    if (!w || (w->out_flags & 4u) || !(w->life_max > 0.0f)) return 0.0f;
    return w->life / w->life_max;
}

// Translates a group number into its bit of flags2: group 39 sets or clears 0x8. A group outside
// the table returns before the record is looked up and changes nothing.
void PlayerSystem::player_set_equip_state(PlayerId id, int group, bool on) {
    uint32_t bit = 0;
    switch (group) {
    case 29: bit = 0x2; break;
    case 26: bit = 0x4; break;
    case 39: bit = 0x8; break;
    case 55: bit = 0x10; break;
    case 66: bit = 0x20; break;
    case 74: bit = 0x80; break;
    case 27: bit = 0x100; break;
    default: return;
    }
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    if (on)
        w->flags2 |= bit;
    else
        w->flags2 &= ~bit;
}

void PlayerSystem::player_add_recoil(PlayerId id, float yaw_kick, float pitch_kick) {
    if (id == -1) return;
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    // The whole recoil is replaced, so a kick that arrives during another starts afresh instead of
    // adding to it.
    w->recoil = PlayerRecoil{1, yaw_kick, pitch_kick, {0.0f, 0.0f, 0.0f}, 0.8f, 0.1f};
}

// ---- damage, repair, reactions, detection ----------------------------------------------

// The least the callers need: the hit's damage scaled by the target's resistance to
// the attributes of the arms and the assembly's damage factor; the reaction value is
// the damage itself.
float PlayerSystem::player_compute_damage(PlayerId target, float damage, PlayerId, int, int, const Vec3&,
                                          uint32_t attr_mask, float charged, float& reaction, float& extra) {
    // Both outs are written before the checks, so the caller reads zeros when there is no target
    // or no damage.
    reaction = 0.0f;
    extra = 0.0f;
    const PlayerWork* w = get_player_work(target);
    if (!w || !(damage > 0.0f)) return 0.0f;
    float resist = 0.0f;
    int n = 0;
    for (int a = 0; a < 4; ++a)
        if (attr_mask & (1u << a)) {
            resist += w->assembly.attr_resist[a];
            ++n;
        }
    // Damage 100 with charged 0.5 gives 150. Two attributes with resistances 0.2 and 0.4 average
    // 0.3, leaving 105, and a damage factor of 1.2 makes 126. The fmax stops an average above 1
    // from turning damage negative, and a factor of 0 or less is skipped.
    float d = damage * (1.0f + charged);
    if (n > 0) d *= std::fmax(0.0f, 1.0f - resist / float(n));
    if (w->assembly.damage_factor > 0.0f) d *= w->assembly.damage_factor;
    reaction = d;
    return d;
}

int32_t player_restart_wait_frames() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    // The rule's interval is in seconds and is capped before the conversion at 60 frames a second:
    // 8 seconds, when under the cap, give 480 frames. Zero or less falls back to the default wait.
    const int seconds = std::min(int(rule.respawn_intvl), kPlayerRestartMaxSeconds);
    return seconds > 0 ? seconds * 60 : kPlayerRestartFrames;
}

void PlayerSystem::player_apply_damage(PlayerId target, float damage, float, float, const DamageRecord& record,
                                       const Vec3&, int) {
    PlayerWork* w = get_player_work(target);
    // States 6 and 7 take no further damage, so a robot that is down is neither reported again nor
    // has its restart wait set anew.
    if (!w || !(damage > 0.0f) || w->state == 6 || w->state == 7) return;
    const bool was_alive = w->life > 0.0f;
    // Runs before life is reduced, because the report credits no more than the life that was left:
    // a hit of 50 on a life of 30 reports 30.
    brep_damage(record.words[0], int(w - records_.data()), std::fmin(damage, std::fmax(w->life, 0.0f)));
    w->life -= damage;
    w->last_damage = record;
    w->damage_timer = 60;
    w->cockpit_hit = 1;
    player_bot_note_hit(target, record.words[0]);
    // was_alive limits this to the hit that crosses zero. Life is set to exactly 0, and the revive
    // gauge starts empty for player_fill_revival.
    if (was_alive && w->life <= 0.0f) {
        w->life = 0.0f;
        w->state = 6;  // down; the update sends the down form
        brep_down(int(w - records_.data()));
        w->down_timer = 0;
        w->revive_gauge = 0.0f;
        w->down_pending = 1;
        w->player_restart_frames = player_restart_wait_frames();  // then back at a spawn spot (the update)
    }
}

bool PlayerSystem::player_fill_revival(PlayerId source, PlayerId target, float frames) {
    PlayerWork* w = get_player_work(target);
    // A downed robot cannot repair itself back up: only another robot's repair counts.
    const PlayerWork* by = get_player_work(source);
    if (!w || !by || by == w || w->state != 6 || !(frames > 0.0f)) return false;
    // The gauge collects frames over many calls, and one call adds at most a full gauge. The call
    // that fills it brings the robot back in state 5 with half its life and returns true; the
    // earlier ones return false.
    w->revive_gauge += std::fmin(frames, kReviveFrames);
    if (w->revive_gauge < kReviveFrames) return false;
    w->state = 5;
    w->life = w->life_max * 0.5f;
    w->revive_gauge = 0.0f;
    // Cancels the wait player_apply_damage set when the robot went down, as it is up again where
    // it fell.
    w->player_restart_frames = 0;
    const int index = int(w - records_.data()), reviver = int(by - records_.data());
    brep_revive(index, reviver);
    // The reviver's score counts it where the reviver is run.
    net_send_arise_event4(reviver, 1, reviver, index, 0, 0);
    return true;
}

void PlayerSystem::player_apply_repair(PlayerId source, PlayerId target, float amount, bool) {
    PlayerWork* w = get_player_work(target);
    if (!w || !(amount > 0.0f)) return;
    // On a downed robot amount sets no pace: 5 or 500 both add one frame to the gauge.
    if (w->state == 6) {
        // Each such call is one frame of repair (the repair field's step).
        player_fill_revival(source, target, 1.0f);
        return;
    }
    // Team mates repair a fifth more, so 50 becomes 60. In a solo battle that is left to a robot
    // repairing itself.
    if (is_same_team(source, target)) amount *= 1.2f;
    w->life = std::fmin(w->life + amount, w->life_max);
    w->alert_flags |= 0x10;
}

// Raises life by a share of the maximum, but not beyond cap, itself a share of the maximum. At 400
// of 1000, ratio 0.3 and cap 0.6 give 600 rather than 700. A downed robot is left to the revive
// gauge.
void PlayerSystem::player_repair_ratio(PlayerId id, float ratio, float cap) {
    PlayerWork* w = get_player_work(id);
    if (!w || w->state == 6 || (w->flags & (0x10000u | 0x8000u))) return;
    // The negated test also turns a NaN ratio into 0.
    if (!(ratio >= 0.0f)) ratio = 0.0f;
    if (ratio > 1.0f) ratio = 1.0f;
    const float top = cap * w->life_max;
    // Without this test the fmin would pull a robot that is already above the cap down to it.
    if (w->life < top) w->life = std::fmin(w->life + ratio * w->life_max, top);
    w->alert_flags |= 0x20;
    w->flags |= pflag::REPAIRED;
}

void PlayerSystem::player_heal(PlayerId id) {
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    // Adds half the maximum and stops at full: 700 of 1000 becomes 1000.
    w->life = std::fmin(w->life + 0.5f * w->life_max, w->life_max);
}

void PlayerSystem::start_player_reaction(PlayerId id, bool strong, bool add_only) {
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    // Strong is 3 and weak is 1, so strong contains the weak bit, and merging the two with OR
    // gives strong.
    int d = strong ? 3 : 1;
    if (w->reaction_timer > 0) {
        // While a reaction runs, add_only just notes the kind for later. The next call without
        // add_only restarts the timer and takes the note in: a pending 3 followed by a weak call
        // gives 1 | 3 = 3. When no reaction is running, add_only starts one like any other call.
        if (add_only) {
            w->reaction_pending |= d;
            return;
        }
        d |= w->reaction_pending;
    }
    w->reaction_kind = d;
    w->reaction_timer = 6;
    w->reaction_pending = 0;
}

// Slot -1 stands for all 20 timers, 0 to 19 for a single one. The result tells whether the request
// was valid, not whether a timer grew.
bool PlayerSystem::player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool, bool) {
    PlayerWork* t = get_player_work(target);
    if (!t || slot < -1 || slot >= 20) return false;
    if (!(seconds > 0.0f)) seconds = 7.0f;
    // The detector's robot lengthens every detection it makes by its bonus seconds.
    if (detector >= 0 && detector < kPlayerCount) {
        const float bonus = records_[size_t(detector)].assembly.spotting_bonus;
        if (std::isfinite(bonus) && bonus > 0.0f) seconds += bonus;
    }
    // 7 seconds and a bonus of 2 make 540 frames. The cap of an hour keeps the conversion to int
    // in range.
    const int frames = int(std::min(seconds, 3600.0f) * 60.0f);
    for (int s = (slot < 0 ? 0 : slot); s < (slot < 0 ? 20 : slot + 1); ++s)
        if (t->detect_timer[s] < frames) t->detect_timer[s] = frames;
    return true;
}

bool PlayerSystem::player_set_detected_by(bool notify, PlayerId target, PlayerId detector) {
    // The two functions take target and detector in opposite order, hence the swap.
    return player_set_detected(detector, target, -1, 7.0f, false, notify);
}

void PlayerSystem::player_show_aether_gain(PlayerId id, int amount) {
    const PlayerWork* w = (id >= 0 && id < kPlayerCount) ? &records_[size_t(id)] : nullptr;
    // The rate is read for place numbers only; other ids show the plain amount at 100 percent.
    const int rate = w ? w->kill_acquire_rate : 100;
    // A rate of 150 and an amount of 5 give 7.5, shown as 8. Working in double keeps the product
    // from overflowing an int.
    double shown = std::round(double(rate) * amount / 100.0);  // halves away from zero
    // Amounts come from forms: keep the result an int whatever they say.
    shown = std::fmin(std::fmax(shown, -2147483648.0), 2147483647.0);
    if (PlayerWork* h = get_player_work(id)) h->aether_shown = int(shown);
}

// Only this cabinet's own pilot keeps what the coins credit; the other cabinets credit theirs.
void PlayerSystem::player_add_coin_value(PlayerId id, int value, bool) {
    if (value == 0 || !(id == -2 || (has_local_player() && id == ctx_.local_index))) return;
    PlayerWork* w = get_player_work(id);
    if (!w) return;
    const int64_t sum = int64_t(w->coin_value) + value;  // values come from forms: keep an int
    // The 64-bit sum cannot overflow, so a total past either end stops at that end instead of
    // wrapping round.
    w->coin_value = int32_t(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

// ---- robot model and controller questions ----------------------------------------------

bool PlayerSystem::robot_matrix(PlayerId id, int which, Mat4& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w || !w->robot_model) return false;
    // 0 and 2 are bone matrices, -1 the base matrix the model was placed with.
    if (which == -1) {
        out = w->robot_model->root_matrix;
        return true;
    }
    // The bone goes to a local first, so a failed copy leaves the caller's out untouched.
    Mat4 m;
    if (!rob_model_copy_bone_matrix(w->robot_model, which, &m)) return false;
    out = m;
    return true;
}

// Null when the id has no record or its robot has no controller. The questions below answer false
// or 0 then.
RobCtrl* PlayerSystem::controller(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w ? w->robctrl : nullptr;
}

// Without a controller this is false, so false alone does not mean the robot is in the air.
bool PlayerSystem::player_on_ground(PlayerId id) {
    RobCtrl* c = controller(id);
    return c && !robctrl_airborne(*c);
}

bool PlayerSystem::player_action_locked(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    // A record not run here answers from the state received over the network; one run here asks
    // its own controller.
    if (!(w->flags & pflag::HERE)) return (w->net_snapshot.flag & 0x2000u) != 0;
    RobCtrl* c = controller(id);
    return c && robctrl_lock_counter(*c) > 0;
}

int PlayerSystem::player_motion_state(PlayerId id) {
    RobCtrl* c = controller(id);
    return c ? robctrl_motion_state(*c) : 0;
}

bool PlayerSystem::player_motion_type_is(PlayerId id, int type) {
    RobCtrl* c = controller(id);
    return c && robctrl_motion_entry_type(*c) == type;
}

bool PlayerSystem::player_motion_blocks_action(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags & 0x4u);
}

bool PlayerSystem::robot_wide_view_flag(PlayerId id) {
    RobCtrl* c = controller(id);
    return c && robctrl_wide_view(*c);
}

bool PlayerSystem::robot_turn_flag(PlayerId id) {
    RobCtrl* c = controller(id);
    return c && robctrl_turning(*c);
}

// 1 is crouching, 0 everything else, including a record without a robot model.
int PlayerSystem::get_player_stance(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || !w->robot_model) return 0;
    RobCtrl* c = controller(id);
    return (c && robctrl_crouching(*c)) ? 1 : 0;
}

// Only this cabinet's own pilot is held to its slot mask; every other robot has all four.
int PlayerSystem::find_player_arms_slot(PlayerId id, int start, unsigned mask) {
    const int i = index_of(id);
    if (i < 0) return 0;
    // Slots 0 to 3 are searched upward from start without wrapping. Start 1 with mask 0x9 gives 3
    // for the local player, but 1 for another robot, whose mask becomes 0xF.
    if (i != ctx_.local_index) mask = 0xFu;
    for (int s = start < 0 ? 0 : start; s < 4; ++s)
        if (mask & (1u << s)) return s;
    // 0 also comes back when nothing matched, so the caller cannot tell that from slot 0.
    return 0;
}
