// The boss record's life (slot 6), set-up basics, the per-frame update and the state machine.
#include "enemy/boss/ene_boss.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/effect_manager.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_arms.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "enemy/ene_record.h"
#include "gamenet/net_session.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score_events.h"
#include "model/colworld.h"
#include "enemy/enemy_imports.h"

namespace {

// Filled by the first set-up and emptied by the task's exit. The plain pointers handed out by
// ene_boss() and ene_boss_components() stop being valid there, so callers should ask again rather
// than keep them.
std::unique_ptr<BossRecord> g_boss;

// Indexed by BossState: the three states before the appearance give 0, active 1, both downs 2,
// both attacks and the jump wind-up 3, the jump itself 4. A new state needs an entry here, in
// kNames, and in the 0 to 9 limits of ene_boss_set_state and the clamps.
constexpr int kMotionMode[10] = {0, 0, 0, 1, 2, 2, 3, 3, 3, 4};
constexpr float kFps = 60.0f;
// Indexed by the number of players less one, so four players read 0.45.
constexpr float kPlayerFactor[10] = {0.30f, 0.35f, 0.40f, 0.45f, 0.55f, 0.70f, 0.85f, 0.90f, 0.95f, 1.0f};

const EneEvent* running(int type) { return ene_event_at(type, true, 0); }

// The master's attack condition: a running appearance with an end time.
const EneEvent* attack_event() {
    // An appearance that is running but has no end time yet counts as no attack.
    const EneEvent* e = running(ENE_EV_APPEARANCE);
    return e && ene_event_end_time(*e) != 0 ? e : nullptr;
}

// The master asks the event schedule, while a follower trusts the state number from the last
// received form. The down and jump tests below split the same way.
bool attack_condition(const BossRecord& b) {
    if (b.flags & BOSS_F_MASTER) return attack_event() != nullptr;
    return b.sync_stat == 6 || b.sync_stat == 7;
}

int down_count() { return ene_status_block().down_count; }

// 0 stands for "no node" throughout the record, so a missing model, a failed search and a result
// of 0 all end up the same.
int find_node(uint32_t model, const char* name) {
    if (!model) return 0;
    const int n = oso_find_node_exact(model, name);
    return n > 0 ? n : 0;
}

// Runs on the master when an ordinary attack ends and either starts a jump or puts it off with
// BOSS_F_JUMP_OWED. About half the calls go straight to the jump; the others depend on the time
// left and the progress. A jump already owed skips the draw, so it is not put off a second time by
// chance.
void jump_decision(BossRecord& b) {
    const EneEvent* main = running(ENE_EV_MAIN);
    const uint32_t end = main ? ene_event_end_time(*main) : 0;
    if (!(b.flags & BOSS_F_JUMP_OWED)) {
        const float r = float(game_rand()) * (1.0f / 32767.0f);
        if (r >= 0.5f) {
            if (end == 0) {
                b.flags |= BOSS_F_JUMP_OWED;
                return;
            }
            // The subtraction is unsigned and then read as signed, so it survives a wrap of the
            // clock. A main phase past its end gives a negative time, which falls in the "under
            // 200 s" row.
            const float t = float(int32_t(end - ene_situation_now())) * 0.001f;
            const float threshold = t < 200.0f ? 0.8f : t < 400.0f ? 0.5f : 0.0f;
            const double progress = b.motion ? b.motion->progress : 0.0;
            // With 150 s left and progress 0.6 the threshold 0.8 is higher, so the jump goes
            // ahead; with 300 s left it is 0.5 and the jump is owed instead. From 400 s up the
            // threshold is 0, so a progress of 0 or more puts the jump off.
            if (!(threshold > progress)) {
                b.flags |= BOSS_F_JUMP_OWED;
                return;
            }
        }
    }
    if (!b.motion) return;
    // The timeline value is held to 10..180 before 22 is added, and an owed jump adds a second
    // stretch. Values of 5 and 60 give 10 + 22 = 32, or 32 + 60 + 10 = 102 when a jump is owed.
    float d = std::clamp(ene_event_timeline(0), 10.0f, 180.0f) + 22.0f;
    if (b.flags & BOSS_F_JUMP_OWED) d += std::clamp(ene_event_timeline(1), 10.0f, 180.0f) + 10.0f;
    // The debt is cleared only if the motion accepts the jump; a refusal leaves it for the next
    // decision.
    if (b.motion->start_jump(3.0f, d)) b.flags &= ~BOSS_F_JUMP_OWED;
}

// The state is left alone when it would not change, because ene_boss_set_state repeats its entry
// actions on every call: staying active would otherwise send the parts an open request each frame.
void to_jump_or(BossRecord& b, int otherwise) {
    if (ene_boss_jump_windup(b)) ene_boss_set_state(b, BOSS_JUMP_WINDUP);
    else if (ene_boss_jump_travel(b)) ene_boss_set_state(b, BOSS_JUMP_TRAVEL);
    else if (otherwise != b.state) ene_boss_set_state(b, otherwise);
}

// Makes at most one transition per call, so a chain such as attack, active, down takes several
// frames. Both roles run it; they differ in where the conditions come from and in the steps
// guarded by `master`.
void state_step(BossRecord& b) {
    const bool master = b.flags & BOSS_F_MASTER;
    switch (b.state) {
    case BOSS_CREATED: ene_boss_set_state(b, BOSS_WAIT_START); break;
    case BOSS_WAIT_START:
        // The game flow keeps no phase word of its own: the battle's hold alone keeps it waiting.
        if (!ene_battle_hold()) ene_boss_set_state(b, BOSS_WAIT_APPEAR);
        break;
    case BOSS_WAIT_APPEAR:
        if (ene_boss_should_appear(b)) {
            // The core is registered here rather than at set-up, so it joins only when the boss
            // appears.
            if (b.comp) ene_core_register(b.comp->core, b.team);
            ene_boss_set_state(b, BOSS_ACTIVE);
            b.fade_length = float(int(kFps));
            b.fade_elapsed = 0;
        }
        break;
    case BOSS_ACTIVE:
        // The order sets the priority: an attack wins over a down, and a down wins over a jump.
        if (attack_condition(b)) {
            const bool boss_attack =
                master ? (attack_event() && attack_event()->sub_kind == 5) : b.sync_stat == 7;
            ene_boss_set_state(b, boss_attack ? BOSS_ATTACK_BOSS : BOSS_ATTACK);
        } else if (ene_boss_down_active(b)) {
            ene_boss_set_state(b, ene_boss_down_flagged(b) ? BOSS_DOWN_FLAGGED : BOSS_DOWN);
        } else {
            // The jump is started before the test in to_jump_or, so the wind-up or the jump can be
            // entered in this same frame.
            if (master && b.motion && b.motion->in_jump_window()) b.motion->start_jump(3.0f, 1.0f);
            to_jump_or(b, BOSS_ACTIVE);
        }
        break;
    case BOSS_DOWN:
    case BOSS_DOWN_FLAGGED:
        // Done on each frame of the down, ahead of the test for its end, so the boss leaves an
        // ordinary down with full vital and a flagged one with the sub-core flag cleared. The
        // noted down count also follows a count that rose after the state was entered.
        if (master) {
            b.down_count_at_down = down_count();
            if (b.state == BOSS_DOWN_FLAGGED) b.flags &= ~BOSS_F_SUBCORES_LOST;
            else b.vital = b.vital_max;
        }
        if (ene_boss_down_active(b)) break;
        // A flagged down reopens the parts, while an ordinary one asks for their repair. The
        // choice reads the state being left, so it has to come before the change to BOSS_ACTIVE.
        if (b.state == BOSS_DOWN_FLAGGED) ene_parts_request_open(b.parts, down_count());
        else ene_parts_request_repair(b.parts, down_count());
        ene_boss_add_efx02_area(b);
        ene_boss_set_state(b, BOSS_ACTIVE);
        break;
    case BOSS_ATTACK:
    case BOSS_ATTACK_BOSS: {
        // The master refills the vital each frame, so damage taken during this attack does not
        // last.
        if (b.state == BOSS_ATTACK_BOSS && master) b.vital = b.vital_max;
        if (attack_condition(b)) break;
        const bool leaving_6 = b.state == BOSS_ATTACK;
        if (leaving_6) ene_parts_request_open(b.parts, down_count());
        else ene_parts_request_repair(b.parts, down_count());
        // Must come before to_jump_or, which then sees a jump started here and skips the active
        // state.
        if (master && leaving_6) jump_decision(b);
        to_jump_or(b, BOSS_ACTIVE);
        break;
    }
    case BOSS_JUMP_WINDUP: {
        // A down breaks off the wind-up, but not the jump that follows it: BOSS_JUMP_TRAVEL tests
        // nothing but its own end, and a down or an attack is taken up from BOSS_ACTIVE
        // afterwards.
        if (ene_boss_down_active(b)) {
            ene_boss_set_state(b, ene_boss_down_flagged(b) ? BOSS_DOWN_FLAGGED : BOSS_DOWN);
            break;
        }
        const EneEvent* any = ene_get_main_event(true);
        const EneEvent* due = ene_get_main_event(false);
        // While a boss event shows up in the first query but not in the second, the master
        // restarts the countdown each frame, which keeps the wind-up from running out into the
        // jump.
        if (master && any && any->type == ENE_EV_BOSS && !(due && due->type == ENE_EV_BOSS)) {
            if (b.motion) b.motion->restart_jump_countdown();
            break;
        }
        if (!ene_boss_jump_windup(b)) ene_boss_set_state(b, BOSS_JUMP_TRAVEL);
        break;
    }
    case BOSS_JUMP_TRAVEL:
        if (!ene_boss_jump_travel(b)) ene_boss_set_state(b, BOSS_ACTIVE);
        break;
    default: ene_boss_set_state(b, BOSS_ACTIVE); break;
    }
}

// Marks the places for jumping aboard while the boss is down in motion 1, and takes them away
// afterwards. It acts only when the count passes between zero and non-zero, so the positions are
// read once per down, not followed each frame.
void boarding_points(BossRecord& b) {
    int n = 0;
    // Counting stops at the first missing node: with NAVI01, NAVI02 and NAVI04 in the model the
    // count is 2.
    if (ene_boss_is_down(b) && b.motion_id == 1)
        while (n < 7 && b.navi_nodes[n] != 0) ++n;
    if (n == b.navi_count) return;
    if (b.navi_count > 0 && n <= 0) {
        ene_scene_mark_jumps(0, nullptr);
    } else if (b.navi_count <= 0 && n > 0) {
        Vec3 points[7];
        int k = 0;
        for (int i = 0; i < n; ++i) {
            const OsoNode* node = oso_get_node_matrix(b.navi_nodes[i], b.model);
            // A node scaled to almost nothing is left out, so fewer points than `n` may be marked.
            if (!node || std::fabs(node->scale.x) < 1e-5f) continue;
            points[k++] = Vec3{node->world.m[3], node->world.m[7], node->world.m[11]};
        }
        ene_scene_mark_jumps(k, points);
    }
    // Keeps `n`, not the number of points marked, so that skipped nodes do not make the next frame
    // look like a change.
    b.navi_count = n;
}

}  // namespace

BossRecord* ene_boss() { return g_boss.get(); }
BossComponents* ene_boss_components() { return g_boss ? g_boss->comp : nullptr; }

// ---- life ----

bool ene_boss_record_construct(BossRecord& b) {
    // Makes only what lasts as long as the record. The model and the motion belong to
    // ene_boss_setup, which may run several times on one record.
    b.sync_form = new NetForm_EneBoss();
    b.parts = ene_part_list_create();
    b.comp = new BossComponents();
    ene_main_gun_init(b.comp->gun);
    ene_mortar_init(b.comp->mortar);
    ene_launcher_init(b.comp->launcher);
    b.core_handle = 0xFFFFFFFFu;
    b.motion = nullptr;
    return true;
}

// Frees what the construction made, along with the weapons and arms hung on it. It does not
// release the model, the motion or the vital and gun objects, so ene_boss_teardown has to run
// first.
void ene_boss_record_destruct(BossRecord& b) {
    if (b.comp) {
        BossComponents& c = *b.comp;
        ene_arms_unit_destroy(c.launcher.arms);
        c.launcher.arms = nullptr;
        ene_aimed_arms_free(c.aimed);
        ene_arms_unit_destroy(c.mortar.arms);
        c.mortar.arms = nullptr;
        ene_core_release(c.core);
        delete b.comp;
        b.comp = nullptr;
    }
    // The weapons are separate allocations reached through the parts, so they go before the list
    // that leads to them.
    if (b.parts)
        for (BossPart* p : b.parts->parts) ene_part_weapon_free(*p);
    ene_part_list_free(b.parts);
    b.parts = nullptr;
    delete b.sync_form;
    b.sync_form = nullptr;
}

int32_t ene_battle_rand_at_time(float t) {
    // The static flag keeps the notice to one line per run, however often a value is asked for.
    if (battle_setup().random_values.empty()) {
        static bool logged = false;
        if (!logged) log_print(LOG_SEV_NOTICE, "enemy: no battle random table; the boss's choices read 0\n");
        logged = true;
    }
    return setup_random_at_time(t);
}

// Works on a fresh record and on one already set up, which is why the old model, motion and
// component objects are released before new ones are made. The order matters: the route feeds the
// motion, the model feeds the node search, and the model, part mask and core life feed the parts.
void ene_boss_setup(const BossSetup& s, BossRecord& b) {
    b.team = s.team == 0 ? 0 : 1;
    b.boss_kind = s.kind;
    ene_boss_status_init(s);
    ene_boss_counts_reset(s.status_tail);
    b.state = b.sync_stat = b.navi_count = b.down_count_at_down = b.sync_countdown = b.motion_id = 0;
    b.flags = 0;
    if (b.model) oso_destroy(&b.model);   // a second set-up replaces the model
    b.model = 0;
    b.fade_elapsed = b.fade_length = 0;
    b.core_life_ratio = 1.0f;
    b.frame_word = 0;
    b.handle = BOSS_HANDLE;
    b.damage_ratio = b.part_damage_scale = 0;
    b.difficulty_scale = b.part_scale = 1.0f;
    b.downed_by = b.subcores_lost_by = -1;
    // Route and step set: the same on every cabinet of the battle.
    b.route_index = 0;
    b.route = nullptr;
    b.step_set = nullptr;
    if (const EneStageRow* row = ene_boss_stage_row()) {
        const int n = int(row->routes.size());
        if (n > 0) {
            // The cast to unsigned keeps the index in range for a negative table value: -1 becomes
            // 4294967295, and with 4 routes that gives route 3.
            b.route_index = int(uint32_t(ene_battle_rand_at_time(0)) % uint32_t(n));
            b.route = &row->routes[size_t(b.route_index)];
        }
        // The step set follows the route's number and falls back to the first when there are fewer
        // sets: route 2 with two sets uses set 0.
        if (row->has_e && !row->e.empty())
            b.step_set = &row->e[b.route_index >= 0 && b.route_index < int(row->e.size()) ? size_t(b.route_index) : 0];
    }
    b.vital_base = ene_get_param(0);
    b.vital = b.vital_max = ene_get_param(3);
    b.boarding_radius = s.kind == 1 ? ene_get_param(103) : 30.0f;
    b.marker_radius = 75.0f;
    GameRuleRecord rule{};
    get_game_rule(&rule);
    static constexpr float kDifficulty[4] = {0.6f, 0.8f, 1.0f, 1.0f};
    // A difficulty above 3 keeps both scales at 1.
    if (rule.difficulty <= 3) {
        b.difficulty_scale = kDifficulty[rule.difficulty];
        const int8_t pair_byte = int8_t(rule.detail[RULE_DETAIL_ENEMY_OVERRIDE_BYTE]);
        const int16_t pair_word = int16_t(bytes::get_u16le(rule.detail + RULE_DETAIL_ENEMY_OVERRIDE_WORD));
        // The override counts only when the word is non-zero and equals the byte. Both are read as
        // signed, so a byte of 0xFF matches a word of 0xFFFF. The percentages then replace the
        // table: 150 gives 1.5. The parts' percentage is the same for each difficulty.
        if (pair_word != 0 && pair_word == pair_byte) {
            b.difficulty_scale = float(rule.detail[RULE_DETAIL_ENEMY_PERCENT + rule.difficulty]) / 100.0f;
            b.part_scale = float(rule.detail[RULE_DETAIL_ENEMY_PERCENT + 4]) / 100.0f;
        }
    }
    // Model.
    OsoDesc d;
    const bool variant = ene_is_variant_rule();
    d.id = s.kind == 1 ? (variant ? 0x2801E00u : 0x2800700u) : (variant ? 0x2801900u : 0x2800000u);
    // Without a pool the model stays 0, the node searches below give 0 and no parts are built.
    b.model = oso_pool_ready() ? oso_create_desc(d) : 0;
    if (b.model) oso_play_motion("default0", b.model, 0.0f);
    // Tested apart from the model because the motion is owned here and needs release() before the
    // delete.
    if (b.motion) {   // a second set-up replaces the first one's motion
        b.motion->release();
        delete b.motion;
        b.motion = nullptr;
    }
    b.motion = enemy_imports().make_boss_motion(s.kind);
    if (b.motion) {
        b.motion->set_route_data(b.route, b.step_set);
        ene::motion_start(*b.motion, b.route_index, b.model, s.start_progress);
        b.motion->setup();
    }
    // Nodes (a missing model or node gives 0).
    char name[20];
    b.ride_node = find_node(b.model, "RIDE01");
    b.entry_node = find_node(b.model, "ENTRY01");
    b.dmzl_node = find_node(b.model, "DMZL01");
    b.efx_node = find_node(b.model, "EFX02");
    b.core_node = find_node(b.model, "CORE01");
    // The comma makes the formatting and the search one loop body; replacing it with a semicolon
    // would leave the search outside the loop. Names count from 1, so index 0 looks for CGEN01.
    for (int i = 0; i < 2; ++i) std::snprintf(name, sizeof name, "CGEN%02d", i + 1), b.cgen_nodes[i] = find_node(b.model, name);
    for (int i = 0; i < 4; ++i) std::snprintf(name, sizeof name, "GEN%02d", i + 1), b.gen_nodes[i] = find_node(b.model, name);
    for (int i = 0; i < 7; ++i) std::snprintf(name, sizeof name, "NAVI%02d", i + 1), b.navi_nodes[i] = find_node(b.model, name);
    for (int i = 0; i < 4; ++i) std::snprintf(name, sizeof name, "EXIT%02d", i + 1), b.exit_nodes[i] = find_node(b.model, name);
    for (int i = 0; i < 4; ++i) b.exit_values[i] = s.kind == 1 && i >= 2 ? 2 : 1;
    {
        // Two different slots of four, from the shared table.
        const int32_t ra = ene_battle_rand_at_time(10), rb = ene_battle_rand_at_time(20);
        const int j = int(uint32_t(ra) % 4u);
        // The step from the first slot is 1 to 3, so the second can never land on it. With `ra` %
        // 4 = 2 and `rb` % 3 = 1 the slots are 2 and (1 + 2 + 1) % 4 = 0, giving the mask 5.
        b.part_mask = (1u << j) | (1u << ((int(uint32_t(rb) % 3u) + j + 1) % 4));
    }
    // The parts' hit points are the boss's vital base shared out over its team's core: L =
    // vital base / the core's life, 1 without a core.
    {
        float L = 1.0f, life = 0, life_max = 0;
        // Stays false when the core does not exist yet, and ene_boss_update then does the sharing
        // later. A vital base of 5000 over a core life of 1000 gives L = 5.
        b.parts_shared = ene_boss_core_life(b.team, life, life_max) && life_max > 0 && b.vital_base > 0;
        if (b.parts_shared) L = b.vital_base / life_max;
        if (b.model) {
            ene_parts_build(b.parts, b.model, b.team, b.handle, L, b.part_mask);
            int unattached = 0;
            if (b.parts)
                for (const BossPart* p : b.parts->parts) unattached += p->key < 0;
            // Remembers that some part has no field object key, so that the update keeps trying to
            // attach them.
            b.parts_unattached = unattached > 0;
            log_print(LOG_SEV_NOTICE, "enemy: boss parts built: %d, hit points divided by %.1f\n",
                      b.parts ? int(b.parts->parts.size()) : 0, double(L));
        }
    }
    if (b.comp) {
        BossComponents& c = *b.comp;
        const int owner = b.team == 0 ? -5 : -6;
        c.effect = BossEffectState();
        c.effect.present = effect_manager != nullptr;
        c.threat = BossThreatTable();
        c.areas.areas.clear();
        // A second set-up of the same record replaces what the first one made.
        ene_aimed_arms_free(c.aimed);
        // Takes the address of each pointer so that the record's own fields are cleared, not
        // copies of them.
        for (ArmsUnit** u : {&c.mortar.arms, &c.launcher.arms})
            ene_arms_unit_destroy(*u), *u = nullptr;
        ene_core_release(c.core);
        if (c.vital.object) oso_destroy(&c.vital.object);
        if (c.gun.object) oso_destroy(&c.gun.object);
        ene_main_gun_init(c.gun);
        ene_mortar_init(c.mortar);
        ene_launcher_init(c.launcher);
        ene_core_setup(c.core, b.model, s.kind);
        b.core_handle = c.core.handle;
        ene_vital_object_setup(c.vital, s.kind);
        ene_main_gun_setup(s.kind, c.gun);
        ene_mortar_setup(c.mortar, s.kind == 1 ? 1 : 0, b.handle, owner, b.model);
        ene_aimed_arms_setup(b.model, c.aimed, b.handle, owner, b.team);
        if (s.kind == 1) ene_launcher_setup(b.model, b.handle, c.launcher, owner, b.team);
        for (BossPart* p : b.parts->parts) {
            // A part gets a weapon only if its kind is at most 4 and it already has a field object
            // key, since the key is passed on to the weapon. The test for an existing weapon
            // prevents a second allocation over the first.
            if (p->kind > 4 || p->key < 0 || p->weapon) continue;
            p->weapon = new BossPartWeapon();
            ene_part_weapon_init(*p->weapon, p->key, p->object, b.team, p->kind, b.handle);
        }
    }
    // The boss starts hidden and without collision; the update shows it after it has appeared.
    ene_boss_set_hidden(b, true);
    b.walk_sound = b.air_sound = b.alert_sound = b.down_sound = nullptr;
    b.alert_tick = b.sweep_delay = 0;
    // An enemy record that already exists is kept as it is, category included.
    if (!ene_find_record(EnemyId(b.handle))) {
        if (EneRecord* r = ene_record_create(EnemyId(b.handle))) r->category = ene_get_kind_category(EnemyId(b.handle));
    }
    BossStatus& st = ene_status_block();
    st.present = true;
    st.has_citadel = s.kind != 1;
}

// The record is published only after its construction succeeds. A later call reuses the same
// record, so pointers from ene_boss() survive a repeated set-up.
void ene_boss_create_and_setup(const BossSetup& setup) {
    if (!g_boss) {
        auto b = std::make_unique<BossRecord>();
        if (!ene_boss_record_construct(*b)) return;
        g_boss = std::move(b);
    }
    ene_boss_setup(setup, *g_boss);
}

void ene_boss_teardown(BossRecord& b) {
    if (EneRecord* r = ene_find_record(EnemyId(b.handle)); r && !(r->flags & (1u << 6))) r->flags |= 1u << 1;
    for (SoundRequest** h : {&b.walk_sound, &b.air_sound, &b.alert_sound, &b.down_sound}) ene_boss_cue_release(h);
    if (b.motion) {
        b.motion->release();
        delete b.motion;
        b.motion = nullptr;
    }
    if (b.comp) {
        BossComponents& c = *b.comp;
        if (c.vital.object) oso_destroy(&c.vital.object);
        if (c.gun.object) oso_destroy(&c.gun.object);
        c.vital.object = c.gun.object = 0;
        ene_boss_cue_release(&c.gun.charge_sound);
        ene_core_release(c.core);
    }
    if (b.model) oso_destroy(&b.model);
    b.model = 0;
    BossStatus& st = ene_status_block();
    st.present = false;
}

// The teardown must come first: it needs the motion, model and components, and the destruct step
// deletes the components without releasing the rest.
void ene_boss_task_exit() {
    if (!g_boss) return;
    ene_boss_teardown(*g_boss);
    ene_boss_record_destruct(*g_boss);
    g_boss.reset();
}

void ene_boss_task_draw() {
    if (g_boss && g_boss->motion) g_boss->motion->draw();
}

// ---- state ----

bool ene_boss_takes_marker_damage(const BossRecord& b) {
    // The attack states 6 and 7 and those before the appearance are left out.
    return b.state == 3 || b.state == 4 || b.state == 5 || b.state == 8 || b.state == 9;
}
bool ene_boss_is_active(const BossRecord& b) { return b.state == 3 || b.state == 8 || b.state == 9; }
bool ene_boss_is_down(const BossRecord& b) { return b.state == 4 || b.state == 5; }

// The master waits for a main event with an end time; a follower goes by its motion having made
// progress, so it needs no event of its own.
bool ene_boss_should_appear(const BossRecord& b) {
    if (b.flags & BOSS_F_MASTER) {
        const EneEvent* e = running(ENE_EV_MAIN);
        return e && ene_event_end_time(*e) != 0;
    }
    return b.motion && b.motion->progress > 0;
}

bool ene_boss_down_active(const BossRecord& b) {
    if (b.flags & BOSS_F_MASTER) {
        const EneEvent* e = running(ENE_EV_BOSS);
        return e && ene_event_end_time(*e) != 0;
    }
    if (b.sync_stat != 4 && b.sync_stat != 5) return false;
    // A follower already down stays so only while the down count equals the one noted on entry. If
    // a new down begins before the old one was seen to end, the changed count takes it out to
    // BOSS_ACTIVE, from where it enters the new down on the next frame.
    return !ene_boss_is_down(b) || down_count() == b.down_count_at_down;
}

bool ene_boss_down_flagged(const BossRecord& b) {
    if (b.flags & BOSS_F_MASTER) {
        const EneEvent* e = running(ENE_EV_BOSS);
        return e && e->flag_word == 1;
    }
    return b.sync_stat == 5;
}

// A motion that cannot jump answers false even when the received state says 8.
bool ene_boss_jump_windup(const BossRecord& b) {
    if (!b.motion || !b.motion->can_jump()) return false;
    return (b.flags & BOSS_F_MASTER) ? b.motion->is_jump_pending() : b.sync_stat == 8;
}

bool ene_boss_jump_travel(const BossRecord& b) {
    if (!b.motion || !b.motion->can_jump()) return false;
    return (b.flags & BOSS_F_MASTER) ? b.motion->is_jumping() : b.sync_stat == 9;
}

float ene_boss_player_factor() {
    int n = 0;
    for (int i = 0; i < 24; ++i) {
        const PlayerWork* w = get_player_work(i);
        if (!w) continue;
        // A player counts with bit 4 set, or with bit 5 set as long as status bit 9 is clear.
        if ((w->flags & (1u << 4)) || ((w->flags & (1u << 5)) && !(w->status_bits & (1u << 9)))) ++n;
    }
    // Nobody counts the same as one player, 0.30, which also keeps the factor above zero for the
    // divisions in the update.
    if (n < 2) return kPlayerFactor[0];
    if (n > 10) return 1.0f;
    return kPlayerFactor[n - 1];
}

// Runs the entry actions of the new state, even when it equals the current one, and ignores
// numbers outside 0 to 9. `b.state` is written last because the scoring below needs the state
// being left.
void ene_boss_set_state(BossRecord& b, int s) {
    if (s > 9 || s < 0) return;
    const bool master = b.flags & BOSS_F_MASTER;
    switch (s) {
    case 2: ene_parts_close_all(b.parts); break;
    case 3: ene_parts_request_open(b.parts, down_count()); break;
    case 4:
    case 5:
        ene_parts_close_all(b.parts);
        b.down_count_at_down = down_count();
        if (master) b.sync_countdown = 0;
        break;
    case 6:
    case 7: ene_parts_close_all(b.parts); break;
    case 9:
        // The master's motion is already jumping when it gets here, so only a follower has to
        // start its own.
        if (master) b.sync_countdown = 0;
        else if (b.motion) b.motion->start_jump(0.0f, 0.0f);
        break;
    default: break;
    }
    const bool was_down = b.state == 4 || b.state == 5;
    // Going from one kind of down to the other is not a new down and scores nothing.
    if ((s == 4 || s == 5) && !was_down) {
        const int master_player = get_master_player();
        for (int i = 0; i < 24; ++i) {
            const PlayerWork* w = get_player_work(i);
            if (!w || !is_player_in_battle(i)) continue;
            if (!(w->flags & (1u << 26))) continue;
            if ((w->flags & (1u << 5)) && !(w->flags2 & 1u)) continue;
            // Limits the score to human players run on this cabinet, so the same player is not
            // counted again by the others. With teams 0 and 1, 1 - `b.team` is the boss's
            // opponent.
            if (!is_player_controlled_here(i) || w->bot_index != -1) continue;
            if (get_player_team(i) != 1 - b.team) continue;
            count_score_boss_down(i, i == master_player);
            ene_boss_clear_tally(i);
        }
        if (master) {
            ene_boss_count_down();
            const int who = s == 5 ? b.subcores_lost_by : b.downed_by;
            // The range test also covers -1, which means nobody was credited; the event is then
            // not sent.
            if (who >= 0 && who < 24) net_send_arise_event(ene_own_player(), 39, who, who, 0);
        }
    }
    b.state = s;
}

void ene_boss_set_collision_off(uint32_t instance, bool off) {
    ColBody** slot = instance ? oso_get_collision_slot(instance) : nullptr;
    if (!slot || !*slot) return;
    if (off) colbody_set_flags(slot, 0x1000004u);
    else colbody_clear_flags(0x1000004u, slot);
}

void ene_boss_set_hidden(BossRecord& b, bool hidden) {
    if (hidden) b.flags |= BOSS_F_HIDDEN;
    else b.flags &= ~BOSS_F_HIDDEN;
    ene_boss_set_collision_off(b.model, hidden);
    ene_parts_set_hidden(b.parts, hidden);
}

// ---- the update ----

void ene_boss_update(BossRecord& b) {
    b.frame_word = 0;
    const bool master = ene_is_master();
    if (master) b.flags |= BOSS_F_MASTER;
    else b.flags &= ~BOSS_F_MASTER;
    b.master_seen = master;
    // Applied ahead of state_step, so a follower's conditions use the new state number in this
    // frame.
    if (b.flags & BOSS_F_SYNC_RECEIVED) {
        ene_boss_sync_apply(b);
        b.flags &= ~BOSS_F_SYNC_RECEIVED;
    }
    // Taken before the state step on purpose of order: on the frame the boss appears this is still
    // true, so it stays hidden until the next update.
    const bool early = b.state <= 2;
    const int state_before = b.state;
    state_step(b);
    if (b.state != state_before) {
        static const char* const kNames[10] = {"created", "waiting for the start", "waiting to appear", "active", "down",
                                               "down (flagged)", "attack", "attack (boss)", "jump wind-up", "jump"};
        log_print(LOG_SEV_NOTICE, "enemy: boss %s -> %s (downs %d, vital %.0f/%.0f, core %.2f)\n",
                  kNames[std::clamp(state_before, 0, 9)], kNames[std::clamp(int(b.state), 0, 9)],
                  ene_status_block().down_count, double(b.vital), double(b.vital_max), double(b.core_life_ratio));
    }
    ene_boss_select_motion(b);
    if (b.motion) b.motion->update(kMotionMode[std::clamp(b.state, 0, 9)], master, 1.0);
    // Damage ratios.
    float L = 1.0f, life = 0, life_max = 0;
    const bool have_core = ene_boss_core_life(b.team, life, life_max);
    if (have_core && life_max > 0) L = b.vital_base / life_max;
    // The boss is set up at the battle's start, before the field-object task takes records and
    // before the stage information brings the cores: its parts get their field objects when
    // that task is up, and take their share of the vital once the core exists, before they
    // can be hit.
    const bool share = have_core && life_max > 0 && !b.parts_shared && !(b.flags & BOSS_F_TARGETABLE) && b.vital_base > 0;
    if (share || b.parts_unattached) {
        // Called each frame until no part is missing; with `share` false it only attaches.
        const int missing = ene_parts_attach_field_objects(b.parts, L, share, master);
        if (b.parts_unattached && missing == 0)
            log_print(LOG_SEV_NOTICE, "enemy: boss parts' field objects attached\n");
        b.parts_unattached = missing > 0;
        if (share) {
            b.parts_shared = true;
            log_print(LOG_SEV_NOTICE, "enemy: boss parts' hit points divided by %.1f (core life %.0f)%s\n", double(L),
                      double(life_max), missing > 0 ? "; some parts have no field object" : "");
        }
    }
    const float F = ene_boss_player_factor();
    b.part_damage_scale = b.part_scale * F > 0 ? 1.0f / (b.part_scale * F) : 1.0f;
    // More players make F larger and each hit weaker: L = 5, F = 0.45 and a scale of 0.8 give 1 /
    // 1.8, about 0.56. A product of 0, as from a zero percentage, falls back to 1 instead of
    // dividing by it. A follower's ratio is not computed here.
    if (master) b.damage_ratio = L * F * b.difficulty_scale > 0 ? 1.0f / (L * F * b.difficulty_scale) : 1.0f;
    // Cleared before the steps below, several of which are handed this effect state.
    if (b.comp) b.comp->effect.flags = 0;
    ene_boss_damage_markers(b);
    ene_boss_hit_by_shockwaves(b);
    ene_boss_hit_by_explosions(b);
    ene_boss_hit_by_timed(b);
    // Targetable once the main phase has run for 5 s.
    if (!(b.flags & BOSS_F_TARGETABLE)) {
        EnePhaseInfo info;
        if (ene_get_phase_info(nullptr, &info) == 1 && int32_t(ene_situation_now() - info.start) > 5000)
            b.flags |= BOSS_F_TARGETABLE;
    }
    // Without a core the last ratio stays; a core with no maximum life reads as 0.
    if (have_core) b.core_life_ratio = life_max > 0 ? std::clamp(life / life_max, 0.0f, 1.0f) : 0.0f;
    ene_boss_update_alert(b);
    if (b.state == BOSS_ACTIVE) ene_boss_clear_marker_alerts();
    ene_boss_collect_areas(b);
    if (b.comp) {
        BossComponents& c = *b.comp;
        // The aimed arms may act when active or in an ordinary attack, the launcher and mortar
        // only when active. The arms and launcher run before this frame's ene_boss_threat_update,
        // so they work from the table as it stood earlier.
        ene_aimed_arms_update(c.aimed, master, b.state == 3 || b.state == 6, c.threat);
        ene_launcher_update(c.launcher, master, b.state == 3 && down_count() >= c.launcher.phase_threshold, c.threat);
        ene_areas_update(&c.areas, master, &c.effect);
        ene_mortar_update(c.mortar, master, &c.effect,
                          b.state == 3 && ene_status_block().pending_kind == 0 && ene_is_variant_rule());
    }
    ene_boss_update_fade(b);
    if (b.comp) {
        BossComponents& c = *b.comp;
        ene_core_update(c.core);
        ene_bottom_effect_update(c.core, b.core_life_ratio, (b.flags & BOSS_F_HIDDEN) != 0);
        Mat4 M;
        mat_identity(M);
        if (b.boss_kind == 1 && b.model) {
            const int n = oso_find_node_exact(b.model, "EFC_BOTTOM");
            if (const OsoNode* node = n > 0 ? oso_get_node_matrix(n, b.model) : nullptr) M = node->world;
        }
        ene_main_gun_update(c.gun, M, b.state);
        Vec3 mp{0, 0, 0};
        ene_boss_motion_pos_rot(&mp, nullptr);
        ene_boss_threat_update(c.threat, b.team, mp);
        // A standing boss never shows less than a tenth: 3 of 100 gives 0.1, 50 of 100 gives 0.5.
        // A down gives 0.
        const float vt = b.vital_max > 0 && !ene_boss_is_down(b) ? std::clamp(b.vital / b.vital_max, 0.1f, 1.0f) : 0.0f;
        ene_vital_object_update(c.vital, vt, M, &c.effect);
    }
    ene_parts_update(b.parts, ene_boss_one_shot_playing(b));
    // Visibility.
    const bool hide = !game_cutscene_objects_visible() || early;
    // Collision and parts are touched only when the visibility really changes.
    if (hide != bool(b.flags & BOSS_F_HIDDEN)) ene_boss_set_hidden(b, hide);
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    ene_boss_motion_pos_rot(&pos, &rot);
    ene_boss_fill_effect(b, pos, rot);
    ene_boss_update_gates(b);
    ene_boss_sound_step(b);
    // Sent after the state, damage and components have been updated, so the form carries this
    // frame's results.
    ene_boss_sync_send(b);
    boarding_points(b);
    ene_boss_board_riders(b);
    // The manager's view.
    BossStatus& st = ene_status_block();
    st.present = true;
    st.has_citadel = b.boss_kind != 1;
    st.core_life_ratio = b.core_life_ratio;
    st.citadel_progress = b.motion ? float(b.motion->progress) : 0.0f;
}
