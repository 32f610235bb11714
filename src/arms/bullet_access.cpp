// Bullet forms (the state of guided missiles, missiles with a given target point and
// group-80 beams, sent by the owner's cabinet and applied to the copies elsewhere) and
// the operations other subsystems reach bullets through: by slot handle, by kind list,
// and the small records that live with the bullets.
#include <cmath>
#include <cstring>

#include "arms/arms_internal.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "gamenet/net_session.h"
#include "arms/arms_shot.h"
#include "netform/forms.h"

namespace {

// Packs a bullet's state into a network form, applies received forms to the local copy, and lets
// other code reach bullets by slot handle or kind list. Sending needs the owner to be here and
// applying needs it to be elsewhere, so state flows one way, from the owner's cabinet to the
// copies. The form's three integer words hold either angles as float bits or an anchor, and flag
// bit 0 says which. Handles are checked again on each call, whereas an iterator holds a plain
// record pointer.
int32_t float_word(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}
// Inverse of float_word: the bits are copied, not converted, so 1065353216 becomes 1.0. memcpy
// does this without breaking the aliasing rules.
float word_float(int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}
// False as soon as one component is NaN or infinite.
bool finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
Vec3 vec(const float v[3]) { return {v[0], v[1], v[2]}; }

bool anchored_arms(int id) { return id == 954 || id == 955 || id == 956; }

// The live record a slot handle names, or null (index of 256 or more, not live, stale).
BulletWork* by_handle(uint32_t handle) {
    BulletPool* pool = bullet_pool();
    if (!pool) return nullptr;
    // The bits above the low 12 are the pool index: 0x5003 names record 5, and 0x100000 gives 256,
    // which is refused.
    const uint32_t index = handle >> 12;
    if (index >= uint32_t(BULLET_POOL_SIZE)) return nullptr;
    BulletWork& b = pool->rec[index];
    // Comparing the whole handle, not just the index, rejects one kept from an earlier use of the
    // same record.
    if (!(b.state & bstate::LIVE) || b.slot_handle != handle) return nullptr;
    return &b;
}

}  // namespace

// ---- forms ----

void bullet_fill_form(const BulletWork& b, bool final_form, NetForm_Bullet& f) {
    f.id = b.d.net_id;
    f.kind_ = 0;
    f.stat = int8_t(b.net_mode);
    f.flag = int8_t(final_form ? 0x80 : 0);
    Vec3 p = b.pos;
    Vec3 v = b.vel;
    int32_t c[3] = {float_word(b.pitch), float_word(b.yaw), float_word(b.roll)};
    // These arms send the anchor's handle and part in place of the angles. Bit 0 is added to the
    // final bit, so a final anchored form carries 0x81.
    if (anchored_arms(b.d.arms_id)) {
        c[0] = int32_t(b.d.anchor_target);
        c[1] = b.d.anchor_part;
        c[2] = 0;
        f.flag = int8_t(uint8_t(f.flag) | 0x01);
    }
    // The velocity slot doubles as the target point. The receiver decides by the TARGET_POINT bit
    // of its own copy, so both copies must agree on that bit.
    if (b.d.flags & bdesc::TARGET_POINT) v = b.d.target_point;
    // Group 80 sends its start position, which bullet_apply_form stores in pos_start rather than
    // pos.
    if (get_arms_group(b.d.arms_id) == 80) p = b.pos_start;
    f.pos[0] = p.x, f.pos[1] = p.y, f.pos[2] = p.z;
    f.vel[0] = v.x, f.vel[1] = v.y, f.vel[2] = v.z;
    for (int i = 0; i < 3; ++i) f.cparam[i] = c[i];
    // Only the final form asks for reliable delivery; it is the one that marks the remote copy as
    // ended, and no later form would make up for its loss.
    f.hdr_flag = final_form ? kNetFlagReliable : 0;
    f.pid = int8_t(b.d.owner);  // the owner (player ids and enemy ids -32..-63 fit a byte)
}

bool bullet_send_form(BulletWork& b, bool final_form) {
    if (!arms_owner_here(b.d.owner)) return false;
    NetForm_Bullet f;
    bullet_fill_form(b, final_form, f);
    arms_queue_form(f, b.d.owner);
    return true;
}

bool bullet_apply_form(const AbstractNetForm& form) {
    if (form.kind() != NetForm_Bullet::KIND) return false;
    const auto& f = static_cast<const NetForm_Bullet&>(form);
    if (arms_owner_here(f.pid)) return false;
    BulletWork* b = nullptr;
    if (!bullet_find_by_net_id(f.id, &b, nullptr) || !b) return false;
    // Once the final form has been taken, a late ordinary one can no longer alter the copy.
    if (b->state & bstate::REMOTE_ENDED) return false;
    // Every value of the form is checked before any is taken: a form that would put a
    // bullet at a non-numeric place is dropped whole.
    const bool anchored = (uint8_t(f.flag) & 0x01) != 0;
    float c[3] = {word_float(f.cparam[0]), word_float(f.cparam[1]), word_float(f.cparam[2])};
    // In an anchored form the words are a handle and a part number, whose bits may well read as
    // NaN, so only unanchored forms have them tested as floats.
    if (!finite3(f.pos) || !finite3(f.vel) || (!anchored && !finite3(c))) {
        log_print(LOG_SEV_DETAIL, "bullet form %08x: values out of range, dropped\n", unsigned(f.id));
        return false;
    }
    if (anchored) {
        // Checked before the anchor target is written, so a refused form leaves the old target and
        // part together.
        if (f.cparam[1] < 0 || f.cparam[1] > 255) {
            log_print(LOG_SEV_DETAIL, "bullet form %08x: anchor part %d out of range, dropped\n", unsigned(f.id),
                       int(f.cparam[1]));
            return false;
        }
        b->d.anchor_target = uint32_t(f.cparam[0]);
        b->d.anchor_part = f.cparam[1];
    } else {
        if (b->d.flags & bdesc::PILOT_GUIDED) {
            // The path starts from where this copy is now, not from the last received position,
            // while the directions and angles move from newer to older. remote_hold restarts at
            // net_period with each form.
            b->path_p0 = b->pos;
            b->path_p1 = vec(f.pos);
            b->path_d0 = b->path_d1;
            b->path_d1 = vec(f.vel);
            b->path_a0 = b->path_a1;
            b->path_a1 = vec(c);
            b->remote_hold = b->net_period;
        }
        // Group 80 takes the angles and start position at once. A copy that is neither pilot
        // guided nor in this group ignores the form's position and angles.
        if (get_arms_group(b->d.arms_id) == 80) {
            b->pitch = c[0], b->yaw = c[1], b->roll = c[2];
            b->pos_start = vec(f.pos);
        }
    }
    if (b->d.flags & bdesc::TARGET_POINT) b->d.target_point = vec(f.vel);
    b->net_mode = f.stat;
    // This only sets a state bit; the record is not released here.
    if (uint8_t(f.flag) & 0x80) b->state |= bstate::REMOTE_ENDED;
    return true;
}

// ---- by slot handle ----

uint32_t bullet_get_slot_handle(const BulletWork& b) { return (b.state & bstate::LIVE) ? b.slot_handle : 0; }

// A null out is allowed and turns the call into a test of the handle.
bool bullet_get_matrix(Mat4* out, uint32_t handle) {
    BulletWork* b = by_handle(handle);
    if (!b) return false;
    if (out) *out = b->world;
    return true;
}

// True means that the handle is live, not that the point was used: without ANCHOR_POS it is
// ignored. The direction setter works the same way with ANCHOR_DIR.
bool bullet_set_anchor_position(uint32_t handle, const Vec3& point) {
    BulletWork* b = by_handle(handle);
    if (!b) return false;
    if (b->d.flags & bdesc::ANCHOR_POS) b->anchor_pos = point;
    return true;
}

bool bullet_set_anchor_direction(uint32_t handle, const Vec3& v) {
    BulletWork* b = by_handle(handle);
    if (!b) return false;
    if (b->d.flags & bdesc::ANCHOR_DIR) b->anchor_dir = v;
    return true;
}

bool bullet_set_slot_visible(uint32_t handle, bool visible) {
    BulletWork* b = by_handle(handle);
    if (!b) return false;
    b->state = visible ? (b->state & ~bstate::HIDDEN) : (b->state | bstate::HIDDEN);
    return true;
}

// A dead handle yields effect 0. For a live one the trail is marked as handed over even when out
// is null.
void bullet_take_trail(uint32_t* out, uint32_t handle) {
    BulletWork* b = by_handle(handle);
    if (out) *out = b ? b->trail_efc : 0;
    if (b) b->state |= bstate::TRAIL_HANDED;
}

bool bullet_end_by_handle(uint32_t* handle) {
    if (!handle) return false;
    BulletWork* b = by_handle(*handle);
    *handle = 0;
    if (!b) return false;
    // The end is only requested; the record stays live when this returns. The caller's handle was
    // zeroed above, even if it was stale.
    b->state |= bstate::END;
    return true;
}

// ---- by kind list ----

BulletWork* bullet_list_next_match(BulletWork* b, uint32_t mask) {
    // All mask bits must be set, and mask 0 accepts any record. The starting record is tested too,
    // so a caller going on from a match passes its next.
    for (; b; b = b->next)
        if ((b->d.flags & mask) == mask) return b;
    return nullptr;
}

int bullet_kind_first(uint32_t mask, BulletWork** out, int kind) {
    BulletPool* pool = bullet_pool();
    if (out) *out = nullptr;
    if (!pool || kind < 0 || kind >= BULLET_KINDS) return 0;
    if (out) *out = bullet_list_next_match(pool->head[kind], mask);
    // This counts the whole kind list, not the matches: with three bullets and no match it returns
    // 3 and *out is null.
    return pool->kind_count[kind];
}

bool bullet_iter_first(int kind, uint32_t mask, BulletIter* out) {
    if (!out) return false;
    *out = BulletIter{};
    BulletWork* first = nullptr;
    // The test is on the list's count, so the result can be true with a null rec when no bullet
    // matches the mask.
    if (bullet_kind_first(mask, &first, kind) <= 0) return false;
    out->rec = first;
    out->net_id = first ? first->d.net_id : OBJ_HANDLE_NONE;
    return true;
}

bool bullet_iter_next(BulletIter* it) {
    if (!it || !it->rec) return false;
    // The mask is not kept in the iterator, so this steps to the next record of the kind whatever
    // its flags.
    it->rec = it->rec->next;
    it->net_id = it->rec ? it->rec->d.net_id : OBJ_HANDLE_NONE;
    return it->rec != nullptr;
}

bool bullet_iter_position(const BulletIter& it, Vec3* out) {
    if (!it.rec) return false;
    if (out) *out = it.rec->pos;
    return true;
}

bool bullet_iter_target_point(const BulletIter& it, Vec3* out) {
    if (!it.rec) return false;
    if (out) *out = it.rec->d.target_point;
    return true;
}

const ArmsRecord* bullet_iter_arms_record(const BulletIter& it) {
    if (!it.rec) return nullptr;
    return &get_arms_record(it.rec->d.arms_id, (it.rec->d.flags & bdesc::ALT_RECORD) != 0);
}

bool bullet_iter_flag18(const BulletIter& it) { return it.rec && (it.rec->d.flags & bdesc::TARGETED); }

bool bullet_strike_warns(const BulletIter& it, const Vec3& point, float a, float radius) {
    const BulletWork* b = it.rec;
    if (!b || b->d.kind != 7 || (b->state & bstate::KEEP)) return false;
    const float* p = get_arms_params(b->d.arms_id, (b->d.flags & bdesc::ALT_RECORD) != 0);
    // Ages are in frames, so the seconds are scaled by the frame rate. With p[2] = 1, p[3] = 2 and
    // a = 0.5 the warning begins at 2.5 seconds of age.
    if (b->age < (p[3] + p[2] - a) * kFrameRate) return false;
    // Height is left out: the distance is measured on the ground plane, and a point exactly at the
    // radius counts.
    const float dx = b->d.target_point.x - point.x, dz = b->d.target_point.z - point.z;
    return dx * dx + dz * dz <= radius * radius;
}

// ---- small routines ----

bool handle_list4_has(const HandleList4& list, uint32_t handle, uint32_t value) {
    // The list has room for four pairs, so a larger count is cut to 4 before indexing.
    const uint32_t n = list.count < 4 ? list.count : 4;
    for (uint32_t i = 0; i < n; ++i)
        if (list.pairs[i].handle == handle && list.pairs[i].value == value) return true;
    return false;
}

void damage_source_init(DamageSource& r, int attacker, int count, int arms_id, bool alt) {
    // Resetting first gives the fields without a parameter their defaults, whatever the record
    // held before.
    r = DamageSource{};
    r.attacker = attacker;
    r.count = count;
    r.arms_id = arms_id;
    r.alt = alt ? 1 : 0;
}

void bullet_params_init(NodeEffectParams& r) { r = NodeEffectParams{}; }
