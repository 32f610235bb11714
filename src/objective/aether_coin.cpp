// Aether coins: the three types, the launch, flight and bounce, the touch request and the
// grant, vanishing, the drops and the coin forms.
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "effect/effect.h"
#include "effect/efc_aether.h"
#include "effect/emitter.h"
#include "hud/hud_request.h"
#include "render/objdraw.h"
#include "render/objset.h"
#include "objective/aether.h"
#include "objective/objective_internal.h"
#include "objective/plant.h"
#include "player/player.h"
#include "model/fldcol.h"
#include "stage/scene.h"

using namespace objective_detail;

// Runs coins from drop to removal. The drop functions only work out launches and send coin forms;
// the object is made when aether_on_form receives such a form and puts it in the manager's coin
// list. From then on its update moves it through flight, rest, touch and end, reading the frame
// step from the manager. A touch by a robot controlled here sends a request, received requests are
// queued in the manager, and only aether_coin_confirm turns a touch into a pick-up. Coins resting
// on an installation look up its frame by handle and follow it.
const AetherCoinType aether_coin_types[3] = {
    {1, 0.5f, 0.5f, 1.1f, 2.0f, {0.8f, 1.0f, 1.6f, 1.0f}, 66918},
    {5, 0.8f, 0.8f, 1.0f, 1.2f, {0.7f, 1.5f, 0.7f, 1.0f}, 66952},
    {10, 1.0f, 1.0f, 0.9f, 0.3f, {1.4f, 0.7f, 1.4f, 1.0f}, 66951},
};

namespace {

// Height lost per frame squared, with the usual half already in it: after 60 frames a coin has
// fallen 3600 times this, about 9.8.
constexpr float kGravity = 0.0027240694f;

// The field: a sphere moved from `from` to `to` meets the stage (its centre at the contact,
// the surface normal, and the hit body's owner: an installation's key, else -1). The
// field's sweep looks a radius beyond both ends; a contact past `to` is not reached this step.
bool field_sweep(const Vec3& from, const Vec3& to, float radius, Vec3& contact, Vec3& normal, int32_t& handle) {
    FldColQuery q;
    fldcol_query_init(q);
    Vec3 out;
    if (!fldcol_swept_sphere_query(q, from, to, radius, out)) return false;
    const Vec3 travel = vec3_sub(to, from);
    // Compares lengths along the path without a square root: for a travel of 2 the limit is 4.
    // With no travel both sides are 0, so a contact at the start still counts.
    if (vec3_dot(vec3_sub(out, from), travel) > vec3_dot(travel, travel) + 1e-6f) return false;
    Vec3 n;
    // Without a normal the surface is taken as level ground, which gives the bounce and the
    // landing a slope of 0.
    if (!fldcol_hit_normal(n, q)) n = {0, 1, 0};
    contact = out;
    normal = n;
    const uint32_t owner = fldcol_query_hit_owner(q);
    handle = owner == 0xFFFFFFFFu ? -1 : int32_t(owner);
    return true;
}
constexpr float kPi = 3.14159265f;

float uniform(float a, float b) { return a + (b - a) * float(game_rand()) / 32767.0f; }

bool effects_on() { return efc_available(); }

// The frame of part `part` of the installation a coin rests on: a crystal's model node,
// else the plant's placement (position and angles). False when it is gone.
bool rest_frame(int32_t handle, int part, Mat4& out) {
    if (aether_crystal_part_matrix(out, handle, part)) return true;
    const PlantRecord* p = plant_find(handle);
    if (!p) return false;
    mat_identity(out);
    mat_translate(out, p->pos.x, p->pos.y, p->pos.z);
    mat_rot_zyx(out, p->rot.x, p->rot.y, p->rot.z);
    // A broken angle or position must not reach the coin; callers then act as if the installation
    // were gone.
    for (float v : out.m)
        if (!std::isfinite(v)) return false;
    return true;
}

// A point in a rigid frame's own coordinates (the transpose of its rotation).
Vec3 to_local(const Mat4& m, const Vec3& p) {
    // Undone by mat_transform_point with the same frame, as long as the frame has no scale. For an
    // unrotated frame at (10, 0, 0), the point (12, 1, 0) becomes (2, 1, 0).
    const Vec3 d{p.x - m.m[3], p.y - m.m[7], p.z - m.m[11]};
    return {m.m[0] * d.x + m.m[4] * d.y + m.m[8] * d.z, m.m[1] * d.x + m.m[5] * d.y + m.m[9] * d.z,
            m.m[2] * d.x + m.m[6] * d.y + m.m[10] * d.z};
}

// States: 0 waits for the start time, 1 flies or rests and can be touched, 2 begins the vanishing,
// 3 fades, 4 flies to the collector, 5 is finished. Within state 1, touch_state is 0 while
// untouched, 1 while a robot here is asking for the coin, and 2 once it is granted.
class Coin final : public AetherObj {
public:
    uint32_t flags = 0;  // 1 landed, 2 bounced, 4 landed flat
    // Milliseconds, with a meaning that changes by state: the start time in 0, the end of life in
    // 1, the removal time in 3.
    int32_t deadline;
    const AetherCoinType* type;
    // Frames. Counts up from the start of the current arc in flight, and down from 18 while fading
    // or being collected.
    float timer = 0;
    // seg_start is where the current path began: the launch, then the bounce, then the spot where
    // the collection started. Flight positions are worked out from it, not from pos.
    Vec3 seg_start, pos, vel;
    float spin = 0, spin_speed = 0;
    float pulse[3] = {1, 1, 1};
    float alpha = 1;
    // -1 while the coin rests on no installation that can be followed.
    int32_t rest_handle = -1;
    int32_t rest_part = 0;
    // Both are in the installation's own coordinates, so its movement carries them along: the
    // resting point, and the start of the flight to the collector.
    Vec3 rest_local{0, 0, 0}, seg_local{0, 0, 0};
    float arc = 0;
    uint32_t emitter = 0;
    int32_t touch_state = 0;
    int32_t collector = -1;
    // Earliest time at which the next touch request may be sent.
    int32_t touch_time;
    NetForm_AetherCoin form;

    Coin(int32_t k, const NetForm_AetherCoin& f)
        : deadline(int32_t(f.start_time)),
          type(&aether_coin_types[std::min<int>(f.type, 2)]),
          seg_start{f.pos[0], f.pos[1], f.pos[2]},
          pos(seg_start),
          vel{f.dir[0], f.dir[1], f.dir[2]},
          touch_time(int32_t(f.start_time)),
          form(f) {
        key = k;
        // s only picks the direction of the spin and g its speed: type 0 turns by 0.08 to 0.12 per
        // frame either way.
        const float s = uniform(-1, 1), g = uniform(-1, 1);
        spin_speed = (g * 0.01f + 0.05f) * type->spin_speed * (s < 0 ? -1.0f : 1.0f);
        // Non-finite numbers from a form would poison every later step.
        for (float* v : {&pos.x, &pos.y, &pos.z, &vel.x, &vel.y, &vel.z})
            if (!std::isfinite(*v)) *v = 0;
        // seg_start was filled before the check above, so it is copied again from the cleaned
        // position. The trail comes last because it starts at pos.
        seg_start = pos;
        start_emitter();
    }
    ~Coin() override { stop_emitter(); }

    // The particle trail following the coin (emitter 2020), sized and tinted by its type.
    void start_emitter() {
        // A running trail is left alone, so repeated calls are harmless. The collection calls this
        // again because landing has stopped the first trail.
        if (emitter || !effects_on()) return;
        const EfcAetherEmit r{type->size, type->colour, true};
        const float p[3] = {pos.x, pos.y, pos.z};
        efc_aether_emit(r, p, -1, &emitter, 2020);
    }
    void stop_emitter() {
        if (emitter) emitter_stop(&emitter);
        emitter = 0;
    }
    void move_emitter() {
        if (!emitter) return;
        const float p[3] = {pos.x, pos.y, pos.z};
        emitter_move(&emitter, p);
    }
    void fire(int id, int player) const {
        if (!effects_on()) return;
        const EfcAetherEmit r{type->size, type->colour, false};
        const float p[3] = {pos.x, pos.y, pos.z};
        // No emitter handle is kept for this burst, so it does not follow the coin.
        efc_aether_emit(r, p, player, nullptr, id);
    }
    // Rests on an installation (a plant handle) at the contact, when its frame is known.
    void attach(int32_t handle, const Vec3& contact) {
        Mat4 f;
        // Only handles with 3 in the top four bits are accepted; -1 has 15 there and is refused.
        // The coin then simply stays at its contact point.
        if ((uint32_t(handle) >> 28) != 3 || !rest_frame(handle, 0, f)) return;
        rest_handle = handle;
        rest_part = 0;
        rest_local = to_local(f, contact);
    }
    // A resting coin rides its installation; once the frame is gone it stays put.
    void follow_rest() {
        if (rest_handle == -1) return;
        Mat4 f;
        // Letting go of the handle is final, since attach runs only at the moment of landing.
        if (rest_frame(rest_handle, rest_part, f)) mat_transform_point(f, rest_local, pos);
        else rest_handle = -1;
    }

    bool get_position(Vec3& out) const override {
        out = pos;
        return true;
    }
    void get_matrix(Mat4& out) const override {
        mat_identity(out);
        out.m[3] = pos.x, out.m[7] = pos.y, out.m[11] = pos.z;
    }
    int32_t get_attached_handle() const override { return rest_handle; }
    int get_value() const override { return type->value; }
    // A granted coin stops being active at once, although its state stays 1 until its next update.
    bool is_active() const override { return state == 1 && touch_state != 2; }
    bool is_landed() const override { return (flags & 1u) != 0; }

    // Aims at the point of the arc for the current timer and sweeps a sphere toward it. The first
    // contact bounces the coin, the second lands it, and from then on it only follows what it
    // rests on.
    void fly(float step) {
        if (!(flags & 1u)) {
            // With an upward speed of 0.2, frame 30 is 6 - 2.45 = 3.55 above the start.
            Vec3 target{seg_start.x + vel.x * timer, seg_start.y + vel.y * timer - timer * timer * kGravity,
                        seg_start.z + vel.z * timer};
            Vec3 d{target.x - pos.x, target.y - pos.y, target.z - pos.z};
            float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // On the first frame the target is the coin's own position, so the length is 0 and
            // must not be divided by.
            if (len >= 0.00001f) d = {d.x / len, d.y / len, d.z / len};
            // A step stays shorter than the sphere's radius, at most 0.49 for type 0. If the arc
            // runs ahead, the coin catches up over later frames.
            len = std::min(len, type->size - 0.01f);
            const Vec3 cand{pos.x + d.x * len, pos.y + d.y * len, pos.z + d.z * len};
            Vec3 contact, n;
            int32_t handle = -1;
            if (field_sweep(pos, cand, type->size, contact, n, handle)) {
                const float slope = std::acos(std::clamp(n.y, -1.0f, 1.0f));
                if (!(flags & 2u)) {
                    flags |= 2u;
                    const float dn = d.x * n.x + d.y * n.y + d.z * n.z;
                    const Vec3 r{d.x - 2 * dn * n.x, d.y - 2 * dn * n.y, d.z - 2 * dn * n.z};
                    // Speed after the bounce is a share of this step's length: 0.3 on ground less
                    // than 30 degrees steep, else 0.15. A coin falling straight down by 0.4 onto
                    // level ground leaves upward at 0.12 per frame.
                    const float f = (slope < kPi / 6 ? 0.3f : 0.15f) * len;
                    vel = {r.x * f, r.y * f, r.z * f};
                    timer = 0;
                    // Backs off a little along the path so the next sweep does not begin at the
                    // surface just hit. The timer restarts with seg_start, as the new arc is
                    // measured from there.
                    const float back = std::min(len, 0.01f);
                    pos = seg_start = {contact.x - d.x * back, contact.y - d.y * back, contact.z - d.z * back};
                } else {
                    flags |= 1u;
                    if (slope < kPi / 4) flags |= 4u;
                    // The resting point is stored from the contact, which is the centre of the
                    // sphere, so the coin keeps its height above the surface.
                    attach(handle, contact);
                    pos = contact;
                }
            } else {
                pos = cand;
            }
            timer += step;
            move_emitter();
        } else {
            stop_emitter();
            follow_rest();
        }
        spin += step * spin_speed;
    }

    // The states are tested in rising order without returning between them, so one call can pass
    // through several: a granted coin makes its first step toward the collector in the same frame.
    bool update(int32_t now) override {
        AetherManager* m = aether_manager();
        const float step = m ? m->frame_step : 1.0f;
        if (state == 0) {
            if (now - deadline < 0) return false;
            state = 1;
            // Counted from the start time and not from now, so a coin whose form arrives late
            // still ends on schedule.
            deadline += 40000;
        }
        if (state == 1) {
            fly(step);
            const int frames_left = int(float(deadline - now) * 0.001f * 60.0f);
            if (frames_left < 300) {
                const float u = std::clamp(1.0f - float(frames_left) / 300.0f, 0.0f, 1.0f);
                // Over the last 300 frames the cosine makes ten full turns, and the brightness
                // swings between 1 and 2.5.
                for (float& p : pulse) p = (std::cos(u * 62.831852f) + 1.0f) * 0.5f * -1.5f + 2.5f;
            }
            if (touch_state == 0) detect_touch(now);
            if (touch_state == 1) {
                // While waiting, the update ends here, before the lifetime check. Afterwards a
                // request goes out once a second until the coin is granted or its life runs out.
                if (now - touch_time < 0) return false;
                touch_time = now + 1000;
                NetForm_TouchAetherCoin t;
                t.id = key;
                send_form(t, collector);
            }
            // Tested before the deadline, so a coin granted in its last moment is collected and
            // does not vanish.
            if (touch_state == 2) {
                state = 4;
                timer = 18;
                seg_start = pos;
                Mat4 f;
                if (rest_handle != -1 && rest_frame(rest_handle, rest_part, f)) seg_local = to_local(f, pos);
                else rest_handle = -1;
                arc = uniform(-0.1f, 0.1f);
                start_emitter();
            } else if (now - deadline >= 0) {
                state = 2;
            }
        }
        if (state == 2) {
            // The fade takes 18 frames, but the object stays in the list for 5 seconds. Moving
            // straight on to state 3 makes the burst and the sound happen once.
            deadline = now + 5000;
            timer = 18;
            stop_emitter();
            fire(2012, -1);
            play_cue(66922, pos);
            state = 3;
        }
        if (state == 3) {
            timer -= step;
            alpha = std::clamp(timer / 18.0f, 0.0f, 1.0f);
            spin += step * spin_speed;
            follow_rest();
            if (now - deadline >= 0) state = 5;
        }
        if (state == 4) {
            timer -= step;
            collect_step();
            move_emitter();
            spin += step * spin_speed;
            // At one frame per update the timer reaches 0 on the 18th step, with the coin at its
            // goal, and the effects and the removal follow on the 19th.
            if (timer < 0) {
                stop_emitter();
                fire(2011, collector);
                aether_play_pickup_sound(int(type - aether_coin_types), pos);
                hud_aether_pickup(collector, type->value);
                state = 5;
            }
        }
        return state == 5;
    }

    // The lowest player number in reach becomes the collector. Only robots controlled here are
    // tested, so each cabinet asks for its own.
    void detect_touch(int32_t now) {
        for (int id = 0; id < 24; ++id) {
            // A downed robot takes none: it took back the coins of its own drop at once.
            if (!is_player_controlled_here(id) || !is_player_on_field(id) || is_player_down(id)) continue;
            Vec3 p;
            if (!get_player_position(id, p)) continue;
            const float dx = pos.x - p.x, dz = pos.z - p.z, dy = pos.y - p.y;
            const float r = type->pickup_radius;
            // The reach is an upright cylinder around the robot's position. For type 0 it is 5.5
            // wide in radius, with the coin from 0.5 below to 5.3 above.
            if (std::sqrt(dx * dx + dz * dz) > r + 5.0f || dy < -r || dy > r + 4.8f) continue;
            touch_state = 1;
            collector = id;
            // A random wait of up to 100 ms before the first request; 57, for example, is cut to
            // 48.
            int delay = game_rand() * 100 / 32767;
            delay -= delay % 16;  // whole frames of 16 ms
            touch_time = now + delay;
            return;
        }
    }

    // Flies toward the collector's robot node 2 on a smooth arc; without his model the coin
    // stays where it is.
    void collect_step() {
        const float u = std::clamp(1.0f - timer / 18.0f, 0.0f, 1.0f);
        Vec3 start = seg_start;
        Mat4 f;
        // The start is worked out anew each frame, so the path stays joined to an installation
        // that moves.
        if (rest_handle != -1 && rest_frame(rest_handle, rest_part, f)) mat_transform_point(f, seg_local, start);
        Mat4 node;
        if (collector < 0 || collector > 23 || !get_player_bone2_matrix(collector, node)) return;
        const Vec3 target{node.m[3], node.m[7], node.m[11]};
        if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return;
        const float e = target.y + arc + 0.4f;
        const float hx = target.x - start.x, hz = target.z - start.z;
        const float h = std::sqrt(hx * hx + hz * hz);
        // The goal lies 0.8 short of the robot on the coin's side. A coin directly above or below
        // has h 0, and the other branch avoids the division.
        const float ox = h > 0 ? (start.x - target.x) / h * 0.8f : start.x - target.x;
        const float oz = h > 0 ? (start.z - target.z) / h * 0.8f : start.z - target.z;
        // Sideways the coin starts slowly and speeds up, while the height eases at both ends.
        // Halfway through, it has covered a quarter of the distance and half of the height.
        pos.x = start.x + u * u * (target.x + ox - start.x);
        pos.z = start.z + u * u * (target.z + oz - start.z);
        pos.y = start.y + (3 * u * u - 2 * u * u * u) * (e - start.y);
    }

    void draw() override {
        if ((state != 1 && state != 3 && state != 4) || alpha < 0.00001f) return;
        constexpr int32_t kCoinDraw = 0x6180000;
        if (!objset_get_object(kCoinDraw)) {
            const char* name = objset_get_object_name(kCoinDraw);
            dbg_print("put_obj_immediate: invalid object(0x%08x:%s).\n", unsigned(kCoinDraw), name ? name : "");
            return;
        }
        Mat4 m;
        mat_identity(m);
        mat_translate(m, pos.x, pos.y, pos.z);
        mat_rot_y(m, spin);
        mat_scale(m, type->size, type->size, type->size);
        const float c[4] = {type->colour[0] * pulse[0], type->colour[1] * pulse[1], type->colour[2] * pulse[2], alpha};
        objdraw_set_matrix(m.m);
        objdraw_set_colour(c);
        // A fully opaque coin skips the translucent path, which only the fade of state 3 needs.
        if (alpha < 0.99999f) put_obj_trnsl(kCoinDraw, alpha);
        else put_obj_immediate(kCoinDraw);
        const float white[4] = {1, 1, 1, 1};
        // Puts the colour back so the coin's tint does not carry over to later draws.
        objdraw_set_colour(white);
    }
};

}  // namespace

// Builds the launch in the emitter's own axes, then turns it into the world. With deterministic
// set and rnd given, the numbers come from rnd alone, so equal states give equal coins; otherwise
// game_rand is used. offset is a world velocity and is added after the turn.
void aether_coin_launch(const Mat4& emitter, Vec3& pos, Vec3& vel, int type, const Vec3* offset, bool deterministic,
                        AetherRnd* rnd) {
    const AetherCoinType& t = aether_coin_types[std::clamp(type, 0, 2)];
    Vec3 lv, lp;
    if (deterministic && rnd) {
        const float s = rnd->rangef(1.5f, 1.0f);
        const float vy = t.launch_speed * s * 0.18f;
        const float d = rnd->rangef(21.0f, 7.0f);
        // 367.09784 is 1 / kGravity, so the divisor is the number of frames until the coin is back
        // at launch height, and d is the distance covered by then. With vy 0.198 that is about
        // 72.7 frames, and a d of 14 needs a sideways speed of 0.193.
        const float vh = d / (vy * 367.09784f);
        const float a = rnd->rangef(kPi, -kPi);
        lv = {vh * std::cos(a), vy, -vh * std::sin(a)};
        const float len = std::sqrt(lv.x * lv.x + lv.y * lv.y + lv.z * lv.z);
        lp = len > 0 ? Vec3{lv.x / len, 0, lv.z / len} : Vec3{0, 0, 0};
    } else {
        // The upward part is at least 0.5, so the length below cannot be 0.
        Vec3 d{uniform(-0.5f, 0.5f), uniform(0.5f, 1.0f), uniform(-0.5f, 0.5f)};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = {d.x / len, d.y / len, d.z / len};
        lp = {0, d.y, 0};
        lv = {d.x * t.launch_speed * 0.18f, d.y * t.launch_speed * 0.18f, d.z * t.launch_speed * 0.18f};
    }
    const float* m = emitter.m;
    vel = {m[0] * lv.x + m[1] * lv.y + m[2] * lv.z, m[4] * lv.x + m[5] * lv.y + m[6] * lv.z,
           m[8] * lv.x + m[9] * lv.y + m[10] * lv.z};
    mat_transform_point(emitter, lp, pos);
    if (offset) vel = {vel.x + offset->x, vel.y + offset->y, vel.z + offset->z};
}

void aether_play_pickup_sound(int type, const Vec3& pos) {
    if (type < 0 || type > 2) return;  // the table's three rows
    play_cue(aether_coin_types[type].pickup_cue, pos);
}

// Sends one form per coin and creates no object itself. The result is the number of coins, not
// their value.
int aether_drop_coins(AetherManager& m, int player, const Mat4& at, int amount, const Vec3* offset) {
    if (amount <= 0) return 0;
    // Ones, fives and tens, using the largest coins first: 27 becomes two ones, one five and two
    // tens.
    const int count[3] = {amount % 10 % 5, amount % 10 / 5, amount / 10};
    int sent = 0;
    for (int type = 0; type < 3; ++type)
        for (int i = 0; i < count[type]; ++i) {
            NetForm_AetherCoin f;
            f.count = 0;
            f.type = uint8_t(type);
            // Eight bits wide, so it starts again at 0 after 255.
            f.req = m.coin_request_serial++;
            f.start_time = uint32_t(aether_now());
            Vec3 p, v;
            aether_coin_launch(at, p, v, type, offset, false, nullptr);
            f.pos[0] = p.x, f.pos[1] = p.y, f.pos[2] = p.z;
            f.dir[0] = v.x, f.dir[1] = v.y, f.dir[2] = v.z;
            send_form(f, player >= -128 && player <= 127 ? player : 255);
            ++sent;
        }
    return sent;
}

namespace {
// A drop point outside the stage's play area goes to the centre of the walking-mesh cell
// found for it (the nearest cell when none holds it), so the coins land where robots reach.
void move_into_play_area(AetherManager& m, Vec3& p) {
    // Without the bots' mesh, or when no cell is found, the point stays as given.
    if (!m.bot_mesh || scn_area_state_at(p) != 2) return;
    const float at[3] = {p.x, p.y, p.z};
    int32_t cell = -1;
    m.bot_mesh->locate(at, 0, &cell);
    BotNaviCellData copy;
    const BotNaviCellData* c = cell >= 0 ? m.bot_mesh->cell_data(cell, &copy) : nullptr;
    if (c) p = {c->centre[0], c->centre[1], c->centre[2]};
}
}  // namespace

int aether_drop_coins_at(const Vec3& pos, int player, const Vec3& vel, int amount) {
    AetherManager* m = aether_manager();
    if (!m) return 0;
    Vec3 p = pos;
    move_into_play_area(*m, p);
    // A cell centre with broken numbers is discarded for the caller's point.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) p = pos;
    Mat4 at;
    mat_identity(at);
    mat_translate(at, p.x, p.y, p.z);
    // The frame has no rotation, so coins scatter around the world's vertical, and vel is added to
    // each launch.
    return aether_drop_coins(*m, player, at, amount, &vel);
}

int aether_drop_from_crystal(const Vec3& angles, const Vec3& pos, int destroyer) {
    AetherManager* m = aether_manager();
    // Only the cabinet that controls the destroyer sends the drop, which keeps the others from
    // sending it too.
    if (!m || !is_player_controlled_here(destroyer)) return 0;
    Mat4 at;
    mat_identity(at);
    mat_translate(at, pos.x, pos.y, pos.z);
    mat_rot_zyx(at, angles.x, angles.y, angles.z);
    // Comes after the rotation, so the 4 units run along the crystal's own upward axis, even when
    // it is tilted.
    mat_translate(at, 0, 4.0f, 0);
    // Gives 10 to 20; a random value of 16384 yields 10 + 5 = 15.
    const int amount = 10 + (game_rand() * 11 / 32768) % 11;
    return aether_drop_coins(*m, destroyer, at, amount, nullptr);
}

AetherObj* aether_coin_create(int32_t key, AetherManager& m, const NetForm_AetherCoin& f) {
    // A repeated form for a living coin returns that coin unchanged, even when the list is full.
    if (AetherObj* o = aether_list_find(m, key)) return o;
    if (int(m.lists[AETHER_COIN].size()) >= AETHER_MAX_COINS) {
        log_print(LOG_SEV_NOTICE, "aether: coin %d dropped, %d coins alive\n", key, AETHER_MAX_COINS);
        return nullptr;
    }
    AetherObj* c = new Coin(key, f);
    m.lists[AETHER_COIN].push_back(c);
    return c;
}

bool aether_coin_confirm(AetherObj* obj, int player) {
    auto* c = dynamic_cast<Coin*>(obj);
    // Only a coin in state 1 can be granted, so one that is fading or already flying to a robot is
    // refused. Keys with bit 18 or 19 set are refused as well.
    if (!c || c->state != 1 || (c->key & 0xC0000) != 0) return false;
    c->touch_state = 2;
    c->collector = player;
    log_print(14, "aether: coin %d of player %d taken by %d\n", c->key, int(c->form.pid), player);
    return true;
}

// Makes the coins resting on an installation vanish on their next update. The handle must be a
// real one, because -1 would match coins that rest on nothing.
void aether_coins_drop_attached(AetherManager& m, int32_t handle) {
    for (AetherObj* o : m.lists[AETHER_COIN])
        if (o->state == 1 && o->get_attached_handle() == handle) o->state = 2;
}

int aether_coin_count(const AetherManager& m) { return int(m.lists[AETHER_COIN].size()); }

bool aether_team_form(const NetForm_TeamAether& f);

// True means the form was of a kind handled here, even if it was ignored for lack of a manager or
// for bad contents.
bool aether_on_form(AbstractNetForm& form) {
    AetherManager* m = aether_manager();
    if (form.kind() == NetForm_AetherCoin::KIND) {
        if (!m) return true;
        const auto& f = static_cast<const NetForm_AetherCoin&>(form);
        if (f.type > 2) {  // the type table has three rows
            log_print(LOG_SEV_NOTICE, "aether: coin form of type %d dropped\n", int(f.type));
            return true;
        }
        aether_coin_create(int32_t(f.count), *m, f);
        // Advances even when the coin limit refused the coin, and goes from 65535 back to 0.
        m->next_coin_count = uint16_t(f.count + 1);
        return true;
    }
    if (form.kind() == NetForm_TouchAetherCoin::KIND) {
        const int player = form.pid;
        if (!m || player < 0 || player > 23) return true;
        const auto& f = static_cast<const NetForm_TouchAetherCoin&>(form);
        // Only notes the request, with 10 seconds until it expires; the coin itself is not changed
        // here.
        m->touches.push_back({player, f.id, aether_now() + 10000});
        return true;
    }
    if (form.kind() == NetForm_TeamAether::KIND) return aether_team_form(static_cast<const NetForm_TeamAether&>(form));
    return false;
}
