// Ports (list word 5: places tied to a control point and perhaps a vehicle spawn) and marker
// posts (list word 6: they create the stage's markers): their instances, team colours,
// effect levels, visibility and bodies.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/gameflow.h"
#include "effect/efc_core.h"
#include "effect/effect_manager.h"
#include "field/marker.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "objective/ctpt_query.h"
#include "stgobj/stgobj_internal.h"
#include "stgobj/stgobj_world.h"
#include "ui2d/layout_file.h"

namespace {

// Builds ports and marker posts from two layout lists and keeps both as StgPort entries in the
// shared StgObjWork. Each update first works out an entry's team, colour set and effect level,
// then frame_common passes them to the model, the target display, the effect and the collision
// body. Ports take their team from a control point and their level from a vehicle spawn's
// countdown; posts use their marker and a timer set from outside. Vehicle spawns have to exist
// before the build, which searches them for the nearest match once.
constexpr float kFrameRate = 60.0f;


// The target display's entry: the team, full scale and the layout flags.
StgTarget tgif_data(const StgPort& p) {
    // Needs layout and tgif_kind set beforehand, as the kind decides where the flags lie: offset
    // 24 for ports (5), 32 for posts.
    StgTarget d;
    d.team = p.team;
    d.flags = uint32_t(stg_rec_i32(p.layout, p.tgif_kind == 5 ? 24 : 32));
    return d;
}

// Does the part common to both kinds; the caller still has to fill in the point, the spawn and the
// target kind.
StgPort make(const uint8_t* r, int index, uint32_t model, int mode) {
    StgPort p;
    p.layout = r;
    p.index = index;
    const Vec3 pos = stg_rec_vec(r, 0), rot{0, stg_rec_f32(r, 12), 0};
    p.oso_handle = oso_create(model, &pos, &rot);
    oso_play_motion("default0", p.oso_handle, 0.0f);
    // One owner value is shared by all ports and posts, with no index in it.
    if (ColBody** b = oso_get_collision_slot(p.oso_handle))
        if (*b) colbody_set_owner(b, 0x70000000u);
    // The vents' effect: its state is the object's level, touched lights the light node.
    EfcPortArgs a;
    a.type = mode;
    a.instance = p.oso_handle;
    a.pos = pos;
    p.effect = efc_port_spawn(a);
    return p;
}

// 2 neutral (no team), 1 the other side, 0 this cabinet's side.
int colour_set_of(int team) {
    // Tested first, or a neutral place would count as the other side.
    if (team == -1) return 2;
    const int own = game_own_team();
    return team != own ? 1 : 0;
}

// Expects team, colour_set and effect_level to be up to date for this frame.
void frame_common(StgPort& p, bool hide) {
    oso_set_material_scale(p.oso_handle, p.colour_set, 1.0f);
    stgobj_target_update(p.tgif_kind, p.index, tgif_data(p));
    // Bit 0 reports a touch, bit 1 hiding.
    if (p.effect) efc_port_write(p.effect, p.effect_level, (p.touched ? 1u : 0u) | (hide ? 2u : 0u));
    // A touch lasts for one update; clearing it before the write above would lose it.
    p.touched = 0;
    if (OsoInstance* inst = oso_get_instance(p.oso_handle))
        if (OsoNode* root = oso_get_node(0, inst))
            root->flags = hide ? (root->flags | OSON_HIDDEN) : (root->flags & ~uint32_t(OSON_HIDDEN));
    if (ColBody** b = oso_get_collision_slot(p.oso_handle))
        if (*b) {
            // The body takes part only while the place is both shown and enabled; the flag is
            // changed only when it differs.
            const bool on = !hide && p.enabled;
            if (!on && !((*b)->flags & COL_DISABLED))
                colbody_set_flags(b, COL_DISABLED);
            else if (on && ((*b)->flags & COL_DISABLED))
                colbody_clear_flags(COL_DISABLED, b);
        }
}

void free_list(std::vector<StgPort>& v) {
    for (StgPort& p : v) {
        if (p.oso_handle) oso_destroy(&p.oso_handle);
        stgobj_target_clear(p.tgif_kind, p.index);
        if (p.effect) effect_kill_ref(&p.effect);
        p.effect = 0;
    }
    v.clear();
}

// Gives null for an index out of range; the pointer holds until the vector changes.
const StgPort* at(const std::vector<StgPort>& v, int n) { return n >= 0 && n < int(v.size()) ? &v[size_t(n)] : nullptr; }

// The markers of the marker posts (their index, position raised by 0.5, y rotation, the
// three parameters and flag bit 0).
void create_markers(StgObjWork& w) {
    // Can run more than once; each run replaces the stored marker ids.
    for (StgPort& p : w.posts) {
        const uint8_t* r = p.layout;
        const Vec3 pos = stg_rec_vec(r, 0);
        const bool flag = (uint32_t(stg_rec_i32(r, 32)) & 1) != 0;
        p.marker_id = int(marker_set(p.index & 0xFFFF, {pos.x, pos.y + 0.5f, pos.z}, {0, stg_rec_f32(r, 12), 0},
                                     stg_rec_f32(r, 20), stg_rec_f32(r, 24), flag ? 1 : 0, int(stg_rec_f32(r, 28))));
    }
}

}  // namespace

void stgobj_ports_build(StgObjWork& w) {
    const LayoutList ports = layout_stage_list(w.stage_id, 20);
    // The last port field read is at offset 24, so 28 bytes are needed. Shorter entries skip the
    // ports, but the posts are still built.
    if (ports.entry_size >= 28)
        for (uint32_t i = 0; i < ports.count; ++i) {
            const uint8_t* r = ports.entries + size_t(i) * ports.entry_size;
            const bool serves = (uint32_t(stg_rec_i32(r, 24)) & 1) != 0;
            StgPort p = make(r, int(i), serves ? 0x600e00 : 0x601100, 0);
            p.point_id = stg_rec_i32(r, 20);
            // Only ports with flag bit 0 look for a spawn; -1 keeps the effect level at 0 in the
            // update.
            p.spawn_index = serves ? stgobj_vehicle_spawn_near(stg_rec_vec(r, 0)) : -1;
            // Set before tgif_data, which picks the flags' offset by it.
            p.tgif_kind = 5;
            stgobj_target_set(5, p.index, tgif_data(p));
            w.ports.push_back(p);
        }
    const LayoutList posts = layout_stage_list(w.stage_id, 24);
    if (posts.entry_size >= 36)
        for (uint32_t i = 0; i < posts.count; ++i) {
            const uint8_t* r = posts.entries + size_t(i) * posts.entry_size;
            StgPort p = make(r, int(i), 0x601600, 1);
            p.point_id = stg_rec_i32(r, 16);
            const bool flag = (uint32_t(stg_rec_i32(r, 32)) & 1) != 0;
            // A single flagged post is enough to set this bit for the whole stage.
            if (flag) w.flags |= 2;
            p.tgif_kind = 11;
            stgobj_target_set(11, p.index, tgif_data(p));
            w.posts.push_back(p);
        }
    // Runs after the loop because it walks the finished list of posts.
    create_markers(w);
    stgobj_master_announce(0x100, 0x200);  // the markers just made are the announced ones
}

void stgobj_ports_update(StgObjWork& w) {
    // Comes before the posts' loop, so teams are read through the new marker ids.
    if (stgobj_master_announce(0x100, 0x200)) create_markers(w);  // a late master makes them again
    const bool hide = !game_cutscene_objects_visible();
    for (StgPort& p : w.ports) {
        p.team = p.point_id != -1 ? ctpt_get_point_team(p.point_id) : -1;
        p.colour_set = colour_set_of(p.point_id == -1 ? -1 : p.team);
        const int frames = p.spawn_index >= 0 ? stgobj_vehicle_spawn_countdown(p.spawn_index) : 0;
        // Level 2 is under 10 seconds and level 1 under 30, at 60 frames a second: 599 frames
        // gives 2, 1799 gives 1, and 1800 or a finished countdown gives 0.
        p.effect_level = frames <= 0 ? 0 : frames < int(10 * kFrameRate) ? 2 : frames < int(30 * kFrameRate) ? 1 : 0;
        frame_common(p, hide);
    }
    for (StgPort& p : w.posts) {
        p.team = p.marker_id != -1 ? marker_get_team(uint32_t(p.marker_id)) : -1;
        p.colour_set = colour_set_of(p.team);
        // The timer is only read here, not counted down; it changes through stgobj_set_countdown.
        const int frames = p.timer;
        // Same scheme as for ports, but level 1 starts below 20 seconds, or 1200 frames.
        p.effect_level = frames <= 0 ? 0 : frames < int(10 * kFrameRate) ? 2 : frames < int(20 * kFrameRate) ? 1 : 0;
        frame_common(p, hide);
    }
}

// Negative values are stored as 0, which means no countdown; an unknown index changes nothing.
void stgobj_set_countdown(int post_index, int frames) {
    StgObjWork* w = stgobj_work();
    if (!w) return;
    for (StgPort& p : w->posts)
        if (p.index == post_index) p.timer = std::max(frames, 0);
}

void stgobj_ports_free(StgObjWork& w) {
    free_list(w.ports);
    free_list(w.posts);
}

// Finds the first port of the team whose sphere meets the given one (s holds x, y, z and radius),
// or -1. The team is the one from the last update.
int stgobj_port_find(int team, const float s[4]) {
    const StgObjWork* w = stgobj_work();
    if (!w || !s) return -1;
    for (const StgPort& p : w->ports) {
        if (p.team != team) continue;
        const float dx = stg_rec_f32(p.layout, 0) - s[0], dy = stg_rec_f32(p.layout, 4) - s[1], dz = stg_rec_f32(p.layout, 8) - s[2];
        const float r = stg_rec_f32(p.layout, 16) + s[3];
        // Compares squares to avoid a root. Radii 5 and 2 give 49; an offset of (6, 0, 3) gives
        // 45, a hit.
        if (r * r >= dx * dx + dy * dy + dz * dz) return p.index;
    }
    return -1;
}

int stgobj_port_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->ports.size()) : 0;
}
const StgPort* stgobj_port(int n) {
    const StgObjWork* w = stgobj_work();
    return w ? at(w->ports, n) : nullptr;
}
int stgobj_post_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->posts.size()) : 0;
}
const StgPort* stgobj_post(int n) {
    const StgObjWork* w = stgobj_work();
    return w ? at(w->posts, n) : nullptr;
}
// Only notes the touch; the next update hands it to the effect and clears it.
void stgobj_port_touch(int n) {
    StgObjWork* w = stgobj_work();
    if (w && n >= 0 && n < int(w->ports.size())) w->ports[size_t(n)].touched = 1;
}
