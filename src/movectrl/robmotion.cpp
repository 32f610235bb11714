// Robot motion state: construction, reset, links and the small queries.
#include "movectrl/robmotion.h"

#include "arms/arms.h"
#include "arms/armstable.h"
#include "model/props.h"
#include "model/robact.h"
#include "movectrl/seqmot.h"

namespace {

// One row per weapon link, indexed by link number. Construction copies both values into the link;
// arms_id is what a link without a unit cell reports as its weapon.
struct LinkRow {
    int arms_id, kind;
};
// Links 0..3 hold the player's main unit by slot; 4 and 6 the built-in and pose units;
// 5 built-in unit B; 7 the carried item.
const LinkRow kLinks[8] = {{1011, 1}, {1011, 1}, {1011, 1}, {1011, 1}, {81, 3}, {351, 6}, {81, 3}, {1011, 0}};

// Indexed by RobMotion::special_arms, 0..5. Index 2 gives 355, while 0, 1 and 4 give 1011 outright
// rather than falling through to the active link.
const int kSpecialArms[6] = {1011, 1011, 355, 575, 1011, 574};

// Puts every field back to its default except the units, links, owner and special arms, which are
// copied out first and restored afterwards. The whole struct is overwritten, so a new field that
// must survive a reset has to be added to both the saving and the restoring half.
void init_values(RobMotion& m) {
    const ArmsUnit* main_unit = m.main_unit;
    const ArmsUnit* second = m.second_handle;
    ArmsLink links[8];
    for (int i = 0; i < 8; ++i) links[i] = m.links[i];
    const int special = m.special_arms;
    const int owner = m.owner_player;
    ArmsUnit* dual[4][2];
    ArmsUnit* body[2][12];
    ArmsUnit* body2[12];
    ArmsUnit* pose = m.pose_unit;
    ArmsUnit* const builtin[2] = {m.builtin_a, m.builtin_b};
    for (int i = 0; i < 4; ++i) dual[i][0] = m.dual_units[i][0], dual[i][1] = m.dual_units[i][1];
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 12; ++i) body[g][i] = m.body_units[g][i];
    for (int i = 0; i < 12; ++i) body2[i] = m.body_units2[i];
    // From here until the restores below, the locals are the only record of the unit pointers.
    m = RobMotion{};
    for (int i = 0; i < 4; ++i) m.dual_units[i][0] = dual[i][0], m.dual_units[i][1] = dual[i][1];
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 12; ++i) m.body_units[g][i] = body[g][i];
    for (int i = 0; i < 12; ++i) m.body_units2[i] = body2[i];
    m.pose_unit = pose;
    m.builtin_a = builtin[0], m.builtin_b = builtin[1];
    m.owner_player = owner;
    m.main_unit = const_cast<ArmsUnit*>(main_unit);
    m.second_handle = const_cast<ArmsUnit*>(second);
    for (int i = 0; i < 8; ++i) m.links[i] = links[i];
    m.special_arms = special;
}

}  // namespace

int robmotion_slot_arms_id(const ArmsUnit* u, int slot) {
    if (!u || slot < 0 || slot >= u->slot_count) return ARMS_NONE;
    return u->slots[slot].arms_id;
}
int robmotion_current_slot(const ArmsUnit* u) { return u ? u->current_slot : -1; }
int robmotion_slot_count(const ArmsUnit* u) { return u ? u->slot_count : 0; }
int robmotion_current_variant(const ArmsUnit* u) {
    return u && u->current ? arms_level_variant(u->current->charge_level) : 0;
}
int robmotion_level_count(const ArmsUnit* u) { return u ? arms_unit_level_count(*u) : 0; }
// Where the slot's part model rests while not in the hands (its second attachment pair's
// first slot, else its second), which picks the motions' hold variant; 31 none.
int robmotion_hold_kind(const ArmsUnit* u, int slot) {
    // The slot must lie within both the unit's own count and the fixed array size before its model
    // is read.
    if (!u || slot < 0 || slot >= u->slot_count || slot >= ARMS_UNIT_SLOTS) return 31;
    const RobPartAction* a = rob_act_get(u->slots[slot].model);
    if (!a || !a->props_row) return 31;
    // 255 marks an unused attachment entry, so 0 is a valid answer. With entries 4 and 5 holding
    // 255 and 9, the result is 9.
    for (int i = 4; i <= 5; ++i)
        if (a->props_row->attach[i] != 255) return a->props_row->attach[i];
    return 31;
}

void robmotion_construct(RobMotion& m, ArmsUnit* main_unit, ArmsUnit* second_handle) {
    // Units from an earlier construction must be released before the assignment below clears the
    // pointers to them.
    robmotion_release_units(m);
    m = RobMotion{};
    m.main_unit = main_unit;
    m.second_handle = second_handle;
    for (int i = 0; i < 8; ++i) {
        ArmsLink& l = m.links[i];
        l.index = i;
        l.arms_id = kLinks[i].arms_id;
        l.kind = kLinks[i].kind;
        // Links 0..3 are pinned to one slot each; -1 makes the others follow their unit's current
        // slot.
        l.slot = i < 4 ? i : -1;
        l.has_cell = true;
        l.unit = i < 4 ? main_unit : (i == 7 ? second_handle : nullptr);
    }
    // The body's units fill the cells of links 4..6 (empty while the arms task refuses them).
    robmotion_create_builtin_units(m);
    robmotion_create_pose_unit(m);
    m.cur_link = 0;
}

// Returns to sequence 0 with link 0 selected. last_arms also falls back to -1, so the next arms
// comparison starts afresh.
void robmotion_reset(RobMotion& m) {
    init_values(m);
    m.lower_seq = m.upper_seq = 0;
    m.cur_link = m.active_link = 0;
    m.next_link = m.alt_link = -1;
    m.motion_flags = 0;
}

void robmotion_setup_state(RobMotion& m) {
    m.state2 = m.state = 0;
    m.lower_phase = m.upper_phase = m.next_lower_phase = m.next_upper_phase = m.phase_requests = 0;
    m.lower_variant = m.next_lower_variant = m.upper_variant = m.next_upper_variant = -1;
    m.sub_variant = m.sub_variant_prev = -1;
    m.index3 = -1;
    m.channel_motion = -1;
    m.hit_flags = m.follow_flags = 0;
    m.hit_timer = 0;
    // Both halves start on sequence 1, with 0 as the next sequence meaning none is waiting.
    m.lower_seq = m.upper_seq = 1;
    m.next_lower_seq = m.next_upper_seq = 0;
    m.jump_kind = 1;
    m.upper_speed = m.lower_speed = 1;
    for (float& f : m.part_factors) f = 1;
    m.jump_power = 1;
    m.model_values[0] = m.model_values[1] = 1;
    m.type20_speed = 1;
    m.model_vectors[0] = m.model_vectors[1] = Vec3{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        m.channel_kind[i] = 0;
        m.channel_len[i] = -1;
        m.channel_frame[i] = 0;
    }
    // Clears bit 0 alone; the other motion flags carry over.
    m.motion_flags &= ~1u;
    m.motion_rate = m.second_rate = m.upper_rate = 1;
    const int slot = m.main_unit ? robmotion_current_slot(m.main_unit) : -1;
    // Only slots 0..3 have a link of their own, so no unit, no slot or a slot of 4 and above
    // selects link 0.
    m.cur_link = m.active_link = (slot >= 0 && slot < 4) ? slot : 0;
    m.next_link = m.alt_link = -1;
}

int arms_link_arms_id(const RobMotion& m, int link) {
    if (link < 0 || link > 7) return ARMS_NONE;
    const ArmsLink& l = m.links[link];
    if (!l.has_cell) return l.arms_id;
    if (!l.unit) return ARMS_NONE;
    int slot = l.slot;
    // A pinned slot the unit lacks falls back to the current one: link 3 on a unit with two slots
    // and current slot 1 reports slot 1's weapon.
    if (slot < 0 || slot >= robmotion_slot_count(l.unit)) slot = robmotion_current_slot(l.unit);
    return slot < 0 ? ARMS_NONE : robmotion_slot_arms_id(l.unit, slot);
}

int arms_link_arms_type(const RobMotion& m, int link) {
    if (link < 0 || link > 7) return -1;
    const ArmsLink& l = m.links[link];
    if (l.has_cell && !l.unit) return -1;
    const int id = arms_link_arms_id(m, link);
    // Checked before the record lookup, so a missing weapon answers -1 instead of some record's
    // group.
    if (l.has_cell && id == ARMS_NONE) return -1;  // the slot is missing
    return get_arms_record(id, false).group;
}

// Order of precedence: the override, then the special arms table, then the active link. An
// override of ARMS_NONE counts as unset.
int robmotion_arms_id(const RobMotion& m) {
    if (m.arms_override >= 0 && m.arms_override != ARMS_NONE) return m.arms_override;
    if (m.special_arms >= 0 && m.special_arms <= 5) return kSpecialArms[m.special_arms];
    return arms_link_arms_id(m, m.active_link);
}

bool robmotion_arms_changed(const RobMotion& m) { return robmotion_arms_id(m) != m.last_arms; }

int robmotion_hold_kind(const RobMotion& m) {
    if (m.active_link < 0 || m.active_link > 7) return 31;
    const ArmsLink& l = m.links[m.active_link];
    if (!l.has_cell || !l.unit) return 31;
    int slot = l.slot;
    if (slot < 0 || slot >= robmotion_slot_count(l.unit)) slot = robmotion_current_slot(l.unit);
    return slot < 0 ? 31 : robmotion_hold_kind(l.unit, slot);
}

// A latched direction of 0 still wins, since only negative values mean unset. The result is
// negative when neither is set.
int robmotion_dir_class(const RobMotion& m) { return m.move_dir_latched >= 0 ? m.move_dir_latched : m.move_dir_prev; }

// Goes by cur_link, not the active_link used for the arms id. A link with an empty cell returns
// null and does not fall back to the main unit.
ArmsUnit* robmotion_unit_holder(const RobMotion& m) {
    if (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].has_cell) return m.links[m.cur_link].unit;
    return m.main_unit;
}

// Moves both link indexes together and drops a pending next_link; alt_link is untouched. An index
// out of range changes nothing.
void robmotion_select_link(RobMotion& m, int index) {
    if (index < 0 || index > 7) return;
    m.cur_link = m.active_link = index;
    m.next_link = -1;
}


const MotionSeqInfo& robmotion_info(const RobMotion& m, bool upper) { return seqinfo(upper ? m.upper_seq : m.lower_seq); }
int robmotion_action_type(const RobMotion& m, bool upper) { return robmotion_info(m, upper).action_type; }
int robmotion_move_class(const RobMotion& m, bool upper) { return robmotion_info(m, upper).move_class; }
int robmotion_posture(const RobMotion& m, bool upper) { return robmotion_info(m, upper).posture; }

// Directional variants sit directly after their base sequence, so base 41 with direction 3 plays
// 44. Direction 0 or a negative one plays the base itself.
int seqmot_variant_offset(uint32_t seq, const RobMotion& m) {
    if (seq == 0) return 0;
    const MotionSeqInfo& i = seqinfo(seq);
    int offset = -1;
    // Flag 0x8 takes precedence over 0x10. Action type 5 reads the jump direction, other types the
    // same direction as robmotion_dir_class.
    if (i.flags & 0x8)
        offset = i.action_type == 5 ? m.jump_dir : (m.move_dir_latched >= 0 ? m.move_dir_latched : m.move_dir_prev);
    else if (i.flags & 0x10)
        offset = m.sub_variant;
    return int(seq) + (offset > 0 ? offset : 0);
}

// Looks up the transition, swaps the result for special states, then adds the variant offset. A
// current sequence of 0 stands for the lower half's.
int seqmot_next_sequence(uint32_t cur, int action, const RobMotion& m, int cls, int posture) {
    if (cur == 0) cur = m.lower_seq;
    int n = seqmot_transition(cur, action, posture, cls);
    // Leaving here keeps a missing transition at 0, so the jump rule below cannot turn it into 27.
    if (n == 0) return 0;
    if (n == 164 && m.index3 <= 0) n = 1;
    if (m.jump_kind > 1 && seqinfo(cur).action_type == 5 && action == 0 && m.jump_step == 0) n = 27;
    // These swaps need index3 above 0, the same condition under which 164 survives the check
    // above. For example, 41 becomes 165, and the variant offset is then taken from 165's flags.
    if ((m.state & RM_HIT_TIMER) && m.index3 > 0) {
        switch (n) {
            case 29: case 157: n = 164; break;
            case 41: n = 165; break;
            case 81: n = 169; break;
            case 123: n = 173; break;
            default: break;
        }
    }
    return seqmot_variant_offset(uint32_t(n), m);
}
