// The boomerang (kind 20): thrown out along its heading, it turns back to its owner's
// launcher and is caught there; without a launcher it flies its full distance and ends.
// What it strikes on the way it sticks to and bursts on.
#include <cmath>
#include <cstring>


#include "arms/armstable.h"
#include "field/item_internal.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace item_detail;

namespace {

constexpr uint32_t kHeld = 1u << 18;  // held in the air once per flight

float frames_or(float seconds, float dflt) {
    return std::fabs(seconds) < 0.00001f ? dflt : std::fmin(std::fmax(seconds, 0.0f), 600.0f) * 60.0f;
}

float record_reach(const ItemWork& it) {
    return std::fmin(std::fmax(item_record_float(it, 100), 0.0f), 1e5f);
}

// The owner's launcher: the part action of the arms id's launcher type, its "BODY" node.
bool catch_point(const ItemWork& it, Vec3& out) {
    PlayerWork* w = it.owner >= 0 ? get_player_work(it.owner) : nullptr;
    if (!w || !w->robot_model) return false;
    const int arms = it.def->arms_id;
    const uint32_t act = rob_act_find_by_value(w->robot_model, arms == 405 ? 355 : arms == 406 ? 356 : 354);
    const RobPartAction* a = act ? rob_act_get(act) : nullptr;
    if (!a || !a->instances[0]) return false;
    const int body = oso_find_node_exact(a->instances[0], "BODY");
    const OsoNode* n = body > 0 ? oso_get_node_matrix(body, a->instances[0]) : nullptr;
    if (!n) return false;
    out = {n->world.m[3], n->world.m[7], n->world.m[11]};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

void boomerang_update(ItemWork& it) {
    const float t = frames_or(param(it, 1), 600.0f);
    const float r = frames_or(param(it, 3), 600.0f);
    // The record's reach (byte 100) over the out time, plus the throw speed kept at placing.
    const float v = std::fmax(record_reach(it) / t + it.kind_data[1], 0.0f);
    const float dist = v * t;
    const float m = it.step * v;
    if (it.phase < 4 && it.owner >= 0 && controlled_here(it.owner)) {
        const PlayerWork* w = get_player_work(it.owner);
        if (!w || (!(w->flags2 & pflag2::IN_HITS) && !is_player_down(it.owner))) it.phase = 4;
    }
    switch (it.phase) {
    case 0:
        it.aim = vec3_add(it.pos, vec3_scale(it.dir, dist));
        it.timer = t;
        it.flags &= ~kHeld;
        it.kind_data[0] = dist;
        start_held_cue(it, 66466);
        it.phase = 1;
        break;
    case 1:
        it.kind_data[0] -= m;
        if (it.kind_data[0] <= 0) it.phase = 3, it.kind_data[0] = r / t * dist;
        break;
    case 2:
        it.timer -= it.step;
        if (it.timer <= 0) {
            model_play(it.model, "item");
            it.phase = 3;
            it.kind_data[0] = r / t * dist;
        }
        break;
    case 3: {
        Vec3 at{};
        if (catch_point(it, at)) {
            it.aim = at;
            const Vec3 to = vec3_sub(at, it.pos);
            if (vec3_dot(to, to) < m * m) {
                it.dir = it.vel = it.accel = {0, 0, 0};
                it.phase = 4;
                if (controlled_here(it.owner)) {
                    play_cue(66465, it.pos);
                    player_apply_item(it.owner, 20);
                }
                break;
            }
            Vec3 mv{}, d{};
            get_player_move_vector(it.owner, mv);
            if (vec3_normalize_len(vec3_add(to, mv), &d) > 1e-5f) it.dir = d;
        }
        it.kind_data[0] -= m;
        if (it.kind_data[0] <= 0) it.phase = 4;
        break;
    }
    default:
        break;
    }
    if (it.phase == 4) {
        play_cue(65557, it.pos);
        mark_dead(it);
        return;
    }
    if (it.phase == 2) return;
    // The flight: what it strikes (not its owner) it sticks to and bursts on.
    it.pos = vec3_add(it.pos, vec3_scale(it.dir, m));
    it.state_age = 0;  // the collision query leaves the owner out while this is below 30
    if (item_collide(it) && it.hit.handle < 0xF0000000u && it.hit.handle != uint32_t(it.owner)) {
        Vec3 back{};
        if (vec3_normalize_len(vec3_sub(it.prev_pos, it.pos), &back) > 1e-5f)
            it.pos = vec3_add(it.hit.point, vec3_scale(back, 0.01f));
        item_stick(it);
        if (it.owner >= 0 && controlled_here(it.owner)) {
            item_explode(it, nullptr);
            item_impact(it, nullptr, true);
            NetForm_ActivateItem f;
            f.id = it.key;
            f.is_expend = 1;
            item_send_my_form(f);
            it.flags |= (1u << 1) | (1u << 3);
        }
        it.phase = 4;
    }
}

}  // namespace

bool boomerang_hold(uint32_t key) {
    ItemWork* it = item_get(key);
    if (!it || it->kind != 20 || (it->flags & (IF_DEAD | kHeld)) || (it->phase != 1 && it->phase != 3)) return false;
    it->phase = 2;
    it->timer = frames_or(param(*it, 0), 0.0f);
    it->vel = it->accel = {0, 0, 0};
    it->flags |= kHeld;
    model_play(it->model, "item0");
    if (it->owner >= 0 && controlled_here(it->owner)) item_report_update(*it, true);
    return true;
}

void item_boomerang_register() { item_kind_set_hooks(20, nullptr, boomerang_update, nullptr); }
