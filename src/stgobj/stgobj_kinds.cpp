// Doors and moving floors of the stage-object set.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/config.h"
#include "model/scnobj.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "player/player.h"
#include "stage/scnenv_data.h"
#include "stage/scnev.h"
#include "objective/plant.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj_internal.h"

namespace {

// A door's trigger volume in its local frame. x is a half width used on both sides, z and y are
// explicit ranges, and stay is the time in seconds the door remains requested after a player
// leaves.
struct DoorBox {
    float x, z_lo, z_hi, y_lo, y_hi, stay;
};
// Types 0, 1 (and any other), 2, 3, 4.
DoorBox door_box(int type) {
    // Type 2 is the one lopsided box, reaching only towards negative z; unknown types share the
    // default box with 0 and 1.
    switch (type) {
    case 2: return {6, -5, 0, -2, 2, 0.2f};
    case 3: return {4, -5.5f, 5.5f, -0.5f, 2, 3.0f};
    case 4: return {8, -15, 15, -2.5f, 8, 2.5f};
    default: return {8, -20, 20, -0.5f, 8, 2.5f};
    }
}

// Reads the type from byte 32 of the layout record. The copy avoids reading an integer through a
// cast byte pointer, whose alignment isn't assured.
int door_type(const StgObject& o) {
    int32_t t;
    std::memcpy(&t, o.layout + 32, 4);
    return t;
}

// The point in the door's local frame: moved by the negated position, turned by the
// negated y rotation.
Vec3 door_local(const StgObject& o, const Vec3& p) {
    // With rot.y at a quarter turn, c is 0 and s is -1, so a point 3 along world x lands at local
    // z = 3.
    const Vec3 d = vec3_sub(p, o.pos);
    const float c = std::cos(-o.rot.y), s = std::sin(-o.rot.y);
    return {c * d.x + s * d.z, d.y, -s * d.x + c * d.z};
}

// Edges count as inside. The point must already be in the door's frame, as door_local returns it.
bool in_box(const DoorBox& b, const Vec3& l) {
    return std::fabs(l.x) <= b.x && l.z >= b.z_lo && l.z <= b.z_hi && l.y >= b.y_lo && l.y <= b.y_hi;
}

// Takes the address of the handle so it can be cleared after the release. A second call then does
// nothing, which lets callers stop a channel without checking it first.
void stop_sound(SoundRequest** h) {
    if (!*h) return;
    snd_handle_stop(h);
    snd_handle_release(h);
    *h = nullptr;
}

bool door_sounds() { return !stgobj_muted() && stgobj_sounds_on(); }

// One sound of a moving floor: while the motion time is inside range, loop plays, and stop is
// played once on leaving. An id of -1 means no sound; a null node places the sound at the floor
// itself.
struct FloorEntry {
    const char* range;
    const char* node;
    int32_t loop, stop;
    float max, min;
};
// Entry 0 is the silent state, and its null range is never searched. The order matters where
// ranges overlap, since the first match wins.
const FloorEntry kChannel0[] = {{nullptr, nullptr, -1, -1, 80, 0},
                                {"sound0", nullptr, 0x102be, 0x102bf, 80, 0},
                                {"sound2", nullptr, 0x1035d, 0x1035e, 150, 0},
                                {"sound4", nullptr, 0x103f7, 0x103f6, 80, 0},
                                {"sound5", nullptr, 0x102be, 0x102bf, 150, 0},
                                {"sound6", nullptr, 0x103f8, -1, 80, 0},
                                {"sound7", nullptr, 0x103fa, -1, 80, 0},
                                {"sound8", nullptr, 0x102be, 0x102bf, 80, 0},
                                {"sound9", nullptr, 0x105ee, 0x102bf, 300, 0},
                                {"sound10", "SND01", 0x106f7, 0x106f9, 250, 200}};
const FloorEntry kChannel1[] = {{nullptr, nullptr, -1, -1, 80, 0},
                                {"sound1", nullptr, 0x102be, 0x102bf, 80, 0},
                                {"sound3", nullptr, 0x1035c, -1, 150, 0},
                                {"sound11", "SND01", 0x106f8, -1, 400, 300}};
struct Channel {
    const FloorEntry* e;
    int n;
};
// The counts must match the tables above, because the search and the clamp of the saved entry rely
// on them.
const Channel kChannels[2] = {{kChannel0, 10}, {kChannel1, 4}};

// Both ends are included, and a model without the named range gives false, so a floor may lack any
// of these ranges.
bool time_in_range(OsoHandle h, const char* name, float t) {
    float s = 0, e = 0;
    return oso_get_motion_range(h, name, &s, &e) && t >= s && t <= e;
}

// Elements 3, 7 and 11 of a matrix hold its translation. If the named node or its matrix is not
// found, the floor's last evaluated position is used.
Vec3 entry_position(const StgObject& o, const FloorEntry& e) {
    if (e.node) {
        const int n = oso_find_node_exact(o.oso_handle, e.node);
        Mat4 m;
        if (n >= 0 && oso_copy_node_matrix(&m, n, o.oso_handle)) return {m.m[3], m.m[7], m.m[11]};
    }
    return {o.floor_matrix.m[3], o.floor_matrix.m[7], o.floor_matrix.m[11]};
}

// Fills both outputs or neither. The position comes from the node's separate field when the flag
// says it is valid, otherwise from the translation of its world matrix.
bool step_node(const StgObject& o, Vec3* pos, Mat4* m) {
    const int n = oso_find_node_exact(o.oso_handle, "STEP_1");
    if (n < 0) return false;
    OsoNode* node = oso_get_node_matrix(n, o.oso_handle);
    if (!node) return false;
    *m = node->world;
    *pos = (node->flags & OSON_WORLD_POS) ? node->pos : Vec3{node->world.m[3], node->world.m[7], node->world.m[11]};
    return true;
}

// A player the door counts: one simulated here and in battle, at its position.
bool here_in_battle_at(int n, Vec3* pos) {
    const PlayerId id(n);
    return is_player_controlled_here(id) && is_player_in_battle(id) && get_player_position(id, *pos);
}

}  // namespace

// Works in two halves. Players simulated here send requests to the plant as they enter and after
// they leave; the door's motion then follows the plant's open bit, not the local player bits.
void stgobj_door_step(StgObjWork&, StgObject& o) {
    const int type = door_type(o);
    const DoorBox box = door_box(type);
    uint32_t bits = 0;
    for (int n = 0; n < 24; ++n) {
        Vec3 p;
        if (here_in_battle_at(n, &p) && in_box(box, door_local(o, p))) bits |= 1u << n;
    }
    const float step = stgobj_frame_step();
    for (int n = 0; n < 24; ++n) {
        const uint32_t bit = 1u << n;
        if (bits & bit) {
            // Sent on the frame a player enters, found by comparing with last frame's bits. The
            // timer is refilled on each frame inside.
            if (!(o.door_bits & bit)) plant_send_activate(o.owner_key, n);
            o.door_timer[n] = float(int(60.0f * box.stay));
        } else if (o.door_timer[n] > 0) {
            // Counts down only while the player is outside and sends one deactivate on reaching
            // zero. Type 2 stays 0.2 seconds, or 12 frames, so at step 1 the request ends on the
            // twelfth frame outside.
            o.door_timer[n] -= step;
            if (o.door_timer[n] <= 0) plant_send_deactivate(o.owner_key, n);
        }
    }
    // Stored after both loops, since the entry test above needs the previous frame's bits.
    o.door_bits = bits;
    StgPlant p;
    const bool open = plant_stage_view(o.owner_key, &p) && (p.door & 1);
    const bool was = (o.flags & STGO_DOOR_OPEN) != 0;
    if (open == was) {
        // The resting motion waits until nothing is playing, so an opening or closing motion can
        // run to its end first.
        if (!oso_is_motion_playing(o.oso_handle)) oso_play_motion(open ? "default1" : "default0", o.oso_handle, 1.0f);
        if ((o.flags & STGO_DOOR_CLOSING) && door_sounds()) snd_se_play_at(66236, &o.pos, 80.0f, 1.0f, 0.0f, false);
        o.flags &= ~(STGO_DOOR_OPENING | STGO_DOOR_CLOSING);
    } else {
        if (open) {
            // A door caught while closing runs the same motion backwards from where it is, instead
            // of jumping to the start of the opening motion.
            if (oso_is_motion(o.oso_handle, "close0") && oso_is_motion_playing(o.oso_handle))
                oso_set_motion_speed(o.oso_handle, -1.0f);
            else
                oso_play_motion("open0", o.oso_handle, 1.0f);
            o.flags |= STGO_DOOR_OPENING;
            if (door_sounds()) snd_se_play_at(66237, &o.pos, 80.0f, 1.0f, 0.0f, false);
        } else {
            oso_play_motion("close0", o.oso_handle, 1.0f);
            o.flags |= STGO_DOOR_CLOSING;
            if (type == 3) stgobj_release_items(o);
        }
        if (!o.kind_sound[0]) o.kind_sound[0] = snd_se_request(66320, door_sounds() ? 1.0f : 0.0f, 0, 0, 0);
    }
    o.flags = open ? (o.flags | STGO_DOOR_OPEN) : (o.flags & ~STGO_DOOR_OPEN);
    if (o.flags & (STGO_DOOR_OPENING | STGO_DOOR_CLOSING)) {
        if (o.kind_sound[0]) snd_handle_set_position(&o.pos, 80.0f, o.kind_sound[0], door_sounds() ? 1.0f : 0.0f, 0.0f);
    } else {
        stop_sound(&o.kind_sound[0]);
    }
}

// Picks the start time before the motion is set to it, marks the collision body as moving, and
// records the step node's home pose. An object without a name entry counts as mode 0 and keeps its
// floor_start.
void stgobj_floor_setup(StgObject& o) {
    const int mode = o.name_entry ? o.name_entry->mode : 0;
    const int rocket = scnev_rocket_state();
    if ((mode == 1 || mode == 2) && rocket == 1) o.floor_start = 30.0f;
    if (mode == 3 && config_has_key(config_holder(), "MoveFloorStartImmediate", 0)) {
        std::string v;
        config_get_string(config_holder(), v, "MoveFloorStartImmediate", 0);
        o.floor_start = config_parse_float(v.c_str());
    }
    if (OsoInstance* inst = oso_get_instance(o.oso_handle)) {
        oso_restart_motion(o.oso_handle, 0.0f);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        oso_set_motion_time(o.oso_handle, std::clamp(o.floor_start, inst->start, std::max(inst->start, inst->end)));
    }
    if (ColBody** slot = oso_get_collision_slot(o.oso_handle))
        if (*slot) {
            colbody_set_flags(slot, COL_MOVING_MESH);
            colbody_set_moving(slot);
        }
    Vec3 p;
    Mat4 m;
    if (step_node(o, &p, &m)) {
        o.step_home_pos = p;
        o.step_home_matrix = m;
    }
}

// Derives the motion time from the stage timer instead of adding up steps, so the pose depends on
// the timer and not on how often this runs.
void stgobj_floor_eval(StgObject& o) {
    OsoInstance* inst = oso_get_instance(o.oso_handle);
    if (!inst) return;
    float t = scn_timer_seconds();
    float delay;
    std::memcpy(&delay, o.layout + 36, 4);
    // The delay in seconds sits at byte 36 of the layout. With a delay of 5, timer 3 gives 0 and
    // timer 8 gives 3.
    if (delay > 0.00001f) t = t < delay ? 0.0f : t - delay;
    float time = o.floor_start + t;
    const float len = inst->end - inst->start;
    // Wraps a looping motion into its range: with start 0, end 40 and floor_start 30, 25 seconds
    // give 55, which becomes 15. The length test avoids a division by zero.
    if ((inst->flags & OSO_LOOP) && len > 0.00001f) time = inst->start + std::fmod(time - inst->start, len);
    // Comes after the wrap, so a held floor stays at its end time even if its motion loops.
    if (o.flags & STGO_FLOOR_HELD) time = inst->end;
    oso_set_motion_time(o.oso_handle, time);
    Vec3 p;
    Mat4 m;
    if (step_node(o, &p, &m)) {
        o.step_pos = p;
        o.floor_prev_matrix = m;
    }
    // The node is read on both sides of this step, so the difference between the two matrices is
    // the floor's movement. Reading both afterwards would give a velocity of zero.
    oso_motion_step(inst, 0.0f);
    if (step_node(o, &p, &m)) {
        o.floor_matrix = m;
        const float f = stgobj_frame_step();
        Vec3 v{m.m[3] - o.floor_prev_matrix.m[3], m.m[7] - o.floor_prev_matrix.m[7], m.m[11] - o.floor_prev_matrix.m[11]};
        // Movement per frame: 0.5 units at step 2 give 0.25. A step near zero leaves the
        // difference undivided.
        o.floor_velocity = f >= 0.00001f ? vec3_scale(v, 1.0f / f) : v;
    }
}

// Skips floors that stgobj_floor_update has not started yet; their first evaluation happens there.
void stgobj_floor_step(void*) {
    StgObjWork* w = stgobj_work();
    if (!w) return;
    for (StgObject& o : w->objects)
        if (o.kind == 5 && (o.flags & STGO_FLOOR_STARTED)) stgobj_floor_eval(o);
}

void stgobj_floor_update(StgObject& o) {
    if (!(o.flags & STGO_FLOOR_STARTED)) {
        stgobj_floor_eval(o);
        o.flags |= STGO_FLOOR_STARTED;
    }
    const float t = oso_get_motion_time(o.oso_handle);
    const bool sounds = !stgobj_muted() && stgobj_sounds_on();
    for (int c = 0; c < 2; ++c) {
        const Channel& ch = kChannels[c];
        // Zero stands for no matching range and is also the index of the silent entry, so leaving
        // a range needs no separate case.
        int found = 0;
        for (int i = 1; i < ch.n && !found; ++i)
            if (time_in_range(o.oso_handle, ch.e[i].range, t)) found = i;
        const int cur = std::clamp(o.channel_entry[c], 0, ch.n - 1);
        if (found != cur) {
            const FloorEntry& old = ch.e[cur];
            if (old.stop != -1 && sounds) {
                const Vec3 at = entry_position(o, old);
                // Played before channel_entry changes, at the place of the entry being left.
                snd_se_play_at(old.stop, &at, old.max, 1.0f, old.min, false);
            }
            stop_sound(&o.kind_sound[c]);
            // Requested even when sounds are off, at volume 0. The position update below sets the
            // volume on each call, so the loop becomes audible once sounds are switched on.
            if (ch.e[found].loop != -1) o.kind_sound[c] = snd_se_request(ch.e[found].loop, sounds ? 1.0f : 0.0f, 0, 0, 0);
            o.channel_entry[c] = found;
        }
        if (o.kind_sound[c]) {
            const FloorEntry& e = ch.e[o.channel_entry[c]];
            const Vec3 at = entry_position(o, e);
            snd_handle_set_position(&at, e.max, o.kind_sound[c], sounds ? 1.0f : 0.0f, e.min);
        }
    }
    if (time_in_range(o.oso_handle, "delitem0", t)) {
        // The flag makes the release happen once per pass through the range; it is cleared
        // outside, ready for the next pass.
        if (!(o.flags & STGO_ITEM_CLEAR)) {
            o.flags |= STGO_ITEM_CLEAR;
            stgobj_release_items(o);
        }
    } else {
        o.flags &= ~STGO_ITEM_CLEAR;
    }
}

// Ends both channel loops; channels without a handle are skipped by stop_sound.
void stgobj_floor_free(StgObject& o) {
    stop_sound(&o.kind_sound[0]);
    stop_sound(&o.kind_sound[1]);
}
