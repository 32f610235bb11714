// The repair record of every repairable field object: continuous repair by
// registered repairers (stepped every battle step and reported with repair
// events), one-shot repair reports, revival of destroyed objects and the damage
// pause. The record never owns the object's vital: it takes and returns it.
#include <algorithm>
#include <cmath>

#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// Revival needs a destroyed object and a record that revives at all; a charge
// time of 0 then revives at once (it never resets a living object).
bool revival_due(const RepairRecord& r, bool destroyed) {
    return destroyed && r.revive_vital > 0.0f && r.revive_progress >= r.revive_charge_time;
}

void send_repair_event(int pid, int sequence, const RepairRecord& r, int duration, float vital, float points) {
    NetForm_RepairEvent e;
    e.pid_ = int8_t(pid);
    e.sequence = int8_t(sequence);
    e.kind_ = int8_t(r.object_kind);
    e.duration = uint8_t(duration);
    e.target = uint32_t(r.object_id);
    e.vital_param = vital;
    e.repair_param = points;
    field_emit(e);
}

}  // namespace

void repair_reset(RepairRecord& r) { r = RepairRecord(); }

void repair_configure(RepairRecord& r, float max_vital, float auto_interval, int32_t object_id, int32_t object_kind,
                      float revive_ratio, float revive_charge_time) {
    const NetForm_GameOption& o = gs_get_game_option();
    repair_reset(r);
    r.max_vital = max_vital;
    r.object_kind = object_kind;
    r.object_id = object_id;
    r.revive_vital = revive_ratio * 0.01f * max_vital;
    r.revive_charge_time = revive_charge_time;
    r.revive_points_rate = revive_charge_time > 0.0f ? r.revive_vital / revive_charge_time : 0.0f;
    r.auto_revive_time = auto_interval > 0.0f ? auto_interval * 5.0f : 0.0f;
    r.damage_hold_time = float(o.damage_time);
    r.repair_limit = object_kind == 5 ? 100000.0f : float(o.repair_limit);
}

float repair_step(GsmBattle& b, RepairRecord& r, float v) {
    float dt = b.frame_sec;
    const float v_start = v, p_start = r.revive_progress;
    bool revived = false;
    if (r.damage_hold > 0.0f) {
        r.damage_hold -= dt;
        if (r.damage_hold > 0.0f) dt = 0.0f;
    }
    if (r.auto_revive_time > 0.0f) {
        const bool destroyed = v <= 0.0f;
        if (destroyed) r.revive_progress += r.revive_charge_time / r.auto_revive_time * dt;
        if (revival_due(r, destroyed)) {
            v = r.revive_vital;
            r.revive_progress = 0.0f;
            revived = true;
        }
    }
    float g = 0.0f;
    for (RepairEntry& e : r.repairers) {
        if (!e.active) continue;
        if (!(v < r.max_vital)) break;
        const bool destroyed = v <= 0.0f;
        if (destroyed) {
            r.revive_progress += e.revive_rate * dt;
            g += r.revive_points_rate * e.revive_rate * dt;
        } else {
            v += e.repair_rate * dt;
        }
        e.elapsed += dt;
        if (revival_due(r, destroyed)) {
            v = r.revive_vital;
            r.revive_progress = 0.0f;
            revived = true;
            if (r.revive_charge_time > p_start) g = (r.revive_charge_time - p_start) * r.revive_points_rate;
        }
        v = std::min(v, r.max_vital);
    }
    float d;
    if (revived) {
        d = v - v_start - r.revive_vital;
    } else {
        if (v - v_start > r.repair_limit * dt) v = v_start + r.repair_limit * dt;
        d = v - v_start;
    }
    const float points = d + g;
    for (int i = 0; i < kPlaces; ++i) {
        RepairEntry& e = r.repairers[i];
        if (!e.active) continue;
        e.points += points;
        int sequence = 1;
        if (v >= r.max_vital) {
            sequence = 2;
            e.active = false;
            r.repairer_count = std::max(0, r.repairer_count - 1);
        } else if (e.elapsed < 0.1f && !revived) {
            continue;
        }
        const int duration = std::min(255, std::max(1, int(e.elapsed * 1000.0f)));
        send_repair_event(i, sequence, r, duration, v, e.points);
        e.elapsed = 0.0f;
        e.points = 0.0f;
        if (revived) send_arise_event4(i, r.object_id);
    }
    if (r.repairer_count == 0 && revived) send_repair_event(-1, 5, r, 0, v, 0.0f);
    return v;
}

float repair_once(RepairRecord& r, float v, float amount, float ms, float* out) {
    if (r.damage_hold > 0.0f || v >= r.max_vital) return v;
    amount = std::max(0.0f, finite_or_zero(amount));  // a repair never lowers the vital
    ms = std::max(0.0f, finite_or_zero(ms));
    const float v_start = v, p_before = r.revive_progress;
    const bool destroyed = v <= 0.0f;
    const float t = ms * 0.001f;
    float g = 0.0f;
    if (destroyed) {
        r.revive_progress += t;
        g = r.revive_points_rate * t;
    } else {
        v += amount;
    }
    v = std::min(v, r.max_vital);
    float o = v - v_start + g;
    if (revival_due(r, destroyed)) {
        const float need = std::max(0.0f, r.revive_charge_time - p_before);
        r.revive_progress = 0.0f;
        g = r.revive_points_rate * need;
        const float f = t > 0.0f ? std::min(1.0f, std::max(0.0f, (t - need) / t)) : 0.0f;
        v = std::min(f * amount + r.revive_vital, r.max_vital);
        o = v - v_start - r.revive_vital + g;
    }
    if (out) *out = o;
    return v;
}

bool repairer_add(RepairRecord& r, int place, float factor, float rate) {
    if (!place_valid(place)) return false;
    RepairEntry& e = r.repairers[place];
    if (!e.active) ++r.repairer_count;
    e.active = true;
    e.elapsed = 0.0f;
    rate = std::max(0.0f, finite_or_zero(rate));
    e.repair_rate = std::max(0.0f, finite_or_zero(factor)) * rate;
    e.revive_rate = rate;
    return true;
}

bool repairer_remove(RepairRecord& r, int place) {
    if (!place_valid(place)) return false;
    RepairEntry& e = r.repairers[place];
    if (e.active) r.repairer_count = std::max(0, r.repairer_count - 1);
    e.active = false;
    return true;
}

bool repairer_window(RepairRecord& r, int place, float ms) {
    if (!gs_battle_mode() || !place_valid(place)) return false;
    ms = std::max(0.0f, finite_or_zero(ms));
    r.repairers[place].window = ms;
    r.repairers[place].window_end = int32_t(field_now() + uint32_t(ms));
    return true;
}

int repair_notify_revival(RepairRecord& r, uint32_t mask) {
    if (!gs_battle_mode()) return 0;
    const uint32_t now = field_now();
    int sent = 0;
    for (int i = 0; i < kPlaces; ++i) {
        const RepairEntry& e = r.repairers[i];
        const int32_t left = int32_t(uint32_t(e.window_end) - now);
        const bool open = left >= 0 && left <= int32_t(e.window);
        if (e.active || (mask && (mask & (1u << i))) || open) {
            send_arise_event4(i, r.object_id);
            ++sent;
        }
    }
    return sent;
}

void repair_remove_place(GsmBattle& b, int place) {
    if (!place_valid(place)) return;
    for (ServerMachine& m : b.machines) repairer_remove(m.repair, place);
    for (ServerItem& i : b.items) repairer_remove(i.repair, place);
    for (ServerPlant& p : b.plants) repairer_remove(p.repair, place);
    // A leaving player no longer repairs a marker either.
    for (ServerMarker& m : b.markers) repairer_remove(m.repair, place);
}

}  // namespace gsm
