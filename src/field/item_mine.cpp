// Mines whose trigger starts a short sequence: the jumping mine (kind 3) leaps and bursts
// downward, the directional mine (kind 18) fires its own weapon at what triggered it, the
// impact mine (kind 28) bursts after its fuse; the time bomb (kind 30) counts down, shows
// its blast and fades; the gravity mine (kind 8) keeps its field up while it lasts, the bind
// mine (kind 24) turns solid for a while.
#include <cmath>

#include "arms/arms.h"
#include "core/objaccess.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "stage/colworld.h"

using namespace item_detail;

namespace {

float param(const ItemWork& it, int n) {
    const float* p = item_arms_params(it);
    return p && std::isfinite(p[n]) ? p[n] : 0.0f;
}
// Whole frames of a time in seconds from the parameters, at most ten minutes.
float frames_of(float seconds) { return std::floor(std::fmin(std::fmax(seconds, 0.0f), 600.0f) * 60.0f); }

void burst(ItemWork& it, const Vec3* dir) {
    item_explode(it, dir);
    item_impact(it, nullptr, true);
    mark_dead(it);
}

void jump_mine_update(ItemWork& it) {
    const Vec3 up{it.matrix.m[1], it.matrix.m[5], it.matrix.m[9]};
    if (it.phase == 0) {
        it.vel = vec3_scale(up, param(it, 2) / 60.0f);
        it.slide = 0;
        it.state_age = 0;
        it.timer = frames_of(param(it, 4));
        it.phase = 1;
        model_play(it.model, "item");
        play_cue(it.def->arms_id == 311 ? 66351 : 65863, it.pos);
        return;
    }
    it.query_skip |= 1u;
    it.attach = ITEM_KEY_NONE;
    item_flight_step(it);
    if (it.model) {
        const int base = oso_find_node_exact(it.model, "BASE");
        OsoNode* n = base > 0 ? oso_get_node(base, oso_get_instance(it.model)) : nullptr;
        if (n) n->flags |= OSON_HIDDEN;
    }
    it.timer -= it.step;
    if (it.timer <= 0 || it.hit.handle < 0xF0000000u) {
        const Vec3 down = vec3_scale(up, -1.0f);
        burst(it, &down);
    }
}

void dir_mine_update(ItemWork& it) {
    switch (it.phase) {
    case 0:
        it.phase = 1;
        it.dir = {it.matrix.m[1], it.matrix.m[5], it.matrix.m[9]};
        play_cue(65797, it.pos);
        return;
    case 1:
        if (controlled_here(it.owner) && !(it.flags & (1u << 7)) && it.arms) {
            Vec3 at{};
            if (it.aim_target < 0xF0000000u && obj_handle_position(it.aim_target, &at)) {
                TargetSet none;
                target_set_init(none);
                arms_unit_fire_at_point(*static_cast<ArmsUnit*>(it.arms), at, none);
                it.flags |= IF_FIRED;
            }
        }
        it.phase = 2;
        it.timer = 0;
        return;
    default:
        if (it.timer <= 0) mark_dead(it);
        return;
    }
}

void impact_mine_update(ItemWork& it) {
    if (it.phase == 0) {
        it.timer = frames_of(param(it, 3));
        model_play(it.model, "item");
        play_cue(67012, it.pos);
        it.phase = 1;
        return;
    }
    it.timer -= it.step;
    if (it.timer <= 0) burst(it, nullptr);
}

void swap_fx_model(ItemWork& it, uint32_t object) {
    model_destroy(it.fx_model);
    it.fx_model = oso_create(object, &it.pos, &it.rot);
    if (it.fx_model) oso_restart_motion(it.fx_model, 1.0f);
}

void time_bomb_update(ItemWork& it) {
    switch (it.phase) {
    case 0:
        it.timer = frames_of(param(it, 1));
        it.flags |= 1u << 19;
        swap_fx_model(it, 0x301a00);  // the countdown
        it.phase = 1;
        [[fallthrough]];
    case 1:
        it.timer -= it.step;
        if (it.timer > 0) return;
        it.phase = 2;
        it.timer = frames_of(param(it, 4));
        it.flags &= ~(1u << 19);
        swap_fx_model(it, 0x301800);  // the blast
        return;
    case 2:
        it.timer -= it.step;
        if (it.timer > 0) return;
        it.phase = 3;
        it.timer = 90;
        return;
    default: {
        it.timer -= it.step;
        OsoFade f;
        f.level = std::fmin(std::fmax(it.timer / 90.0f, 0.0f), 1.0f);
        if (it.model) oso_set_fade(it.model, &f);
        if (it.timer > 0) return;
        model_set_hidden(it.model, true);
        play_cue(66773, it.pos);
        mark_dead(it);
        return;
    }
    }
}

// A gravity mine whose parameters give it no life ends this long after its field is up.
constexpr int kGravityDefaultLife = 60 * 60;

// The field model follows the item, scaled by its radius.
void gravity_field_follow(ItemWork& it) {
    if (!it.fx_model) return;
    const float k = it.radius * 0.2f;
    const Vec3 scale{k, k, k};
    oso_set_node_transform(0, it.fx_model, &it.pos, &it.rot, std::isfinite(k) && k > 0 ? &scale : nullptr);
}

void gravity_mine_update(ItemWork& it) {
    switch (it.phase) {
    case 0:
        model_destroy(it.fx_model);
        it.fx_model = oso_create(0x300f00, &it.pos, &it.rot);
        model_play(it.fx_model, "start");
        start_held_cue(it, it.def->arms_id == 632 ? 66830 : 66075);
        if (it.life_frames <= 0) it.life_frames = int(it.age) + kGravityDefaultLife;
        it.phase = 1;
        break;
    case 1:
        if (model_busy(it.fx_model)) break;
        model_play(it.fx_model, "default");
        it.phase = 2;
        break;
    default:
        keep_owner_arms(it);  // the pull is the owner's weapon at work
        break;
    }
    gravity_field_follow(it);
}

void gravity_mine_clear(ItemWork& it) { model_destroy(it.fx_model); }

void bind_mine_update(ItemWork& it) {
    if (it.phase == 0) {
        it.timer = frames_of(param(it, 1));
        if (it.body) {
            colbody_set_flags(&it.body, 4u);  // solid while it binds
            colbody_update_shapes(it.body, true);
        }
        play_cue(it.def->arms_id == 541 ? 66901 : 66900, it.pos);
        it.phase = 1;
        return;
    }
    if (it.phase != 1) return;
    it.timer -= it.step;
    if (it.timer > 0) return;
    mark_dead(it);
    it.phase = 2;
}

}  // namespace

void item_mine_register() {
    item_kind_set_hooks(8, nullptr, gravity_mine_update, gravity_mine_clear);
    item_kind_set_hooks(24, nullptr, bind_mine_update, nullptr);
    item_kind_set_hooks(3, nullptr, jump_mine_update, nullptr);
    item_kind_set_hooks(18, nullptr, dir_mine_update, nullptr);
    item_kind_set_hooks(28, nullptr, impact_mine_update, nullptr);
    item_kind_set_hooks(30, nullptr, time_bomb_update, nullptr);
}
