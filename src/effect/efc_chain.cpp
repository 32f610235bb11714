/*
 * Throws a head on a beam from the owner's muzzle and runs it as a state machine, one step per
 * update. start picks the path: without a target the head flies and is then pulled back, with one
 * it latches, stays latched and is released once hold is false. The owner acts between updates
 * through the id: efc_chain_write sets hold and shown, the two queries read flags that update
 * sets. Each update settles phase and head position first, because the pose, colours, motions and
 * sounds of both scene objects are derived from them. update keeps returning 1 even when finished,
 * so the owner has to end the effect.
 */
#include "effect/efc_chain.h"

#include <cmath>

#include "arms/armsparam.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "field/objaccess.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/efc_impact.h"
#include "effect/efc_tables.h"
#include "player/player.h"
#include "model/fldcol.h"

namespace {
constexpr float kEps = 0.00001f;
constexpr int32_t kCueThrow = 0x105B2, kCueLatch = 0x105AF, kCueBack = 0x105B3, kCueDrain = 0x105B0,
                  kCueRecover = 0x105B1;

float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return vec3_add(a, vec3_scale(vec3_sub(b, a), t)); }

void hide(OsoHandle h, bool hidden) {
    OsoNode* root = oso_get_node(0, oso_get_instance(h));
    if (!root) return;
    if (hidden) root->flags |= OSON_HIDDEN;
    else root->flags &= ~uint32_t(OSON_HIDDEN);
}

// Only an index above 0 is scaled, so a name that is not found changes nothing and the root is
// never touched.
void node_scale(OsoHandle h, const char* name, const Vec3& s) {
    const int n = oso_find_node_exact(h, name);
    if (n > 0) oso_set_node_transform(n, h, nullptr, nullptr, &s);
}

// True only while the named motion is both the current one and still running; update uses the
// change to false to tell that a one-shot motion has ended.
bool playing(OsoHandle h, const char* name) { return oso_is_motion(h, name) && oso_is_motion_playing(h); }
}  // namespace

uint32_t efc_chain_spawn(const EfcChainArgs& a) { return efc_spawn_effect(new EfcChain(a), efc_triple(a.attach)); }

// The cast gives null for a stale id and for an id of another effect type, so neither can be
// written to.
bool efc_chain_write(uint32_t id, bool hold, bool shown) {
    auto* e = dynamic_cast<EfcChain*>(effect_from_id(id));
    if (!e) return false;
    e->hold = hold;
    e->shown = shown;
    return true;
}
bool efc_chain_retracted(uint32_t id) {
    const auto* e = dynamic_cast<EfcChain*>(effect_from_id(id));
    return e && e->retracted;
}
// Also true once a cut-scene plays, whereas retracted is set only by a completed pull.
bool efc_chain_done(uint32_t id) {
    const auto* e = dynamic_cast<EfcChain*>(effect_from_id(id));
    return e && e->done;
}

bool EfcChain::has_target() const {
    return args.target != 0xFFFFFFFFu && obj_handle_kind(args.target) != OBJ_KIND_NONE;
}

// The muzzle is the owner robot's weapon midpoint (its placement while it holds no weapon
// part action); the matrix's z axis is the aim.
bool EfcChain::muzzle_now(Vec3* pos, Vec3* dir) const {
    const RobModel* m = get_player_robot(obj_handle_index(args.owner));
    const uint32_t ref = efc_rob_model_ref(m);
    Mat4 w;
    // The placement (part -1) is tried only when the weapon midpoint fails. On failure pos and dir
    // stay untouched, so update goes on with the muzzle of the last successful call.
    if (!ref || (!efc_cb_robot_weapon_mid(ref, 0, w.m) && !efc_cb_robot_part(ref, uint32_t(-1), w.m))) return false;
    if (pos) *pos = Vec3{w.m[3], w.m[7], w.m[11]};
    if (dir) {
        *dir = Vec3{w.m[2], w.m[6], w.m[10]};
        // A degenerate axis would leave no usable direction, so +z stands in.
        if (vec_normalize(*dir) < kEps) *dir = Vec3{0, 0, 1};
    }
    return true;
}

int EfcChain::start() {
    if (obj_handle_kind(args.owner) != OBJ_KIND_PLAYER) return 0;
    args.arms = args.arms < 0 ? 0 : args.arms > 1011 ? 1011 : args.arms;
    Vec3 dir{0, 0, 1};
    if (!muzzle_now(&muzzle, &dir)) return 0;
    // A target handle that no longer resolves counts as none here, and the throw flies free along
    // the aim.
    if (has_target()) {
        // Field objects with flag byte 0 latch at 1.5: the registry's records carry no such
        // byte yet, so every target latches at 1.0.
        if (obj_handle_position(args.target, &target_pos)) {
            // With a known target position the throw points at the target instead of along the
            // weapon's aim.
            dir = vec3_sub(target_pos, muzzle);
            if (vec_normalize(dir) < kEps) dir = Vec3{0, 0, 1};
        }
        phase = ECP_LATCHING;
    } else {
        phase = ECP_FLYING;
    }
    velocity = dir;
    float py[2] = {0, 0};
    dir_to_pitch_yaw(dir, py);
    const Vec3 r{py[0], py[1], 0};
    const uint32_t head_id = efc_arms_row(args.arms).object;
    head_object = head_id ? oso_create(head_id, &muzzle, &r) : 0;
    if (!head_object) return 0;
    oso_restart_motion(head_object, 0.0f);
    oso_play_motion("blank", head_object, 0.0f);
    chain = args.chain_object ? oso_create(args.chain_object, &muzzle, &r) : 0;
    // Both objects are needed: without the chain object the head made above is destroyed again
    // before start fails.
    if (!chain) {
        oso_destroy(&head_object);
        return 0;
    }
    oso_restart_motion(chain, 0.0f);
    oso_play_motion("hold0", chain, 0.0f);
    efc_sound_play_at(kCueThrow, muzzle);
    head = muzzle;
    rot = Vec3{0, 0, 0};
    timer = distance = 0.0f;
    return 1;
}

int EfcChain::update() {
    const float dt = efc_frame_time_scale();
    const float T1 = efc_frames(0.6f), T2 = efc_frames(0.1f);
    // 1: teams, the muzzle now and the target's place.
    const int32_t owner_team = obj_handle_team(args.owner);
    const bool target = has_target();
    const int32_t target_team = target ? obj_handle_team(args.target) : -1;
    // A target without a team (-1) is no enemy, so it gets the recover motions, sound and colours.
    const bool enemy = target && target_team != -1 && target_team != owner_team;
    muzzle_now(&muzzle, nullptr);
    bool target_here = target && obj_handle_position(args.target, &target_pos);
    // 2: release, by the owner or because the target went away while latched.
    const bool lost = target && !target_here && (phase == ECP_LATCHING || phase == ECP_LATCHED);
    // Needs a target: a free throw ignores hold and returns by itself. The phase tests keep a
    // release from restarting its own timer on each update.
    if (target && (!hold || lost) && !retracted && phase != ECP_RELEASING && phase != ECP_FINISHED) {
        phase = ECP_RELEASING;
        timer = 0.0f;
        // Once a loop has begun, item0 is played backwards and the pull waits for it. Before that,
        // hold0 replaces whatever runs and the pull starts in this same update.
        if (playing(chain, "recover0") || playing(chain, "drain0")) oso_play_motion("item0", chain, -1.0f);
        else oso_play_motion("hold0", chain, 0.0f);
    }
    pull_t = 0.0f;
    bool pulling = false;
    switch (phase) {
    case ECP_FLYING: {
        const Vec3 from = head;
        head = vec3_add(head, vec3_scale(velocity, dt * 4.0f));
        distance += 4.0f * dt;
        // The query covers the whole segment from the last position, so a thin obstacle between
        // two steps is still hit. The owner is left out of it.
        FldColQuery q;
        fldcol_query_init(q);
        q.include = 0x1FFF;
        q.skip_owner = uint32_t(obj_handle_index(args.owner));
        q.skip_owner_kind = 0;
        Vec3 hit;
        const bool struck = fldcol_segment_query(head, q, hit, from) != 0;
        if (struck) head = hit;
        // Arms index 1011 passes the clamp in start but reads the range of 1010. With a range of
        // 400 the head turns back after 200 units, which is 50 updates at dt 1.
        if (struck || distance >= get_arms_shot_range(args.arms > 1010 ? 1010 : args.arms, false) * 0.5f) {
            phase = ECP_PULLING;
            timer = 0.0f;
        }
        break;
    }
    case ECP_PULLING:
    case ECP_RELEASING: {
        if (phase == ECP_RELEASING && playing(chain, "item0")) break;  // the reverse first
        pulling = true;
        timer += dt;
        // A zero duration completes the pull at once.
        const float t = T1 > 0.0f ? clamp01(timer / T1) : 1.0f;
        pull_t = t;
        // The blend starts from the current head, not from where the pull began, so the steps
        // compound: after t = 0.1 and 0.2 the distance left is 0.9 x 0.8 = 0.72, not 0.8. A moving
        // muzzle is followed as well.
        head = lerp(head, muzzle, t);
        // The beam turns towards the muzzle-to-head direction only in the first 70% of the pull;
        // later the head is too near for a steady direction.
        if (t >= 0.7f) {
            rot = Vec3{0, 0, 0};
        } else {
            Vec3 d = vec3_sub(head, muzzle);
            float py[2] = {0, 0};
            if (vec_normalize(d) >= kEps) dir_to_pitch_yaw(d, py);
            euler_lerp_zyx(rot, Vec3{py[0], py[1], 0}, t, rot);
        }
        if (phase == ECP_RELEASING) head_scale = latch_scale + (1.0f - latch_scale) * t;
        if (timer >= T1) {
            phase = ECP_FINISHED;
            efc_sound_play_at(kCueBack, head);
            retracted = done = true;
        }
        break;
    }
    case ECP_LATCHING: {
        timer += dt;
        const float t = T2 > 0.0f ? clamp01(timer / T2) : 1.0f;
        head_scale = 1.0f + (latch_scale - 1.0f) * t;
        Vec3 d = vec3_sub(target_pos, muzzle);
        vec_normalize(d);
        // The head ends 3 units times its scale short of the target: with the target 23 units away
        // and scale 1 it stops at 20, and at t = 0.5 it is at 10.
        head = lerp(muzzle, vec3_sub(target_pos, vec3_scale(d, head_scale * 3.0f)), t);
        if (timer >= T2) {
            oso_play_motion("item0", chain, 0.0f);
            efc_sound_play_at(kCueLatch, head);
            timer = T2;
            phase = ECP_LATCHED;
        }
        break;
    }
    case ECP_LATCHED: {
        // The latch motion has to run out before the loop starts. The name test keeps the loop
        // from being restarted on every update.
        if (!playing(chain, "item0")) {
            const char* want = enemy ? "drain0" : "recover0";
            if (!oso_is_motion(chain, want)) oso_play_motion(want, chain, 0.0f);
        }
        Vec3 d = vec3_sub(target_pos, muzzle);
        vec_normalize(d);
        head = vec3_sub(target_pos, vec3_scale(d, head_scale * 3.0f));
        break;
    }
    default:
        break;
    }
    // 7.
    if (efc_cutscene_playing()) done = true;
    // 8-10: the two objects.
    const float weight = pulling ? 1.0f - pull_t : 1.0f;
    if (OsoInstance* c = oso_get_instance(chain)) {
        c->placement.scale = Vec3{head_scale, 1.0f, head_scale};
        oso_set_node_pos_rot(0, chain, &muzzle, &rot);
        c->extra_value = weight;
        c->flags |= OSO_SHADOW;
    }
    if (OsoInstance* h = oso_get_instance(head_object)) {
        Vec3 back = vec3_sub(muzzle, head);
        const float len = vec_normalize(back);
        float py[2] = {0, 0};
        if (len >= kEps) dir_to_pitch_yaw(back, py);
        const Vec3 r{py[0], py[1], 0};
        oso_set_node_pos_rot(0, head_object, &head, &r);
        // LASER is stretched by a tenth of the beam length and SENTAN_CENTER gets the reciprocal,
        // so the two cancel: a length of 25 gives 2.5 and 0.4. The test on L avoids dividing by
        // zero when head and muzzle meet.
        const float L = len / 10.0f;
        node_scale(head_object, "LASER", Vec3{0.4f, 0.4f, L});
        node_scale(head_object, "IMP", Vec3{2.5f, 2.5f, 0.0f});
        node_scale(head_object, "SENTAN_CENTER", Vec3{1.0f, 1.0f, L < kEps ? 1.0f : 1.0f / L});
        h->extra_value = weight;
    }
    if (get_arms_group(args.arms > 1010 ? 1010 : args.arms) == 89 && target) {
        const float same[3] = {0.5f, 1.0f, 3.0f}, other[3] = {3.0f, 0.2f, 0.2f};
        const float* c = enemy ? other : same;
        oso_set_material_colour(chain, c, "progdrn00");
        oso_set_material_colour(chain, c, "progdrn01");
        oso_set_tint(c, head_object);
    }
    hide(chain, !shown);
    hide(head_object, !shown);
    oso_draw(chain, -1.0f);
    oso_draw(head_object, -1.0f);
    // 11: the head's motion.
    const char* hm = phase == ECP_LATCHED ? (enemy ? "get" : "send") : "blank";
    // Played only on a change, since a call on each update would start the motion over.
    if (head_object && !oso_is_motion(head_object, hm)) oso_play_motion(hm, head_object, 0.0f);
    // 12: the loops while latched.
    if (phase == ECP_LATCHED) {
        SoundRequest** slot = enemy ? &drain : &recover;
        if (!*slot) *slot = efc_sound_hold_at(enemy ? kCueDrain : kCueRecover, head);
        efc_sound_move(*slot, head);
    } else {
        efc_sound_release(&drain);
        efc_sound_release(&recover);
    }
    hold_prev = hold;
    // Hiding lasts one update, so the owner must write shown = false every frame to keep the chain
    // hidden; hold, in contrast, stays as written.
    shown = true;
    return 1;
}

int EfcChain::finish() {
    if (chain) oso_destroy(&chain);
    if (head_object) oso_destroy(&head_object);
    efc_sound_release(&drain);
    efc_sound_release(&recover);
    return 1;
}
