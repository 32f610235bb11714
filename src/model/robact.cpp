// Part actions: the pool, creation and destruction, the per-frame update (attachment,
// motions, look copied from the robot), drawing, requests and queries.
#include "model/robact.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/log.h"
#include "base/mtxstack.h"
#include "core/frametiming.h"
#include "model/material_step.h"
#include "model/model_imports.h"
#include "render/objdraw.h"
#include "model/props.h"
#include "model/robattack.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "core/gameflow.h"
#include "sound/sound.h"

namespace {

// Runs a fixed pool of part actions, the pieces of equipment attached to a robot, each reached
// through a handle that goes stale when its slot is reused. Creation fills a record, makes up to
// four scene-object instances (two pairs of two members) and starts the work of its kind. Each
// update copies the body's attachment matrices, runs the kind's own update, then passes motions,
// grip, colours and fades on to the instances; drawing is a separate call. Several requests only
// set flags that the next update reads and clears. The pool must be initialised first: without it
// creation returns 0 and every handle is refused.
std::unique_ptr<RobPartAction[]> g_pool;
// Kept equal to the number of records with RA_IN_USE set: raised at the end of creation, lowered
// at the end of destruction.
int g_live = 0;
// Replaces the fade-driven grip scale in mode 0, but only when it differs from 1 by at least 1e-5.
float g_node_scale = 1.0f;

constexpr int kChargeTimeWord = 57;  // the weapon table's charge time (frames)

// Indexed by the action's level, which rob_act_set_level clamps to 0..2.
const char* const kHold[4] = {"hold0", "hold1", "hold2", "hold0"};
const char* const kCharge[4] = {"charge0", "charge1", "charge2", "charge2"};
const char* const kCatch[3] = {"catch0", "catch1", "catch2"};
const char* const kShot[4] = {"shoot0", "shoot1", "shoot2", "shoot3"};

// The low 16 bits of a handle are the slot and the high 16 bits a generation. Handle 0x00030005 is
// slot 5, generation 3; once slot 5 is reused its record holds 0x00040005 and the old handle gives
// null. A freed slot is refused as well, because RA_IN_USE is clear.
RobPartAction* valid(RobActHandle h) {
    if (!g_pool || h == 0) return nullptr;
    const uint32_t slot = h & 0xFFFF;
    if (slot >= uint32_t(ROB_ACT_POOL)) return nullptr;
    RobPartAction& a = g_pool[slot];
    return (a.flags & RA_IN_USE) && a.handle == h ? &a : nullptr;
}

OsoHandle inst_of(const RobPartAction& a, int pair, int member) { return a.instances[pair * 2 + member]; }

// Replaces one bit field of the mode word. The value is masked first, so a large one cannot spill
// into neighbouring fields: mask 3, shift 16 and value 2 clear bits 16 and 17, then set bit 17.
void set_inst_mode(OsoInstance* inst, uint32_t mask, int shift, uint32_t value) {
    inst->mode = (inst->mode & ~(mask << shift)) | ((value & mask) << shift);
}

// The slot-12 node of a member takes the local position and rotation of another slot's node.
void grip_from_slot(OsoHandle h, int from_slot) {
    const int grip = oso_get_indexed_node(h, 12);
    if (!grip) return;
    // These zeros are written to the grip when the source slot has no node, so the grip then goes
    // to its local origin without rotation.
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    if (const int n = oso_get_indexed_node(h, from_slot)) oso_get_node_transform(n, h, &pos, &rot, nullptr);
    oso_set_node_transform(grip, h, &pos, &rot, nullptr);
}

// Instances land at index 2 * pair + member. An object id of 0 or a failed creation leaves that
// handle 0, which is why users of the array look the instance up before touching it.
void create_instances(RobPartAction& a) {
    const PropsDef& row = *a.props_row;
    for (int p = 0; p < 2; ++p)
        for (int m = 0; m < 2; ++m) {
            OsoObjectId id = row.objects[2 * p + m];
            ObjTexOverride list;
            bool has_list = false;
            const bool booster = row.type == 2 && p == 0 && m == 0;
            // The first member of a booster row takes its object from the owner's fitted part, not
            // from the row. Flag bits 10 to 12 give the part slot and bit 13 picks which booster:
            // flags 0x3800 mean slot 6, which 1. Without an owner this member gets no instance.
            if (booster) {
                id = 0;
                if (a.owner) {
                    const int slot = int((row.flags >> 10) & 7);
                    const int which = int((row.flags >> 13) & 1);
                    const int32_t b = rob_part_booster_id(a.owner->parts[slot], slot, which, &list);
                    id = b > 0 ? OsoObjectId(b) : 0;
                    has_list = list.count > 0;
                }
            }
            if (id == 0) continue;
            OsoDesc d;
            d.id = id;
            d.cull_size = -1.0f;
            const OsoHandle h = oso_create_desc(d);
            OsoInstance* inst = oso_get_instance(h);
            if (!inst) continue;
            a.instances[2 * p + m] = h;
            inst->flags |= OSO_NEVER_DRAWN | OSO_SKIP_STAGE_TEST;
            if (booster) {
                inst->flags &= ~OSO_LOOP;
                // The booster starts at rest at the beginning of a short, non-looping range. For
                // body type 1, rob_act_set_pose later changes only the speed, running this range
                // forwards or backwards.
                oso_set_motion_speed(h, 0);
                oso_set_motion_start(h, 0);
                oso_set_motion_end(h, 0.33f);
                inst->flags |= 0x800000u;
                if (has_list) {
                    OsoTexOverride o;
                    // The count is capped at six entries, while the copy below takes the full size
                    // of the destination array whatever the count is.
                    o.count = std::min<uint32_t>(list.count, 6);
                    std::memcpy(o.pair, list.pair, sizeof o.pair);
                    oso_set_texture_override(h, &o);
                }
            }
        }
}

// A matrix is replaced only when its pair is enabled, its slot is not 255 and the body returns
// one. Otherwise it keeps its last value, which is the identity set by init_record if it was never
// fetched.
void fetch_attach_matrices(RobPartAction& a) {
    if (!a.owner) return;
    for (int p = 0; p < 2; ++p) {
        const uint8_t* t = &a.props_row->attach[3 * p];
        if (!t[0]) continue;
        for (int k = 0; k < 2; ++k)
            if (t[1 + k] != 255)
                if (const Mat4* w = rob_body_world_matrix(a.owner->body, t[1 + k])) a.attach[2 * p + k] = *w;
    }
}

// The neutral fade controller.
OsoFade neutral_fade() {
    OsoFade f;
    f.requested = 0;
    f.current = 0;
    f.flag = 1;
    f.timer = 0;
    f.level = 1.0f;
    f.floor = 0;
    f.output = 1.0f;
    return f;
}

// Picks the motion for the current state, in order of priority: mounted (mode 1), then not held,
// then driven by an effect switch, then plain hold or action. The first case that applies returns,
// so requests meant for a later case stay flagged until that case is reached.
void motion_states(RobPartAction& a, const char* hold, bool restart, bool old_catch) {
    if (a.mode == 1) {
        if (!(a.flags & RA_WAS_SETUP)) rob_act_play(&a, "mount0", -1.0f, 1.0f, false, 0);
        return;
    }
    if (!(a.flags & RA_HELD)) return;
    RobEffectState& e = a.effect[0];
    if (e.switch_flags & 1) {
        const int step = e.step, prev = e.prev_step;
        // The catch motion ending also counts as a change. Without it, an action caught while the
        // step stays the same would not get its hold or charge motion afterwards.
        const bool catch_ended = old_catch && !(a.flags & RA_CATCH_CURRENT);
        if (step != prev || catch_ended) {
            if (step == 0) {
                if (a.flags & RA_CHARGING) {
                    // Leaving a charge forces the hold motion in with a blend of 30. The unforced
                    // call in the other branch waits until the instance is idle.
                    rob_act_play_pair(0, &a, hold, -1.0f, 1.0f, true, 30.0f);
                    a.flags &= ~RA_CHARGING;
                } else {
                    rob_act_play_pair(0, &a, hold, -1.0f, 1.0f, false, 0);
                }
            } else if (step >= 1 && step <= 3) {
                // An index outside 0..1010 reads weapon row 0 instead.
                const int row = e.weapon_index >= 0 && e.weapon_index <= 1010 ? e.weapon_index : 0;
                const float t = model_imports().weapon_float(row, kChargeTimeWord);
                // Gives the charge time in frames, and the call below divides by 60 for seconds. A
                // table value of 120 with charge_time 2 gives 60 frames, so the motion lasts 1
                // second. A charge_time of 0 skips the division.
                const float d = a.charge_time != 0 ? t / a.charge_time : t;
                // Tries the motion of the current step first and then the lower ones, so step 3
                // tries charge2, charge1 and charge0 and stops at the first that plays.
                for (int s = step; s >= 1; --s)
                    if (rob_act_play_pair(0, &a, kCharge[s - 1], d / 60.0f, 1.0f, true, 0)) break;
                a.flags |= RA_CHARGING;
            } else if (step == 4 && (a.flags & RA_CHARGING)) {
                rob_act_play_pair(0, &a, hold, -1.0f, 1.0f, true, 30.0f);
                a.flags &= ~RA_CHARGING;
            }
        }
        // While frozen, a forward-running motion of pair 0 is held where it is by setting its
        // speed to 0. Motions running backwards are left alone.
        if (step >= 1 && step <= 3 && (a.flags & RA_FREEZE_CHARGE))
            for (int m = 0; m < 2; ++m)
                if (oso_get_motion_speed(inst_of(a, 0, m)) > 0 && oso_get_instance(inst_of(a, 0, m)))
                    oso_set_motion_speed(inst_of(a, 0, m), 0);
        return;
    }
    // Outside action mode the hold motion is kept going, and restarted only after a level change.
    // In action mode a hold request wins over an action request made in the same frame and ends
    // the mode.
    if (!(a.flags & RA_ACTION_MODE)) {
        rob_act_play(&a, hold, -1.0f, 1.0f, restart, 0);
    } else if (a.flags & RA_HOLD_REQ) {
        rob_act_play(&a, hold, -1.0f, 1.0f, true, 0);
        a.flags &= ~(RA_ACTION_MODE | RA_HOLD_REQ);
    } else if (a.flags & RA_ACTION_REQ) {
        rob_act_play(&a, "action0", -1.0f, 1.0f, true, 0);
        // Cleared so that the forced action motion starts once and not again on every frame.
        a.flags &= ~RA_ACTION_REQ;
    }
}

// Compares this frame's setup request with the last one. A new request plays setup0 forwards, a
// continuing one shoot0, a dropped one setup0 backwards, and no request normal0. The two steady
// cases are unforced and wait for an idle instance. This runs after motion_states, so a forced
// setup0 here replaces what that chose.
void setup_motion(RobPartAction& a) {
    const bool req = a.flags & RA_SETUP_REQ, prev = a.flags & RA_SETUP_PREV;
    if (req && !prev) rob_act_play_pair(0, &a, "setup0", -1.0f, 1.0f, true, 0);
    else if (req) rob_act_play_pair(0, &a, "shoot0", -1.0f, 1.0f, false, 0);
    else if (prev) rob_act_play_pair(0, &a, "setup0", -1.0f, -1.0f, true, 0);
    else rob_act_play_pair(0, &a, "normal0", -1.0f, -1.0f, false, 0);
    a.flags = (a.flags & ~RA_SETUP_PREV) | (req ? uint32_t(RA_SETUP_PREV) : 0u);
    // The setup request lasts one update only, so it has to be raised again each frame to stay in
    // force. The level and grip requests are cleared here because their readers have already run
    // in this update.
    a.flags &= ~(RA_SETUP_REQ | RA_LEVEL_CHANGED | RA_GRIP_REQ);
}

// Packs two fields of the part group's word: bits 20 and up move to bit 8 and up, and bit 12
// becomes bit 0. A word of 0x00301000 gives 0x301. Without an owner or a group the result is 0,
// which turns the booster mark off.
uint32_t booster_part_value(const RobPartAction& a) {
    if (!a.owner) return 0;
    const int slot = int((a.props_row->flags >> 10) & 7);
    const RobSwapGroup* g = rob_part_group(slot, a.owner->parts[slot]);
    return g ? ((g->word >> 20) << 8) | ((g->word >> 12) & 1) : 0;
}

// The numbered steps depend on their order. Names are settled before the motions that use them,
// motions are chosen before the instances are advanced, and pair 1 is handled before pair 0
// because the grip of pair 0 reads a node of pair 1.
void sync_instances(RobPartAction& a) {
    const PropsDef& row = *a.props_row;
    RobModel* owner = a.owner;
    // 1. Grip scale.
    if (row.attach[3] && !(row.flags & PROPS_NO_GRIP_FADE)) {
        // The owner's upper-body speed scales the fade so that it keeps pace with the body's
        // motion. The sign of fade_speed comes from rob_act_update_motion: positive after a catch,
        // negative after a release.
        const float s = owner ? rob_body_speed_upper(owner->body) : 1.0f;
        a.fade = std::clamp(a.fade + rob_act_frame_step() * a.fade_speed * s, 0.0f, 1.0f);
        // Maps a fade of 0..1 to a scale of about 0.8..1.0, so a fade of 0.5 gives 0.9.
        float g = a.fade * 0.19999999f + 0.8f;
        if (a.mode == 0 && std::fabs(g_node_scale - 1.0f) >= 1e-5f) g = g_node_scale;
        for (int m = 0; m < 2; ++m) {
            const OsoHandle h = inst_of(a, 0, m);
            const int n = oso_get_indexed_node(h, 12);
            if (!n) continue;
            const Vec3 sc{g, g, g};
            oso_set_node_transform(n, h, nullptr, nullptr, &sc);
        }
    }
    // 2. Grip placement on request.
    if (a.flags & RA_GRIP_REQ) rob_act_place_grip(a, inst_of(a, 0, 0));
    // 3. Names.
    // Looked up by name once per instance and level, not every frame.
    const OsoHandle h00 = inst_of(a, 0, 0);
    const OsoInstance* i00 = oso_get_instance(h00);
    // Without a first instance names_for becomes 0, so the lookup is repeated on each update until
    // there is one.
    if (!i00 || a.names_for != h00 || a.names_level != a.level) {
        const char* hold = kHold[a.level];
        // A level without its own motion uses that of level 0.
        if (!oso_has_motion(h00, hold)) hold = "hold0";
        const char* catch_name = kCatch[a.level];
        if (!oso_has_motion(h00, catch_name)) catch_name = "catch0";
        a.hold_name = hold;
        a.catch_record = i00 ? oso_find_motion(i00, nullptr, catch_name) : nullptr;
        a.names_for = i00 ? h00 : 0;
        a.names_level = a.level;
    }
    const char* hold = a.hold_name;
    const bool restart = a.flags & RA_LEVEL_CHANGED;
    // Must be read before the flag is refreshed below, as motion_states compares the old and new
    // values to notice that the catch has ended.
    const bool old_catch = a.flags & RA_CATCH_CURRENT;
    // What oso_is_motion answers for the catch name.
    const bool catching = i00 && (i00->flags & OSO_PLAYING) && i00->motion && i00->motion == a.catch_record;
    a.flags = catching ? (a.flags | RA_CATCH_CURRENT) : (a.flags & ~RA_CATCH_CURRENT);
    // 4, 5. Motions.
    motion_states(a, hold, restart, old_catch);
    setup_motion(a);
    // 6. Booster mark.
    const bool b = row.type == 2 && booster_part_value(a) != 0;
    // 7. Flash block.
    bool has_block = false;
    OsoFade block = neutral_fade();
    if ((a.flags & RA_FOLLOW_FLASH) && owner) {
        // The owner's flash takes precedence over the action's own transparency. It counts as
        // active when it is requested with its flag set, or while its output is still away from 1.
        if ((owner->flash.requested && owner->flash.flag) || std::fabs(owner->flash.output - 1.0f) >= 1e-5f) {
            block.requested = owner->flash.requested;
            block.current = owner->flash.current;
            block.flag = owner->flash.flag;
            block.level = owner->flash.level;
            block.output = owner->flash.output;
            // During a flash the action's alpha replaces the flash output, so a half-faded piece
            // stays half faded.
            if (a.fade_alpha < 0.99999f) block.output = std::clamp(a.fade_alpha, 0.0f, 1.0f);
            has_block = true;
        } else if (a.fade_alpha < 0.99999f) {
            // With no flash running, the alpha is turned into a fade request of its own and
            // advanced once, so that the block is ready to hand to the instances.
            block.requested = 8;
            block.current = 0;
            block.flag = 1;
            block.level = std::clamp(a.fade_alpha, 0.0f, 1.0f);
            block.output = 1.0f;
            efc_fade_update(&block);
            has_block = true;
        }
    }
    // 8. Instances: pair 1, then pair 0.
    for (int p = 1; p >= 0; --p)
        for (int m = 0; m < 2; ++m) {
            const OsoHandle h = inst_of(a, p, m);
            OsoInstance* inst = oso_get_instance(h);
            if (!inst) continue;
            if (p == 0) {
                OsoHandle other = inst_of(a, 1, m);
                // When pair 1 has no second member, both members of pair 0 follow its first one,
                // through node slots 19 and 31.
                if (!other) other = inst_of(a, 1, 0);
                const int on = oso_get_indexed_node(other, m == 0 ? 19 : 31);
                const int grip = oso_get_indexed_node(h, 12);
                if (on && grip) {
                    OsoNode* gn = oso_get_node(grip, inst);
                    const OsoNode* onode = oso_get_node_matrix(on, other);
                    if (gn) {
                        // The grip node is hidden and shown together with the hidden channel of
                        // the pair 1 node.
                        const bool hidden = onode && (onode->flags & OSON_HIDDEN_CHANNEL);
                        gn->flags = hidden ? (gn->flags | OSON_HIDDEN) : (gn->flags & ~OSON_HIDDEN);
                        // Here the grip also takes over the world matrix of that node. If no node
                        // is returned, a zero matrix is set instead.
                        if ((row.flags & PROPS_GRIP_FOLLOWS) || a.mode == 1) {
                            Mat4 w;
                            if (onode) w = onode->world;
                            else mat_zero(w);
                            oso_set_node_matrix(h, grip, w);
                        }
                    }
                }
            }
            if ((row.flags & PROPS_PULSE) && owner) {
                inst->colour_anim = owner->pulse;
                inst->flags |= OSO_MATERIAL_HOOKS;
            }
            oso_show_node(inst, 0, (a.flags & RA_ROOT_SHOWN) && !(a.flags & RA_HIDE_ROOT));
            // Pair 1 stays on its own slots, attach[2] and attach[3]. Pair 0 moves with the mode:
            // member 1 uses attach[1] in mode 0 and attach[3] in mode 1.
            oso_set_node_matrix(h, 0, a.attach[m + 2 * (p == 1 ? 1 : a.mode)]);
            if (owner) {
                inst->colour[0] = owner->colour[0];
                inst->colour[1] = owner->colour[1];
                inst->colour[2] = owner->colour[2];
                // Only the alpha is scaled by the action; red, green and blue are the owner's.
                inst->colour[3] = a.alpha_factor * owner->colour[3];
                inst->extra_value = owner->emission;
                inst->brightness = owner->fade;
                // An owner value outside the field's range leaves the instance's current setting
                // as it is, here and for the view and render classes below.
                if (owner->light_set >= 0 && owner->light_set <= 255) set_inst_mode(inst, 0xFF, 0, uint32_t(owner->light_set));
                if (owner->view_class == 0 || owner->view_class == 1) set_inst_mode(inst, 3, 16, uint32_t(owner->view_class));
                inst->flags = (owner->flags & RM_EXTRAS) ? (inst->flags | OSO_SHADOW) : (inst->flags & ~OSO_SHADOW);
                if (owner->render_class >= 0 && owner->render_class <= 4)
                    set_inst_mode(inst, 7, 20, uint32_t(owner->render_class));
                inst->flags = (owner->flags & RM_OWN_ROBOT) ? (inst->flags | OSO_FEATURE_A) : (inst->flags & ~OSO_FEATURE_A);
                inst->flags = (owner->flags & 0x1000u) ? (inst->flags | 0x800u) : (inst->flags & ~0x800u);
                inst->force_translucent = 0;  // the models have no force-translucent state
            }
            // The neutral fade in the other branch matters: it removes the block of an earlier
            // frame once the flash or transparency is over.
            if (has_block) oso_set_fade(h, &block);
            else inst->fade = neutral_fade();
            inst->flags = b ? (inst->flags | OSO_ENV_TEXTURE) : (inst->flags & ~OSO_ENV_TEXTURE);
            oso_draw(h, -1.0f);
        }
}

// Sets the state anew so that nothing of the slot's previous user remains. It overwrites kind_work
// and the instance handles without releasing them, so it may only be used on a slot that
// rob_act_destroy has emptied or that was never used.
void init_record(RobPartAction& a, uint32_t handle, int props, RobModel* owner, int argument) {
    a.flags = 0x127;
    a.handle = handle;
    a.owner = owner;
    a.props = props;
    a.props_row = rob_props_row(props);
    a.mode = 0;
    a.fade = 1.0f;
    a.fade_speed = 0;
    a.alpha_factor = a.fade_alpha = a.charge_time = 1.0f;
    a.argument = argument;
    a.level = a.level_prev = 0;
    a.shot_frame = 0;
    for (OsoHandle& i : a.instances) i = 0;
    a.effect[0] = a.effect[1] = RobEffectState{};
    for (Mat4& m : a.attach) mat_identity(m);
    a.kind_work = nullptr;
    a.names_for = 0;
    // No level is -1, so the first update is sure to look the motion names up.
    a.names_level = -1;
}

}  // namespace

float rob_act_frame_step() { return frame_time_factor(); }

bool rob_act_pool_init() {
    if (!g_pool) g_pool.reset(new RobPartAction[ROB_ACT_POOL]);
    for (int i = 0; i < ROB_ACT_POOL; ++i) {
        g_pool[i] = RobPartAction{};
        // Seeds generation 1. The first creation in slot 0 raises it and returns 0x20000, and no
        // handle is ever 0.
        g_pool[i].handle = 0x10000u | uint32_t(i);
    }
    g_live = 0;
    g_node_scale = 1.0f;
    return true;
}

void rob_act_pool_free() {
    if (!g_pool) return;
    // Actions in use are destroyed one by one before the array goes, because the records hold only
    // handles to their instances and freeing the array would not release those.
    for (int i = 0; i < ROB_ACT_POOL; ++i)
        if (g_pool[i].flags & RA_IN_USE) rob_act_destroy(g_pool[i].handle);
    g_pool.reset();
    g_live = 0;
}

int rob_act_live_count() { return g_live; }
void rob_act_set_node_scale(float s) { g_node_scale = s; }
RobPartAction* rob_act_get(RobActHandle h) { return valid(h); }

// Returns 0 when there is no pool or no free slot. The props number is forced into the table
// rather than refused: 0 or a negative number becomes 1, and 900 becomes 851.
RobActHandle rob_act_create(int props, RobModel* owner, int argument) {
    if (!g_pool || g_live >= ROB_ACT_POOL) return 0;
    props = props < 2 ? 1 : props > PROPS_ROWS - 1 ? PROPS_ROWS - 1 : props;
    for (int i = 0; i < ROB_ACT_POOL; ++i) {
        RobPartAction& a = g_pool[i];
        if (a.flags & RA_IN_USE) continue;
        uint32_t gen = (a.handle >> 16) + 1;
        // The generation wraps from 0xFFFF to 1, skipping 0, as slot 0 with generation 0 would
        // give the handle that means no action.
        if ((a.handle >> 16) == 0xFFFF) gen = 1;
        init_record(a, gen << 16 | uint32_t(i), props, owner, argument);
        // Needs the row and owner just stored by init_record. The kind's creation comes last and
        // finds the instances in place.
        create_instances(a);
        rob_act_kind_create(a);
        ++g_live;
        return a.handle;
    }
    return 0;
}

void rob_act_destroy(RobActHandle h) {
    RobPartAction* a = valid(h);
    if (!a) return;
    // The kind is closed down first, while the handle is still valid and the instances still
    // exist. The record keeps its handle, from which the next creation in this slot derives a new
    // generation.
    rob_act_kind_destroy(*a);
    delete a->kind_work;
    a->kind_work = nullptr;
    a->flags &= ~RA_IN_USE;
    for (OsoHandle& i : a->instances) {
        if (OsoInstance* inst = oso_get_instance(i)) oso_free_instance(inst);
        i = 0;
    }
    --g_live;
}

bool rob_act_update(RobActHandle h) {
    RobPartAction* a = valid(h);
    if (!a || !(a->flags & RA_UPDATED)) return false;
    // Attachment matrices come first so that the kind's update and the instances work with this
    // frame's body pose.
    fetch_attach_matrices(*a);
    rob_act_kind_update(*a);
    sync_instances(*a);
    // The previous level and held state are stored last, so everything run during the update can
    // still compare them with the current values.
    a->level_prev = a->level;
    a->flags = (a->flags & RA_HELD) ? (a->flags | RA_HELD_PREV) : (a->flags & ~RA_HELD_PREV);
    return true;
}

// Force overrides only RA_DRAW_UNFORCED. An action that is switched invisible, has no owner, or is
// a booster on an owner with bit 6 of hidden_slots set is not drawn even then.
bool rob_act_draw(RobActHandle h, bool force) {
    RobPartAction* a = valid(h);
    if (!a || !(a->flags & RA_DRAWN) || !a->owner) return false;
    if (a->props_row->type == 2 && (a->owner->hidden_slots & 0x40)) return false;
    if (!force && !(a->flags & RA_DRAW_UNFORCED)) return false;
    for (OsoHandle i : a->instances)
        if (OsoInstance* inst = oso_get_instance(i)) {
            oso_draw_instance(inst);
            inst->flags |= OSO_NO_TASK_DRAW;
        }
    return true;
}

// Starts a motion on both members of one pair and tells whether any member took it. Unforced, a
// member that is already playing is left alone; a member that cannot play the name is skipped.
// Direction multiplies the speed, so -1 runs the motion backwards.
bool rob_act_play_pair(int pair, RobPartAction* a, const char* name, float duration, float direction, bool forced,
                       float blend) {
    if (!a || !name) return false;
    bool any = false;
    for (int m = 0; m < 2; ++m) {
        const OsoHandle h = inst_of(*a, pair, m);
        const OsoInstance* inst = oso_get_instance(h);
        if (!inst) continue;
        // What oso_is_motion_playing answers (asked of every action's pairs every frame).
        if (!forced && (inst->flags & OSO_PLAYING)) continue;
        if (!oso_play_motion(name, h, 0)) continue;
        const float len = oso_get_motion_length(h);
        // A duration near 0 plays at speed 1000, a positive one stretches the motion to fit, and a
        // negative one means normal speed. A length of 1 over a duration of 2 gives 0.5, or -0.5
        // when direction is -1.
        const float speed = std::fabs(duration) < 1e-5f ? 1000.0f : duration > 0 ? len / duration : 1.0f;
        oso_set_blend_time(h, blend);
        oso_restart_motion(h, speed * direction);
        any = true;
    }
    return any;
}

// Both pairs are started, but the result speaks for pair 1 only. Use rob_act_play_pair where it
// matters whether pair 0 played, as the charge motions do.
bool rob_act_play(RobPartAction* a, const char* name, float duration, float direction, bool forced, float blend) {
    rob_act_play_pair(0, a, name, duration, direction, forced, blend);
    return rob_act_play_pair(1, a, name, duration, direction, forced, blend);
}

// Catching and releasing share one motion, played forwards or backwards. The sign of the given
// duration is ignored.
void rob_act_update_motion(RobActHandle h, bool catch_it, float duration) {
    RobPartAction* a = valid(h);
    if (!a) return;
    const PropsDef& row = *a->props_row;
    duration = std::fabs(duration);
    if (catch_it) {
        // Catching ends the mounted state, which is the only place RA_WAS_SETUP is cleared after
        // creation in these functions.
        a->flags &= ~(RA_WAS_SETUP | RA_CHARGING);
        a->flags |= RA_HELD | RA_IN_HAND;
        if (row.attach[0]) {
            a->mode = 0;
            // The fade change per frame: a duration of 0.5 gives 30 frames and so 1/30. The lower
            // bound of 1 prevents a division by zero for durations shorter than a frame.
            a->fade_speed = duration < 1e-5f ? 1.0f : 1.0f / float(std::max(1, int(60.0f * duration)));
            for (int m = 0; m < 2; ++m) grip_from_slot(inst_of(*a, 0, m), 14);
            if (((row.flags & PROPS_CATCHABLE) && !(row.flags & PROPS_SETUP_SHOWS)) || (row.flags & PROPS_CATCH_SHOWS))
                a->flags |= RA_ROOT_SHOWN;
        }
    } else {
        a->flags &= ~(RA_HELD | RA_IN_HAND);
        // Only rows with pair 1 enabled shrink their grip on release, matching the condition under
        // which sync_instances applies the fade.
        if (row.attach[3])
            a->fade_speed = duration < 1e-5f ? -1.0f : -1.0f / float(std::max(1, int(60.0f * duration)));
    }
    const char* name = kCatch[a->level];
    if (!oso_has_motion(inst_of(*a, 0, 0), name)) name = "catch0";
    rob_act_play(a, name, duration, catch_it ? 1.0f : -1.0f, true, 0);
}

// Both directions select mode 1, so the piece sits on the pair 1 slots while setup0 runs either
// way. Ending the setup clears RA_SETUP but leaves RA_WAS_SETUP, which keeps motion_states from
// playing mount0 until a catch clears it.
void rob_act_setup(RobActHandle h, bool setup, float duration) {
    RobPartAction* a = valid(h);
    if (!a) return;
    const PropsDef& row = *a->props_row;
    if (setup) {
        a->flags |= RA_WAS_SETUP | RA_SETUP;
        if (row.attach[3]) {
            a->mode = 1;
            if (row.flags & PROPS_SETUP_SHOWS) a->flags |= RA_ROOT_SHOWN;
        }
    } else {
        a->flags &= ~RA_SETUP;
        if (row.attach[3]) {
            a->mode = 1;
            for (int m = 0; m < 2; ++m) {
                const OsoHandle ih = inst_of(*a, 0, m);
                if (!oso_get_instance(ih)) continue;
                grip_from_slot(ih, m == 0 ? 13 : 29);
                if (((row.flags & PROPS_CATCHABLE) && !(row.flags & PROPS_SETUP_SHOWS)) || (row.flags & PROPS_CATCH_SHOWS))
                    a->flags &= ~RA_ROOT_SHOWN;
                // Applied after the hiding test above: a single-use piece that is not catchable
                // and whose grip follows pair 1 is shown again if it was hidden.
                if (!(a->flags & RA_ROOT_SHOWN) && (row.flags & PROPS_SINGLE_USE) && !(row.flags & PROPS_CATCHABLE) &&
                    (row.flags & PROPS_GRIP_FOLLOWS))
                    a->flags |= RA_ROOT_SHOWN;
            }
        }
    }
    rob_act_play(a, "setup0", std::fabs(duration), setup ? 1.0f : -1.0f, true, 0);
}

void rob_act_catch_if_able(RobActHandle h, float duration) {
    if (RobPartAction* a = valid(h))
        if (a->props_row->flags & PROPS_CATCHABLE) rob_act_update_motion(h, true, duration);
}
void rob_act_setup_if_able(RobActHandle h, float duration) {
    if (RobPartAction* a = valid(h))
        if (a->props_row->flags & PROPS_CATCHABLE) rob_act_setup(h, true, duration);
}

void rob_act_shoot(RobActHandle h, int index, bool forward, float duration) {
    RobPartAction* a = valid(h);
    if (!a || index < 0 || index > 3 || !oso_get_instance(inst_of(*a, 0, 0))) return;
    // A single-use piece has no shot motion; firing it forwards just takes it out of the hand and
    // hides its root. The backward call changes nothing.
    if (a->props_row->flags & PROPS_SINGLE_USE) {
        if (forward) a->flags &= ~(RA_ROOT_SHOWN | RA_IN_HAND);
        return;
    }
    // Rows with PROPS_SHOT_NO_INTERRUPT play unforced, so a motion already running is allowed to
    // finish and the shot motion is not started.
    rob_act_play(a, kShot[index], duration, forward ? 1.0f : -1.0f, !(a->props_row->flags & PROPS_SHOT_NO_INTERRUPT), 0);
}

void rob_act_reload(RobActHandle h, const int32_t* cartridge, int a_word, int b_word, float duration,
                    bool no_cartridge) {
    RobPartAction* a = valid(h);
    if (!a) return;
    // The cartridge array must hold at least five words, since element 4 is read on its own. The
    // reload motion plays whether or not a cartridge is thrown out.
    if (cartridge && !no_cartridge) {
        EfcCartridgeArgs args;
        args.owner = a_word;
        args.arms = b_word;
        args.shot = 1;
        std::memcpy(args.port, cartridge, sizeof args.port);
        args.port5 = cartridge[4];
        args.delay = 5.0f;
        model_imports().spawn_cartridge(args);
    }
    rob_act_play(a, "reload0", duration, 1.0f, true, 0);
}

// Changes the pose of the first instance according to the owner's body type. Types other than 1
// and 2 return without recording the pose, as do a repeated pose and a missing instance.
void rob_act_set_pose(RobActHandle h, int pose, bool immediate) {
    RobPartAction* a = valid(h);
    if (!a || pose < 0 || pose > 4) return;
    const int cur = int((a->flags & RA_POSE_MASK) >> 12);
    const OsoHandle ih = inst_of(*a, 0, 0);
    if (pose == cur || !oso_get_instance(ih)) return;
    const int style = a->owner && a->owner->kind_row ? a->owner->kind_row->body_type : 0;
    if (style == 1) {
        // Body type 1 has a single motion run backwards for pose 0 and forwards for pose 1. For
        // poses 2 to 4 the motion is left as it is, though the pose is still recorded.
        static const float kSpeed[5] = {-1.0f, 1.0f, 0, 0, 0};
        if (kSpeed[pose] != 0) {
            const float s = kSpeed[pose] * (immediate ? 1000.0f : 1.0f);
            oso_set_motion_speed(ih, s);
            if (!oso_is_motion_playing(ih)) oso_restart_motion(ih, s);
        }
    } else if (style == 2) {
        // A landing motion is allowed to finish. The requested pose is not stored in that case, so
        // the caller has to ask again.
        if (cur == 4 && oso_is_motion_playing(ih)) return;
        oso_set_blend_time(ih, immediate ? 0.0f : 10.0f);
        oso_stop_looping(ih);
        static const char* const kPose[5] = {nullptr, "dash0", "reverse0", "drop0", "landing0"};
        if (pose > 0) {
            const float s = immediate ? 1000.0f : 1.0f;
            if (oso_play_motion(kPose[pose], ih, s)) oso_restart_motion(ih, s);
        } else {
            // Pose 0 has no motion of its own: the current one is pinned to a range of 0..0 at
            // speed 0.
            oso_set_motion_speed(ih, 0);
            oso_set_motion_start(ih, 0);
            oso_set_motion_end(ih, 0);
            oso_restart_motion(ih, 0);
        }
    } else {
        return;
    }
    a->flags = (a->flags & ~RA_POSE_MASK) | (uint32_t(pose) << 12);
}

bool rob_act_set_level(int level, RobActHandle h) {
    RobPartAction* a = valid(h);
    if (!a) return false;
    a->level = std::clamp(level, 0, 2);
    // Set even when the level is the same as before, so each call makes the next update restart
    // the plain hold motion.
    a->flags |= RA_LEVEL_CHANGED;
    return true;
}

void rob_act_request_grip(RobActHandle h) {
    if (RobPartAction* a = valid(h)) a->flags |= RA_GRIP_REQ;
}
void rob_act_set_visible(RobActHandle h, bool on) {
    if (RobPartAction* a = valid(h)) a->flags = on ? (a->flags | RA_DRAWN) : (a->flags & ~RA_DRAWN);
}
void rob_act_toggle_mark(RobActHandle h) {
    if (RobPartAction* a = valid(h)) a->flags ^= RA_MARK;
}
void rob_act_set_follow_flash(RobActHandle h, bool on) {
    if (RobPartAction* a = valid(h)) a->flags = on ? (a->flags | RA_FOLLOW_FLASH) : (a->flags & ~RA_FOLLOW_FLASH);
}
void rob_act_set_setup_request(RobActHandle h) {
    if (RobPartAction* a = valid(h)) a->flags |= RA_SETUP_REQ;
}

// Collects the effect nodes of each member of pair 0 and passes them to the effect switch, which
// works on that member's effect state. motion_states later reads the state of member 0 to choose
// the charge motions.
void rob_act_effect_callback(RobActHandle h, const RobEffectCallbackState& state) {
    RobPartAction* a = valid(h);
    if (!a) return;
    for (int m = 0; m < 2; ++m) {
        const OsoHandle ih = inst_of(*a, 0, m);
        if (!oso_get_instance(ih)) continue;
        RobEffectSwitchRequest req;
        // List 0 takes node slots 60 and 61, list 1 takes 62 and 63. The count advances only on a
        // hit, so a lone node from slot 61 is stored at position 0.
        for (int list = 0; list < 2; ++list)
            for (int s = 0; s < 2; ++s)
                if (oso_get_node_by_index(&req.nodes[list][req.node_count[list]], ih, 60 + 2 * list + s))
                    ++req.node_count[list];
        // This leaves the function, not just the loop pass, so a first member without nodes or
        // option 1 also ends the call for the second.
        if (req.node_count[0] == 0 && req.node_count[1] == 0 && state.options[1] == 0) return;
        req.step = std::clamp(state.step, 0, 4);
        req.target = state.target;
        req.effect_row = state.effect_row;
        req.freeze = state.freeze;
        std::memcpy(req.options, state.options, 3);
        a->flags = state.freeze ? (a->flags | RA_FREEZE_CHARGE) : (a->flags & ~RA_FREEZE_CHARGE);
        model_imports().effect_switch(req, a->effect[m]);
    }
}

int rob_act_get_props(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a ? a->props : 0;
}
OsoHandle rob_act_get_instance(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a ? a->instances[0] : 0;
}
bool rob_act_is_visible(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->flags & RA_DRAWN);
}
bool rob_act_is_held(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->flags & RA_HELD);
}
bool rob_act_is_setup(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->flags & RA_SETUP);
}
bool rob_act_was_setup(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->flags & RA_WAS_SETUP);
}
bool rob_act_is_in_hand(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->flags & RA_IN_HAND);
}
bool rob_act_is_catchable(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->props_row->flags & PROPS_CATCHABLE) && !(a->props_row->flags & PROPS_GRIP_FOLLOWS);
}
// Answers whether a charge is under way, not whether any motion is running.
bool rob_act_is_playing(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a && (a->flags & RA_CHARGING);
}
// Slots of 255 do not count, so the result is 0, 1 or 2.
int rob_act_count_hand_nodes(RobActHandle h) {
    const RobPartAction* a = valid(h);
    if (!a || !a->props_row->attach[0]) return 0;
    return (a->props_row->attach[1] != 255) + (a->props_row->attach[2] != 255);
}
int rob_act_count_muzzles(RobActHandle h) {
    const RobPartAction* a = valid(h);
    return a ? oso_count_preset_nodes(0, a->instances[0]) + oso_count_preset_nodes(0, a->instances[1]) : 0;
}

bool rob_act_get_base_matrix(Mat4* out, RobActHandle h) {
    RobPartAction* a = valid(h);
    if (!a || !out) return false;
    // Prefers the grip node; a piece without one falls back to the first attachment matrix of the
    // current mode.
    if (oso_get_node_by_index(out, a->instances[0], 12)) return true;
    *out = a->attach[2 * a->mode];
    return true;
}

namespace {
// Walks the preset nodes of a table over pair 0 member 0, then member 1.
bool preset_walk(const RobPartAction& a, int table, int index, Mat4* out) {
    // The index runs on across both members. If member 0 has two nodes, index 3 becomes index 1 of
    // member 1.
    for (int m = 0; m < 2; ++m) {
        const int n = oso_count_preset_nodes(table, a.instances[m]);
        if (index < n) return oso_get_preset_node(table, out, index, nullptr, a.instances[m]) != 0;
        index -= n;
    }
    return false;
}
const Mat4* body_slot(const RobPartAction& a, int slot) {
    return a.owner ? rob_body_world_matrix(a.owner->body, slot) : nullptr;
}
}  // namespace

// Tries the most exact source first. Single-use and aimed rows use the attack pose; the others use
// the numbered muzzle nodes and then node slot 16. The base matrix is the last resort for both.
bool rob_act_get_muzzle_matrix(RobActHandle h, int index, Mat4* out) {
    RobPartAction* a = valid(h);
    if (!a || !out) return false;
    if (a->props_row->flags & (PROPS_SINGLE_USE | PROPS_AIMED)) {
        if (rob_act_aimed_muzzle(*a, out)) return true;
    } else {
        if (preset_walk(*a, 0, index, out)) return true;
        if (oso_get_node_by_index(out, a->instances[0], 16)) return true;
    }
    return rob_act_get_base_matrix(out, h);
}

bool rob_act_get_muzzle_frame(RobActHandle h, int index, Mat4* out) {
    RobPartAction* a = valid(h);
    if (!a || !out) return false;
    if (oso_get_preset_node(1, out, index, nullptr, a->instances[0])) return true;
    const Mat4* s2 = body_slot(*a, 2);
    if ((a->props_row->flags & PROPS_AIMED) && rob_act_aimed_muzzle(*a, out)) {
        // The aimed direction is kept, but the origin moves to body slot 2 when the body provides
        // it.
        if (s2) {
            out->m[3] = s2->m[3];
            out->m[7] = s2->m[7];
            out->m[11] = s2->m[11];
        }
        return true;
    }
    Mat4 node;
    if (!(a->props_row->flags & PROPS_SINGLE_USE) && preset_walk(*a, 0, index, &node)) {
        // A frame at body slot 2 looking along the node's forward axis.
        const Vec3 eye = s2 ? Vec3{s2->m[3], s2->m[7], s2->m[11]} : Vec3{node.m[3], node.m[7], node.m[11]};
        Vec3 f{node.m[2], node.m[6], node.m[10]};
        vec_normalize(f);
        Vec3 up{0, 1, 0};
        // When the forward axis is almost vertical, its cross product with the up vector would be
        // close to zero, so the x axis serves as up instead.
        if (std::fabs(vec3_dot(f, up)) > 0.999f) up = {1, 0, 0};
        Vec3 x = vec3_cross(up, f);
        vec_normalize(x);
        const Vec3 y = vec3_cross(f, x);
        // The columns are the side, up and forward axes and the eye, which puts the position in
        // elements 3, 7 and 11.
        const float m[16] = {x.x, y.x, f.x, eye.x, x.y, y.y, f.y, eye.y, x.z, y.z, f.z, eye.z, 0, 0, 0, 1};
        std::memcpy(out->m, m, sizeof m);
        return true;
    }
    // With neither pose nor node, the frame is that of a body slot chosen by the row's first hand
    // slot: 10 or 28 selects slot 4, anything else slot 5.
    const int slot = (a->props_row->attach[1] == 10 || a->props_row->attach[1] == 28) ? 4 : 5;
    if (const Mat4* s = body_slot(*a, slot)) {
        *out = *s;
        return true;
    }
    return false;
}

bool rob_act_get_locator(RobActHandle h, int index, Mat4* out) {
    RobPartAction* a = valid(h);
    return a && out && preset_walk(*a, 2, index, out);
}

bool rob_act_get_node_matrix(RobActHandle h, int node, Mat4* out) {
    const RobPartAction* a = valid(h);
    return a && out && node >= 0 && node <= 1 && preset_walk(*a, 0, node, out);
}

bool rob_act_has_indexed_node(RobActHandle h, int slot) {
    const RobPartAction* a = valid(h);
    return a && slot >= 0 && slot < 64 && oso_get_indexed_node(a->instances[0], slot) != 0;
}

bool rob_act_indexed_node_query(RobActHandle h, int member, int slot, Mat4* out) {
    const RobPartAction* a = valid(h);
    if (!a || member < 0 || member > 1) return false;
    return oso_get_node_by_index(out, a->instances[member], slot) != 0;
}

// Appends behind the matrices already in the array and returns the new total, so calls for several
// actions can be chained. Nothing is written at index 16 or beyond, and an action that does not
// qualify returns the count unchanged.
int rob_act_collect_locators(RobActHandle h, int count, Mat4* out) {
    const RobPartAction* a = valid(h);
    if (!a || !out || !(a->props_row->flags & PROPS_PULSE) || !(a->flags & RA_DRAWN)) return count;
    for (int slot : {56, 57, 58, 59, 54, 55}) {
        if (count >= 16) break;
        if (oso_get_node_by_index(&out[count], a->instances[0], slot)) ++count;
    }
    return count;
}

// ---- shared operations of the kinds ----

// Part-action sounds are heard within 80 units; a cut-scene silences them.
void* rob_act_play_sound(int32_t cue, const Vec3& at, bool looping) {
    const bool scene = game_cutscene_playing();
    if (!looping) {
        if (!scene) snd_se_play_at(cue, &at, 80.0f, 1.0f, 0.0f, false);
        return nullptr;
    }
    SoundRequest* r = snd_se_request(cue, 1.0f, 0, 0.0f, 0.0f);
    if (!r) return nullptr;
    // This hold is balanced by rob_act_release_sound, which the receiver of the returned pointer
    // must call.
    snd_handle_hold(r);
    // During a cut-scene a looping sound is started at volume 0 rather than dropped, so its owner
    // can raise it afterwards through rob_act_place_sound.
    rob_act_place_sound(r, at, scene ? 0.0f : 1.0f);
    return r;
}

void rob_act_place_sound(void* node, const Vec3& at, float volume) {
    if (node) snd_handle_set_position(&at, 80.0f, static_cast<SoundRequest*>(node), volume, 0.0f);
}

void rob_act_release_sound(void** slot) {
    if (!slot || !*slot) return;
    auto* r = static_cast<SoundRequest*>(*slot);
    // The caller's slot is nulled after the release, which makes a second call do nothing.
    snd_handle_release(&r);
    *slot = nullptr;
}

void rob_act_place_grip(RobPartAction& a, OsoHandle inst) {
    const int n = oso_find_node_exact(inst, "GRIP");
    const Mat4* s = body_slot(a, 11);
    if (!n || !s) return;
    Vec3 p;
    // Puts the grip 0.22 along the x axis of body slot 11.
    mat_transform_point(*s, {0.22f, 0, 0}, p);
    oso_set_node_pos_rot(n, inst, &p, nullptr);
}

// The two tables are read in parallel: props row 511 asks about weapon 605 with the last argument
// true, and row 476 about weapon 557 with it false. Any other row is not firing.
bool rob_act_player_firing(const RobPartAction& a) {
    static const int kRows[4] = {476, 477, 511, 519};
    static const int kWeapon[4] = {557, 558, 605, 603};
    for (int i = 0; i < 4; ++i)
        if (a.props == kRows[i])
            return model_imports().player_firing(a.argument, kWeapon[i], i >= 2);
    return false;
}

// Derives the muzzle from the attack pose for the owner's current upper-body motion and frame. The
// pose's offset and angles are applied to body slot 27. It fails when the motion has no such pose,
// and callers then use another source.
bool rob_act_aimed_muzzle(RobPartAction& a, Mat4* out) {
    if (!a.owner || !out) return false;
    const int body = a.owner->body;
    const uint32_t motion = uint32_t(rob_body_motion_upper(body));
    const float frame = rob_body_frame_upper(body);
    Vec3 pos, ang;
    float pose_frame = 0;
    if (!rob_attack_pose_find(motion, &pos, frame, &pose_frame, &ang)) return false;
    const Mat4* s27 = rob_body_world_matrix(body, 27);
    if (!s27) return false;
    Mat4 m = *s27;
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, ang.x, ang.y, ang.z);
    Mat4 grip;
    if (!((a.props_row->flags & PROPS_AIMED) && oso_get_node_by_index(&grip, a.instances[0], 12)))
        rob_act_get_base_matrix(&grip, a.handle);
    // The grip's own placement relative to the hand, applied under the aimed hand.
    Mat4 hand_inv;
    mat_copy(a.attach[2 * a.mode], hand_inv);
    Mat4 rel;
    mat_identity(rel);
    // Only positions are subtracted, so rel is a pure translation without rotation: a grip at x
    // 1.5 with the hand at x 1.2 gives 0.3.
    rel.m[3] = grip.m[3] - hand_inv.m[3];
    rel.m[7] = grip.m[7] - hand_inv.m[7];
    rel.m[11] = grip.m[11] - hand_inv.m[11];
    mat_mul(m, rel, *out);
    return true;
}

// Any value of which other than 0 selects the second cue: weapon 775 gives 67146 for 0 and 67197
// for 1. A weapon outside the table gives -1.
int rob_act_sound_for(int weapon_id, int which) {
    static const int kTable[7][3] = {{499, 66680, 66679}, {500, 66680, 66679}, {501, 66680, 66679},
                                     {726, 66680, 66679}, {775, 67146, 67197}, {776, 67146, 67197},
                                     {777, 67146, 67197}};
    for (const auto& t : kTable)
        if (t[0] == weapon_id) return which == 0 ? t[1] : t[2];
    return -1;
}

int32_t rob_act_effect_of(int effect_id, int word) {
    effect_id = std::clamp(effect_id, 0, 1011);
    return model_imports().effect_row_word(effect_id, word);
}

void rob_act_bind_effect(OsoHandle inst, int node, int32_t effect, const uint8_t flags[4], int value) {
    if (!node) return;
    // A negative effect number removes the locator from the node.
    if (effect < 0) {
        oso_set_effect_locator(node, inst, nullptr, 0);
        return;
    }
    // The 24-byte locator record: effect, four floats, four flag bytes.
    float rec[6];
    const float f[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Copies the integer's bytes as they are. Assigning it to the float array would convert the
    // number and change the stored bits.
    std::memcpy(&rec[0], &effect, 4);
    std::memcpy(&rec[1], f, 16);
    std::memcpy(&rec[5], flags, 4);
    oso_set_effect_locator(node, inst, rec, value);
}

// The melee tests read a weapon's blade as base and tip samples (list 0's two nodes) with
// the upper control's attack values as thickness behind, in front and the tip's radius, in
// hundredths of a unit.
namespace {
// The sweep handed out points into this one array, so its samples hold only until the next
// successful call.
RobBladeSample g_blade[4];
}  // namespace

bool rob_act_blade_for_hits(const RobModel* m, int key, RobBladeSweep* out) {
    const uint32_t h = rob_model_find_weapon_action(const_cast<RobModel*>(m));
    RobBladeSweepOut s;
    if (!h || !out || !rob_act_get_blade_sweep(h, key, &s)) return false;
    // Capped at the size of the shared array.
    const int n = std::min(s.count, 4);
    for (int i = 0; i < n; ++i) g_blade[i] = {s.samples[i].pos[0], s.samples[i].pos[1]};
    out->count = n;
    out->samples = g_blade;
    // An attack value of 25 becomes 0.25 units.
    out->back = float(s.attack[0]) * 0.01f;
    out->front = float(s.attack[1]) * 0.01f;
    out->tip_radius = float(s.attack[2]) * 0.01f;
    return true;
}
