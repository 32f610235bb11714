// Item placement: the placing request, the record's motion state, model, trail, collision
// body and per-kind set-up, the init hook and the placement report.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/colworld.h"

using namespace item_detail;

// Float of the arms record at a byte offset of its 312-byte image (0 when not a number).
float item_record_float(const ItemWork& it, size_t offset) {
    // Both the missing definition and an offset past the record end in 0, which callers treat as
    // "no value given". With 312 bytes the last readable offset is 308.
    if (!it.def || offset + 4 > ARMS_RECORD_SIZE) return 0;
    const ArmsRecord& r = get_arms_record(it.def->arms_id, (it.flags & IF_ALT_MODE) != 0);
    float f;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for one.
    std::memcpy(&f, r.raw + offset, 4);
    return std::isfinite(f) ? f : 0.0f;
}

namespace {

// Separates a parameter that was filled in from one left at zero; kind_setup keeps the default
// when this is false.
bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }

float record_float(const ItemWork& it, size_t offset) { return item_record_float(it, offset); }

// Pitch is negative for an upward direction and yaw has half a turn added. For d = (0, 0, 1) the
// pitch is 0 and the yaw is pi; for (0, 1, 0) the pitch is -pi/2.
void pitch_yaw_angles(ItemWork& it, const Vec3& d) {
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    it.rot = {-std::atan2(d.y, h), std::atan2(d.x, d.z) + 3.14159265f, 0};
}

// Overrides the common values item_place has already written, so it must run after them and before
// the init hook. Kinds without a case keep the common values.
void kind_setup(ItemWork& it, const ItemPlaceRequest& req) {
    const float* p = item_arms_params(it);
    // With no parameter table every entry reads as 0: guarded assignments then keep their default,
    // but unguarded ones, such as the radius of kind 5, become 0.
    auto par = [&](int n) { return p ? p[n] : 0.0f; };
    switch (it.kind) {
    case 3: case 18: case 24:
        if (nonzero(par(3))) it.radius = par(3);
        break;
    case 4:
        if (nonzero(record_float(it, 100))) it.radius = record_float(it, 100);
        // Parameters in seconds become frames at 60 per second, so 2.5 gives 150.
        if (nonzero(par(1))) it.life_frames = int(par(1) * 60);
        break;
    case 5:
        it.radius = par(2);
        it.flags |= IF_NO_AUTO_END;
        break;
    case 6:
        it.flags |= IF_NO_AUTO_END;
        // dir2 differs from dir when the owner was riding an object, so the angles have to be
        // worked out again from the new direction.
        it.dir = it.dir2;
        pitch_yaw_angles(it, it.dir);
        break;
    case 7:
        it.life_frames = nonzero(par(3)) ? int(par(3) * 60) : 3600;
        it.dir = it.dir2;
        pitch_yaw_angles(it, it.dir);
        break;
    case 8:
        if (nonzero(par(3))) it.radius = par(3);
        it.flags |= IF_NO_AUTO_END;
        break;
    case 9: case 14:
        it.state = 3;
        break;
    case 10:
        it.life_frames = int(par(2) * 60);
        it.flags &= ~IF_FLYBY_PLAYED;
        it.flags |= IF_TRIGGER_AT_END;
        break;
    case 12:
        it.kind_data[0] = par(6);
        it.kind_data[1] = par(5);
        it.hover_wait = std::floor(par(2) * 60);
        break;
    case 13:
        if (it.def->arms_id == 703) {
            it.life_frames = nonzero(par(2)) ? int(par(2) * 60) : 900;
            // The cap applies to the velocity alone: a speed of 60 per frame gives a velocity of
            // length 53.4, while it.speed stays 60.
            it.vel = vec3_scale(it.dir, std::min(it.speed, 53.4f));
        } else {
            it.state = 1;
            it.flags |= IF_NO_AUTO_END;
        }
        break;
    case 15:
        it.flags |= IF_NO_AUTO_END;
        if (nonzero(record_float(it, 100))) it.radius = record_float(it, 100);
        break;
    case 16:
        it.kind_data[8] = 0;
        it.state = 3;
        break;
    case 17:
        if (nonzero(record_float(it, 100))) it.radius = record_float(it, 100);
        it.kind_data[0] = par(5);
        it.kind_data[1] = par(4);
        it.hover_wait = std::floor(par(2) * 60);
        break;
    case 19:
        it.state = 3;
        if (nonzero(par(2))) it.radius = par(2);
        break;
    case 20:
        it.state = 3;
        it.kind_data[1] = it.speed;
        break;
    case 21:
        it.state = 1;
        it.radius = par(1);
        break;
    case 22: case 27: case 29:
        // These slots are filled as for kind 17; kind 12 fills the same slots from parameters 6
        // and 5.
        it.kind_data[0] = par(5);
        it.kind_data[1] = par(4);
        it.hover_wait = std::floor(par(2) * 60);
        if (it.kind == 27) {
            if (nonzero(record_float(it, 100))) it.radius = record_float(it, 100);
            if (nonzero(par(1))) it.life_frames = int(par(1) * 60);
        }
        if (it.kind == 29) {
            if (nonzero(record_float(it, 100))) it.radius = record_float(it, 100);
            // The heading is flattened to the ground plane, then kept in kind_data[2] to [4] as
            // well as in the yaw.
            Vec3 hd = {it.dir.x, 0, it.dir.z};
            vec_normalize(hd);
            it.kind_data[2] = hd.x, it.kind_data[3] = 0, it.kind_data[4] = hd.z;
            it.kind_data[5] = 0;
            it.rot = {3.14159265f, std::atan2(hd.x, hd.z) + 3.14159265f, 0};
            it.slide = -1;
            play_cue(67191, it.pos);
        }
        break;
    case 23:
        it.state = 3;
        model_set_hidden(it.model, true);
        break;
    case 28:
        if (nonzero(par(2))) it.radius = par(2);
        break;
    case 30:
        it.vel = vec3_scale(it.dir, std::min(it.speed, 53.4f));
        it.radius = record_float(it, 60);
        break;
    case 32: {
        it.life_frames = nonzero(par(3)) ? int(par(3) * 60) : 240;
        const float h = std::sqrt(it.dir.x * it.dir.x + it.dir.z * it.dir.z);
        // Unlike pitch_yaw_angles, no half turn is added here: a direction of (0, 0, 1) gives a
        // yaw of 0. The matrix was built from the earlier angles, so it is rebuilt next.
        it.rot = {-std::atan2(it.dir.y, h), std::atan2(it.dir.x, it.dir.z), 0};
        item_place_matrix(it);
        body_place(it);
        break;
    }
    case 33:
        it.flags |= IF_NO_AUTO_END;
        break;
    default:
        break;
    }
    (void)req;
}

}  // namespace

const float* item_arms_params(const ItemWork& it) {
    // Callers must expect null, which covers a missing definition as well as an arms id outside
    // the table.
    if (!it.def || it.def->arms_id < 0 || it.def->arms_id >= ARMS_COUNT) return nullptr;
    return get_arms_params(it.def->arms_id, (it.flags & IF_ALT_MODE) != 0);
}

void item_place_request_init(ItemPlaceRequest& req) { req = ItemPlaceRequest{}; }

// Serves two callers: with no key it makes a new item from def_index, and with a key it makes the
// local copy of an item named elsewhere. Any refusal returns ITEM_KEY_NONE.
uint32_t item_place(const ItemPlaceRequest& req) {
    ItemTaskWork* w = item_task_work();
    if (!w) return ITEM_KEY_NONE;
    // A key from a form is checked, not only clamped: a definition outside the table or a
    // handle of another kind names no item.
    if (req.key != ITEM_KEY_NONE && !item_key_valid(req.key)) return ITEM_KEY_NONE;
    if (req.key == ITEM_KEY_NONE && (req.def_index < 0 || req.def_index >= ITEM_DEF_COUNT)) return ITEM_KEY_NONE;
    if (req.key != ITEM_KEY_NONE && item_lookup(*w, req.key)) return ITEM_KEY_NONE;  // already held
    ItemWork* p = item_create(req.key, *w, req.owner, req.def_index);
    if (!p) return ITEM_KEY_NONE;
    ItemWork& it = *p;
    it.step = frame_step();
    it.state = 0;
    // Zero, negative, infinite and NaN lives fall back to 10000.
    it.life = it.life_max = req.life > 0 && std::isfinite(req.life) ? req.life : 10000.0f;
    it.radius = it.def->radius;
    it.hover_wait = 0;
    it.travel_max = 0;
    if (req.flags & IPR_REMOTE_COPY) it.flags |= IF_LOCAL_ONLY;
    it.pos = it.prev_pos = it.seg_from = req.pos;
    it.history[0] = it.history[1] = req.pos;
    // Requests give speed per second and the record keeps it per frame: 120 becomes 2.
    it.speed = std::isfinite(req.speed) ? req.speed / 60.0f : 0.0f;
    Vec3 d = req.dir;
    // A direction too short to normalise becomes +z, so later code has a usable unit vector.
    if (vec_normalize(d) < 1e-5f) d = {0, 0, 1};
    it.vel = vec3_scale(d, it.speed);
    it.accel = {0, -0.0027240694f, 0};
    it.dir = it.dir2 = d;
    if (req.flags & IPR_ANGLES) it.rot = req.angles;
    else pitch_yaw_angles(it, d);
    it.rot_saved[0] = it.rot_saved[1] = it.rot_saved[2] = it.rot;
    it.aim = req.aim;
    it.extra_scale = 2.0f;
    it.scale = 1.0f;
    it.slide = 0.05f;
    it.attach = ITEM_KEY_NONE;
    // Standing on another object: the throw leaves with the robot's own motion taken out.
    Vec3 mv{};
    if (PlayerWork* ow = get_player_work(req.owner))
        if (ow->ridden_object != -1 && get_player_move_vector(req.owner, mv)) {
            // Only dir2 changes; vel and dir keep the requested throw. A velocity of (0, 0, 2)
            // with a robot motion of (0.5, 0, 0) gives a dir2 of about (-0.24, 0, 0.97).
            Vec3 v = vec3_sub(it.vel, mv);
            if (vec_normalize(v) > 1e-5f) it.dir2 = v;
        }
    item_place_matrix(it);
    item_arms_setup(it);
    if (it.def->model_id) {
        it.model = oso_create(it.def->model_id, &it.pos, &it.rot);
        if (it.model) model_play(it.model, "shoot0");
    }
    it.trail = item_trail_start(it);
    // Values from 0xF0000000 up are not object handles, so they are stored as no target.
    it.aim_target = req.handle < 0xF0000000u ? req.handle : ITEM_KEY_NONE;
    it.flags |= IF_SHOW_MODEL | IF_SURFACE_CHECK;
    // Must be set before kind_setup, because the flag selects which arms parameters and record are
    // read.
    if (req.alt_mode) it.flags |= IF_ALT_MODE;
    if ((req.flags & IPR_MUZZLE_FLASH) && req.attach_info)
        item_muzzle_flash(req.attach_info, it, (req.flags & IPR_FLASH_VARIANT3) != 0);
    if (it.def->flags & ITEM_DEF_DISTANCE_LIMITED) {
        model_set_hidden(it.model, true);
        it.travel_max = record_float(it, 100);
    }
    kind_setup(it, req);
    const ItemShape& s = it.def->shape;
    for (int i = 0; i < std::min(s.count, ITEM_SHAPE_MAX); ++i)
        colbody_create(&it.body, s.spheres[i][0], s.spheres[i][1], s.spheres[i][2], s.spheres[i][3], 0);  // category words have no counterpart in the world
    if (it.body) {
        colbody_set_owner(&it.body, it.key);
        body_place(it);
    }
    // The hook comes after the model, trail, kind values and body, so it can rely on them and
    // override them.
    if (it.kind_ops && it.kind_ops->init) it.kind_ops->init(it);
    // An item that came with a key is not announced, otherwise each receiver would send the form
    // out again.
    if (controlled_here(it.owner) && req.key == ITEM_KEY_NONE && !(it.flags & IF_LOCAL_ONLY)) {
        NetForm_SetItem f;
        item_fill_set_form(it, f);
        item_send_my_form(f);
    }
    return it.key;
}

// Makes the lifetime count from now instead of from placement by adding the age already spent: at
// age 90, a life of 600 frames becomes 690. Kinds not listed keep their original end, as does kind
// 13 unless its arms id is 703.
void item_life_from_activation(ItemWork& it) {
    switch (it.kind) {
    case 4: case 7: case 9: case 14: case 17: case 19: case 22: case 27: case 29: case 30: case 32: case 34:
        break;
    case 13:
        if (it.def->arms_id == 703) break;
        return;
    default:
        return;
    }
    it.flags |= 1u << 19;
    if (it.life_frames > 0) it.life_frames += int(it.age);
}

// The reach is 80% of parameter 1, compared as squares: 10 gives 8, so the squared distance must
// be under 64. Without parameters the reach is 0 and the strict comparison fails even at distance
// 0.
bool item_in_arms_reach(const ItemWork& it, const Vec3& point) {
    const float* p = item_arms_params(it);
    const float r = 0.8f * (p ? p[1] : 0.0f);
    return point_dist_sq(&it.pos, &point) < r * r;
}

// State 0 is the one item_place starts from, so a fresh item is refused until its state moves on,
// and a triggered one is refused too.
bool item_can_be_applied(const ItemWork& it) {
    return (it.def->flags & ITEM_DEF_APPLICABLE) && it.state != 0 && !(it.flags & IF_TRIGGERED);
}
