/*
 * Runs three effects started by scene code: a cut-scene effect that can feed an emitter, a light,
 * a scene object or a drawn coin, a guide emitter for the tutorial, and an emitter bound to a node
 * of a stage object. The spawn functions copy their arguments into a new effect and hand it to the
 * effect manager with its attach triple. start makes the emitters and objects, update moves them
 * along with the attachment, draw shows the coin, and finish stops, detaches or destroys what was
 * kept. One-shot variants clear alive in start and store no emitter handle.
 */
#include "effect/efc_scene.h"

#include <cmath>

#include "base/log.h"
#include "effect/efc_aether.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/emitter.h"
#include "render/objdraw.h"
#include "stage/light_efc.h"

namespace {
constexpr float kEps = 0.00001f;
constexpr int32_t kCoinObject = 0x6180000;
constexpr int32_t kHeldObject = 0x40E300;

}  // namespace

// The cut-scene player's record: base words (triple), then the spawn-group word, kind and
// coin kind, the emitter, place, turn, colour and scale, four flag bytes (local, keep,
// kill on finish, follow), the actor, the arms id, the object and the light definition.
EfcAsFields efc_as_fields(const EfcAsArgs& a) {
    // attach is not filled from the record; start builds it when actor is non-zero.
    EfcAsFields f;
    f.spawn_group = a.base_word0;
    f.kind = a.base_word1;
    f.coin_kind = a.base_word2;
    f.emitter = a.effect_id;
    f.pos = Vec3{a.pos[0], a.pos[1], a.pos[2]};
    f.rot = Vec3{a.rot[0], a.rot[1], a.rot[2]};
    for (int k = 0; k < 4; ++k) f.colour[k] = a.colour[k];
    f.scale = a.scale;
    f.local = a.flag[0];
    f.keep = a.flag[1];
    f.kill_on_finish = a.flag[2];
    f.follow = a.flag[3];
    f.actor = a.object_id;
    f.arms = a.flag_word;
    f.object = a.spare[0];
    f.light_def = a.spare[1];
    return f;
}

uint32_t efc_spawn_as(const EfcAsArgs& a) { return efc_spawn_as_fields(efc_as_fields(a)); }
uint32_t efc_spawn_as_fields(const EfcAsFields& a) { return efc_spawn_effect(new EfcAs(a), a.attach); }

bool efc_as_release(uint32_t id) {
    // The cast gives null for a missing effect and for one of another class alike, so such ids
    // answer false and change nothing. The mark matters to kind 2 alone, where update winds the
    // emitter down and draw skips the coin.
    auto* e = dynamic_cast<EfcAs*>(effect_from_id(id));
    if (!e) return false;
    e->release = 1;
    return true;
}

void EfcAs::light_request(const Vec3& p) {
    LightEfcRequest q{};
    // The low 12 bits of the locator go into bits 20..31: locator 0x1234 gives 0x23400000, and
    // 0x23401000 with the fixed bit.
    q.flags = uint32_t(locator & 0xFFF) << 20 | 0x1000u;
    q.def_id = args.light_def;
    q.weapon_kind = -1;
    q.position[0] = p.x, q.position[1] = p.y, q.position[2] = p.z;
    q.direction[2] = 1.0f;
    q.intensity = 1.0f;
    // The stored handle is both passed in and written back, so each request from follow_step
    // refers to the light of the one before.
    light_efc_start(q, &light, light);
}

// Without a callback, or when the callback fails, the answer is false and the caller must not draw
// with the matrix.
bool EfcAs::attach_matrix(Mat4* out) const {
    mat_zero(*out);
    return args.attach.callback && args.attach.callback(args.attach.first, args.attach.second, out->m);
}

int EfcAs::start() {
    if (!args.keep) alive = 0;
    // An actor replaces whatever attachment the caller gave, and the locator has to be made again
    // from the new triple before any emitter is spawned on it.
    if (args.actor) {
        args.attach.callback = efc_cb_as_actor;
        args.attach.first = uint32_t(args.actor);
        args.attach.second = 0;
        locator = locator_create(args.attach);
    }
    Mat4 M;
    mat_identity(M);
    mat_translate(M, args.pos.x, args.pos.y, args.pos.z);
    mat_rot_zyx(M, args.rot.x, args.rot.y, args.rot.z);
    // Kinds 0..2 overwrite the caller's scale and colour, so this must come before the emitter
    // parameters are filled; the default 3 leaves both alone.
    if (args.coin_kind >= 0 && args.coin_kind <= 2) {
        const AetherCoinKind& K = efc_aether_coin_kind(args.coin_kind);
        args.scale = K.scale2;
        for (int k = 0; k < 4; ++k) args.colour[k] = K.colour[k];
    }
    // Kind 1 leaves here, so it gets no emitter and no light even when those fields are set. Kind
    // 3 goes on and may have both beside its object.
    if (args.kind == 1) {
        object = oso_create(uint32_t(args.object), &args.pos, &args.rot);
        oso_play_motion("item1", object, 0.0f);
        return 1;
    }
    if (args.kind == 3) {
        object = oso_create(kHeldObject, &args.pos, &args.rot);
        oso_restart_motion(object, 0.0f);
    }
    if (args.kind != 0 && args.kind != 2 && args.kind != 3) return 1;
    if (emitter_groups_ready()) {
        EmitterParams p;
        emitter_params_init(&p, 3);
        // A local effect passes a plain position and sets bit 0; otherwise the full matrix with
        // place and turn is passed and bit 0 stays clear.
        p.flags = args.local ? 0x33u : 0x32u;
        p.spawn_cull = 0.0f;
        p.update_cull = 0.0f;
        p.colour = args.colour;
        p.placement = args.local ? nullptr : M.m;
        p.scale = args.scale;
        float pos[3] = {args.pos.x, args.pos.y, args.pos.z};
        if (args.local) p.position = pos;
        if (args.keep) emitter_spawn_handle(locator, args.emitter, &emitter, p);
        else emitter_fire(locator, args.emitter, p);
    }
    if (args.light_def) light_request(args.pos);
    return 1;
}

// The light follows the attachment whenever its position can be read, while the emitter also needs
// the follow flag and stops following once a coin is released.
void EfcAs::follow_step() {
    float P[3];
    const bool have = locator_triple_position(P, args.attach);
    if (args.light_def && have) light_request(Vec3{P[0], P[1], P[2]});
    if (args.follow && follow_enabled && have) emitter_move(&emitter, P);
}

int EfcAs::update() {
    const float dt = efc_frame_time_scale();
    const Vec3 C = efc_camera_eye();
    if (args.kind == 2) {
        const Vec3 d3 = vec3_sub(C, prev_camera);
        float d = std::sqrt(vec3_dot(d3, d3));
        // Camera travel is turned into a speed, so the limit below does not depend on frame rate:
        // 3 units at a time scale of 2 give 1.5 and the emitter lives on, at a scale of 1 they
        // give 3 and it is killed. A near-zero time scale skips the division.
        if (std::fabs(dt) >= kEps) d /= dt;
        if (release && emitter) {
            emitter_stop_distance_driven(&emitter);
            follow_enabled = 0;
            if (d > 2.0f) emitter_kill(&emitter);
        }
    }
    prev_camera = C;
    Mat4 A;
    switch (args.kind) {
    case 1:
        if (attach_matrix(&A)) {
            oso_set_node_matrix(object, 0, A);
            oso_draw(object, -1.0f);
        }
        break;
    case 3:
        if (attach_matrix(&A)) {
            // The held object is turned a quarter back about X and then shifted by -1 along its
            // own turned Z axis.
            mat_rot_x(A, -1.5707964f);
            // The arms records carry no item hold scale: the object keeps its own size.
            mat_translate(A, 0, 0, -1);
            oso_set_node_matrix(object, 0, A);
            oso_draw(object, -1.0f);
        }
        follow_step();
        break;
    case 0:
    case 2:
        follow_step();
        break;
    default:
        break;
    }
    return 1;
}

int EfcAs::draw() {
    if (args.kind != 2 || release) return 1;
    Mat4 A;
    if (!attach_matrix(&A)) return 1;
    // Each axis column is brought to length 1 so that only args.scale sets the coin's size,
    // whatever scale the actor carries. A column shorter than kEps is multiplied by its own length
    // instead, which avoids dividing by zero.
    for (int c = 0; c < 3; ++c) {
        const float len = std::sqrt(A.m[c] * A.m[c] + A.m[4 + c] * A.m[4 + c] + A.m[8 + c] * A.m[8 + c]);
        const float f = len < kEps ? len : 1.0f / len;
        A.m[c] *= f, A.m[4 + c] *= f, A.m[8 + c] *= f;
    }
    mat_scale(A, args.scale, args.scale, args.scale);
    objdraw_set_matrix(A.m);
    objdraw_set_colour(args.colour);
    // An alpha below 1 sends the coin down the translucent path.
    if (args.colour[3] < 0.99999f) put_obj_trnsl(kCoinObject, args.colour[3]);
    else put_obj_immediate(kCoinObject);
    // The colour is set back to white so that the coin's tint does not stay set after this draw.
    const float white[4] = {1, 1, 1, 1};
    objdraw_set_colour(white);
    return 1;
}

int EfcAs::finish() {
    // Without keep the emitter was fired with no handle, so there is none to stop.
    if (!args.keep) return 1;
    if (args.kind == 1 || args.kind == 3) oso_destroy(&object);
    if (args.kind == 0 || args.kind == 2 || args.kind == 3) {
        if (args.kill_on_finish) emitter_kill(&emitter);
        else emitter_stop(&emitter);
    }
    light = 0;
    return 1;
}

// ---- tutorial guide ----

uint32_t efc_spawn_tut(const EfcTutArgs& a) { return efc_spawn_effect(new EfcTut(a), a.attach); }

uint32_t efc_tut_emitter(uint32_t id) {
    auto* e = dynamic_cast<EfcTut*>(effect_from_id(id));
    return e ? e->emitter : 0;
}

int EfcTut::start() {
    EmitterParams p;
    emitter_params_init(&p, int(args.spawn_group & 3));
    const float pos[3] = {args.pos.x, args.pos.y, args.pos.z}, dir[3] = {args.dir.x, args.dir.y, args.dir.z};
    p.position = pos;
    p.direction = dir;
    p.direction2 = dir;
    p.scale = 2.0f;
    // If the emitter groups are not ready the handle stays 0 and the effect still starts.
    if (emitter_groups_ready()) emitter_spawn(&emitter, 954, locator, p);
    return 1;
}

int EfcTut::finish() {
    emitter_stop(&emitter);
    return 1;
}

// ---- stage object node emitter ----

uint32_t efc_spawn_stage(const EfcStageFields& a) { return efc_spawn_effect(new EfcStage(a), a.attach); }

int EfcStage::start() {
    // Both an instance and an emitter id are required; returning 0 reports the refusal.
    if (!args.instance || !args.emitter) {
        log_print(5, "effect: stage emitter refused (instance 0x%x, emitter %d)\n", unsigned(args.instance),
                  int(args.emitter));
        return 0;
    }
    // The node's own triple replaces the caller's attach, so the emitter is placed by the stage
    // object's node.
    args.attach.callback = efc_cb_oso_node;
    args.attach.first = args.instance;
    args.attach.second = uint32_t(args.node);
    locator = locator_create(args.attach);
    EmitterParams p;
    emitter_params_init(&p, int(args.spawn_group & 3));
    p.flags |= 1u;
    if (args.one_shot) {
        alive = 0;
        if (emitter_groups_ready()) emitter_fire(locator, args.emitter, p);
    } else if (emitter_groups_ready()) {
        emitter_spawn(&emitter, args.emitter, locator, p);
    }
    return 1;
}

int EfcStage::finish() {
    if (!args.one_shot) emitter_detach(&emitter);
    return 1;
}
