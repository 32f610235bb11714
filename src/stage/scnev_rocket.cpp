// Scene events: the rocket launch (kind 25): a countdown, launch effects and smoke fog, gas
// hazards around the pad and a camera shake, following the rocket instance's own motion.
// Whether it launches is decided once per battle from the shared random table.
#include <cmath>
#include <cstdlib>

#include "stage/scnev_internal.h"
#include "render/camera/cmac_state.h"
#include "stage/stage_imports.h"

namespace scnev {
namespace {

// Follows the rocket instance's motion and turns it into effects, fog, sounds, gas and camera
// shake. Each update measures the time since the start of the "event0" range, starts or ends the
// launch on entering or leaving that range, and sets the gas units of variants 3 and 4 to match.
// The previous update's time is kept to find the cues passed in between. The launch decision is
// made in on_init and only reported here; the units do not consult it.
struct CueRow {
    float time;
    int32_t cue;
    float max, min;
};
const CueRow kCues[11] = {{-10, 0x105f0, 100000, 100000}, {-9, 0x105f8, 100000, 100000}, {-8, 0x105f7, 100000, 100000},
                          {-7, 0x105f6, 100000, 100000},  {-6, 0x105f5, 100000, 100000}, {-5, 0x105f4, 100000, 100000},
                          {-4, 0x105f3, 100000, 100000},  {-3, 0x105f2, 100000, 100000}, {-2, 0x105f1, 100000, 100000},
                          {-1, 0x105ef, 100000, 100000},  {0, 0x105fa, 500, 0}};

struct UnitRocket : Unit {
    uint8_t started = 0, first = 1, inside = 0;
    float fade = 0, since = 0, length = 0, prev_since = 0, countdown = 0, shake = 0, shake_radius = 1.0f;
    void* effect_a = nullptr;
    void* effect_b = nullptr;
    void start() override { started = 1; }
    void stop() override {
        if (effects_running()) {
            stop_effect(&effect_a);
            stop_effect(&effect_b);
        }
    }
    void update() override;
};

class EventRocket : public Event<UnitRocket> {
public:
    int32_t enabled = 0;
    // A table value of 16383 gives just under 0.5 and launches, 16384 does not. Without a table
    // the value is 0, which launches.
    void on_init() override { enabled = shared_random_at(0) / 32767.0f <= 0.5f ? 1 : 0; }
    void on_exit() override { enabled = 0; }
};
EventRocket g_rocket;

void UnitRocket::update() {
    if (!started) return;
    Vec3 p{0, 0, 0};
    const int evt = oso_find_node_exact(instance, "EVT01");
    if (OsoNode* n = evt >= 0 ? oso_get_node_matrix(evt, instance) : nullptr) p = {n->world.m[3], n->world.m[7], n->world.m[11]};
    float a = 0, b = 0;
    oso_get_motion_range(instance, "event0", &a, &b);
    length = b - a;
    const bool live = oso_get_instance(instance) != nullptr;
    // Negative before the launch, which is what lets the cue table count down from -10.
    since = (live ? oso_get_motion_time(instance) : 0.0f) - a;
    const bool in_event = live && oso_node_in_range(instance, "event0");
    if (in_event) {
        if (!inside) {
            inside = 1;
            // If the very first update already lies inside the range, the launch moment was not
            // seen, so the countdown and its effect are left out; the lasting effect still starts.
            if (!first) {
                countdown = 180;
                if (evt >= 0) effect_a = stage_imports().scene_effect_spawn(2, instance, evt, 2247, false);
            }
            if (evt >= 0) effect_b = stage_imports().scene_effect_spawn(2, instance, evt, 2251, false);
        }
    } else {
        inside = 0;
    }
    // The countdown outranks the motion: for 180 frame steps variant 3 vents, even if the range
    // ends sooner. Before the launch, in "omen0", variant 3 only warns and the smaller variant 4
    // volume vents.
    if (countdown >= 1e-5f) {
        scnev_gas_set_by_variant(3, 2, p);
        scnev_gas_set_by_variant(4, 0, p);
        shake = 1.5f;
        shake_radius = 110;
        countdown -= frame_step();
    } else if (live && oso_node_in_range(instance, "omen0")) {
        scnev_gas_set_by_variant(3, 1, p);
        scnev_gas_set_by_variant(4, 2, p);
        shake = 0.1f;
        shake_radius = 50;
    } else {
        scnev_gas_set_by_variant(3, 0, p);
        scnev_gas_set_by_variant(4, 0, p);
        shake = 0;
        shake_radius = 0.5f;
    }
    fade = 0;
    if (inside) {
        // Stays at 1 until the last 7 time units of the range and then falls evenly: with a length
        // of 20 and since at 16.5 it is 0.5.
        if (std::fabs(length) >= 1e-5f) fade = std::fmin(1.0f, std::fmax(0.0f, (length - since) / 7.0f));
        if (effects_running() && effect_b) stage_imports().scene_effect_rate(effect_b, fade, false);
    } else {
        stop_effect(&effect_b);
    }
    scnev_fog_set_source(p, inside != 0, fade);
    if (!first && std::fabs(since - prev_since) >= 1e-5f) {
        // The interval is open at prev_since and closed at since, so a cue falling exactly on an
        // update sounds once. At most one cue starts per update.
        for (const CueRow& r : kCues)
            if (prev_since < r.time && r.time <= since) {
                if (scnev_sound_gate()) snd_se_play_at(r.cue, &p, r.max, 1.0f, r.min, false);
                break;
            }
    }
    if (shake > 1e-5f) {
        const Vec3 eye = listener();
        const Vec3 d = vec3_sub(eye, p);
        const float dist = std::sqrt(vec3_dot(d, d));
        if (dist < shake_radius) {
            // Strongest at the rocket and zero at shake_radius: 55 away of 110 with shake 1.5
            // gives 0.5 * 1.5 * 0.5 = 0.375.
            const float size = (1 - dist / shake_radius) * shake * 0.5f;
            // std::rand is enough here, as the direction moves only the camera; the launch
            // decision uses the shared table.
            Vec3 dir{2.0f * float(std::rand() % 32768) / 32767 - 1, 0, 2.0f * float(std::rand() % 32768) / 32767 - 1};
            vec_normalize(dir);
            // The camera task's shake, mode 3 at priority 2.
            const Vec3 offset = vec3_scale(dir, size);
            const float v[3] = {offset.x, offset.y, offset.z};
            camera_shake_request(3, 2, v, 7 + std::rand() % 16);
        }
    }
    // Must come after the cue test, which needs the old value.
    prev_since = since;
    first = 0;
}

}  // namespace

EventParent* rocket_event() { return &g_rocket; }

}  // namespace scnev

int scnev_rocket_state() { return scnev::g_rocket.enabled; }
float scnev_rocket_fade(int unit) {
    return unit >= 0 && unit < int(scnev::g_rocket.units.size()) ? scnev::g_rocket.units[size_t(unit)].fade : 0.0f;
}
float scnev_rocket_shake(int unit) {
    return unit >= 0 && unit < int(scnev::g_rocket.units.size()) ? scnev::g_rocket.units[size_t(unit)].shake : 0.0f;
}
