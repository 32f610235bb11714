// The groundwork every marker of the target-info list shares: the name label and label
// flags by kind, the projection with the battle camera, the standard placement step, the
// line-of-sight test, the distance fades, the damage-flash curve, the fog fade, the mark
// scale and the drawing of the name label.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/geom_project.h"
#include "base/stable_sort.h"
#include "base/util.h"
#include "core/gameflow.h"
#include "hud/feed.h"
#include "hud/feed_text.h"
#include "hud/overlay_env.h"
#include "hud/tgif.h"
#include "hud/tgif_world.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/txt.h"
#include "render/spr.h"

namespace {

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// A name from outside the list, cleaned of markup and cut to the label's room.
void set_name(TargetInfo* e, const char* text) {
    // A null text gives an empty label, so callers can pass on a lookup that found nothing.
    if (!text) {
        e->name[0] = 0;
        return;
    }
    static_assert(sizeof e->name_from == FEED_FIELD && sizeof e->name_made == sizeof e->name);
    const size_t from = strnlen(text, sizeof e->name_from);
    // The last raw text and its cleaned result are kept in the entry. Only a text that is not
    // empty and fits name_from with its terminator is remembered, which keeps the copies below
    // within bounds.
    const bool memo = from > 0 && from < sizeof e->name_from;
    // The terminator is compared too, so a cached "ABC" does not match a new "AB".
    if (memo && std::memcmp(text, e->name_from, from + 1) == 0) {
        std::memcpy(e->name, e->name_made, sizeof e->name);
        return;
    }
    char clean[FEED_FIELD];
    feed_clean_text(clean, text, int(sizeof clean));
    // A plain copy: the label is rebuilt every frame and a formatted print costs more than
    // the cleaning.
    int n = int(std::min(copy_cstr_bounded(sizeof e->name, e->name, clean), sizeof e->name - 1));
    // Never leave a cut character at the end of the label.
    int lead = n;
    while (lead > 0 && (uint8_t(e->name[lead - 1]) & 0xC0) == 0x80) --lead;
    // lead has stepped back over the continuation bytes, so the byte before it starts the last
    // character. If the copy ended in E3 83, that lead byte needs three bytes and just two are
    // there, so the name is cut at E3. A complete character is left alone.
    if (lead > 0 && (uint8_t(e->name[lead - 1]) & 0x80)) {
        const uint8_t c = uint8_t(e->name[lead - 1]);
        const int want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (n - (lead - 1) < want) e->name[lead - 1] = 0;
    }
    if (memo) {
        std::memcpy(e->name_from, text, from + 1);
        std::memcpy(e->name_made, e->name, sizeof e->name);
    } else {
        // Clearing the first byte makes sure that no later text matches a cache that does not
        // belong to the current name.
        e->name_from[0] = 0;
    }
}

bool weather1() { return tgw::weather_mode1(); }
bool tutorial() { return tgw::tutorial_running(); }

// Gives -1 for an index outside the player range or a player without work data, so callers can
// compare states without checking first.
int robot_state(int player) {
    const PlayerWork* p = player >= 0 && player < kPlayerCount ? get_player_work(player) : nullptr;
    return p ? p->state : -1;
}
int machine_of(int player) { return tgw::player_machine(player); }
// Both conditions are needed: state 10 or 11, and a machine key other than -1.
bool riding(int player) {
    const int s = robot_state(player);
    return (s == 10 || s == 11) && machine_of(player) != -1;
}
int machine_driver_of(int key) { return tgw::machine_driver(key); }

bool robot_drives_machine(const TargetInfo* e) {
    if (e->kind != TGIF_ROBOT || !riding(e->id)) return false;
    return machine_driver_of(machine_of(e->id)) == e->id;
}

// The rule's marker range (tenths; 0 or less reads 1.0).
float rule_range() { return rule_ratio_a(); }

// The three fade distances of a kind.
void fade_distances(const TargetInfo* e, float d[3]) {
    const TargetInfoWork& w = tgif_work();
    const float k = w.range_scale * w.view_scale * (e->kind == TGIF_ROBOT ? rule_range() : 1.0f);
    d[0] = 100.0f * k;
    d[1] = 150.0f * k;
    d[2] = 500.0f * k;
}

// 1 - 0.75 of the way from d0 to d1; d0 = d1 has no middle band to cross.
float middle_band(float distance, float d0, float d1) {
    const float span = d1 - d0;
    if (std::fabs(span) < 1e-5f) return 1.0f;
    return 1.0f - 0.75f * (distance - d0) / span;
}

// Label opacity: 1 up to near, linear to 0 at far.
float label_ramp(float distance, float near, float far) {
    if (distance <= near) return 1.0f;
    // The second test also protects the division when near and far coincide. With 40 and 50, a
    // distance of 45 gives 0.5.
    if (distance >= far || far - near < 1e-5f) return 0.0f;
    return 1.0f - (distance - near) / (far - near);
}

// The result can be dropped because a failed projection writes zeros, and tgif_on_screen rejects a
// depth of 0.
void project_point(const Vec3& world, float out[3]) { tgif_project(world, out); }

GeomCamera g_held_camera;
bool g_camera_held = false;
const GeomCamera& camera() { return g_camera_held ? g_held_camera : geom_camera(); }
}  // namespace

// Holding copies the camera as it is at the call, and the functions here that go through camera()
// read that copy until the hold is lifted. Calling it with true again takes a new copy.
void tgif_camera_hold(bool on) {
    if (on) g_held_camera = geom_camera();
    g_camera_held = on;
}

Vec3 tgif_camera_position() {
    // The inverse view matrix carries the camera's world position in its fourth column, elements
    // 3, 7 and 11.
    const Mat4& inv = camera().inverse_view_matrix();
    return {inv.m[3], inv.m[7], inv.m[11]};
}

bool tgif_project(const Vec3& world, float out[3]) {
    Vec3 s;
    const float k = calc_screen_position(world, s);
    // On the eye plane or behind the camera the projection mirrors the point: no place.
    if (std::fabs(k) < 1e-5f || !(s.z < 0.0f) || !std::isfinite(s.x) || !std::isfinite(s.y)) {
        out[0] = out[1] = out[2] = 0.0f;
        return false;
    }
    const GeomCamera& cam = camera();
    // The projected point is relative to the screen's centre with y upwards; this moves it to a
    // top-left origin with y downwards. On a screen 1280 wide, x = 0 becomes 640.
    out[0] = s.x + cam.screen_width() * 0.5f;
    out[1] = cam.screen_height() * 0.5f - s.y;
    out[2] = s.z;
    return true;
}

bool tgif_on_screen(const float p[3]) {
    const GeomCamera& cam = camera();
    // Needs the depth from tgif_project in p[2]: points whose depth was set to 0 count as off
    // screen. The screen's edges themselves count as on it.
    return p[2] < 0.0f && p[0] >= 0.0f && p[0] <= cam.screen_width() && p[1] >= 0.0f && p[1] <= cam.screen_height();
}

float tgif_mark_scale(const float p[3]) {
    const float ref = float(spr_get_height(0x20000u | 1405u));
    if (std::fabs(p[2]) < 1e-5f || std::fabs(ref) < 1e-5f) return 0.0f;
    // Focal length over depth is the pixel size of one world unit, compared here with the
    // reference sprite's height. With focal length 800 and height 80, depth -10 gives 1, and depth
    // -40 gives 0.25, raised to 0.4.
    const float s = -camera().focal_length() / p[2] / ref;
    return std::max(0.4f, std::min(1.0f, s));
}

// One step per call, so a full opacity is gone after about 60 calls. A change on the own side
// skips the fade, so that nothing from the old view lingers.
float tgif_fade_down(float value) {
    if (tgif_work().own_changed) return 0.0f;
    return std::max(0.0f, value - 1.0f / 60.0f);
}

// tgif_place_standard starts the counter at 40 and runs it down. The value goes from 1 at 40 to
// 0.4 at 30, back to 1 at 20 and then to 0, which makes two pulses; the three pieces meet at 30
// and 20.
float tgif_flash_curve(const TargetInfo* e) {
    const float c = float(e->flash);
    if (c > 30) return 0.4f + 0.06f * (c - 30);
    if (c > 20) return 1.0f - 0.06f * (c - 20);
    return 0.05f * c;
}

float tgif_fog_fade(float distance, const Vec3& world) {
    float fog = 1.0f;
    float f = 0.0f;
    // Fog hides a marker completely above a density of one third; 0.2 leaves 0.4.
    if (tgw::fog_density(world, &f)) fog = f <= 0 ? 1.0f : f <= 1.0f / 3.0f ? 1.0f - 3.0f * f : 0.0f;
    // Closeness makes up for fog: full within 10, nothing beyond 100. With density 0.2 at distance
    // 55, the sum is 0.4 + 0.5 = 0.9.
    const float near = distance <= 10 ? 1.0f : distance <= 100 ? 1.0f - (distance - 10) / 90.0f : 0.0f;
    return clamp01(fog + near);
}

// Green takes precedence over the relation, and relations other than 0 and 1 get grey. A dead
// target keeps its hue at 0.4 brightness. The result is opaque ARGB: living grey is 0.75 * 255,
// cut to 191, so 0xFFBFBFBF.
uint32_t tgif_name_colour(int relation, bool green, bool alive) {
    float r = 0.75f, g = 0.75f, b = 0.75f;
    if (green)
        r = 0.0f, g = 1.0f, b = 0.16f;
    else if (relation == 0)
        r = 0.0f, g = 0.87f, b = 1.0f;
    else if (relation == 1)
        r = 1.0f, g = 0.0f, b = 0.0f;
    const float k = alive ? 1.0f : 0.4f;
    auto c = [](float v) { return uint32_t(std::max(0.0f, std::min(255.0f, v * 255.0f))); };
    return 0xFF000000u | c(r * k) << 16 | c(g * k) << 8 | c(b * k);
}

// Name and flags start empty on each call, so a case that leaves early shows no label. For robots
// it also sets the handle that the placement and the sight test look up afterwards, so it has to
// run before them.
void tgif_build_label(TargetInfo* e) {
    e->name[0] = 0;
    e->label_flags = 0;
    const uint32_t v = e->desc.variant;
    switch (e->kind) {
        case TGIF_ROBOT:
            if (riding(e->id)) {
                const int key = machine_of(e->id);
                // A riding robot is placed by its machine's handle and gets no name here. Only the
                // driver receives label flags; for a passenger they stay 0, and tgif_fade_robot
                // then zeroes the gauge, far and label opacities.
                e->handle = (uint32_t(key) & 0x0fffffffu) | (1u << 28);
                if (machine_driver_of(key) == e->id) e->label_flags = 0x12u | (tutorial() ? 0u : 8u);
            } else {
                e->label_flags = tutorial() ? 0x33u : 0x3bu;
                const PlayerWork* p =
                    e->id >= 0 && e->id < kPlayerCount ? get_player_work(e->id) : nullptr;
                set_name(e, p ? p->entry.name : nullptr);
                e->handle = uint32_t(e->id) & 0x0fffffffu;
            }
            break;
        case TGIF_MACHINE: {
            // The type sits in bits 12 to 19 of the id and is read as a signed byte, then held to
            // the table: 0x3000 gives 3, and a negative type falls back to entry 0.
            const int type = std::max(0, std::min(10, int(int8_t((uint32_t(e->id) >> 12) & 0xFF))));
            static const char* const kNames[11] = {"リペアポッド",
                                                   "ガン・ターレットR",
                                                   "バギー",
                                                   "戦車",
                                                   "装甲車",
                                                   "ホバーキャリア",
                                                   "ガン・ターレットG",
                                                   "ガン・ターレットM",
                                                   "テスト",
                                                   "ホバーキャリアS",
                                                   "ガン・ターレットL"};
            const int riders = tgw::machine_riding_count(e->id);
            const int seats = tgw::machine_seats(e->id);
            const int driver = machine_driver_of(e->id);
            const char* base = kNames[type];
            char pilot[FEED_FIELD] = {};
            // A driven machine shows its driver's cleaned name in place of the type name.
            if (riders > 0 && driver >= 0 && driver < kPlayerCount) {
                if (const PlayerWork* p = get_player_work(driver))
                    feed_clean_text(pilot, p->entry.name, int(sizeof pilot));
                base = pilot;
            }
            // The machine the own player sits in stays without name and flags, except in weather
            // mode 1. The test against -1 matters because machine_of also returns -1 for a player
            // without a machine.
            if (!weather1() && machine_of(get_local_player_index()) == e->id && e->id != -1) break;
            char text[160];
            // Machines with two or more seats also show their occupancy, as in "(1/4)" for one
            // rider on four seats.
            if (seats >= 2) {
                std::snprintf(text, sizeof text, "%s(%d/%d)", base, riders, seats);
                set_name(e, text);
            } else {
                set_name(e, base);
            }
            const int cls = tgw::machine_type_class(e->id);
            e->label_flags = cls == 0 ? 4u : 5u;
            break;
        }
        case TGIF_LIFT:
            set_name(e, "リフト");
            e->label_flags = 4;
            break;
        case TGIF_BOUNDER:
            set_name(e, (v & 2u) ? "パワーバウンダー" : "カタパルト");
            e->label_flags = 4;
            break;
        case TGIF_PLANT: {
            // State bits outlast the frame, unlike the label flags, so the bit is cleared here and
            // set again for kind 6 alone.
            e->state &= ~uint32_t(TGIF_ST_SLOW_SIGHT);
            const int sub = std::max(0, std::min(7, tgw::field_object_kind(e->id)));
            if (sub == 0)
                set_name(e, "レーダー施設"), e->label_flags = 1;
            else if (sub == 1)
                set_name(e, "自動砲台"), e->label_flags = 1;
            else if (sub <= 5)
                e->label_flags = TGIF_LF_HIDE;
            else if (sub == 6)
                e->state |= TGIF_ST_SLOW_SIGHT;
            else
                set_name(e, "エーテル結晶"), e->label_flags = 0x81;
            break;
        }
        case TGIF_PORT: set_name(e, (v & 1u) ? "ホバーポート" : "リペアポート"); break;
        case TGIF_SUPPORT_ITEM: {
            const int type = tgw::item_type(e->id);
            // These three types show a name and a time; the types below show the time alone, so
            // for them tgif_update_item picks the item fade instead of the robot fade.
            if (type == 561 || type == 607 || type == 703) {
                e->label_flags = TGIF_LF_TIME;
                set_name(e, tgw::arms_name(type));
            } else if ((type >= 700 && type <= 702) || type == 887) {
                e->label_flags = TGIF_LF_TIME;
            }
            break;
        }
        case TGIF_MARKER:
            if (v & 1u)
                set_name(e, "zodizozedR"), e->label_flags = 0x41;
            else
                set_name(e, "zodizozed"), e->label_flags = 1;
            break;
        case TGIF_BUNKER_PORT: set_name(e, "バンカーポート"); break;
        case TGIF_ZAKO: set_name(e, tgw::enemy_name(e->id)); break;
        case TGIF_ENEMY_OBJECT: {
            const int s = tgw::enemy_object_state(e->id);
            // States 0 and 2 show the name, state 1 sets flags without one, and any other state
            // leaves the label empty.
            if (s == 0 || s == 2)
                set_name(e, tgw::enemy_object_name(e->id)), e->label_flags = 3;
            else if (s == 1)
                e->label_flags = 2;
            break;
        }
        case TGIF_SPRING:
            e->label_flags = 4;
            // The bit follows the object's activity on every call. It widens the label's fade
            // range and switches the label to the scaled size in tgif_place_standard.
            if (tgw::field_object_active(e->id))
                e->state |= TGIF_ST_SPRING;
            else
                e->state &= ~uint32_t(TGIF_ST_SPRING);
            break;
        case TGIF_ND_PORT:
            if (tgw::field_object_active(e->id))
                e->state |= TGIF_ST_SPRING;
            else
                e->state &= ~uint32_t(TGIF_ST_SPRING);
            break;
        case TGIF_CAPTURE_GAUGE:
            // The lookup may give null for an index without a name; set_name then leaves the label
            // empty.
            set_name(e, tgw::stage_info_name(int(e->handle & 0xFFFFu)));
            break;
        case TGIF_ARMS_AREA: set_name(e, "兵装換装エリア"); break;
        default: break;
    }
}

// Works out the four opacities in two steps: first by relation and distance, then cut by the label
// flags. Some bands start from the previous frame's value, so it must run once per update on the
// same entry.
void tgif_fade_robot(TargetInfo* e) {
    float d[3];
    fade_distances(e, d);
    const bool sensor = tgw::sensor_condition();
    const float dist = e->distance;
    float* op = e->opacity;
    if (e->relation == 0) {
        if (dist <= d[0])
            op[TGIF_OP_MARK] = op[TGIF_OP_GAUGE] = 1.0f;
        else if (dist <= d[1])
            op[TGIF_OP_MARK] = op[TGIF_OP_GAUGE] = middle_band(dist, d[0], d[1]);
        else if (dist <= d[2]) {
            // Past d[1] the mark either holds 0.25 under the sensor condition or runs down from
            // its last value, so it fades out instead of vanishing at the border.
            op[TGIF_OP_MARK] = sensor ? 0.25f : tgif_fade_down(op[TGIF_OP_MARK]);
            op[TGIF_OP_GAUGE] = tgif_fade_down(op[TGIF_OP_GAUGE]);
        } else
            op[TGIF_OP_MARK] = op[TGIF_OP_GAUGE] = 0.0f;
        // Relation 0 has no far mark at any distance.
        op[TGIF_OP_FAR] = 0.0f;
    } else {
        if (dist <= d[0])
            op[TGIF_OP_FAR] = op[TGIF_OP_MARK] = 1.0f;
        else if (dist <= d[1])
            op[TGIF_OP_FAR] = op[TGIF_OP_MARK] = middle_band(dist, d[0], d[1]);
        else if (dist <= d[2]) {
            if (e->desc.display_flags & TGIF_DF_FAR_MARK)
                op[TGIF_OP_FAR] = op[TGIF_OP_MARK] = 0.25f;
            else {
                op[TGIF_OP_FAR] = sensor ? 0.25f : tgif_fade_down(op[TGIF_OP_FAR]);
                op[TGIF_OP_MARK] = tgif_fade_down(op[TGIF_OP_MARK]);
            }
        } else
            op[TGIF_OP_FAR] = op[TGIF_OP_MARK] = 0.0f;
        op[TGIF_OP_GAUGE] = op[TGIF_OP_MARK];
    }
    float near = 40, far = 50;
    // Later lines override earlier ones: an entry with both SLOW_SIGHT and SPRING uses 40 and 100.
    if (e->state & TGIF_ST_BOARDING) near = 100, far = 120;
    if (e->state & TGIF_ST_SLOW_SIGHT) near = 400, far = 500;
    if (e->state & TGIF_ST_SPRING) near = 40, far = 100;
    op[TGIF_OP_LABEL] = label_ramp(dist, near, far);
    // The flags come last, because they must win over the distance results above.
    if (!(e->label_flags & TGIF_LF_NEAR)) op[TGIF_OP_GAUGE] = 0.0f;
    if (!(e->label_flags & TGIF_LF_FAR)) op[TGIF_OP_FAR] = 0.0f;
    if (!(e->label_flags & TGIF_LF_LABEL)) op[TGIF_OP_LABEL] = 0.0f;
}

// MARK follows the three fade distances, while FAR uses fixed distances and stays visible much
// further out, up to 1000.
void tgif_fade_objective(TargetInfo* e) {
    float d[3];
    fade_distances(e, d);
    const float dist = e->distance;
    float& mark = e->opacity[TGIF_OP_MARK];
    if (dist <= d[0])
        mark = 1.0f;
    else if (dist <= d[1])
        mark = middle_band(dist, d[0], d[1]);
    else if (dist <= d[2]) {
        const bool sensor = e->relation == 0 && tgw::sensor_condition();
        mark = sensor ? 0.25f : tgif_fade_down(mark);
    } else
        mark = 0.0f;
    // A control point in state 0 reverses the near part: hidden up to 60, 0.5 at 70, full from 80.
    const bool idle_point = e->kind == TGIF_CONTROL_POINT && e->objective_state == 0;
    float& far = e->opacity[TGIF_OP_FAR];
    if (dist <= 60)
        far = idle_point ? 0.0f : 1.0f;
    else if (dist <= 80)
        far = idle_point ? (dist - 60) * 0.05f : 1.0f;
    else if (dist <= 200)
        far = 1.0f;
    else if (dist <= 400)
        far = 1.0f - (dist - 200) * 0.005f * 0.9f;
    else if (dist <= 1000)
        far = 0.1f;
    else
        far = 0.0f;
}

// Items of the own team fade between 40 and 80, scaled by the view. Others are visible only with
// an item sight range and variant bit 5: a range of 100 gives full opacity to 50 and 0.5 at 75. A
// team of -1 does not count as the own one.
void tgif_fade_item(TargetInfo* e) {
    const TargetInfoWork& w = tgif_work();
    float a = 0.0f;
    const float dist = e->distance;
    if (e->desc.team != -1 && e->desc.team == get_player_team(-2)) {
        a = label_ramp(dist, 40.0f * w.view_scale, 80.0f * w.view_scale);
    } else if (w.item_sight > 0 && (e->desc.variant & (1u << 5))) {
        a = label_ramp(dist, w.item_sight * 0.5f, w.item_sight);
    }
    // near_floor is a lower limit, so an item can stay visible outside both ranges.
    e->opacity[TGIF_OP_MARK] = std::max(a, e->desc.near_floor);
}

// Casting a ray for every marker on every call would be costly, so an entry has its turn once in 3
// calls, or 10 with SLOW_SIGHT, and keeps its last answer in between. The id chooses the turn,
// which spreads the rays: with period 3, id 7 runs at phase 1.
void tgif_sight_test(TargetInfo* e, const Vec3& camera) {
    const TargetInfoWork& w = tgif_work();
    const int period = (e->state & TGIF_ST_SLOW_SIGHT) ? 10 : 3;
    const int phase = std::abs(e->id % period);
    // Off screen the entry counts as blocked. When it returns it therefore stays hidden until a
    // ray finds it clear, unless its kind is exempted below.
    if (!(e->state & TGIF_ST_DRAWABLE)) {
        e->state |= TGIF_ST_BLOCKED;
        e->sight_phase = (e->sight_phase + 1) % period;
        return;
    }
    bool run = e->sight_phase == phase || w.own_changed;
    bool suspended = false;
    const bool happening = tgw::happening_running(1);
    switch (e->kind) {
        case TGIF_ROBOT:
            // Robots of relation 0, and all robots in weather mode 1, show through walls.
            // SUSPENDED records that the clear bit came from this exemption and not from a ray.
            if (e->relation == 0 || weather1()) {
                e->state &= ~uint32_t(TGIF_ST_BLOCKED);
                run = false;
                suspended = true;
            }
            break;
        case TGIF_MACHINE:
            if (e->relation == 0 && machine_driver_of(e->id) != -1) {
                e->state &= ~uint32_t(TGIF_ST_BLOCKED);
                run = false;
                suspended = true;
            } else if ((e->state & TGIF_ST_SUSPENDED) && !(e->state & TGIF_ST_BLOCKED)) {
                run = true;
            }
            break;
        case TGIF_SUPPORT_ITEM:
        case TGIF_PLACED_OBJECT:
            // Without a name the item counts as unblocked, so its sprite or time label shows
            // through walls.
            if (!e->name[0]) {
                e->state &= ~uint32_t(TGIF_ST_BLOCKED);
                run = false;
            }
            break;
        case TGIF_MARKER:
            // Relation 0 clears the bit. A marker with FAR_MARK outside happening 1 also skips the
            // ray, but keeps whatever answer it had.
            if (e->relation == 0 || !(happening || !(e->desc.display_flags & TGIF_DF_FAR_MARK))) {
                if (e->relation == 0) e->state &= ~uint32_t(TGIF_ST_BLOCKED);
                run = false;
            }
            break;
        case TGIF_SPRING:
            e->state &= ~uint32_t(TGIF_ST_BLOCKED);
            run = false;
            break;
        default: break;
    }
    e->state = suspended ? e->state | TGIF_ST_SUSPENDED : e->state & ~uint32_t(TGIF_ST_SUSPENDED);
    // The phase moves on even when no ray is cast, so the turns stay spread out. The remainder
    // also brings it back into range when the period drops from 10 to 3.
    e->sight_phase = (e->sight_phase + 1) % period;
    if (!run) return;
    Vec3 point{};
    bool have = false;
    uint32_t ignore_self = 0;
    if (e->kind == TGIF_PORT || e->kind == TGIF_BUNKER_PORT) {
        point = {e->desc.world_point[0], e->desc.world_point[1] + 0.5f, e->desc.world_point[2]};
        have = true;
    } else if (e->kind == TGIF_SUPPORT_ITEM || e->kind == TGIF_PLACED_OBJECT) {
        point = {e->desc.world_point[0], e->desc.world_point[1] + e->desc.height_offset, e->desc.world_point[2]};
        have = true;
    } else {
        have = tgw::handle_point(e->handle, 5, &point);
        // The ray ends inside the target, so its own handle is ignored; otherwise the target could
        // block itself.
        if (e->handle) ignore_self = e->handle;
    }
    // With no point to aim at, the entry counts as visible.
    if (!have) {
        e->state &= ~uint32_t(TGIF_ST_BLOCKED);
        return;
    }
    const int own_machine = machine_of(get_local_player_index());
    // The machine the own player rides is left out of the test, since it would stand in front of
    // the camera. The handle is built as in tgif_build_label, and 0 is passed when there is no
    // machine.
    const uint32_t ignore_machine = own_machine == -1 ? 0u : ((uint32_t(own_machine) & 0x0fffffffu) | (1u << 28));
    const bool blocked = tgw::line_blocked(camera, point, ignore_machine, ignore_self,
                                           (e->state & TGIF_ST_SLOW_SIGHT) ? 8 : 16);
    e->state = blocked ? e->state | TGIF_ST_BLOCKED : e->state & ~uint32_t(TGIF_ST_BLOCKED);
}

// The order of the steps carries meaning: the label sets the handle and flags the later steps
// read, opacities are overridden after the fade, and the sight test needs the final DRAWABLE bit.
void tgif_place_standard(TargetInfo* e) {
    TargetInfoWork& w = tgif_work();
    tgif_build_label(e);
    // 2. World points.
    Vec3 anchor{}, base{};
    bool have_base = true;
    const float* wp = e->desc.world_point;
    if (e->kind == TGIF_PORT) {
        // The ports, bunker ports and springs use fixed heights above the descriptor's point and
        // have no separate base.
        anchor = {wp[0], wp[1] + ((e->desc.variant & 1u) ? 2.0f : 2.3f), wp[2]};
        have_base = false;
    } else if (e->kind == TGIF_BUNKER_PORT) {
        anchor = {wp[0], wp[1] + 0.5f, wp[2]};
        have_base = false;
    } else if (e->kind == TGIF_SPRING) {
        anchor = {wp[0], wp[1] + 9.0f, wp[2]};
        have_base = false;
    } else {
        const bool a = tgw::handle_point(e->handle, 0, &anchor);
        // Anchor and base are looked up separately, and each has its own fallback: the
        // descriptor's point with height_offset for the anchor, without it for the base.
        if (!a) anchor = {wp[0], wp[1] + e->desc.height_offset, wp[2]};
        if (!(tgw::handle_point(e->handle, 1, &base))) base = {wp[0], wp[1], wp[2]};
    }
    // 3..4. Projection and the on-screen bits.
    float sa[3], sb[3] = {0, 0, 0};
    project_point(anchor, sa);
    if (have_base) project_point(base, sb);
    const bool on = tgif_on_screen(sa);
    const uint32_t on_bits = TGIF_ST_ON_SCREEN | TGIF_ST_ON_SCREEN_KEPT | TGIF_ST_DRAWABLE;
    // The three bits are set together, but the later steps may clear DRAWABLE alone, and
    // ON_SCREEN_KEPT then still tells that the anchor was on screen.
    e->state = on ? e->state | on_bits : e->state & ~on_bits;
    // 5. Scales.
    e->mark_scale = tgif_mark_scale(sa);
    e->label_scale = (e->state & (TGIF_ST_BOARDING | TGIF_ST_SPRING)) ? e->mark_scale : 1.0f;
    // 6. Rounding; a robot's label keeps its height while it moves by less than two pixels.
    const float x = std::trunc(sa[0] + 0.5f);
    float y;
    if (e->kind == TGIF_ROBOT && !robot_drives_machine(e)) {
        y = std::trunc(sa[1] - 16.5f);
        // The stored height is replaced only on a jump, so slow drift adds up against it: from
        // 200, a height of 201 still shows 200, and 202 is taken over. This stops the label from
        // trembling by a pixel.
        if (std::fabs(y - e->prev_label[1]) <= 1.0f)
            y = e->prev_label[1];
        else
            e->prev_label[0] = x, e->prev_label[1] = y, e->prev_label[2] = 0;
    } else {
        y = std::trunc(sa[1] - 0.5f);
    }
    e->anchor[0] = x, e->anchor[1] = y, e->anchor[2] = 0;
    // Kinds without a base keep the value the entry already had.
    if (have_base) e->base[0] = std::trunc(sb[0] + 0.5f), e->base[1] = std::trunc(sb[1] + 0.5f), e->base[2] = 0;
    // 7. Distance from the camera.
    const Vec3 cam = tgif_camera_position();
    e->distance = std::sqrt((anchor.x - cam.x) * (anchor.x - cam.x) + (anchor.y - cam.y) * (anchor.y - cam.y) +
                            (anchor.z - cam.z) * (anchor.z - cam.z));
    e->world_anchor[0] = anchor.x, e->world_anchor[1] = anchor.y, e->world_anchor[2] = anchor.z;
    // 8. Opacities.
    const bool hidden_robot =
        e->kind == TGIF_ROBOT && e->relation != 0 && (e->desc.display_flags & (TGIF_DF_FADE_17 | TGIF_DF_FADE_20));
    // Enemy robots with one of these two flags run down to invisible over several frames instead
    // of following their distance.
    if (w.suppress || hidden_robot)
        for (float& o : e->opacity) o = tgif_fade_down(o);
    else
        tgif_fade_robot(e);
    // 9. In the weather's mode 1 robots are always marked.
    if (weather1() && (e->kind == TGIF_ROBOT || (e->kind == TGIF_MACHINE && (e->label_flags & 0x1Au)))) {
        e->opacity[TGIF_OP_MARK] = 1.0f;
        if (e->label_flags & TGIF_LF_NEAR) e->opacity[TGIF_OP_GAUGE] = 1.0f;
    }
    // 10.
    if (e->desc.life <= 0.0f) e->opacity[TGIF_OP_FAR] = e->opacity[TGIF_OP_LABEL] = 0.0f;
    if (e->desc.display_flags & TGIF_DF_HIDE_GAUGE) e->opacity[TGIF_OP_GAUGE] = 0.0f;
    // 11. A machine the own robot sits in, or cannot aim at, shows no label.
    if (e->kind == TGIF_MACHINE && e->opacity[TGIF_OP_LABEL] > 0.0f) {
        const bool inside = machine_of(get_local_player_index()) == e->id;
        // The fade may have given the label an opacity by distance alone; this takes it back for
        // the two cases.
        const bool aimable = tgw::machine_aimable(e->id);
        if (inside || !aimable) e->opacity[TGIF_OP_LABEL] = 0.0f;
    }
    // 12. Drawable.
    if (e->desc.display_flags & TGIF_DF_HIDE_MARK) e->state &= ~uint32_t(TGIF_ST_DRAWABLE);
    // From here on DRAWABLE is only taken away. An entry without SHOWN is dropped, except for a
    // robot that drives a machine.
    if (!(e->desc.display_flags & TGIF_DF_SHOWN) && !robot_drives_machine(e)) e->state &= ~uint32_t(TGIF_ST_DRAWABLE);
    if (e->label_flags & TGIF_LF_HIDE) e->state &= ~uint32_t(TGIF_ST_DRAWABLE | TGIF_ST_ON_SCREEN_KEPT);
    // Comes after all opacity overrides, so an entry whose four opacities ended at zero is skipped
    // by the drawing code.
    if (std::all_of(e->opacity, e->opacity + 4, [](float o) { return o <= 1e-5f; }))
        e->state &= ~uint32_t(TGIF_ST_DRAWABLE);
    // 13. Damage flash.
    if (w.own_changed) e->flash = 0;
    // The counter is restarted while the flag is set and lowered by the elapsed frames in the same
    // call, so with one frame passed tgif_flash_curve sees 39.
    if (e->desc.display_flags & TGIF_DF_FLASH) e->flash = 40;
    if (e->flash > 0) e->flash = std::max(0, e->flash - hud_frames_elapsed());
    // 14..15. Line of sight: base labels and danger containers stay behind walls.
    tgif_sight_test(e, cam);
    // These two bits copy DRAWABLE before a wall can remove it, so they remain set for a marker
    // that is on screen but blocked.
    const uint32_t d = (e->state & TGIF_ST_DRAWABLE) ? (TGIF_ST_DRAWABLE_6 | TGIF_ST_DRAWABLE_7) : 0u;
    e->state = (e->state & ~uint32_t(TGIF_ST_DRAWABLE_6 | TGIF_ST_DRAWABLE_7)) | d;
    if (e->state & TGIF_ST_BLOCKED) e->state &= ~uint32_t(TGIF_ST_DRAWABLE);
}

namespace {
// The name's left end as tgif_draw_name prints it, and whether it is left-aligned there.
float label_left(const TargetInfo* e, bool* left) {
    *left = true;
    // These cases must match the ones in tgif_draw_name, or the boxes would be spread for a place
    // where the name is not printed.
    if (e->label_flags & TGIF_LF_NEAR) {
        const AetObj* g = e->gauges[0].obj;
        return (g ? g->pos[0] : e->anchor[0]) - 18.0f;
    }
    if (e->label_flags & TGIF_LF_TIME) return e->anchor[0] - 18.0f;
    *left = false;
    return e->anchor[0];
}

// Robots, items and the other kinds not listed keep their labels where they were placed and are
// not avoided by the spread ones. An invisible or empty label takes no room either.
bool label_spreads(const TargetInfo* e) {
    switch (e->kind) {
        case TGIF_MACHINE:
        case TGIF_LIFT:
        case TGIF_BOUNDER:
        case TGIF_PLANT:
        case TGIF_PORT:
        case TGIF_MARKER:
        case TGIF_BUNKER_PORT:
        case TGIF_SPRING:
        case TGIF_ARMS_AREA: break;
        default: return false;
    }
    return (e->state & TGIF_ST_DRAWABLE) && e->name[0] && e->opacity[TGIF_OP_MARK] > 1e-5f;
}
}  // namespace

namespace {
// The screen rectangle, in pixels, that a label takes up. The entry is only pointed to and must
// outlive the call that spreads the labels.
struct LabelBox {
    TargetInfo* e;
    float x0, x1, y0, y1;
};
// Kept from frame to frame: the labels are spread every frame.
std::vector<LabelBox> g_label_boxes, g_label_scratch;
}  // namespace

// Moves overlapping labels upwards, the nearer ones keeping their place. It shifts the anchors and
// gauge objects by an offset, so it belongs after the placement, which sets the anchors anew, and
// before the names are drawn.
void tgif_spread_labels(TargetInfo* const* list, int count) {
    using Box = LabelBox;
    std::vector<Box>& boxes = g_label_boxes;
    boxes.clear();
    const int was = txt_select_layer(10);
    txt_set_size(12, 12);
    for (int i = 0; i < count; ++i) {
        TargetInfo* e = list[i];
        if (!e || !label_spreads(e)) continue;
        int32_t rect[4] = {};
        txt_locate(0, 0);  // from the line's start: a cursor left near the edge would wrap the measure
        txt_measure(rect, e->name);
        // At most a full 12-pixel cell a character, whatever the layer's state answers.
        int chars = 0;
        // Continuation bytes are skipped, so this counts UTF-8 characters and not bytes: a
        // three-byte kana counts once.
        for (const char* c = e->name; *c; ++c) chars += (uint8_t(*c) & 0xC0) != 0x80;
        // The upper limit is raised to the minimum width where needed, because std::clamp requires
        // its low bound not to exceed the high one; a single character could otherwise break that.
        const float w = std::clamp(float(rect[2] - rect[0]), kTgifLabelMinW, std::max(kTgifLabelMinW, 12.0f * float(chars)));
        bool left = false;
        const float x = label_left(e, &left);
        // The name's line with the bar under it.
        const float x0 = std::min(left ? x : x - w * 0.5f, e->anchor[0] - kTgifLabelMinW * 0.5f);
        // The box reaches at least half the minimum width to both sides of the anchor, so the bar
        // is covered even when the name is short or left-aligned.
        const float x1 = std::max(left ? x + w : x + w * 0.5f, e->anchor[0] + kTgifLabelMinW * 0.5f);
        boxes.push_back({e, x0, x1, e->anchor[1] - kTgifLabelRowH * 0.5f, e->anchor[1] + kTgifLabelRowH * 0.5f});
    }
    txt_select_layer(was);
    // Nearer first: it keeps its place; equal distances keep list order.
    base::stable_sort_with(boxes, g_label_scratch, [](const Box& a, const Box& b) { return a.e->distance < b.e->distance; });
    for (size_t i = 1; i < boxes.size(); ++i) {
        Box& b = boxes[i];
        float dy = 0;
        // Each pass lifts the box clear of every placed one it meets; it only rises, so
        // as many passes as there are placed boxes end it.
        for (size_t pass = 0; pass <= i; ++pass) {
            bool moved = false;
            for (size_t j = 0; j < i; ++j) {
                const Box& o = boxes[j];
                if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 + dy < o.y1 && o.y0 < b.y1 + dy) {
                    // Puts the box's bottom on the other's top. A box from 100 to 120 meeting one
                    // from 110 to 130 gets dy = -10 and ends at 90 to 110; touching edges do not
                    // count as overlap.
                    dy = o.y0 - b.y1;
                    moved = true;
                }
            }
            if (!moved) break;
        }
        if (dy == 0) continue;
        // The box itself is updated as well, since the farther labels handled next are tested
        // against its new place.
        b.y0 += dy;
        b.y1 += dy;
        b.e->anchor[1] += dy;
        for (HudSlot& g : b.e->gauges)
            if (g.obj) g.obj->pos[1] += dy;
    }
}

void tgif_draw_name(const TargetInfo* e, float fade) {
    if (!(e->state & TGIF_ST_DRAWABLE) || !e->name[0]) return;
    // fade is the caller's extra factor, such as the fog fade for items; callers that want none
    // pass 1.
    const float a = e->opacity[TGIF_OP_MARK] * fade;
    if (a <= 1e-5f) return;
    const bool alive = e->desc.life > 0.0f;
    const float overlay = hud_overlay_opacity();
    const int was = txt_select_layer(10);
    txt_set_size(12, 12);
    // The bracket equals 3a - 2, so the shadow is gone once the opacity falls to two thirds, well
    // before the text. At 0.8, alive and with the other factors at 1, it is 0.4 * 0.3 = 0.12.
    const float s = (a - 2.0f * (1.0f - a)) * fade * overlay * (alive ? 0.3f : 0.1f);
    if (s > 1e-5f)
        txt_set_shadow(1, uint32_t(std::min(s, 1.0f) * 255.0f) << 24);
    else
        txt_set_shadow(0, 0);
    const uint32_t rgb = tgif_name_colour(e->relation, (e->label_flags & TGIF_LF_GREEN) != 0, alive) & 0xFFFFFFu;
    const uint32_t alpha = uint32_t(clamp01(overlay * a) * 255.0f);
    txt_set_color(alpha << 24 | rgb);
    float x = e->anchor[0];
    bool left = false;
    if (e->label_flags & TGIF_LF_NEAR) {
        const AetObj* g = e->gauges[0].obj;
        // The name is aligned with the gauge object where there is one, so it follows any shift
        // that object received. Keep this in step with label_left.
        x = (g ? g->pos[0] : e->anchor[0]) - 18.0f;
        left = true;
    } else if (e->label_flags & TGIF_LF_TIME) {
        x = e->anchor[0] - 18.0f;
        left = true;
    }
    // Half the 12-pixel text height, which centres the line on the anchor.
    const float y = e->anchor[1] - 6.0f;
    if (!left) {
        int32_t rect[4] = {};
        txt_locate(0, y);  // from the line's start: the last name's cursor could wrap the measure
        txt_measure(rect, e->name);
        // Unaligned names are centred by moving left half their measured width.
        x -= float(rect[2] - rect[0]) * 0.5f;
    }
    txt_locate(x, y);
    // The name is passed as an argument, so a percent sign in it is printed and not read as a
    // format.
    txt_printf("%s", e->name);
    txt_select_layer(was);
}
