/*
 * Runs coins that fly from a robot to another robot or to a point, and the particles, models and
 * lights of a field object. For a flight, a launch function checks the battle and the players and
 * spawns an EfcAetherFly: start splits the value into coins, update moves them and credits a
 * target robot on arrival, and draw shows them. An EfcAetherObj is steered from outside by its
 * effect id. Its update acts on the bits added since the last one and then clears them, so a
 * lasting state needs its bit added again before each update.
 */
#include "core/gamerule.h"
#include "effect/efc_aether.h"

#include <algorithm>
#include <cmath>

#include "base/rand.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/emitter.h"
#include "model/material_state.h"
#include "render/objdraw.h"
#include "player/player.h"
#include "player/player_work.h"
#include "stage/light_efc.h"

namespace {
constexpr float kEps = 0.00001f;
constexpr float kPi = 3.14159265f;

// Indexed by the kinds that efc_aether_coin_split writes, so the rows must stay in the order of
// ones, fives and tens.
const AetherCoinKind kCoins[3] = {
    {1, 0.5f, 0.5f, {1.1f, 2.0f}, {0.8f, 1.0f, 1.6f, 1.0f}, 0x10566},
    {5, 0.8f, 0.8f, {1.0f, 1.2f}, {0.7f, 1.5f, 0.7f, 1.0f}, 0x10588},
    {10, 1.0f, 1.0f, {0.9f, 0.3f}, {1.4f, 0.7f, 1.4f, 1.0f}, 0x10587},
};
// Lowest and highest start delay for each kind: ones leave first, then fives, then tens.
constexpr float kDelay[3][2] = {{0, 25}, {30, 45}, {50, 60}};
constexpr int32_t kCoinObject = 0x6180000;

float frand() { return float(game_rand()) / 32767.0f; }
float frange(float lo, float hi) { return lo + (hi - lo) * frand(); }

bool robot_point(int player, Vec3* out) {
    const RobModel* m = get_player_robot(player);
    Mat4 w;
    // A robot without a skeleton (no part matrices yet) answers its placement.
    if (!m || (!efc_robot_part_matrix(2, m, &w) && !efc_robot_part_matrix(-1, m, &w))) return false;
    *out = Vec3{w.m[3], w.m[7], w.m[11]};
    return true;
}

LocatorTriple robot_triple(int player) {
    LocatorTriple t;
    const RobModel* m = get_player_robot(player);
    // A player without a robot gets the default triple; efc_aether_emit tests the callback to
    // notice it.
    if (!m) return t;
    t.callback = efc_cb_robot_part;
    t.first = efc_rob_model_ref(m);
    t.second = 2;
    return t;
}

Vec3 turn(const Mat4& f, const Vec3& v) {
    Vec3 o;
    mat_transform_dir(f, v, o);
    return o;
}

// Players who take part in a coin flight: no special id, not in state 3, and in state 4
// only with flag 0x200000.
bool coin_player(int id) {
    if (id >= -6 && id <= -4) return false;
    if (player_in_state_3(id)) return false;
    if (const PlayerWork* w = get_player_work(id))
        if (w->state == 4 && !(w->flags & 0x200000u)) return false;
    return true;
}
}  // namespace

// A kind out of range takes the nearest row, so 7 gives the ten.
const AetherCoinKind& efc_aether_coin_kind(int kind) { return kCoins[std::clamp(kind, 0, 2)]; }

int efc_aether_coin_split(int value, uint8_t kinds[AETHER_FLY_COINS], int* unpaid) {
    if (unpaid) *unpaid = 0;
    if (value < 1) return 0;
    // The small split: the remainder of 5 (or up to five) in ones, then tens, then a five.
    const int k = value % 5 ? value % 5 : std::min(value, 5);
    // Taking the ones out first leaves a multiple of 5. A value of 28 gives three ones, two tens
    // and a five; 20 gives five ones, a ten and a five, so small coins appear even for round
    // values.
    const int r = value - k;
    int n0 = k, n2 = r / 10, n1 = (r % 10) / 5;
    if (n0 + n1 + n2 > AETHER_FLY_COINS) {
        // Too many coins to show: pay the large kinds first within 12 coins; what is left
        // is credited with the last coin.
        int left = value;
        // With room for 12 coins, a value of 200 becomes twelve tens worth 120, leaves no place
        // for smaller coins and reports 80 as unpaid.
        n2 = std::min(left / 10, AETHER_FLY_COINS);
        left -= n2 * 10;
        n1 = std::min(left / 5, AETHER_FLY_COINS - n2);
        left -= n1 * 5;
        n0 = std::min(left, AETHER_FLY_COINS - n2 - n1);
        left -= n0;
        if (unpaid) *unpaid = left;
    }
    int n = 0;
    for (int i = 0; i < n0; ++i) kinds[n++] = 0;
    for (int i = 0; i < n2; ++i) kinds[n++] = 2;
    for (int i = 0; i < n1; ++i) kinds[n++] = 1;
    return n;
}

void efc_aether_dir_matrix(const Vec3& d, Mat4* out) {
    // Yaw and then pitch turn the Z axis onto `d`. Only ratios of its components are used, so it
    // need not have unit length.
    const float yaw = std::atan2(d.x, d.z);
    const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
    mat_identity(*out);
    mat_rot_y(*out, yaw);
    mat_rot_x(*out, pitch);
}

uint32_t efc_spawn_aether_fly(const EfcAetherFlyArgs& a) { return efc_spawn_effect(new EfcAetherFly(a), a.attach); }

void efc_aether_fly_between(int source, int target, int value) {
    if (!is_aether_battle_kind(efc_battle_kind())) return;
    if (source == target || !coin_player(source) || !coin_player(target) || value <= 0) return;
    // Mode 0 follows the target robot and credits it with the coins as they arrive.
    EfcAetherFlyArgs a;
    a.mode = 0;
    a.source = source;
    a.target = target;
    a.value = value;
    efc_spawn_aether_fly(a);
}

void efc_aether_fly_to_point(int player, int value, const Vec3& point) {
    if (!is_aether_battle_kind(efc_battle_kind())) return;
    if (!coin_player(player) || value <= 0) return;
    // Mode 1 ends at a fixed point and credits no player.
    EfcAetherFlyArgs a;
    a.mode = 1;
    a.source = player;
    a.point = point;
    a.value = value;
    efc_spawn_aether_fly(a);
}

bool EfcAetherFly::ends(Vec3* s, Vec3* t) const {
    // Both ends are looked up again at each update, so coins follow moving robots. On false the
    // outputs may be only partly set and must not be used.
    if (!robot_point(args.source, s)) return false;
    if (args.mode == 0) return robot_point(args.target, t);
    *t = args.point;
    return true;
}

int EfcAetherFly::start() {
    Vec3 S, T;
    if (!ends(&S, &T)) {
        alive = 0;
        return 0;
    }
    if (args.mode == 1) {
        OsoColourAnim c;
        core_get_team_colour(c, is_enemy_team(args.source) ? 1 : 0);
        arrival_colour[0] = c.a[0], arrival_colour[1] = c.a[1], arrival_colour[2] = c.a[2], arrival_colour[3] = 1.0f;
        arrival_scale = 1.5f;
    }
    uint8_t kinds[AETHER_FLY_COINS];
    coin_count = efc_aether_coin_split(args.value, kinds, &unpaid);
    if (coin_count == 0) return 0;
    // Points from the target back to the source, so a positive z in the frame lies behind the
    // source as seen from the target. update builds its frame the same way, and the stored offsets
    // rely on that.
    const Vec3 d = vec3_sub(S, T);
    const float h = std::sqrt(vec3_dot(d, d));
    Mat4 frame;
    efc_aether_dir_matrix(d, &frame);
    const bool robot = args.mode == 0;
    // The sideways swing and the lift grow with the distance but have a floor: between robots 100
    // apart they are 7.5 and 15, and at 10 apart the floors 2 and 4 hold.
    const float spread = std::max(0.075f * h, robot ? 2.0f : 1.0f);
    const float lift = std::max(0.15f * h, robot ? 4.0f : 1.0f);
    const bool far = h > 80.0f;
    // Above 80 only part of the path is shown: at a distance of 160 the factor is 0.5.
    if (far) far_factor = std::min(80.0f / h, 1.0f);
    float first = 3.4e38f;
    for (int i = 0; i < coin_count; ++i) {
        AetherFlyCoin& c = coins[i];
        c.kind = kinds[i];
        c.far = far ? 1 : 0;
        Vec3 u{frange(-1, 1), frange(robot ? 0.0f : -1.0f, 1), frand()};
        vec3_normalize(u);
        c.timer = frange(kDelay[c.kind][0], kDelay[c.kind][1]);
        first = std::min(first, c.timer);
        c.offset = vec3_scale(u, frange(0.5f, 1.0f));
        c.position = vec3_add(S, turn(frame, c.offset));
        c.start = c.position;
        c.side = Vec3{u.x * spread, u.y * lift, 0};
        c.heading = frange(-kPi, kPi);
        const AetherCoinKind& K = kCoins[c.kind];
        c.scale = K.scale2 * 0.8f;
        for (int k = 0; k < 3; ++k) c.colour[k] = K.colour[k];
        // Alpha 0 keeps the coin unseen until its delay has run out.
        c.colour[3] = 0;
    }
    // The sound is due 30 time units after the first coin leaves, while that coin is still on its
    // flight of 50.
    sound_timer = first + 30.0f;
    return 1;
}

int EfcAetherFly::update() {
    const float s = efc_frame_time_scale();
    Vec3 S, T;
    if (!ends(&S, &T)) {
        alive = 0;
        return 1;
    }
    Mat4 frame;
    efc_aether_dir_matrix(vec3_sub(S, T), &frame);
    const int layer = int(args.spawn_group & 3);
    bool all_arrived = true;
    int arrived_now = 0, arrived_before = 0;
    // Counted before the loop changes any state, so that the coin that completes the set can be
    // recognised below.
    for (int i = 0; i < coin_count; ++i) arrived_before += coins[i].state == 2;
    for (int i = 0; i < coin_count; ++i) {
        AetherFlyCoin& c = coins[i];
        // Tests the state from before this update, so the effect lives one update longer than its
        // last arrival.
        if (c.state != 2) all_arrived = false;
        if (c.state == 0) {
            if (c.timer < kEps) {
                // States run from 0 (waiting) through 1 (flying) to 2 (arrived). The timer of 50
                // belongs to the factor 0.02 used for the progress, and the two must change
                // together.
                c.state = 1;
                c.timer = 50.0f;
                c.colour[3] = 1.0f;
                Vec3 l = vec3_scale(c.offset, 0.3f);
                l.y += 0.8f;
                c.position = vec3_add(S, turn(frame, l));
                c.start = c.position;
                // Flipped after the start position has used it: the coin starts behind the source
                // and now aims at a place beyond the target.
                c.offset.z = -c.offset.z;
                const float pos[3] = {c.position.x, c.position.y, c.position.z};
                EmitterParams p;
                emitter_params_init(&p, layer);
                p.position = pos;
                emitter_fire(locator_create(robot_triple(args.source)), 2028, p);
                EmitterParams q;
                emitter_params_init(&q, layer);
                q.position = pos;
                q.colour = c.colour;
                q.scale = c.scale;
                emitter_spawn(&c.trail, 2020, 0, q);
            }
        } else if (c.state == 1) {
            const float pr = std::clamp(1.0f - c.timer * 0.02f, 0.0f, 1.0f);
            const float q = far_factor * 0.5f;
            const bool second = pr >= 0.5f;
            // With a far factor of 1 this equals the progress. With 0.5 the first half of the time
            // covers 0 to 0.25 of the path and the second half 0.75 to 1, so the middle is jumped
            // over.
            const float cv = second ? 1.0f - q + 2.0f * q * (pr - 0.5f) : 2.0f * q * pr;
            Vec3 aim = vec3_scale(c.offset, 1.1f);
            aim.y += 0.8f;
            aim = vec3_add(T, turn(frame, aim));
            // The sine is 0 at both ends and 1 halfway, so the swing and lift bend the path
            // without moving its start or end.
            c.position = vec3_add(vec3_add(c.start, vec3_scale(vec3_sub(aim, c.start), cv)),
                                  vec3_scale(turn(frame, c.side), std::sin(cv * kPi)));
            const float pos[3] = {c.position.x, c.position.y, c.position.z};
            // The trail is stopped and started anew at the jump, so it is not drawn across the
            // gap. Clearing `far` makes this happen once per coin.
            if (c.far && second) {
                c.far = 0;
                emitter_stop(&c.trail);
                EmitterParams p;
                emitter_params_init(&p, layer);
                p.position = pos;
                p.colour = c.colour;
                p.scale = c.scale;
                emitter_spawn(&c.trail, 2020, 0, p);
            } else {
                emitter_move(&c.trail, pos);
            }
            if (c.timer < kEps) {
                c.state = 2;
                c.colour[3] = 0;
                emitter_stop(&c.trail);
                EmitterParams p;
                emitter_params_init(&p, layer);
                p.position = pos;
                p.colour = arrival_colour;
                p.scale = arrival_scale;
                const int32_t loc = args.mode == 0 ? locator_create(robot_triple(args.target)) : 0;
                emitter_fire(loc, 2026, p);
                ++arrived_now;
                int credit = kCoins[c.kind].value;
                // The last coin to arrive also carries the part that no coin stood for: with
                // twelve tens for 200, eleven credit 10 and the last credits 90.
                if (arrived_before + arrived_now == coin_count) credit += unpaid;
                if (args.mode == 0) player_add_coin_value(args.target, credit, false);
                efc_sound_play_at(kCoins[c.kind].pickup_cue, c.position);
            }
        }
        // One timer serves both the delay and the flight, scaled by the frame time.
        c.timer -= s;
    }
    if (sound_pending) {
        sound_timer -= s;
        if (sound_timer < kEps) {
            sound_pending = 0;
            if (!efc_cutscene_playing() && efc_field_sounds_audible()) efc_sound_play_at(66957, T);
        }
    }
    if (all_arrived) alive = 0;
    return 1;
}

int EfcAetherFly::draw() {
    for (int i = 0; i < coin_count; ++i) {
        const AetherFlyCoin& c = coins[i];
        Mat4 m;
        mat_identity(m);
        mat_translate(m, c.position.x, c.position.y, c.position.z);
        mat_rot_y(m, c.heading);
        mat_scale(m, c.scale, c.scale, c.scale);
        objdraw_set_matrix(m.m);
        objdraw_set_colour(c.colour);
        // Waiting and arrived coins have alpha 0 and take the translucent path; a coin in flight
        // has alpha 1 and is drawn directly.
        if (c.colour[3] < 0.99999f) put_obj_trnsl(kCoinObject, c.colour[3]);
        else put_obj_immediate(kCoinObject);
    }
    // The draw colour is shared state, so it is set back to white for whatever is drawn next.
    const float white[4] = {1, 1, 1, 1};
    objdraw_set_colour(white);
    return 1;
}

int EfcAetherFly::finish() {
    for (int i = 0; i < coin_count; ++i) emitter_stop(&coins[i].trail);
    return 1;
}

// ---- field-object emitter bank ----

uint32_t efc_spawn_aether_obj(const EfcAetherObjArgs& a) { return efc_spawn_effect(new EfcAetherObj(a), a.attach); }

bool efc_aether_obj_add_bits(uint32_t id, uint32_t bits) {
    // The cast gives null for an id that finds no effect or one of another type, and the call then
    // returns false.
    auto* e = dynamic_cast<EfcAetherObj*>(effect_from_id(id));
    if (!e) return false;
    e->bits |= bits;
    return true;
}

bool efc_aether_obj_set_matrices(uint32_t id, const Mat4* a, const Mat4* b) {
    auto* e = dynamic_cast<EfcAetherObj*>(effect_from_id(id));
    if (!e) return false;
    // A null matrix leaves the stored one as it is.
    if (a) e->args.a = *a;
    if (b) e->args.b = *b;
    return true;
}

namespace {
void set_hidden(OsoHandle h, bool hidden) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* root = inst ? oso_get_node(0, inst) : nullptr;
    if (!root) return;
    if (hidden) root->flags |= OSON_HIDDEN;
    else root->flags &= ~uint32_t(OSON_HIDDEN);
}
}  // namespace

int EfcAetherObj::update() {
    const float s = efc_frame_time_scale();
    const int layer = int(args.spawn_group & 3);
    // Bit 31 only hides what exists; the other bits still start, move and end things as usual.
    const bool hidden = (bits & 0x80000000u) != 0;
    auto params = [&](const Mat4& m) {
        EmitterParams p;
        emitter_params_init(&p, layer);
        p.placement = m.m;
        return p;
    };
    // Keeps one emitter alive while its bit is set: it spawns on the first update with the bit and
    // stops on the first without it.
    auto held = [&](int slot, uint32_t bit, int particle, const Mat4& m) {
        if (bits & bit) {
            if (!emitter[slot]) {
                const EmitterParams p = params(m);
                emitter_spawn(&emitter[slot], particle, 0, p);
            }
        } else {
            emitter_stop(&emitter[slot]);
        }
    };
    auto rises = [&](uint32_t bit) { return (bits & bit) && !(prev_bits & bit); };
    held(0, 1u << 0, 2021, args.a);
    held(1, 1u << 1, 2038, args.b);
    // The crystal is built only when the bit appears and stays while it is held, so its motion is
    // not restarted at each update.
    if (rises(1u << 2)) {
        emitter_fire(0, 2022, params(args.a));
        oso_destroy(&crystal);
        crystal = oso_create_from_matrix(args.a, 0x3700300);
        oso_restart_motion(crystal, 1.0f);
    } else if (!(bits & (1u << 2))) {
        oso_destroy(&crystal);
    }
    // Unlike the crystal, the burst starts again at every update that has the bit, so a single
    // shot needs it for one update. Without the bit the motion plays to its end before the model
    // is removed.
    if (bits & (1u << 3)) {
        emitter_fire(0, 2025, params(args.a));
        oso_destroy(&burst);
        burst = oso_create_from_matrix(args.a, 0x3700200);
        oso_restart_motion(burst, 1.0f);
    } else if (burst && !oso_is_motion_playing(burst)) {
        oso_destroy(&burst);
    }
    held(2, 1u << 8, 2033, args.b);
    held(3, 1u << 9, 2034, args.b);
    held(4, 1u << 10, 2035, args.b);
    if (bits & (1u << 10)) {
        // A quarter of a degree per time unit, so a full turn takes 1440. The three lights stand
        // 120 degrees apart, 7 from the axis.
        light_angle += s * kPi / 720.0f;
        for (int k = 0; k < 3; ++k) {
            Mat4 m = args.b;
            mat_rot_y(m, light_angle + float(k) * 2.0f * kPi / 3.0f);
            mat_translate(m, 7.0f, -1.0f, 0.0f);
            LightEfcRequest q{};
            q.flags = 0x2000u;
            q.def_id = 1080;
            q.weapon_kind = -1;
            q.variant = 2;
            q.position[0] = m.m[3], q.position[1] = m.m[7], q.position[2] = m.m[11];
            q.direction[2] = 1.0f;
            q.intensity = 1.0f;
            light_efc_start(q, &light[k], light[k]);
        }
    } else {
        light_angle = 0;
        for (uint32_t& l : light) l = 0;
    }
    held(5, 1u << 11, 2040, args.a);
    held(6, 1u << 16, 2257, args.b);
    if (bits & (1u << 17)) {
        if (!(prev_bits & (1u << 17))) {
            gate_level = 0;
            oso_destroy(&gate);
            Mat4 m = args.a;
            // Moves the gate to the middle of its extent: with 10 above and 4 below it goes up by
            // 3, and its height of 14 gives a scale of 1.4.
            mat_translate(m, 0, (args.above - args.below) / 2.0f, 0);
            gate = oso_create_from_matrix(m, 0x3700500);
            if (OsoInstance* inst = oso_get_instance(gate))
                inst->placement.scale = Vec3{args.width * 0.1f, (args.above + args.below) * 0.1f, args.width * 0.1f};
            oso_restart_motion(gate, 1.0f);
        }
        gate_level += s;
    } else {
        gate_level -= s;
    }
    gate_level = std::clamp(gate_level, 0.0f, 30.0f);
    // The gate outlives its bit while it fades: the level falls from 30 to 0, alpha follows it (15
    // gives 0.5), and only then is the model destroyed.
    if (gate && !(bits & (1u << 17)) && gate_level < kEps) oso_destroy(&gate);
    if (gate) oso_set_alpha(gate, gate_level / 30.0f);
    for (OsoHandle h : {crystal, burst, gate}) set_hidden(h, hidden);
    for (uint32_t& e : emitter) emitter_set_hidden(&e, hidden);
    // Must come after all tests above: the old bits are needed to see a change, and clearing the
    // new ones makes the callers ask again.
    prev_bits = bits;
    bits = 0;
    return 1;
}

int EfcAetherObj::finish() {
    for (uint32_t& e : emitter) emitter_kill(&e);
    oso_destroy(&crystal);
    oso_destroy(&burst);
    oso_destroy(&gate);
    return 1;
}

int efc_aether_emit(const EfcAetherEmit& r, const float position[3], int player, uint32_t* out, int emitter) {
    // Cleared first, so a refused call or one that keeps no emitter leaves 0 in `out`.
    if (out) *out = 0;
    int32_t loc = 0;
    // A negative player means no robot to attach to, and locator 0 is used. A valid number without
    // a robot emits nothing.
    if (player >= 0) {
        const LocatorTriple t = robot_triple(player);
        if (!t.callback) return 0;
        loc = locator_create(t);
    }
    EmitterParams p;
    emitter_params_init(&p, 2);
    p.position = position;
    p.colour = r.colour;
    p.scale = r.scale;
    if (r.keep) return emitter_spawn_handle(loc, emitter, out, p);
    return emitter_fire(loc, emitter, p);
}
