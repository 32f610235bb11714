// Weapon slots: set-up from an arms record and the owner's assembly, rounds, reload,
// supply, the energy gauge, heat, spin, charge lock and the equipment states.
#include <algorithm>
#include <cmath>

#include "arms/arms_internal.h"
#include "arms/arms_special.h"
#include "arms/arms_kinds.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "core/frametiming.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

// Builds a weapon slot from its arms record and the owner's assembly, then advances its
// ammunition, reload, heat, spin, charge lock and energy gauge through separate step functions.
// Everything they share lives in ArmsSlot and in the flag bits of ArmsUnit, so one function often
// raises a flag that another consumes. Drawing energy, for example, sets GAUGE_DRAWN and
// GAUGE_EVT2, and the equipment step later reads and clears both. Continuous quantities scale with
// arms_dt(), while integer countdowns use arms_ticks(). Slots must be initialised first, because
// the steps rely on the per-frame rates and limits computed there.
float arms_dt() { return frame_time_factor(); }
int arms_ticks() {
    const int t = int(frame_step_scale);
    return t < 1 ? 1 : t;
}

bool arms_owner_is_player(int owner) { return owner >= 0 && owner < kPlayerCount; }
bool arms_owner_is_master(int owner) { return owner <= -4 && owner >= -6; }
bool arms_owner_here(int owner) { return is_player_controlled_here(owner); }
// Owner -2 counts as a pilot without any lookup; a non-negative owner must be the local player,
// and the index is only asked for once a local player is known to exist.
bool arms_owner_is_pilot(int owner) {
    if (owner == -2) return true;
    return owner >= 0 && has_local_player() && owner == get_local_player_index();
}

const ArmsRecord& arms_slot_record(const ArmsSlot& s) {
    return s.record ? *s.record : get_arms_record(s.arms_id, false);
}
// The group cached at set-up counts only while record still equals kept_record. If record is
// pointed at another entry, the value is read from that entry instead, so swapping the pointer is
// enough to change the group. The spread accessor follows the same rule.
int arms_slot_group(const ArmsSlot& s) {
    return s.record && s.record == s.kept_record ? s.record_group : arms_slot_record(s).group;
}
float arms_slot_spread(const ArmsSlot& s) {
    return s.record && s.record == s.kept_record ? s.record_spread : arms_slot_record(s).spread;
}

namespace {

// Converting an out-of-range float to int is undefined in C++, so huge values saturate at the int
// limits and NaN becomes 0. The upper bound is the largest float below 2^31.
int trunc_i(float f) {
    if (!(f == f)) return 0;  // NaN
    if (f >= 2147483520.0f) return 2147483647;
    if (f <= -2147483648.0f) return -2147483647 - 1;
    return int(f);
}

// Energy linked to a second gauge of the same owner.
int linked_gauge(int id) {
    static const int pairs[][2] = {{273, 276}, {274, 277}, {275, 278}, {288, 291}, {289, 292}, {290, 293},
                                   {729, 730}, {772, 775}, {773, 776}, {774, 777}, {939, 940}, {941, 944},
                                   {942, 945}, {943, 946}, {963, 619}, {998, 999}};
    for (const auto& p : pairs)
        if (p[0] == id) return p[1];
    return ARMS_NONE;
}

// The caller supplies tmp as storage and the result may point into it, so tmp has to outlive every
// use of the pointer. Null means the owner is no player, has no work data or has no assembly, and
// callers then go without the assembly's modifiers.
const RobotAssembly* owner_assembly(int owner, RobotAssembly& tmp) {
    if (!arms_owner_is_player(owner)) return nullptr;
    if (!get_player_work(owner)) return nullptr;
    robot_assembly_reset(&tmp);
    return get_player_assembly(owner, &tmp);
}

}  // namespace

// Resets the slot to a full, idle weapon. An id outside the table still goes through with whatever
// record the lookup returns; it only loses the rate bonus, and its class row comes from the
// nearest valid id. The slot keeps the record's address, so the record must outlive the slot.
bool arms_slot_init(ArmsSlot& s, int arms_id, const RobotAssembly* a, int slot_index) {
    const bool valid = arms_id >= 0 && arms_id < ARMS_COUNT;
    const ArmsRecord& r = get_arms_record(arms_id, false);
    // The assembly's rate bonus applies in proportion to the first attribute weight. With weights
    // 1, 0, 0, 1 the share is 0.5, so a rate_bonus of 0.2 gives u = 1.1. That raises both fire
    // rates by a tenth and divides the load recovery time by 1.1.
    float u = 1.0f;
    const int sum = r.attr_weight[0] + r.attr_weight[1] + r.attr_weight[2] + r.attr_weight[3];
    if (a && valid && sum > 0) {
        const float sh = float(r.attr_weight[0]) / float(sum);
        if (sh > 0) u = 1.0f + sh * a->rate_bonus;
    }
    const float e = float(r.fire_rate) * u, e2 = float(r.fire_rate2) * u;
    float l = r.load_recover_time;
    if (std::fabs(u) >= 1e-5f) l = r.load_recover_time / u;
    s.arms_id = arms_id;
    s.arms_class = r.arms_class;
    // At least 1, because the ammunition arithmetic here and in the refill functions divides by
    // mag_size.
    s.mag_size = std::max(r.mag_size, 1);
    s.rounds = s.mag_size;
    // Fire rates are shots per minute, so 60 / e is the seconds between shots and the product is
    // frames. A rate of 600 gives 0.1 s, or a tenth of kFrameRate; a rate of zero gives 0 instead
    // of a division by zero.
    s.frames_per_shot = e == 0 ? 0.0f : kFrameRate * (60.0f / e);
    s.frames_per_shot2 = e2 == 0 ? 0.0f : kFrameRate * (60.0f / e2);
    s.shot_timer = 0;
    s.event_timer = 0;
    s.flags = r.flags;
    s.gauge = 1.0f;
    s.spin = 0;
    // Spin runs from 0 to 1, so the step is the share gained per frame. A time near zero gives a
    // step of 0, meaning no change, not an instant one.
    s.spin_up_step = std::fabs(r.spin_up_time) < 1e-5f ? 0.0f : 1.0f / (r.spin_up_time * kFrameRate);
    s.spin_down_step = std::fabs(r.spin_down_time) < 1e-5f ? 0.0f : 1.0f / (r.spin_down_time * kFrameRate);
    s.heat = 0;
    const float interval = e == 0 ? 0.0f : 60.0f / e;
    // Overheating happens at heat 1.0. With 0.1 s between shots and an overheat_fire_time of 5 s,
    // each shot adds 0.02, so about 50 shots without cooling reach the limit.
    s.heat_per_shot = (std::fabs(interval) < 1e-5f || std::fabs(r.overheat_fire_time) < 1e-5f)
                          ? 0.0f
                          : interval / r.overheat_fire_time;
    s.overheat_timer = 0;
    s.shot_load = 0;
    s.refill_progress = 0;
    s.refilled = 0;
    // A recovery time shorter than a frame would divide by zero: no recovery then.
    const int lf = trunc_i(kFrameRate * l);
    s.load_recover_step = (std::fabs(l) < 1e-5f || lf == 0) ? 0.0f : 100.0f / float(lf);
    const float mag_mul = a ? a->mag_mul : 1.0f, reload_mul = a ? a->reload_mul : 1.0f;
    s.mags_max = s.mags = trunc_i(float(r.spare_mags) * mag_mul);
    s.reload_frames = trunc_i(r.reload_time * kFrameRate * reload_mul);
    s.reload_state = 0;
    s.reload_progress = 0;
    s.reload_progress_f = 0;
    s.loose = s.loose_max = 0;
    s.reloaded = 0;
    s.class_row = arms_info_flags(std::clamp(arms_id, 0, ARMS_COUNT - 1));
    // Only slots 0 and 1 with an assembly, and without the OWN_AMMO bit, replace the record's
    // spare magazines with a total scaled by ammo_mul.
    if (!(s.class_row & ainfo::OWN_AMMO) && a && (slot_index == 0 || slot_index == 1)) {
        const int t = get_arms_total_rounds(arms_id, a->ammo_mul);
        // One magazine is already loaded, hence the -1. A total of 95 with magazines of 30 gives 2
        // spares and 5 loose rounds: 30 + 60 + 5 = 95.
        s.mags_max = s.mags = t / s.mag_size - 1;
        s.loose = s.loose_max = t % s.mag_size;
        // Fewer rounds than one magazine: the loaded magazine is all there is. A count
        // of -1 here would read as unlimited ammunition, which only a record may ask
        // for (a negative count of spare magazines).
        if (s.mags < 0 && r.spare_mags >= 0) s.mags_max = s.mags = 0;
    }
    s.record = s.kept_record = &r;
    s.record_group = r.group;
    s.record_spread = r.spread;
    // The first matching flag wins, and the group checks that follow override whatever the flags
    // chose.
    s.mode = 0;
    if (r.flags & 0x2)
        s.mode = 1;
    else if (r.flags & 0x8)
        s.mode = 2;
    else if (r.flags & 0x4000)
        s.mode = 5;
    if (r.group == 79) s.mode = 4;
    if (r.group == 80) s.mode = 2;
    if (r.flags & 0x100) s.zoom_levels = r.zoom[1] == 0 ? 1 : 2;
    s.charge = s.charge_step2 = s.charge_step3 = 0;
    s.charge_level = s.shown_level = s.charge_lock = 0;
    s.charge_limit = 0;
    s.state_on = 0;
    s.supply_timer = s.supply_anim = s.supply_anim_len = 0;
    s.charge_count = 0;
    return true;
}

// Takes one round and, if the owner's assembly has a supply time, starts the supply timer. A timer
// already running is left alone, so continuous fire does not keep postponing the supply.
void arms_slot_consume_round(ArmsSlot& s, int owner) {
    // The test uses the record's mag_size, not the slot's, which is raised to at least 1. A record
    // with no magazine therefore never uses up its single round.
    if (arms_slot_record(s).mag_size <= 0 || s.rounds <= 0) return;
    s.rounds -= 1;
    RobotAssembly tmp;
    const RobotAssembly* a = owner_assembly(owner, tmp);
    if (!a) return;
    const bool not_full = s.rounds < s.mag_size || s.mags < s.mags_max;
    if (not_full && a->supply_time > 0 && s.supply_timer <= 0) s.supply_timer = trunc_i(kFrameRate * a->supply_time);
}

// An index outside the unit's slots falls back to the current slot, so current must be set.
// Without a unit both counts are zeroed and the result is false.
bool arms_unit_slot_rounds(int index, ArmsUnit* const* holder, int& mags, int& loose) {
    if (!holder || !*holder) {
        mags = loose = 0;
        return false;
    }
    const ArmsUnit& u = **holder;
    const ArmsSlot& s = (index >= 0 && index < u.slot_count) ? u.slots[index] : *u.current;
    mags = s.mags;
    loose = s.loose;
    return true;
}

bool arms_unit_set_slot_ammo(int index, int rounds, int loose, int mags, ArmsUnit* const* holder) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    if (index < 0 || index >= u.slot_count) return false;
    ArmsSlot& s = u.slots[index];
    // All three counts are checked before any is written, so a refused call changes nothing.
    // Negative magazines are refused, which means a slot with unlimited spares (a negative
    // mags_max) rejects every call.
    if (rounds < 0 || rounds > s.mag_size || loose < 0 || loose > s.mag_size || mags < 0 || mags > s.mags_max)
        return false;
    s.rounds = rounds;
    s.loose = loose;
    s.mags = mags;
    return true;
}

// The 0x2 bit latches the notice: the owner's HUD flag is raised once, and later supplies stay
// quiet until that bit is cleared.
static void supply_notice(ArmsUnit& u) {
    arms_unit_wake(u);
    if (u.flags2 & 0x2) return;
    u.flags2 |= 0x2;
    if (PlayerWork* w = arms_owner_is_player(u.owner) ? get_player_work(u.owner) : nullptr)
        w->hud_flags |= 0x20;
}

// Adds a single round, to the loaded magazine first and then to the loose rounds. Index -1 means
// the current slot. Any reload in progress is cancelled, and the result is true even when the slot
// was already full; refilled tells whether a round went in.
bool arms_unit_refill_round(int index, ArmsUnit& u, bool notify) {
    arms_unit_wake(u);
    if (index == -1) index = u.current_slot;
    if (index < 0 || index >= u.slot_count) return false;
    ArmsSlot& s = u.slots[index];
    bool added = false;
    if (s.mags < s.mags_max) {
        if (s.rounds < s.mag_size) {
            s.rounds += 1;
        } else {
            // Loose rounds that make up a whole magazine become a spare. With magazines of 30, 29
            // loose and 1 of 2 spares, this round leaves 2 spares and none loose.
            s.loose += 1;
            if (s.loose >= s.mag_size) {
                s.mags += 1;
                s.loose = 0;
            }
        }
        added = true;
    } else if (s.rounds < s.mag_size) {
        s.rounds += 1;
        added = true;
    } else if (s.loose < s.loose_max) {
        s.loose += 1;
        added = true;
    }
    s.reload_state = 0;
    s.reload_progress = 0;
    s.reload_progress_f = 0;
    s.reloaded = 0;
    if (added) s.refilled = 1;
    if (notify) supply_notice(u);
    return true;
}

bool arms_unit_refill_magazine(int index, ArmsUnit& u) {
    arms_unit_wake(u);
    if (index < 0 || index >= u.slot_count) return false;
    ArmsSlot& s = u.slots[index];
    bool full = false;
    if (s.mags < s.mags_max) {
        // Loads a fresh magazine and redistributes what was there before. With magazines of 30, 10
        // loaded, 25 loose and 1 spare, t is 35, giving 30 loaded, 2 spares and 5 loose: 65 rounds
        // become 95. Once the spares reach their maximum, loose rounds are capped at loose_max.
        const int t = s.rounds + s.loose;
        s.rounds = s.mag_size;
        s.mags += t / s.mag_size;
        s.loose = t % s.mag_size;
        if (s.mags >= s.mags_max) s.loose = std::min(s.loose, s.loose_max);
    } else if (s.rounds < s.mag_size) {
        // No room for another spare, so the rounds left in the old magazine move to the loose
        // count and whatever exceeds loose_max is lost. loose must be computed before rounds is
        // overwritten.
        s.loose = std::min(s.loose + s.rounds, s.loose_max);
        s.rounds = s.mag_size;
    } else if (s.loose < s.loose_max) {
        s.loose = s.loose_max;
    } else {
        full = true;
    }
    s.reload_state = 0;
    s.reload_progress = 0;
    s.reload_progress_f = 0;
    s.reloaded = 0;
    if (!full) s.refilled = 1;
    supply_notice(u);
    return true;
}

// Starts, advances and completes reloads. The request bit is consumed up front and applies only to
// the current slot, while slots with flag 0x200 reload themselves when empty, even if not
// selected. A reload normally begins counting on the call after it starts, but one with no reload
// frames completes at once.
void arms_unit_reload_step(ArmsUnit& u) {
    const bool requested = u.flags & aflag::RELOAD_REQ;
    u.flags &= ~aflag::RELOAD_REQ;
    for (int i = 0; i < 4 && i < ARMS_UNIT_SLOTS; ++i) {
        ArmsSlot& s = u.slots[i];
        s.reloaded = 0;
        const bool want = (requested && i == u.current_slot) ||
                          ((s.flags & 0x200) && s.rounds < 1 && arms_unit_slot_can_reload(i, u));
        // Tests for exactly zero, since a negative magazine count means unlimited and must go on
        // to reload.
        if (s.mags == 0 && s.loose <= 0) continue;
        if (s.reload_state == 0) {
            if (!want) continue;
            s.reload_state = 1;
            if (i == u.current_slot) u.flags |= aflag::RELOAD_STARTED;
            s.reload_progress = 0;
            s.reload_progress_f = 0;
        } else {
            float m = 1.0f;
            RobotAssembly tmp;
            if (u.flags & aflag::PILOT_RELOAD)
                if (const RobotAssembly* a = owner_assembly(u.owner, tmp)) m = a->reload_speed_mul;
            // Progress accumulates as a float so that fractional rates are not lost; the integer
            // copy is what gets compared with reload_frames.
            s.reload_progress_f += u.reload_rate * m * float(arms_ticks());
            s.reload_progress = trunc_i(s.reload_progress_f);
        }
        if (s.reload_state == 1 && s.reload_progress >= s.reload_frames) {
            // A negative count of spare magazines (a record's own choice) is unlimited.
            while (s.rounds < s.mag_size) {
                // Loose rounds go in first, and a spare is opened only when they run out. With
                // magazines of 30, 10 loaded, 5 loose and 1 spare, the 5 bring it to 15, then the
                // spare supplies 15 and leaves 15 loose.
                if (s.loose < 1) {
                    if (s.mags == 0) break;
                    if (s.mags > 0) s.mags -= 1;
                    s.loose = s.mag_size;
                    continue;
                }
                const int take = std::min(s.mag_size - s.rounds, s.loose);
                s.rounds += take;
                s.loose -= take;
            }
            s.muzzle.current = s.muzzle.first;
            const int cue = arms_slot_record(s).reload_sound;
            if (cue >= 0) {
                Vec3 p;
                if (arms_slot_muzzle_pos(p, s)) snd_se_play_at(cue, &p, 80.0f, 1.0f, 0.0f, false);
            }
            s.reloaded = 1;
            s.reload_state = 0;
            u.flags &= ~aflag::PILOT_RELOAD;
        }
    }
}

// Draws energy from the slot's gauge, which runs from 0 to 1. With raw set, amount is the share of
// the gauge to take; otherwise it multiplies a rate chosen by group and charge level.
void arms_slot_use_energy(ArmsUnit& u, ArmsSlot& s, float amount, bool raw, bool use_params) {
    arms_unit_wake(u);
    const float dt = arms_dt();
    const int level = arms_level_variant(s.charge_level);
    const ArmsRecord& L = get_arms_record_for_level(level, s.arms_id);
    const float* p = get_arms_params(s.arms_id, arms_uses_alternate(s.arms_id, level));
    // Turns a duration into the share of the gauge per frame. A duration that is zero or shorter
    // than a frame uses the fallback, which avoids dividing by zero.
    auto frames_inv = [](float seconds, float fallback) {
        int f = trunc_i(seconds * kFrameRate);
        if (std::fabs(seconds) < 1e-5f || f == 0) f = trunc_i(kFrameRate * fallback);
        return 1.0f / float(f);
    };
    float g = frames_inv(L.energy_use_time, 10.0f);
    const int D = L.energy_empty_delay > 0 ? trunc_i(L.energy_empty_delay * kFrameRate) : trunc_i(kFrameRate * 30.0f);
    const int grp = arms_slot_group(s), id = s.arms_id;
    // o carries the frame-time scale. Groups whose cost is a fixed amount per call set it to 1, so
    // that cost does not vary with the frame rate.
    float o = dt;
    switch (grp) {
    case 27:
        if (use_params && ((id >= 772 && id <= 774) || id == 939)) g = p[1], o = 1;
        break;
    case 28: case 41: case 67:
        o = 1;
        // Here energy_use_time acts as a number of uses, not seconds: a value of 4 takes a quarter
        // of the gauge per call when amount is 1.
        if (std::fabs(L.energy_use_time) >= 1e-5f) g = 1.0f / L.energy_use_time;
        break;
    case 32:
        if (use_params) g *= p[4] > 0 ? p[4] : 3.0f;
        break;
    case 51: case 76:
        if (use_params) g = p[4], o = 1;
        break;
    case 57:
        if (use_params) g = p[1], o = 1;
        break;
    case 59:
        if (use_params && ((id >= 288 && id <= 290) || (id >= 941 && id <= 943) || id == 963 || id == 998))
            g = p[0], o = 1;
        break;
    case 74: case 105:
        if (use_params) g *= p[2] > 0 ? p[2] : 3.0f;
        break;
    case 89:
        if (use_params) g = p[2], o = 1;
        break;
    default: break;
    }
    const float t = raw ? amount : o * g * amount;
    const float before = s.gauge;
    if (s.gauge > 0) u.flags |= aflag::GAUGE_DRAWN;
    s.gauge -= t;
    if (s.gauge <= 0) {
        s.gauge = 0;
        // The delay starts only when the gauge goes from above zero to empty. Further draws on an
        // empty gauge do not restart it.
        if (before > 0) {
            s.gauge_delay = float(D);
            u.flags |= aflag::GAUGE_EVT2;
        }
    }
    const int link = linked_gauge(id);
    if (link == ARMS_NONE) return;
    ArmsSlot* ls = nullptr;
    // The linked weapon is looked up under the same owner id and loses the same share t, whatever
    // its own rates are.
    ArmsUnit* lu = arms_unit_find_by_muzzle(&ls, u.owner_id, link, 0);
    if (!lu || !ls) return;
    if (ls->gauge > 0) lu->flags |= aflag::GAUGE_DRAWN;
    ls->gauge -= t;
    if (ls->gauge <= 0) {
        ls->gauge = 0;
        if (before > 0) {
            const ArmsRecord& LL = get_arms_record_for_level(arms_level_variant(ls->charge_level), ls->arms_id);
            ls->gauge_delay = LL.energy_empty_delay > 0 ? float(trunc_i(LL.energy_empty_delay * kFrameRate)) : float(D);
            lu->flags |= aflag::GAUGE_EVT2;
        }
    }
}

void arms_slot_recover_energy(ArmsUnit& u, ArmsSlot& s) {
    arms_unit_wake(u);
    const ArmsRecord& L = get_arms_record_for_level(arms_level_variant(s.charge_level), s.arms_id);
    int f = trunc_i(L.energy_recover_time * kFrameRate);
    if (std::fabs(L.energy_recover_time) < 1e-5f || f == 0) f = trunc_i(kFrameRate * 10.0f);
    const float g = 1.0f / float(f);
    // Nothing is regained while gauge_delay is running; the equipment step counts that delay down
    // and refills the gauge when it ends.
    s.gauge += u.recharge_scale * arms_dt() * (s.gauge_delay > 0 ? 0.0f : g);
    if (s.gauge > 1.0f) s.gauge = 1.0f;
}

static int slot_limit(const ArmsUnit& u) {
    return (u.flags & aflag::EXTRA_SLOT) ? 7 : std::min(u.slot_count, 6);
}
// The extra slot sits at index 6 whatever slot_count is. A unit with 2 slots and EXTRA_SLOT covers
// indices 0, 1 and 6, so loops up to slot_limit must use this test to skip the gap.
static bool slot_included(const ArmsUnit& u, int i) { return i < u.slot_count || (i == 6 && (u.flags & aflag::EXTRA_SLOT)); }

// Heat that reaches 1 starts the overheat timer, and the slot stays blocked until it runs out,
// when heat drops straight to 0. Below 1, heat falls gradually while the weapon rests.
void arms_unit_heat_step(ArmsUnit& u) {
    const float dt = arms_dt();
    float e = 1.0f;
    // The owner's assembly is read only for a unit with a heat slot: most units have none,
    // and the copy is the dearest part of a unit's frame.
    bool have_e = false;
    for (int i = 0; i < slot_limit(u); ++i) {
        if (!slot_included(u, i)) continue;
        ArmsSlot& s = u.slots[i];
        if (!(s.flags & 0x100000)) continue;
        if (!have_e) {
            RobotAssembly tmp;
            if (const RobotAssembly* a = owner_assembly(u.owner, tmp)) e = a->heat_time_mul;
            have_e = true;
        }
        const ArmsRecord& R = arms_slot_record(s);
        const bool cur = &s == u.current;
        if (s.heat >= 1.0f) {
            s.heat = 1.0f;
            // Heat stays at 1 throughout the overheat, so without this test the timer and sound
            // would restart on every call.
            if (s.overheat_timer < 1) {
                s.overheat_timer = trunc_i(R.overheat_time * kFrameRate * e);
                Vec3 p;
                if (arms_slot_muzzle_pos(p, s)) snd_se_play_at(66133, &p, 80.0f, 1.0f, 0.0f, false);
            }
        }
        if (s.overheat_timer > 0) {
            s.overheat_timer = std::max(0, s.overheat_timer - arms_ticks());
            if (s.overheat_timer < 1) s.heat = 0;
            if (cur) u.pending_shots = 0;
            continue;
        }
        if (s.heat <= 0) continue;
        const bool busy = cur && ((s.mode == 5 && s.spin >= 1) || (u.flags & aflag::HELD) || s.shot_timer > 0);
        const int cf = trunc_i(R.cool_time * kFrameRate);
        // FIRED_NOW stops cooling for every slot of the unit, whereas busy concerns only the
        // current one. Full heat takes cool_time times the assembly's multiplier to vanish: 2 s at
        // 1.5 takes 3 s.
        if (busy || (u.flags & aflag::FIRED_NOW) || R.cool_time <= 0 || cf == 0 || e == 0) continue;
        s.heat = std::max(0.0f, s.heat - dt / (float(cf) * e));
    }
}

void arms_unit_spin_down_step(ArmsUnit& u) {
    for (int i = 0; i < slot_limit(u); ++i) {
        if (!slot_included(u, i)) continue;
        ArmsSlot& s = u.slots[i];
        // The selected weapon keeps its spin while held, but an overheated one slows down even
        // then.
        if (&s == u.current && (u.flags & aflag::HELD) && s.overheat_timer < 1) continue;
        if (s.spin != 0) s.spin = std::max(0.0f, s.spin - s.spin_down_step * arms_dt());
    }
}

void arms_unit_charge_lock_step(ArmsUnit& u) {
    for (int i = 0; i < slot_limit(u); ++i)
        if (slot_included(u, i) && u.slots[i].charge_lock > 0)
            u.slots[i].charge_lock = std::max(0, u.slots[i].charge_lock - arms_ticks());
}

namespace {
uint32_t equip_bit(int group) {
    switch (group) {
    case 26: return 0x4;
    case 27: return 0x100;
    case 29: return 0x2;
    case 39: return 0x8;
    case 55: return 0x10;
    case 66: return 0x20;
    case 74: return 0x80;
    // Groups without a bit give 0, so clearing the complement in the owner's flags leaves them
    // unchanged.
    default: return 0;
    }
}
}  // namespace

// Switches off every slot of the group without touching the gauges. True means a unit was there,
// not that any slot matched.
bool arms_unit_end_group(ArmsUnit* const* holder, int group) {
    arms_unit_wake(holder);
    if (!holder || !*holder) return false;
    ArmsUnit& u = **holder;
    for (int i = 0; i < u.slot_count; ++i)
        if (arms_slot_group(u.slots[i]) == group) u.slots[i].state_on = 0;
    if (group == 66) u.flags &= ~aflag::ZOOM;
    if (PlayerWork* w = arms_owner_is_player(u.owner) ? get_player_work(u.owner) : nullptr)
        w->flags2 &= ~equip_bit(group);
    return true;
}

// Ends every equipment state. Spin-type slots come back at full spin; their spin-up
// rate is kept (clearing it, as the original did, left a weapon that never spun up again
// once it had spun down).
void arms_unit_end_equipment(ArmsUnit& u) {
    arms_unit_wake(u);
    PlayerWork* w = arms_owner_is_player(u.owner) ? get_player_work(u.owner) : nullptr;
    for (int i = 0; i < 6; ++i) {
        ArmsSlot& s = u.slots[i];
        s.spin = 1.0f;
        if (s.state_on) {
            s.state_on = 0;
            // One mask clears the bits of groups 26, 27, 29, 39, 66 and 74 together, whichever
            // slot was on; the bit of group 55 is not among them.
            if (w) w->flags2 &= ~(0x2u | 0x4u | 0x8u | 0x20u | 0x80u | 0x100u);
        }
    }
    if (u.flags & aflag::STRIKE) arms_behave(ArmsBehaviour::SpecialEnd, u);
    u.special_cooldown = 0;
}

// Order matters here: active equipment drains first, then empty-gauge delays run, then gauges
// recover, and GAUGE_DRAWN is cleared last because recovery depends on it. For an owner not
// controlled here, only the opening flags and the cooldown are updated.
void arms_unit_equipment_step(ArmsUnit& u) {
    u.flags &= ~(0x2000u | aflag::GAUGE_EVT1);
    u.flags |= aflag::SPECIAL_READY;
    if (u.special_cooldown > 0) u.special_cooldown = std::max(0, u.special_cooldown - arms_ticks());
    if (!arms_owner_here(u.owner)) return;
    PlayerWork* w = arms_owner_is_player(u.owner) ? get_player_work(u.owner) : nullptr;
    for (int i = 0; i < u.slot_count; ++i) {
        ArmsSlot& s = u.slots[i];
        const int g = arms_slot_group(s);
        if (!s.state_on || !(g == 26 || g == 27 || g == 29 || g == 39 || g == 66 || g == 74)) continue;
        // The check comes before the drain, so equipment whose gauge empties below stays on until
        // a later call finds it at zero.
        if (s.gauge <= 0) {
            s.state_on = 0;
            if (w) w->flags2 &= ~equip_bit(g);
            continue;
        }
        if (g != 26) arms_slot_use_energy(u, s, 1.0f, false, false);
        u.flags |= 0x2000;
    }
    // Moves the emptied event from GAUGE_EVT2 to GAUGE_EVT1, which lasts until the next call
    // clears it at the top.
    if (u.flags & aflag::GAUGE_EVT2) u.flags |= aflag::GAUGE_EVT1;
    u.flags &= ~aflag::GAUGE_EVT2;
    if (u.flags & aflag::GAUGE_DRAWN) u.special_cooldown = trunc_i(kFrameRate * 0.5f);
    for (int i = 0; i < u.slot_count; ++i) {
        ArmsSlot& s = u.slots[i];
        if (s.gauge_delay <= 0) continue;
        s.gauge_delay -= u.recharge_scale * arms_dt();
        if (i == 3) u.flags &= ~aflag::SPECIAL_READY;
        // An emptied gauge comes back full in one jump when its delay ends, instead of climbing
        // from zero. While slot 3 is waiting, and on the call that ends the wait, SPECIAL_READY
        // stays off.
        if (s.gauge_delay <= 0) {
            s.gauge = 1.0f;
            s.gauge_delay = 0;
        }
    }
    for (int i = 0; i < u.slot_count; ++i) {
        ArmsSlot& s = u.slots[i];
        if (s.gauge >= 1.0f) continue;
        const int g = arms_slot_group(s);
        // hold blocks recovery while the weapon is in use. What counts as use depends on the
        // group: energy drawn this step, the equipment switched on, or a strike under way. Other
        // groups also wait out the half-second cooldown after the last draw.
        bool hold;
        if (g == 26)
            hold = (u.flags & aflag::GAUGE_DRAWN) != 0;
        else if (g == 27 || g == 29 || g == 39 || g == 66 || g == 74 || g == 112)
            hold = s.state_on != 0;
        else if (g == 28 || g == 41 || g == 67 || g == 80)
            hold = (u.flags & aflag::STRIKE) != 0;
        else
            hold = (u.flags & aflag::GAUGE_DRAWN) || u.special_cooldown > 0;
        if (!hold) arms_slot_recover_energy(u, s);
    }
    u.flags &= ~aflag::GAUGE_DRAWN;
}
