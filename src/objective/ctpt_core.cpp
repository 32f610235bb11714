// Core life and damage: the single damage entry with its halving, happening factor, cap
// and hold-off, the per-frame damage report, the life receipt and the server cabinet's
// hand-over of every point's life.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/frametiming.h"
#include "enemy/ene_data.h"
#include "field/happening.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "hud/battle_hud.h"
#include "hud/hud_services.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/objective_internal.h"
#include "player/player.h"
#include "score/score_events.h"

using namespace objective_detail;

namespace {

// Collects damage to the cores, turns it into reports and takes in the life values that come back.
// The by-kind, by-arms and split entries run through ctpt_core_damage, which only adds to a
// point's damage_now or damage_held; ctpt_core_damage_step later sends the sum as one form and
// clears it. Life is not lowered by either: it is set in ctpt_on_control_point_form, on receipt.
// The same receipt feeds the gauges and the alarm, which are kept here between calls.
constexpr int kMaxSplitPieces = 4096;  // 65 million raw damage at the default factor

// Tells a core from other points; it does not look at life, so a destroyed core still passes.
ControlPointWork* live_core(int n) {
    ControlPointWork* p = ctpt_point(n);
    return p && (p->flags & CPF_CORE) ? p : nullptr;
}

}  // namespace

bool ctpt_core_damage(int n, float x, int attacker, bool held, bool boss) {
    ControlPointTaskWork* w = ctpt_work();
    ControlPointWork* p = live_core(n);
    // The negated comparisons refuse a NaN in life or damage as well as zero and negative values.
    if (!w || !p || !(p->life > 0.0f) || !(x > 0.0f) || !std::isfinite(x)) return false;
    const int owner = ctpt_entry_owner(*p);
    const int attacker_team = get_player_team(attacker);
    if (!friendly_fire_allowed() && attacker_team >= 0 && attacker_team == owner) return false;
    const float passed = x;
    if ((owner == 0 || owner == 1) && w->bases[owner] && ctpt_entry_owner(*w->bases[owner]) == owner) x *= 0.5f;
    // While the cores' shields fail, the happening's value multiplies the damage.
    float f = 0.0f;
    if (!happening_core_shield_value(&f) || !std::isfinite(f)) f = 0.0f;
    if (f > 0.0f) x *= f;
    x *= w->params.damage_factor;
    float cap = float(w->params.damage_cap);
    // A happening value of 1 leaves the cap as it is, 2 raises the default 48000 to 72000 and 0.5
    // lowers it to 36000.
    if (f > 0.0f) cap = (f + 1.0f) * cap * 0.5f;
    x = std::min(x, cap);
    if (held) {
        p->damage_held += x;
        // The quarter-second window starts with the first held hit; later ones join it without
        // prolonging it.
        if (p->hold_frames <= 0) p->hold_frames = int(nominal_fps * 0.25f);
    } else {
        p->damage_now += x;
    }
    if (attacker < 0 || attacker > 23) return true;
    // Boss damage is scored as passed in, before halving, factors and cap; other core damage is
    // scored as it was added to the point.
    if (boss)
        count_score_boss_damage(attacker, passed);
    else
        count_score_core_damage(attacker, owner, x);
    if (is_local_player(attacker)) {
        start_player_reaction(attacker, true, held);
        count_score_core_attacked(attacker);
    }
    return true;
}

bool ctpt_core_damage_by_kind(int n, float strength, int attacker) {
    return ctpt_core_damage(n, strength * 1.1f, attacker, false, false);
}

bool ctpt_core_damage_by_arms(bool alt, int attacker, int n, int arms_id, float strength) {
    if (!live_core(n)) return false;
    const float v = float(get_arms_param_value(arms_id, attacker, 2, alt));
    return ctpt_core_damage(n, v * strength, attacker, false, false);
}

// A single call would lose whatever exceeds the cap, so the damage goes in as pieces that just
// reach it. At the defaults a piece is 48000 / 3 = 16000: damage of 40000 becomes 16000, 16000 and
// 8000, which add 48000, 48000 and 24000 when nothing else scales them. True if at least one piece
// counted.
bool ctpt_core_damage_split(int n, int attacker, float damage) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || !live_core(n) || !(damage > 0.0f) || !std::isfinite(damage)) return false;
    const float factor = w->params.damage_factor;
    const float piece = factor > 0.0f ? std::floor(float(w->params.damage_cap) / factor) : 1000.0f;
    bool any = false;
    for (int i = 0; damage > 0.0f; ++i) {
        // The count also ends the loop when the piece is 0, as with a cap below the factor, where
        // damage would never shrink.
        if (i == kMaxSplitPieces) {
            log_print(LOG_SEV_NOTICE, "ctpt: core damage split stopped after %d pieces\n", i);
            break;
        }
        const float d = std::min(piece, damage);
        any = ctpt_core_damage(n, d, attacker, false, false) || any;
        damage -= d;
    }
    return any;
}

bool ctpt_core_special_event(int player, int n, float value) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w || !ctpt_point(n) || !(value > 0.0f)) return false;
    const float v = w->params.damage_factor * value;
    // The limit of 2.0e9 stays below the int32 maximum of 2147483647, which the cast must not
    // exceed.
    return net_send_arise_event4(player, 20, player, n, 0, uint32_t(int32_t(std::min(v, 2.0e9f))));
}

void ctpt_core_damage_step(ControlPointWork& p) {
    // The damage sources (shock waves, damage-area markers, continuous weapons) report
    // through ctpt_core_damage from their own families.
    const int frames = std::max(1, int(frame_step_scale));
    if (p.hold_frames > 0) p.hold_frames -= frames;
    if (p.damage_held > 0.0f && p.hold_frames <= 0) {
        // Damage held for a core that has no life left by now is dropped.
        if (p.life > 0.0f) p.damage_now += p.damage_held;
        p.damage_held = 0;
    }
    if (p.damage_now > 0.0f || p.damage_aux > 0.0f) {
        NetForm_DamageControlPoint f;
        f.cpid = int8_t(p.index);
        // Held damage still waiting goes out early along with direct damage: 500 held and 200 new
        // make one report of 700. The hold is cleared below so that it is not sent twice. Held
        // damage alone waits for its window to end.
        f.damage = p.damage_held + p.damage_now;
        f.shield_damage = p.damage_aux;
        f.vital = p.life;
        send_form(f, my_player_id());
        p.damage_held = 0;
        p.hold_frames = 0;
    }
    p.damage_now = p.damage_aux = 0;
}

namespace {
// -1 marks a team without a core report; received ratios are clamped to 0..1.
float g_core_gauge[2] = {-1.0f, -1.0f};
int g_core_alarm = -1;
}  // namespace

int ctpt_take_core_alarm() {
    const int team = g_core_alarm;
    g_core_alarm = -1;
    return team;
}

void core_gauge_values(float out[2]) {
    if (out) out[0] = g_core_gauge[0], out[1] = g_core_gauge[1];
}
float core_gauge_of_enemies() { return g_core_gauge[ene_get_enemy_team(5) == 1 ? 1 : 0]; }
void core_gauge_values_reset() {
    g_core_gauge[0] = g_core_gauge[1] = -1.0f;
    g_core_alarm = -1;
}

bool ctpt_on_control_point_form(AbstractNetForm& form) {
    if (form.kind() != NetForm_ControlPoint::KIND) return false;
    const auto& f = static_cast<const NetForm_ControlPoint&>(form);
    ControlPointTaskWork* w = ctpt_work();
    ControlPointWork* p = ctpt_point(f.cpid);
    if (!w || !p) return false;
    // Checked before anything is stored, so a refused form leaves the point as it was.
    if (!std::isfinite(f.vital) || !std::isfinite(f.shield)) {
        log_print(LOG_SEV_NOTICE, "ctpt: control-point form with a non-finite life dropped\n");
        return false;
    }
    p->life = f.vital;
    p->aux = f.shield;
    if (!(p->flags & CPF_CORE)) return true;
    const int owner = ctpt_entry_owner(*p);
    const float ratio = p->life_max > 0.0f ? p->life / p->life_max : 0.0f;
    if (owner == 0 || owner == 1) g_core_gauge[owner] = std::clamp(ratio, 0.0f, 1.0f);
    // The core's life ratio is its team's gauge in the battle situation the HUD, the bots
    // and scoring read.
    if ((owner == 0 || owner == 1) && !(hud_flag_word() & 0x200u) && std::isfinite(ratio))
        battle_hud_work().team_gauge[owner].gauge = std::clamp(ratio, 0.0f, 1.0f);
    // A damaged-core report raises the core alarm: the owner team's bots note the attack for
    // ten seconds (the form's dispatcher tells them, ctpt_take_core_alarm).
    if (f.attacked != 0 && (owner == 0 || owner == 1)) g_core_alarm = owner;
    // Both bits of the mask 6 must be set, and the other team's core must still have at least 90%
    // of its life, such as 720000 of 800000. Only that team's players controlled here are counted.
    if ((f.attacked & 6) == 6 && (owner == 0 || owner == 1)) {
        const int other = 1 - owner;
        const ControlPointWork* oc = w->cores[other];
        if (oc && oc->life_max > 0.0f && oc->life / oc->life_max >= 0.9f) {
            for (int id = 0; id < 24; ++id)
                if (is_player_present(id) && get_player_team(id) == other && is_player_controlled_here(id))
                    count_score_first_strike(id);
        }
    }
    return true;
}

void ctpt_send_control_points() {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return;
    for (const ControlPointWork& p : w->points) {
        NetForm_ControlPoint f;
        f.cpid = int8_t(p.index);
        // With zero here, receiving the form raises no core alarm and counts no first strike.
        f.attacked = 0;
        f.vital = p.life;
        f.shield = p.aux;
        host_control_point(f);  // nothing unless this cabinet's server is in battle
    }
}

float ctpt_get_core_life(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? p->life : 0.0f;
}

void ctpt_set_core_signs(bool on) {
    ControlPointTaskWork* w = ctpt_work();
    if (!w) return;
    for (ControlPointWork& p : w->points)
        if (p.flags & CPF_CORE) p.sign_visible = on ? 1 : 0;
}
