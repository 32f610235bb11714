// Support items, which help the owner's team: the ammunition pack (kind 0), the repair post
// (kind 5), the placed shield (kind 6), the electromagnetic shield held in front of the owner
// and the large barrier (kind 13), the repair field around the owner (kind 21), the repair
// arrow that sticks into a friend (kind 23) and the occupation device (kind 33). Several do
// their real work through the owner's own weapon, which they keep triggered on the owner's
// cabinet while they stand (keep_owner_arms); the arms code applies the repairs.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "field/objaccess.h"
#include "score/score_events.h"
#include "field/field_imports.h"
#include "field/item_internal.h"
#include "field/machine.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "model/colworld.h"

using namespace item_detail;

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kRepairPostField = 0x300e00;
constexpr uint32_t kRepairFieldModel = 0x302500;
constexpr uint32_t kBarrierModel = 0x430200;
// Durations count in the units of it.step, 60 to the second: the shield takes 18 to open and 15 to
// close.
constexpr float kEsdOpen = 0.3f * 60.0f, kEsdClose = 0.25f * 60.0f;
constexpr float kArrowTime = 0.4f * 60.0f;

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Values from 0xF0000000 up mean that the item sticks to nothing; below that the top four bits
// give the kind of object, as repair_arrow_target splits them.
bool attached(const ItemWork& it) { return it.attach < 0xF0000000u; }
// Gives null for a player number outside 0 to 23, so callers test the result before they read its
// flags.
PlayerWork* work_of(int player) { return player >= 0 && player < 24 ? get_player_work(player) : nullptr; }
// False for a missing model too, so a phase that waits on a motion moves on instead of hanging.
bool motion_playing(uint32_t model, const char* name) {
    return model && oso_is_motion(model, name) && model_busy(model);
}

// The translation of a player's robot part 2 (its chest), or the player's position.
bool player_part2(int player, Vec3& out) {
    Mat4 m;
    if (player >= 0 && player < 24 && get_player_bone2_matrix(player, m)) {
        // The translation sits in the fourth column of the matrix, at elements 3, 7 and 11.
        out = {m.m[3], m.m[7], m.m[11]};
        if (finite3(out)) return true;
    }
    // When this returns false, out may already hold a rejected value, so callers use it only after
    // a true result.
    return player >= 0 && player < 24 && get_player_position(player, out) && finite3(out);
}

// A field model following the item: the item's placement scaled, or attached to the same
// part of what the item sticks to.
void follow(uint32_t model, const ItemWork& it, float scale) {
    OsoInstance* inst = model ? oso_get_instance(model) : nullptr;
    if (!inst) return;
    // An attached model gets its place from the part it hangs on, so the item's own position and
    // rotation are not written to it.
    if (attached(it)) {
        oso_attach(model, &it.attach_pos, &it.attach_rot, it.attach, it.attach_part, scale);
        return;
    }
    inst->placement.pos = it.pos;
    inst->placement.rot = it.rot;
    inst->placement.scale = {scale, scale, scale};
}

void play_backwards(uint32_t model, const char* name) {
    if (model) oso_play_motion(name, model, -1.0f);
}

// Everything stuck to a shield or barrier comes loose; a repair arrow simulated here ends.
void loosen_stuck(const ItemWork& shield) {
    // The callback captures nothing, so the shield's key travels to it through the user pointer.
    struct Ctx {
        uint32_t key;
    } ctx{shield.key};
    item_for_each(
        [](ItemWork& other, void* user) {
            const uint32_t key = static_cast<Ctx*>(user)->key;
            if (other.attach != key || !(other.flags & IF_LIVE)) return true;
            // An arrow whose owner is controlled elsewhere is just detached, like the other kinds.
            if (other.kind == 23 && controlled_here(other.owner)) mark_dead(other);
            else item_detach(other, key);
            return true;
        },
        &ctx);
}

// ---- kind 0: ammunition pack -----------------------------------------------------------------

// kind_data[0..2]: where the pack was when it was taken.
void ammo_pack_update(ItemWork& it) {
    // The aim target counts as the taker only from phase 2 on, and the unsigned comparison rejects
    // handles that are not player numbers; -1 makes work_of return null.
    const int taker = it.phase >= 2 && it.aim_target < 24u ? int(it.aim_target) : -1;
    // A taker who drops out of the hit set during the flight ends the pack with no effect applied.
    // This runs before the switch so that the last frame cannot still hand it out.
    if (it.phase == 2) {
        const PlayerWork* w = work_of(taker);
        if (!w || !(w->flags2 & pflag2::IN_HITS)) {
            mark_dead(it);
            it.phase = 3;
            return;
        }
    }
    switch (it.phase) {
    case 0:
        if (motion_playing(it.model, "item0")) return;
        model_play(it.model, "item1");
        it.phase = 1;
        return;
    case 1:
        // The trigger flag alone is not enough: without a valid player number the pack goes on
        // waiting.
        if (!(it.flags & IF_TRIGGERED) || it.aim_target >= 24u) return;
        it.phase = 2;
        it.timer = 0.5f * 60.0f;
        it.kind_data[0] = it.pos.x, it.kind_data[1] = it.pos.y, it.kind_data[2] = it.pos.z;
        model_play(it.model, "shoot0");
        model_destroy(it.extra_model);
        return;
    case 2: {
        it.timer -= it.step;
        // Runs from 0 to 1 over the 30 units of flight; with the timer at 15 it is 0.5 and the
        // pack is halfway between start and taker.
        const float t = std::clamp(1.0f - it.timer / 30.0f, 0.0f, 1.0f);
        const Vec3 start{it.kind_data[0], it.kind_data[1], it.kind_data[2]};
        Vec3 to{};
        // The taker's chest is read anew each frame, so the pack homes in on a moving player. If
        // it can't be read, the pack stays put for that frame while the timer runs on.
        if (player_part2(taker, to)) {
            it.pos = vec3_add(start, vec3_scale(vec3_sub(to, start), t));
            // Carried along with what it sticks to: the pack leaves it as it flies.
            it.attach = ITEM_KEY_NONE;
        }
        // Shrinks from 2 to 1 in the first half of the flight and then holds: timer 30 gives 2,
        // 22.5 gives 1.5, and 15 or less gives 1.
        it.extra_scale = std::clamp(2.0f * it.timer / 30.0f, 1.0f, 2.0f);
        if (it.timer > 0) return;
        // Phase 3 follows at once and does nothing, so the effect is applied a single time per
        // pack.
        player_apply_item_effect(it.def->arms_id, it.owner, taker, 0, (it.flags & IF_ALT_MODE) != 0);
        mark_dead(it);
        it.phase = 3;
        return;
    }
    default:
        return;
    }
}

// ---- kind 5: repair post -----------------------------------------------------------------------

void repair_post_update(ItemWork& it) {
    // The field model has its natural size at a radius of 5; a radius of 10 draws it at scale 2.
    const float scale = it.radius * 0.2f;
    switch (it.phase) {
    case 0:
        field_model_start(it, kRepairPostField);
        it.phase = 1;
        break;
    case 1:
        if (field_model_settled(it)) it.phase = 2;
        break;
    default:
        // The owner's weapon is kept triggered only once the field model has settled, so the post
        // does not work while it is still opening.
        keep_owner_arms(it);
        break;
    }
    // Outside the switch, so the field keeps to the post while it opens as well.
    follow(it.fx_model, it, scale);
}

// ---- kind 6: placed shield -----------------------------------------------------------------------

void shield_update(ItemWork& it) {
    switch (it.phase) {
    case 0:
        if (it.model) {
            oso_set_draw_value(it.model, 6.0f);
            oso_set_draw_layer(it.model, 5);
        }
        it.phase = 1;
        break;
    case 1: {
        // The item waits in this phase until its current motion has run out; the blocking body
        // does not exist before then.
        if (model_busy(it.model)) break;
        model_play(it.model, "item1");
        start_held_cue(it, it.def_index == 16 ? 65906 : 65905);
        it.phase = 2;
        // A second shape of eight spheres: the first four block shots.
        const ItemShape& s2 = it.def->shape2;
        // Any other sphere count leaves the shield without a body from this step.
        if (s2.count == 8) {
            for (int i = 0; i < 4; ++i)
                colbody_create(&it.body, s2.spheres[i][0], s2.spheres[i][1], s2.spheres[i][2], s2.spheres[i][3], 0);
            // If no body could be made, the shield still stands and keeps the owner's weapon
            // going.
            if (it.body) {
                colbody_set_owner(&it.body, it.key);
                body_place(it);
            }
        }
        break;
    }
    default:
        break;
    }
    // Unlike the repair post, the shield does this in every phase, from its first update on.
    keep_owner_arms(it);
}

// Without this, items stuck to the shield would go on holding the key of an item that is gone.
void shield_clear(ItemWork& it) { loosen_stuck(it); }

// ---- kind 13: electromagnetic shield and large barrier -------------------------------------------

bool barrier(const ItemWork& it) { return it.def->arms_id == 703; }
// The radius, used alike for the blocking sphere, the drawn scale and the test for friends inside,
// so what is seen and what counts stay the same size.
float shield_size(const ItemWork& it) { return std::clamp(param(it, 1), 0.1f, 1000.0f); }
// The barrier is drawn through a second model made in esd_init; the held shield is drawn through
// the item's own.
uint32_t esd_model(const ItemWork& it) { return barrier(it) ? it.extra_model : it.model; }

// Passing null for fade leaves the model's fade as it was. A model without the node gets neither
// scale nor fade.
void esd_set_node(const ItemWork& it, float scale, const float* fade) {
    const uint32_t m = esd_model(it);
    const int n = m ? oso_find_node_exact(m, "ESD") : 0;
    if (n <= 0) return;
    const Vec3 s{scale, scale, scale};
    oso_set_node_transform(n, m, nullptr, &it.rot, &s);
    if (fade) {
        OsoFade f;
        f.level = std::clamp(*fade, 0.0f, 1.0f);
        oso_set_fade(m, &f);
    }
}

void esd_init(ItemWork& it) {
    if (barrier(it)) {
        // Made hidden here and shown in phase 0 of esd_update, when the barrier starts to open.
        it.extra_model = oso_create(kBarrierModel, &it.pos, &it.rot);
        model_set_hidden(it.extra_model, true);
    }
    esd_set_node(it, 0.1f, nullptr);
}

// Shared by the owner's side and the copies elsewhere. The counter restarts from 0 because phase 3
// reuses it, and the body loses the flag that phase 0 gave it, so it changes as the closing
// starts, not when the item dies.
void esd_close(ItemWork& it) {
    it.kind_data[0] = 0;
    it.phase = 3;
    play_cue(65908, it.pos);
    if (it.body) colbody_clear_flags(4u, &it.body);
}

void esd_update(ItemWork& it) {
    const float S = shield_size(it);
    // The held shield takes place and rotation from its owner every frame; the barrier stays where
    // it was put.
    if (!barrier(it)) {
        const Vec3 at = esd_anchor(it.owner, it.def->arms_id, (it.flags & IF_ALT_MODE) != 0);
        if (finite3(at)) it.pos = at;
        Vec3 r{};
        if (it.owner >= 0 && get_player_rotation(it.owner, r) && finite3(r)) it.rot = r;
        Mat4 m;
        mat_identity(m);
        mat_rot_zyx(m, it.rot.x, it.rot.y, it.rot.z);
        // The shield's direction is its local x axis turned into the world.
        mat_transform_dir(m, {1, 0, 0}, it.dir);
    }
    float scale = S;
    float fade = 1.0f;
    switch (it.phase) {
    case 0:
        if (barrier(it)) {
            // The barrier's life is counted from this moment, not from when it was thrown or
            // placed.
            item_life_from_activation(it);
            model_set_hidden(it.extra_model, false);
        }
        // The shield's own blocking sphere of its full size, owned by the item.
        colbody_create(&it.body, 0, 0, 0, S, 0);
        if (it.body) {
            colbody_set_owner(&it.body, it.key);
            colbody_set_flags(&it.body, 4u);
            body_place(it);
        }
        model_play(esd_model(it), "item1");
        play_cue(65909, it.pos);
        if (barrier(it)) play_cue(65910, it.pos);
        it.kind_data[0] = 0;
        it.phase = 1;
        scale = 0.1f;
        break;
    case 1: {
        it.kind_data[0] += it.step;
        const float f = std::clamp(it.kind_data[0] / kEsdOpen, 0.0f, 1.0f);
        // With S at 10, 9 of the 18 units give f = 0.5 and a scale of 5.05. Only the picture
        // grows: the blocking sphere had its full size from phase 0.
        scale = 0.1f + (S - 0.1f) * f;
        if (it.kind_data[0] >= kEsdOpen) {
            it.phase = 2;
            if (it.body) colbody_set_owner(&it.body, it.key);
            start_held_cue(it, 65911);
        }
        break;
    }
    case 2:
        if (!controlled_here(it.owner)) {
            // A copy whose owner is controlled elsewhere does not decide for itself; it closes
            // once its state has become 4.
            if (it.state == 4) esd_close(it);
        } else {
            bool close = false;
            if (barrier(it)) {
                close = (it.flags & IF_BROKEN_BARRIER) != 0;
            } else {
                const PlayerWork* w = work_of(it.owner);
                // An owner whose player work is missing counts as having let go of the shield.
                close = !w || !(w->flags2 & pflag2::SHIELD_HELD);
            }
            if (close) {
                // The state is set before the report, since 4 is what the other copies wait for.
                it.state = 4;
                item_report_update(it, true);
                esd_close(it);
            }
        }
        // The phase is tested again because esd_close may have moved it to 3 just above, and a
        // closing barrier earns nothing.
        if (it.phase == 2 && barrier(it) && controlled_here(it.owner)) {
            // Friends sheltering inside the barrier count for its owner, frame by frame.
            int friends = 0;
            for (int p = 0; p < 24; ++p) {
                if (p == it.owner || !player_has_entered(p) || !is_player_in_battle(p) || is_player_down(p) ||
                    !is_same_team(p, it.owner))
                    continue;
                Vec3 at{};
                if (!get_player_position(p, at)) continue;
                const Vec3 d = vec3_sub(at, it.pos);
                // Compares squared lengths, which saves the root: with S at 20, a friend counts up
                // to a squared distance of 400, the edge included.
                if (vec3_dot(d, d) <= S * S) ++friends;
            }
            // Each frame of friends inside is one unit of defence.
            if (friends > 0) count_score_friend_defence(it.owner, 1.0f, 1.0f);
        }
        break;
    case 3: {
        it.kind_data[0] += it.step;
        const float f = std::clamp(it.kind_data[0] / kEsdClose, 0.0f, 1.0f);
        // The shield swells as it fades: with S at 10 it goes from 10 to 15 while the fade falls
        // from 1 to 0.
        scale = S + 0.5f * S * f;
        fade = 1.0f - f;
        if (it.kind_data[0] >= kEsdClose) {
            it.phase = 4;
            mark_dead(it);
        }
        break;
    }
    default:
        // Holds the end values of the closing, or a dead item still drawn for a frame would flash
        // back to full size and brightness.
        scale = 1.5f * S;
        fade = 0;
        break;
    }
    esd_set_node(it, scale, &fade);
    if (barrier(it) && it.extra_model) {
        OsoInstance* inst = oso_get_instance(it.extra_model);
        if (inst) inst->placement.pos = it.pos, inst->placement.rot = it.rot;
        const bool own_side = it.owner >= 0 && is_friend_player(it.owner);
        const float friend_tint[3] = {0.5f * 0.6f, 3.0f * 0.6f, 1.0f * 0.6f};
        const float foe_tint[3] = {3.0f * 0.6f, 0.2f * 0.6f, 0.2f * 0.6f};
        oso_set_tint(own_side ? friend_tint : foe_tint, it.extra_model);
    }
    if (it.fx_model) {
        // The ripple is removed when its motion ends. Until then it moves with the shield's centre
        // and keeps the rotation that esd_hit_ripple turned towards the hit.
        if (!model_busy(it.fx_model)) model_destroy(it.fx_model);
        else if (OsoInstance* inst = oso_get_instance(it.fx_model)) inst->placement.pos = it.pos;
    }
}

void esd_clear(ItemWork& it) {
    // The held shield lets nothing loose here; only the barrier does.
    if (barrier(it)) loosen_stuck(it);
}

void esd_bullet(ItemWork& it, const void* bullet) {
    const auto* b = static_cast<const BulletWork*>(bullet);
    if (b) esd_hit_ripple(it, b->hit.point);
}

// ---- kind 21: repair field ----------------------------------------------------------------------

int repair_field_action(int arms_id) {
    // Links the weapon to the action on the owner's robot. The update starts this action and the
    // clear hook switches its effect off, so both must go through the same table; an unlisted
    // weapon uses 398.
    switch (arms_id) {
    case 417: return 399;
    case 418: return 400;
    case 629: return 500;
    case 731: return 610;
    case 801: return 677;
    case 854: return 714;
    case 864: return 724;
    default: return 398;
    }
}

uint32_t owner_action(const ItemWork& it, int type) {
    const PlayerWork* w = work_of(it.owner);
    // Looked up afresh at each use, since the robot model may have changed or gone; 0 means there
    // is no action to touch.
    return w && w->robot_model ? rob_act_find_by_value(w->robot_model, type) : 0;
}

void repair_field_update(ItemWork& it) {
    const float scale = it.radius * 0.2f;
    switch (it.phase) {
    case 0:
        field_model_start(it, kRepairFieldModel);
        it.kind_data[0] = 0;
        it.phase = 1;
        break;
    case 1:
        if (!field_model_settled(it)) break;
        it.phase = 2;
        start_held_cue(it, 66520);
        if (const uint32_t act = owner_action(it, repair_field_action(it.def->arms_id))) rob_act_setup(act, true, 0.0f);
        break;
    case 2:
        if (controlled_here(it.owner)) {
            const PlayerWork* w = work_of(it.owner);
            // The field stands as long as the owner's flag is set; a missing player work ends it
            // just as a cleared flag does.
            if (w && (w->flags2 & pflag2::REPAIR_FIELD)) break;
            // The held cue started in phase 1 has to stop before the closing cue plays.
            release_sounds(it);
            play_cue(66521, it.pos);
            model_play(it.fx_model, "end");
            it.kind_data[0] = 1.0f;
            it.phase = 3;
        }
        break;
    case 3:
        // Waits for the closing motion; with no model there is nothing to wait for and the item
        // ends at once.
        if (!motion_playing(it.fx_model, "end")) mark_dead(it);
        break;
    default:
        break;
    }
    Vec3 at{};
    // If the owner can't be placed this frame, the field stays at its last position.
    if (player_part2(it.owner, at)) it.pos = at;
    follow(it.fx_model, it, scale);
}

// However the field goes, the owner's part action loses the effect it shows while the field
// stands.
void repair_field_clear(ItemWork& it) {
    if (!it.def) return;
    if (const uint32_t act = owner_action(it, repair_field_action(it.def->arms_id))) rob_act_effect_switch(act, false);
}

// ---- kind 23: repair arrow ----------------------------------------------------------------------

// kind_data: [0] flight time, [1..2] the frame range of "item1", [3..5] the start point.
void repair_arrow_init(ItemWork& it) {
    it.timer = kArrowTime;
    it.kind_data[0] = kArrowTime;
    float a = 0, b = 0;
    if (it.model && oso_get_motion_range(it.model, "item1", &a, &b)) it.kind_data[1] = a, it.kind_data[2] = b;
    it.speed = 0;
    it.vel = {0, 0, 0};
    arms_task_add_hud_flags(it.owner, 0x40);  // the own pilot's repair arrow is out
}

void align_to(ItemWork& it, const Vec3& d) {
    Vec3 n = d;
    // Written as a negated test so that a NaN length is turned away too; the old rotation then
    // stays.
    if (!(vec_normalize(n) > 1e-5f)) return;
    const float h = std::sqrt(n.x * n.x + n.z * n.z);
    // The half turn makes the model's z axis point against d: a d of (0, 0, 1) gives a yaw of pi
    // and no pitch.
    it.rot = {-std::atan2(n.y, h), std::atan2(n.x, n.z) + kPi, 0};
}

void repair_arrow_update(ItemWork& it) {
    Vec3 target{};
    int part = 0;
    uint32_t handle = ITEM_KEY_NONE;
    // The target is resolved again each update, so the flight follows a moving target and the
    // arrow notices when it goes.
    const bool found = repair_arrow_target(it, target, part, handle);
    if (!found && (it.phase == 1 || it.phase == 3)) {
        // The target went (in flight or while stuck): the arrow ends, never stuck to nothing.
        it.phase = 4;
        mark_dead(it);
        return;
    }
    switch (it.phase) {
    case 0: {
        it.phase = 1;
        if (controlled_here(it.owner)) keep_owner_arms(it);
        float t = kArrowTime;
        if (found) {
            const Vec3 d = vec3_sub(target, it.pos);
            const float dist = std::sqrt(vec3_dot(d, d));
            // Nearer targets are reached sooner: at distance 15 the 24 units become 12, and with
            // the 6 added below the flight lasts 18. From 30 on it lasts the full 30.
            if (dist < 30.0f) t *= dist / 30.0f;
        }
        // The added time keeps the duration above zero even when the target is right at the
        // muzzle.
        t += 0.1f * 60.0f;
        // The timer counts down while kind_data[0] keeps the whole duration, from which phase 1
        // works out the fraction flown.
        it.timer = it.kind_data[0] = t;
        it.kind_data[3] = it.pos.x, it.kind_data[4] = it.pos.y, it.kind_data[5] = it.pos.z;
        if (!(vec_normalize(it.dir) > 1e-5f)) it.dir = {0, 0, 1};
        align_to(it, vec3_scale(it.dir, -1.0f));
        model_set_hidden(it.model, false);
        return;
    }
    case 1: {
        const float T = it.kind_data[0] > 0 ? it.kind_data[0] : 1.0f;
        const float f = std::clamp((T - it.timer) / T, 0.0f, 1.0f);
        const Vec3 start{it.kind_data[3], it.kind_data[4], it.kind_data[5]};
        // A straight line from the fixed start to the current target, lifted by a sine arc that is
        // 0 at both ends and 3 at mid-flight.
        it.pos = vec3_add(vec3_add(start, vec3_scale(vec3_sub(target, start), f)), {0, 3.0f * std::sin(kPi * f), 0});
        it.dir = vec3_sub(it.pos, it.prev_pos);
        align_to(it, it.dir);
        it.timer -= it.step;
        if (it.timer > 0) return;
        it.phase = 3;
        // Set to the exact target first, because the offset below is measured from this position.
        it.pos = target;
        it.attach = handle;
        it.attach_part = part;
        Mat4 m;
        if (obj_handle_part_matrix(handle, part, &m)) {
            // The arrow keeps its place relative to what it struck.
            const Vec3 rel = vec3_sub(it.pos, {m.m[3], m.m[7], m.m[11]});
            // Multiplying by the transposed rotation turns the world offset into the part's own
            // axes, so it stays right when the part turns. The transpose undoes the matrix only
            // while that is a pure rotation.
            it.attach_pos = {m.m[0] * rel.x + m.m[4] * rel.y + m.m[8] * rel.z,
                             m.m[1] * rel.x + m.m[5] * rel.y + m.m[9] * rel.z,
                             m.m[2] * rel.x + m.m[6] * rel.y + m.m[10] * rel.z};
        } else {
            // With no matrix for the part, the arrow sits at its origin.
            it.attach_pos = {0, 0, 0};
        }
        start_held_cue(it, 66711);
        if (controlled_here(it.owner)) item_report_update(it, true);
        return;
    }
    case 3:
        // The repair lasts as long as this is reached; a lost target leaves through the check
        // above the switch.
        if (controlled_here(it.owner)) keep_owner_arms(it);
        return;
    default:
        return;
    }
}

// ---- kind 33: occupation device -------------------------------------------------------------------

int occupation_cue(int arms_id, int which) {
    const int base = arms_id == 958 ? 67362 : arms_id == 959 ? 67364 : 67360;
    // Cues come in pairs: weapon 958 uses 67362 when it is set up and 67363 on reaching a point.
    return base + which;
}

void occupation_update(ItemWork& it) {
    switch (it.phase) {
    case 0:
        start_held_cue(it, occupation_cue(it.def->arms_id, 0));
        it.phase = 1;
        return;
    case 1:
        if (model_busy(it.model)) return;
        it.phase = 2;
        // With no previous point, a device that already stands on one can count as having just
        // arrived.
        it.conquest_id_prev = -1;
        return;
    default:
        break;
    }
    if (controlled_here(it.owner)) keep_owner_arms(it);
    const bool on_point = it.conquest_id >= 0;
    const bool arrived = on_point && it.conquest_id_prev < 0;
    if (!on_point) {
        // Cleared after release, so that the next arrival starts the sound again.
        if (it.snd[1]) snd_handle_release(&it.snd[1]), it.snd[1] = nullptr;
        // Leaving the point while the device stands open folds it back.
        if (motion_playing(it.model, "item3") || (it.model && oso_is_motion(it.model, "item3")))
            play_backwards(it.model, "item1");
    } else if (arrived) {
        if (!it.snd[1]) it.snd[1] = snd_se_play_at_held(occupation_cue(it.def->arms_id, 1), &it.pos, 80.0f, 1.0f, 0.0f);
        model_play(it.model, "item1");
    } else if (!motion_playing(it.model, "item1") && !motion_playing(it.model, "item3")) {
        // Reached once the opening motion has run out, and again whenever this one ends, so the
        // device stays open on the point.
        model_play(it.model, "item3");
    }
    // Only the machine whose local player owns the device raises the request, and only when the
    // point has changed.
    if (it.owner >= 0 && has_local_player() && get_local_player_index() == it.owner &&
        it.conquest_id != it.conquest_id_prev)
        ++it.update_req;
}

}  // namespace

// The chest of the owner, or the origin when it has no usable matrix.
Vec3 esd_anchor(int owner, int arms_id, bool alt) {
    Mat4 m;
    if (owner < 0 || owner >= 24 || !get_player_bone2_matrix(owner, m)) return {0, 0, 0};
    Vec3 at{m.m[3], m.m[7], m.m[11]};
    if (arms_id == 641 || arms_id == 793) {
        const float* p = arms_id >= 0 && arms_id < ARMS_COUNT ? get_arms_params(arms_id, alt) : nullptr;
        const float r = p && std::isfinite(p[1]) ? p[1] : 0.0f;
        // These two weapons shift the shield in the chest's own axes in proportion to its size: a
        // radius of 10 moves it 3 along y and -2.5 along z.
        const Vec3 local{0, 0.3f * r, -0.25f * r};
        Vec3 moved{};
        mat_transform_dir(m, local, moved);
        at = vec3_add(at, moved);
    }
    return finite3(at) ? at : Vec3{0, 0, 0};
}

void esd_hit_ripple(ItemWork& it, const Vec3& point) {
    if (!finite3(point) || !item_in_arms_reach(it, point)) return;
    // One ripple model serves the shield: a new hit while it plays moves and restarts it instead
    // of adding another.
    if (!it.fx_model) it.fx_model = oso_create(it.def->model_id, &point, &it.rot);
    if (!it.fx_model) return;
    Vec3 d = vec3_sub(point, it.pos);
    Vec3 r = it.rot;
    // Turns the ripple outward along the line from centre to hit. The clamp keeps a rounding error
    // just past 1 from making asin return NaN; a hit at the very centre keeps the shield's
    // rotation.
    if (vec_normalize(d) > 1e-5f) r = {-std::asin(std::clamp(d.y, -1.0f, 1.0f)), std::atan2(d.x, d.z), 0};
    if (OsoInstance* inst = oso_get_instance(it.fx_model)) inst->placement.pos = point, inst->placement.rot = r;
    oso_restart_motion(it.fx_model, 1.0f);
}

bool repair_arrow_target(const ItemWork& it, Vec3& out, int& part, uint32_t& handle) {
    // The part to stick to, by machine type 0 to 10; the clamp below sends types outside that
    // range to the nearest end.
    static const int kMachineClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
    const uint32_t t = it.aim_target;
    // Set before the checks, so handle carries the aim target even when the result is false.
    handle = t;
    part = 0;
    if (t >= 0xF0000000u) return false;
    // The top four bits select the kind of object: 0 a player, 1 a machine, 3 a plant. A handle of
    // 0x00000005 is player 5; other kinds are no target.
    const uint32_t kind = t >> 28;
    if (kind == 0) {
        const int p = int(t & 0xFFFFFFFu);
        if (p >= 24 || !is_player_in_battle(p)) return false;
        part = 2;
        return player_part2(p, out);
    }
    if (kind == 1) {
        const MachineWork* m = machine_find_record(t);
        if (!m || !(m->life > 0)) return false;
        part = kMachineClass[std::clamp(m->type, 0, 10)];
        out = m->pos;
        return finite3(out);
    }
    if (kind == 3) {
        const PlantRecord* pl = plant_find(int32_t(t));
        if (!pl) return false;
        // A plant has no choice of part: part stays 0.
        out = pl->pos;
        return finite3(out);
    }
    return false;
}

void item_support_register() {
    // The hooks go in as init, update and clear; null means that this file adds nothing at that
    // stage for the kind.
    item_kind_set_hooks(0, nullptr, ammo_pack_update, nullptr);
    item_kind_set_hooks(5, nullptr, repair_post_update, nullptr);
    item_kind_set_hooks(6, nullptr, shield_update, shield_clear);
    item_kind_set_hooks(13, esd_init, esd_update, esd_clear);
    item_kind_set_bullet_hook(13, esd_bullet);
    item_kind_set_hooks(21, nullptr, repair_field_update, repair_field_clear);
    item_kind_set_hooks(23, repair_arrow_init, repair_arrow_update, nullptr);
    item_kind_set_hooks(33, nullptr, occupation_update, nullptr);
}
