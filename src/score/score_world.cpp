// What scoring reads of the battle around it: the environment refreshed from the game flow
// and the HUD, and the questions the score events ask of the control points, the field
// objects, the enemies and the player records.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/bytes.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/object/ene_obj.h"
#include "field/happening.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_services.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score_internal.h"
#include "stage/scnenv_data.h"

namespace {

// The Aether point rules of a rule whose own are all 0: a template made for another battle
// kind (the demo's one template serves every kind, and these bytes are co-op enemy and bot
// bytes there). A down loses 40 % (at most 100), of which the killer is handed 20 % of what
// was carried (at most 50, 10 % more for the special down, at most 20); a hazard takes 20 %
// (at most 50); a new victim raises the pick-up rate by 10 points, which decays a point a
// second. Bytes 262..265 (the crystal count, waves and coin level) stay the rule's.
constexpr uint8_t kDemoAetherRules[RULE_DETAIL_AETHER_RULES_SIZE] = {40, 100, 20, 50, 0, 0, 0, 0,
                                                                     20, 50, 0,  0,  10, 10, 10, 20};

// Bytes 262..265 of the block are the field objects' (crystals, waves, coins), not the points'.
constexpr bool is_point_rule(int i) { return i < 262 - 258 || i > 265 - 258; }

// The rule's Aether word and point rules (record bytes 256..273), read in the Aether battles
// only: other kinds keep other values in these bytes.
void read_aether_rules(const GameRuleRecord& rule, ScoreEnv& e) {
    std::fill(std::begin(e.rule_aether), std::end(e.rule_aether), uint8_t(0));
    e.rule_kind5_word = 0;
    if (!is_aether_battle_kind(rule.battle_kind)) return;
    const uint8_t* own = rule.detail + RULE_DETAIL_AETHER_RULES;
    std::copy(own, own + RULE_DETAIL_AETHER_RULES_SIZE, e.rule_aether);
    bool any = false;
    for (int i = 0; i < RULE_DETAIL_AETHER_RULES_SIZE; ++i) any = any || (is_point_rule(i) && own[i] != 0);
    if (!any)
        for (int i = 0; i < RULE_DETAIL_AETHER_RULES_SIZE; ++i)
            if (is_point_rule(i)) e.rule_aether[i] = kDemoAetherRules[i];
    e.rule_kind5_word = bytes::get_u16le(rule.detail + RULE_DETAIL_KIND_VALUE);
}

}  // namespace

void score_env_refresh(ScoreEnv& e) {
    const GameFlowState& g = game_flow();
    e.play_type = g.play_type;
    e.flow_flags = g.flags;
    e.flow_flags2 = g.flags2;
    e.event_code = g.event_code;
    e.play_sub_type = g.event_code >> 12;
    if (g.rule) {
        e.battle_kind = g.rule->battle_kind;
        e.rule_time_s = g.rule->time;
        e.rule_flags = g.rule->flags;
        e.rule_difficulty = int8_t(g.rule->difficulty);
        e.rule_players = g.rule->max_player;
        // The co-operative row is the head of the rule's own template (the record's byte 60
        // is its template index); left at 0, every raid read template 0's row.
        e.rule_byte60 = g.rule->index;
        e.battle_id = uint32_t(g.rule->battle_id) * 2654435761u ^ uint32_t(g.rule->battle_start_time);
        read_aether_rules(*g.rule, e);
    }
    e.fps = 60.0f;
    e.ticks = frames_elapsed();
    const float left = battle_seconds_left();
    e.remain_frames = left < 0 ? 0.0f : left * e.fps;
    e.battle_elapsed_s = left < 0 || e.rule_time_s <= 0 ? 0.0f : std::max(0.0f, float(e.rule_time_s) - left);
    e.scene_seconds = scn_timer_seconds();
    e.team_gauge[0] = hud_team_gauge(0);
    e.team_gauge[1] = hud_team_gauge(1);
    // The outcome as the battle HUD's end decision stored it (none until decided).
    if (const BattleOutcome* o = get_battle_outcome(); o && o->valid) {
        e.outcome_decided = true;
        e.outcome_winner = o->winner == 255 ? -1 : int(o->winner);
        e.outcome_end_reason = o->factor;
        e.outcome_crushing = o->flag2 != 0;
    }
    const BattleHudWork& hud = battle_hud_work();
    e.hud_decided = (hud.flags & HUD_BATTLE_OVER) != 0;
    if (e.hud_decided) e.winner_team = hud.winner_team;
}

namespace scoreworld {

namespace {

bool player_pos(int player, Vec3& out) { return get_player_position(player, out); }

// The enemy code names its units and objects by their handles; nothing else is an enemy.
EnemyId enemy_of(int id) { return enemy_target(id) ? EnemyId(id) : ENEMY_ID_NONE; }

}  // namespace

// Nothing tells how much of a capture a team shared yet: no share is counted.
int point_capture_share(int, int) { return -1; }

// The deciding point of a team is not kept by the control points: no deciding capture.
bool point_is_deciding(int, int) { return false; }

bool point_is_front(int point, int team) {
    if (point < 0) return false;
    return ctpt_front_line(0) == point || ctpt_front_line(1) == point ||
           ((team == 0 || team == 1) && ctpt_front_line(team) == point);
}

const char* point_name(int point) { return ctpt_get_point_name(point); }

// Neither robot's nearest point lies on the killer team's side of its front point.
bool frontline_kill(int killer, int victim) {
    const int team = get_player_team(killer);
    if (team != 0 && team != 1) return false;
    const int front = ctpt_front_line(team);
    Vec3 a, b;
    if (front < 0 || !player_pos(killer, a) || !player_pos(victim, b)) return false;
    const int na = ctpt_find_nearest(a), nb = ctpt_find_nearest(b);
    if (na < 0 || nb < 0) return false;
    return !ctpt_line_side(team, front, na) && !ctpt_line_side(team, front, nb);
}

int team_point_value(int team) { return ctpt_count_owned(team); }

// No state a team holds in the front-line battle is kept beside the points yet.
bool team_holds_point_state(int) { return false; }

// The target's nearest point lies on the player team's side of the line two points beyond
// the team's front point, and that point is not a special one (flag 0x10).
bool detection_near_front(int player, int target) {
    const int team = get_player_team(player);
    if (team != 0 && team != 1) return false;
    const int front = ctpt_front_line(team);
    Vec3 p;
    if (front < 0 || !player_pos(target, p)) return false;
    const int n = ctpt_find_nearest(p);
    if (n < 0) return false;
    const int line = ctpt_line_step(team == 0, front);
    return ctpt_line_side(team, line, n) && !(ctpt_get_flags(n) & 0x10u);
}

// A radar failure (happening kind 1) hides everyone from detection.
bool happening_blocks_detection() { return happening_is_active(1); }

// A field object of the plant registry: its kind from the key, the boss part from the
// serial (the boss registers a part as its part kind x 32 + index), its team.
bool field_object(uint32_t key, int* kind, int* part, int* team) {
    const PlantRecord* p = plant_find(int32_t(key));
    if (!p) return false;
    const int k = plant_get_type(int32_t(key));
    if (kind) *kind = k;
    if (part) *part = k == 6 ? int((key & 0xFFFu) >> 5) : -1;
    if (team) *team = p->team;
    return true;
}

bool enemy_target(int id) { return id != ENEMY_ID_NONE && enemy_id_tag(id) == int(ENEMY_HANDLE_KIND); }

// An enemy object: its kind serves as both its attribute and its class.
bool enemy_object(int id, int* attribute, int* cls) {
    const EnemyId e = enemy_of(id);
    const EneObj* o = e == ENEMY_ID_NONE ? nullptr : ene_find_object(ene_obj_list(), e);
    if (!o) return false;
    if (attribute) *attribute = o->kind;
    if (cls) *cls = o->kind;
    return true;
}

bool enemy_is_boss(int id) {
    const EnemyId e = enemy_of(id);
    return e != ENEMY_ID_NONE && ene_get_kind_category(e) == 2;
}

// The enemies keep no detection count per player: no cap applies.
int enemy_detections(int, int) { return 0; }

bool enemy_is_phase_marker(int id) {
    const EnemyId e = enemy_of(id);
    return e != ENEMY_ID_NONE && ene_is_phase_marker(e);
}

bool player_joint_advance(int player) {
    const PlayerWork* w = get_player_work(player);
    return w && (w->flags & (1u << 15));
}

bool player_transfer_role(int player) {
    const PlayerWork* w = get_player_work(player);
    return w && (w->flags2 & (1u << 21));
}

// The player records keep no group of play type 5 yet: everyone is in group 0.
int player_group(int) { return 0; }

bool shared_random(const int32_t** list, int* n) {
    const std::vector<int32_t>& v = battle_setup().random_values;
    if (v.empty()) return false;
    *list = v.data();
    *n = int(v.size());
    return true;
}

void boss_gauge(int which, EneBossGauge* out) { ene_boss_gauge(which, out); }

int owned_point_count() { return ctpt_count_owned(0) + ctpt_count_owned(1); }

void stop_play() {
    GameFlowState& g = game_flow();
    g.flags = (g.flags | (1u << 19) | (1u << 21)) & ~(1u << 20);
}

// No table of achievement conditions exists yet: every award is refused.
bool achievement_award_once(int) { return false; }

bool point_counts(int team, int* owned, int* total) {
    if (!ctpt_work()) return false;
    *owned = ctpt_count_owned(team);
    *total = ctpt_count_owned(-1);
    return true;
}

}  // namespace scoreworld
