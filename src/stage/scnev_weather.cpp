// Scene events: snow (kind 10), rain and thunder (kind 19) and fog (kind 24). They read the
// environment (calm share, fog records) and write back to it (covered blend, fog band)
// and to the screen effects (fog tint).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/fldcol.h"
#include "stage/scene.h"
#include "stage/scene_stage.h"
#include "stage/scnenv_data.h"
#include "stage/scnev_internal.h"
#include "core/gameflow.h"

namespace scnev {
namespace {

// Steers snow, rain with thunder, and fog from the camera or listener position, using a table row
// chosen by each unit's variant. The snow update publishes visibility and intensity in g_snow, and
// scnev_snow_particle uses them to filter particles while counting how many were tested and kept.
// The next snow update turns those counts into a ratio that scales the snow loop, and the thunder
// reads the same ratio. Fog strength comes from the first fog unit and can in turn drive the
// snow's intensity.
struct SnowRow {
    Vec3 offset;
    float trace;
    uint8_t collide, roof, weather, fog;
    int32_t cue;
};
const SnowRow kSnow[5] = {{{4, 0, 0}, 15, 1, 0, 0, 0, -1},
                          {{0, 0, 0}, 15, 1, 0, 0, 0, -1},
                          {{1.5f, 2, 0}, 18, 1, 0, 1, 0, 0x1035f},
                          {{0, 0, 0}, 15, 0, 1, 0, 0, -1},
                          {{0, 0, 0}, 15, 0, 0, 0, 1, -1}};
struct RainRow {
    // clock ties the motion to the scene clock, follows fades the rain with the calm share, and
    // roof and area choose the test that drives the covered counter.
    uint8_t clock, follows, roof, area;
    int32_t thunder;
};
const RainRow kRain[5] = {{0, 1, 0, 0, -1}, {1, 1, 0, 0, 0x10360}, {1, 0, 0, 0, -1}, {0, 0, 1, 0, -1}, {0, 0, 0, 1, -1}};
struct FogRow {
    int32_t mode;  // 0 band, 1 sphere
    uint8_t enabled, tint, eye_band;
    float radius, alpha;
};
// Variant 1 is the only sphere; it starts disabled and contributes nothing until
// scnev_fog_set_source enables it.
const FogRow kFog[5] = {{0, 1, 1, 1, 0, 0.7f}, {1, 0, 1, 0, 110, 1.0f}, {0, 1, 1, 1, 0, 1.0f},
                        {0, 1, 1, 1, 0, 1.0f}, {0, 1, 1, 1, 0, 1.0f}};

struct SnowGlobals {
    // on is the outside switch, while show is rewritten by the snow update for the roof and fog
    // rows. Starting a snow unit resets the whole struct, so on returns to 1.
    uint8_t on = 1, show = 1;
    float intensity = 1;
    int32_t variant = 0;
    // Counts gathered since the last snow update, which clears them after taking the ratio.
    int32_t tested = 0, kept = 0;
    float kept_ratio = 0;
};
SnowGlobals g_snow;

const SnowRow& snow_row() { return kSnow[std::clamp(g_snow.variant, 0, 4)]; }

// A point 2 up and 8 ahead in camera space. Without a camera matrix the same offset is applied to
// the listener along the world axes, ignoring the view direction.
Vec3 follow_point() {
    Mat4 m;
    if (stage_imports().camera_to_world(&m)) {
        Vec3 out;
        mat_transform_point(m, Vec3{0, 2, -8}, out);
        return out;
    }
    const Vec3 eye = listener();
    return {eye.x, eye.y + 2, eye.z - 8};
}

// An upward probe with the roof query: whether the ceiling above carries the attribute.
bool roof_above(const Vec3& p, float from, float to, uint32_t attr) {
    FldColQuery q;
    fldcol_query_init(q);
    q.required = 0x4001;
    q.examined = 0x40000 | 0x4001;
    q.include = 4;
    q.exclude = 17;
    // Both ends are relative to p: the snow's -45 and 9954 start the probe below the point, so a
    // ceiling slightly beneath it can count too.
    Vec3 high{p.x, p.y + to, p.z};
    const Vec3 start{p.x, p.y + from, p.z};
    if (!fldcol_ceiling_query(q, high, start)) return false;
    // The polygon's material is its surface attribute here.
    return fldcol_hit_material(fldcol_query_hit_id(q), &high) == int(attr);
}

struct FogUnitData {
    int32_t fog_variant = 0;
    uint8_t enabled = 0;
    float top = 0, bottom = 0;
    Vec3 centre{0, 0, 0};
    // strength is the last value found by update; scale multiplies the result after clamping, so a
    // scale above 1 can push it past 1.
    float radius = 1, strength = 0, scale = 1;
    float colour[4] = {1, 1, 1, 1};
};

struct UnitFog : Unit, FogUnitData {
    void start() override {
        fog_variant = variant;
        const FogRow& r = kFog[std::clamp(fog_variant, 0, 4)];
        const ScnEnvStageRecord& rec = scnenv_find_stage_record(scn_current_stage(), 8);
        const ScnEnvFile* f = scnenv_file();
        int idx = rec.entry[0];
        // A bad or absent index falls back to entry 0. If that is absent too, the defaults stay:
        // white colour and a band with top and bottom at 0.
        if (f && (idx < 0 || size_t(idx) >= f->entries.size() || !f->present[size_t(idx)])) idx = 0;
        if (f && size_t(idx) < f->entries.size() && f->present[size_t(idx)]) {
            const uint8_t* b = f->entries[size_t(idx)].block;
            top = scnenv_block_float(b, 852);
            bottom = scnenv_block_float(b, 856);
            for (int i = 0; i < 4; ++i) colour[i] = scnenv_block_float(b, 820 + 4 * uint32_t(i));
        }
        enabled = r.enabled;
        radius = r.radius;
        // Scales an overbright colour down by its largest channel, keeping the hue: (2, 1, 0.5)
        // becomes (1, 0.5, 0.25). The fourth value is left alone.
        const float mx = std::max({colour[0], colour[1], colour[2]});
        if (mx > 1)
            for (int i = 0; i < 3; ++i) colour[i] /= mx;
    }
    float strength_at(const Vec3& e) const {
        if (!enabled) return 0;
        const FogRow& r = kFog[std::clamp(fog_variant, 0, 4)];
        float s = 0;
        if (r.mode == 0) {
            // Strength grows with depth below top: with top 10 and bottom 0, a height of 4 gives
            // 0.6. A band without thickness gives full strength anywhere below top.
            if (e.y < top) s = std::fabs(top - bottom) < 1e-5f ? 1.0f : std::clamp((top - e.y) / (top - bottom), 0.0f, 1.0f);
        } else if (r.mode == 1) {
            const Vec3 d = vec3_sub(e, centre);
            const float dist = std::sqrt(vec3_dot(d, d));
            // Falls off linearly from the centre: with radius 110, a distance of 55 gives 0.5.
            s = dist < 1e-5f ? 1.0f : std::clamp(1.0f - dist / radius, 0.0f, 1.0f);
        }
        return s * scale;
    }
    void update() override {
        const Vec3 e = listener();
        strength = strength_at(e);
        if (strength <= 1e-5f) return;
        const FogRow& r = kFog[std::clamp(fog_variant, 0, 4)];
        if (r.tint) scrfx_request_fog_tint(colour, colour[3] * r.alpha * strength);
        // Shifts the band so its upper edge sits at the eye with its thickness unchanged: top 10,
        // bottom 0 and eye 4 request 4 and -6.
        if (r.eye_band) scnenv_request_fog_band(e.y, bottom - (top - e.y));
    }
};
Event<UnitFog> g_fog;

struct UnitSnow : Unit {
    Vec3 emitter{0, 0, 0}, last{0, 0, 0};
    SoundRequest* held = nullptr;
    uint8_t roof_enabled = 1;
    void start() override {
        g_snow = SnowGlobals();
        g_snow.variant = variant < 0 ? 0 : variant;
        // Setting last here keeps the first update from seeing a huge false velocity.
        emitter = last = follow_point();
        effect_kind = 3;
        const SnowRow& r = snow_row();
        if (r.cue != -1) scn_sound_play_at(r.cue, &held, emitter, true, 1.0f, 80.0f, 0.0f);
    }
    void stop() override {
        if (held) {
            snd_handle_stop(&held);
            snd_handle_release(&held);
            held = nullptr;
        }
    }
    void update() override {
        const SnowRow& r = snow_row();
        const Vec3 p = follow_point();
        const float step = frame_step();
        // Movement per unit of step; a step near zero would divide by zero, so the plain
        // difference is used instead.
        const Vec3 v = step < 1e-5f ? vec3_sub(p, last) : vec3_scale(vec3_sub(p, last), 1.0f / step);
        // Leads the camera by 20 units of step so that fast movement does not outrun the snow:
        // moving 0.5 per unit puts the emitter 10 ahead.
        emitter = vec3_add(p, vec3_scale(v, 20));
        if (!game_cutscene_playing()) emitter = vec3_add(emitter, r.offset);
        // Keeps the point without lead or offset; storing emitter would feed the lead back into
        // the next velocity.
        last = p;
        if (effects_running() && effect) stage_imports().scene_effect_move(effect, emitter);
        if (r.roof) {
            g_snow.show = 0;
            // With roof_enabled off the probe is skipped and show stays 0, so the roof row hides
            // its snow rather than showing it everywhere.
            if (roof_enabled && roof_above(emitter, -45, 9954, 26)) g_snow.show = 1;
        }
        float intensity = r.weather ? 1.0f - scnenv_calm_share() : 1.0f;
        if (r.fog) {
            if (g_fog.units.empty()) {
                g_snow.show = 0;
            } else {
                // This row shows snow only inside fog, with the fog's strength as its intensity.
                const float f = g_fog.units.front().strength;
                if (f < 1e-5f) {
                    g_snow.show = 0;
                } else {
                    g_snow.show = 1;
                    intensity = f;
                }
            }
        }
        g_snow.intensity = intensity;
        if (effects_running() && effect) stage_imports().scene_effect_rate(effect, intensity, false);
        // When no particle was tested the previous ratio stays, which also avoids a division by
        // zero.
        if (g_snow.tested > 0) g_snow.kept_ratio = float(g_snow.kept) / float(g_snow.tested);
        // The floor of 0.2 keeps the loop audible when few flakes survive: 5 kept of 100 counts as
        // 0.2, not 0.05, before intensity is applied.
        scn_sound_update_at(held, std::max(0.2f, g_snow.kept_ratio) * intensity, 80.0f, emitter, 0.0f);
        g_snow.tested = g_snow.kept = 0;
    }
};
Event<UnitSnow> g_snow_event;

struct UnitWeather : Unit {
    float thunder_elapsed = 0, thunder_interval = 0;
    int32_t rain_variant = 0;
    float covered = 0;
    uint8_t enabled = 1;
    float strength = 1;
    void draw_interval() {
        const int lo = int(60.0f * 20), hi = int(60.0f * 50);
        // Draws a whole number from 1200 to 3000, both ends included, in the units of frame_step.
        thunder_interval = lo == hi ? float(lo) : float(lo + std::rand() % (hi - lo + 1));
    }
    void start() override {
        rain_variant = variant;
        draw_interval();
    }
    void update() override {
        const RainRow& r = kRain[std::clamp(rain_variant, 0, 4)];
        const float step = frame_step();
        const Vec3 e = listener();
        if (enabled && (r.roof || r.area)) {
            const float ep[3] = {e.x, e.y, e.z};
            const bool flag = (r.roof && roof_above(e, -65, 9934, 27)) || (r.area && scnstg_point_in_volume(ep, 4));
            // Builds up under cover and drains at the same rate outside, so the blend reaches full
            // after 120 units of step and does not snap at the edge.
            covered = std::clamp(covered + (flag ? step : -step), 0.0f, 120.0f);
            scnenv_request_covered(covered / 120.0f);
        }
        if (r.clock)
            if (OsoInstance* inst = oso_get_instance(instance))
                oso_set_motion_time(instance, std::clamp(scn_timer_seconds(), inst->start, std::max(inst->start, inst->end)));
        strength = 1;
        if (r.follows) {
            strength = 1.0f - scnenv_calm_share();
            if (OsoNode* n = oso_get_node_matrix(node, instance)) {
                if (strength < 1e-5f)
                    n->flags |= OSON_HIDDEN;
                else
                    n->flags &= ~uint32_t(OSON_HIDDEN);
            }
            // The alpha is only written while the node is visible; the hidden flag covers the
            // rest.
            if (strength >= 1e-5f)
                for (const char* m : {"prograin01", "prograin02", "prograin03"}) oso_set_material_alpha(instance, strength, m);
        }
        if (r.thunder != -1) {
            thunder_elapsed += step;
            if (thunder_elapsed > thunder_interval) {
                // Strength enters here and again in the volume: a ratio of 0.5 and strength 0.5
                // give g = 0.25 and a volume of 0.125.
                const float g = std::max(g_snow.kept_ratio, 0.2f) * strength;
                if (g > 1e-5f && scnev_sound_gate())
                    snd_se_play_at(r.thunder, &e, 80.0f, std::max(0.2f, g) * strength, 0.0f, false);
                // The timer restarts even when the cue was held back, so a skipped thunder is not
                // made up later.
                thunder_elapsed = 0;
                draw_interval();
            }
        }
    }
};
Event<UnitWeather> g_weather;

}  // namespace

EventParent* snow_event() { return &g_snow_event; }
EventParent* weather_event() { return &g_weather; }
EventParent* fog_event() { return &g_fog; }

}  // namespace scnev

void scnev_snow_enable(bool on) { scnev::g_snow.on = on ? 1 : 0; }
bool scnev_snow_switch() { return scnev::g_snow.on != 0; }
void scnev_snow_roof_check(bool on) {
    for (auto& u : scnev::g_snow_event.units) u.roof_enabled = on ? 1 : 0;
}
// Affects only the covered counter, which freezes at its value while off; rain strength and
// thunder carry on.
void scnev_weather_enable(bool on) {
    for (auto& u : scnev::g_weather.units) u.enabled = on ? 1 : 0;
}
float scnev_fog_strength_at(const Vec3& p) {
    return scnev::g_fog.units.empty() ? 0.0f : scnev::g_fog.units.front().strength_at(p);
}
// Changes the first fog unit only. The centre matters just to the sphere mode, but the switch and
// the scale act on a band as well.
void scnev_fog_set_source(const Vec3& p, bool enabled, float scale) {
    if (scnev::g_fog.units.empty()) return;
    auto& u = scnev::g_fog.units.front();
    u.enabled = enabled ? 1 : 0;
    u.centre = p;
    u.scale = scale;
}
float scnev_snow_intensity() { return scnev::g_snow.intensity; }
bool scnev_snow_shown() { return scnev::g_snow.show != 0; }
// Returns the raw counter from 0 to 120, not the 0 to 1 share sent to the environment.
float scnev_rain_covered_time(int unit) {
    return unit >= 0 && unit < int(scnev::g_weather.units.size()) ? scnev::g_weather.units[size_t(unit)].covered : 0.0f;
}
float scnev_rain_strength(int unit) {
    return unit >= 0 && unit < int(scnev::g_weather.units.size()) ? scnev::g_weather.units[size_t(unit)].strength : 0.0f;
}

bool scnev_snow_particle(const Vec3& pos, const Vec3& d1, const Vec3& d2, float k) {
    auto& g = scnev::g_snow;
    // Rejected before counting, so hidden snow does not pull the kept ratio down.
    if (!g.on || !g.show || g.intensity < 1e-5f) return false;
    ++g.tested;
    const float p[3] = {pos.x, pos.y, pos.z};
    // Already counted as tested, so particles dropped in a volume or by a hit lower the ratio and
    // quieten the sound.
    if (scnstg_point_in_volume(p, 1)) return false;
    const scnev::SnowRow& r = scnev::snow_row();
    if (r.collide) {
        FldColQuery& q = fldcol_default_query();
        q.include = 4;
        const Vec3 a = vec3_add(pos, vec3_scale(d2, k)), b = vec3_sub(pos, vec3_scale(d1, r.trace));
        Vec3 hit;
        const int h = fldcol_segment_query_default(a, hit, b);
        // The default query is shared, so include is set back to 2 before either return; otherwise
        // later users would search with this function's 4.
        fldcol_default_query().include = 2;
        if (h) return false;
    }
    ++g.kept;
    return true;
}
