// Robot models: the kind table, the pool of 48, parts, stances, hands and the update.
#include "model/robmodel.h"

#include <algorithm>
#include <cstring>

#include "base/mtxstack.h"
#include "base/task.h"
#include "base/task_open.h"
#include "model/robattack.h"
#include "model/jchain.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel_internal.h"
#include "model/robparts.h"
#include "model/props.h"
#include "model/robact.h"
#include "render/camera/camera.h"

namespace {

// Hands out robot models from a fixed pool and steps the used ones on each task update. A model
// pairs a pool record with a body handle; its kind, parts, hands and motions are set on top, and
// destroying it gives both back. The update turns request flags into state, poses the body, then
// runs culling, the ground probe and the effects, and last the attached actions, which are held as
// handles in a packed array. The task callbacks load the shared data at the start and destroy the
// models before freeing the pools they draw on.
RobModel g_models[ROB_MODEL_POOL];
bool g_task_ready = false;

// Stance tables (body type 0..4): {lower, upper} motion ids of each stance. The demo
// motion sets hold a standing (0) and a walking (1) motion per skeleton set.
uint32_t stance_motion(int table, int stance, int which) {
    (void)which;
    // The table goes in the high half and only the stance's lowest bit in the low half: table 2
    // with stance 5 gives 0x20001.
    return uint32_t(table) << 16 | uint32_t(stance & 1);
}

// Hand parts: kind 2, slot 4, entry by shape, group = the ARMS variant.
constexpr uint8_t kHandEntry[ROB_HAND_SHAPES] = {5, 0, 2, 3, 4, 6, 8, 1, 5, 5, 5, 5, 5, 7};

// Clears the record, then sets the defaults that are not zero. kind_row stays null until
// rob_model_set_kind runs, and the functions that depend on the kind test for that.
void init_record(RobModel& m, int index, int body) {
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.index = uint8_t(index);
    m.in_use = 1;
    m.kind = -1;
    m.body = body;
    // -1 means no body level is requested; the update returns to it after each pose.
    m.body_request = -1;
    m.flags = RM_CULL | RM_DRAWN | RM_FADE | RM_EXTRAS;
    for (float& c : m.colour) c = 1.0f;
    m.fade = 1.0f;
    m.scale = m.scale2 = 1.0f;
    m.root_motion_factor = {1, 1, 1};
    mat_identity(m.root_matrix);
    m.alpha = 1.0f;
    m.alpha_min = 0.5f;
    m.flash.flag = 1;
    m.flash.level = 1.0f;
    m.flash.output = 1.0f;
    m.effect_slots = 0xFFFFFFFFu;
    for (uint32_t& p : m.parts) p = 0xFFFFFFFFu;
    m.parts[7] = 0;
    m.lod_draw = 5;
    // Passing a null model makes this call fill in the default ground state, so the defaults stay
    // in one place.
    rob_model_get_ground(&m.ground, nullptr);
    for (int i = 0; i < 4; ++i) m.pulse.colour[i] = m.pulse.a[i] = m.pulse.b[i] = 1.0f;
    m.avatar_key = -1;
}

// Held-item postures: the props row pushed for each held_item value.
constexpr int kHeldItems[8] = {0, 232, 232, 313, 314, 451, 452, 481};

// Destroys action i and moves the last into its place.
void remove_action_at(RobModel* m, int i) {
    // Order is not kept: removing index 0 from {a, b, c} leaves {c, b}. A loop over the actions
    // must therefore test index i again after a removal. The index must be below action_count.
    rob_act_destroy(m->actions[i]);
    m->actions[i] = m->actions[m->action_count - 1];
    m->actions[m->action_count - 1] = 0;
    --m->action_count;
}

}  // namespace

// Null for a free slot as well as for an index out of range.
RobModel* rob_model_at(int index) {
    return index >= 0 && index < ROB_MODEL_POOL && g_models[index].in_use ? &g_models[index] : nullptr;
}

// Takes the lowest free slot. The body is made before the record is marked used, so a failed body
// leaves the slot free. The pointer refers to the pool itself and its slot can be handed out again
// after rob_model_destroy.
RobModel* rob_model_create() {
    for (int i = 0; i < ROB_MODEL_POOL; ++i) {
        if (g_models[i].in_use) continue;
        const int body = rob_body_create();
        if (body < 0) return nullptr;
        init_record(g_models[i], i, body);
        return &g_models[i];
    }
    return nullptr;
}

bool rob_model_destroy(RobModel* m) {
    if (!m || !m->in_use) return false;
    // Actions go first, while the record that they name as owner and its body still exist.
    rob_model_pop_part(m);
    rob_body_free(m->body);
    // Clearing the record also clears in_use, which frees the slot and makes a second destroy
    // return false.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    return true;
}

// Clamps the kind to 0..5, so a bad number still gives a valid row. Both scales are reset, so a
// custom scale must be set after this call.
bool rob_model_set_kind(RobModel* m, int kind) {
    if (!m) return false;
    kind = kind < 0 ? 0 : kind > 5 ? 5 : kind;
    m->kind = int8_t(kind);
    m->kind_row = &kRobKinds[kind];
    m->kind_reserved = m->kind_row->reserved;
    m->scale = m->kind_row->scale;
    m->scale2 = 1.0f;
    // The hands come last because rob_model_set_hand reads the kind row to decide whether this
    // model has hand parts.
    rob_model_set_hand(0, m, 0);
    rob_model_set_hand(1, m, 0);
    return true;
}

// A slot above 6 is treated as 6, while a negative slot or a null model returns 0 and changes
// nothing.
uint32_t rob_model_set_part(int slot, RobModel* m, uint32_t part) {
    if (!m) return 0;
    if (slot < 0) return 0;
    if (slot > 6) slot = 6;
    // The part in slot 3 decides the kind. A part of another kind switches the model over first,
    // which also resets its scales and both hands.
    if (slot == 3 && part < ROB_NO_PART && rob_part_kind(part) != m->kind) rob_model_set_kind(m, rob_part_kind(part));
    m->parts[slot] = part;
    return part;
}

// Any hand other than 1 means hand 0, and an unknown shape becomes 0. The shape is recorded for
// each kind, but only robots with a known arms part get a hand part; otherwise the old part stays.
int rob_model_set_hand(int hand, RobModel* m, int shape) {
    if (!m) return 0;
    if (hand != 1) hand = 0;
    if (shape < 0 || shape >= ROB_HAND_SHAPES) shape = 0;
    m->hand_shape[hand] = uint8_t(shape);
    if (!m->kind_row || !m->kind_row->robot) return shape;
    const RobSwapGroup* arms = rob_part_group(2, m->parts[2]);
    if (!arms) return shape;
    // Packs kind 2, slot 4, the entry and the arms variant: shape 5 maps to entry 6, so with
    // variant 3 the part is 0x24060003. Slot 4 is used in the id for both hands, though they are
    // stored in parts[4] and parts[5].
    const uint32_t part = (2u << 28) | (4u << 24) | (uint32_t(kHandEntry[shape]) << 16) | uint32_t(arms->variant());
    m->parts[4 + hand] = part;
    return shape;
}

// Lower and upper halves take their motion from separate columns of the kind row, so they may use
// different tables. Does nothing until a kind is set.
void rob_model_set_pose(RobModel* m, int stance) {
    if (!m || stance < 0 || stance >= ROB_STANCES || !m->kind_row) return;
    rob_model_play(m, stance_motion(m->kind_row->body_type, stance, 0),
                   stance_motion(m->kind_row->upper_stance, stance, 1));
}

// Both halves are changed before the one rewind so that they start together. The root motion
// factor returns to 1, dropping any scaling set for the previous motion.
void rob_model_play(RobModel* m, uint32_t lower, uint32_t upper) {
    if (!m) return;
    rob_body_play_lower(m->body, lower);
    rob_body_play_upper(m->body, upper);
    rob_body_rewind(m->body);
    m->root_motion_factor = {1, 1, 1};
}

// Needs an exact match and returns the first one, so "RBB", shared by kinds 3 to 5, gives 3.
int rob_model_kind_by_name(const char* text) {
    if (!text) return -1;
    for (int k = 0; k < 6; ++k)
        if (std::strcmp(kRobKinds[k].lookup, text) == 0) return k;
    return -1;
}

// A null matrix means the one on top of the matrix stack, so the result then depends on where the
// call is made.
void rob_model_set_matrix(RobModel* m, const Mat4* matrix) {
    if (!m) return;
    if (matrix)
        m->root_matrix = *matrix;
    else
        mtx_get_current(&m->root_matrix);
    // The body has its own copy of the base; the two are written together so that the pose and the
    // ground probe, which reads root_matrix, agree.
    if (MotionBody* b = rob_body_fields(m->body)) b->base = m->root_matrix;
}

void rob_model_set_aim(RobModel* m, const Vec3& angles) {
    if (m) rob_body_aim_angles(angles, m->body);
}

const Mat4* rob_model_bone_matrix(const RobModel* m, int bone) {
    if (!m || bone < 0 || bone >= ROB_BONES) return nullptr;
    return rob_body_world_matrix(m->body, bone);
}

bool rob_model_copy_bone_matrix(const RobModel* m, int bone, Mat4* out) {
    const Mat4* s = rob_model_bone_matrix(m, bone);
    if (!s || !out) return false;
    *out = *s;
    return true;
}

// Gives the position the last update worked out, not the one the owner set. The returned pointer
// is to the live field, while out receives a copy.
const Vec3* rob_model_get_position(Vec3* out, RobModel* m) {
    if (!m) return nullptr;
    if (out) *out = m->position_out;
    return &m->position_out;
}

const Vec3* rob_model_get_angles(Vec3* out, RobModel* m) {
    if (!m) return nullptr;
    if (out) *out = m->angles_out;
    return &m->angles_out;
}

bool rob_model_mount_matrix(const RobModel* m, Mat4* out) {
    const Mat4* b = rob_model_bone_matrix(m, 3);
    if (!b || !out) return false;
    *out = *b;
    // The offset runs along bone 3's own axes, so it has to come before the quarter turn about Y;
    // after it, the same numbers would point elsewhere.
    mat_translate(*out, 1.03f, 0.54f, 0.24f);
    mat_rot_y(*out, 1.5707963f);
    return true;
}

// Writes world matrices for the type 1 locators of the fitted parts and returns how many were
// written, at most the smaller of max and 16.
int rob_model_locators(const RobModel* m, Mat4* out, int max) {
    if (!m || !out) return 0;
    int n = 0;
    // The hand slots 4 and 5 are left out.
    for (int slot : {0, 1, 2, 3, 6}) {
        const RobPartEntry* e = rob_part_entry(slot, m->parts[slot]);
        if (!e || !rob_part_group(slot, m->parts[slot])) continue;
        for (const RobLocator& l : e->locators) {
            if (n >= max || n >= 16) return n;
            if (l.type != 1 || l.bone < 0 || l.bone >= ROB_BONES) continue;
            const Mat4* b = rob_model_bone_matrix(m, l.bone);
            if (!b) continue;
            out[n] = *b;
            mat_translate(out[n], l.pos[0], l.pos[1], l.pos[2]);
            // Placed in the bone's space first and turned afterwards, so the locator's angles do
            // not move its position.
            mat_rot_zyx(out[n], l.angles[0], l.angles[1], l.angles[2]);
            ++n;
        }
    }
    return n;
}

void rob_model_set_display_mode(RobModel* m, int mode) {
    if (m) m->display_mode = uint8_t(mode);
}
void rob_model_set_display_level(RobModel* m, float level) {
    if (m) m->display_level = !(level > 0) ? 0 : level > 1 ? 1 : level;  // NaN: 0
}
void rob_model_set_effect(RobModel* m, float mode, float level) {
    if (!m) return;
    m->effect_mode = mode;
    m->effect_level = level;
}

// There are two face slots; any other index is ignored.
void rob_model_set_face(RobModel* m, int index, int variant) {
    if (m && index >= 0 && index < 2) m->face[index] = variant;
}

// The value becomes the flash level, held to 0..1. Writing current along with requested makes the
// kind count at once in the translucency test of rob_model_update_effects.
void rob_model_set_flash(RobModel* m, uint8_t kind, float value) {
    if (!m) return;
    m->flash.level = value < 0 ? 0 : value > 1 ? 1 : value;
    m->flash.requested = kind;
    m->flash.current = kind;
}

// Sets the other factor of the flash strength, which is output times level: 0.5 and 0.5 give 0.25.
// For a translucent kind alpha_min then limits how faint the robot gets.
void rob_model_set_flash_weight(RobModel* m, float value) {
    if (m) m->flash.output = value < 0 ? 0 : value > 1 ? 1 : value;
}

bool rob_model_is_root_bone(int bone) { return bone == 0 || bone == 1; }

// The order is fixed by what each step reads: requests settle the flags, the flags shape the pose,
// and the probe, effects and actions use the result.
void rob_model_update(RobModel* m) {
    if (!m || !m->in_use) return;
    // 1. One-frame requests.
    const uint32_t old = m->flags;
    // Cleared whether or not they are acted on, so a request lasts for one update; old keeps them
    // for the tests below.
    m->flags &= ~(RM_REQ_HIDE_LEGS | RM_REQ_DRAWN | RM_REQ_UPDATE);
    // While RM_REQ_MODE is set, drawing and updating must be asked for again on each frame: a
    // frame without those requests hides or freezes the model.
    if (old & RM_REQ_MODE) {
        m->flags = (old & RM_REQ_DRAWN) ? (m->flags | RM_DRAWN) : (m->flags & ~RM_DRAWN);
        m->flags = (old & RM_REQ_UPDATE) ? (m->flags & ~RM_FROZEN) : (m->flags | RM_FROZEN);
    }
    const bool hide = old & RM_REQ_HIDE_LEGS;
    m->flags = hide ? (m->flags | RM_MASK_MARKED) : (m->flags & ~RM_MASK_MARKED);
    // 0x48 is bits 3 and 6, the same pair that rob_model_set_effect_slots uses for group 3.
    m->hidden_slots = hide ? (m->hidden_slots | 0x48u) : (m->hidden_slots & ~0x48u);
    // A frozen model stops here and keeps its last pose, effects and actions. The request handling
    // sits above this line so that a later request can unfreeze it.
    if (m->flags & RM_FROZEN) return;
    m->flags = m->highlight ? (m->flags | RM_NEVER_CULLED) : (m->flags & ~RM_NEVER_CULLED);
    // Taken before the body moves on, so the motion id, the frame and the two bone matrices
    // describe the previous pose.
    m->motion_id = uint32_t(rob_body_motion_upper(m->body));
    m->motion_frame = rob_body_frame_upper(m->body);
    if (const Mat4* b = rob_body_world_matrix(m->body, 3)) m->bone3 = *b;
    if (const Mat4* b = rob_body_world_matrix(m->body, 12)) m->bone12 = *b;

    // 5. Transform and body.
    rob_body_lock_root(m->body, m->flags & RM_LOCK_X, m->flags & RM_LOCK_Z);
    if (MotionBody* b = rob_body_fields(m->body)) {
        b->flags = (m->flags & (RM_ROOT_MOTION | RM_WRAP_ROOT)) ? (b->flags | BODY_WRAP_ROOT) : (b->flags & ~BODY_WRAP_ROOT);
        b->flags = (m->flags & RM_OWNER_ANGLES) ? (b->flags | BODY_NO_TURN_YAW) : (b->flags & ~BODY_NO_TURN_YAW);
    }
    // Builds the placement from identity as translation, then Y, X and Z turns, and leaves it on
    // the stack for the body update. The pop below must match, so no return may be added in
    // between.
    mtx_push_identity();
    mtx_translate_vec(m->position);
    mtx_rotate_y(m->angles.y);
    mtx_rotate_x(m->angles.x);
    mtx_rotate_z(m->angles.z);
    rob_body_update(m->body, rob_model_body_level(m));
    // If the lower half was not posed, the root values and the x and z outputs keep their previous
    // contents.
    if (rob_body_posed_lower(m->body)) {
        if (const MotionBody* b = rob_body_fields(m->body)) {
            m->root_values[0] = b->world_root_pos;
            m->root_values[1] = b->world_root_euler;
            m->root_values[2] = b->world_root_delta;
            m->root_values[3] = b->root_pos;
            m->root_values[4] = b->root_rot;
            m->root_values[6] = b->root_vel;
            m->root_values[7] = b->root_rot_delta;
        }
        // With an axis locked the owner's position is the authority, and root motion is added to
        // it only when asked for: a delta of 0.1 with factor 0.5 moves it by 0.05. Otherwise the
        // output follows the animated root.
        if (m->flags & (RM_LOCK_X | RM_LOCK_Z)) {
            if (m->flags & RM_ROOT_MOTION) {
                m->position.x += m->root_motion_factor.x * m->root_values[2].x;
                m->position.z += m->root_motion_factor.z * m->root_values[2].z;
            }
            m->position_out.x = m->position.x;
            m->position_out.z = m->position.z;
        } else {
            m->position_out.x = m->root_values[0].x;
            m->position_out.z = m->root_values[0].z;
        }
    }
    // The owner's angles are reported as they are when it controls the turn; otherwise the
    // animated root's angles are used, which may be those of an earlier pose.
    m->angles_out = (m->flags & RM_OWNER_ANGLES) ? m->angles : m->root_values[1];
    mtx_pop();
    // The hands close, open and grip as the upper half's motion says (its head's shapes),
    // unless the owner holds them.
    if (!(m->flags & RM_FIXED_HANDS))
        for (int hand : {0, 1}) rob_model_set_hand(hand, m, rob_body_hand_shape_upper(m->body, hand));
    // Must stay after the body update, since rob_model_body_level reads the request there.
    m->body_request = -1;

    rob_model_cull(m);
    // The probe has to run before the effects: the fade target is worked out from the contact
    // points and hits it stores.
    rob_model_probe_ground(m);
    rob_model_update_effects(m);
    if (m->held_item != m->held_item_applied) {
        // Clamped before it is stored, so an out-of-range value is applied once.
        m->held_item = m->held_item < 0 ? 0 : m->held_item > 7 ? 7 : m->held_item;
        m->held_item_applied = m->held_item;
        // Removes whatever is in group 3 before adding the new item, so two held items do not pile
        // up. Item 0 has no props row and leaves the hands empty.
        rob_model_remove_part(m, 3);
        if (const int type = kHeldItems[m->held_item]) {
            const uint32_t h = rob_model_push_part(m, type, -1);
            rob_act_setup(h, true, -1.0f);
            rob_act_update_motion(h, true, -1.0f);
        }
    }
    // Actions run after the pose and the probe, so they see this frame's bones, and an item
    // attached just above gets its first update here.
    for (int i = 0; i < m->action_count; ++i) rob_act_update(m->actions[i]);
    m->flags_prev = m->flags;
}

// Returns the requested body level only for a model that looks small, and 0, the default,
// otherwise.
int rob_model_body_level(const RobModel* m) {
    if (!m || (m->flags & RM_NEVER_CULLED) || m->body_request < 0) return 0;
    const float r = m->kind_row && m->kind_row->cull && m->kind_row->cull->bone != -1 ? m->kind_row->cull->radius : 0.0f;
    const float s = rob_model_view_size(m, {m->position.x, m->position.y + r, m->position.z}, r);
    // A view size of 12 gives 1 and 3 gives 2, and both allow the request; 40 gives 0. The -1 for
    // a missing camera is below 5, so it allows the request too.
    const int c = s < 5 ? 2 : s < 25 ? 1 : 0;
    // The stage's occluders are not consulted: an occluded model near the camera keeps level 0.
    return c > 0 ? m->body_request : 0;
}

// Returns -1 when there is no current camera. View class 1 is measured with camera 4, which is
// pushed only for this call.
float rob_model_view_size(const RobModel* m, const Vec3& world, float r) {
    if (!m) return -1.0f;
    const bool second = m->view_class == 1;
    if (second) camera_push(4);
    float s = -1.0f;
    if (const Camera* c = camera_table.current) {
        Mat4 v;
        std::memcpy(v.m, c->view, sizeof v.m);
        Vec3 p;
        mat_transform_point(v, world, p);
        const float centre[3] = {p.x, p.y, p.z};
        s = camera_sphere_visible(centre, r);
    }
    // Tests the same saved condition as the push, so the camera stack stays balanced even when no
    // camera was found.
    if (second) camera_pop();
    return s;
}

// Group 2 covers bits 2, 4 and 5, so the hands go with the arms; group 3 covers bits 3 and 6. Any
// other group from 0 to 6 is its own bit, and an unknown one changes nothing.
void rob_model_set_effect_slots(int group, RobModel* m, bool on) {
    if (!m) return;
    uint32_t bits = 0;
    if (group == 2)
        bits = 0x34;
    else if (group == 3)
        bits = 0x48;
    else if (group >= 0 && group <= 6)
        bits = 1u << group;
    m->effect_slots = on ? (m->effect_slots | bits) : (m->effect_slots & ~bits);
    // Bit 6 also decides whether the type 2 action follows the flash, so it is passed on after
    // each change.
    rob_act_set_follow_flash(rob_act_find_by_value(m, 2), (m->effect_slots >> 6) & 1);
}

// Returns 0 when the model is null, its list is full or the action cannot be created, so 0 is not
// a valid handle.
uint32_t rob_model_push_part(RobModel* m, int type, int argument) {
    if (!m || m->action_count >= ROB_ACTIONS_MAX) return 0;
    const RobActHandle h = rob_act_create(type, m, argument);
    if (!h) return 0;
    m->actions[m->action_count++] = h;
    const MotionBody* b = rob_body_fields(m->body);
    // An action added while the body has this bit set gets its mark toggled once at the start.
    if (b && (b->flags & 0x2000u)) rob_act_toggle_mark(h);
    return h;
}

// Destroys all actions, not just the last one. True even when there were none.
bool rob_model_pop_part(RobModel* m) {
    if (!m) return false;
    while (m->action_count > 0) remove_action_at(m, 0);
    return true;
}

// Compares the type in the props row, not the number given to rob_model_push_part: the held items
// are pushed as 232 to 481 and removed as group 3. Handles that no longer resolve are dropped as
// well.
bool rob_model_remove_part(RobModel* m, int group) {
    if (!m) return false;
    for (int i = 0; i < m->action_count;) {
        const RobPartAction* a = rob_act_get(m->actions[i]);
        // The index moves on only when nothing was removed, because a removal puts an untested
        // action at i.
        if (!a || a->props_row->type == group) remove_action_at(m, i);
        else ++i;
    }
    return true;
}

// Compares the value from rob_act_get_props, unlike rob_model_remove_part, which compares the
// row's type.
bool rob_model_remove_actions_of_type(RobModel* m, int type) {
    if (!m) return false;
    for (int i = 0; i < m->action_count;) {
        if (rob_act_get_props(m->actions[i]) == type) remove_action_at(m, i);
        else ++i;
    }
    return true;
}

// The first match in list order, or 0 for none. Removals reorder the list, so with several matches
// the one returned can change.
uint32_t rob_act_find_by_value(RobModel* m, int type) {
    if (!m) return 0;
    for (int i = 0; i < m->action_count; ++i)
        if (rob_act_get_props(m->actions[i]) == type) return m->actions[i];
    return 0;
}

uint32_t rob_model_find_melee_action(RobModel* m) {
    if (!m) return 0;
    for (int i = 0; i < m->action_count; ++i) {
        const RobPartAction* a = rob_act_get(m->actions[i]);
        if (a && a->props_row->kind == 1) return m->actions[i];
    }
    return 0;
}

uint32_t rob_model_find_weapon_action(RobModel* m) {
    if (!m) return 0;
    for (int i = 0; i < m->action_count; ++i)
        if (rob_act_is_weapon(rob_act_get(m->actions[i]))) return m->actions[i];
    return 0;
}

// Fills list from index first, so it can add to entries already there, and returns the next free
// index. No further action is started once 16 entries are in place.
int rob_model_locator_list(int first, RobModel* m, Mat4* list) {
    if (!m || !list) return first;
    int n = first;
    for (int i = 0; i < m->action_count && n <= 15; ++i) n = rob_act_collect_locators(m->actions[i], n, list);
    return n;
}

// Moves the group word's top 12 bits to bit 8 and bit 12 to bit 0: 0x01201000 becomes 0x1201. The
// slot is read from bits 10 to 12 of the props flags.
uint32_t rob_model_part_value(const RobPartAction* a) {
    if (!a || !a->owner || !a->props_row) return 0;
    const int slot = int((a->props_row->flags >> 10) & 7);
    const RobSwapGroup* g = rob_part_group(slot, a->owner->parts[slot]);
    return g ? ((g->word >> 20) << 8) | ((g->word >> 12) & 1) : 0;
}

// Each of the four slots is given as a pair of item numbers. A pair that does not resolve leaves
// its slot as it was and the others still apply.
uint32_t rob_model_setup_parts(RobModel* m, const uint16_t items[4][2]) {
    if (!m || !items) return 0;
    for (int s = 0; s < 4; ++s) {
        uint32_t row = 0, character = 0;
        if (!rob_parts_item_lookup(items[s][0], &row) || !rob_parts_item_lookup(items[s][1], &character)) continue;
        const int32_t part = rob_parts_model_id(row, int(character), false);
        if (part == -1) continue;
        rob_model_set_part(s, m, uint32_t(part));
        // Slot 3's pair also provides the part for slot 6, when there is one.
        if (s == 3) {
            const int32_t booster = rob_parts_model_id(row, int(character), true);
            if (booster != -1) rob_model_set_part(6, m, uint32_t(booster));
        }
    }
    // Hand parts depend on the arms in slot 2 and on the kind, so they are rebuilt once the slots
    // are settled.
    rob_model_set_hand(0, m, 0);
    rob_model_set_hand(1, m, 0);
    // Drops the old type 2 action first, leaving one after the push. The result is its handle, or
    // 0 if it could not be added.
    rob_model_remove_actions_of_type(m, 2);
    return rob_model_push_part(m, 2, -1);
}

// The kind is the top four bits of the part id: 0x30000000 gives 3. A pair that does not resolve
// gives 2.
int rob_model_kind_of_items(const uint16_t pair[2]) {
    uint32_t row = 0, character = 0;
    if (!pair || !rob_parts_item_lookup(pair[0], &row) || !rob_parts_item_lookup(pair[1], &character)) return 2;
    const int32_t part = rob_parts_model_id(row, int(character), false);
    return part == -1 ? 2 : int(uint32_t(part) >> 28);
}

// False when the body has no joint chains. The slot is passed on unchecked.
bool rob_model_chain_impulse(RobModel* m, int slot, const Vec3& impulse) {
    MotionBody* b = m ? rob_body_fields(m->body) : nullptr;
    if (!b || !b->chains) return false;
    jchain_apply_impulse(slot, impulse, b->chains);
    return true;
}

// Raises the level by half a step and holds it within 0..1, so two calls take it from 0 to full.
void rob_model_step_flash(RobModel* m) {
    if (m) m->flash.level = std::min(1.0f, std::max(0.0f, m->flash.level + 0.5f));
}

const Mat4* rob_model_world_root(const RobModel* m) {
    const MotionBody* b = m ? rob_body_fields(m->body) : nullptr;
    return b ? &b->world_root : nullptr;
}

void rob_model_task_init() {
    // Wipes the records without releasing bodies or actions, so no model may be in use at this
    // point.
    std::memset(static_cast<void*>(g_models), 0, sizeof g_models);
    rob_data_load();
    rob_common_part_load();
    rob_parts_data_load();
    rob_act_pool_init();
    rob_props_resolve_objects();
    motion_bodies_init();
    rob_model_lookup_emblems();
    g_task_ready = true;
    rob_attack_pose_build();
    rob_attack_data_load();
}

void rob_model_task_exit() {
    rob_attack_data_free();
    rob_attack_pose_free();
    // Destroying a model calls into the action and body pools, so this has to come before both are
    // freed.
    for (RobModel& m : g_models)
        if (m.in_use) rob_model_destroy(&m);
    rob_act_pool_free();
    motion_bodies_free_all();
    rob_parts_data_free();
    rob_common_part_free();
    rob_data_free();
    g_task_ready = false;
}

// Runs in pool order, so a model that reads another with a higher index sees its state from the
// previous update.
void rob_model_task_update() {
    for (RobModel& m : g_models)
        if (m.in_use) rob_model_update(&m);
}

void rob_model_task_draw() {
    for (RobModel& m : g_models) {
        if (!m.in_use) continue;
        // The push and pop give each model the same starting matrix, whatever the one before it
        // did to the top of the stack.
        mtx_push();
        rob_model_draw(&m);
        mtx_pop();
    }
}

// Does nothing if task 49 is already alive, which keeps a second call from wiping the pool.
// Initialisation is requested at once instead of being left to the task's next turn.
void rob_model_task_open() {
    if (task_is_alive(49)) return;
    TaskInfo* t = open_task_with(0, 49, 49, 7,
                                 {[](void*) { rob_model_task_init(); }, [](void*) { rob_model_task_update(); },
                                  [](void*) { rob_model_task_exit(); }, [](void*) { rob_model_task_draw(); }});
    if (!t) return;
    task_init_now(t);
}
