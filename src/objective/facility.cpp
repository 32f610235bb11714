// Recon facilities: building them from the stage's rows, their per-frame display, sounds
// and target-info entry, their release, and the capture notice.
#include "objective/facility.h"

#include <cmath>
#include <cstdio>

#include "base/mtxstack.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "hud/feed.h"
#include "hud/hud_services.h"
#include "model/scnobj.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_model.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "model/colworld.h"
#include "stage/scene.h"

using namespace objective_detail;

namespace {

constexpr float kRange = 80.0f;
constexpr int kTgifKind = 19;

// With no local player, player 0's team decides which side counts as the own one.
int own_team() {
    return get_player_team(has_local_player() ? get_local_player_index() : 0);
}

void show_root(uint32_t model, bool on) {
    OsoInstance* inst = model ? oso_get_instance(model) : nullptr;
    OsoNode* node = inst ? oso_get_node(0, inst) : nullptr;
    if (!node) return;
    if (on) node->flags &= ~OSON_HIDDEN;
    else node->flags |= OSON_HIDDEN;
}

void place(uint32_t model, const Vec3& pos, const Vec3& rot) {
    if (model) oso_set_node_transform(0, model, &pos, &rot, nullptr);
}

// The pose through the ridden object's matrix; false when it does not apply (the pose stays).
bool follow_object(ReconFacility& f) {
    if (f.attach_object == -1) return false;
    Mat4 m;
    if (!objective_detail::object_matrix(f.attach_object, m)) return false;
    // The base pose is an offset in the object's space and stays unchanged; pos and rot are worked
    // out from it anew each time, so no error adds up from update to update.
    mat_translate(m, f.base_pos.x, f.base_pos.y, f.base_pos.z);
    mat_rot_zyx(m, f.base_rot.x, f.base_rot.y, f.base_rot.z);
    f.pos = {m.m[3], m.m[7], m.m[11]};
    mtx_get_euler_zyx(&m, &f.rot);
    return true;
}

void place_body(const ReconFacility& f) {
    ColBody** slot = f.model ? oso_get_collision_slot(f.model) : nullptr;
    if (slot && *slot) colbody_set_matrix(&f.pos, &f.rot, slot);
}

// 2u is tested first, so a row with both bits set, 3, belongs to side 1.
int initial_owner(uint32_t flags) { return (flags & 2u) ? 1 : (flags & 1u) ? 0 : -1; }

}  // namespace

const char* facility_name(int n) {
    static const char* const kNames[] = {"索敵施設α", "索敵施設β", "索敵施設γ", "索敵施設δ",
                                          "索敵施設ε", "索敵施設ζ", "索敵施設η", "索敵施設Θ"};
    return n >= 0 && n < FACILITY_MAX ? kNames[n] : "索敵施設ι";
}

void facility_build_all(StageInfoTaskWork& w) {
    int stage = scn_current_stage();
    // A stage number out of range falls back to the definitions of stage 0.
    if (stage < 0 || stage >= CTPT_STAGE_COUNT) stage = 0;
    const CtptStageData& data = ctpt_stage_data(stage);
    w.facility_count = 0;
    for (const FacilityRow& row : data.facilities) {
        // A row with all flag bits set ends the list, as does a full table. Object 0 means none
        // and becomes -1, the value follow_object tests for.
        if (row.flags == 0xFFFFFFFFu || w.facility_count >= FACILITY_MAX) break;
        const int32_t object = row.object != 0 ? row.object : -1;
        facility_create(w.facility_count, w.facilities[w.facility_count], initial_owner(row.flags), row.radius,
                        row.pos, row.rot, object);
        ++w.facility_count;
    }
}

void facility_create(int n, ReconFacility& f, int owner, float radius, const Vec3& pos, const Vec3& rot,
                     int32_t object) {
    // The record is reset without releasing anything, so models and loops from an earlier use must
    // have gone through facility_free_all first.
    f = ReconFacility{};
    // Facility 3 asks for entry 23 and gets the handle 0xC1800003, which the update and the
    // release use again for its target info.
    f.objective = 20 + n;
    stage_info_init_entry(owner, &f.objective);
    f.handle = 0xC1800000u | uint32_t(n);
    // A radius that is negative, infinite or not a number becomes 0, and facility_at then finds
    // nobody inside.
    f.radius = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
    const StageInfoEntry* e = stage_info_entry(f.objective);
    f.shown_gauge = e ? e->gauge : 0.0f;
    // Starting from the initial owner keeps the first facility_update from seeing a change and
    // playing a cue, as long as the entry agrees.
    f.shown_owner = owner == 0 || owner == 1 ? owner : -1;
    f.attach_object = object;
    f.pos = f.base_pos = pos;
    f.rot = f.base_rot = rot;
    // The ridden pose has to be known before the models below are created with it.
    follow_object(f);
    f.model = oso_create(FACILITY_OBJ_MAIN, &f.pos, &f.rot);
    if (f.model) {
        oso_play_motion(f.shown_owner >= 0 ? "default0" : "stop0", f.model, oso_get_motion_speed(f.model));
        place_body(f);
        if (ColBody** slot = oso_get_collision_slot(f.model); slot && *slot) colbody_set_owner(slot, f.handle);
    }
    f.ring_model = oso_create(CTPT_OBJ_RING, &f.pos, &f.rot);
    if (f.ring_model) {
        oso_restart_motion(f.ring_model, 1.0f);
        // A radius of 25 scales the ring by 2.5 across and leaves its height alone; the burst uses
        // the same rule.
        const Vec3 s{f.radius * 0.1f, 1.0f, f.radius * 0.1f};
        if (const int ring = oso_find_node_exact(f.ring_model, "RING")) oso_set_node_transform(ring, f.ring_model, nullptr, nullptr, &s);
        if (const int fast = oso_find_node_exact(f.ring_model, "FASTRING"))
            if (OsoNode* node = oso_get_node(fast, oso_get_instance(f.ring_model))) node->flags |= OSON_HIDDEN;
    }
    hud_target_set(kTgifKind, int(f.handle), TgifData{});
}

void facility_update(ReconFacility& f) {
    const StageInfoEntry* s = stage_info_entry(f.objective);
    const int owner = s ? s->owner : -1;
    const float gauge = s ? s->gauge : 0.0f;
    const int own = own_team();
    const bool visible = game_cutscene_objects_visible();
    // 1. Riding a stage object.
    if (follow_object(f)) {
        place(f.model, f.pos, f.rot);
        place_body(f);
    }
    // 2. The main motion switches only at its end.
    if (f.model && !oso_is_motion_playing(f.model)) {
        const char* name = owner >= 0 ? "default0" : "stop0";
        oso_play_motion(name, f.model, oso_get_motion_speed(f.model));
        float start = 0, end = 0;
        if (oso_get_motion_range(f.model, name, &start, &end)) {
            // The new motion starts slightly advanced. The frame step is cut to a whole number, so
            // 2.5 gives 2/60 past the start, capped at the end.
            float t = start + float(int(frame_step_scale > 0.0f ? frame_step_scale : 1.0f)) / 60.0f;
            oso_set_motion_time(f.model, t > end ? end : t);
        }
    }
    // 3. Owner colour and visibility.
    if (f.model) oso_set_material_scale(f.model, owner < 0 ? 2 : owner != own ? 1 : 0, 1.0f);
    show_root(f.model, visible);
    // 4-5. The ring's tint.
    float t[4], c[4];
    objective_tint(gauge, own, t);
    objective_side_colour(gauge, own, c);
    if (f.ring_model) {
        place(f.ring_model, f.pos, f.rot);
        OsoColourAnim m;
        objective_tint_material(t, m);
        oso_set_material(f.ring_model, m);
        show_root(f.ring_model, visible);
    }
    // 6. Burst when the gauge arrives at a side.
    if (!f.burst_model) {
        // shown_gauge is the last update's value, so the burst starts on arrival at 1 or -1 and
        // not while the gauge rests there. The tolerance of 1e-5 absorbs rounding.
        if (gauge != f.shown_gauge && std::fabs(std::fabs(gauge) - 1.0f) < 1e-5f) {
            f.burst_model = oso_create(CTPT_OBJ_BURST, &f.pos, &f.rot);
            if (f.burst_model) {
                const Vec3 sc{f.radius * 0.1f, 1.0f, f.radius * 0.1f};
                oso_set_node_transform(0, f.burst_model, nullptr, nullptr, &sc);
                oso_set_tint(c, f.burst_model);
                oso_restart_motion(f.burst_model, 1.0f);
            }
        }
    } else {
        place(f.burst_model, f.pos, f.rot);
        // The handle returns to 0 once the motion has ended, which allows the next burst; while
        // one plays, a new arrival creates no second.
        if (!oso_get_instance(f.burst_model) || !oso_is_motion_playing(f.burst_model)) {
            oso_destroy(&f.burst_model);
            f.burst_model = 0;
        } else {
            oso_set_tint(c, f.burst_model);
        }
    }
    // 7. Target info.
    TgifData d;
    d.team = owner;
    d.scale = 1.0f;
    d.flags = 4u;
    hud_target_update(kTgifKind, int(f.handle), d);
    // 8. Sounds.
    if (owner >= 0) {
        if (!f.loop_sound) f.loop_sound = loop_start(67201, f.pos, kRange, 1.0f);
        loop_move(f.loop_sound, f.pos, kRange, 1.0f);
    } else {
        loop_stop(f.loop_sound);
    }
    const bool quiet = cutscene_playing();
    if (!quiet) {
        // Only steps between owned and neutral sound; a change straight from side 0 to side 1
        // plays neither cue. In a cutscene the cue is lost, since shown_owner moves on below all
        // the same.
        if (owner < 0 && f.shown_owner >= 0) play_cue(67202, f.pos);
        if (owner >= 0 && f.shown_owner < 0) play_cue(67203, f.pos);
    }
    // 9.
    f.shown_gauge = gauge;
    f.shown_owner = owner;
}

void facility_free_all(StageInfoTaskWork& w) {
    for (int n = 0; n < w.facility_count && n < FACILITY_MAX; ++n) {
        ReconFacility& f = w.facilities[n];
        hud_target_clear(kTgifKind, int(f.handle));
        if (f.model) oso_destroy(&f.model);
        if (f.ring_model) oso_destroy(&f.ring_model);
        if (f.burst_model) oso_destroy(&f.burst_model);
        f.model = f.ring_model = f.burst_model = 0;
        loop_stop(f.loop_sound);
    }
    // With the count at 0, facility_get_record refuses every index, so the released records cannot
    // be reached through it.
    w.facility_count = 0;
}

ReconFacility* facility_get_record(int n) {
    StageInfoTaskWork* w = stage_info_work();
    if (!w || n < 0 || n >= w->facility_count) return nullptr;
    return &w->facilities[n];
}

// Takes the front of the owner's list; without an entry or an owning side there is no list to look
// in, hence -1.
int facility_first_occupant(const ReconFacility& f) {
    const StageInfoEntry* e = stage_info_entry(f.objective);
    if (!e || (e->owner != 0 && e->owner != 1)) return -1;
    const std::vector<int>& l = e->occupants[e->owner];
    return l.empty() ? -1 : l.front();
}

void facility_post_capture_notice(int n) {
    const ReconFacility* f = facility_get_record(n);
    if (!f) return;
    const StageInfoEntry* e = stage_info_entry(f->objective);
    // A facility that turned neutral, or whose owner has nobody inside, gets no notice.
    if (!e || e->owner < 0) return;
    const int player = facility_first_occupant(*f);
    if (player < 0) return;
    char text[256];
    // The text names only the facility; the player is handed over separately.
    std::snprintf(text, sizeof text, "が%s%s", facility_name(n), "を占拠");
    hud_post_event_line(text, nullptr, player, -1, 0, n);
}

// The first match in table order wins where ranges overlap. The edge itself is outside, and a
// radius of 0 matches nothing, not even the exact centre.
int facility_at(const StageInfoTaskWork& w, const Vec3& pos) {
    for (int j = 0; j < w.facility_count && j < FACILITY_MAX; ++j) {
        const ReconFacility& f = w.facilities[j];
        const float dx = pos.x - f.pos.x, dy = pos.y - f.pos.y, dz = pos.z - f.pos.z;
        if (f.radius * f.radius > dx * dx + dy * dy + dz * dz) return j;
    }
    return -1;
}
