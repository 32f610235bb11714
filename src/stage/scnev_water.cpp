// Scene events: the water level on its timetable of the scene clock (kind 6) and the
// waterfalls that follow it (kind 7).
#include <algorithm>
#include <cmath>

#include "model/colworld.h"
#include "stage/scnenv_data.h"
#include "stage/scnev_internal.h"

namespace scnev {
namespace {

// Drives a repeating water level from the scene clock and hands it on to the waterfalls. On update
// the water event turns the clock into a pattern time, finds the pair of keys around it,
// interpolates the level, moves the water nodes and calls scnev_waterfall_set. That call applies
// level, effects and one-shot cue to the waterfall units at once, but only stores the ambient cue.
// The looping sound changes when the waterfall event's own update notices the new request.
struct Key {
    int32_t fall_kind, fall_type;
    float time;
    int32_t state, ambient, one_shot;
};
// State 1 is held from 15 to 45, so the water rises between 5 and 15 and is down again at 55. The
// first two keys share a state, which keeps the level constant for times before the first key.
const Key kListA[] = {{1, 1, -1, 0, 0x1028b, -1}, {1, 1, 0, 0, 0x1028b, 0x10226}, {2, 1, 2, 0, 0x10257, -1},
                      {2, 2, 3, 0, 0x10257, -1},  {2, 2, 5, 0, 0x10257, -1},      {0, 0, 15, 1, -1, -1},
                      {1, 1, 45, 1, 0x10256, -1}, {1, 1, 55, 0, 0x1028b, -1},     {1, 1, 170, 0, 0x1028b, -1},
                      {1, 1, 6000, 0, 0x1028b, -1}};
// This list starts high: the level drops between 5 and 10, rises between 70 and 75 and is still
// high at 130, so a period of 130 wraps without a jump.
const Key kListB[] = {{0, 0, -1, 1, -1, -1},           {1, 1, 5, 1, 0x10256, -1},  {1, 1, 10, 0, 0x1028b, -1},
                      {1, 1, 65, 0, 0x1028b, 0x104e5}, {2, 1, 67, 0, 0x10257, -1}, {2, 2, 68, 0, 0x10257, -1},
                      {2, 2, 70, 0, 0x10257, -1},      {0, 0, 75, 1, -1, -1},      {0, 0, 130, 1, -1, -1},
                      {0, 0, 6000, 1, -1, -1}};
const Key kListC[] = {{1, 1, -1, 0, 0x1028b, -1}, {1, 1, 6000, 0, 0x1028b, -1}};

struct Pattern {
    float levels[3];
    // The offset is subtracted from the scene clock in seconds; a period below 1e-5 means the
    // pattern does not repeat.
    float offset, period;
    uint8_t play_cues;
    // Must match the length of the key list, since the search in on_update is bounded by it alone.
    int count;
    const Key* keys;
};
const Pattern kPatterns[5] = {{{0.0f, 10.5f, 0.0f}, 85, 170, 0, 10, kListA},
                              {{0.25f, 5.0f, 0.0f}, 115, 130, 0, 10, kListB},
                              {{0, 0, 0}, 0, 0, 0, 2, kListC},
                              {{0.0f, 10.5f, 0.0f}, 90, 170, 0, 10, kListA},
                              {{0.0f, 10.5f, 0.0f}, 90, 170, 0, 10, kListA}};

float level_of(const Pattern& p, int state) { return p.levels[std::clamp(state, 0, 2)]; }

struct UnitWaterUpdown : Unit {
    int32_t pattern = 0;
    void start() override {
        pattern = variant;
        if (ColBody** slot = oso_get_collision_slot(instance))
            if (*slot) colbody_set_owner(slot, 0x70000000u);
    }
};

class EventWaterUpdown : public Event<UnitWaterUpdown> {
public:
    float pattern_time = 0, level = 0;
    // moving is 1 while the level travels between two states, 2 while it holds a state other than
    // 0, and 0 at rest in state 0.
    int current = 0, next = 1, moving = 0;
    int32_t last_cue = -1;
    void on_init() override {
        pattern_time = level = 0;
        current = 0;
        next = 1;
        moving = 0;
        last_cue = -1;
    }
    void on_update() override {
        // The first unit's variant picks the pattern for all units of the event.
        const Pattern& p = kPatterns[std::clamp(units.front().variant, 0, 4)];
        float t = scn_timer_seconds() - p.offset;
        pattern_time = t;
        // fmod keeps the sign, so before the offset has passed t stays negative and the first key
        // pair applies.
        if (p.period >= 1e-5f) t = std::fmod(t, p.period);
        current = 0;
        next = 1;
        // The last key never becomes current, so keys[next] stays inside the list.
        for (int i = 0; i + 1 < p.count; ++i)
            if (t > p.keys[i].time + 1e-5f) {
                current = i;
                next = i + 1;
            }
        const Key& c = p.keys[current];
        const Key& n = p.keys[next];
        moving = c.state != n.state ? 1 : (c.state != 0 ? 2 : 0);
        const float span = n.time - c.time;
        // With pattern 0 and the clock at 95, t is 10, halfway between the keys at 5 and 15, which
        // gives 0 + 10.5 * 5 / 10 = 5.25. Keys at the same time would divide by zero, hence the
        // span test.
        level = std::fabs(span) < 1e-5f ? level_of(p, c.state)
                                        : level_of(p, c.state) + (level_of(p, n.state) - level_of(p, c.state)) * (t - c.time) / span;
        for (UnitWaterUpdown& u : units) {
            if (!oso_get_instance(u.instance)) continue;
            if (ColBody** slot = oso_get_collision_slot(u.instance))
                if (*slot) colbody_set_suppressed_material(slot, moving != 0 ? 19 : 0);
            const Vec3 at{0, level, 0};
            oso_set_node_pos_rot(u.node, u.instance, &at, nullptr);
        }
        // Only the level is interpolated; cues and fall kinds switch in steps, when a key becomes
        // current.
        scnev_waterfall_set(c.ambient, level, c.fall_kind, c.fall_type, c.one_shot);
        if (p.play_cues && c.one_shot != last_cue) {
            last_cue = c.one_shot;
            const Vec3 origin{0, 0, 0};
            if (last_cue != -1 && scnev_sound_gate()) snd_se_play_at(last_cue, &origin, 10000.0f, 1.0f, 0.0f, false);
        }
    }
};

struct UnitWaterfallUpdown : Unit {
    void* effect2 = nullptr;
    Vec3 splash_rest{0, 0, 0}, node_rest{0, 0, 0};
    float level = 0;
    int32_t last_cue = -1, fall_kind = 0, fall_type = 0;
    void start() override {
        effect_enabled = 0;
        effect_suppressed = 1;
        oso_get_node_transform(node, instance, &node_rest, nullptr, nullptr);
        oso_get_node_transform(node + 1, instance, &splash_rest, nullptr, nullptr);
    }
    void update() override {
        if (!oso_get_instance(instance)) return;
        const float d = (fall_type == 0 || fall_type == 2) ? 2.0f : 0.0f;
        const Vec3 at{splash_rest.x, splash_rest.y + level, splash_rest.z + d};
        oso_set_node_pos_rot(node + 1, instance, &at, nullptr);
        if (effects_running() && effect) {
            // The plane is an upward normal followed by the height of the raised splash node.
            const float plane[4] = {0, 1, 0, splash_rest.y + level};
            stage_imports().scene_effect_plane(effect, plane);
        }
    }
    void stop() override { stop_effect(&effect2); }
    // Called on every water update, so each part acts only when its value differs from the stored
    // one; otherwise effects would respawn and the cue would restart continually.
    void apply(int32_t cue, float lvl, int k, int y, int32_t one_shot) {
        (void)cue;
        level = lvl;
        if (k != fall_kind) {
            fall_kind = k;
            if (effects_running()) stop_effect(&effect);
            const int32_t id = k == 1 ? 1004 : k == 2 ? 1005 : 0;
            if (id) effect = stage_imports().scene_effect_spawn(2, instance, node, id, false);
        }
        if (y != fall_type) {
            fall_type = y;
            stop_effect(&effect2);
            const int32_t id = y == 1 ? 1006 : y == 2 ? 1007 : 0;
            if (id) effect2 = stage_imports().scene_effect_spawn(2, instance, node + 1, id, false);
        }
        if (one_shot != last_cue) {
            // Stored even when the gate blocks the sound, so a missed cue is not played late. A
            // key with -1 rearms it for the next period.
            last_cue = one_shot;
            if (one_shot != -1 && scnev_sound_gate()) snd_se_play_at(one_shot, &node_rest, 80.0f, 1.0f, 0.0f, false);
        }
    }
};

class EventWaterfallUpdown : public Event<UnitWaterfallUpdown> {
public:
    int32_t requested = -1, previous = -1;
    void on_init() override {
        requested = previous = -1;
        data.cue = -1;
    }
    void on_update() override {
        if (requested != previous) {
            // The old loop must be stopped and released before data.cue changes, so that
            // ambient_sound below starts from an empty handle.
            if (requested != data.cue && sound) {
                snd_handle_stop(&sound);
                snd_handle_release(&sound);
                sound = nullptr;
            }
            data.cue = requested;
            previous = requested;
        }
        ambient_sound(*this, nullptr, false);
    }
};

EventWaterUpdown g_water;
EventWaterfallUpdown g_falls;

}  // namespace

EventParent* water_event() { return &g_water; }
EventParent* waterfall_event() { return &g_falls; }

}  // namespace scnev

int scnev_water_moving_state() { return scnev::g_water.moving; }
float scnev_water_level() { return scnev::g_water.level; }

void scnev_waterfall_set(int32_t cue, float level, int kind, int type, int32_t one_shot) {
    scnev::g_falls.requested = cue;
    for (scnev::UnitWaterfallUpdown& u : scnev::g_falls.units) u.apply(cue, level, kind, type, one_shot);
}

int scnev_waterfall_kind(int unit) {
    // An index out of range gives -1, distinct from 0, which means no fall effect.
    return unit >= 0 && unit < int(scnev::g_falls.units.size()) ? scnev::g_falls.units[size_t(unit)].fall_kind : -1;
}
int32_t scnev_waterfall_requested_cue() { return scnev::g_falls.requested; }
