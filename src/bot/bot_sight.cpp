// The sight step: the condition variables that depend on places, timers and the tactic,
// and the vetoes of picks that do not fit the tactic.
#include <cmath>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Settles one bot's condition variables for the frame, then takes away the picks that its tactic
// or its state rules out. bot_sight_step drives it all on one BotWork: the helpers read the self
// state, write the knowledge view and keep their timers and memories in the decision block, run
// down by its elapsed ticks. Places come first (bases, control points, emitters), then gates and
// items in a team aether battle, then arms, damage, repair and danger, and at the end the vetoes.
// The order matters, because later steps read what earlier ones wrote in the same frame.
constexpr float kFar = 3.4028235e38f;

// Stops at zero instead of going below it (5 less 8 gives 0), which the callers that test a timer
// for exactly 0 depend on.
void count_down(int32_t& v, int32_t by) { v = v > by ? v - by : 0; }

int score_of(int player) {
    return bot_score_word(player);
}
float ratio_of(int player) {
    float r = 0.0f;
    return player >= 0 && player < 24 && bot_ratio_word(player, &r) ? r : 0.0f;
}
bool gate_at(int i, BotGate* g) {
    return bot_gate(i, g);
}
int gate_count() {
    return bot_gate_count();
}
// D0: the danger mark of a found enemy.
bool danger0(const BotWork* w) { return w->view[BV_FIND_ENEMY].value && (w->view[BV_DANGER].value & 1); }

// While this holds, the callers blank control point, emitter and repair values and drop a danger
// item, so a bot that is aboard something, in water or held by danger does not set off for them.
bool riding_or_busy(const BotWork* w) {
    return (w->self.status & BSELF_RIDING) || (w->runner.ctx.flags & BCTX_WATER) || w->runner.ctx.danger_hold > 0;
}

int base_area_team(const BotWork* w) {
    return bot_base_area_team(w->player);
}

// Compares the area the player stands in with the two team numbers. Co-operative battles differ:
// with a team base the enemy side is read from the lock flag instead of the area, and without one
// the friend side is a distance from the boss.
void base_presence(BotWork* w, int t, int u) {
    BotKnowledgeView& v = w->view;
    const BotTeamBlock& bt = *bot_team_block(t);
    const int area = base_area_team(w);
    const BotPlayerEntry* me = botc::entry_of(w->player);
    if (!botc::coop()) {
        v[BV_STAY_AT_ENEMY_BASE].value = !bt.other_census_off && area == u;
        v[BV_STAY_AT_FRIEND_BASE].value = !bt.own_census_off && area == t;
    } else if (bt.has_base) {
        v[BV_STAY_AT_FRIEND_BASE].value = area == t;
        v[BV_STAY_AT_ENEMY_BASE].value = me && (me->flags & BPE_LOCK_ENEMY) ? 1 : 0;
    } else {
        // The main boss's position; without a boss, the origin.
        float boss[3] = {};
        if (!bot_world_boss_position(boss)) boss[0] = boss[1] = boss[2] = 0.0f;
        const float d2 = botc::dist2_xz(w->self.position, boss);
        const bool was = v[BV_STAY_AT_FRIEND_BASE].value != 0;
        // Two limits keep the value from flickering at the edge: it turns on within 200 m and off
        // beyond 250 m. At 230 m (52900) a bot that was staying still is, and one that was not
        // does not start.
        v[BV_STAY_AT_FRIEND_BASE].value = d2 <= (was ? 62500.0f : 40000.0f);
        v[BV_STAY_AT_ENEMY_BASE].value = area == u;
        if (!v[BV_STAY_AT_FRIEND_BASE].value) w->d.stay_off_ticks += w->d.elapsed;
        else w->d.stay_off_ticks = 0;
    }
}

// Returns how many points are still to be taken or filled, and sets BV_STAY_AT_CP to 1 inside such
// a point or 2 inside a settled one of the bot's own team. When areas overlap, the later point in
// the list wins.
int stay_at_cp(BotWork* w, int t, int u) {
    BotKnowledgeView& v = w->view;
    v[BV_STAY_AT_CP].value = 0;
    v[BV_STAY_AT_CP].arg = 0;
    int count = 0;
    const int kind = botc::battle_kind();
    if (kind == kBattleKindSolo) return 0;
    const bool coop = botc::coop();
    const BotTeamBlock& bt = *bot_team_block(t);
    float best = kFar;
    for (int i = 0; i < bot_cp_count(); ++i) {
        const uint32_t f = bot_cp_flags(i);
        if ((f & 0x4u) && !(f & 0x10u)) continue;
        if (bt.has_base && bot_cp_coop_rejected(i)) continue;
        float p[3];
        if (!bot_cp_position(i, p)) continue;
        const int owner = bot_cp_owner(i);
        const float g = bot_cp_gauge(i);
        const bool inside = bot_cp_in_area(i, w->self.position);
        const float d2 = botc::dist2(p, w->self.position);
        const bool nearest = d2 < best;
        if (nearest) best = d2;
        if (owner != t) {
            if (inside && (kind != kBattleKindFrontLine || i == bot_team_data().front_point)) {
                v[BV_STAY_AT_CP].value = 1;
                v[BV_STAY_AT_CP].arg = i;
            }
            if (nearest) w->d.near_other_point = (f & 0x10u) && !coop;
            if (!(f & 0x10u)) ++count;
        } else if ((kind == kBattleKindFrontLine || coop) && std::fabs(g) != 1.0f) {
            if (!(f & 0x10u)) ++count;
            if (inside) v[BV_STAY_AT_CP].value = 1, v[BV_STAY_AT_CP].arg = i;
        } else if (inside) {
            v[BV_STAY_AT_CP].value = 2;
            v[BV_STAY_AT_CP].arg = i;
        }
    }
    (void)u;
    // Only the value is cleared. The count is still returned, so the attack and point variables go
    // on seeing the open points.
    if (riding_or_busy(w)) v[BV_STAY_AT_CP].value = 0;
    return count;
}

// Each later block overwrites the one before, so a sprinkler beats a player and a player beats a
// crystal, whatever the size of the value. The stay flag follows the winner: standing by a crystal
// no longer counts once a player 50 m away is picked.
void emitters(BotWork* w) {
    BotKnowledgeView& v = w->view;
    v[BV_FIND_EMITTER] = BotCondVar{};
    v[BV_STAY_AT_EMITTER] = BotCondVar{};
    if (const BotKnowEntry* e = v.found(BV_FIND_EMITTER_CRYSTAL)) {
        v[BV_FIND_EMITTER].value = 3;
        v[BV_FIND_EMITTER].entry = e;
        v[BV_STAY_AT_EMITTER].value = botc::dist2(e->position, w->self.position) <= 400.0f && e->busy == 0;
    }
    if (const BotKnowEntry* e = v.found(BV_FIND_EMITTER_PLAYER)) {
        v[BV_FIND_EMITTER].value = 1;
        v[BV_FIND_EMITTER].entry = e;
        v[BV_STAY_AT_EMITTER].value = botc::dist2(e->position, w->self.position) <= 400.0f;
    }
    if (v[BV_FIND_EMITTER_SPRINKLER].value) {
        v[BV_FIND_EMITTER].value = 2;
        // Staying: within 20 m of the sprinkler's approach point (7.1 m along its own axis).
        BotObjectInfo o;
        float at[3] = {};
        bool known = bot_world_object(BOT_OBJ_FIELD, v[BV_FIND_EMITTER_SPRINKLER].arg, &o);
        if (known && o.matrix[15] != 0.0f) {
            // Elements 3, 7 and 11 of the matrix are the position and 2, 6 and 10 the axis. A zero
            // in element 15 is taken as no usable matrix, and the plain position is then moved 7.1
            // m along z.
            for (int i = 0; i < 3; ++i) at[i] = o.matrix[i * 4 + 3] + o.matrix[i * 4 + 2] * 7.1f;
        } else if (known) {
            at[0] = o.position[0], at[1] = o.position[1], at[2] = o.position[2] + 7.1f;
        }
        v[BV_STAY_AT_EMITTER].value = known && botc::dist2(at, w->self.position) <= 400.0f;
    }
    if (riding_or_busy(w)) v[BV_FIND_EMITTER].value = v[BV_STAY_AT_EMITTER].value = 0;
}

// Gives 0 for full life and 1 to 4 for growing need: a ratio of 0.9 gives 1, 0.5 gives 3, and 0
// would give 5 and is held at 4. State 10 is tested after the full-life flag, so it wins and gives
// 4.
int exhaust_of(const BotSelfState& s) {
    float r = s.life_ratio;
    if (s.status & BSELF_FULL_LIFE) r = 1.0f;
    if (s.state == 10) r = 0.0f;
    if (r == 1.0f) return 0;
    const int e = 1 + int(4.0f * (1.0f - r));
    return (e > 4 || e < 0) ? 4 : e;
}

// The kind sits in bits 12 to 19 of the id, so 0x6000 is kind 6 and gives 3. The range test guards
// the table: kinds above 10 give 0.
int machine_value(int machine_id) {
    static const int kByKind[11] = {1, 3, 2, 2, 2, 2, 3, 3, 2, 2, 3};
    const int kind = (machine_id >> 12) & 0xFF;
    return kind <= 10 ? kByKind[kind] : 0;
}

// Some marks are enough alone. Bit 2 needs support: bit 4 as well, a distance within 40 m, or a
// target below 30% life. A player whose bit is in BV_DAMAGED threatens whatever its marks.
bool threatening(const BotWork* w, const BotKnowEntry& e) {
    if (e.valid != 1) return false;
    const uint32_t m = e.mark;
    if ((m & (1u << 8)) || (m & (1u << 3)) || (m & (1u << 7)) || ((m & 0x10u) && (m & 0x4u))) return true;
    if ((m & 0x4u) && botc::dist2(e.position, w->self.position) <= 1600.0f) return true;
    if (e.player >= 0 && e.player < 32 && (uint32_t(w->view[BV_DAMAGED].value) & (1u << e.player))) return true;
    const PlayerWork* pw = botc::player(e.player);
    if (pw && pw->life_max > 0 && pw->life / pw->life_max < 0.3f && (m & 0x4u)) return true;
    return false;
}

// Returns whether the danger mark was set; `new_bit` gets the player bit that set it.
bool danger_walk(BotWork* w, float* d_min, uint32_t* new_bit) {
    BotKnowledgeView& v = w->view;
    const int el = w->d.elapsed;
    bool mark = false;
    if (v[BV_FIND_ENEMY].value) {
        const BotKnowEntry* list = v.list(BV_FIND_ENEMY_ALL);
        const int n = list ? v[BV_FIND_ENEMY_ALL].value : 0;
        for (int i = 0; i < n && w->self.state != 10; ++i) {
            const BotKnowEntry& e = list[i];
            if (e.life <= 0) continue;
            const float d2 = botc::dist2(e.position, w->self.position);
            if (e.valid > 0 && d2 < *d_min) *d_min = d2;
            if (e.player < 0 || e.player >= 24) continue;
            int32_t& vis = w->d.visible_ticks[e.player];
            if (threatening(w, e)) {
                // Within 20 m an enemy counts as seen even when the line of sight is blocked.
                const bool seen = !bot_sight_blocked(e.player, w->player) || d2 <= 400.0f;
                if (seen) vis += el;
                else count_down(vis, el);
                // With 2 ticks a frame a threat must be seen for 16 frames (32 ticks). The counter
                // has no ceiling, so after 90 ticks in view a threat that goes behind cover keeps
                // the mark until 60 of them have run down.
                if (vis > 30) {
                    mark = true;
                    *new_bit = 1u << e.player;
                    break;
                }
            } else {
                count_down(vis, el);
            }
        }
    }
    // Outside aether battles the chosen enemy also sets the mark by standing in a point of the
    // bot's team, with no visibility time needed. new_bit is not touched here, so this path adds
    // no player to the danger memory.
    if (!is_aether_battle_kind(botc::battle_kind())) {
        if (const BotKnowEntry* f = v.found(BV_FIND_ENEMY)) {
            const BotPlayerEntry* fe = botc::entry_of(f->player);
            if ((fe && (fe->flags & BPE_IN_NEAR_POINT) && bot_cp_owner(fe->near_point) == w->self.team) ||
                (f->mark & BOT_MARK_IN_CP))
                mark = true;
        }
    }
    return mark;
}

// Runs after the danger step, since it reads BV_DANGER and d0. The tests on the enemy are worked
// out before the switch and stay fixed, so dropping the enemy halfway does not change the later
// conditions of the same case.
void tactic_vetoes(BotWork* w, float d_min, bool d0) {
    BotKnowledgeView& v = w->view;
    const BotSelfState& s = w->self;
    const int t = s.team == 1 ? 1 : 0, u = 1 - t;
    const BotTeamBlock& bt = *bot_team_block(t);
    const BotTeamBlock& bu = *bot_team_block(u);
    const bool coop = botc::coop();
    const int kind = botc::battle_kind();
    const BotKnowEntry* e = v.found(BV_FIND_ENEMY);
    const int tactic = w->d.tactic;
    bool far = false;
    // Far means beyond the larger mid-range of the first two slots: ranges of 20 to 100 and 10 to
    // 50 give 60 and 30, so the limit is 60 m. With no row for either slot the limit is 0 and an
    // enemy at any distance is far. Mark bit 7 and tactic 0 skip the test.
    if (e && !(e->mark & (1u << 7)) && tactic != 0) {
        const BotSkillRow& row = bot_skill_row(w->grade + w->grade_bonus);
        float r = 0;
        for (int i = 0; i < 2; ++i)
            if (const BotArmsAimRow* ar = bot_arms_aim_row(row.arms_rows, s.slot_arms_ids[i])) {
                const float mid = (ar->range_min + ar->range_max) * 0.5f;
                r = mid > r ? mid : r;
            }
        far = botc::dist2(e->position, s.position) > r * r;
    }
    const bool dangerous = e && (e->mark & BOT_MARK_ARMED);
    const BotActionContext& c = w->runner.ctx;
    // True within 20 m of a destination of kind 24. It is unrelated to the runner's stuck
    // counters.
    const bool stuck = (c.flags & BCTX_DEST) && c.dest_kind == 24 && botc::dist2(c.dest_pos, s.position) <= 400.0f;
    const bool danger = v[BV_DANGER].value != 0;
    const bool vehicle = s.machine_id != -1 && ((s.machine_id >> 12) & 0xFF) == 5;
    auto no_enemy = [&] { v.drop(BV_FIND_ENEMY); };
    switch (tactic) {
        case 1:
            if (coop) {
                if (!bt.has_base) {
                    // Without a team base the attack stays on only when the bot's target is the
                    // other side's core. The test for a negative target comes first, so that
                    // having no target can never match the core's number.
                    const int target = bot_coop_target_point(w->player);
                    if (target < 0 || target != ctpt_get_core(u)) v[BV_ATTACK_BASE].value = 0;
                }
                break;
            }
            if (kind == kBattleKindFrontLine && (bt.has_base || (s.slot_arms_kinds[3] == 28 && (s.status & (1u << 15))))) break;
            // With no danger the enemy is kept only if status bit 26 is clear and slot 1 holds
            // kind 5 or 6. Even then it must pass the armed and range test at the end of the case.
            if (!danger && ((s.status & (1u << 26)) || (s.slot_arms_kinds[1] != 5 && s.slot_arms_kinds[1] != 6)))
                no_enemy();
            if (stuck) no_enemy();
            if (v[BV_STAY_AT_ENEMY_BASE].value) v[BV_ATTACK_BASE].value = 1;
            if (!(dangerous || d0) || far) no_enemy();
            break;
        case 2:
            // BV_DANGER can be 2 from an alert alone. That passes the first test but leaves d0
            // false, so the enemy must then be an armed one to be kept.
            if (!danger || !(dangerous || d0) || far) no_enemy();
            break;
        case 3: {
            v[BV_ATTACK_BASE].value = 1;
            // The crew of a vehicle is not known here: a bot in one is never its driver.
            if (vehicle) break;
            // The boss down in a co-operative battle with a base: the bots not yet aboard it
            // leave the dangers for the boss, and no enemy is fought inside its body.
            BotCoopEnemy ce;
            if (coop && bt.has_base && bot_coop_enemy(&ce) && ce.boss && !ce.raid && (ce.boss_state == 4 || ce.boss_state == 5)) {
                if (!v[BV_STAY_AT_ENEMY_BASE].value) v.drop(BV_FIND_DANGER_ITEM);
                // A way to a control point taken before the down is given up: the next
                // one is to the boss (the destination's choice).
                BotActionContext& way = w->runner.ctx;
                const bool to_point = way.dest_kind == BTK_ENEMY_CP || way.dest_kind == BTK_CP;
                if ((way.flags & BCTX_DEST) && to_point && bot_goes_for_downed_boss(way)) bot_clear_destination(way);
                if (ene_boss_near(Vec3{s.position[0], s.position[1], s.position[2]})) no_enemy();
            }
            const BotKnowEntry* item = v.found(BV_FIND_DANGER_ITEM);
            if (v[BV_STAY_AT_ENEMY_BASE].value) {
                // At the enemy base the item survives only if it is in state 2 and not of kind 2,
                // nobody defends, no danger is remembered and the team phase is neither 2 nor 3. A
                // co-operative battle with a base skips this test, but the request test below
                // still applies.
                if (item && !(coop && bt.has_base)) {
                    const bool keep = item->state == 2 && item->kind != 2 && bu.defenders == 0 && w->d.danger_memory == 0 &&
                                      w->d.team_phase != 2 && w->d.team_phase != 3;
                    if (!keep) v.drop(BV_FIND_DANGER_ITEM);
                }
                const BotRequest* rq = static_cast<const BotRequest*>(v[BV_REQUEST].entry);
                if (v[BV_REQUEST].value && rq && (rq->kind == 68 || rq->kind == 71)) v.drop(BV_FIND_DANGER_ITEM);
                if (bu.defenders >= 2) no_enemy();
            } else if (botc::entry_of(w->player) && (botc::entry_of(w->player)->flags & BPE_OTHER_RADIUS)) {
                // Near the enemy base the head count settles the item. Without d0, 1 enemy against
                // 2 friends drops it, 3 against 2 keeps it, and no enemy keeps it unless danger is
                // remembered.
                if (d0) {
                    v.drop(BV_FIND_DANGER_ITEM);
                } else if (w->d.enemies_at_enemy_base <= w->d.friends_at_enemy_base) {
                    no_enemy();
                    if (w->d.enemies_at_enemy_base > 0 || w->d.danger_memory) v.drop(BV_FIND_DANGER_ITEM);
                }
            } else if (d0) {
                v.drop(BV_FIND_DANGER_ITEM);
            }
            // Stricter than cases 2 and 6: the enemy must be armed, in range and the cause of d0
            // all at once, where those cases accept either armed or d0.
            if (!(dangerous && !far && d0) || stuck) no_enemy();
            break;
        }
        case 4: {
            if (vehicle) break;
            no_enemy();
            const BotKnowEntry* item = v.found(BV_FIND_DANGER_ITEM);
            // Only an item of kind 2 in state 2 is kept, and only while the bot is away from the
            // enemy base.
            if (item && (v[BV_STAY_AT_ENEMY_BASE].value || !(item->kind == 2 && item->state == 2)))
                v.drop(BV_FIND_DANGER_ITEM);
            break;
        }
        case 5:
            // d_min starts at the largest float, so a bot that knows of no living enemy passes the
            // 50 m test and defends.
            if (d_min >= 2500.0f || (botc::entry_of(w->player) && (botc::entry_of(w->player)->flags & BPE_OWN_RADIUS)))
                v[BV_DEFENCE_BASE].value = 1;
            if (coop) {
                v[BV_DEFENCE_BASE].value = 1;
                // At its own base in a co-operative battle the bot fights only an enemy flagged as
                // inside the base, and a danger item takes precedence over defending.
                if (bt.has_base && v[BV_STAY_AT_FRIEND_BASE].value) {
                    const BotPlayerEntry* fe = e ? botc::entry_of(e->player) : nullptr;
                    if (!(fe && (fe->flags & BPE_IN_OTHER_BASE))) no_enemy();
                    if (v[BV_FIND_DANGER_ITEM].value) v[BV_DEFENCE_BASE].value = 0;
                }
            }
            break;
        case 6:
            // As in case 2, but the enemy is also given up close to a destination of kind 24.
            if (!danger || !(dangerous || d0) || stuck || far) no_enemy();
            break;
        default:
            break;
    }
}

}  // namespace

// Looks at points within 200 m without flag 0x10. One not held by the bot's team is enough, and so
// is an own one with at least one enemy present.
bool bot_cp_contested_near(BotWork* w) {
    if (!w) return false;
    const BotTeamData& td = bot_team_data();
    for (int i = 0; i < bot_cp_count(); ++i) {
        if (bot_cp_flags(i) & 0x10u) continue;
        float p[3];
        if (!bot_cp_position(i, p) || botc::dist2(p, w->self.position) > 40000.0f) continue;
        const int owner = bot_cp_owner(i);
        if (owner != w->self.team) return true;
        const int enemy = w->self.team == 1 ? 0 : 1;
        if (td.cp_presence[i][enemy] > 0) return true;
    }
    return false;
}

// Relies on stay_at_cp having run this frame: inside a point still to be taken the answer is true
// without measuring. Otherwise a point must be strictly nearer, so an equal distance gives false.
bool bot_cp_nearer_than(const float position[3], BotWork* w) {
    if (!w || !position) return false;
    if (w->view[BV_STAY_AT_CP].value == 1) return true;
    const float limit = botc::dist2(position, w->self.position);
    for (int i = 0; i < bot_cp_count(); ++i) {
        float p[3];
        if (bot_cp_owner(i) == w->self.team || (bot_cp_flags(i) & 0x4u) || !bot_cp_position(i, p)) continue;
        if (botc::dist2(p, w->self.position) < limit) return true;
    }
    return false;
}

// Takes picks such as the enemy, the items and the repair pods as they stand in the view, and
// mostly narrows them. A null record is ignored.
void bot_sight_step(BotWork* w) {
    if (!w) return;
    BotKnowledgeView& v = w->view;
    BotSelfState& s = w->self;
    BotDecision& d = w->d;
    const int t = s.team == 1 ? 1 : 0, u = 1 - t;
    const BotTeamBlock& bt = *bot_team_block(t);
    const BotTeamData& td = bot_team_data();
    const int kind = botc::battle_kind();
    const bool coop = botc::coop();
    const int el = d.elapsed;

    // The value is raised by one so that step 0 (value 1) differs from no tutorial (value 0). The
    // plain step is kept in arg.
    v[BV_TUTORIAL].value = w->tutorial_flag == 1 ? w->tutorial_value + 1 : 0;
    v[BV_TUTORIAL].arg = w->tutorial_flag == 1 ? w->tutorial_value : 0;
    base_presence(w, t, u);
    const int points = stay_at_cp(w, t, u);
    emitters(w);
    if (kind == kBattleKindTeamAether) {
        const int held = bt.points_held;
        // The last phase goes by time alone. Before it, phase 1 needs more than half of the
        // points: with a total of 8 the limit is 6 / 2 + 1 = 4, so 5 must be held.
        v[BV_TS_PHASE].value = td.time_left < 120 ? 2 : (held > (td.point_total - 2) / 2 + 1 ? 1 : 0);
        count_down(d.answered_timer, el);
        // Has to run after the phase is set, which it reads, and before the item checks, which
        // look at the gate it picks.
        bot_check_gates(w);
        const BotKnowEntry* crystal = v.found(BV_FIND_EMITTER_CRYSTAL);
        // Clears the pick whatever its source, in the last phase or when a point to be taken is
        // nearer than the crystal. It needs the results of both stay_at_cp and emitters.
        if (v[BV_TS_PHASE].value == 2 || (points > 0 && crystal && bot_cp_nearer_than(crystal->position, w)))
            v[BV_FIND_EMITTER] = BotCondVar{};
        bot_check_danger_item(w);
        bot_check_profit_item(w);
        bot_check_item_vs_enemy(w);
    }
    v[BV_ARMS_TYPE].value = s.arms_slot;
    v[BV_DEFENCE_BASE].value = 0;
    v[BV_EXIST_CP].value = points > 0;
    v[BV_ATTACK_BASE].value = (points == 0 || d.near_other_point) ? 1 : 0;
    if ((kind == kBattleKindFrontLine && bt.has_base) || bt.other_census_off) v[BV_ATTACK_BASE].value = 0;

    // Status bits 25 to 28 switch off mask bits 8, 4, 2 and 1 in that order. Class 0 never gets
    // bit 1, and classes other than 0 and 1 have only bit 8. Class 0 with status bits 25 and 26
    // set ends with mask 2.
    uint32_t mask = (s.status & (1u << 25)) ? 0u : 8u;
    if (s.robot_class == 0 || s.robot_class == 1) {
        if (!(s.status & (1u << 26))) mask |= 4u;
        if (!(s.status & (1u << 27))) mask |= 2u;
        if (s.robot_class == 1 && !(s.status & (1u << 28))) mask |= 1u;
    }
    v[BV_POSSIBLE_TO_ATTACK].value = s.weapon_charge >= 1.0f ? 2 : (s.weapon_charge > 0.0f ? 1 : 0);
    // The boss side: in a co-operative battle with a team base, a robot whose lock target is
    // the boss (it rides the boss in its down). In a raid such a robot in the fight holds its
    // fire and its skills.
    const BotPlayerEntry* me = botc::entry_of(w->player);
    d.boss_side = coop && bt.has_base && me && (me->flags & BPE_LOCK_ENEMY) ? 1 : 0;
    if (d.boss_side && s.state == 5) {
        BotCoopEnemy ce;
        if (bot_coop_enemy(&ce) && ce.raid) v[BV_POSSIBLE_TO_ATTACK].value = 0, mask = 0;
    }

    int level = 0;
    // Selects the status bit that calls for resupply: level 0 tests bit 25, level 1 bit 26 and
    // level 2 bit 27. Rule flag 28 counts only together with flag 27.
    if (!(coop && !bt.has_base)) {
        const uint32_t rf = battle_setup().rule.flags;
        if (rf & (1u << 27)) level = (rf & (1u << 28)) ? 2 : 1;
    }
    const bool resupply = ((s.status >> 25) & 0xFu) & (1u << level);
    // Once on, the value holds through state 10 even if the status bit clears. It is never first
    // turned on by state 10 itself.
    v[BV_RESUPPLY_ENABLE].value =
        (resupply || (v[BV_RESUPPLY_ENABLE].value == 1 && s.state == 10) || d.boss_side) ? 1 : 0;

    v[BV_EXHAUST].value = exhaust_of(s);

    BotCondVar& dmg = v[BV_DAMAGED];
    // Bits 0 to 23 name players and bit 24 stands for the alert. A player no longer active loses
    // its bit at once, while the others share one timer and go together when it reaches 0.
    if (dmg.value != 0) {
        for (int p = 0; p < 24; ++p) {
            const BotPlayerEntry* pe = botc::entry_of(p);
            if (!(pe->flags & BPE_ACTIVE)) dmg.value &= ~int32_t(1u << p);
        }
        count_down(dmg.arg, el);
        if (dmg.arg == 0) dmg.value = 0;
    }
    if (w->events || (w->flags & BOT_ALERT2)) {
        // Comes after the countdown so that a new entry gets its full time: 180 ticks with events,
        // 60 with the alert alone.
        dmg.value |= int32_t(w->events | ((w->flags & BOT_ALERT2) ? (1u << 24) : 0u));
        dmg.arg = w->events ? 180 : 60;
    }

    BotCondVar& machine = v[BV_STAY_AT_MACHINE];
    if (s.machine_id != -1) machine.value = machine_value(s.machine_id), machine.arg = s.machine_id;
    else if (s.catapult_id != -1) machine.value = 5, machine.arg = s.catapult_id;
    else if (s.lift_id != -1) machine.value = 4, machine.arg = s.lift_id;
    else machine.value = machine.arg = 0;

    BotCondVar& repair = v[BV_REPAIR_ENABLE];
    if (v[BV_EXHAUST].value == 0) {
        repair.value = 0;
        repair.dist = kFar;
    } else {
        const BotKnowEntry* pods = v.list(BV_FIND_REPAIRPOD);
        const int n = pods ? v[BV_FIND_REPAIRPOD].value : 0;
        // The worse the damage, the farther the bot will go: a life ratio of 0.4 gives 0.6 * 150 =
        // 90 m. In state 10 distances count as 0, so the first own pod in the list qualifies
        // wherever it is.
        const float reach = (1.0f - s.life_ratio) * 150.0f;
        float near = -1.0f, smallest = kFar;
        for (int i = 0; i < n; ++i) {
            const BotKnowEntry& p = pods[i];
            const float d2 = s.state == 10 ? 0.0f : botc::dist2(p.position, s.position);
            smallest = d2 < smallest ? d2 : smallest;
            const bool ours = kind == kBattleKindSolo ? p.state == 2 : p.kind == s.team;
            // Takes the first own pod in reach, in list order, while smallest runs over every pod.
            // Both are squared distances, and so is the one stored in repair.dist.
            if (near < 0 && ours && (s.state == 10 || d2 <= reach * reach)) near = d2;
        }
        if (s.robot_class == 3 && !(mask & 8u) && s.slot_arms_kinds[3] != 32 && s.slot_arms_kinds[3] != 57) {
            repair.value = 1;
            repair.dist = 0;
        } else if (near >= 0) {
            repair.value = 2;
            repair.dist = near;
        } else {
            repair.value = 0;
            repair.dist = smallest;
        }
        if (riding_or_busy(w) || dmg.value != 0) repair.value = 0, repair.dist = 0;
    }

    v[BV_RESPAWN].value = s.state == 3 || s.state == 4;
    if (v[BV_RESPAWN].value) d.danger_memory = 0, d.danger_memory_timer = 0;

    BotCondVar& danger = v[BV_DANGER];
    // Runs down before the new marks are added, so a danger renewed this frame starts again at the
    // full 300 ticks.
    if (danger.value != 0) {
        count_down(danger.arg, el);
        if (danger.arg == 0) danger.value = 0;
    }
    float d_min = kFar;
    uint32_t new_bit = 0;
    const bool mark = danger_walk(w, &d_min, &new_bit);
    if (d.danger_memory_timer > 0) {
        count_down(d.danger_memory_timer, el);
        if (d.danger_memory_timer == 0) d.danger_memory = 0;
    }
    // Bit 1 is danger from events or the walk and bit 2 the alert alone. Only the first feeds the
    // player memory, which lasts 1200 ticks against 300 for the danger itself.
    if (w->events || mark) {
        danger.value |= 1;
        d.danger_memory_timer = 1200;
        d.danger_memory |= w->events | new_bit;
    } else if (w->flags & BOT_ALERT2) {
        danger.value |= 2;
    }
    if (w->events || mark || (w->flags & BOT_ALERT2)) danger.arg = 300;

    for (int p = 0; p < 24; ++p) {
        const PlayerWork* pw = botc::player(p);
        // An answered player keeps its bit only as long as it remains in state 6.
        if ((d.answered_players & (1u << p)) && (!pw || pw->state != 6)) d.answered_players &= ~(1u << p);
    }

    w->grade_bonus = 0;
    // Must be settled before the vetoes, which pick the skill row by grade plus bonus. The base
    // and last-point cases give 7. In aether battles it follows the enemy's score lead, held to
    // 0..3: 250 ahead gives 2.
    if (v[BV_STAY_AT_FRIEND_BASE].value) w->grade_bonus = 7;
    else if ((kind == kBattleKindFrontLine || coop) && bt.has_base && bot_team_block(u)->points_held == td.point_total - 1)
        w->grade_bonus = 7;
    else if (is_aether_battle_kind(kind) && v.found(BV_FIND_ENEMY)) {
        const int bonus = (score_of(v.found(BV_FIND_ENEMY)->player) - score_of(w->player)) / 100;
        w->grade_bonus = bonus < 0 ? 0 : (bonus > 3 ? 3 : bonus);
    }
    if (game_flow().flags & cflag::BEGINNER_GROUP) w->grade_bonus = 0;

    if (v[BV_FIND_DANGER_ITEM].value && riding_or_busy(w)) v.drop(BV_FIND_DANGER_ITEM);
    if (v[BV_FIND_FRIEND_EXHAUST].value == 0) {
        // This is a budget of 600 ticks for helping one exhausted friend. It refills while there
        // is none or while ride state 2 lasts; when it is used up the friend is dropped, along
        // with the request if the value was 5.
        d.exhaust_friend_ticks = 600;
    } else {
        const BotKnowEntry* f = static_cast<const BotKnowEntry*>(v[BV_FIND_FRIEND_EXHAUST].entry);
        const PlayerWork* fw = f ? botc::player(f->player) : nullptr;
        const bool computer = fw && !(fw->flags & pflag::OWN) &&
                              ((fw->flags & (pflag::BOT | pflag::CPU)) || ((fw->flags & pflag::REMOTE) && fw->entry.is_bot));
        if ((kind == kBattleKindFrontLine || coop) && computer && danger.value != 0) v.drop(BV_FIND_FRIEND_EXHAUST);
    }
    if (v[BV_FIND_FRIEND_EXHAUST].value != 0) {
        if (s.ride_state == 2) d.exhaust_friend_ticks = 600;
        else d.exhaust_friend_ticks -= el;
        if (d.exhaust_friend_ticks <= 0) {
            if (v[BV_FIND_FRIEND_EXHAUST].value == 5) v[BV_REQUEST].value = 0;
            v.drop(BV_FIND_FRIEND_EXHAUST);
        }
    }
    // Worked out again here because the danger bits have just been refreshed; the item checks
    // earlier in the step saw the older value.
    const bool d0 = v[BV_FIND_ENEMY].value && (danger.value & 1);
    tactic_vetoes(w, d_min, d0);
    v[BV_FIND_ENEMY_LOSS] = BotCondVar{};
    if (kind == kBattleKindSolo) {
        if (const BotKnowEntry* e = v.found(BV_FIND_ENEMY)) {
            const float es = float(score_of(e->player)), ms = float(score_of(w->player));
            const float d2e = botc::dist2(e->position, s.position);
            // With an own score of 1000, an enemy below 800 is left alone if it is beyond 40 m and
            // has no threat mark. When the bot's own ratio is under 0.2, one below 1200 is left
            // alone too, unless d0 holds.
            const bool weak = es < 0.8f * ms && d2e > 1600.0f && !(e->mark & BOT_MARK_THREAT);
            const bool low = es < 1.2f * ms && ratio_of(w->player) < 0.2f;
            if (!d0 && (weak || low)) {
                v.drop(BV_FIND_ENEMY);
            } else {
                // The bar rises with the enemy's life: at 0.5, k is 0.75 and the bar is 0.875 of
                // the own score, so 800 against 1000 counts as a loss. An enemy within 40 m with
                // mark bit 4 is exempt.
                const float k = e->life > 0 ? 1.0f - (1.0f - e->life) * (1.0f - e->life) : 1.0f;
                if (es < (k + 1.0f) / 2.0f * ms && !(d2e <= 1600.0f && (e->mark & 0x10u))) {
                    v[BV_FIND_ENEMY_LOSS].value = 1;
                    v[BV_FIND_ENEMY_LOSS].entry = e;
                }
            }
        }
    }
    // Without mask bit 8 the item goes for every class. Class 1 keeps its attack as long as bit 4
    // remains. For the others the fire variable is tested before the attack is cleared, since it
    // depends on the attack still being on.
    if (!(mask & 8u)) {
        v.drop(BV_FIND_DANGER_ITEM);
        if (s.robot_class == 1) {
            if (!(mask & 4u)) v[BV_ATTACK_BASE].value = 0;
        } else {
            if (v[BV_ATTACK_BASE].value && !v[BV_FIND_ENEMY].value) v[BV_POSSIBLE_TO_ATTACK].value = 0;
            v[BV_ATTACK_BASE].value = 0;
        }
    }
    if (d.tactic == 3 || d.tactic == 4 || d.tactic == 5) {
        v[BV_FIND_DETECTOR] = BotCondVar{};
        v[BV_STAY_AT_DETECTOR] = BotCondVar{};
    } else {
        bot_check_detectors(w);
    }
}

// Sets where the bot stands and, separately, which detector to go for. Both are cleared first, so
// every early return leaves no detector to find.
void bot_check_detectors(BotWork* w) {
    if (!w) return;
    BotKnowledgeView& v = w->view;
    v[BV_FIND_DETECTOR] = BotCondVar{};
    v[BV_STAY_AT_DETECTOR] = BotCondVar{};
    if (botc::battle_kind() == kBattleKindFrontLine) return;
    const int n = bot_detector_count();
    int counted = 0, nearest = -1;
    float nearest_d2 = kFar, nearest_pos[3] = {};
    for (int i = 0; i < n && i < 256; ++i) {
        BotDetector det;
        if (!bot_detector(i, &det) || det.unreachable || det.radius <= 0 || det.owner == w->self.team) continue;
        ++counted;
        const float d2 = botc::dist2(det.position, w->self.position);
        // The first detector whose radius holds the bot wins: 2 if the bot's team guards it,
        // otherwise 1. A 2 ends the search below, because the bot is already where it is needed.
        if (v[BV_STAY_AT_DETECTOR].value == 0 && d2 <= det.radius * det.radius) {
            v[BV_STAY_AT_DETECTOR].value = det.guard == w->self.team ? 2 : 1;
            v[BV_STAY_AT_DETECTOR].arg = i;
        }
        if (d2 < nearest_d2) {
            nearest_d2 = d2;
            nearest = i;
            for (int k = 0; k < 3; ++k) nearest_pos[k] = det.position[k];
        }
    }
    if (counted == 0 || v[BV_STAY_AT_DETECTOR].value == 2) return;
    if (!bot_is_nearest_friend(w, nearest_pos)) return;
    // A detector 50 m away or more gives way to a contested control point within 200 m; a closer
    // one is still taken.
    if (nearest_d2 >= 2500.0f && bot_cp_contested_near(w)) return;
    v[BV_FIND_DETECTOR].value = 1;
    v[BV_FIND_DETECTOR].arg = nearest;
}

// BV_FIND_GATE is 2 for the nearest open gate when the bot has score to bring, and 1 for a random
// one in the last phase. In that phase the pick is kept between frames, so the random choice is
// not drawn anew each time.
void bot_check_gates(BotWork* w) {
    if (!w) return;
    BotKnowledgeView& v = w->view;
    const bool phase2 = v[BV_TS_PHASE].value == 2;
    const int score = score_of(w->player);
    if (!phase2) v[BV_FIND_GATE] = BotCondVar{};
    else if (v[BV_FIND_GATE].value == 2 && score == 0) v[BV_FIND_GATE] = BotCondVar{};
    v[BV_STAY_AT_GATE] = BotCondVar{};
    const int n = gate_count();
    if (score > 0) {
        float best = kFar;
        for (int i = 0; i < n && i < 256; ++i) {
            BotGate g;
            if (!gate_at(i, &g) || !g.open_or_ready) continue;
            const float d2 = botc::dist2(g.position, w->self.position);
            if (d2 < best) best = d2, v[BV_FIND_GATE].value = 2, v[BV_FIND_GATE].arg = i;
        }
    }
    if (phase2 && v[BV_FIND_GATE].value == 0 && n > 0) {
        int open[256], count = 0;
        for (int i = 0; i < n && i < 256; ++i) {
            BotGate g;
            if (gate_at(i, &g) && g.open_or_ready) open[count++] = i;
        }
        const int pool = count > 0 ? count : (n < 256 ? n : 256);
        // Scales a draw below 32768 to an index below pool: 16384 with a pool of 5 gives 2. When
        // no gate is open the pool is all of them, and the draw itself is the gate number.
        const int pick = int(int64_t(game_rand()) * pool / 32768);
        v[BV_FIND_GATE].value = 1;
        v[BV_FIND_GATE].arg = count > 0 ? open[pick] : pick;
    }
    if (v[BV_FIND_GATE].value && bot_gate_contains(v[BV_FIND_GATE].arg, w->self.position)) {
        v[BV_STAY_AT_GATE].value = 1;
        v[BV_STAY_AT_GATE].arg = v[BV_FIND_GATE].arg;
    }
    // Before the last phase an enemy in view outweighs the gate. This comes after the stay test,
    // so BV_STAY_AT_GATE can remain set although the pick is gone.
    if (!phase2 && (v[BV_FIND_GATE].value == 1 || (v[BV_FIND_GATE].value == 2 && v[BV_FIND_ENEMY].value)))
        v[BV_FIND_GATE] = BotCondVar{};
}

// While request 166 has been answered and its timer runs, the item is left alone. Otherwise a bot
// with a gate drops it once it carries more than 80, or anything at all in the last phase.
void bot_check_danger_item(BotWork* w) {
    if (!w || (w->d.answered_timer > 0 && w->d.answered_request == 166)) return;
    BotKnowledgeView& v = w->view;
    if (v[BV_FIND_GATE].value && v[BV_FIND_DANGER_ITEM].value &&
        score_of(w->player) > (v[BV_TS_PHASE].value == 2 ? 0 : 80))
        v.drop(BV_FIND_DANGER_ITEM);
    if (danger0(w) && v[BV_FIND_ENEMY].value) v.drop(BV_FIND_DANGER_ITEM);
}

// Works like the danger item check with request 169, but the limits are included: exactly 100, or
// 50 in the last phase, is already enough to drop the item.
void bot_check_profit_item(BotWork* w) {
    if (!w || (w->d.answered_timer > 0 && w->d.answered_request == 169)) return;
    BotKnowledgeView& v = w->view;
    if (v[BV_FIND_GATE].value && v[BV_FIND_PROFIT_ITEM].value &&
        score_of(w->player) >= (v[BV_TS_PHASE].value == 2 ? 50 : 100))
        v.drop(BV_FIND_PROFIT_ITEM);
}

// Prefers certain items to a weaker enemy: with 1000 against 700, 800 is more than 700 and the
// enemy is dropped. It stays if it is within 40 m with a threat mark, or if the danger mark is on.
void bot_check_item_vs_enemy(BotWork* w) {
    if (!w || (w->d.answered_timer > 0 && w->d.answered_request == 165)) return;
    BotKnowledgeView& v = w->view;
    const BotKnowEntry* e = v.found(BV_FIND_ENEMY);
    if (!e) return;
    const BotKnowEntry* danger_item = v.found(BV_FIND_DANGER_ITEM);
    const BotKnowEntry* profit_item = v.found(BV_FIND_PROFIT_ITEM);
    if (!((danger_item && danger_item->state == 7) || (profit_item && profit_item->kind == 2))) return;
    const bool far = botc::dist2(e->position, w->self.position) > 1600.0f;
    if (0.8f * float(score_of(w->player)) > float(score_of(e->player)) && (far || !(e->mark & BOT_MARK_THREAT)) &&
        !danger0(w))
        v.drop(BV_FIND_ENEMY);
}
