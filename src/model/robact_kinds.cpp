// Part-action kinds 0..6: booster pack, melee (blade sweeps, charge effect, spinning axis),
// launcher, held effect, effect switch with set-up effects, hovering bits, turning cannon;
// the kind table and the kind test.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/mtxstack.h"
#include "base/quat.h"
#include "model/model_imports.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robact_internal.h"
#include "model/robattack.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "render/camera/camera.h"

namespace {

constexpr float kPi = 3.14159265f;
const uint8_t kNeutralFlags[4] = {1, 0, 1, 0};

// Brings an angle into -pi..pi by whole turns, so 3.5 becomes about -2.783. The test for finite
// values has to come first: infinity minus a turn is still infinity and the loop would not end,
// and NaN would pass through unchanged.
float wrap_pi(float a) {
    if (!std::isfinite(a)) return 0.0f;
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// ---- kind 0: booster pack ----
struct BoosterWork : RobKindWork {
    // Node ids for the left and right nozzle, 0 when the model has no such node.
    int nozzle[2] = {0, 0};
    // Rotation of each nozzle as it stood at creation. It is put back on top of the body slot's
    // matrix in each update.
    Vec3 rest[2] = {{0, 0, 0}, {0, 0, 0}};
    int centre = 0;
};

void booster_create(RobPartAction& a) {
    auto* w = new BoosterWork;
    const OsoHandle h = a.instances[0];
    const char* names[2] = {"BOOSTER_L", "BOOSTER_R"};
    for (int n = 0; n < 2; ++n) {
        w->nozzle[n] = oso_find_node_exact(h, names[n]);
        if (w->nozzle[n]) oso_get_node_transform(w->nozzle[n], h, nullptr, &w->rest[n], nullptr);
    }
    w->centre = oso_find_node_exact(h, "CENTER_BODY");
    a.kind_work = w;
}

// The nozzles take the matrices of body slots 29 and 30 directly, while the centre turns only
// gradually towards the direction halfway between the two slots.
void booster_update(RobPartAction& a) {
    auto* w = static_cast<BoosterWork*>(a.kind_work);
    // A pack without nozzles or centre follows nothing: its slots are not read (each read
    // makes the slot's and its bones' worlds, which later readers make alike on their own).
    if (!w || !a.owner || (!w->nozzle[0] && !w->nozzle[1] && !w->centre)) return;
    const OsoHandle h = a.instances[0];
    const Mat4* s[2] = {rob_body_world_matrix(a.owner->body, 29), rob_body_world_matrix(a.owner->body, 30)};
    for (int n = 0; n < 2; ++n) {
        if (!w->nozzle[n] || !s[n]) continue;
        // Works on a copy, since the slot's matrix belongs to the body. The rest rotation keeps
        // the nozzle's modelled angle relative to the slot.
        Mat4 m = *s[n];
        mat_rot_zyx(m, w->rest[n].x, w->rest[n].y, w->rest[n].z);
        oso_set_node_matrix(h, w->nozzle[n], m);
    }
    // The centre needs both slots, because its direction is an even blend of the two.
    if (!w->centre || !s[0] || !s[1]) return;
    Mat4 blend;
    mat_lerp(*s[0], *s[1], blend, 0.5f);
    Vec3 f;
    mat_transform_dir(blend, {0, 0, -1}, f);
    // Pitch and yaw of the blended -Z axis. A direction of (0, 0, -1) gives 0 for both, so a
    // straight pose asks for no turn.
    const Vec3 target{std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)), std::atan2(-f.x, -f.z), 0};
    Vec3 cur;
    oso_get_node_transform(w->centre, h, nullptr, &cur, nullptr);
    Vec3 r;
    // Covers a tenth of the remaining turn per unit of frame step, so the centre trails the body
    // and does not snap to it.
    euler_lerp_zyx(cur, target, 0.1f * rob_act_frame_step(), r);
    // Wrapping must precede clamping: 6.2 radians is really about -0.083, but clamped directly it
    // would land on the upper limit. The limits are -60 to 30 degrees of pitch and 20 degrees of
    // yaw either way.
    r.x = std::clamp(wrap_pi(r.x), -1.0471976f, 0.5235988f);
    r.y = std::clamp(wrap_pi(r.y), -0.34906587f, 0.34906587f);
    r.z = 0;
    oso_set_node_transform(w->centre, h, nullptr, &r, nullptr);
}

// ---- kind 1: melee ----
struct MeleeWork : RobKindWork {
    // Indexed by member * 4 + blade * 2 + list. Creation, the sweeps and rob_act_blade_sweep all
    // rely on this same layout.
    RobBladeBuffer buf[8];
    int jiku = 0;
    // spin is the turn added per update and axis the angle summed up so far, both in radians.
    float spin = 0, axis = 0;
    // 1011 means no charge effect, as melee_update accepts only 0 to 1010.
    int charge_effect = 1011;
    int32_t charge_bound = 0;
    // Latches once the body reports ready, and drops when the hold or the player flag ends. It
    // makes the ready sound and the effect start once per charge.
    bool charge_ready = false;
    // The looping charge sound, held by this work until it is released here or in melee_destroy.
    void* loop = nullptr;
    int loop_level = 0;
    bool was_held = false;
    // request is what callers asked for since the last handled update, and last is the state the
    // effect was bound for. A difference between them triggers a new bind.
    uint8_t request[2] = {0, 0}, last[2] = {0, 0};
    int32_t effect_value = 2;
};

// Indexed node slots for list 0, one row per blade. kCommonList serves list 1 and is the same for
// both blades.
const int kBladeList[2][2] = {{15, 16}, {36, 37}};
const int kCommonList[5] = {17, 18, 20, 21, 23};

// Collects the blade nodes of the first two instances and settles the charge effect once, so that
// the updates need no lookups by prop number.
void melee_create(RobPartAction& a) {
    auto* w = new MeleeWork;
    // Parts of type 3 get no blade nodes.
    if (a.props_row->type != 3)
        for (int m = 0; m < 2; ++m)
            for (int b = 0; b < 2; ++b)
                for (int l = 0; l < 2; ++l) {
                    // Member 1, blade 0, list 1 gives buffer 5.
                    RobBladeBuffer& buf = w->buf[m * 4 + b * 2 + l];
                    const int* slots = l == 0 ? kBladeList[b] : kCommonList;
                    const int n = l == 0 ? 2 : 5;
                    for (int i = 0; i < n; ++i) {
                        const int node = oso_get_indexed_node(a.instances[m], slots[i]);
                        // Stops at the first empty slot, so the stored nodes have no gaps. At most
                        // five are stored, which is what the local matrix array in melee_sweeps
                        // holds.
                        if (!node) break;
                        buf.nodes[buf.node_count++] = node;
                    }
                }
    if (a.props == 155 || a.props == 608) w->jiku = oso_find_node_exact(a.instances[0], "JIKU");
    switch (a.props) {
        case 545: w->charge_effect = 655; break;
        case 546: w->charge_effect = 656; break;
        case 547: w->charge_effect = 657; break;
        case 818: w->charge_effect = 966; break;
        case 822: w->charge_effect = 970; break;
        default: w->charge_effect = 1011;
    }
    w->charge_bound = rob_act_effect_of(w->charge_effect, 13);
    a.kind_work = w;
}

// Stops the loop sound, which would otherwise outlive the part's work. The work object itself is
// not deleted here.
void melee_destroy(RobPartAction& a) {
    if (auto* w = static_cast<MeleeWork*>(a.kind_work)) rob_act_release_sound(&w->loop);
}

// Rebuilds the path of each blade between the last frame and the current one. The hand matrix is
// blended between its two known poses, the attack record's curves are added, and the blade nodes
// are carried along, giving up to four samples per buffer.
void melee_sweeps(RobPartAction& a, MeleeWork& w) {
    RobModel* o = a.owner;
    const int body = o->body;
    const RobAttackEntry* e = rob_attack_find(o->motion_id);
    // motion_frame has to still hold the earlier frame when this runs. If it were advanced first,
    // prev and cur would be equal and no sweep would result.
    const float prev = o->motion_frame, cur = rob_body_frame_upper(body);
    // Without any frame advance there is no path, and the blend weight further down would divide
    // by zero.
    if (!e || std::fabs(cur - prev) < 0.00001f) return;
    // Spacing between samples in frames, with 1 in place of a length that is not positive.
    const float len = rob_body_length_upper(body) > 0 ? rob_body_length_upper(body) : 1.0f;
    // Record key per member and blade, equal to member + 2 * blade. rob_act_blade_sweep forms the
    // same number when it asks for the attack values.
    static const int kKeys[2][2] = {{0, 2}, {1, 3}};
    for (int m = 0; m < 2; ++m) {
        const OsoHandle ih = a.instances[m];
        if (!oso_get_instance(ih)) continue;
        const int hand = a.props_row->attach[1 + m];
        for (int j = 0; j < 2; ++j) {
            const int k = kKeys[m][j];
            const uint8_t* rec = nullptr;
            float start = 0, end = 0;
            int32_t slot = 0;
            // The record is raw bytes, so its fields are copied out with memcpy to avoid alignment
            // trouble. It starts with slot, hand and key as integers, and the start and end frames
            // lie at byte 20. The first match wins.
            for (const uint8_t* r : e->records) {
                int32_t v[3];
                std::memcpy(v, r, 12);
                float se[2];
                std::memcpy(se, r + 20, 8);
                // The frame step has to overlap the record's window. For a window of 10 to 20, a
                // step from 9 to 10.5 matches, while one that begins at 20 does not.
                if (v[1] == hand && v[2] == k && se[0] <= cur && prev < se[1]) {
                    rec = r;
                    slot = v[0];
                    start = se[0];
                    end = se[1];
                    break;
                }
            }
            if (!rec) continue;
            // Cuts the step to the window, so that no sample falls before the start or after the
            // end of the attack.
            const float fa = std::clamp(prev, start, end), fb = std::clamp(cur, start, end);
            // One sample per len plus the starting one. With len 1, a span of 10 to 12 gives three
            // samples. The small addend keeps a quotient such as 1.999999 from losing one.
            int n = int((fb - fa) / len + 0.00001f) + 1;
            // A sweep needs both ends, so even a span of half a frame gets two samples.
            if (n < 2) n = 2;
            // Longer spans give no sweep rather than a shortened one. With len 1, four frames
            // would need five samples and are skipped, leaving the count at the 0 set by
            // melee_update.
            if (n > 4) continue;
            // The pose at the start of the step comes from matrices kept in the owner: bone3 for
            // slot 3, and bone12 for other slots.
            const Mat4& from = slot == 3 ? o->bone3 : o->bone12;
            const Mat4* to = rob_body_world_matrix(body, slot);
            if (!to) continue;
            Mat4 g;
            // Node index 12 is the reference frame for the blade nodes, and the instance's root
            // stands in where that index is missing.
            if (!oso_get_node_by_index(&g, ih, 12)) {
                const OsoNode* root = oso_get_node_matrix(0, ih);
                if (!root) continue;
                g = root->world;
            }
            // With the inverse, each node's world matrix becomes relative to the reference frame,
            // and can be set onto any blended hand pose.
            mat_inverse(g.m);
            for (int l = 0; l < 2; ++l) {
                RobBladeBuffer& buf = w.buf[m * 4 + j * 2 + l];
                Mat4 local[5];
                for (int q = 0; q < buf.node_count; ++q) {
                    const OsoNode* nd = oso_get_node_matrix(buf.nodes[q], ih);
                    // A node that cannot be fetched falls back to identity, so its samples sit at
                    // the reference frame itself.
                    if (nd) mat_mul(g, nd->world, local[q]);
                    else mat_identity(local[q]);
                }
                for (int i = 0; i < n; ++i) {
                    // The first and last samples use the exact ends and only the middle ones step
                    // by len. A span of 10 to 12.5 with len 1 is sampled at 10, 11 and 12.5.
                    const float t = i == 0 ? fa : i == n - 1 ? fb : fa + float(i) * len;
                    Mat4 hm;
                    // The weight is measured over the whole step and not the clamped part, because
                    // the two matrices belong to prev and cur.
                    mat_lerp(from, *to, hm, (t - prev) / (cur - prev));
                    // Curves 0 to 2 are an offset and 3 to 5 a rotation, evaluated at the sample's
                    // own frame and applied in the blended hand's space.
                    mat_translate(hm, rob_attack_curve_eval(rec, 0, t), rob_attack_curve_eval(rec, 1, t),
                                  rob_attack_curve_eval(rec, 2, t));
                    mat_rot_zyx(hm, rob_attack_curve_eval(rec, 3, t), rob_attack_curve_eval(rec, 4, t),
                                rob_attack_curve_eval(rec, 5, t));
                    for (int q = 0; q < buf.node_count; ++q) {
                        Mat4 wm;
                        mat_mul(hm, local[q], wm);
                        buf.samples[i].pos[q] = {wm.m[3], wm.m[7], wm.m[11]};
                        mtx_get_euler_zyx(&wm, &buf.samples[i].rot[q]);
                    }
                }
                // A count above 0 is what marks the buffer as live for rob_act_is_weapon and
                // rob_act_blade_sweep.
                buf.sample_count = n;
            }
        }
    }
}

// Runs the axis spin, the charge effect with its sounds, and the requested effects, and ends with
// the blade sweeps. The early return before the sweeps does not affect the spin or charge work.
void melee_update(RobPartAction& a) {
    auto* w = static_cast<MeleeWork*>(a.kind_work);
    if (!w) return;
    const float step = rob_act_frame_step();
    const OsoHandle h0 = a.instances[0];
    // The axis spin.
    if (w->jiku) {
        // Steps 1 to 3 set the speed at once, at 2 degrees per step number: step 3 with a frame
        // step of 1 turns 6 degrees per update. Otherwise the speed falls by 0.1 degree per
        // update, so that spin would take 60 updates to stop. Mode 1 stops it immediately.
        const int cs = a.effect[0].step;
        if (a.mode == 1) w->spin = 0;
        else if (cs >= 1 && cs <= 3) w->spin = step * float(cs) * 0.034906585f;
        else w->spin = std::max(0.0f, w->spin - step * 0.0017453294f);
        if (w->spin > 0) {
            w->axis = wrap_pi(w->axis + w->spin);
            // The current rotation is read first so that x and y survive and only z is replaced.
            Vec3 r{0, 0, 0};
            oso_get_node_transform(w->jiku, h0, nullptr, &r, nullptr);
            r.z = w->axis;
            oso_set_node_transform(w->jiku, h0, nullptr, &r, nullptr);
        }
    }
    // The charge effect and its sounds.
    if (w->charge_effect >= 0 && w->charge_effect <= 1010 &&
        model_imports().effect_row_type(w->charge_effect) == 94) {
        const bool held = a.flags & RA_HELD;
        const bool flagged = model_imports().player_flags(a.argument) & 0x200000u;
        const int node = oso_get_indexed_node(h0, 18);
        Mat4 nm;
        // Sounds are placed at indexed node 18, or at the origin when the model lacks it.
        Vec3 at{0, 0, 0};
        if (oso_get_node_by_index(&nm, h0, 18)) at = {nm.m[3], nm.m[7], nm.m[11]};
        if (held && flagged) {
            const bool ready = a.owner && (rob_body_event_flags(a.owner->body) & 2u);
            // The effect is bound only at level 2, on the first ready update. At other levels an
            // already latched charge has its effect unbound.
            if (a.level == 2) {
                if (ready && !w->charge_ready) {
                    const uint8_t fl[4] = {1, 1, 0, 0};
                    rob_act_bind_effect(h0, node, w->charge_bound, fl, 2);
                }
            } else if (w->charge_ready) {
                rob_act_bind_effect(h0, node, -1, nullptr, 0);
            }
            // Plays the ready sound once per charge. The level is used as an index into tables of
            // three entries here, so it must be 0 to 2.
            if (ready && !w->charge_ready) {
                static const int kOnce[3] = {0, 67086, 67087};
                if (kOnce[a.level]) rob_act_play_sound(kOnce[a.level], at, false);
            }
            // Must follow the tests above, which compare ready with the latch to find the first
            // ready update.
            w->charge_ready = w->charge_ready || ready;
            static const int kLoop[3] = {0, 67091, 67092};
            // The loop restarts when the level rises or a hold begins, not when the level falls.
            // The old sound is released first, since the handle is about to be overwritten.
            if ((a.level > w->loop_level || !w->was_held) && kLoop[a.level]) {
                rob_act_release_sound(&w->loop);
                w->loop = rob_act_play_sound(kLoop[a.level], at, true);
            }
            if (a.level == 0) rob_act_release_sound(&w->loop);
            // Repeated in each update so that the loop follows the moving node.
            rob_act_place_sound(w->loop, at, 1.0f);
            w->loop_level = a.level;
        } else {
            rob_act_release_sound(&w->loop);
            w->charge_ready = false;
            w->loop_level = 0;
        }
        w->was_held = held;
    }
    if (a.props == 477 && rob_act_player_firing(a)) rob_act_place_grip(a, h0);
    // Clears the old sweeps before the return below, so that a part which changes mode or motion
    // does not keep reporting its last swing.
    for (RobBladeBuffer& b : w->buf) b.sample_count = 0;
    RobModel* o = a.owner;
    // The body must still be playing the motion that the owner recorded. Otherwise the earlier and
    // current frames would come from different motions and could not be compared.
    if (a.mode != 0 || !o || uint32_t(rob_body_motion_upper(o->body)) != o->motion_id) return;
    if (a.props == 477)
        for (int k = 0; k < 2; ++k) {
            // Rebinds only on a change, so a request repeated in each update leaves the running
            // effect alone.
            if (w->request[k] != w->last[k]) {
                w->last[k] = w->request[k];
                const int node = oso_get_indexed_node(h0, 17 + k);
                const uint8_t fl[4] = {1, 1, 1, 0};
                rob_act_bind_effect(h0, node, w->request[k] ? 1855 : -1, fl, w->effect_value);
            }
            // A request lasts for one handled update. If the caller does not repeat it, the next
            // handled update sees 0 and unbinds the effect.
            w->request[k] = 0;
        }
    melee_sweeps(a, *w);
}

// ---- kind 2: launcher ----
struct LauncherWork : RobKindWork {
    // request is the wanted state and prev the one seen by the last update. Comparing them finds
    // the start of the flight out and of the return.
    int request = 0, prev = 0;
    // Frames since launch while out, and frames left while returning. It is 0 at rest.
    float timer = 0;
    // target is the destination on the way out and the starting point on the way back. turn keeps
    // the last flight rotation, from which the return blends.
    Vec3 target{0, 0, 0}, turn{0, 0, 0};
    OsoHandle inst = 0;
    int bit = 0, body2 = 0, bitmod = 0, locator = 0;
    int effect = 97;
};

void launcher_create(RobPartAction& a) {
    auto* w = new LauncherWork;
    w->inst = a.instances[2];
    w->bit = oso_find_node(w->inst, "BIT");
    w->body2 = oso_find_node(w->inst, "BODY2");
    w->bitmod = oso_find_node(w->inst, "BITMOD");
    w->locator = oso_get_indexed_node(w->inst, 17);
    switch (a.props) {
        case 97: w->effect = 98; break;
        case 201: w->effect = 214; break;
        case 353: w->effect = 438; break;
        case 510: w->effect = 602; break;
        case 712: w->effect = 852; break;
        case 795: w->effect = 938; break;
        default: w->effect = 97;
    }
    a.kind_work = w;
}

// World position of a node. With OSON_WORLD_POS set, pos itself is already a world position;
// otherwise the matrix translation is used. A missing node gives the origin.
Vec3 node_world_pos(OsoHandle h, int n) {
    const OsoNode* node = oso_get_node_matrix(n, h);
    if (!node) return {0, 0, 0};
    if (node->flags & OSON_WORLD_POS) return node->pos;
    return {node->world.m[3], node->world.m[7], node->world.m[11]};
}

// Moves the piece to its target over 30 frames, keeps its BITMOD node spinning there, and brings
// it back to the rest place in another 30 once the request ends.
void launcher_update(RobPartAction& a) {
    auto* w = static_cast<LauncherWork*>(a.kind_work);
    if (!w || !w->bit) return;
    const float step = rob_act_frame_step();
    const float H = float(int(60.0f * 0.5f));
    OsoInstance* inst = oso_get_instance(w->inst);
    OsoNode* bit = oso_get_node(w->bit, inst);
    if (!inst || !bit) return;
    // Positions are handled in world space (the node takes them as given world positions):
    // the current one from the last evaluation, the rest one through the parent's matrix.
    const Vec3 cur_pos = (bit->flags & OSON_WORLD_POS) ? bit->pos : Vec3{bit->world.m[3], bit->world.m[7], bit->world.m[11]};
    const Vec3 cur_rot = bit->rot;
    const Vec3 rest_local = bit->file ? bit->file->pos : Vec3{0, 0, 0};
    const Vec3 rest_rot = bit->file ? bit->file->rot : Vec3{0, 0, 0};
    Vec3 rest_pos = rest_local;
    // The rest place is worked out anew in each update, so the piece returns to where its parent
    // is now and not to where it was launched.
    if (const OsoNode* parent = oso_get_node(bit->parent, inst)) mat_transform_point(parent->world, rest_local, rest_pos);
    if (w->request) {
        // First update of a launch: the timer restarts, and the effect, the two drawing flags and
        // the sound are switched on. The end of the return undoes the effect and flags.
        if (!w->prev) {
            w->timer = 0;
            rob_act_bind_effect(w->inst, w->locator, rob_act_effect_of(w->effect, 2), kNeutralFlags, 2);
            a.flags |= RA_DRAW_UNFORCED;
            inst->flags |= OSO_SHADOW_TEST;
            rob_act_play_sound(65894, node_world_pos(w->inst, w->bit), false);
        }
        // The fraction applies to the distance still left, since cur_pos is read again in each
        // update. At timer 15 the piece covers half of what remains, and from 30 on it sits on the
        // target.
        const float f = std::clamp(w->timer / H, 0.0f, 1.0f);
        const float ang = std::atan2(w->target.x - cur_pos.x, w->target.z - cur_pos.z);
        const Vec3 nr{kPi / 2, ang + kPi, 0};
        const Vec3 p = vec3_add(cur_pos, vec3_scale(vec3_sub(w->target, cur_pos), f));
        Vec3 r;
        euler_lerp_zyx(cur_rot, nr, f, r);
        w->turn = r;
        oso_set_node_pos_rot(w->bit, w->inst, &p, &r);
        // After arrival the piece spins by half a turn per 30 frames, timed by the same counter,
        // which keeps running while the request lasts.
        if (w->timer > H && w->bitmod) {
            const Vec3 mr{0, 0, (w->timer / H) * kPi + kPi / 2};
            oso_set_node_transform(w->bitmod, w->inst, nullptr, &mr, nullptr);
        }
        w->timer += step;
    } else {
        if (w->prev) {
            // The piece comes back from where it is now.
            w->target = cur_pos;
            // Starting from the full time makes the fraction 1, so the return begins exactly where
            // the piece is.
            w->timer = H;
            if (w->bitmod) {
                const Vec3 mr{0, 0, kPi / 2};
                oso_set_node_transform(w->bitmod, w->inst, nullptr, &mr, nullptr);
            }
        }
        if (w->timer > 0) {
            const float f = std::clamp(w->timer / H, 0.0f, 1.0f);
            Vec3 p = vec3_add(rest_pos, vec3_scale(vec3_sub(w->target, rest_pos), f));
            // Adds an arc that is 0 at both ends and 2 units high at timer 15, halfway home.
            p.y += 2.0f * std::sin(f * kPi);
            Vec3 r;
            euler_lerp_zyx(rest_rot, w->turn, f, r);
            oso_set_node_pos_rot(w->bit, w->inst, &p, &r);
            w->timer -= step;
            if (w->timer <= 0) {
                w->timer = 0;
                rob_act_play_sound(65910, p, false);
                // The world flags have to go before the rest pose is set, or the local rest
                // position would be read as a world position.
                bit->flags &= ~(OSON_WORLD_POS | OSON_WORLD_ROT);
                oso_set_node_transform(w->bit, w->inst, &rest_local, &rest_rot, nullptr);
                rob_act_bind_effect(w->inst, w->locator, -1, nullptr, 0);
                a.flags &= ~RA_DRAW_UNFORCED;
                inst->flags &= ~OSO_SHADOW_TEST;
            }
        }
    }
    // Stored last, because both branches above compare against the previous value.
    w->prev = w->request;
}

// ---- kind 3: held effect ----
struct HeldEffectWork : RobKindWork {
    bool held = false;
    int node = 0;
    int effect = 252;
};
void held_create(RobPartAction& a) {
    auto* w = new HeldEffectWork;
    w->node = oso_get_indexed_node(a.instances[0], 17);
    w->effect = a.props == 241 ? 253 : a.props == 242 ? 254 : 252;
    a.kind_work = w;
}
// Acts only when the held flag changes. The work starts as not held, so a part that is already
// held binds its effect in the first update.
void held_update(RobPartAction& a) {
    auto* w = static_cast<HeldEffectWork*>(a.kind_work);
    if (!w) return;
    const bool held = a.flags & RA_HELD;
    if (held == w->held) return;
    w->held = held;
    rob_act_bind_effect(a.instances[0], w->node, held ? rob_act_effect_of(w->effect, 2) : -1, kNeutralFlags, 2);
}

// ---- kind 4: effect switch ----
void effect4_create(RobPartAction& a) {
    auto* w = new SetupEffectWork;
    const OsoHandle h = a.instances[0];
    w->inst = h;
    w->a = oso_get_indexed_node(h, 17);
    w->b = oso_find_node(h, "EFX02");
    w->c = oso_find_node(h, "EFX03");
    w->eff = oso_find_node(h, "EFF");
    switch (a.props) {
        case 399: w->effect = 417; break;
        case 400: w->effect = 418; break;
        case 500: w->effect = 629; break;
        case 610: w->effect = 731; break;
        case 677: w->effect = 801; break;
        case 714: w->effect = 854; break;
        case 724: w->effect = 864; break;
        default: w->effect = 416;
    }
    a.kind_work = w;
}
// Only effect 731, used by prop 610, is driven from here. The effect on node a can also be
// switched through rob_act_effect_switch.
void effect4_update(RobPartAction& a) {
    auto* w = static_cast<SetupEffectWork*>(a.kind_work);
    if (w && w->effect == 731) rob_act_setup_effects(w->effect, a, &w->timer, w->a, w->b, w->c, w->inst);
}

// ---- kind 5: bits ----
struct BitsWork : RobKindWork {
    OsoHandle inst = 0;
    // Number of bits found. Valid indices are 0 to count - 1, for the functions that callers use
    // as well.
    int count = 0;
    int bit[4] = {0, 0, 0, 0};
    Vec3 bit_pos[4], bit_rot[4];
    // Bits handed out by rob_act_bits_take_in. A taken bit is hidden on this model until it is
    // released.
    bool taken[4] = {false, false, false, false};
    // World position of each bit, noted at the start of each update for rob_act_bits_position.
    Vec3 stored[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int ctr = 0;
    Vec3 ctr_pos{0, 0, 0}, ctr_rot{0, 0, 0};
    int launch = 291;
    // hover turns on the floating motion. stowed is true until the first held update, which then
    // measures the centre's offset.
    bool hover = true, stowed = true;
    float timer = 0, clock = 0;
    Vec3 off_pos{0, 0, 0}, off_rot{0, 0, 0};
};

void bits_create(RobPartAction& a) {
    auto* w = new BitsWork;
    w->inst = a.instances[2];
    const char* names[4] = {"BIT_DUMMY01", "BIT_DUMMY02", "BIT_DUMMY03", "BIT_DUMMY04"};
    for (int i = 0; i < 4; ++i) {
        const int n = oso_find_node(w->inst, names[i]);
        // Stops at the first missing name, so that the bits fill the arrays without gaps.
        if (!n) break;
        w->bit[w->count] = n;
        oso_get_node_transform(n, w->inst, &w->bit_pos[w->count], &w->bit_rot[w->count], nullptr);
        ++w->count;
    }
    w->ctr = oso_find_node(w->inst, "CTR");
    if (w->ctr) oso_get_node_transform(w->ctr, w->inst, &w->ctr_pos, &w->ctr_rot, nullptr);
    switch (a.props) {
        case 271: w->launch = 292; break;
        case 272: case 496: w->launch = 293; break;
        case 378: w->launch = 442; break;
        case 664: w->launch = 788; break;
        case 797: w->launch = 944; break;
        case 798: w->launch = 945; break;
        case 799: w->launch = 946; break;
        case 849: w->launch = 999; break;
        default: w->launch = 291;
    }
    // Launch effects 944 to 946 and 999 switch the hovering off, which concerns props 797, 798,
    // 799 and 849.
    w->hover = !(w->launch >= 944 && w->launch <= 946) && w->launch != 999;
    a.kind_work = w;
}

// While held, the centre chases its place beside the root and the bits float around their rest
// positions. Otherwise the centre eases back to its rest pose within 30 frames and the bits go
// straight to theirs.
void bits_update(RobPartAction& a) {
    auto* w = static_cast<BitsWork*>(a.kind_work);
    if (!w) return;
    OsoInstance* inst = oso_get_instance(w->inst);
    if (!inst) return;
    const float step = rob_act_frame_step();
    for (int i = 0; i < w->count; ++i)
        if (OsoNode* n = oso_get_node(w->bit[i], inst)) {
            n->flags = w->taken[i] ? (n->flags | OSON_HIDDEN) : (n->flags & ~OSON_HIDDEN);
            // Taken before anything moves below, so it is the position from the last evaluation of
            // the model.
            w->stored[i] = {n->world.m[3], n->world.m[7], n->world.m[11]};
        }
    const float len = float(int(60.0f * 0.5f));
    if (!(a.flags & RA_HELD)) {
        if (!w->stowed) {
            w->timer = len;
            w->stowed = true;
        }
        w->timer = std::max(0.0f, w->timer - step);
        // Runs from 1/30 after the first frame up to 1. It is applied to the distance still left,
        // and at 1 the centre lands on its rest pose and is held there in later updates.
        const float f = 1.0f - w->timer / len;
        if (w->ctr) {
            Vec3 p, r;
            oso_get_node_transform(w->ctr, w->inst, &p, &r, nullptr);
            p = vec3_add(p, vec3_scale(vec3_sub(w->ctr_pos, p), f));
            Vec3 rr;
            euler_lerp_zyx(r, w->ctr_rot, f, rr);
            oso_set_node_transform(w->ctr, w->inst, &p, &rr, nullptr);
        }
        for (int i = 0; i < w->count; ++i) oso_set_node_transform(w->bit[i], w->inst, &w->bit_pos[i], &w->bit_rot[i], nullptr);
        return;
    }
    const OsoNode* root = oso_get_node(0, inst);
    OsoNode* ctr = oso_get_node(w->ctr, inst);
    if (!root || !ctr) return;
    // On the first held update, stores the centre's pose relative to the root. This must happen
    // before the centre is moved, as later goals are built from this offset.
    if (w->stowed) {
        Mat4 inv = root->world;
        mat_inverse(inv.m);
        Mat4 rel;
        mat_mul(inv, ctr->world, rel);
        w->off_pos = {rel.m[3], rel.m[7], rel.m[11]};
        mtx_get_euler_zyx(&rel, &w->off_rot);
        w->stowed = false;
    }
    Mat4 T = root->world;
    mat_translate(T, w->off_pos.x, w->off_pos.y, w->off_pos.z);
    mat_rot_zyx(T, w->off_rot.x, w->off_rot.y, w->off_rot.z);
    const Vec3 goal{T.m[3], T.m[7], T.m[11]};
    const Vec3 cur = (ctr->flags & OSON_WORLD_POS) ? ctr->pos : Vec3{ctr->world.m[3], ctr->world.m[7], ctr->world.m[11]};
    Vec3 d = vec3_sub(goal, cur);
    const float dist = std::sqrt(vec3_dot(d, d));
    Vec3 p = goal;
    if (dist > 1e-6f) {
        // A tenth of the distance plus 0.5, but no more than the distance itself: 10 units away it
        // moves 1.5, and from 0.5 away it arrives exactly. The test above avoids a division by
        // zero.
        const float move = std::min(0.1f * dist + 0.5f, dist);
        p = vec3_add(cur, vec3_scale(d, move / dist));
    }
    float yaw;
    // When the Z axis points straight up or down, its horizontal parts vanish and give no heading,
    // so the yaw is taken from the X axis instead.
    if (std::fabs(T.m[6]) >= 1.0f) {
        yaw = std::atan2(T.m[1], T.m[0]);
        if (T.m[6] > 0) yaw = -yaw;
    } else {
        yaw = std::atan2(T.m[2], T.m[10]);
    }
    // Only the heading is passed on, so the centre stays level however the root tilts.
    const Vec3 r{0, yaw, 0};
    oso_set_node_pos_rot(w->ctr, w->inst, &p, &r);
    if (w->hover)
        for (int i = 0; i < w->count; ++i) {
            // Each bit runs 50 frames ahead of the one before it, so they do not move in step.
            const float t = 50.0f * float(i) + w->clock;
            // The fmod values are the full periods of the three waves (1 / 0.005 = 200), which
            // keeps the angle small without a jump. At t = 50 the offset is about 0, -0.038 and
            // -0.071.
            const Vec3 o{0.1f * std::cos(2 * kPi * 0.005f * std::fmod(t, 200.0f)),
                         0.1f * std::cos(2 * kPi * 0.00625f * std::fmod(t, 160.0f)),
                         0.1f * std::cos(2 * kPi * 0.0125f * std::fmod(t, 80.0f))};
            // Added to the rest position and not to the current one, so the offsets do not pile
            // up.
            const Vec3 bp = vec3_add(w->bit_pos[i], o);
            oso_set_node_transform(w->bit[i], w->inst, &bp, nullptr, nullptr);
        }
    w->clock += step;
}

// ---- kind 6: cannon ----
struct CannonWork : RobKindWork {
    float angle = 0;
    int rot = 0;
};
void cannon_create(RobPartAction& a) {
    auto* w = new CannonWork;
    w->rot = oso_find_node_exact(a.instances[0], "ROT");
    a.kind_work = w;
}
void cannon_update(RobPartAction& a) {
    auto* w = static_cast<CannonWork*>(a.kind_work);
    if (!w || !w->rot) return;
    // Without a hold the node turns back to 0, but the angle set by the caller is kept and applies
    // again on the next hold.
    const Vec3 r{0, (a.flags & RA_HELD) ? w->angle : 0.0f, 0};
    oso_set_node_transform(w->rot, a.instances[0], nullptr, &r, nullptr);
}

// Gives the work of a handle only when its part is of the asked kind, and null otherwise. The cast
// is unchecked, so W must be the type that this kind's create function allocates.
template <class W>
W* work_of(RobActHandle h, int kind) {
    RobPartAction* a = rob_act_get(h);
    return a && rob_act_kind_of(*a) == kind ? static_cast<W*>(a->kind_work) : nullptr;
}

}  // namespace

// A part without a props row, or with a kind not listed, gets no work here. A new kind needs its
// case in this switch and in the update switch, plus one in destroy if it holds sounds or the
// like.
void rob_act_kind_create(RobPartAction& a) {
    switch (a.props_row ? a.props_row->kind : -1) {
    case 0: booster_create(a); break;
    case 1: melee_create(a); break;
    case 2: launcher_create(a); break;
    case 3: held_create(a); break;
    case 4: effect4_create(a); break;
    case 5: bits_create(a); break;
    case 6: cannon_create(a); break;
    case 7: thrust_create(a); break;
    case 8: gun_create(a); break;
    case 9: drone_create(a); break;
    case 10: fadein_create(a); break;
    case 11: cartridge_create(a); break;
    case 12: blz_create(a); break;
    case 13: effect13_create(a); break;
    case 14: grip_create(a); break;
    default: break;
    }
}

void rob_act_kind_destroy(RobPartAction& a) {
    switch (a.props_row ? a.props_row->kind : -1) {
    case 1: melee_destroy(a); break;
    case 8: gun_destroy(a); break;
    case 9: drone_destroy(a); break;
    case 12: blz_destroy(a); break;
    default: break;
    }
}

void rob_act_kind_update(RobPartAction& a) {
    switch (a.props_row ? a.props_row->kind : -1) {
    case 0: booster_update(a); break;
    case 1: melee_update(a); break;
    case 2: launcher_update(a); break;
    case 3: held_update(a); break;
    case 4: effect4_update(a); break;
    case 5: bits_update(a); break;
    case 6: cannon_update(a); break;
    case 7: thrust_update(a); break;
    case 8: gun_update(a); break;
    case 9: drone_update(a); break;
    case 10: fadein_update(a); break;
    case 11: cartridge_update(a); break;
    case 12: blz_update(a); break;
    case 13: effect13_update(a); break;
    case 14: grip_update(a); break;
    default: break;
    }
}

// Also gives -1 while kind_work is null, so a valid kind tells the caller that the work may be
// used.
int rob_act_kind_of(const RobPartAction& a) {
    if (!a.props_row || !a.kind_work) return -1;
    const int kind = a.props_row->kind;
    return kind >= 0 && kind < PROPS_KINDS ? kind : -1;
}

// Only records the wish, and launcher_update carries it out. A further call with on set moves the
// target of a piece already in flight.
void rob_act_bit_launch(RobActHandle h, const Vec3& target, bool on) {
    if (auto* w = work_of<LauncherWork>(h, 2)) {
        w->request = on ? 1 : 0;
        if (on) w->target = target;
    }
}
// Gives 0 at rest, 1 on the way out, 2 at the target, 3 on the way back and 4 when the handle has
// no launcher work. Timer 30 still counts as 1, and anything above it as 2.
int rob_act_bit_state(RobActHandle h) {
    const auto* w = work_of<LauncherWork>(h, 2);
    if (!w) return 4;
    const float H = float(int(60.0f * 0.5f));
    if (!w->request && w->timer == 0) return 0;
    if (w->request) return w->timer <= H ? 1 : 2;
    if (w->timer > 0) return 3;
    return 4;
}

void rob_act_held_effect_refresh(RobActHandle h) {
    RobPartAction* a = rob_act_get(h);
    auto* w = work_of<HeldEffectWork>(h, 3);
    // A non-null w proves that the handle was found, so a can be used after this test.
    if (!w || !(a->flags & RA_HELD)) return;
    rob_act_bind_effect(a->instances[0], w->node, -1, nullptr, 0);
    int32_t e = rob_act_effect_of(w->effect, 2);
    // Falls back to variant 0 when variant 2 gives no effect.
    if (!e) e = rob_act_effect_of(w->effect, 0);
    rob_act_bind_effect(a->instances[0], w->node, e, kNeutralFlags, 2);
}

void rob_act_effect_switch(RobActHandle h, bool on) {
    RobPartAction* a = rob_act_get(h);
    auto* w = work_of<SetupEffectWork>(h, 4);
    if (!w) return;
    rob_act_bind_effect(a->instances[0], w->a, on ? rob_act_effect_of(w->effect, 2) : -1, kNeutralFlags, 2);
}

OsoHandle rob_act_bits_instance(RobActHandle h) {
    const auto* w = work_of<BitsWork>(h, 5);
    return w ? w->inst : 0;
}
// Hands out the lowest free bit, or -1 when none is left or the part is of another kind. The bit
// is hidden at once and not only in the next bits_update.
int rob_act_bits_take_in(RobPartAction* a) {
    if (!a || rob_act_kind_of(*a) != 5) return -1;
    auto* w = static_cast<BitsWork*>(a->kind_work);
    for (int i = 0; i < w->count; ++i)
        if (!w->taken[i]) {
            w->taken[i] = true;
            if (OsoNode* n = oso_get_node_matrix(w->bit[i], w->inst)) n->flags |= OSON_HIDDEN;
            return i;
        }
    return -1;
}
bool rob_act_bits_release_in(RobPartAction* a, int index) {
    if (!a || rob_act_kind_of(*a) != 5) return false;
    auto* w = static_cast<BitsWork*>(a->kind_work);
    if (index < 0 || index >= w->count) return false;
    w->taken[index] = false;
    if (OsoNode* n = oso_get_node_matrix(w->bit[index], w->inst)) n->flags &= ~OSON_HIDDEN;
    return true;
}
int rob_act_bits_take(RobActHandle h) { return rob_act_bits_take_in(rob_act_get(h)); }
bool rob_act_bits_release(RobActHandle h, int index) { return rob_act_bits_release_in(rob_act_get(h), index); }
// Gives the position noted by the last bits_update, for taken bits too. On false, out is left
// untouched.
bool rob_act_bits_position(const RobPartAction* a, int index, Vec3* out) {
    if (!a || !out || rob_act_kind_of(*a) != 5) return false;
    const auto* w = static_cast<const BitsWork*>(a->kind_work);
    if (index < 0 || index >= w->count) return false;
    *out = w->stored[index];
    return true;
}
int rob_act_bits_free_count(RobActHandle h) {
    const auto* w = work_of<BitsWork>(h, 5);
    if (!w) return 0;
    int n = 0;
    for (int i = 0; i < w->count; ++i) n += !w->taken[i];
    return n;
}

void rob_act_cannon_set_angle(RobActHandle h, float angle) {
    if (auto* w = work_of<CannonWork>(h, 6)) w->angle = angle;
}

// True only while a sweep exists, so a melee part at rest does not count as a weapon.
bool rob_act_is_weapon(const RobPartAction* a) {
    if (!a || rob_act_kind_of(*a) != 1 || a->mode != 0) return false;
    const auto* w = static_cast<const MeleeWork*>(a->kind_work);
    for (const RobBladeBuffer& b : w->buf)
        if (b.sample_count > 0) return true;
    return false;
}

bool rob_act_blade_sweep(const RobPartAction* a, int blade, int member, int list, RobBladeSweepOut* out) {
    if (!a || !out || rob_act_kind_of(*a) != 1 || blade < 0 || blade > 1 || member < 0 || member > 1 || list < 0 ||
        list > 1)
        return false;
    const auto* w = static_cast<const MeleeWork*>(a->kind_work);
    const RobBladeBuffer& b = w->buf[member * 4 + blade * 2 + list];
    if (b.sample_count <= 0) return false;
    out->count = b.sample_count;
    out->first_word = b.sample_count;
    out->samples = b.samples;
    // Cleared first, so a part without an owner reports zeros.
    out->attack[0] = out->attack[1] = out->attack[2] = 0;
    if (a->owner) rob_body_op17_upper(a->owner->body, member + 2 * blade, out->attack);
    return true;
}

// Turns a record key back into member and blade: key 2 is member 0, blade 1. Only list 0 is
// reachable this way, and keys outside 0 to 3 give false.
bool rob_act_get_blade_sweep(RobActHandle h, int key, RobBladeSweepOut* out) {
    static const int kKeys[2][2] = {{0, 2}, {1, 3}};
    for (int m = 0; m < 2; ++m)
        for (int b = 0; b < 2; ++b)
            if (kKeys[m][b] == key) return rob_act_blade_sweep(rob_act_get(h), b, m, 0, out);
    return false;
}

bool rob_act_melee_request(RobActHandle h, int k, int value) {
    auto* w = work_of<MeleeWork>(h, 1);
    if (!w || k < 0 || k > 1) return false;
    w->request[k] = 1;
    // One value serves both k, so the last call before the update decides it for both.
    w->effect_value = value;
    return true;
}
