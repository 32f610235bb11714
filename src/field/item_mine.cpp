// Mines whose trigger starts a short sequence: the jumping mine (kind 3) leaps and bursts
// downward, the directional mine (kind 18) fires its own weapon at what triggered it, the
// impact mine (kind 28) bursts after its fuse; the time bomb (kind 30) counts down, shows
// its blast and fades; the gravity mine (kind 8) keeps its field up while it lasts, the bind
// mine (kind 24) turns solid for a while; the hover mine (kind 11) glides half a unit above
// the ground until its time runs out or, when so set, it touches something; the bound bomb
// (kind 31) bounces along the ground and bursts at rest, at its time or first bounce; the
// floating mine (kind 12) drifts toward the nearest target and bursts on contact.
#include <cmath>

#include "arms/arms.h"
#include "field/objaccess.h"
#include "effect/efc_links.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "model/colworld.h"

using namespace item_detail;

namespace {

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
        field_model_start(it, 0x300f00);
        start_held_cue(it, it.def->arms_id == 632 ? 66830 : 66075);
        if (it.life_frames <= 0) it.life_frames = int(it.age) + kGravityDefaultLife;
        it.phase = 1;
        break;
    case 1:
        if (field_model_settled(it)) it.phase = 2;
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

constexpr float kHoverFall = -0.027240694f;  // ten times normal gravity

// One frame of a hovering item's glide; true when it touched something. Walls steeper than
// 30 degrees turn it back; the ground below holds it half a unit up.
bool hover_move_step(ItemWork& it) {
    item_move(it, nullptr, 0, false);
    bool contact = false;
    if (item_collide(it) && it.hit.handle < 0xF0000000u && std::isfinite(it.hit.point.x)) {
        Vec3 back = vec3_sub(it.prev_pos, it.pos);
        const float len = vec3_normalize_len(back, &back);
        it.pos = vec3_add(it.hit.point, vec3_scale(back, std::fmin(0.01f, len)));
        const Vec3 n = it.hit.normal;
        if (std::acos(std::fmin(std::fmax(n.y, -1.0f), 1.0f)) > 0.5235988f) {
            const float vn = vec3_dot(it.vel, n);
            Vec3 v = vec3_sub(it.vel, vec3_scale(n, 2.0f * vn));
            Vec3 d{};
            if (vec3_normalize_len(v, &d) > 1e-5f) it.vel = vec3_scale(d, it.speed);
        } else {
            contact = true;
        }
    }
    ColIgnoreList l;
    l.items[l.count++] = {it.key, 0};
    colquery_set_ignore_list(&l);
    Vec3 ground{};
    const bool floor = colquery_line({vec3_add(it.pos, {0, 0.5f, 0}), 0.0f, vec3_add(it.pos, {0, -100.0f, 0})}, &ground) &&
                       std::isfinite(ground.y);
    colquery_set_ignore_list(nullptr);
    const float height = floor ? it.pos.y - ground.y : 100.0f;
    if (!floor || height - 0.5f >= 1.0f) {
        it.accel = {0, kHoverFall, 0};
    } else {
        it.pos.y = ground.y + 0.5f;
        it.accel = {0, 0, 0};
        Vec3 flat{it.vel.x, 0, it.vel.z};
        Vec3 d{};
        it.vel = vec3_normalize_len(flat, &d) > 1e-5f ? vec3_scale(d, it.speed) : Vec3{0, 0, 0};
    }
    if (it.kind == 31) it.kind_data[1] = height - 0.5f;
    item_orient(it.matrix, it, false);
    return contact;
}

void hover_mine_update(ItemWork& it) {
    if (it.phase == 0) {
        it.phase = 1;
        it.flags |= 1u << 15;
        it.timer = frames_of(param(it, 2));
        // Onward along its flat heading (its throw, else its facing), parameter 3 a frame.
        Vec3 d{}, flat{it.vel.x, 0, it.vel.z};
        if (!(vec3_normalize_len(flat, &d) > 1e-5f)) {
            flat = {it.dir.x, 0, it.dir.z};
            if (!(vec3_normalize_len(flat, &d) > 1e-5f)) d = {0, 0, 1};
        }
        it.vel = vec3_scale(d, param(it, 3));
        it.accel = {0, 0, 0};
        it.slide = 0.1f;
        start_held_cue(it, 66110);
    }
    it.timer -= it.step;
    const bool contact = hover_move_step(it);
    if (contact) play_cue(66109, it.pos);
    it.flags &= ~(1u << 15);
    if (it.timer <= 0 || (contact && std::fabs(param(it, 4)) < 0.00001f)) burst(it, nullptr);
}

// The flat heading of the item's throw, else of its facing.
Vec3 flat_heading(const ItemWork& it) {
    Vec3 d{}, flat{it.vel.x, 0, it.vel.z};
    if (vec3_normalize_len(flat, &d) > 1e-5f) return d;
    flat = {it.dir.x, 0, it.dir.z};
    return vec3_normalize_len(flat, &d) > 1e-5f ? d : Vec3{0, 0, 1};
}

constexpr uint32_t kAtRest = 1u << 25;

void bound_bomb_launch(ItemWork& it) {
    const float deg = std::fabs(param(it, 5)) >= 0.00001f ? param(it, 5) : 60.0f;
    const float v = it.kind_data[0];
    it.vel = vec3_add(vec3_scale(flat_heading(it), v), {0, std::sin(deg * 3.14159265f / 180.0f) * v, 0});
    it.accel = {0, kHoverFall, 0};
    play_cue(67285, it.pos);
    efc_link_item_impact(it.def->arms_id, it.pos, {0, 1, 0}, ITEM_KEY_NONE, 0, controlled_here(it.owner));
}

void bound_bomb_update(ItemWork& it) {
    if (it.phase == 0) {
        it.phase = 1;
        it.flags |= 1u << 15;
        it.timer = std::fabs(param(it, 2)) >= 0.00001f ? frames_of(param(it, 2)) : 7.0f * 60.0f;
        it.kind_data[0] = std::fabs(param(it, 3)) >= 0.00001f ? std::fmin(std::fabs(param(it, 3)), 100.0f) : 0.3f;
        it.kind_data[2] = 0;
        it.kind_data[3] = 1;  // in the air
        it.slide = 0.1f;
        it.hover_wait = 0;
        bound_bomb_launch(it);
    }
    it.timer -= it.step;
    bool end = it.timer <= 0;
    if (it.hover_wait > 0) {
        it.hover_wait -= it.step;
        if (it.hover_wait <= 0) bound_bomb_launch(it);
    } else if (!(it.flags & kAtRest)) {
        const Vec3 before = it.pos;
        hover_move_step(it);
        if (it.kind_data[1] < 0.01f) {
            const Vec3 d = vec3_sub(it.pos, before);
            if (it.kind_data[3] > 0) play_cue(66109, it.pos);
            if (vec3_dot(d, d) < 0.001f) {
                it.flags |= kAtRest;
            } else {
                it.hover_wait = std::fabs(param(it, 6)) >= 0.00001f ? frames_of(param(it, 6)) : 0.00001f;
                if (it.kind_data[3] > 0 && std::fabs(param(it, 4)) < 0.00001f) end = true;  // bursts on its first bounce
            }
            it.kind_data[3] = 0;
        } else {
            it.kind_data[3] = 1;
        }
    }
    if (it.flags & kAtRest) {
        it.kind_data[2] += it.step;
        if (it.kind_data[2] >= 0.3f * 60.0f) end = true;
    }
    it.flags &= ~(1u << 15);
    if (end) burst(it, nullptr);
}

// A floating mine meets nothing it can burst on forever: it ends this long after it is set.
constexpr int kFloatDefaultLife = 120 * 60;

void float_mine_update(ItemWork& it) {
    float& chasing = it.kind_data[2];
    if (it.phase == 0) {
        it.phase = 1;
        it.timer = 0;
        it.dir = {0, 1, 0};
        it.vel = it.accel = {0, 0, 0};
        it.state_age = 0;
        chasing = 0;
        model_play(it.model, "item1");
        if (it.life_frames <= 0) it.life_frames = int(it.age) + kFloatDefaultLife;
        start_held_cue(it, 66112);
    }
    if (it.phase != 1) return;
    const bool here = it.owner >= 0 && controlled_here(it.owner);
    if (here) {
        uint32_t t = ITEM_KEY_NONE;
        Vec3 aim{};
        item_find_target(it, it.pos, &t, &aim, nullptr, ITC_PLAYERS | ITC_MACHINES | ITC_ENEMIES, 8);
        if (t != it.aim_target) {
            it.aim_target = t;
            item_report_update(it, true);
        }
    }
    Vec3 at{};
    const bool have = it.aim_target < 0xF0000000u && obj_handle_position(it.aim_target, &at) && std::isfinite(at.x) &&
                      std::isfinite(at.y) && std::isfinite(at.z);
    if (!have) {
        it.dir = {0, 1, 0};
        it.vel = it.accel = {0, 0, 0};
        it.state_age = 0;
        if (chasing != 0) {
            release_sounds(it);
            start_held_cue(it, 66112);
            chasing = 0;
        }
    } else {
        // Speeds up evenly to parameter 3 a second over parameter 7 seconds of chase.
        const float full = frames_of(param(it, 7));
        it.state_age = std::fmin(it.state_age + it.step, full);
        Vec3 d{};
        it.accel = vec3_normalize_len(vec3_sub(at, it.pos), &d) > 1e-5f ? vec3_scale(d, param(it, 4)) : Vec3{0, 0, 0};
        const float ratio = full > 0 ? it.state_age / full : 1.0f;
        item_move(it, nullptr, std::fmax(ratio * param(it, 3) / 60.0f, 0.0f), false);
        if (chasing == 0) {
            release_sounds(it);
            play_cue(66316, it.pos);
            start_held_cue(it, 66113);
            chasing = 1;
        }
    }
    const Vec3 amp{1.0f, 1.0f, 1.0f}, per{200.0f, 160.0f, 80.0f};
    item_bob(&amp, &per, it);
    if (item_collide(it) && it.hit.handle < 0xF0000000u && here) {
        item_explode(it, nullptr);
        item_impact(it, nullptr, true);
        NetForm_ActivateItem f;
        f.id = it.key;
        f.is_expend = 1;
        item_send_my_form(f);
        it.flags |= (1u << 1) | (1u << 3);
        it.phase = 2;
        return;
    }
    if (item_in_boss_zone(it)) {
        mark_dead(it);
        return;
    }
    if (has_local_player() && it.owner == get_local_player_index()) it.update_req = 1;
}

}  // namespace

void item_mine_register() {
    item_kind_set_hooks(12, nullptr, float_mine_update, nullptr);
    item_kind_set_hooks(31, nullptr, bound_bomb_update, nullptr);
    item_kind_set_hooks(11, nullptr, hover_mine_update, nullptr);
    item_kind_set_hooks(8, nullptr, gravity_mine_update, gravity_mine_clear);
    item_kind_set_hooks(24, nullptr, bind_mine_update, nullptr);
    item_kind_set_hooks(3, nullptr, jump_mine_update, nullptr);
    item_kind_set_hooks(18, nullptr, dir_mine_update, nullptr);
    item_kind_set_hooks(28, nullptr, impact_mine_update, nullptr);
    item_kind_set_hooks(30, nullptr, time_bomb_update, nullptr);
}
