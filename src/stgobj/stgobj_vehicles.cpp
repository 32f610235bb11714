// Vehicle spawns of the stage layout: each places one machine's vehicle (held back until its
// appearance condition when the layout asks), notes when it is destroyed and brings it back
// at its place once its respawn time has run out, on the master cabinet.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "field/machine.h"
#include "hud/hud_services.h"
#include "objective/vehicle.h"
#include "player/player.h"
#include "stage/scnenv_data.h"
#include "stgobj/stgobj_internal.h"
#include "ui2d/layout_file.h"

namespace {

constexpr float kFrameRate = 60.0f;

// A non-finite value reads as 0, so a damaged row cannot put NaN into a position or a time. The
// copy also lets the field sit at any alignment.
float f32_at(const uint8_t* p, uint32_t at) {
    float v;
    std::memcpy(&v, p + at, 4);
    return std::isfinite(v) ? v : 0.0f;
}
int32_t i32_at(const uint8_t* p, uint32_t at) {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Gives null for an index outside the list or for rows under 48 bytes; the last field read, at
// offset 44, ends exactly there. Callers must test for null before reading a field.
const uint8_t* layout_of(const StgObjWork& w, int n) {
    const LayoutList l = layout_stage_list(w.stage_id, 4);
    return n >= 0 && uint32_t(n) < l.count && l.entry_size >= 48 ? l.entries + size_t(n) * l.entry_size : nullptr;
}

bool master_here() { return player_master_here(); }

void mark_presence(StgObjWork& w, uint32_t key) {
    const int type = machine_key_type(key);
    if (type == 5) w.vehicle_presence |= 0x10u;
    if (type == 9) w.vehicle_presence |= 0x20u;
}

// Any one condition is enough: a team gauge at half or less (bit 1), the timer fraction at a
// quarter or more (bit 2), or the row's own time passed. With a time of 90, the last test holds
// once the timer reads above 90 seconds; a time of 0 switches it off.
bool appears_now(const uint8_t* r) {
    const uint32_t cond = uint32_t(i32_at(r, 28));
    const float appear = f32_at(r, 36);
    if ((cond & 1u) && (hud_team_gauge(0) <= 0.5f || hud_team_gauge(1) <= 0.5f)) return true;
    if ((cond & 2u) && scn_timer_fraction() >= 0.25f) return true;
    return appear >= 0.00001f && appear < scn_timer_seconds();
}

}  // namespace

// Only the records are made here, one per layout row. Their machines come later, from
// stgobj_vehicle_spawns_create, once the vehicle manager and machine task exist.
void stgobj_vehicles_build(StgObjWork& w) {
    w.vehicle_spawns.clear();
    w.vehicle_presence = 0;
    const LayoutList l = layout_stage_list(w.stage_id, 4);
    if (l.entry_size < 48) return;
    for (uint32_t i = 0; i < l.count; ++i) {
        StgVehicleSpawn s;
        s.index = int32_t(i);
        w.vehicle_spawns.push_back(s);
    }
}

// Runs on each update that finds both tasks, so it must be repeatable: a spawn that already has a
// key is at most resent, and one still at -1 is tried again.
void stgobj_vehicle_spawns_create(bool announce) {
    StgObjWork* w = stgobj_work();
    if (!w || !vehicle_manager() || !machine_task_work()) return;
    for (StgVehicleSpawn& s : w->vehicle_spawns) {
        if (s.vehicle_key != -1) {
            // A late master sends the vehicles made before its announcement again.
            if (announce) machine_resend_state(uint32_t(s.vehicle_key));
            continue;
        }
        const uint8_t* r = layout_of(*w, s.index);
        if (!r) continue;
        const int kind = i32_at(r, 24);
        if (kind < 0 || kind >= VEHICLE_TYPES) continue;  // a bad row places nothing
        const uint32_t cond = uint32_t(i32_at(r, 28));
        // A row with bit 1 or an appearance time starts held back. It is still spawned now, but
        // with the last argument true, and its state stays 0 until appears_now lets it in.
        s.present = !(cond & 1u) && !(f32_at(r, 36) >= 0.00001f);
        const int32_t link = i32_at(r, 44);
        const int32_t owner = link != 0 && link != -1 ? stgobj_owner_by_link(link) : -1;
        const Vec3 pos{f32_at(r, 0), f32_at(r, 4), f32_at(r, 8)};
        const Vec3 rot{f32_at(r, 12), f32_at(r, 16), f32_at(r, 20)};
        const uint32_t key = vehicle_spawn_stage(pos, rot, kind, s.index, f32_at(r, 40), announce, owner, !s.present);
        s.vehicle_key = key == 0xFFFFFFFFu ? -1 : int32_t(key);
        if (s.vehicle_key != -1 && s.present) {
            s.state = 1;
            mark_presence(*w, key);
        }
    }
}

// Frames left until the vehicle shows up, or 0 when nothing is being counted. Before first
// appearance it comes from the stage timer: a time of 90 with the timer at 60 gives 30 * 60 =
// 1800.
int stgobj_vehicle_spawn_countdown(int n) {
    const StgObjWork* w = stgobj_work();
    if (!w || n < 0 || n >= int(w->vehicle_spawns.size())) return 0;
    const StgVehicleSpawn& s = w->vehicle_spawns[size_t(n)];
    const uint8_t* r = layout_of(*w, s.index);
    if (!r) return 0;
    if (s.state == 0) {
        const float appear = f32_at(r, 36);
        if (appear < 0.00001f) return 0;
        const float frames = (appear - scn_timer_seconds()) * kFrameRate;
        // The cap keeps the float inside int range, since converting a larger one is undefined.
        return frames > 0 ? int(std::fmin(frames, 2.0e9f)) : 0;
    }
    return s.present ? 0 : std::max(0, s.respawn_frames);
}

void stgobj_vehicles_update(StgObjWork& w) {
    // The announcement waits for the vehicle code (it would be spent on nothing).
    if (vehicle_manager() && machine_task_work()) stgobj_vehicle_spawns_create(stgobj_master_announce(0x04, 0x08));
    if (!machine_task_work()) return;
    const float fstep = stgobj_frame_step();
    // Whole frames only, and at least one, so a countdown cannot stall: 2.5 counts as 2 and 0.4 as
    // 1.
    const int step = fstep >= 1.0f ? int(fstep) : 1;
    for (StgVehicleSpawn& s : w.vehicle_spawns) {
        if (s.vehicle_key == -1) continue;
        const uint32_t key = uint32_t(s.vehicle_key);
        MachineRef h = machine_ref_none();
        const uint8_t* r = layout_of(w, s.index);
        if (!r || !machine_find(key, h)) continue;
        const float life = machine_get_life_ratio(h);
        const float respawn = f32_at(r, 40);
        if (s.state == 0) {
            if (!appears_now(r)) continue;
            if (Vehicle* v = vehicle_find(key)) {
                // The flag has to be tested before it is cleared below, so the fade starts only
                // for a vehicle that was really held back.
                if (v->flags & VF_SUPPRESSED) v->revive_fade = 120;
                v->flags &= ~VF_SUPPRESSED;
            }
            machine_set_inactive(key, 0);
            s.state = 1;
            s.present = 1;
            mark_presence(w, key);
        } else if (!s.present) {
            // Life above zero ends the wait whatever the countdown says. This is also how a
            // cabinet that is not the master leaves this state, as it never warps the vehicle
            // itself.
            if (life > 0) {
                s.present = 1;
            } else if (s.respawn_frames > 0) {
                // May step below zero, for instance from 1 to -1 with a step of 2; the test above
                // and the clamp in stgobj_vehicle_spawn_countdown both allow for that.
                s.respawn_frames -= step;
            } else if (master_here()) {
                const Vec3 pos{f32_at(r, 0), f32_at(r, 4), f32_at(r, 8)};
                const Vec3 rot{f32_at(r, 12), f32_at(r, 16), f32_at(r, 20)};
                const uint32_t made = vehicle_warp(pos, key, rot);
                // The warp can answer with a different key, which later lookups must use. On
                // failure the old key stays, and a vehicle still without life is counted as
                // destroyed on the next update, restarting its wait.
                if (made != 0xFFFFFFFFu) s.vehicle_key = int32_t(made);
                s.present = 1;
                mark_presence(w, made != 0xFFFFFFFFu ? made : key);
            }
        } else if (life <= 0) {
            s.present = 0;
            // Seconds to frames: 20 becomes 1200. A negative time counts as 0, so the master warps
            // the vehicle on the next update.
            s.respawn_frames = int(std::fmin(std::fmax(respawn, 0.0f) * kFrameRate, 2.0e9f));
        }
    }
}

// Drops the records and presence bits only; the vehicles themselves are not destroyed here.
void stgobj_vehicles_free(StgObjWork& w) {
    w.vehicle_spawns.clear();
    w.vehicle_presence = 0;
}
