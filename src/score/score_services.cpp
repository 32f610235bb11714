/*
 * Connects the scoring interface to this module's own functions. Callers reach it through
 * score_services, which forwards to the installed object or, with none installed, to the null one.
 * The real version derives from the null version, so members it does not override, such as
 * score_check and score_prepare_stalemate, keep the null answers. The service objects are static
 * and the installer stores a bare pointer, so an installed object must outlive its use.
 */
#include "score/score_services.h"

#include "score/event_sched.h"
#include "score/score.h"
#include "score/score_events.h"
#include "score/score_tables.h"

namespace {

NullScoreServices g_null;
ScoreServices* g_installed = nullptr;

// The real services: the score events and totals of this module.
class RealScoreServices : public NullScoreServices {
public:
    // The leading :: picks the free function; without it the member would call itself endlessly.
    int event_sched_find_active(uint32_t mask, int n, uint32_t category_mask) override {
        return ::event_sched_find_active(mask, n, category_mask);
    }
    // The totals are passed by name because the target takes battle, conquer, support while
    // ScorePoints declares support first.
    void score_set_player_points(PlayerId p, const ScorePoints& s) override {
        // Battle, occupation and contribution sums as the form carries them.
        score_set_remote_totals(p, s.battle, s.conquer, s.support, s.kill, s.downed);
    }
    void score_set_player_ext(PlayerId p, const ScoreExt& e) override {
        score_set_remote_ext(p, e.aether, e.transferred, e.kind_sums, e.rate);
    }
    // Unpacks the two generic ints into each event's own parameters: flags become a != 0 or b !=
    // 0, masks are cast to uint32_t, and amounts become float. Since a and b are ints, a caller's
    // fraction is gone before it gets here. A new ScoreKind needs a case, or it falls silently
    // into the default.
    void count_score(ScoreKind k, PlayerId p, int a, int b) override {
        switch (k) {
        case ScoreKind::kill: count_score_kill(p, a, b != 0); break;
        case ScoreKind::kill_item: count_score_kill_item(p, a); break;
        case ScoreKind::kill_knife: count_score_kill_knife(p, a); break;
        case ScoreKind::kill_bombard: count_score_kill_bombard(p, a); break;
        case ScoreKind::kill_machine: count_score_kill_machine(p, a); break;
        case ScoreKind::kill_machine_vehicle: count_score_kill_machine_vehicle(p, a); break;
        case ScoreKind::kill_close: count_score_kill_close(p, a); break;
        case ScoreKind::kill_reqarms: count_score_kill_reqarms(p); break;
        case ScoreKind::kill_marker: count_score_kill_marker(p); break;
        case ScoreKind::kill_machine_boarding: count_score_kill_machine_boarding(p, a); break;
        case ScoreKind::kill_reqarms_equipped: count_score_kill_reqarms_equipped(p); break;
        // The player is passed twice here, as first and third argument.
        case ScoreKind::kill_enemy: count_score_kill_enemy(p, a, p, b != 0); break;
        case ScoreKind::suicide: count_score_suicide(p, a != 0); break;
        case ScoreKind::disturbance: count_score_disturbance(p, uint32_t(a)); break;
        case ScoreKind::kill_assist: count_score_kill_assist(p, a); break;
        case ScoreKind::kill_friend: count_score_kill_friend(p); break;
        case ScoreKind::kill_support: count_score_kill_support(p); break;
        case ScoreKind::reversal_assist: count_score_reversal_assist(p); break;
        case ScoreKind::fire_friend: count_score_fire_friend(p, a, float(b)); break;
        case ScoreKind::conquer: count_score_conquer(p, a != 0, b); break;
        case ScoreKind::conquer_exclusive: count_score_conquer_exclusive(p); break;
        case ScoreKind::conquer_thwarted: count_score_conquer_thwarted(p); break;
        case ScoreKind::defense: count_score_defense(p, a != 0); break;
        case ScoreKind::backattack_thwarted: count_score_backattack_thwarted(p); break;
        case ScoreKind::backattack_thwarted_ex: count_score_backattack_thwarted_ex(p); break;
        case ScoreKind::stalemate_broken_bonus: count_score_stalemate_broken_bonus(p, a); break;
        case ScoreKind::detector: count_score_detector(p, a != 0, b); break;
        case ScoreKind::ammo_recharge: count_score_ammo_recharge(p, float(a), b); break;
        case ScoreKind::driver_support: count_score_driver_support(p); break;
        case ScoreKind::driver_bonus: count_score_driver_bonus(p); break;
        case ScoreKind::revive: count_score_revive(p, a); break;
        case ScoreKind::revive_plant: count_score_revive_plant(p, uint32_t(a)); break;
        case ScoreKind::repair: count_score_repair(p, float(a), b); break;
        case ScoreKind::barrier_damage: count_score_barrier_damage(p, float(a)); break;
        case ScoreKind::field_damage: count_score_field_damage(p, float(a)); break;
        default: break;  // assist kinds 0 and 1 have no score event of their own
        }
    }
    void count_score_team_aether(PlayerId p, int devolved) override { count_score_team_aether_gain(p, devolved); }
    // The home flag has no counterpart in the target event, so it is dropped.
    void count_score_distance(PlayerId p, float distance, bool) override { count_score_advance_support(p, distance); }
    // class_emblem_sprite clamps to 0..45 itself, which meets the range the interface promises.
    int rank_sprite(int rank) override { return class_emblem_sprite(rank); }
};

RealScoreServices g_real;

}  // namespace

ScoreServices& score_services() { return g_installed ? *g_installed : g_null; }
// Null uninstalls: score_services then falls back to g_null, so its reference stays valid.
void install_score_services(ScoreServices* s) { g_installed = s; }
ScoreServices& score_services_null() { return g_null; }
ScoreServices& score_services_real() { return g_real; }
